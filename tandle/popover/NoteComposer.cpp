/*
 * Lets the user write a note into a draft held in the popover model, and words the list area when
 * it has no rows. Typed text goes into the draft, and model changes come back through refresh, so
 * the model holds both the text and the focus flag. Plain Return and loss of focus both end in the
 * model's commitNote. The empty-list message is likewise reworded from the state and the store
 * when the model changes.
 */
#include "tandle/popover/NoteComposer.h"

#include "core/model/FilterEmptyStateFormatter.h"
#include "core/store/HistoryStore.h"
#include "tandle/look/SymbolIcons.h"
#include "tandle/platform/ControlText.h"
#include "tandle/platform/KeyGlyphs.h"
#include "tandle/popover/CategoryBar.h"
#include "tandle/popover/PopoverModel.h"
#include "tandle/presentation/EmptyListText.h"

#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace tandle {

namespace {

// No name comes back when no tag is selected, nor when the selected id is missing from the list,
// so callers fall back to wording without a tag.
std::optional<std::string> tagName(const PopoverState& state, const std::vector<CustomTag>& tags) {
    const auto found = std::find_if(tags.begin(), tags.end(), [&](const CustomTag& t) {
        return state.selectedTagID && t.id == *state.selectedTagID;
    });
    return found == tags.end() ? std::nullopt : std::optional(found->name);
}

} // namespace

QString notePlaceholder(const PopoverState& state, const std::vector<CustomTag>& tags) {
    const std::optional<std::string> name = tagName(state, tags);
    return name ? QStringLiteral("Write a note in %1…").arg(QString::fromStdString(*name))
                : QStringLiteral("Write a note…");
}

QString emptyStateText(const PopoverState& state, HistoryStore& store) {
    // A typed search decides the wording alone; category, tag and app are named only when the
    // query is empty.
    if (!state.query.empty())
        return emptySearchText(
            store.searchProgress(),
            QStringLiteral("No results for ‘%1’").arg(QString::fromStdString(state.query)));
    // Stays empty when the selected app is not among the store's filter items.
    std::optional<std::string> appName;
    if (state.selectedAppBundleID)
        for (const AppFilterItem& item : appFilterItems(store))
            if (item.bundleID == *state.selectedAppBundleID)
                appName = item.name;
    return QString::fromStdString(FilterEmptyStateFormatter::message(
        state.selectedCategory, std::nullopt, tagName(state, store.folders.get()), appName));
}

NoteComposer::NoteComposer(PopoverModel& model, HistoryStore& store, QWidget* parent)
    : QWidget(parent), model_(model), store_(store), field_(new QLineEdit(this)) {
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("NoteComposer { background: rgba(0,122,255,0.08); }"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 6, 10, 6);
    row->setSpacing(6);
    const QColor secondary = palette().color(QPalette::PlaceholderText);
    auto* icon = new QLabel(this);
    icon->setPixmap(
        SymbolIcons::icon(QStringLiteral("square.and.pencil"), secondary, 14).pixmap(14, 14));
    row->addWidget(icon);
    field_->setFrame(false);
    // The field sits on the composer's tint in every theme.
    field_->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; }"));
    field_->installEventFilter(this);
    row->addWidget(field_, 1);
    auto* returnMark = new QLabel(KeyGlyphs::linuxText(QStringLiteral("↩")), this);
    QPalette ink = returnMark->palette();
    ink.setColor(QPalette::WindowText, secondary);
    returnMark->setPalette(ink);
    row->addWidget(returnMark);
    // textEdited fires for the user's edits only, so the setText in refresh does not write the
    // draft back.
    connect(field_, &QLineEdit::textEdited, this, [this](const QString& text) {
        model_.update([&text](PopoverState& s) { s.noteDraft = text.toStdString(); });
    });
    modelChanged_ = model_.changed.connect([this] { refresh(); });
    refresh();
}

void NoteComposer::refresh() {
    const PopoverState& s = model_.state();
    const QString text = QString::fromStdString(s.noteDraft.value_or(std::string()));
    // Setting the text moves the caret to the end, so text that already matches, as after each
    // typed letter, is left alone.
    if (field_->text() != text)
        field_->setText(text);
    field_->setPlaceholderText(notePlaceholder(s, store_.folders.get()));
    // The flag asks for the focus, but without a draft there is nothing to edit and the field does
    // not take it.
    if (s.isNoteFocused && s.noteDraft && !field_->hasFocus())
        field_->setFocus(Qt::OtherFocusReason);
}

bool NoteComposer::eventFilter(QObject* watched, QEvent* event) {
    if (watched != field_)
        return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // The keypad's Enter carries KeypadModifier; with that masked out it saves like the main
        // Return, while Shift+Return does not.
        const auto mods = key->modifiers() & ~Qt::KeypadModifier;
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            mods == Qt::NoModifier) {
            model_.commitNote();
            return true;
        }
        if (key->key() == Qt::Key_Backspace && (mods & Qt::ControlModifier)) {
            // An empty string, not an unset draft: the text goes but the draft still exists, so
            // refresh can still focus the field.
            model_.update([](PopoverState& s) { s.noteDraft = std::string(); });
            return true;
        }
        // The popover's command keys (Ctrl+A while picking, Ctrl+E, Ctrl+K …) win over the
        // field's own editing keys, as they do while the search field is focused.
        if (model_.handleShortcut(KeyChord::from(*key)))
            return true;
    } else if (event->type() == QEvent::FocusIn && !model_.state().isNoteFocused) {
        // A click into the field sets the flag here, keeping the model in step with the real
        // focus.
        model_.update([](PopoverState& s) { s.isNoteFocused = true; });
    } else if (event->type() == QEvent::FocusOut &&
               static_cast<QFocusEvent*>(event)->reason() != Qt::ActiveWindowFocusReason &&
               static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
        // Clicking elsewhere saves the note.
        if (model_.state().isNoteFocused)
            model_.update([](PopoverState& s) { s.isNoteFocused = false; });
        model_.commitNote();
    }
    return QWidget::eventFilter(watched, event);
}

FilterEmptyState::FilterEmptyState(PopoverModel& model, HistoryStore& store, QWidget* parent)
    : QWidget(parent), model_(model), store_(store), message_(new QLabel(this)),
      clear_(new QToolButton(this)) {
    auto* column = new QVBoxLayout(this);
    column->setSpacing(8);
    // The message can quote the typed search, so text such as <b> must show literally and not as
    // formatting.
    message_->setTextFormat(Qt::PlainText);
    message_->setWordWrap(true);
    message_->setAlignment(Qt::AlignCenter);
    QPalette ink = message_->palette();
    ink.setColor(QPalette::WindowText, palette().color(QPalette::PlaceholderText));
    message_->setPalette(ink);
    // The full width, so a long message wraps instead of being cut off.
    column->addWidget(message_);
    clear_->setText(controlText(QStringLiteral("Clear search")));
    clear_->setAutoRaise(true);
    connect(clear_, &QToolButton::clicked, this,
            [this] { model_.update([](PopoverState& s) { s.query.clear(); }); });
    column->addWidget(clear_, 0, Qt::AlignHCenter);
    modelChanged_ = model_.changed.connect([this] { refresh(); });
    refresh();
}

void FilterEmptyState::refresh() {
    message_->setText(emptyStateText(model_.state(), store_));
    // The button clears only the query, so it is hidden when filters alone emptied the list.
    clear_->setVisible(!model_.state().query.empty());
}

} // namespace tandle

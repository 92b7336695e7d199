/*
 * Builds the text editor's card and keeps its editor and model equal in both directions. Typing
 * goes from the editor to the model through textChanged; transforms and Reset write to the model,
 * whose change signal leads to refreshText, which fills the editor. syncing_ breaks the loop
 * between the two. Saving and closing leave through the onSave and onClose_ callbacks, so the card
 * itself neither stores text nor hides its window.
 */
#include "tandle/preview/TextEditorModalView.h"

#include "core/support/Unicode.h"
#include "core/text/TextStatistics.h"
#include "tandle/look/SymbolIcons.h"
#include "tandle/platform/ControlText.h"
#include "tandle/platform/KeyGlyphs.h"
#include "tandle/presentation/CountText.h"
#include "tandle/preview/EditTransform.h"
#include "tandle/preview/PreviewDateText.h"
#include "tandle/preview/QuickLookViewModel.h"
#include "tandle/preview/SpacedTextEdit.h"
#include "tandle/preview/TextEditorViewModel.h"
#include "tandle/preview/TransformBar.h"

#include <QFontDatabase>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace tandle {

namespace {

QFrame* editorDivider() {
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    return line;
}

} // namespace

// The order matters: the refresh methods use labels, bar and editor without null checks, so the
// header, transform bar, editor and footer must exist before the signals are connected and the
// first refreshes run. onClose is also called unchecked and must be set, while appIcon may be
// empty.
TextEditorModalView::TextEditorModalView(TextEditorViewModel& model, std::function<void()> onClose,
                                         AppIcon appIcon, QWidget* parent)
    : QWidget(parent), model_(model), onClose_(std::move(onClose)), appIcon_(std::move(appIcon)) {
    setMinimumSize(440, 300);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(makeHeader());
    layout->addWidget(editorDivider());
    layout->addWidget(makeTransformBar());
    layout->addWidget(editorDivider());
    editor_ = new SpacedTextEdit;
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(13);
    editor_->setFont(mono);
    layout->addWidget(editor_, 1);
    layout->addWidget(editorDivider());
    layout->addWidget(makeFooter());

    // The model's change leads back to refreshText, which finds the editor already holding that
    // text and leaves it alone, so typing does not disturb the cursor.
    connect(editor_, &QTextEdit::textChanged, this, [this] {
        if (!syncing_)
            model_.text.set(editor_->toPlainText().toStdString());
    });
    // The item and the message affect the header alone. Both texts lead to refreshText, because
    // the unsaved mark depends on comparing them.
    connections_.push_back(model_.item.changed.connect([this](const auto&) { refreshHeader(); }));
    connections_.push_back(model_.text.changed.connect([this](const auto&) { refreshText(); }));
    connections_.push_back(
        model_.originalText.changed.connect([this](const auto&) { refreshText(); }));
    connections_.push_back(
        model_.message().changed.connect([this](const auto&) { refreshHeader(); }));
    refreshHeader();
    refreshText();
}

TextEditorModalView::~TextEditorModalView() = default;

QWidget* TextEditorModalView::makeHeader() {
    auto* header = new QWidget;
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(14, 10, 14, 10);
    row->setSpacing(8);
    icon_ = new QLabel;
    icon_->setFixedSize(16, 16);
    row->addWidget(icon_);
    auto* column = new QVBoxLayout;
    column->setSpacing(1);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(6);
    title_ = new QLabel;
    QFont headline = title_->font();
    headline.setBold(true);
    title_->setFont(headline);
    dot_ = new QLabel;
    dot_->setFixedSize(6, 6);
    dot_->setStyleSheet(QStringLiteral("background: orange; border-radius: 3px;"));
    dot_->setToolTip(QStringLiteral("Unsaved changes"));
    titleRow->addWidget(title_);
    titleRow->addWidget(dot_);
    titleRow->addStretch();
    column->addLayout(titleRow);
    date_ = new QLabel;
    column->addWidget(date_);
    row->addLayout(column);
    row->addStretch();
    message_ = new QLabel;
    row->addWidget(message_);
    auto* close = new QToolButton;
    close->setIcon(SymbolIcons::icon(QStringLiteral("xmark.circle.fill"), QColor(Qt::gray), 16));
    close->setAutoRaise(true);
    close->setToolTip(QStringLiteral("Close without saving (Esc)"));
    connect(close, &QToolButton::clicked, this, [this] { onClose_(); });
    row->addWidget(close);
    return header;
}

QWidget* TextEditorModalView::makeTransformBar() {
    bar_ = new TransformBar(TransformBar::Style::plain);
    // The bar keeps no text of its own; its two callbacks act on the model through the same public
    // methods that other callers can use.
    bar_->onTransform = [this](EditTransform transform) { applyTransform(transform); };
    bar_->onReset = [this] { resetText(); };
    return bar_;
}

QWidget* TextEditorModalView::makeFooter() {
    auto* footer = new QWidget;
    auto* row = new QHBoxLayout(footer);
    row->setContentsMargins(14, 8, 14, 8);
    row->setSpacing(12);
    lines_ = new QLabel;
    words_ = new QLabel;
    characters_ = new QLabel;
    for (QLabel* label : {lines_, words_, characters_})
        row->addWidget(label);
    row->addStretch();
    auto* cancel = new QPushButton(controlText(QStringLiteral("Cancel")));
    auto* save = new QPushButton(controlText(QStringLiteral("Save Changes")));
    save->setDefault(true);
    save->setToolTip(KeyGlyphs::linuxText(QStringLiteral("Save changes (⌘Return)")));
    connect(cancel, &QPushButton::clicked, this, [this] { onClose_(); });
    // The local button named save hides the method of that name, hence the explicit this.
    connect(save, &QPushButton::clicked, this, [this] { this->save(); });
    row->addWidget(cancel);
    row->addWidget(save);
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, [this] { onClose_(); });
    // Qt reports the main Return key and the keypad's Enter as different keys, so each needs its
    // own shortcut.
    for (int key : {int(Qt::Key_Return), int(Qt::Key_Enter)}) {
        auto* saveKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key(key)), this);
        connect(saveKey, &QShortcut::activated, this, [this] { this->save(); });
    }
    return footer;
}

void TextEditorModalView::save() {
    // A copy is taken, so the text passed to onSave does not depend on what happens to the model
    // during the call.
    const std::string text = model_.text.get();
    // The store keeps no blank text: saving one would close the editor having stored nothing.
    if (unicode::isBlank(text)) {
        model_.showToast(QuickLookViewModel::emptyTextMessage);
        return;
    }
    // onSave is null after the model's reset. It has to run before onClose_, because closing
    // through the window controller resets the model and drops this callback.
    if (model_.onSave)
        model_.onSave(text);
    onClose_();
}

// The outcome's text and message are independent: either may be missing, and a missing text leaves
// the model as it was. The editor is not touched here, as refreshText follows the model.
void TextEditorModalView::applyTransform(EditTransform transform) {
    const EditTransformOutcome outcome = applyEditTransform(transform, model_.text.get());
    if (outcome.text)
        model_.text.set(*outcome.text);
    if (outcome.message)
        model_.showToast(*outcome.message);
}

// Once both texts are equal, refreshText hides the unsaved dot and the Reset button.
void TextEditorModalView::resetText() {
    model_.text.set(model_.originalText.get());
    model_.showToast(resetMessage);
}

// Runs at each show, so a reopened editor gets the focus again. The editor is the timer's context
// object, so the pending call is dropped if the editor is destroyed first.
void TextEditorModalView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // On the next turn, once the window is up, the editor takes the keyboard.
    QTimer::singleShot(0, editor_, [editor = editor_] { editor->setFocus(); });
}

void TextEditorModalView::refreshHeader() {
    const std::optional<ClipboardItem>& item = model_.item.get();
    QImage appImage;
    // The lookup needs an item, its bundle ID and a lookup function. If one is missing, or the
    // lookup yields a null image, the pencil symbol stands in.
    if (item && item->sourceBundleID && appIcon_)
        appImage = appIcon_(*item->sourceBundleID);
    icon_->setPixmap(appImage.isNull()
                         ? SymbolIcons::pixmap(QStringLiteral("pencil.line"), 14, QColor(Qt::gray))
                         : QPixmap::fromImage(appImage.scaled(16, 16, Qt::KeepAspectRatio,
                                                              Qt::SmoothTransformation)));
    // Without an item or a source name the title reads "Edit Snippet".
    const std::string name = item && item->sourceAppName ? *item->sourceAppName : "Snippet";
    title_->setText(QStringLiteral("Edit ") + QString::fromStdString(name));
    date_->setVisible(item.has_value());
    if (item) {
        date_->setText(abbreviatedDateTime(item->createdAt));
    }
    const std::optional<QString>& message = model_.message().get();
    message_->setText(message.value_or(QString()));
    message_->setVisible(message.has_value());
}

void TextEditorModalView::refreshText() {
    const QString text = QString::fromStdString(model_.text.get());
    // Setting the text moves the cursor to the start and begins a new undo history, so it is done
    // just when the texts differ, as after a transform, a reset or a new item.
    if (editor_->toPlainText() != text) {
        // SpacedTextEdit::setText clears the document before inserting, and textChanged can fire
        // on the way. Without the flag the emptied text would be written back to the model.
        syncing_ = true;
        editor_->setText(text);
        syncing_ = false;
    }
    // The contents are compared, not a record of edits: going from "abc" to "abcd" and back to
    // "abc" counts as unchanged again.
    const bool changed = model_.text.get() != model_.originalText.get();
    dot_->setVisible(changed);
    bar_->setResetVisible(changed);
    // This runs for each change of the text, keystrokes included. The counts come from the model's
    // text, with 100,000 passed along as the limit.
    const TextStatistics stats =
        TextStatistics::compute(model_.text.get(), TextEditorViewModel::maxPreviewCharacters);
    lines_->setText(counted(stats.lines, "line", "lines"));
    words_->setText(counted(stats.words, "word", "words"));
    characters_->setText(counted(stats.characters, "char", "chars"));
}

} // namespace tandle

#include "tandle/popover/PopoverHeader.h"

#include "tandle/look/MenuBarPicture.h"
#include "tandle/look/SymbolIcons.h"
#include "tandle/popover/PopoverLayoutRules.h"
#include "tandle/popover/PopoverModel.h"
#include "tandle/presentation/TypedQuery.h"

#include <QAction>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>

namespace tandle {

namespace {

class HeaderIcon final : public QWidget {
public:
    explicit HeaderIcon(QWidget* parent) : QWidget(parent) { setFixedSize(16, 16); }
    QPixmap pixmap;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.drawPixmap(rect(), pixmap);
    }
};

} // namespace

PopoverHeader::PopoverHeader(PopoverModel& model, QWidget* parent)
    : QWidget(parent), model_(model), icon_(new HeaderIcon(this)), search_(new QLineEdit(this)),
      newNote_(new QToolButton(this)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 8, 8, 8);
    row->setSpacing(6);
    row->addWidget(icon_);
    search_->setPlaceholderText(QStringLiteral("Search"));
    search_->setFrame(false);
    setSearchFill(palette().color(QPalette::PlaceholderText));
    search_->addAction(SymbolIcons::icon(QStringLiteral("magnifyingglass"),
                                         palette().color(QPalette::PlaceholderText)),
                       QLineEdit::LeadingPosition);
    search_->setClearButtonEnabled(true);
    // Qt's own clear button, shown only while there is text; it takes the product's look.
    if (auto* clear = search_->findChild<QAction*>(QStringLiteral("_q_qlineeditclearaction"))) {
        clear->setIcon(SymbolIcons::icon(QStringLiteral("xmark.circle.fill"),
                                         palette().color(QPalette::PlaceholderText)));
        clear->setToolTip(QStringLiteral("Clear search"));
    }
    search_->installEventFilter(this);
    row->addWidget(search_, 1);
    newNote_->setAutoRaise(true);
    // The search field keeps the keyboard: a focus frame would stay on the button after use.
    newNote_->setFocusPolicy(Qt::NoFocus);
    newNote_->setAccessibleName(QStringLiteral("New note"));
    newNote_->setToolTip(QStringLiteral("Write a note straight into history"));
    newNote_->setIconSize(QSize(16, 16));
    row->addWidget(newNote_);

    // The list follows the field on a later turn: typing never waits for its search.
    typed_ = new TypedQuery(this, [this](const QString& text) {
        model_.update([&text](PopoverState& s) { s.query = text.toStdString(); });
    });
    connect(search_, &QLineEdit::textEdited, typed_, &TypedQuery::typed);
    connect(newNote_, &QToolButton::clicked, this, [this] { openNoteComposer(); });
    // Not with the coalesced redraw: keys the window system already queued go to the focused
    // widget before it, and the toolkit drops the selection of a field that lacks the focus
    // when its window is activated, losing the kept search's selection.
    focusFollows_ = model_.changed.connect([this] { followSearchFocus(); });
}

bool PopoverHeader::queryOnItsWay() const {
    return typed_->isOnItsWay();
}

void PopoverHeader::followSearchFocus() {
    if (model_.state().isSearchFocused && !search_->hasFocus() && search_->isVisible())
        search_->setFocus(Qt::OtherFocusReason);
}

QPixmap PopoverHeader::iconPicture() const {
    return static_cast<HeaderIcon*>(icon_)->pixmap;
}

void PopoverHeader::setSearchFill(const QColor& secondary) {
    // The field sits on a small rounded fill of its own, a faint quaternary grey, padded 6 left
    // and right and 4 above and below.
    search_->setStyleSheet(QStringLiteral("QLineEdit { background: %1; border: none; "
                                          "border-radius: 6px; padding: 4px 6px; }")
                               .arg(cssRgba(secondary, searchFillOpacity)));
}

void PopoverHeader::openNoteComposer() {
    if (model_.state().noteDraft)
        return;
    model_.update([](PopoverState& s) {
        s.isSearchFocused = false;
        s.noteDraft = std::string();
    });
    // The composer is in the column only after this update: focus it on the next turn.
    QPointer<PopoverHeader> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->model_.update([](PopoverState& s) { s.isNoteFocused = true; });
    });
}

void PopoverHeader::refresh(const QString& iconStyle, const QColor& secondary) {
    const PopoverState& s = model_.state();
    const QString query = QString::fromStdString(s.query);
    if (!typed_->isOnItsWay() && search_->text() != query)
        search_->setText(query);
    followSearchFocus();
    newNote_->setEnabled(!s.noteDraft);
    if (iconStyle != iconStyle_ || secondary != secondary_) {
        iconStyle_ = iconStyle;
        secondary_ = secondary;
        setSearchFill(secondary);
        static_cast<HeaderIcon*>(icon_)->pixmap =
            menuBarPicture(iconStyle, 16, secondary, devicePixelRatioF());
        newNote_->setIcon(SymbolIcons::icon(QStringLiteral("square.and.pencil"), secondary));
        icon_->update();
    }
}

bool PopoverHeader::eventFilter(QObject* watched, QEvent* event) {
    if (watched != search_)
        return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress) {
        // The list keys work while the caret stays in the field, on the list of its text.
        const KeyChord key = KeyChord::from(*static_cast<QKeyEvent*>(event));
        typed_->handOverBefore(key, model_.state().query.empty());
        if (model_.handleKey(key))
            return true;
    } else if (event->type() == QEvent::FocusIn && !model_.state().isSearchFocused) {
        model_.update([](PopoverState& s) { s.isSearchFocused = true; });
    } else if (event->type() == QEvent::FocusOut && model_.state().isSearchFocused &&
               static_cast<QFocusEvent*>(event)->reason() != Qt::ActiveWindowFocusReason &&
               static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
        model_.update([](PopoverState& s) { s.isSearchFocused = false; });
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace tandle

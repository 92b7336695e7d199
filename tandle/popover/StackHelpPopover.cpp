/*
 * Shows the paste stack explanation as a popup with an arrow that points at its anchor button. The
 * model's showingStackHelp flag drives it: a change of the model runs follow, which places and
 * shows the popup or hides it. In the other direction, hideEvent clears the flag however the popup
 * was closed, so state and screen agree again. While shown, it also watches the anchor's window,
 * in order to close along with it.
 */
#include "tandle/popover/StackHelpPopover.h"

#include "tandle/platform/KeyGlyphs.h"
#include "tandle/popover/PopoverModel.h"
#include "tandle/popover/RowContent.h"
#include "tandle/popover/TransformPopover.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QVBoxLayout>

namespace tandle {

namespace {

// Word wrap makes a label's height depend on its width, which is why place asks the layout for its
// height at a fixed width.
QLabel* label(const QString& text, const QFont& font, QWidget* parent) {
    auto* out = new QLabel(parent);
    out->setTextFormat(Qt::PlainText);
    out->setText(text);
    out->setFont(font);
    out->setWordWrap(true);
    return out;
}

// The radius and half the arrow's width also limit the arrow's position in place, so that its base
// stays clear of the rounded corners.
constexpr int cornerRadius = 8;
constexpr int arrowHalfWidth = 9;

} // namespace

// The constructor picks the texts by index, 0 to 4, so their order and number must match its
// layout.
QStringList stackHelpTexts() {
    QStringList texts{
        QStringLiteral("Paste Stack"),
        QStringLiteral("Check the rows you want, in the order you want them, then press ⇧↩ to "
                       "start. Use ⌃V to advance · ⌘V to paste into your active app. A floating "
                       "HUD shows your active item and remaining items."),
        QStringLiteral("Loop Stack"),
        QStringLiteral("The same, except it loops continuously: after the last item, ⌃V wraps "
                       "back to the first. Cancel anytime from the floating HUD or the top of "
                       "this list."),
        QStringLiteral("⌃V advance · ⌘V paste · ⇧↩ start · ↩ paste all · ⌘L switch mode")};
    for (QString& text : texts)
        text = KeyGlyphs::linuxText(text);
    return texts;
}

StackHelpPopover::StackHelpPopover(PopoverModel& model, QWidget* anchor)
    : QFrame(anchor, Qt::Popup | Qt::FramelessWindowHint), model_(model), anchor_(anchor) {
    // The corners outside the rounded body and the room beside the arrow are left unpainted by
    // paintEvent and must show what lies behind.
    setAttribute(Qt::WA_TranslucentBackground);
    setObjectName(QStringLiteral("stackHelpPopover"));
    const QStringList texts = stackHelpTexts();
    const QFont headline = RowFonts::sized(13, QFont::DemiBold);
    const QFont callout = RowFonts::sized(12);

    auto* column = new QVBoxLayout(this);
    column->setSpacing(8);
    column->addWidget(label(texts[0], headline, this));
    column->addWidget(label(texts[1], callout, this));
    column->addWidget(popupDivider(this));
    column->addWidget(label(texts[2], headline, this));
    column->addWidget(label(texts[3], callout, this));
    column->addWidget(popupDivider(this));
    QLabel* keys = label(texts[4], callout, this);
    keys->setObjectName(QStringLiteral("stackHelpKeys"));
    keys->setForegroundRole(QPalette::PlaceholderText);
    column->addWidget(keys);
    hide();
    modelChanged_ = model_.changed.connect([this] { follow(); });
}

// Both widget pointers are QPointers and turn null when their widget is destroyed, so a window
// that went first is skipped.
StackHelpPopover::~StackHelpPopover() {
    if (anchorWindow_)
        anchorWindow_->removeEventFilter(this);
}

// Acts only when the wanted state and the visible one differ. That makes the nested call harmless:
// hiding runs hideEvent, whose update of the model can lead back here, where the popup is already
// hidden.
void StackHelpPopover::follow() {
    const bool wanted = model_.state().showingStackHelp && anchor_ && anchor_->isVisible();
    if (wanted && !isVisible()) {
        // Placing comes before showing, so the popup does not appear at an old position first.
        place();
        show();
        watchAnchorWindow();
    } else if (!wanted && isVisible()) {
        hide();
    }
}

void StackHelpPopover::place() {
    // The arrow's room sits on the edge that faces the button, the text keeps its 12 pt.
    const QRect button(anchor_->mapToGlobal(QPoint(0, 0)), anchor_->size());
    const QScreen* screen = anchor_->screen();
    const QRect area = screen ? screen->availableGeometry() : QRect();
    // Besides measuring, this sets the layout's margins: 20 on the arrow's side, 12 on the others.
    // The last call must therefore be the one for the chosen side.
    auto sizeFor = [this](bool onTop) {
        layout()->setContentsMargins(12, onTop ? 12 + arrowHeight : 12, 12,
                                     onTop ? 12 : 12 + arrowHeight);
        return QSize(popoverWidth, heightForWidth(popoverWidth));
    };
    QSize size = sizeFor(true);
    // Below is preferred; above is used only if below does not fit and above does. With a screen
    // from 0 to 1079, a button from 900 to 923 and a height of 200, below would reach 1123, so the
    // popup goes above, at 700.
    arrowOnTop_ = area.isEmpty() || button.bottom() + size.height() <= area.bottom() ||
                  button.top() - size.height() < area.top();
    if (!arrowOnTop_)
        size = sizeFor(false);
    int x = button.center().x() - size.width() / 2;
    if (!area.isEmpty())
        x = std::clamp(x, area.left(), std::max(area.left(), area.right() + 1 - size.width()));
    const int y = arrowOnTop_ ? button.bottom() + 1 : button.top() - size.height();
    // When the screen edge pushes the popup sideways, the arrow still aims at the button. A button
    // centred at 40 would put x at -100; x becomes 0 and the arrow sits at 40. The limits are 17
    // and 263 for a width of 280.
    arrowX_ = std::clamp(button.center().x() - x, cornerRadius + arrowHalfWidth,
                         size.width() - cornerRadius - arrowHalfWidth);
    setFixedSize(size);
    move(x, y);
}

// Called at each showing, since the anchor may have moved to another window; the filter is then
// taken off the old one.
void StackHelpPopover::watchAnchorWindow() {
    QWidget* window = anchor_ ? anchor_->window() : nullptr;
    if (window == anchorWindow_)
        return;
    if (anchorWindow_)
        anchorWindow_->removeEventFilter(this);
    anchorWindow_ = window;
    if (window)
        window->installEventFilter(this);
}

bool StackHelpPopover::eventFilter(QObject* watched, QEvent* event) {
    // A popup does not close with the panel it explains.
    if (watched == anchorWindow_ && event->type() == QEvent::Hide && isVisible())
        hide();
    return QFrame::eventFilter(watched, event);
}

// An outside click, Escape, follow and the anchor window's hiding all end here. The test avoids a
// needless model update when the flag was already cleared.
void StackHelpPopover::hideEvent(QHideEvent* event) {
    QFrame::hideEvent(event);
    if (model_.state().showingStackHelp)
        model_.update([](PopoverState& s) { s.showingStackHelp = false; });
}

void StackHelpPopover::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half pixel inset puts the 1 pixel border on whole pixels and keeps it inside the widget.
    const QRectF whole = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QRectF body =
        arrowOnTop_ ? whole.adjusted(0, arrowHeight, 0, 0) : whole.adjusted(0, 0, 0, -arrowHeight);
    QPainterPath shape;
    shape.addRoundedRect(body, cornerRadius, cornerRadius);
    QPainterPath arrow;
    const double tip = arrowOnTop_ ? whole.top() : whole.bottom();
    // The arrow's base reaches 1 pixel into the body, so the union is one outline with no line
    // between the two.
    const double base = arrowOnTop_ ? body.top() + 1 : body.bottom() - 1;
    arrow.moveTo(arrowX_ - arrowHalfWidth, base);
    arrow.lineTo(arrowX_, tip);
    arrow.lineTo(arrowX_ + arrowHalfWidth, base);
    arrow.closeSubpath();
    shape = shape.united(arrow);
    painter.fillPath(shape, palette().color(QPalette::Window));
    QColor border = palette().color(QPalette::WindowText);
    border.setAlphaF(0.25f);
    painter.setPen(QPen(border, 1));
    painter.drawPath(shape);
}

} // namespace tandle

/*
 * Keeps a small warning capsule placed over a host widget while a published flag is true. The flag
 * reaches setShown(), which records the wanted state and calls place(); that hides the sign, or
 * asks the content for a spot and falls back to the bottom centre. An event filter on the host and
 * on the neighbours the content names runs place() again when their geometry or visibility
 * changes. Painting uses the same measures as sizeHint(), so the two must be changed together.
 */
#include "tandle/presentation/UnsavedSign.h"

#include "tandle/look/Shade.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace tandle {

namespace {

constexpr int textPixels = 11;
constexpr int dotSide = 7;
constexpr int paddingX = 8;
constexpr int gap = 5;
constexpr int signHeight = 20;
constexpr int bottomInset = 8;

// An orange that reads on the light and the dark surface alike.
QColor warning(const ThemePalette& palette) {
    return palette.isDark() ? QColor(255, 159, 10) : QColor(201, 100, 0);
}

} // namespace

const QString UnsavedSign::text = QStringLiteral("History can't be saved");

UnsavedSign::UnsavedSign(QWidget& host, Content content, std::function<ThemePalette()> palette)
    : QWidget(&host), host_(host), content_(std::move(content)), palette_(std::move(palette)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(text);
    // The host's resizes reach the sign through this filter, as a child widget is not told of them
    // itself.
    host.installEventFilter(this);
    hide();
}

void UnsavedSign::follow(Published<bool>& notSaving) {
    follows_ = notSaving.changed.connect([this](bool on) { setShown(on); });
    // The connection reports later changes, so the present value is applied by hand.
    setShown(notSaving.get());
}

void UnsavedSign::setShown(bool shown) {
    shown_ = shown;
    place();
}

void UnsavedSign::place() {
    if (!shown_) {
        hide();
        return;
    }
    const QSize size = sizeHint();
    // A content view that is null or does not implement the interface gives null here, which leads
    // to the bottom centre.
    const auto* places = dynamic_cast<const UnsavedSignPlaces*>(content_());
    if (places) {
        // Installed once each: Qt keeps a filter once however often it is installed.
        for (QWidget* neighbour : places->unsavedSignNeighbours())
            neighbour->installEventFilter(this);
        setGeometry(places->unsavedSignFrame(size, host_));
    } else {
        // For a 400 by 300 host and a 149 by 20 sign, the corner is x = 251 / 2 = 125 and y = 300
        // - 8 - 20 = 272.
        setGeometry(QRect(QPoint((host_.width() - size.width()) / 2,
                                 host_.height() - bottomInset - size.height()),
                          size));
    }
    // Above the content, also what it built after the sign.
    raise();
    show();
    update();
}

QFont UnsavedSign::textFont() const {
    return pixelSized(font(), textPixels, QFont::Medium);
}

QSize UnsavedSign::sizeHint() const {
    // Rounded up so that a fractional advance does not lose its last pixel; a text 120.2 wide
    // counts as 121 and gives a sign 28 + 121 = 149 wide.
    const int textWidth = int(std::ceil(QFontMetricsF(textFont()).horizontalAdvance(text)));
    return {paddingX + dotSide + gap + textWidth + paddingX, signHeight};
}

bool UnsavedSign::eventFilter(QObject* watched, QEvent* event) {
    // The host's size, its content's layout or a neighbour of the spot moves the spot.
    switch (event->type()) {
    case QEvent::Resize:
    case QEvent::Move:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::LayoutRequest:
        // Tests the wanted state, so a hidden sign costs nothing here and is placed afresh when it
        // is next shown.
        if (shown_ && watched != this)
            place();
        break;
    default:
        break;
    }
    // The event is passed on, so the watched widget still handles it.
    return QWidget::eventFilter(watched, event);
}

void UnsavedSign::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ThemePalette palette = palette_();
    const QColor mark = warning(palette);
    // Half a pixel in on each side keeps the outline inside the widget; at height 20 the box is 19
    // high and the radius 9.5, which makes the ends round.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = box.height() / 2;
    QPainterPath capsule;
    capsule.addRoundedRect(box, radius, radius);
    // Opaque, so that nothing of the footer beneath shows through the words.
    QColor fill = palette.surface();
    fill.setAlphaF(1.0f);
    painter.fillPath(capsule, fill);
    QColor tint = mark;
    // A thin wash of the mark's colour over the opaque fill, so the order of the two fills
    // matters.
    tint.setAlphaF(0.14f);
    painter.fillPath(capsule, tint);
    painter.setPen(QPen(mark, 0.8));
    painter.drawPath(capsule);
    const QRectF dot(box.left() + paddingX, box.center().y() - dotSide / 2.0, dotSide, dotSide);
    painter.setPen(Qt::NoPen);
    painter.setBrush(mark);
    painter.drawEllipse(dot);
    painter.setPen(palette.primary());
    painter.setFont(textFont());
    const QRectF words(dot.right() + gap, box.top(), box.right() - paddingX - dot.right() - gap,
                       box.height());
    painter.drawText(words, Qt::AlignVCenter | Qt::AlignLeft, text);
}

} // namespace tandle

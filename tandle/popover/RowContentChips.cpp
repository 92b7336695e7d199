// The row pieces built of capsules: chips, the action line and the missing-file notice.
#include "tandle/popover/RowContent.h"

#include "tandle/look/Shade.h"
#include "tandle/look/SymbolIcons.h"
#include "tandle/platform/KeyGlyphs.h"
#include "tandle/popover/HistoryRowActions.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

namespace tandle {

namespace RowFonts {
// Sizes are in pixels, not points, so the text does not grow with the screen's font resolution and
// stays in step with the pixel offsets the painting code uses. The family stays the application's
// default.
QFont sized(int pixels, QFont::Weight weight) {
    QFont font;
    font.setPixelSize(pixels);
    font.setWeight(weight);
    return font;
}
QFont caption() {
    return sized(11);
}
QFont caption2() {
    return sized(10);
}
QFont body() {
    return sized(13);
}
} // namespace RowFonts

QColor frameworkAccent() {
    return QGuiApplication::palette().color(QPalette::Highlight);
}

ChipButton::ChipButton(Look look, QWidget* parent)
    : QAbstractButton(parent), look_(std::move(look)) {
    setFont(look_.font);
    // Drawn by hand; the text is there for accessibility.
    setText(look_.title);
    setCursor(Qt::PointingHandCursor);
    // The layout must give the chip exactly its sizeHint, because paintEvent places symbol, title
    // and symbol from the left without checking for room.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// Adds up the same pieces that paintEvent lays out, so a change to a gap or symbol size belongs in
// both. With a title 60 wide, a 10-pixel leading symbol and padX 7, the width is 60 + 13 + 14 =
// 87.
QSize ChipButton::sizeHint() const {
    const QFontMetrics metrics(look_.font);
    int width = metrics.horizontalAdvance(look_.title);
    if (!look_.leadingSymbol.isEmpty())
        width += look_.symbolPixels + 3;
    if (!look_.trailingSymbol.isEmpty())
        width += 8 + 3;
    return {width + 2 * look_.padX,
            std::max(metrics.height(), look_.symbolPixels) + 2 * look_.padY};
}

void ChipButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The pen is 0.5 wide and centred on the path, so an inset of half that keeps the whole border
    // inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25);
    QPainterPath shape;
    // Half the height gives round ends: a chip 16 high has a box of 15.5 and a radius of 7.75.
    const qreal radius = look_.capsule ? box.height() / 2 : look_.cornerRadius;
    shape.addRoundedRect(box, radius, radius);
    painter.fillPath(shape, look_.fill);
    if (look_.stroke.alpha() > 0) {
        painter.setPen(QPen(look_.stroke, 0.5));
        painter.drawPath(shape);
    }
    // x is the running left edge: it starts at padX and moves past each piece and its gap of 3.
    // With padX 7 and a 10-pixel symbol the title starts at 20.
    qreal x = look_.padX;
    const qreal mid = height() / 2.0;
    if (!look_.leadingSymbol.isEmpty()) {
        const int s = look_.symbolPixels;
        SymbolIcons::paint(painter, QRectF(x, mid - s / 2.0, s, s), look_.leadingSymbol, look_.ink);
        x += s + 3;
    }
    painter.setPen(look_.ink);
    painter.setFont(look_.font);
    const QFontMetricsF metrics(look_.font);
    painter.drawText(QRectF(x, 0, width() - x, height()), Qt::AlignVCenter | Qt::AlignLeft,
                     look_.title);
    x += metrics.horizontalAdvance(look_.title) + 3;
    if (!look_.trailingSymbol.isEmpty())
        SymbolIcons::paint(painter, QRectF(x, mid - 4, 8, 8), look_.trailingSymbol, look_.ink);
}

namespace {

const QColor missingFileOrange(255, 149, 0);

// Paints the box, the warning symbol and the text itself; the Dismiss chip is a child that
// makeMissingFileNotice lays out at the right end.
class MissingFileBox final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor orange = missingFileOrange;
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25), 6, 6);
        painter.fillPath(shape, faded(orange, 0.08));
        painter.setPen(QPen(faded(orange, 0.3), 0.5));
        painter.drawPath(shape);
        SymbolIcons::paint(painter, QRectF(8, (height() - 11) / 2.0, 11, 11),
                           QStringLiteral("exclamationmark.triangle.fill"), orange);
        painter.setFont(RowFonts::sized(11, QFont::Medium));
        painter.setPen(secondaryInk(this));
        painter.drawText(QRectF(25, 0, width() - 25, height()), Qt::AlignVCenter | Qt::AlignLeft,
                         QStringLiteral("File was deleted or missing"));
    }
};

} // namespace

QWidget* makeMissingFileNotice(const ClipboardItem& item, RowEnvironment& env, QWidget* parent) {
    auto* box = new MissingFileBox(parent);
    auto* line = new QHBoxLayout(box);
    line->setContentsMargins(8, 4, 8, 4);
    // Pushes the chip to the right, since the layout knows nothing of the text painted on the
    // left.
    line->addStretch(1);
    ChipButton::Look look;
    look.leadingSymbol = QStringLiteral("xmark");
    look.symbolPixels = 8;
    look.title = QStringLiteral("Dismiss");
    look.font = RowFonts::sized(10, QFont::DemiBold);
    look.ink = missingFileOrange;
    look.fill = faded(missingFileOrange, 0.18);
    look.stroke = Qt::transparent;
    look.padX = 6;
    look.padY = 2;
    look.capsule = false;
    look.cornerRadius = 4;
    auto* dismiss = new ChipButton(look, box);
    dismiss->setToolTip(QStringLiteral("Remove this missing file entry from history"));
    // Keeps the address of the actions object, not of env, so env may end after this call but the
    // actions must outlive the box.
    HistoryRowActions* actions = &env.actions;
    // The lambda holds its own copy of the item, because the caller's reference may be gone by the
    // time of the click. With box as context, the connection ends when the box is destroyed.
    QObject::connect(dismiss, &QAbstractButton::clicked, box,
                     [actions, item] { actions->deleteItem(item); });
    line->addWidget(dismiss);
    box->setFixedHeight(26);
    return box;
}

// The tests for image, chips and toggle are the three that presentRow joins into showsActionLine;
// when none holds, the result is a widget with only a stretch in it.
QWidget* makeActionLine(const ClipboardItem& item, const RowPresentation& row, RowEnvironment& env,
                        QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* line = new QHBoxLayout(box);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(6);
    HistoryRowActions* actions = &env.actions;
    const QColor accent = frameworkAccent();
    if (item.kind == ItemKind::image) {
        // The values fill ChipButton::Look by position, so reordering its fields would change the
        // meaning of the looks built this way. cornerRadius is left at its default of 0.
        ChipButton::Look look{QStringLiteral("pencil.tip.crop.circle"),
                              QStringLiteral("Annotate…"),
                              {},
                              accent,
                              faded(accent, 0.14),
                              faded(accent, 0.3),
                              10,
                              RowFonts::sized(10, QFont::Medium),
                              7,
                              2,
                              true};
        auto* chip = new ChipButton(look, box);
        chip->setToolTip(KeyGlyphs::linuxText(QStringLiteral("Annotate Screenshot (⌘E)")));
        QObject::connect(chip, &QAbstractButton::clicked, box,
                         [actions, item] { actions->annotateImage(item); });
        line->addWidget(chip);
    }
    for (const DirectAction& action : row.chips) {
        const ChipLabel label = directActionChip(action);
        ChipButton::Look look{label.symbol,
                              label.title,
                              QStringLiteral("arrow.up.right"),
                              accent,
                              faded(accent, 0.12),
                              Qt::transparent,
                              9,
                              RowFonts::caption2(),
                              5,
                              2,
                              true};
        auto* chip = new ChipButton(look, box);
        chip->setToolTip(KeyGlyphs::linuxText(label.help));
        // Copies the action, since the reference points into row.chips, which need not live until
        // the click.
        QObject::connect(chip, &QAbstractButton::clicked, box,
                         [actions, action] { actions->perform(action); });
        line->addWidget(chip);
    }
    if (row.needsExpandToggle) {
        // Title and chevron are chosen once from row.expanded, so the line has to be built again
        // after a toggle to show the other pair.
        ChipButton::Look look{
            {},
            row.expanded ? QStringLiteral("Show less") : QStringLiteral("Show more"),
            row.expanded ? QStringLiteral("chevron.up") : QStringLiteral("chevron.down"),
            accent,
            Qt::transparent,
            Qt::transparent,
            8,
            RowFonts::caption(),
            6,
            4,
            false};
        auto* toggle = new ChipButton(look, box);
        const Uuid id = item.id;
        QObject::connect(toggle, &QAbstractButton::clicked, box,
                         [actions, id] { actions->toggleExpanded(id); });
        line->addWidget(toggle);
    }
    line->addStretch(1);
    return box;
}

} // namespace tandle

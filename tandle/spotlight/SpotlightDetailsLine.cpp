/*
 * Shows labels as child widgets that wrap from line to line like words, placed by hand instead of
 * by a layout. A new line or colour rebuilds the children, and flow() then walks them in order.
 * The same walk measures for heightForWidth() and places after a rebuild or a resize, so the
 * height asked from the parent and the positions used inside it agree.
 */
#include "tandle/spotlight/SpotlightDetailsLine.h"

#include "tandle/look/SymbolIcons.h"
#include "tandle/spotlight/SpotlightPreviewStyle.h"

#include <QHBoxLayout>
#include <QLabel>

#include <algorithm>
#include <climits>

namespace tandle {

using namespace spotlight_preview_style;

namespace {

constexpr int symbolSize = 11;
// Between a label and the "•" on either side of it.
constexpr int spacing = 8;
// Between two lines of labels.
constexpr int lineSpacing = 2;

} // namespace

SpotlightDetailsLine::SpotlightDetailsLine(QWidget* parent)
    : QWidget(parent), color_(palette().color(QPalette::WindowText)) {
    // Labels are created later as children and inherit this font, so their size hints, on which
    // all the placing rests, follow it.
    setFont(sized(font(), 10.5, QFont::Normal));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void SpotlightDetailsLine::setLine(const spotlight_preview::DetailsLine& line) {
    // An empty line never counts as already shown, since it has no pieces; clearing twice merely
    // rebuilds nothing.
    if (line == line_ && !pieces_.empty())
        return;
    line_ = line;
    rebuild();
}

// The colour is written into the style sheets and drawn into the symbols' pixmaps, so a new one
// needs new children, not just a repaint.
void SpotlightDetailsLine::setColor(const QColor& color) {
    if (color == color_)
        return;
    color_ = color;
    rebuild();
}

void SpotlightDetailsLine::rebuild() {
    // The label is the container of symbol and text and takes both with it. The separator is its
    // sibling and goes on its own; it is null for a first label with a symbol.
    for (const Piece& piece : pieces_) {
        delete piece.separator;
        delete piece.label;
    }
    pieces_.clear();
    const QString textStyle = QStringLiteral("color: %1;").arg(color_.name());
    bool first = true;
    for (const auto& label : line_) {
        Piece piece;
        piece.bare = label.symbol.isEmpty();
        // A bare text (a file's extension) always follows its separator, also on its own.
        if (!first || piece.bare) {
            piece.separator = new QLabel(QStringLiteral("•"), this);
            piece.separator->setStyleSheet(QStringLiteral("color: %1;").arg(rgba(color_, 0.4)));
        }
        first = false;
        auto* pair = new QWidget(this);
        auto* pairRow = new QHBoxLayout(pair);
        pairRow->setContentsMargins(0, 0, 0, 0);
        pairRow->setSpacing(3);
        if (!label.symbol.isEmpty()) {
            auto* symbol = new QLabel(pair);
            symbol->setObjectName(QStringLiteral("detailsSymbol"));
            symbol->setProperty("symbol", label.symbol);
            symbol->setPixmap(
                SymbolIcons::pixmap(label.symbol, symbolSize, color_, devicePixelRatioF()));
            pairRow->addWidget(symbol);
        }
        auto* text = new QLabel(label.text, pair);
        text->setStyleSheet(textStyle);
        pairRow->addWidget(text);
        piece.label = pair;
        pieces_.push_back(piece);
    }
    // Children added to a parent that is already visible stay hidden until shown. This comes
    // before flow(), which hides again the separators that would start a line.
    for (const Piece& piece : pieces_) {
        if (piece.separator)
            piece.separator->show();
        piece.label->show();
    }
    // The parent's layout learns that the hints changed, but a resize event follows only if the
    // size really changes, so the new pieces are also placed here at the present width.
    updateGeometry();
    flow(width(), true);
}

// One height serves all lines, so short and tall pieces can be centred on each other; without
// pieces it is 0.
int SpotlightDetailsLine::lineHeight() const {
    int height = 0;
    for (const Piece& piece : pieces_) {
        height = std::max(height, piece.label->sizeHint().height());
        if (piece.separator)
            height = std::max(height, piece.separator->sizeHint().height());
    }
    return height;
}

// With a width of 100, two labels of 40 and a separator of 5, the second label needs 40 + 8 + (5 +
// 8) + 40 = 101 and wraps. Its separator is hidden, it starts at 0, and the result is two line
// heights plus 2.
int SpotlightDetailsLine::flow(int width, bool place) const {
    if (pieces_.empty())
        return 0;
    const int height = lineHeight();
    const auto put = [&](QWidget* widget, int x, int y) {
        const QSize size = widget->sizeHint();
        // Positions are counted from the leading edge. Right to left, a piece of width 30 at x 10
        // in a width of 200 lands at 160.
        const int left = isRightToLeft() ? width - x - size.width() : x;
        widget->setGeometry(left, y + (height - size.height()) / 2, size.width(), size.height());
    };
    int x = 0;
    int y = 0;
    for (const Piece& piece : pieces_) {
        const int labelWidth = piece.label->sizeHint().width();
        const int separatorWidth =
            piece.separator ? piece.separator->sizeHint().width() + spacing : 0;
        // Goes on below when it does not fit after what the line holds; there it goes without
        // its "•", unless it is a bare text.
        if (x > 0 && x + spacing + separatorWidth + labelWidth > width) {
            // Reached only when the line already holds something, so a label wider than the whole
            // width never leaves an empty line above itself.
            x = 0;
            y += height + lineSpacing;
        }
        const bool startsLine = x == 0;
        if (!startsLine)
            x += spacing;
        if (piece.separator) {
            const bool shown = !startsLine || piece.bare;
            if (place) {
                piece.separator->setVisible(shown);
                if (shown)
                    put(piece.separator, x, y);
            }
            if (shown)
                x += separatorWidth;
        }
        if (place)
            put(piece.label, x, y);
        x += labelWidth;
    }
    return y + height;
}

// Adds up the same gaps as flow(), so this is the smallest width at which nothing wraps: 101 in
// the example there.
QSize SpotlightDetailsLine::sizeHint() const {
    int width = 0;
    for (const Piece& piece : pieces_)
        width += (width > 0 ? spacing : 0) + piece.label->sizeHint().width() +
                 (piece.separator ? piece.separator->sizeHint().width() + spacing : 0);
    return {width, lineHeight()};
}

// At the start of a line only a bare text keeps its separator, so only there does the separator
// add to the width needed.
QSize SpotlightDetailsLine::minimumSizeHint() const {
    int width = 0;
    for (const Piece& piece : pieces_)
        width = std::max(width, piece.label->sizeHint().width() +
                                    (piece.bare && piece.separator
                                         ? piece.separator->sizeHint().width() + spacing
                                         : 0));
    return {width, lineHeight()};
}

// Layouts may ask about widths the widget never gets, so this must not move or hide anything.
int SpotlightDetailsLine::heightForWidth(int width) const {
    return flow(width, false);
}

void SpotlightDetailsLine::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    flow(width(), true);
}

} // namespace tandle

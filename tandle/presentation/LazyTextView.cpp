/*
 * Shows a long text while laying out just the pieces that a paint or the pointer needs. The text
 * is cut into pieces whose sizes are first reckoned from the font's advances; place() turns these
 * into line numbers and offsets, and from them come the widget's size and the pieces in a given
 * area. Once a piece is laid out for painting, its true size replaces the reckoned one and what
 * follows it is placed again. Piece indices key the kept layouts, so a new cut must drop them, and
 * a change of font must measure before it cuts.
 */
#include "tandle/presentation/LazyTextView.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QImage>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMenu>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollArea>
#include <QTextBoundaryFinder>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace tandle {

namespace {

// The layouts kept for pieces scrolled out of view; a view shows far fewer.
constexpr std::size_t keptLayouts = 400;
// A tab's stops, as the platform's text layout puts them by default.
constexpr qreal tabStop = 80;
// Wide enough for any piece of an unwrapped line.
constexpr qreal unwrappedWidth = 1e6;

bool endsParagraph(char16_t c) {
    return c == u'\n' || c == u'\r' || c == 0x2028 || c == 0x2029;
}

// Where the text layout may end a line between words: after a run of these.
bool breaksAfter(char16_t c) {
    if (c == u' ' || c == u'\t')
        return true;
    // No-break spaces hold their neighbours together.
    return c > 127 && QChar::isSpace(c) && c != 0x00A0 && c != 0x2007 && c != 0x202F;
}

// A cut before a combining mark, inside a surrogate pair or around a joiner would split what
// the reader sees as one character.
bool joinsPrevious(const QString& text, int at) {
    // Reads the character before `at`, so `at` must be at least 1 and inside the text. An emoji
    // stored as two code units is joined at its second unit, and a letter with a combining accent
    // at the accent.
    const QChar c = text.at(at);
    const QChar before = text.at(at - 1);
    return c.isLowSurrogate() || c.isMark() || c.unicode() == 0x200D ||
           before.unicode() == 0x200D || (c.unicode() >= 0xFE00 && c.unicode() <= 0xFE0F);
}

} // namespace

// The font is measured before the first cut, as wrapping needs the advances. The fixed vertical
// policy holds the height to sizeHint(), which follows the text.
LazyTextView::LazyTextView(Wrap wrap, QWidget* parent) : QWidget(parent), wrap_(wrap) {
    setFocusPolicy(Qt::ClickFocus);
    setCursor(Qt::IBeamCursor);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    measureFont();
    cutPieces();
}

LazyTextView::~LazyTextView() = default;

void LazyTextView::setText(const QString& text) {
    if (text == text_)
        return;
    text_ = text;
    // Selection and offset are positions in the old text and may lie beyond the new one.
    anchor_ = cursor_ = 0;
    offset_ = 0;
    forgetLayouts();
    cutPieces();
    updateGeometry();
    emit extentChanged();
    update();
}

void LazyTextView::setLineSpacing(qreal extra) {
    spacing_ = extra;
    measureFont();
    // The kept layouts hold their lines at multiples of the old pitch. The pieces stay, since
    // spacing does not alter where lines wrap.
    forgetLayouts();
    placesStale_ = true;
    updateGeometry();
    update();
}

void LazyTextView::setMargin(int margin) {
    margin_ = margin;
    forgetLayouts();
    cutPieces();
    updateGeometry();
    update();
}

QString LazyTextView::selectedText() const {
    const int from = std::min(anchor_, cursor_);
    return text_.mid(from, std::abs(cursor_ - anchor_));
}

void LazyTextView::setSelection(int anchor, int cursor) {
    const int length = int(text_.size());
    // The cursor may lie before the anchor: a selection made backwards keeps its direction, and
    // selectedText() and drawText() take the smaller as the start.
    anchor_ = std::clamp(anchor, 0, length);
    cursor_ = std::clamp(cursor, 0, length);
    update();
}

void LazyTextView::selectAll() {
    setSelection(0, int(text_.size()));
}

// ---- Reckoning the size from the font's advances --------------------------------------------

void LazyTextView::measureFont() {
    const QFontMetricsF metrics(font());
    // Control characters count as no width here; tabs are advanced to their stops where the text
    // is walked.
    for (std::size_t c = 0; c < asciiAdvance_.size(); ++c)
        asciiAdvance_[c] = c < 32 ? 0 : metrics.horizontalAdvance(QLatin1Char(char(c)));
    otherAdvance_.clear();
    // The height of a laid-out line, which may differ from the metrics' line spacing.
    QTextLayout probe(QStringLiteral("X"), font());
    probe.beginLayout();
    QTextLine line = probe.createLine();
    line.setLineWidth(unwrappedWidth);
    probe.endLayout();
    pitch_ = line.height() + spacing_;
}

qreal LazyTextView::advanceOf(char32_t c) const {
    if (c < asciiAdvance_.size())
        return asciiAdvance_[c];
    const auto found = otherAdvance_.constFind(c);
    if (found != otherAdvance_.constEnd())
        return *found;
    const qreal advance = QFontMetricsF(font()).horizontalAdvance(QString::fromUcs4(&c, 1));
    otherAdvance_.insert(c, advance);
    return advance;
}

int LazyTextView::textWidth() const {
    return std::max(1, width() - 2 * margin_);
}

// Moves `at` past the character it measures: by two for a surrogate pair, by one for anything
// else, a lone surrogate included. The loops in cutWrapped() rely on that to advance.
qreal LazyTextView::advanceAt(int& at) const {
    const char16_t* chars = reinterpret_cast<const char16_t*>(text_.constData());
    char32_t c = chars[at++];
    if (c >= 32 && c < 128)
        return asciiAdvance_[c];
    if (QChar::isHighSurrogate(c) && at < text_.size() && QChar::isLowSurrogate(chars[at]))
        c = QChar::surrogateToUcs4(char16_t(c), chars[at++]);
    return advanceOf(c);
}

void LazyTextView::cutPieces() {
    pieces_.clear();
    forgetLayouts();
    const int length = int(text_.size());
    const char16_t* chars = reinterpret_cast<const char16_t*>(text_.constData());
    int at = 0;
    while (true) {
        // The loop body runs once even for an empty text, which so has one empty piece. A text
        // ending in a break gets one for its last, blank line: "a\n" gives [0, 1) and [2, 2).
        int end = at;
        while (end < length && !endsParagraph(chars[end]))
            ++end;
        if (wrap_ == Wrap::words)
            cutWrapped(at, end);
        else
            cutUnwrapped(at, end);
        if (end == length)
            break;
        // A carriage return with a line feed is one break: in "a\r\nb" the second paragraph starts
        // at 3.
        at = end + (chars[end] == u'\r' && end + 1 < length && chars[end + 1] == u'\n' ? 2 : 1);
    }
    placesStale_ = true;
}

void LazyTextView::cutUnwrapped(int from, int end) {
    bool continues = false;
    do {
        int to = std::min(end, from + pieceLength);
        // Backs off to the start of a whole character, yet keeps at least one code unit, so each
        // round moves on.
        while (to < end && to > from + 1 && joinsPrevious(text_, to))
            --to;
        Piece piece;
        piece.start = from;
        piece.length = to - from;
        // A continuing piece stands on the same line, to the right of the one before; place()
        // reads this.
        piece.continues = continues;
        reckon(piece);
        pieces_.push_back(piece);
        continues = true;
        from = to;
    } while (from < end);
}

// Wraps the paragraph [from, end) from the font's advances as the text layout wraps it: a word
// that does not fit goes to the next line, and only a word wider than a line alone is broken
// inside, where the line is full; spaces after a word may hang past the line's end. A piece ends
// where a line starts, so a long paragraph laid out piece by piece wraps as it would whole.
void LazyTextView::cutWrapped(int from, int end) {
    const char16_t* chars = reinterpret_cast<const char16_t*>(text_.constData());
    const qreal limit = textWidth();
    int pieceStart = from;
    int lines = 1;
    const auto addPiece = [&](int to) {
        Piece piece;
        piece.start = pieceStart;
        piece.length = to - pieceStart;
        piece.continues = pieceStart > from;
        piece.wrappedLines = lines;
        pieces_.push_back(piece);
    };
    qreal x = 0;
    const auto startLine = [&](int at) {
        x = 0;
        // Short of the paragraph's end a piece ends here alone, where a line starts, once it holds
        // pieceLength characters; it can therefore run longer than that. Until then the new line
        // is added to the piece's count.
        if (at - pieceStart >= pieceLength) {
            addPiece(at);
            pieceStart = at;
            lines = 1;
        } else {
            ++lines;
        }
    };
    int at = from;
    while (at < end) {
        int wordEnd = at;
        qreal word = 0;
        while (wordEnd < end && !breaksAfter(chars[wordEnd]))
            word += advanceAt(wordEnd);
        // With a limit of 100, a word 40 wide at x = 70 would reach 110 and starts a line. At x =
        // 0 it stays, since moving it would leave an empty line.
        if (x > 0 && x + word > limit)
            startLine(at);
        if (word > limit) {
            // Wider than a line alone: broken where each line is full, never inside a character.
            for (int i = at; i < wordEnd;) {
                const int character = i;
                const qreal advance = advanceAt(i);
                // With a limit of 100 and characters 10 wide, a word of 25 fills two lines and
                // leaves x at 50, where what follows goes on.
                if (x > 0 && x + advance > limit && !joinsPrevious(text_, character))
                    startLine(character);
                x += advance;
            }
        } else {
            x += word;
        }
        // Spaces push x past the limit without starting a line; the next word then finds no room
        // and starts one. A tab goes to the next stop: from 95 to 160, and from 80 to 160 too.
        for (; wordEnd < end && breaksAfter(chars[wordEnd]); ++wordEnd)
            x = chars[wordEnd] == u'\t' ? (std::floor(x / tabStop) + 1) * tabStop
                                        : x + advanceOf(chars[wordEnd]);
        at = wordEnd;
    }
    addPiece(end);
}

void LazyTextView::reckon(Piece& piece) const {
    const char16_t* chars = reinterpret_cast<const char16_t*>(text_.constData());
    qreal x = 0;
    for (int i = piece.start; i < piece.start + piece.length; ++i) {
        char32_t c = chars[i];
        // Printable ASCII, most of a log, straight from the table: every character of a long
        // text passes here when it is set.
        if (c >= 32 && c < 128) {
            x += asciiAdvance_[c];
            continue;
        }
        if (QChar::isHighSurrogate(c) && i + 1 < piece.start + piece.length &&
            QChar::isLowSurrogate(chars[i + 1]))
            c = QChar::surrogateToUcs4(char16_t(c), chars[++i]);
        if (c == u'\t') {
            x = (std::floor(x / tabStop) + 1) * tabStop;
            continue;
        }
        x += advanceOf(c);
    }
    piece.reckonedWidth = x;
    // Negative means not laid out yet: reckonedLines() and pieceWidth() use the reckoned figures
    // until layOut() sets these.
    piece.lines = -1;
    piece.width = -1;
}

int LazyTextView::reckonedLines(const Piece& piece) const {
    if (piece.lines >= 0)
        return piece.lines;
    return wrap_ == Wrap::none ? 1 : piece.wrappedLines;
}

qreal LazyTextView::pieceWidth(const Piece& piece) const {
    return piece.width >= 0 ? piece.width : piece.reckonedWidth;
}

void LazyTextView::place() const {
    const std::size_t count = pieces_.size();
    firstLine_.resize(count);
    left_.assign(count, 0);
    int line = -1;
    int lines = 0;
    qreal x = 0;
    widest_ = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const Piece& piece = pieces_[i];
        if (wrap_ == Wrap::words) {
            firstLine_[i] = lines;
            lines += reckonedLines(piece);
            continue;
        }
        if (!piece.continues) {
            ++line;
            x = 0;
        }
        firstLine_[i] = line;
        left_[i] = x;
        x += pieceWidth(piece);
        widest_ = std::max(widest_, x);
    }
    lineCount_ = wrap_ == Wrap::words ? lines : line + 1;
    placesStale_ = false;
}

int LazyTextView::contentHeight() const {
    if (placesStale_)
        place();
    // Rounded up so that a fractional pitch does not cut the last line: 3 lines of 17.5 take 53
    // pixels, plus the margins.
    return 2 * margin_ + int(std::ceil(lineCount_ * pitch_));
}

int LazyTextView::contentWidth() const {
    if (placesStale_)
        place();
    return 2 * margin_ + int(std::ceil(widest_));
}

QSize LazyTextView::sizeHint() const {
    // The height holds for the current width alone, so that width is what is asked for.
    if (wrap_ == Wrap::words)
        return {width(), contentHeight()};
    return {contentWidth(), contentHeight()};
}

QSize LazyTextView::minimumSizeHint() const {
    // An unwrapped line scrolls sideways instead of widening what holds the view.
    return {0, contentHeight()};
}

// ---- Laying out what is shown ---------------------------------------------------------------

void LazyTextView::forgetLayouts() {
    layouts_.clear();
    layoutOrder_.clear();
    laidOut_ = 0;
}

// Returns the kept layout of a piece or makes it. The reference holds until the layout is evicted
// or forgotten, so callers use it at once.
QTextLayout& LazyTextView::layoutOf(std::size_t index) const {
    const auto found = layouts_.find(index);
    if (found != layouts_.end())
        return *found->second;
    const Piece& piece = pieces_[index];
    auto layout = std::make_unique<QTextLayout>(text_.mid(piece.start, piece.length), font());
    QTextOption option;
    option.setWrapMode(wrap_ == Wrap::words ? QTextOption::WrapAtWordBoundaryOrAnywhere
                                            : QTextOption::NoWrap);
    layout->setTextOption(option);
    layout->setCacheEnabled(true);
    const qreal lineWidth = wrap_ == Wrap::words ? textWidth() : unwrappedWidth;
    layout->beginLayout();
    for (int n = 0;; ++n) {
        QTextLine line = layout->createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(lineWidth);
        // Lines stand pitch_ apart whatever their own height, to agree with the line numbers that
        // place() and positionAt() count in.
        line.setPosition(QPointF(0, n * pitch_));
    }
    layout->endLayout();
    laidOut_ += piece.length;
    // The layout made longest ago goes, not the least recently used: a hit does not move its index
    // in the order.
    if (layouts_.size() >= keptLayouts) {
        layouts_.erase(layoutOrder_.front());
        layoutOrder_.pop_front();
    }
    layoutOrder_.push_back(index);
    return *layouts_.emplace(index, std::move(layout)).first->second;
}

bool LazyTextView::layOut(std::size_t index) {
    QTextLayout& layout = layoutOf(index);
    Piece& piece = pieces_[index];
    const int lines = std::max(1, layout.lineCount());
    qreal widest = 0;
    for (int n = 0; n < layout.lineCount(); ++n)
        widest = std::max(widest, layout.lineAt(n).naturalTextWidth());
    // Compared before the true size is stored. A piece reckoned at 12 lines that lays out to 13
    // moves what follows by one; unwrapped, a change of width does the same sideways.
    const bool changed =
        wrap_ == Wrap::words ? reckonedLines(piece) != lines : pieceWidth(piece) != widest;
    piece.lines = lines;
    piece.width = widest;
    return changed;
}

std::vector<std::size_t> LazyTextView::piecesIn(const QRect& area) {
    std::vector<std::size_t> shown;
    // Laying out can change sizes and so which pieces the area holds, hence the repeat. A piece
    // already measured keeps its size, which lets the rounds settle; four is the bound, after
    // which the last set found is returned.
    for (int round = 0; round < 4; ++round) {
        if (placesStale_)
            place();
        shown.clear();
        if (pieces_.empty() || pitch_ <= 0)
            return shown;
        const int first = std::max(0, int(std::floor((area.top() - margin_) / pitch_)));
        const int last = int(std::floor((area.bottom() - margin_) / pitch_));
        if (last < 0 || first >= lineCount_)
            return shown;
        auto from = wrap_ == Wrap::words
                        ? std::upper_bound(firstLine_.begin(), firstLine_.end(), first) - 1
                        : std::lower_bound(firstLine_.begin(), firstLine_.end(), first);
        for (auto i = std::size_t(from - firstLine_.begin());
             i < pieces_.size() && firstLine_[i] <= last; ++i) {
            // Pieces beyond either side are skipped, which keeps a very long line from being laid
            // out whole.
            if (wrap_ == Wrap::none) {
                const qreal left = margin_ + left_[i] - offset_;
                if (left > area.right() + 1 || left + pieceWidth(pieces_[i]) < area.left())
                    continue;
            }
            shown.push_back(i);
        }
        bool changed = false;
        // layOut() stands first so that it runs for each piece even after one has changed.
        for (const std::size_t i : shown)
            changed = layOut(i) || changed;
        if (!changed)
            return shown;
        // A piece laid out turned out another size: what follows it moves.
        placesStale_ = true;
        extentChangedSoon();
    }
    return shown;
}

QPointF LazyTextView::originOf(std::size_t index) const {
    return {margin_ + left_[index] - offset_, margin_ + firstLine_[index] * pitch_};
}

void LazyTextView::extentChangedSoon() {
    // Reached while painting too, where the size should not change under the painter. The queued
    // call runs later, and one pending call stands for the requests made until it runs.
    if (extentPending_)
        return;
    extentPending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            extentPending_ = false;
            updateGeometry();
            emit extentChanged();
            update();
        },
        Qt::QueuedConnection);
}

// ---- Painting -------------------------------------------------------------------------------

void LazyTextView::drawText(QPainter& painter, const QRect& area,
                            const std::vector<std::size_t>& shown) {
    const int from = std::min(anchor_, cursor_);
    const int to = std::max(anchor_, cursor_);
    QTextCharFormat selected;
    selected.setBackground(palette().brush(QPalette::Highlight));
    selected.setForeground(palette().brush(QPalette::HighlightedText));
    painter.setPen(palette().color(foregroundRole()));
    for (const std::size_t i : shown) {
        const Piece& piece = pieces_[i];
        QList<QTextLayout::FormatRange> selections;
        // The selection in the piece's own positions: 90 to 130 in a piece of 50 starting at 100
        // gives start 0 and length 30.
        const int start = std::max(from, piece.start);
        const int end = std::min(to, piece.start + piece.length);
        if (start < end)
            selections.append({start - piece.start, end - start, selected});
        layoutOf(i).draw(&painter, originOf(i), selections, QRectF(area));
    }
}

void LazyTextView::paintEvent(QPaintEvent* event) {
    const QRect area = event->rect();
    // Comes first, since laying out may alter the widths from which sidewaysRange() tells whether
    // more text lies beyond the right edge.
    const std::vector<std::size_t> shown = piecesIn(area);
    QPainter painter(this);
    const bool fadeBefore = wrap_ == Wrap::none && offset_ > 0;
    const bool fadeAfter = wrap_ == Wrap::none && offset_ < sidewaysRange();
    QRect middle = area;
    if (fadeBefore)
        middle.setLeft(std::max(area.left(), fadeWidth));
    if (fadeAfter)
        middle.setRight(std::min(area.right(), width() - fadeWidth - 1));
    if (middle.isValid()) {
        painter.save();
        painter.setClipRect(middle);
        drawText(painter, middle, shown);
        painter.restore();
    }
    // Towards an edge with more beyond it the text fades out: only the strips in view are drawn
    // aside and masked.
    for (const bool before : {true, false}) {
        if (!(before ? fadeBefore : fadeAfter))
            continue;
        const QRect strip =
            QRect(before ? 0 : width() - fadeWidth, area.top(), fadeWidth, area.height()) & area;
        if (strip.isEmpty())
            continue;
        const qreal ratio = devicePixelRatioF();
        QImage image(strip.size() * ratio, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::transparent);
        {
            QPainter aside(&image);
            // Lets drawText() work in the widget's coordinates although the image starts at the
            // strip.
            aside.translate(-strip.topLeft());
            drawText(aside, strip, shown);
            // Keeps the drawn text in proportion to the mask's opacity. The gradient runs inwards
            // from the edge: on the right of a view 300 wide, with a fadeWidth of 20, it is clear
            // at 300 and full at 280.
            aside.setCompositionMode(QPainter::CompositionMode_DestinationIn);
            const qreal edge = before ? 0 : width();
            QLinearGradient mask(edge, 0, before ? fadeWidth : width() - fadeWidth, 0);
            mask.setColorAt(0, Qt::transparent);
            mask.setColorAt(1, Qt::black);
            aside.fillRect(strip, mask);
        }
        painter.drawImage(strip.topLeft(), image);
    }
}

// ---- Sideways scrolling ---------------------------------------------------------------------

int LazyTextView::sidewaysRange() const {
    return wrap_ == Wrap::none ? std::max(0, contentWidth() - width()) : 0;
}

void LazyTextView::setSidewaysOffset(int offset) {
    const int clamped = std::clamp(offset, 0, sidewaysRange());
    if (clamped == offset_)
        return;
    offset_ = clamped;
    update();
}

void LazyTextView::wheelEvent(QWheelEvent* event) {
    // An ignored event goes on to the parent, so a scroll area around the view can scroll.
    if (wrap_ != Wrap::none) {
        event->ignore();
        return;
    }
    const QPoint delta = event->angleDelta();
    const bool sideways = std::abs(delta.x()) > std::abs(delta.y());
    if (!sideways && !wheelTurnsSideways_) {
        event->ignore();
        return;
    }
    const int turn = sideways ? delta.x() : delta.y();
    const int before = offset_;
    // A wheel notch of 120 moves the text 60 pixels; a positive turn goes back towards the start.
    setSidewaysOffset(offset_ - turn / 2);
    // A touchpad's scroll starts with no movement: taken, so the rest of it comes here too.
    const bool starts = event->phase() == Qt::ScrollBegin && sidewaysRange() > 0;
    event->setAccepted(offset_ != before || starts);
}

void LazyTextView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (wrap_ == Wrap::none) {
        // A wider view has a shorter range: setting the same offset clamps it again.
        setSidewaysOffset(offset_);
        return;
    }
    // A new cut can change the height, and that resize lands here too; without this check it would
    // cut once more.
    if (width() == wrapWidth_)
        return;
    wrapWidth_ = width();
    // The pieces end where lines start at the old width: cut, and wrapped, anew.
    cutPieces();
    extentChangedSoon();
}

void LazyTextView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        // Advances first, since cutPieces() reads them; it also drops the layouts made in the old
        // font.
        measureFont();
        cutPieces();
        updateGeometry();
        extentChangedSoon();
    }
}

// ---- Selection and copying ------------------------------------------------------------------

int LazyTextView::positionAt(QPoint point) const {
    if (placesStale_)
        place();
    if (pieces_.empty() || pitch_ <= 0)
        return 0;
    const int line = int(std::floor((point.y() - margin_) / pitch_));
    if (line < 0)
        return 0;
    if (line >= lineCount_)
        return int(text_.size());
    std::size_t i = 0;
    if (wrap_ == Wrap::words) {
        i = std::size_t(std::upper_bound(firstLine_.begin(), firstLine_.end(), line) -
                        firstLine_.begin() - 1);
    } else {
        i = std::size_t(std::lower_bound(firstLine_.begin(), firstLine_.end(), line) -
                        firstLine_.begin());
        const qreal x = point.x() - margin_ + offset_;
        // Goes on to the last piece of the line starting at or left of x: with left edges 0, 500
        // and 1000, x = 700 stops at the second.
        while (i + 1 < pieces_.size() && firstLine_[i + 1] == line && left_[i + 1] <= x)
            ++i;
    }
    const QTextLayout& layout = layoutOf(i);
    if (layout.lineCount() == 0)
        return pieces_[i].start;
    // The layout may have fewer lines than were reckoned for the piece, so the line is held within
    // it.
    const int inner = std::clamp(line - firstLine_[i], 0, layout.lineCount() - 1);
    return pieces_[i].start + layout.lineAt(inner).xToCursor(point.x() - originOf(i).x());
}

void LazyTextView::copySelection(bool primary) const {
    const QString selected = selectedText();
    if (selected.isEmpty())
        return;
    QClipboard* clipboard = QApplication::clipboard();
    if (primary && !clipboard->supportsSelection())
        return;
    clipboard->setText(selected, primary ? QClipboard::Selection : QClipboard::Clipboard);
}

void LazyTextView::followPointer(QPoint point) {
    if (wrap_ == Wrap::none) {
        // The step grows with the distance past the fade's inner edge: with a fadeWidth of 20, x =
        // 5 scrolls by 15 and x = -30 by 50.
        if (point.x() < fadeWidth)
            setSidewaysOffset(offset_ - (fadeWidth - point.x()));
        else if (point.x() > width() - fadeWidth)
            setSidewaysOffset(offset_ + point.x() - (width() - fadeWidth));
    }
    // A drag past the edge of the scroll area holding the view scrolls it along.
    for (QWidget* holder = parentWidget(); holder; holder = holder->parentWidget()) {
        auto* area = qobject_cast<QScrollArea*>(holder);
        if (area && area->widget() && area->widget()->isAncestorOf(this)) {
            const QPoint inArea = mapTo(area->widget(), point);
            area->ensureVisible(inArea.x(), inArea.y(), 0, int(pitch_));
            return;
        }
    }
}

void LazyTextView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    const int at = positionAt(event->position().toPoint());
    // With Shift the old anchor stays and the selection stretches to the click.
    if (!(event->modifiers() & Qt::ShiftModifier))
        anchor_ = at;
    cursor_ = at;
    selecting_ = true;
    update();
}

void LazyTextView::mouseMoveEvent(QMouseEvent* event) {
    if (!selecting_ || !(event->buttons() & Qt::LeftButton))
        return;
    const QPoint point = event->position().toPoint();
    // Scrolls before the position is read, since the offset decides which character lies under the
    // pointer.
    followPointer(point);
    cursor_ = positionAt(point);
    update();
}

void LazyTextView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !selecting_)
        return;
    selecting_ = false;
    copySelection(true);
}

void LazyTextView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    const int at = positionAt(event->position().toPoint());
    // The word under the pointer, found in the piece that holds it.
    if (placesStale_)
        place();
    // pieces_ runs in text order, so the piece before the first one starting after `at` is the one
    // wanted.
    auto piece = std::upper_bound(pieces_.begin(), pieces_.end(), at,
                                  [](int position, const Piece& p) { return position < p.start; });
    if (piece == pieces_.begin())
        return;
    --piece;
    const QString inPiece = text_.mid(piece->start, piece->length);
    const int inner = std::clamp(at - piece->start, 0, int(inPiece.size()));
    QTextBoundaryFinder words(QTextBoundaryFinder::Word, inPiece);
    words.setPosition(inner);
    int from = words.isAtBoundary() ? inner : int(words.toPreviousBoundary());
    // Set again because the step back moved the finder. In "foo bar" position 5 gives 4 and 7; at
    // the end there is no next boundary, and the negative answer becomes the piece's length.
    words.setPosition(inner);
    int to = int(words.toNextBoundary());
    from = std::max(0, from);
    to = to < 0 ? int(inPiece.size()) : to;
    anchor_ = piece->start + from;
    cursor_ = piece->start + to;
    // With no drag under way the moves and the release that follow do nothing, so the word stays
    // selected; that is why the copy is made here.
    selecting_ = false;
    copySelection(true);
    update();
}

bool LazyTextView::event(QEvent* event) {
    // The copy and select-all keys belong to the text while it has the keyboard.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->matches(QKeySequence::Copy) || key->matches(QKeySequence::SelectAll)) {
            // An accepted override reaches keyPressEvent() as a plain key press instead of setting
            // off a shortcut elsewhere in the window.
            event->accept();
            return true;
        }
    }
    return QWidget::event(event);
}

void LazyTextView::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Copy)) {
        copySelection(false);
        return;
    }
    if (event->matches(QKeySequence::SelectAll)) {
        selectAll();
        return;
    }
    QWidget::keyPressEvent(event);
}

void LazyTextView::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    QAction* copy = menu.addAction(tr("&Copy"), this, [this] { copySelection(false); });
    copy->setShortcut(QKeySequence::Copy);
    copy->setEnabled(anchor_ != cursor_);
    QAction* all = menu.addAction(tr("Select All"), this, [this] { selectAll(); });
    all->setShortcut(QKeySequence::SelectAll);
    all->setEnabled(!text_.isEmpty());
    // Blocks until the menu closes, so the menu can live on the stack.
    menu.exec(event->globalPos());
}

} // namespace tandle

#pragma once

#include <QHash>
#include <QString>
#include <QWidget>

#include <array>
#include <deque>
#include <memory>
#include <unordered_map>
#include <vector>

class QTextLayout;

namespace tandle {

// A read-only plain text, selectable with the mouse and copied with the platform's copy key or
// its menu, that lays out only what is painted: a text of 100,000 characters (a log, or one line
// of minified JSON) shows at once. The widget is as large as its whole text, so it sits in a
// scroll area like a label; the size of what was never laid out is reckoned from the font's
// advances (exact for a monospaced text) and corrected once that part is laid out.
//
// The text is wrapped at the widget's width between words, and inside a word only when it alone
// is wider than a line; or not at all: then a line longer than the widget scrolls sideways inside
// it (a sideways wheel, or a plain one where asked), and fades out towards an edge with more
// beyond it. A very long line is laid out in pieces of about a thousand characters; wrapped, the
// pieces end where a line wraps anyway.
class LazyTextView : public QWidget {
    Q_OBJECT
public:
    enum class Wrap { none, words };

    // How far from an edge with more beyond it the text fades out (unwrapped text).
    static constexpr int fadeWidth = 18;
    // The longest run of a line laid out at once.
    static constexpr int pieceLength = 1024;

    explicit LazyTextView(Wrap wrap, QWidget* parent = nullptr);
    ~LazyTextView() override;

    // A new text starts unselected and scrolled to its start.
    void setText(const QString& text);
    const QString& text() const { return text_; }

    // Room added below every line, and around the text on all sides.
    void setLineSpacing(qreal extra);
    void setMargin(int margin);

    // The selection as positions in the text, from anchor to cursor.
    QString selectedText() const;
    void setSelection(int anchor, int cursor);
    void selectAll();
    // The position in the text nearest to `point` (widget coordinates).
    int positionAt(QPoint point) const;

    // Characters laid out since the text, its font or its wrapping width last changed.
    qsizetype laidOutCharacters() const { return laidOut_; }
    // The whole text's height; the widest line's width (unwrapped text).
    int contentHeight() const;
    int contentWidth() const;
    qreal linePitch() const { return pitch_; }

    // Unwrapped text: how far it is scrolled sideways, and how far it can be.
    int sidewaysOffset() const { return offset_; }
    int sidewaysRange() const;
    void setSidewaysOffset(int offset);
    // Whether a plain (vertical) wheel scrolls the text sideways; when not, it goes on to what
    // holds the view, so a long text inside a scrolling column does not trap the wheel.
    void setWheelTurnsSideways(bool turns) { wheelTurnsSideways_ = turns; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // The reckoned size changed: a part laid out turned out larger or smaller.
    void extentChanged();

protected:
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    struct Piece {
        int start = 0;
        int length = 0;
        bool continues = false; // goes on the line of the piece before it (unwrapped)
        qreal reckonedWidth = 0;
        int wrappedLines = 1; // its lines at the wrapping width, reckoned (wrapped)
        int lines = -1;       // once laid out: its lines at the wrapping width
        qreal width = -1;     // once laid out: its widest line
    };

    Wrap wrap_;
    QString text_;
    qreal spacing_ = 0;
    int margin_ = 0;
    qreal pitch_ = 0;
    std::array<qreal, 128> asciiAdvance_{};
    mutable QHash<char32_t, qreal> otherAdvance_;
    int wrapWidth_ = -1;
    std::vector<Piece> pieces_;
    // Where each piece goes, in lines and (unwrapped) across its line; placed when stale.
    mutable std::vector<int> firstLine_;
    mutable std::vector<qreal> left_;
    mutable int lineCount_ = 0;
    mutable qreal widest_ = 0;
    mutable bool placesStale_ = true;
    bool extentPending_ = false;
    mutable std::unordered_map<std::size_t, std::unique_ptr<QTextLayout>> layouts_;
    mutable std::deque<std::size_t> layoutOrder_;
    mutable qsizetype laidOut_ = 0;
    int anchor_ = 0;
    int cursor_ = 0;
    bool selecting_ = false;
    int offset_ = 0;
    bool wheelTurnsSideways_ = true;

    void measureFont();
    qreal advanceOf(char32_t c) const;
    int textWidth() const;
    qreal advanceAt(int& at) const;
    void cutPieces();
    void cutUnwrapped(int from, int end);
    void cutWrapped(int from, int end);
    void reckon(Piece& piece) const;
    int reckonedLines(const Piece& piece) const;
    qreal pieceWidth(const Piece& piece) const;
    void place() const;
    void forgetLayouts();
    QTextLayout& layoutOf(std::size_t index) const;
    bool layOut(std::size_t index);
    std::vector<std::size_t> piecesIn(const QRect& area);
    void drawText(QPainter& painter, const QRect& area, const std::vector<std::size_t>& shown);
    QPointF originOf(std::size_t index) const;
    void extentChangedSoon();
    void copySelection(bool primary) const;
    void followPointer(QPoint point);
};

} // namespace tandle

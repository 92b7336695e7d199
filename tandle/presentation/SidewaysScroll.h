#pragma once

#include <QPointer>
#include <QScrollArea>

class QGraphicsOpacityEffect;

namespace tandle {

// A row of chips that scrolls sideways, without indicators, once it is wider than the place it
// is given: it never widens its window. Its height follows the content's, a plain mouse wheel
// moves it sideways, and it draws no background of its own. Where more of the row lies past an
// edge, the row fades out towards that edge, so a cut chip reads as "more".
class SidewaysScroll : public QScrollArea {
    Q_OBJECT
public:
    // How far from an edge with more beyond it the row fades out.
    static constexpr int fadeWidth = 18;

    // Takes `content` as its widget.
    explicit SidewaysScroll(QWidget* content, QWidget* parent = nullptr);

    // Brings `child`, a widget of the row, whole into view: now, and again whenever the row is
    // laid out anew (a chip just added has no place yet), until the user scrolls the row or
    // another child is kept in view. None keeps nothing.
    void keepInView(QWidget* child);
    QWidget* keptInView() const { return kept_.data(); }

    // Whether part of the row lies past its left or right edge.
    bool hasMoreBefore() const;
    bool hasMoreAfter() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void followContent();
    void revealSoon();
    void reveal();
    void updateFade();

    QPointer<QWidget> kept_;
    bool revealPending_ = false;
    QGraphicsOpacityEffect* fade_ = nullptr;
};

} // namespace tandle

#pragma once

#include <QScrollArea>

namespace tandle {

// A row of chips (or a line of text) that scrolls sideways, without indicators, once it is wider
// than the place it is given: it never widens its window. Its height follows the content's, a
// plain mouse wheel moves it sideways, and it draws no background of its own.
class SidewaysScroll : public QScrollArea {
    Q_OBJECT
public:
    // Takes `content` as its widget.
    explicit SidewaysScroll(QWidget* content, QWidget* parent = nullptr);

    // Whether a plain (vertical) mouse wheel moves the row sideways; when not, it goes on to
    // what holds the row, so a long text inside a scrolling column does not trap the wheel.
    void setWheelTurnsSideways(bool turns) { wheelTurnsSideways_ = turns; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void followContent();

    bool wheelTurnsSideways_ = true;
};

} // namespace tandle

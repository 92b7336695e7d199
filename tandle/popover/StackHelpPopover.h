#pragma once

// Before any Qt header: Qt's `emit` macro would break the core's signal headers after it.
#include "core/support/Signal.h"

#include <QFrame>
#include <QPointer>
#include <QStringList>

namespace tandle {

class PopoverModel;

// The explanation's texts in order, key glyphs in their desktop form: the two headlines and
// their paragraphs, then the key line.
QStringList stackHelpTexts();

// "What is a Paste Stack?": a popup under the Select/Done button, its arrow on the top edge
// pointing at the button. It is shown exactly while the popover's state asks for it; a click
// outside or Escape closes it and clears that state.
class StackHelpPopover final : public QFrame {
public:
    static constexpr int popoverWidth = 280;
    static constexpr int arrowHeight = 8;

    StackHelpPopover(PopoverModel& model, QWidget* anchor);
    ~StackHelpPopover() override;

    // Shows or hides the popup as the state says.
    void follow();
    // Whether the arrow points up at the anchor (the popup sits below it).
    bool arrowOnTop() const { return arrowOnTop_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();
    void watchAnchorWindow();

    PopoverModel& model_;
    QPointer<QWidget> anchor_;
    QPointer<QWidget> anchorWindow_;
    bool arrowOnTop_ = true;
    int arrowX_ = popoverWidth / 2;
    Connection modelChanged_;
};

} // namespace tandle

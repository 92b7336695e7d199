#pragma once

#include "tandle/platform/KeyWatcher.h"

#include <memory>
#include <set>

union _XEvent;

namespace tandle {

class X11KeyDisplay;

// Raw key events of the X Input extension on the root window: every key the session's keyboards
// send, XTest's included, whoever has the focus or a grab. Raw events carry no modifier state,
// so the watcher keeps the set of held keys itself; auto-repeat sends no raw events.
class X11KeyWatcher final : public KeyWatcher {
public:
    X11KeyWatcher();
    ~X11KeyWatcher() override;

    bool start() override;
    void stop() override;
    bool isListening() const override { return listening_; }

private:
    void handleEvent(_XEvent& event);
    void keyPressed(unsigned keycode);
    Qt::KeyboardModifiers heldModifiers() const;
    Qt::KeyboardModifiers modifierOf(unsigned keycode) const;
    void selectRawEvents(bool on);

    std::unique_ptr<X11KeyDisplay> display_;
    int inputOpcode_ = -1;
    bool listening_ = false;
    std::set<unsigned> held_;
};

} // namespace tandle

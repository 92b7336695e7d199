#pragma once

#include <deque>
#include <functional>
#include <memory>

class QKeyEvent;

namespace tandle {

// Keys pressed while the list they act on is still being read (a search answered on another
// thread). A key that acts on rows (an arrow, Return, a Ctrl chord) waits for the list, and every
// key after it waits behind it, so that keys typed right after a query act on that query's rows,
// never on the rows shown before them. Typing, and editing the field, go on at once while nothing
// waits.
class HeldKeys {
public:
    HeldKeys();
    ~HeldKeys();
    HeldKeys(const HeldKeys&) = delete;
    HeldKeys& operator=(const HeldKeys&) = delete;

    // Whether the list is still being read; none holds nothing.
    std::function<bool()> listIsComing;

    // Takes a copy of the press `key` (a press or its shortcut override) when it is to wait.
    bool hold(const QKeyEvent& key);
    // Hands the held keys to `deliver`, oldest first, while the list is not coming: a key
    // delivered that starts another reading leaves the rest waiting. A key delivered meanwhile
    // is not held again.
    void release(const std::function<void(QKeyEvent&)>& deliver);
    void clear();
    bool isEmpty() const { return keys_.empty(); }

private:
    std::deque<std::unique_ptr<QKeyEvent>> keys_;
    bool releasing_ = false;
};

} // namespace tandle

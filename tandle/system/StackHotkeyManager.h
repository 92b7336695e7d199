#pragma once

#include "core/support/Executor.h"
#include "core/support/Published.h"
#include "tandle/platform/GlobalHotkeys.h"

#include <array>
#include <functional>
#include <memory>
#include <optional>

namespace tandle {

// The four global keys of a running paste stack: Super+V advances without pasting, Shift+Up and
// Shift+Down select the previous or next item, Shift+Esc ends the stack. Registered only while
// the stack runs; the keys are swallowed, so the focused application never sees them. Its
// handler keeps only its own presses and passes the rest on (the summon key). Main thread only.
class StackHotkeyManager {
public:
    static constexpr uint32_t signature = fourCharCode("PSTK");
    static constexpr uint32_t triggerId = 2;
    static constexpr uint32_t selectPreviousId = 3;
    static constexpr uint32_t selectNextId = 4;
    static constexpr uint32_t cancelId = 5;

    StackHotkeyManager(GlobalHotkeys& hotkeys, Executor& executor);
    ~StackHotkeyManager();
    StackHotkeyManager(const StackHotkeyManager&) = delete;
    StackHotkeyManager& operator=(const StackHotkeyManager&) = delete;

    // Set once by the heads-up controller.
    std::function<void()> onTrigger;
    std::function<void()> onSelectPrevious;
    std::function<void()> onSelectNext;
    std::function<void()> onCancel;

    // The four keys are registered (those the desktop refused excepted).
    Published<bool> isActive{false};

    void activate();
    void unregisterAll();
    void deactivate();

    HotkeyEventResult handleHotKeyEvent(HotkeyId id);
    void dispatch(uint32_t hotKeyId);

    bool handlerInstalled() const { return handlerInstalled_; }
    std::size_t registeredCount() const;

private:
    GlobalHotkeys& hotkeys_;
    Executor& executor_;
    // In the order Super+V, Shift+Up, Shift+Down, Shift+Esc.
    std::array<std::optional<GlobalHotkeys::Registration>, 4> registrations_;
    Connection handler_;
    bool handlerInstalled_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace tandle

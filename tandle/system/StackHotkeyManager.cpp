/*
 * Holds a small set of global keys while active and turns their presses into callbacks. activate
 * registers each chord of stackKeys under this class's signature; handleHotKeyEvent uses that
 * signature to pick out its own events and posts them to the main queue, where dispatch maps the
 * id to a callback.
 */
#include "tandle/system/StackHotkeyManager.h"

namespace tandle {

namespace {

struct StackKey {
    uint32_t id;
    HotkeyChord chord;
};
// Entry i is registered into registrations_[i], so this table and that array must keep the same
// length.
constexpr std::array<StackKey, 4> stackKeys{
    StackKey{StackHotkeyManager::triggerId, {keycode::v, keycode::controlKey}},
    StackKey{StackHotkeyManager::selectPreviousId, {keycode::upArrow, keycode::shiftKey}},
    StackKey{StackHotkeyManager::selectNextId, {keycode::downArrow, keycode::shiftKey}},
    StackKey{StackHotkeyManager::cancelId, {keycode::escape, keycode::shiftKey}},
};

} // namespace

StackHotkeyManager::StackHotkeyManager(GlobalHotkeys& hotkeys, Executor& executor)
    : hotkeys_(hotkeys), executor_(executor) {}

StackHotkeyManager::~StackHotkeyManager() {
    unregisterAll();
}

void StackHotkeyManager::activate() {
    if (isActive.get())
        return;
    // The handler is installed once and kept through deactivate, since a second one would be added
    // at the next activation and could dispatch a press twice.
    if (!handlerInstalled_) {
        handlerInstalled_ = true;
        handler_ = hotkeys_.installHandler([this](HotkeyId id) { return handleHotKeyEvent(id); });
    }
    unregisterAll();
    for (std::size_t i = 0; i < stackKeys.size(); ++i) {
        // A refused key stays empty and silent; the others work.
        registrations_[i] =
            hotkeys_.registerHotkey(stackKeys[i].chord, HotkeyId{signature, stackKeys[i].id});
    }
    // Set even when keys were refused; registeredCount tells how many were obtained.
    isActive.set(true);
}

void StackHotkeyManager::unregisterAll() {
    for (auto& registration : registrations_) {
        if (registration) {
            hotkeys_.unregisterHotkey(*registration);
            registration.reset();
        }
    }
}

void StackHotkeyManager::deactivate() {
    unregisterAll();
    isActive.set(false);
}

std::size_t StackHotkeyManager::registeredCount() const {
    std::size_t n = 0;
    for (const auto& registration : registrations_)
        n += registration ? 1 : 0;
    return n;
}

HotkeyEventResult StackHotkeyManager::handleHotKeyEvent(HotkeyId id) {
    if (id.signature != signature)
        return HotkeyEventResult::notHandled;
    std::weak_ptr<bool> alive = alive_;
    // Posting lets the event return before the callback runs, so a callback may call deactivate
    // without changing registrations in the middle of event delivery. A press still queued when
    // the manager is destroyed is dropped.
    executor_.postMain([this, alive, id] {
        if (alive.lock())
            dispatch(id.id);
    });
    return HotkeyEventResult::handled;
}

void StackHotkeyManager::dispatch(uint32_t hotKeyId) {
    const std::function<void()>* callback = nullptr;
    switch (hotKeyId) {
    case triggerId:
        callback = &onTrigger;
        break;
    case selectPreviousId:
        callback = &onSelectPrevious;
        break;
    case selectNextId:
        callback = &onSelectNext;
        break;
    case cancelId:
        callback = &onCancel;
        break;
    default:
        return;
    }
    // With no callback set, the press has still been reported as handled and simply does nothing.
    if (*callback)
        (*callback)();
}

} // namespace tandle

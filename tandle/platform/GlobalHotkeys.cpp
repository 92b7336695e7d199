/*
 * Keeps a shared list of handlers that deliver() offers a press to, and ties the removal of each
 * to the Connection returned for it.
 */
#include "tandle/platform/GlobalHotkeys.h"

#include <algorithm>

namespace tandle {

GlobalHotkeys::GlobalHotkeys()
    : handlers_(std::make_shared<std::vector<std::shared_ptr<Entry>>>()) {}

GlobalHotkeys::~GlobalHotkeys() = default;

Connection GlobalHotkeys::installHandler(Handler handler) {
    auto entry = std::make_shared<Entry>(Entry{std::move(handler), true});
    handlers_->push_back(entry);
    // Weak, so that a Connection outliving this object finds no list and does nothing.
    std::weak_ptr<std::vector<std::shared_ptr<Entry>>> weakList = handlers_;
    std::weak_ptr<Entry> weakEntry = entry;
    return Connection([weakList, weakEntry] {
        auto e = weakEntry.lock();
        auto list = weakList.lock();
        if (!e || !list)
            return;
        // A deliver() under way still has the entry in its snapshot; the flag makes it skip the
        // handler.
        e->installed = false;
        std::erase(*list, e);
    });
}

std::size_t GlobalHotkeys::handlerCount() const {
    return handlers_->size();
}

bool GlobalHotkeys::deliver(HotkeyId id) {
    // A copy, so a handler may install or remove handlers while the press is offered.
    const auto snapshot = *handlers_;
    for (auto it = snapshot.rbegin(); it != snapshot.rend(); ++it) {
        if ((*it)->installed && (*it)->handler(id) == HotkeyEventResult::handled)
            return true;
    }
    return false;
}

} // namespace tandle

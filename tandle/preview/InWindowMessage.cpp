#include "tandle/preview/InWindowMessage.h"

#include "core/support/Executor.h"

#include <algorithm>

namespace tandle {

InWindowMessage::InWindowMessage(Executor& executor)
    : executor_(executor), self_(std::make_shared<InWindowMessage*>(this)) {}

InWindowMessage::~InWindowMessage() = default;

double InWindowMessage::displaySecondsFor(const QString& message) {
    return std::clamp(double(message.size()) / readCharactersPerSecond, displaySeconds,
                      longestDisplaySeconds);
}

void InWindowMessage::show(const QString& message) {
    text.set(message);
    // No earlier timer is cancelled: it finds a different text, or the same one posted again,
    // which it then clears early, as the first posting's time is up.
    std::weak_ptr<InWindowMessage*> weak = self_;
    executor_.postMainAfter(displaySecondsFor(message), [weak, message] {
        const auto self = weak.lock();
        if (self && (*self)->text.get() == message)
            (*self)->text.set(std::nullopt);
    });
}

void InWindowMessage::clear() {
    if (text.get())
        text.set(std::nullopt);
}

} // namespace tandle

#pragma once

#include "core/support/Published.h"

#include <QString>

#include <memory>
#include <optional>

namespace tandle {

class Executor;

// The short message a window shows inside itself (the preview's and the text editor's): set at
// once and cleared once it could be read, two seconds for a few words and longer for a sentence,
// but only when it still shows that text, so an older timer never clears a newer message. Main
// thread; the timer runs on the executor.
class InWindowMessage {
public:
    static constexpr double displaySeconds = 2.0;
    static constexpr double longestDisplaySeconds = 8.0;
    // Characters read in a second, with the time to notice the message.
    static constexpr double readCharactersPerSecond = 12.0;

    // How long `message` stays: 2 seconds, more for a message longer than 24 characters, at most 8.
    static double displaySecondsFor(const QString& message);

    explicit InWindowMessage(Executor& executor);
    ~InWindowMessage();
    InWindowMessage(const InWindowMessage&) = delete;
    InWindowMessage& operator=(const InWindowMessage&) = delete;

    void show(const QString& message);
    // Clears the message now; pending timers find nothing to clear.
    void clear();

    Published<std::optional<QString>> text;

private:
    Executor& executor_;
    // Pending timers hold this weakly: they do nothing once the owner is gone.
    std::shared_ptr<InWindowMessage*> self_;
};

} // namespace tandle

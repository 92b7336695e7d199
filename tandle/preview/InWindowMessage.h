#pragma once

#include "core/support/Published.h"

#include <QString>

#include <memory>
#include <optional>

namespace tandle {

class Executor;

// The short message a window shows inside itself (the preview's and the text editor's header):
// set at once and cleared two seconds later, but only when it still shows that text, so an
// older timer never clears a newer message. Main thread; the timer runs on the executor.
class InWindowMessage {
public:
    static constexpr double displaySeconds = 2.0;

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

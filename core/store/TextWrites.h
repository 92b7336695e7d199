#pragma once

#include "core/support/Uuid.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tandle {

// Edited texts on their way to the history file, written one at a time on the worker: the newest
// text of each row, which the store shows and reads from memory until its write has landed. An
// edit of a row whose write is under way waits for it and is written next.
class TextWrites {
public:
    struct Write {
        Uuid id;
        std::shared_ptr<const std::string> text;
    };

    bool empty() const { return writes_.empty(); }
    std::size_t size() const { return writes_.size(); }
    // The newest text of the row: replaces one that waits for it.
    void put(const Uuid& id, std::string text);
    // The row's newest text; null when none is on its way.
    std::shared_ptr<const std::string> text(const Uuid& id) const;
    // The row's text is no longer to be written (the row went, or its edit is kept otherwise).
    void remove(const Uuid& id);

    // The write to run next, when none runs; from then on it runs.
    std::optional<Write> start();
    bool isRunning() const { return running_.has_value(); }
    // The running write ended; true when its text is still the row's newest (it is then no
    // longer on its way), false when a newer edit or a removal came meanwhile.
    bool finish(const Write& write);
    // Everything on its way, oldest first, for a write at once; none runs any more.
    std::vector<Write> takeAll();

private:
    std::vector<Write> writes_;
    std::optional<Write> running_;
};

} // namespace tandle

#pragma once

#include "core/model/ClipboardItem.h"
#include "core/storage/ItemFields.h"
#include "core/store/ApartWrite.h"
#include "core/support/Uuid.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tandle {

// New copies of large texts on their way to the history file, written one at a time in the
// background, oldest first. Until its write has landed a copy is read from memory: its whole text
// and its listed state, which takes the changes made to it meanwhile.
class LargeCopies {
public:
    struct Copy {
        std::shared_ptr<const ClipboardItem> whole; // as copied: what its write stores
        ClipboardItem listed;                       // as a page lists it, changes and all
        ItemFields changed = 0;                     // what changed since the copy was made
    };
    struct Running {
        Uuid id;
        std::shared_ptr<const ClipboardItem> whole;
        std::shared_ptr<ApartWrite> write;
    };

    // Nothing waits and no write runs.
    bool empty() const { return copies_.empty() && !running_; }
    // Takes the record over, with its whole text; returns it as a page lists it.
    const ClipboardItem& put(ClipboardItem record);
    Copy* find(const Uuid& id);
    const Copy* find(const Uuid& id) const;
    // The newest copy of exactly this text.
    const Copy* findText(const std::string& text) const;
    // The copy's whole text; null for a row that is not on its way.
    std::shared_ptr<const std::string> text(const Uuid& id) const;
    const std::vector<Copy>& copies() const { return copies_; }

    enum class Removal { none, waiting, running };
    // The copy is not to be stored; a running write of it ends all the same.
    Removal remove(const Uuid& id);

    // The write to run next, when none runs; from then on it runs.
    std::optional<Running> start();
    const std::optional<Running>& running() const { return running_; }
    bool isRunning(const std::shared_ptr<ApartWrite>& write) const {
        return running_ && running_->write == write;
    }
    // The running write ended: its copy, unless it was removed meanwhile.
    std::optional<Copy> finish();
    // The copies that wait, oldest first; none runs or waits any more.
    std::vector<Copy> takeAll();

private:
    std::vector<Copy> copies_; // oldest first
    std::optional<Running> running_;
};

} // namespace tandle

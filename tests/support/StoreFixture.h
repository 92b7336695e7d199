#pragma once

#include "core/store/HistoryStore.h"
#include "support/SettingsFixture.h"

#include <chrono>
#include <filesystem>
#include <memory>

namespace tandle::test {

// A real history store in the temp folder, beside the settings, on the frozen clock and the
// manual executor. It starts unloaded: a fixture that reads what is on disk calls store.load().
struct StoreFixture : SettingsFixture {
    HistoryStore store{historyFolder(), HistoryStore::noLimit, executor, clock};

    // A search is decided by what it reads, not by how fast this build reads it.
    StoreFixture() { store.setReadBudget(readBudget); }
    static constexpr std::chrono::minutes readBudget{1};

    std::filesystem::path historyFolder() const { return dir / "history"; }

    // A second store on the same files, loaded: it reads back what the first one wrote, once
    // the first one's writer has written what it queued.
    std::unique_ptr<HistoryStore> reopenStore() {
        executor.drain();
        auto reopened =
            std::make_unique<HistoryStore>(historyFolder(), HistoryStore::noLimit, executor, clock);
        reopened->setReadBudget(readBudget);
        reopened->load();
        return reopened;
    }
};

} // namespace tandle::test

// A copy deleted before the writer reached it is never written, also while the writer goes on
// with other rows on its own thread: the copy's insert and a later copy of the same text go back
// together, or the writer could begin the later one alone and write the deleted row anew.
#include "core/store/HistoryStore.h"
#include "tests/support/TempDir.h"
#include "tests/support/ThreadedExecutor.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <string>

namespace tandle::test {
namespace {

using namespace std::chrono_literals;

// Rows of the history file whose text starts with `prefix`, read by a connection of its own.
std::int64_t storedStartingWith(const std::filesystem::path& file, const std::string& prefix) {
    sqlite3* db = nullptr;
    std::int64_t rows = -1;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db, "SELECT count(*) FROM items WHERE substr(text, 1, ?1) = ?2;", -1,
                           &statement, nullptr);
        sqlite3_bind_int64(statement, 1, static_cast<std::int64_t>(prefix.size()));
        sqlite3_bind_text(statement, 2, prefix.c_str(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(statement) == SQLITE_ROW)
            rows = sqlite3_column_int64(statement, 0);
        sqlite3_finalize(statement);
    }
    sqlite3_close_v2(db);
    return rows;
}

// Spins for about `span`, leaving the writer's thread the CPU it has.
void spinFor(std::chrono::nanoseconds span) {
    const auto until = std::chrono::steady_clock::now() + span;
    while (std::chrono::steady_clock::now() < until) {
    }
}

TEST(TakeBack, CopyDeletedWhileTheWriterGoesOnIsNeverWritten) {
    TempDir dir;
    FakeClock clock{Date{1'700'000'000.0}};
    ThreadedExecutor executor;
    auto store = std::make_unique<HistoryStore>(dir.path(), HistoryStore::noLimit, executor, clock);
    store->load();
    const auto idle = [&] {
        return executor.runMainUntil([&] { return store->pendingWriteCount() == 0; }, 30s);
    };
    constexpr int rounds = 2000;
    for (int i = 0; i < rounds; ++i) {
        ASSERT_TRUE(idle());
        // The copy wakes the idle writer; the delete comes while it is on its way to the copy's
        // insert, a little later each round so that some round meets it picking that insert.
        const std::string text = "copied " + std::to_string(i);
        store->addText(text, "org.example.Editor", "Editor");
        clock.advance(1);
        // The same text from another application: a change of the queued row's source.
        store->addText(text, "org.example.Terminal", "Terminal");
        clock.advance(1);
        spinFor(std::chrono::microseconds(i % 100));
        const auto& items = store->items.get();
        const auto row = std::find_if(items.begin(), items.end(),
                                      [&](const ClipboardItem& item) { return item.text == text; });
        ASSERT_NE(row, items.end());
        store->deleteItem(*row);
    }
    ASSERT_TRUE(idle());
    EXPECT_TRUE(store->items.get().empty());
    store.reset();
    EXPECT_EQ(storedStartingWith(dir / "history.sqlite3", "copied "), 0);
}

} // namespace
} // namespace tandle::test

// The store on real threads, driven by a seeded sequence of every kind of change while faults come
// and go: another program's lock held past the writer's wait, a full disk, a read-only history
// file, a read-only images folder, a slow disk, and ends of the store at random points. After
// each end the file must hold exactly what the user did, as the store listed and counted it just
// before; an end that could not write everything tells how much at the next start, and exactly
// that much is missing.
#include "core/store/HistoryStore.h"
#include "core/support/Log.h"
#include "tests/core/store/HistoryStoreFixture.h"
#include "tests/support/HistoryModel.h"
#include "tests/support/ImmutableFolder.h"
#include "tests/support/SlowWriteVfs.h"
#include "tests/support/TempDir.h"
#include "tests/support/ThreadedExecutor.h"
#include "tests/support/UserChanges.h"
#include "tests/support/WriteLockHolder.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <deque>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <set>

namespace tandle::test {
namespace {

using namespace std::chrono_literals;
using Kind = UserChanges::Kind;

// The seeds the suite runs. TANDLE_STRESS_SEEDS="first:count" runs `count` seeds from `first`
// instead, and TANDLE_STRESS_CHANGES the number of changes each (scripts/stress-history.sh).
std::vector<std::uint64_t> stressSeeds() {
    std::vector<std::uint64_t> seeds = {1, 2, 3};
    if (const char* range = std::getenv("TANDLE_STRESS_SEEDS")) {
        const std::string text(range);
        const auto colon = text.find(':');
        const auto first = std::stoull(text.substr(0, colon));
        const auto count = colon == std::string::npos ? 1 : std::stoull(text.substr(colon + 1));
        seeds.clear();
        for (std::uint64_t i = 0; i < count; ++i)
            seeds.push_back(first + i);
    }
    return seeds;
}

std::size_t changesPerSeed() {
    const char* count = std::getenv("TANDLE_STRESS_CHANGES");
    return count ? std::stoull(count) : 220;
}

// Keeps the last lines the store logged, for a failure's message; the faults make many.
class LogTail {
public:
    LogTail()
        : previous_(
              Log::setSink([this](LogLevel, std::string_view category, std::string_view line) {
                  std::lock_guard lock(mutex_);
                  lines_.push_back(std::string(category) + ": " + std::string(line));
                  if (lines_.size() > 15)
                      lines_.pop_front();
              })) {}
    ~LogTail() { Log::setSink(previous_); }
    std::string text() {
        std::lock_guard lock(mutex_);
        std::string all;
        for (const auto& line : lines_)
            all += "  " + line + "\n";
        return all;
    }

private:
    std::mutex mutex_;
    std::deque<std::string> lines_;
    Log::Sink previous_;
};

class HistoryStoreStress : public ::testing::TestWithParam<std::uint64_t> {
protected:
    // How long the writer waits for another program's lock: far shorter than the lock is held.
    static constexpr int busyTimeoutMs = 30;

    void SetUp() override {
        changes = std::make_unique<UserChanges>(GetParam(), clock, executor, files.path());
        immutableWorks = canSetImmutable();
        open();
    }

    void TearDown() override {
        clearFaults();
        store.reset();
    }

    std::filesystem::path historyFile() const { return dir / "history.sqlite3"; }

    bool canSetImmutable() {
        const auto probe = dir / "probe";
        std::ofstream(probe) << "x";
        const bool works = setImmutable(probe, true);
        setImmutable(probe, false);
        std::filesystem::remove(probe);
        return works;
    }

    void open() {
        notices.clear();
        store = std::make_unique<HistoryStore>(dir.path(), HistoryStore::noLimit, executor, clock);
        store->setStorageNoticeHandler(
            [this](const StorageNotice& notice) { notices.push_back(notice); });
        store->load();
        store->setBusyTimeout(busyTimeoutMs);
        changes->use(*store);
    }

    void setFileReadOnly(bool on) {
        setImmutable(historyFile(), on);
        setImmutable(historyFile().string() + "-wal", on);
        fileReadOnly = on;
    }

    // Each fault starts now and then, and ends a few changes later.
    void turnFaults() {
        auto& random = changes->random();
        const auto flip = [&random](bool on) {
            return std::bernoulli_distribution(on ? 0.2 : 0.04)(random);
        };
        if (flip(lock.has_value())) {
            // Held until the writer has met it at least three times over.
            if (!lock) {
                lock.emplace(historyFile());
                lockedAt = std::chrono::steady_clock::now();
                told("another program's lock");
            } else if (std::chrono::steady_clock::now() - lockedAt >
                       3 * std::chrono::milliseconds(busyTimeoutMs)) {
                lock.reset();
            }
        }
        if (flip(diskFull)) {
            diskFull = !diskFull;
            store->setPageLimit(diskFull ? pageCountOf(historyFile()) : 1'000'000'000);
            if (diskFull)
                told("a full disk");
        }
        if (immutableWorks && flip(fileReadOnly)) {
            setFileReadOnly(!fileReadOnly);
            if (fileReadOnly)
                told("a read-only file");
        }
        if (immutableWorks && flip(imagesReadOnly.has_value())) {
            if (imagesReadOnly) {
                imagesReadOnly.reset();
            } else {
                imagesReadOnly.emplace(dir / "images");
                told("a read-only images folder");
            }
        }
        if (flip(slow)) {
            slow = !slow;
            vfs.setDelay(slow ? std::chrono::microseconds(
                                    std::uniform_int_distribution<int>(100, 1500)(random))
                              : std::chrono::microseconds(0));
            if (slow)
                told("a slow disk");
        }
    }

    void clearFaults() {
        lock.reset();
        if (diskFull && store)
            store->setPageLimit(1'000'000'000);
        diskFull = false;
        if (fileReadOnly)
            setFileReadOnly(false);
        imagesReadOnly.reset();
        vfs.setDelay(std::chrono::microseconds(0));
        slow = false;
    }

    void told(const std::string& fault) {
        trail.push_back("fault: " + fault);
        ++faultsMet[fault];
    }

    std::string context() {
        std::string text = "seed " + std::to_string(GetParam()) + ", change " +
                           std::to_string(changes->madeCount()) + "; last steps:\n";
        const std::size_t from = trail.size() > 12 ? trail.size() - 12 : 0;
        for (std::size_t i = from; i < trail.size(); ++i)
            text += "  " + trail[i] + "\n";
        return text + "log:\n" + log.text();
    }

    std::string trailsOfDifferences(const HistoryModel& a, const HistoryModel& b) {
        std::set<Uuid> ids;
        for (const auto& [id, row] : a.rows)
            if (!b.rows.contains(id) || b.rows.at(id).line() != row.line())
                ids.insert(id);
        for (const auto& [id, row] : b.rows)
            if (!a.rows.contains(id))
                ids.insert(id);
        std::string text;
        for (const auto& id : ids)
            text += "changes of " + id.toString() + ": " + changes->trailOf(id) + "\n";
        return text;
    }

    // The changes of each listed row that the model does not hold as listed.
    std::string trailsOfTheList() {
        std::string text;
        for (const auto& item : store->items.get()) {
            const auto found = changes->model().rows.find(item.id);
            if (found == changes->model().rows.end() || found->second.createdAt != item.createdAt ||
                found->second.isFavorite != item.isFavorite ||
                found->second.folderID != item.folderID)
                text += "changes of listed " + item.id.toString() + ": " +
                        changes->trailOf(item.id) + "\n";
        }
        return text;
    }

    // What the store lists and counts just before an end, and what its tags are.
    struct View {
        std::vector<ClipboardItem> listed;
        HistoryCounts counts;
        std::map<Uuid, CustomTag> tags;
    };
    View view() {
        View seen{store->items.get(), changes->shownCounts(), {}};
        for (const auto& tag : store->tags())
            seen.tags.emplace(tag.id, tag);
        return seen;
    }

    // The file after an end, against the model and against what the store showed before it.
    void expectFileHolds(const HistoryModel& expected, const View& shown) {
        std::string error;
        const auto file = HistoryModel::read(dir.path(), &error);
        ASSERT_TRUE(file) << error << "\n" << context();
        EXPECT_EQ(expected.differencesFrom(*file, "made", "in the file"), "")
            << trailsOfDifferences(expected, *file) << context();
        EXPECT_EQ(file->listedDifferences(shown.listed), "") << "listed before the end\n"
                                                             << context();
        EXPECT_EQ(file->counts(), shown.counts) << context();
        EXPECT_EQ(file->tags, shown.tags) << context();
    }

    // At the next start every image row has its file, and no other file is left.
    void expectImageFilesOfTheRows() {
        store->removeUnnamedImageFiles();
        std::set<std::string> files;
        for (const auto& entry : std::filesystem::directory_iterator(dir / "images"))
            files.insert(entry.path().filename().string());
        std::set<std::string> named;
        for (const auto& [id, row] : changes->model().rows)
            if (row.imageFilename)
                named.insert(*row.imageFilename);
        EXPECT_EQ(files, named) << context();
    }

    // The store ends with every fault gone and a budget that writes all it holds.
    void endAndStartAgain() {
        trail.push_back("end");
        ++ends;
        clearFaults();
        EXPECT_EQ(changes->checkView(), "") << context();
        const View shown = view();
        // A budget no slow run outlasts (a sanitizer's makes a large copy's write take seconds):
        // with nothing refusing them, every change held must be written.
        store->close(2min);
        store.reset();
        executor.waitForBackground();
        executor.runMainPending(); // what is left of the store's tasks finds it gone
        expectFileHolds(changes->model(), shown);
        open();
        for (const auto& notice : notices)
            ADD_FAILURE() << "told at the start: " << notice.text() << "\n" << context();
        EXPECT_EQ(changes->checkView(), "") << "after the start\n" << context();
        expectImageFilesOfTheRows();
    }

    // The store starts again on a folder that takes no file (opened read-only, copies kept in
    // memory), and the folder takes files again a few changes later.
    void startReadOnly() {
        endAndStartAgain();
        if (!immutableWorks || HasFailure())
            return;
        trail.push_back("start read-only");
        ++readOnlyStarts;
        store.reset();
        executor.waitForBackground();
        executor.runMainPending();
        ImmutableFolder frozen(dir.path());
        open();
        ASSERT_EQ(notices.size(), 1u) << context();
        EXPECT_EQ(notices.front().kind, StorageNotice::Kind::folderReadOnly) << context();
        const auto mix = UserChanges::Mix::everything();
        const std::size_t count =
            1 + std::uniform_int_distribution<std::size_t>(0, 6)(changes->random());
        for (std::size_t i = 0; i < count; ++i) {
            const auto made = changes->makeOne(mix);
            trail.push_back(made.what);
            ASSERT_EQ(made.mismatch, "") << context();
        }
        EXPECT_EQ(changes->checkView(), "") << "read-only\n" << context();
        frozen.release();
        store->retryPendingWrites();
        ASSERT_TRUE(executor.runMainUntil([this] { return store->pendingWriteCount() == 0; }, 2min))
            << context();
        EXPECT_EQ(changes->checkView(), "") << "writable again\n" << context();
    }

    // The store ends while another program holds the lock through the end: what it could not
    // write is told at the next start, and exactly that is missing.
    void endUnderALock() {
        trail.push_back("end under a lock");
        ++endsUnderALock;
        clearFaults();
        store->retryPendingWrites();
        ASSERT_TRUE(executor.runMainUntil([this] { return store->pendingWriteCount() == 0; }, 2min))
            << context();
        const HistoryModel before = changes->model();
        const View shown = view();
        lock.emplace(historyFile());
        ASSERT_TRUE(lock->holds());
        store->setBusyTimeout(5);
        auto mix = UserChanges::Mix::everything();
        const std::size_t count =
            1 + std::uniform_int_distribution<std::size_t>(0, 8)(changes->random());
        for (std::size_t i = 0; i < count; ++i) {
            const auto made = changes->makeOne(mix);
            trail.push_back(made.what);
            ASSERT_EQ(made.mismatch, "") << context();
        }
        const auto unsaved = store->pendingWriteCount();
        // Once the user has been told the history can't be saved, what the end leaves is lost.
        const bool toldNotSaving = store->notSaving.get();
        store.reset();
        lock.reset();
        executor.waitForBackground();
        executor.runMainPending();
        expectFileHolds(before, shown);
        open();
        std::vector<std::string> atStart;
        for (const auto& notice : notices)
            atStart.push_back(notice.text());
        if (unsaved > 0)
            EXPECT_EQ(
                atStart,
                std::vector<std::string>{(toldNotSaving ? StorageNotice::changesLostOf(unsaved)
                                                        : StorageNotice::changesUnsavedOf(unsaved))
                                             .text()})
                << context();
        else
            EXPECT_TRUE(atStart.empty()) << context();
        changes->resetModel(before);
        EXPECT_EQ(changes->checkView(), "") << "after the start\n" << context();
        expectImageFilesOfTheRows();
    }

    TempDir dir;
    TempDir files;
    LogTail log;
    SlowWriteVfs vfs;
    FakeClock clock{Date{1'700'000'000.0}};
    ThreadedExecutor executor;
    std::optional<WriteLockHolder> lock;
    std::chrono::steady_clock::time_point lockedAt;
    bool diskFull = false;
    bool fileReadOnly = false;
    bool slow = false;
    bool immutableWorks = false;
    std::optional<ImmutableFolder> imagesReadOnly;
    std::unique_ptr<UserChanges> changes;
    std::vector<StorageNotice> notices;
    std::vector<std::string> trail;
    std::map<std::string, int> faultsMet;
    int ends = 0;
    int endsUnderALock = 0;
    int readOnlyStarts = 0;
    std::unique_ptr<HistoryStore> store;
};

TEST_P(HistoryStoreStress, FileHoldsWhatTheLastListShowedAfterEveryEnd) {
    if (!immutableWorks)
        std::cout << "This file system has no immutable flag: no read-only faults\n";
    const auto mix = UserChanges::Mix::everything();
    auto& random = changes->random();
    const std::size_t total = changesPerSeed();
    for (std::size_t step = 0; step < total; ++step) {
        turnFaults();
        const auto made = changes->makeOne(mix);
        trail.push_back(made.what);
        ASSERT_EQ(made.mismatch, "") << context();
        // The main thread turns now and then, as between a user's actions.
        executor.runMainPending();
        if (std::bernoulli_distribution(0.3)(random))
            executor.runMainFor(
                std::chrono::milliseconds(std::uniform_int_distribution<int>(0, 12)(random)));
        if (std::bernoulli_distribution(0.05)(random) && !lock) {
            if (store->retryPendingWrites())
                trail.push_back("nothing waits");
        }
        if (step % 10 == 9) {
            ASSERT_EQ(changes->checkView(), "")
                << trailsOfTheList() << changes->rowsStillGiven() << context();
        }
        const double end = std::uniform_real_distribution<double>(0, 1)(random);
        if (end < 0.015) {
            ASSERT_NO_FATAL_FAILURE(endAndStartAgain());
        } else if (end < 0.03) {
            ASSERT_NO_FATAL_FAILURE(endUnderALock());
        } else if (end < 0.04) {
            ASSERT_NO_FATAL_FAILURE(startReadOnly());
        }
        if (HasFailure())
            return;
    }
    endAndStartAgain();
    std::cout << "seed " << GetParam() << ": " << total << " changes, " << ends << " ends, "
              << endsUnderALock << " under a lock, " << readOnlyStarts
              << " starts read-only; faults:";
    for (const auto& [fault, count] : faultsMet)
        std::cout << " " << fault << " ×" << count << ";";
    std::cout << "\n";
}

INSTANTIATE_TEST_SUITE_P(Seeds, HistoryStoreStress, ::testing::ValuesIn(stressSeeds()),
                         [](const auto& info) { return "seed" + std::to_string(info.param); });

} // namespace
} // namespace tandle::test

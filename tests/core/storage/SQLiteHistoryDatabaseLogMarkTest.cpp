// A history whose run was killed with changes in its log, and a mark beside it that says the
// log is not the log of what the path holds: the opening drops the log only when the path holds
// what the mark names, and otherwise keeps it; the mark goes either way.
#include "tests/core/storage/HistoryFixture.h"
#include "tests/support/KilledHistoryRun.h"

#include "core/storage/LogMark.h"

#include <gmock/gmock.h>

#include <fstream>

using namespace tandle;
using namespace tandle::test;
using historyFile::LogMark;
using ::testing::IsEmpty;

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> marksBeside(const fs::path& file) {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(file.parent_path()))
        if (entry.path().filename().string().starts_with("history.sqlite3.log-elsewhere"))
            found.push_back(entry.path());
    return found;
}

void touch(const fs::path& path) {
    std::ofstream(path).flush();
}

// The marks a case puts beside the history, given what stands at its path.
using MarkMaker = void (*)(const fs::path& history, const historyFile::PathStamp& atPath);

struct MarkCase {
    const char* name;
    MarkMaker make;
    bool dropped;
};

void PrintTo(const MarkCase& c, std::ostream* out) {
    *out << c.name;
}

void markOf(const fs::path& history, const historyFile::PathStamp& stamp) {
    touch(LogMark{LogMark::State::waiting, stamp}.pathBeside(history));
}

const MarkCase markCases[] = {
    {"theFileAtThePath", [](const auto& h, const auto& at) { markOf(h, at); }, true},
    {"earlierVersionsEmptyMark",
     [](const auto& h, const auto&) { touch(h.string() + ".log-elsewhere"); }, false},
    {"anotherFile",
     [](const auto& h, const auto& at) {
         auto other = at;
         ++other.inode;
         markOf(h, other);
     },
     false},
    {"theFileChangedSince",
     [](const auto& h, const auto& at) {
         auto changed = at;
         changed.size += 4096;
         markOf(h, changed);
     },
     false},
    {"nothingAtThePath", [](const auto& h, const auto&) { markOf(h, {}); }, false},
    {"unreadable",
     [](const auto& h, const auto&) { touch(h.string() + ".log-elsewhere_waiting_12_x"); }, false},
    {"twoMarks",
     [](const auto& h, const auto& at) {
         markOf(h, at);
         markOf(h, {});
     },
     false},
};

class LogLeftWithAMark : public ::testing::TestWithParam<MarkCase> {};

} // namespace

TEST_P(LogLeftWithAMark, IsDroppedOnlyWhenThePathHoldsTheFileTheMarkNames) {
    TempDir dir;
    const auto file = dir / "history.sqlite3";
    const std::vector<ClipboardItem> closed = {textItem("closed 0", 1), textItem("closed 1", 2)};
    {
        SQLiteHistoryDatabase db(file);
        ASSERT_FALSE(db.open().has_value());
        ASSERT_TRUE(db.insertBatch(closed));
    }
    ASSERT_TRUE(runUntilKilled([&file] {
        // Never closed: the kill ends the run with the changes in the log.
        auto* db = new SQLiteHistoryDatabase(file);
        return !db->open() && db->insert(textItem("logged 0", 3)) &&
               db->insert(textItem("logged 1", 4));
    }));
    ASSERT_GT(fs::file_size(file.string() + "-wal"), 0u);
    GetParam().make(file, historyFile::stampOf(file));

    SQLiteHistoryDatabase db(file);
    ASSERT_FALSE(db.open().has_value());

    EXPECT_EQ(db.logDropped(), GetParam().dropped);
    EXPECT_EQ(db.fetchAll().size(), GetParam().dropped ? 2u : 4u);
    EXPECT_FALSE(db.recovery().has_value());
    EXPECT_THAT(marksBeside(file), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Marks, LogLeftWithAMark, ::testing::ValuesIn(markCases),
                         [](const auto& info) { return std::string(info.param.name); });

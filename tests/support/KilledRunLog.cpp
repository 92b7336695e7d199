/*
 * Builds a database file with a filled write-ahead log beside it, by copying both from a second
 * database while that one is still open.
 */
#include "tests/support/KilledRunLog.h"

#include "core/storage/SQLiteHistoryDatabase.h"

#include <system_error>

namespace tandle::test {

std::string leaveLogOfAKilledRun(const std::filesystem::path& file,
                                 const std::function<bool(SQLiteHistoryDatabase&)>& folded,
                                 const std::function<bool(SQLiteHistoryDatabase&)>& logged) {
    const auto running = file.parent_path() / "running" / file.filename();
    if (folded) {
        SQLiteHistoryDatabase run(running);
        if (run.open() || !folded(run))
            return "the run's first writes failed";
    } // closed: folded into the file
    // Opens the same file again, so `logged` adds to what `folded` left. It must stay open until
    // both copies are made, since closing it would fold the log in.
    SQLiteHistoryDatabase run(running);
    if (run.open() || !logged(run))
        return "the run's logged writes failed";
    // Taken while the run has them open: the files as its kill would leave them.
    std::error_code error;
    // With no copy options an existing target is an error, so `file` must not exist yet.
    for (const char* suffix : {"", "-wal"})
        if (!std::filesystem::copy_file(running.string() + suffix, file.string() + suffix, error))
            return "cannot copy the run's files: " + error.message();
    if (std::filesystem::file_size(file.string() + "-wal", error) == 0 || error)
        return "the run left no log";
    return {};
}

} // namespace tandle::test

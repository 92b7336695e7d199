#pragma once

#include <filesystem>
#include <functional>
#include <string>

namespace tandle {
class SQLiteHistoryDatabase;
}

namespace tandle::test {

// What a run killed with its history open leaves at `file`: what `folded` wrote (on a run that
// closed, so it is in the file itself; none when it is empty), and what `logged` wrote then,
// only in the log beside it. Each says whether its writes worked. Empty when the files were
// left so; else why not. The run works in the folder "running" beside `file`.
std::string leaveLogOfAKilledRun(const std::filesystem::path& file,
                                 const std::function<bool(SQLiteHistoryDatabase&)>& folded,
                                 const std::function<bool(SQLiteHistoryDatabase&)>& logged);

} // namespace tandle::test

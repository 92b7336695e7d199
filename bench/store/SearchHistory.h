#pragma once

#include "core/storage/SQLiteHistoryDatabase.h"

#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace tandle::bench {

// Words of three to nine random letters, the same at every run.
std::vector<std::string> vocabulary();

// About 200 characters of words; one in three holds "lorem ipsum dolor", one in a thousand
// "Дом", one in ten thousand "quartz" and another "№5", every other one of the oldest 50,000 "ü".
std::string itemText(int i, const std::vector<std::string>& words, std::mt19937& random);

// This process's resident set now ("VmRSS"), or its peak since resetPeakMemory ("VmHWM"), in
// MB.
double residentMB(const char* field);
void resetPeakMemory();

// A log of about `bytes` bytes: timestamped lines of a few services, ids and durations.
std::string logText(std::size_t bytes);

// Row i of a search history: mostly texts (itemText, one in a hundred about 700 characters); one
// in ten a file and one in ten an image with recognised text; one in twenty a favourite, one in
// twenty-five tagged "Work", each from one of seven applications.
ClipboardItem historyItem(int i, const std::vector<std::string>& words, std::mt19937& random);

// The tag rows of a search history carry.
const CustomTag& workTag();

// One history of n items per size, its search index complete, written once per run into a temp
// folder and closed cleanly.
const std::filesystem::path& searchHistory(int n);

// Writes a file copied into place out to the disk, as a file an earlier run left is: otherwise
// the opening's first sync waits for the copy's pages to be written, a gigabyte at a million
// items.
void writtenOut(const std::filesystem::path& file);

// A copy of a history (its file and session record) into `folder` as the program left it.
void copyHistoryAsLeft(const std::filesystem::path& file, const std::filesystem::path& folder);

// Builds the index the opening left owed, as the store does in the background.
bool buildIndex(SQLiteHistoryDatabase& db);

} // namespace tandle::bench

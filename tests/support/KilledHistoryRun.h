#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace tandle::test {

// A run of the history store in a child process of its own, killed (SIGKILL) at a random moment.
// The child makes changes from a seeded sequence (UserChanges, one writer change each) on real
// threads, and tells its parent through a pipe each change it made (with the digest of the
// history as the user left it then) and how many of them the writer has written so far
// (pendingWriteCount going down). It makes a change only when the parent lets it, and the kill
// waits for a change being made, so it falls between two of the user's changes (while the main
// queue turns, or waits), at any point of the writer's work. The parent then reads the file.
struct KillPlan {
    std::uint64_t seed = 1;
    // A copy of this many bytes made first (0: none); the changes after it are made while it is
    // written.
    std::size_t largeCopyBytes = 0;
    // How long the child lets the main queue turn between two changes, as between two actions.
    std::chrono::milliseconds pace{10};
    // The kill comes at a random moment within this span after the first change is made, not
    // before killFrom.
    std::chrono::milliseconds killWithin{2000};
    std::chrono::milliseconds killFrom{0};
    // Each write to the child's history file lasts this much longer (a slow disk).
    std::chrono::microseconds slowWrites{0};
};

struct KillResult {
    std::string failure;     // the run could not be made or read; empty when it was
    std::size_t made = 0;    // changes the child had made at the kill
    std::size_t written = 0; // of them, how many it last saw written
    // How many the file holds: the file is the history after that many, or after one more but
    // without the large copy (still being written when the changes after it were).
    std::size_t inFile = 0;
    bool largeCopyInFile = false;
    bool fileMatches = false; // the file holds the history after some number of changes
    std::string fileState;    // when it does not: the file as read, for the message
    std::chrono::milliseconds killedAfter{0}; // after the first change
    // Changes made and not in the file.
    std::size_t lost() const { return made - inFile; }
};

// Runs the child on the history in `folder` (files it copies go to "files" beside it) and kills
// it. Forks: call it while this process runs no other thread.
KillResult runAndKill(const std::filesystem::path& folder, const KillPlan& plan);

// Runs `body` in a child process that ends killed (SIGKILL), at a point the body chooses (it
// kills itself there, as at a step of the store's work it waits for) or else once it returns
// true. Whether the child ended so: false when the body returned false (it did not get where it
// had to) or the child ended otherwise. Forks: call it while this process runs no other thread.
bool runUntilKilled(const std::function<bool()>& body);

} // namespace tandle::test

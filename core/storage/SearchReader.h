#pragma once

#include "core/storage/PageSearch.h"
#include "core/storage/PieceCache.h"
#include "core/storage/PinnedFile.h"

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;

namespace tandle {

class StatementCache;

// Reads search pages on a read-only connection of its own, for a background thread, while the
// program's own connection keeps serving the main thread: a page the main thread could not read
// within its budget (see PageReach). One search at a time; a search asked later makes the ones
// asked before it stale: a running one is interrupted, one not started yet gives nothing.
class SearchReader {
public:
    // `uri` opens the file as the program's connection has it (read-only files immutable);
    // `file`, when pinned, only while its path names it (PinnedFile).
    explicit SearchReader(std::string uri, PinnedFile file = {});
    ~SearchReader();
    SearchReader(const SearchReader&) = delete;
    SearchReader& operator=(const SearchReader&) = delete;

    // Every search asked with a lower number is stale from now on.
    void supersede(std::uint64_t generation);
    // The page, read whole (PageReach::whole); nothing when stale, closed or failed. A failure
    // is logged, and the next search opens the connection anew. Nothing, and nothing logged,
    // while the path names another file than the pinned one and no connection is open.
    // `indexReady`: the program's connection trusts the index; it serves this read too, rows
    // listed for it and not indexed yet compared beside what it offers.
    std::optional<std::vector<ClipboardItem>>
    fetchPage(std::uint64_t generation, const PageRequest& request, bool indexReady);
    // Whether a search is running now.
    bool isSearching() const;
    // Whether a search of `generation` is still wanted: no later one asked, not closed.
    bool isCurrent(std::uint64_t generation) const;
    // Interrupts a running search, waits for it and closes the connection; every later search
    // gives nothing.
    void close();

private:
    static void endTransaction(sqlite3* db);

    std::string uri_;
    PinnedFile file_;
    std::mutex running_;       // held by a search for its whole run
    mutable std::mutex state_; // guards what follows
    sqlite3* db_ = nullptr;
    std::unique_ptr<StatementCache> statements_;
    PieceCache pieces_;         // used by the running search only
    std::uint64_t newest_ = 0;  // the newest generation asked for
    std::uint64_t current_ = 0; // the generation running now; 0 for none
    bool closed_ = false;
};

} // namespace tandle

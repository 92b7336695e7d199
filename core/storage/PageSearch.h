#pragma once

#include "core/model/ClipboardItem.h"
#include "core/model/ItemCategory.h"
#include "core/storage/QueueMask.h"
#include "core/storage/Statement.h"
#include "core/storage/TextHead.h"
#include "core/support/Uuid.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tandle {

class PieceCache;
class ReadDeadline;

// One page of the history as SQLiteHistoryDatabase::fetchPage reads it (see there), on any
// connection: the program's own, or a search reader apart.
struct PageRequest {
    std::int64_t limit = 0;
    std::optional<std::string> app;
    std::optional<Uuid> tag;
    ItemCategory category = ItemCategory::all;
    std::string foldedQuery; // searchIndex::foldedQuery of the user's text; empty: no search
    std::optional<ClipboardItem> olderThan;
    std::optional<ClipboardItem> newerThan; // only without olderThan
    // The rows the store answers for from memory (changes waiting for the writer): left out.
    std::shared_ptr<const QueueMask> mask;

    // The request of fetchPage's arguments: the query folded, and of two cursors the older-than.
    static PageRequest make(std::int64_t limit, const std::optional<std::string>& app,
                            const std::optional<Uuid>& tag, ItemCategory category,
                            std::string_view searchQuery,
                            const std::optional<ClipboardItem>& olderThan,
                            const std::optional<ClipboardItem>& newerThan,
                            std::shared_ptr<const QueueMask> mask = nullptr);
};

// How much a page search may compare.
enum class PageReach {
    // Every row the page needs.
    whole,
    // The main thread's share: only rows the index has taken in, and of the long ones only the
    // smallest few (searchIndex::longBytesWithinBudget); the page when that is enough for it.
    withinBudget,
    // The main thread's share while the index waits to be compared with the rows (after a start
    // not vouched for): the newest rows past the cursor, as many as a trusted search walks
    // first, are compared, every long row left out. What it finds are matches, never the page:
    // that is read apart.
    provisional,
};

// A page, or, short of it, its first rows.
struct PageAttempt {
    std::vector<ClipboardItem> items; // newest first
    // The items are the page. Otherwise they are the page's first rows found within the budget
    // (possibly none), and the rest needs a search of PageReach::whole.
    bool complete = true;
    // A statement the answer rests on failed (its preparation, a step, a busy file): the items
    // are not the page, however many there are, and an empty list does not mean no match.
    bool failed = false;
    // Short of the page: the first row left undecided, in page order (its date and id); every
    // row before it was compared, and the items are those of them that match. Nothing when the
    // whole page is decided, or when it is not known where the undecided rows begin.
    std::optional<ClipboardItem> undecidedFrom = std::nullopt;
    // Short of the page: matches found past the first undecided row among the rows compared,
    // newest first. Where the undecided rows fall among them is not known yet, but each is one.
    std::vector<ClipboardItem> laterMatches = {};
};

// Lends a prepared statement of the connection for one use.
using PrepareStatement = std::function<Statement(const std::string& sql)>;

// `indexUsable`: the search index holds every row as it is now (nothing listed) and describes
// the file's rows; otherwise a search compares every row, which only PageReach::whole does.
// `heads` reads of each listed text what a page shows, on the same connection. `pieces`, when
// given, keeps what is read of long values for the next search (see PieceCache). `deadline`,
// for a search within the budget, is the connection's: once it has ended one of the search's
// statements, or passed between two, the search stops, and gives of the page what was decided
// before (the matches among the newest rows past the cursor, when they were all compared).
PageAttempt searchPage(const PrepareStatement& prepare, TextHeadReader& heads,
                       const PageRequest& request, bool indexUsable, PageReach reach,
                       PieceCache* pieces = nullptr, const ReadDeadline* deadline = nullptr);

} // namespace tandle

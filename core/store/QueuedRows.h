#pragma once

#include "core/model/ClipboardItem.h"
#include "core/model/CustomTag.h"
#include "core/storage/ClearSelection.h"
#include "core/storage/HistoryWriter.h"
#include "core/storage/ItemFields.h"
#include "core/storage/QueueMask.h"
#include "core/store/ImageCandidate.h"
#include "core/support/Uuid.h"

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace tandle {

// The history's changes on their way to the file through the writer, as the store answers for
// them meanwhile: each row with queued changes in the state the views list it now, the tags
// likewise, and the clears not written yet. Every read of the history takes the rows named here
// from here, not from the file (mask()), until the row's last change has landed.
class QueuedRows {
public:
    using ChangeId = HistoryWriter::ChangeId;

    struct Row {
        // As a page lists it: a text longer than a page shows is cut (isTextTruncated).
        ClipboardItem listed;
        // Its complete text when the queue carries it and the listed one is cut (a new copy, an
        // edit); null when the file's text stands.
        std::shared_ptr<const std::string> text;
        // A copied image whose file is not written yet: its bytes stand in for the file.
        std::shared_ptr<const ImageData> image;
        bool removed = false; // deleted: no list shows it any more
        bool fresh = false;   // the file holds no row of it until its first change lands
        bool refused = false; // the file refused one of its changes; they wait for a retry
        // The fields its queued changes set of a row the file holds.
        ItemFields fields = 0;
        std::vector<ChangeId> changes; // oldest first
    };

    bool empty() const { return rows_.empty() && clears_.empty() && tags_.empty(); }
    Row* find(const Uuid& id);
    const Row* find(const Uuid& id) const;
    const std::unordered_map<Uuid, Row>& rows() const { return rows_; }
    // The row's state from now on, with `change` queued for it (created when new).
    Row& note(const Uuid& id, ChangeId change, const ClipboardItem& listed);
    // The change has landed: the row answers from the file once none of its changes is left.
    void landed(const Uuid& id, ChangeId change);
    // Forgets the row (its changes were taken back).
    void erase(const Uuid& id);
    // What a change given up leaves of a row.
    enum class GivenUp {
        waits,   // the row waits for its other changes, or answers from the file as it was
        gone,    // a new copy whose only change it was: never in the file
        restored // its deletion: the file keeps the row, which is listed again
    };
    // The writer gave `change` up: the row no longer waits for it.
    GivenUp givenUp(const Uuid& id, ChangeId change);
    // The same for a tag and a clear; true when `change` was a clear.
    void tagsGivenUp(ChangeId change);
    bool clearGivenUp(ChangeId change) { return clearLanded(change); }
    // The newest row of `kind` (not removed) for which `matches` holds.
    template <typename Matches> const Row* findLive(Matches matches) const {
        const Row* newest = nullptr;
        for (const auto& [id, row] : rows_)
            if (!row.removed && matches(row) &&
                (!newest || newest->listed.createdAt < row.listed.createdAt))
                newest = &row;
        return newest;
    }

    // A clear on its way: the file's rows it takes are gone for every read.
    void noteClear(ChangeId change, ClearSelection selection);
    // True when `change` was a clear on its way.
    bool clearLanded(ChangeId change);
    bool hasClears() const { return !clears_.empty(); }
    // Whether a clear on its way takes everything the file holds.
    bool clearsEverything() const;
    // Whether a clear on its way takes a row the file holds in this state.
    bool clearTakes(const ClipboardItem& stored) const;

    // Tags on their way: their newest state, nothing for one deleted.
    void noteTag(const Uuid& id, ChangeId change, std::optional<CustomTag> tag);
    void tagLanded(const Uuid& id, ChangeId change);
    // The file's tags as they will be: those on their way put in, those deleted taken out.
    std::vector<CustomTag> tagsOver(std::vector<CustomTag> stored) const;

    // What reads leave out of the file; null when nothing is queued.
    std::shared_ptr<const QueueMask> mask() const;

private:
    struct Tag {
        std::optional<CustomTag> tag;
        std::vector<ChangeId> changes;
    };
    struct Clear {
        ChangeId change = 0;
        ClearSelection selection;
    };
    void changed() { mask_.reset(); }

    std::unordered_map<Uuid, Row> rows_;
    std::unordered_map<Uuid, Tag> tags_;
    std::vector<Clear> clears_;
    mutable std::shared_ptr<const QueueMask> mask_;
};

} // namespace tandle

#pragma once

#include "tandle/platform/Clipboard.h"

#include <utility>
#include <vector>

namespace tandle::test {

// A clipboard held in memory. Other applications' copies are simulated with simulateCopy; our
// own clears and writes are recorded in order. Reads are answered, as the real one does, only
// later: when the test calls answerReads; a read that a change overtook in between answers as
// superseded, as the real one does. With `reports` set it announces every change, as the X
// clipboard does where the server has XFIXES.
class FakeClipboard final : public Clipboard {
public:
    ClipboardContents contents; // what a read returns now
    std::int64_t count = 0;
    bool owned = false;
    // Every clear (nothing) and write (its item), in order.
    std::vector<std::optional<ClipboardWrite>> record;
    std::vector<std::chrono::milliseconds> readTimeouts;
    bool reports = false;

    void simulateCopy(ClipboardContents copied) {
        contents = std::move(copied);
        owned = false;
        ++count;
        announceChange();
    }
    // The copy on the clipboard told of once more, as a repeated notice would: the count moves,
    // the contents (and which taking of the clipboard they are) stay.
    void simulateRepeatedNotice() {
        ++count;
        announceChange();
    }
    // Another application's copy whose notice is still on its way: the count moves only when
    // it comes, or when a caller catches up.
    void simulateUnannouncedCopy(ClipboardContents copied) {
        contents = std::move(copied);
        owned = false;
        unannounced_ = true;
    }
    void catchUp() override {
        if (!unannounced_)
            return;
        unannounced_ = false;
        ++count;
        announceChange();
    }

    // Delivers every pending read with the contents as they are now (superseded for a read
    // asked before the last change); returns how many.
    std::size_t answerReads() {
        auto pending = std::move(pending_);
        pending_.clear();
        for (auto& [askedAt, done] : pending) {
            ClipboardContents answer;
            answer.superseded = true;
            done(askedAt == count ? contents : answer);
        }
        return pending.size();
    }
    std::size_t pendingReads() const { return pending_.size(); }

    std::int64_t changeCount() const override { return count; }
    void readContents(std::chrono::milliseconds timeout, ReadDone done) override {
        readTimeouts.push_back(timeout);
        pending_.emplace_back(count, std::move(done));
    }
    void clear() override {
        record.emplace_back(std::nullopt);
        contents = {};
        owned = false;
        ++count;
        announceChange();
    }
    void write(const ClipboardWrite& item) override {
        record.emplace_back(item);
        contents = contentsOf(item);
        owned = true;
        ++count;
        announceChange();
    }
    bool ownsClipboard() const override { return owned; }
    bool reportsChanges() const override { return reports; }

    // What reading our own write gives, in the order the real clipboard reports it.
    static ClipboardContents contentsOf(const ClipboardWrite& item) {
        ClipboardContents c;
        if (item.text)
            c.types << clipboard_types::plainText;
        if (!item.png.isEmpty())
            c.types << clipboard_types::png;
        if (!item.tiff.isEmpty() || item.makeTiff)
            c.types << clipboard_types::tiff;
        if (!item.fileUrls.isEmpty())
            c.types << clipboard_types::uriList << clipboard_types::gnomeCopiedFiles;
        c.fileUrls = item.fileUrls;
        if (c.fileUrls.isEmpty()) {
            c.png = item.png;
            c.tiff = c.png.isEmpty() ? item.tiff : QByteArray();
        }
        c.string = item.text;
        return c;
    }

private:
    std::vector<std::pair<std::int64_t, ReadDone>> pending_; // the count when asked, the answer
    bool unannounced_ = false;
};

} // namespace tandle::test

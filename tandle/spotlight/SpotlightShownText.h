#pragma once

#include "core/model/ClipboardItem.h"
#include "core/support/Signal.h"
#include "core/text/TextStatistics.h"
#include "tandle/spotlight/SpotlightPreviewContent.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tandle {

class Executor;
class HistoryStore;

// The text of the item the spotlight's preview shows. The list holds a long text cut to its
// first 500 characters; the pane shows its first `shownCharacters`, read off the main thread
// without the rest (the listed beginning stands in until then), and counts the whole stored text
// off the main thread a piece at a time, never holding it. Only the answers for the item followed
// last are taken. The text is read again only when it may have changed: its listed record or its
// stored size changed, or another program wrote to the history file. What the pane draws from
// the text (its detectors, its lines) comes with it, worked out off the main thread for a text
// that was read.
class SpotlightShownText {
public:
    static constexpr std::size_t shownCharacters = 100'000;
    // Shorter texts held whole are counted on the main thread.
    static constexpr std::size_t backgroundCountBytes = 20'000;

    SpotlightShownText(HistoryStore& store, Executor& executor);
    ~SpotlightShownText();
    SpotlightShownText(const SpotlightShownText&) = delete;
    SpotlightShownText& operator=(const SpotlightShownText&) = delete;

    // The item shown now; a read starts when it is another item or its listed text changed.
    void follow(const ClipboardItem& item);
    // The followed item's text as the pane shows it: its first shownCharacters characters once
    // read, its listed beginning before.
    const std::optional<std::string>& text() const { return text_; }
    // What the pane draws from text(); none without a text.
    const std::shared_ptr<const spotlight_preview::TextInspection>& inspection() const {
        return inspection_;
    }
    // Whether text() is the whole stored text.
    bool isWhole() const { return whole_; }
    // The counts of the whole stored text, once counted.
    const std::optional<TextStatistics>& statistics() const { return statistics_; }
    // Changes whenever text(), inspection() or isWhole() do.
    std::uint64_t textRevision() const { return textRevision_; }
    // Changes whenever text(), isWhole() or statistics() do.
    std::uint64_t revision() const { return revision_; }
    // Runs on the main thread after a read or a count changed what this holds.
    std::function<void()> onChange;

private:
    void read();
    // Takes a text read for `request`, once it is inspected off the main thread.
    void inspectRead(std::uint64_t request, std::optional<std::string> text, bool whole);
    void count();
    // Tells the owner, after the text (when `textChanged`) or the counts changed.
    void changed(bool textChanged);

    HistoryStore& store_;
    Executor& executor_;
    std::optional<ClipboardItem> item_;
    std::optional<std::string> text_;
    std::shared_ptr<const spotlight_preview::TextInspection> inspection_;
    bool whole_ = true;
    std::optional<TextStatistics> statistics_;
    std::int64_t storedBytes_ = -1;
    std::int64_t outsideVersion_ = 0;
    std::uint64_t request_ = 0;
    std::uint64_t textRevision_ = 0;
    std::uint64_t revision_ = 0;
    // Set when the count under way is for what was followed before.
    std::shared_ptr<std::atomic<bool>> countCancelled_ = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    Connection storeChanged_;
};

} // namespace tandle

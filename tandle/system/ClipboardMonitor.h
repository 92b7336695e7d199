#pragma once

#include "core/model/ClipboardItem.h"
#include "core/paste/PasteDelimiter.h"
#include "tandle/platform/Clipboard.h"
#include "tandle/system/PasteboardPreview.h"

#include <QByteArray>
#include <QString>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tandle {

class Clock;
class Executor;
class FrontmostApplication;
class HistoryStore;
class ToastPresenter;
class UserDefaults;

// Notices what the user copies: polls the clipboard's change count every 0.5 s on the main
// thread and records what passes the capture rules, files first, else an image, else the text.
// Changes are examined one at a time in their order: a clipboard that reads each copy as it
// comes hands over the copies replaced while this thread was busy too. A copy told of twice
// (the same taking of the clipboard) is examined once.
// Where the clipboard announces its changes, each change is also examined as soon as its notice
// is handled, so a copy that the next replaces within half a second still gets its row; the
// poll then runs only after a notice and rests again once the count has stood still for a
// while, so an idle program is never woken by it. Notice and poll share one count: a change is
// read once, by whichever looks first.
// It also writes items back (copyItem, copyItems) and adopts its own writes so they are never
// recorded. Main thread only. The writers live in ClipboardMonitorWriters.cpp.
class ClipboardMonitor {
public:
    using PasteboardPreview = tandle::PasteboardPreview;

    static constexpr double pollInterval = 0.5;
    // How long the application that copied may go without answering, or without sending the
    // next piece of a large answer, before its copy is given up. A busy machine slows a large
    // answer down, but each piece still comes well within this.
    static constexpr std::chrono::milliseconds ownerSilenceLimit{5000};
    // How long the notice of a copy that could not be read stays.
    static constexpr double unreadNoticeSeconds = 6;
    // The source that screenshots are recorded under.
    static constexpr const char* screenshotSourceBundleID = "com.apple.screencapture";
    static constexpr double removeAfterPasteDelay = 3.0;
    // Polls in a row that saw no change before a notice-driven poll rests.
    static constexpr int quietPollsBeforeRest = 4;

    // Adopts the clipboard's current change count: what it holds now is never recorded.
    ClipboardMonitor(HistoryStore& store, Clipboard& pasteboard, FrontmostApplication& frontmost,
                     UserDefaults& defaults, ToastPresenter& toasts, Executor& executor,
                     Clock& clock);
    ~ClipboardMonitor();
    ClipboardMonitor(const ClipboardMonitor&) = delete;
    ClipboardMonitor& operator=(const ClipboardMonitor&) = delete;

    // Called with the preview of every examined change and after every syncAfterOwnWrite.
    std::function<void(const PasteboardPreview&)> onPasteboardChange;
    // Moves a screenshot file to the trash (the screenshot folder access); unset does nothing.
    std::function<void(const std::filesystem::path&)> trashScreenshot;

    // Stops a running poll loop and starts a new one; the first examination comes 0.5 s later.
    // With a clipboard that reports changes, the loop waits for the first notice instead.
    void start();
    // Whether a poll is scheduled or under way (false while resting between notices).
    bool isPolling() const { return polling_; }
    // One examination; `finished` runs once it is over (at once when nothing changed). The
    // loop waits for it before it sleeps again, so examinations never overlap. While a reading
    // is under way it does nothing: the reading's end looks again when the count moved.
    void checkPasteboard(std::function<void()> finished = {});
    // Adopts the current change count as seen and reports the new contents' preview.
    void syncAfterOwnWrite();
    // The last look before quitting: a change the window system has made but not yet announced
    // is examined too, rather than lost to the race between its notice and the quit.
    void lookOnceMore();

    std::int64_t lastChangeCount() const { return lastChangeCount_; }
    // A reading of the clipboard, or an image conversion, is under way: its copy is not yet
    // with the store.
    bool isBusy() const { return readPending_ || conversions_ > 0; }

    // The writers. Each writes only when it has something to write, so a failed copy leaves
    // the clipboard as it was. A text whose complete form is large (HistoryStore::
    // fullTextIsLarge) is read off the main thread first and written once read, unless another
    // write came meanwhile: the last write asked for is the one the clipboard keeps.
    void copyItem(const ClipboardItem& item, HistoryStore& store,
                  const std::optional<QString>& label = std::nullopt, bool showToast = true);
    // What the write of an item chosen for a paste adds to copyItem.
    struct ChoiceWrite {
        // Asked right before the clipboard is written; false drops the write (the choice was
        // taken back, or replaced by a later one).
        std::function<bool()> wanted;
        // Runs once the clipboard offers the item.
        std::function<void()> written;
        // Runs instead, once the item is not to be written: it has nothing to write, or a newer
        // write or the choice's taking back came first.
        std::function<void()> dropped;
    };
    // Writes an item the user chose to paste, as copyItem without a label. A copy made by
    // another program while a large text is read or converted does not drop it: that copy is
    // examined first, so it still gets its row, and then the choice is written. A complete
    // large text given moves into the write: the main thread never copies it.
    void writeChoice(ClipboardItem item, HistoryStore& store, bool showToast, ChoiceWrite choice);
    void copyItems(const std::vector<ClipboardItem>& items, HistoryStore& store,
                   PasteDelimiter delimiter, bool showToast = true);
    // One image as one item with its PNG data, and TIFF made from it when a reader asks, then
    // adopts the write. Empty PNG data writes nothing and leaves the clipboard as it was.
    void copyImage(const QByteArray& png);
    // After a row was dragged out: with "deleteScreenshotAfterPaste" on, trashes a screenshot
    // item's file and removes the item from the history 3 s later.
    void removeScreenshotAfterPaste(const ClipboardItem& item, HistoryStore& store);

    // The image-data step: PNG is recorded at once, TIFF after a background conversion.
    void ingestImage(const QByteArray& png, const QByteArray& tiff,
                     const std::optional<std::string>& bundleID,
                     const std::optional<std::string>& appName);

private:
    struct Source {
        std::optional<std::string> bundleID;
        std::optional<std::string> name;
    };

    void scheduleNextPoll(std::uint64_t generation);
    void pollFinished(std::uint64_t generation);
    void changeNoticed();
    // Examines the clipboard once the present turn of the main queue is over: a write of ours
    // adopts its change within that turn, so its notice finds nothing new.
    void examineSoon();
    // The end of a reading of the next change after `seen`: examines it unless the clipboard
    // changed hands meanwhile, and looks again at once when the count has moved since.
    void readFinished(ClipboardContents& contents, std::int64_t seen, const Source& source);
    // Steps 2 to 15 of an examination; `adopted` when a write of ours was adopted while the
    // contents were read, which leaves them alone; `source` was in front when the change was
    // seen. A text taken for the history is let go of on the way, so a large one is not held
    // twice.
    void examine(ClipboardContents& contents, bool adopted, const Source& source);
    bool recordingAllowed(const Source& source) const;
    // Tells the user that the copy of `source` could not be read, so it was not recorded.
    void tellUnread(const Source& source);
    void record(const ClipboardContents& contents, const Source& source);
    void recordImage(const QByteArray& png, const std::optional<std::string>& bundleID,
                     const std::optional<std::string>& appName);
    void report(const PasteboardPreview& preview);
    void showToast(const QString& message);
    // copyItem, or writeChoice given `choice`.
    void writeItem(ClipboardItem item, HistoryStore& store, const std::optional<QString>& label,
                   bool showToast, std::optional<ChoiceWrite> choice);
    // Runs `write` with each text item of `items` complete: at once, or once its large texts
    // are read in the background, and then only when no write was asked for since (nor, unless
    // `outsideCopiesWin` is false, a copy made by another program).
    // `dropped`, when given, runs instead of `write` once it is not to run.
    void withCompleteTexts(std::vector<ClipboardItem> items, HistoryStore& store,
                           bool outsideCopiesWin,
                           std::function<void(std::vector<ClipboardItem>)> write,
                           std::function<void()> dropped = {});
    void completeLargeTexts(std::uint64_t request, std::vector<ClipboardItem> items,
                            HistoryStore& store, bool outsideCopiesWin,
                            std::function<void(std::vector<ClipboardItem>)> write,
                            std::function<void()> dropped);
    // Runs `then` once every change another program made so far has been examined: a write of
    // ours adopts the clipboard's count, which would skip a change not yet examined.
    void afterOutsideChanges(std::function<void()> then);
    // Several items written as separate files or one joined text (copyItems once complete).
    void writeMerged(const std::vector<ClipboardItem>& items, HistoryStore& store,
                     PasteDelimiter delimiter, bool showToast);

    HistoryStore& store_;
    Clipboard& pasteboard_;
    FrontmostApplication& frontmost_;
    UserDefaults& defaults_;
    ToastPresenter& toasts_;
    Executor& executor_;
    Clock& clock_;
    std::int64_t lastChangeCount_ = 0;
    // The taking of the clipboard examined last, when the clipboard knows it.
    std::uint64_t examinedOwnership_ = 0;
    // Each start() makes a new loop; a sleeping loop whose number is old ends.
    std::uint64_t pollGeneration_ = 0;
    bool readPending_ = false;
    // What waits for the reading under way to end (afterOutsideChanges).
    std::vector<std::function<void()>> afterReading_;
    int conversions_ = 0;
    bool polling_ = false;
    int quietPolls_ = 0;
    bool noticesExamine_ = false; // started over a clipboard that announces its changes
    bool examineQueued_ = false;
    // Counts the writes asked for; a write waiting for a large text is dropped when it is old.
    std::uint64_t writeRequests_ = 0;
    // Scheduled steps and reads hold this weakly: once the monitor is gone they do nothing.
    std::shared_ptr<char> alive_ = std::make_shared<char>();
};

} // namespace tandle

#pragma once

#include "tandle/platform/Clipboard.h"

#include <QByteArray>
#include <QMimeData>
#include <QObject>
#include <QPointer>
#include <QThreadPool>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

class QSocketNotifier;

namespace tandle {

class X11ClipboardReader;
class X11LargeAnswers;
class X11OwnerNoticeThread;
class X11RetiredReaders;
struct X11OwnerNotice;

// The CLIPBOARD selection through QClipboard for writes. Contents that another client owns are
// read over a connection of our own on a worker thread, for as long as the owner keeps
// answering: Qt's own reads block the whole application for seconds when the owner never
// answers. Where the server has XFIXES, every change of owner is heard on a thread of its own
// as the server makes it, and each new owner's copy is read right then when readsAhead is on:
// a copy that the next one replaces while the main thread is busy is still read, and readChange
// hands the readings over in order. The reader and its connection are kept for the next reading;
// one given up while an answer is still due leaves its window to a keeper, so the owner never
// writes to a window that has gone. Large answers to others' requests for our own contents go
// in pieces every reader takes. Contents we own (or, on a platform without X, the in-process
// clipboard) are read through Qt.
class X11Clipboard final : public QObject, public Clipboard {
public:
    // However steadily its owner sends it, a reading ends after this: a whole answer of the
    // largest size taken comes well within it, even on a busy machine.
    static constexpr std::chrono::seconds wholeReadingLimit{120};
    // Changes counted but not yet handed over by readChange that are kept with their readings;
    // past it the oldest go.
    static constexpr std::size_t maxChangesKept = 64;

    explicit X11Clipboard(QObject* parent = nullptr);
    ~X11Clipboard() override;

    std::int64_t changeCount() const override { return changeCount_; }
    void readContents(std::chrono::milliseconds silence, ReadDone done) override;
    void readChange(std::int64_t after, std::chrono::milliseconds silence, ReadDone done) override;
    void setReadsAhead(bool on) override { readsAhead_ = on; }
    void clear() override;
    void write(const ClipboardWrite& item) override;
    bool ownsClipboard() const override;
    // Waits for the notices the server has sent but the main thread has not heard yet.
    void catchUp() override;
    // On X with the XFIXES extension, every change of owner is heard from the server.
    bool reportsChanges() const override { return reportsChanges_; }

    // Windows of readers given up that the server keeps for owners still owing them an answer.
    std::size_t windowsKeptForOwners() const;

private:
    struct Reading;
    // A change counted: the taking of the clipboard it was, and its reading if one began.
    struct Change {
        std::int64_t count = 0;
        std::uint64_t ownership = 0;
        std::shared_ptr<Reading> reading;
    };
    struct Heard {
        std::uint32_t owner = 0;
        bool taken = false; // a new owner (else the owner went away)
        std::uint64_t ownership = 0;
        std::shared_ptr<Reading> reading;
    };

    ClipboardContents readThroughQt() const;
    void deliver(ReadDone done, ClipboardContents contents);
    // The notice thread: a change of owner, and the reading of the new owner's copy begun.
    void heard(const X11OwnerNotice& notice);
    // Main thread: counts the changes heard so far.
    void countHeard();
    void counted(std::uint64_t ownership, std::shared_ptr<Reading> reading);
    // Whether the window is one of Qt's, so of this process.
    bool isOurs(std::uint32_t window) const;
    // The window the X server names as the owner (0 for none).
    std::uint32_t serverOwner() const;
    static bool serverHasXFixes();
    // Lets go of the large parts of our last write on a worker thread: Qt drops its copy of
    // them, on the main thread, when our contents are replaced or another client takes the
    // clipboard, and the last holder is the one that gives the pages back.
    void letGoOfWritten();
    // Any thread: the reader a reading left, else a new one; and back after a reading.
    std::unique_ptr<X11ClipboardReader> takeReader();
    void keepReader(std::unique_ptr<X11ClipboardReader> reader);

    std::int64_t changeCount_ = 0;
    bool readsOverX_ = false;
    bool reportsChanges_ = false;
    bool inWrite_ = false;
    // Changes of our own counted when made, whose notices are still to come.
    int qtClaimsUnheard_ = 0;
    int clearsUnheard_ = 0;
    std::deque<Change> changes_;
    // The text and image of our last write, shared with Qt's copy of them, and that copy while
    // Qt keeps it.
    QPointer<QMimeData> writtenMime_;
    QString writtenText_;
    QByteArray writtenPng_;
    QByteArray display_;
    std::uint32_t qtIdBase_ = 0;
    std::uint32_t qtIdMask_ = 0;
    std::atomic<bool> readsAhead_{false};
    // The last taking of the clipboard by another client: its owner in the high half.
    std::atomic<std::uint64_t> latestOwnership_{0};
    std::atomic<long long> silenceMs_{5000};
    std::mutex heardMutex_;
    std::vector<Heard> heard_; // heard by the notice thread, not yet counted
    bool countQueued_ = false;
    std::mutex spareMutex_;
    std::unique_ptr<X11ClipboardReader> spare_; // connected, waiting for the next reading
    std::atomic<bool> closing_{false};          // ends every wait of the readers
    QThreadPool readers_;
    std::unique_ptr<X11RetiredReaders> retired_;
    QSocketNotifier* retiredNews_ = nullptr;
    std::unique_ptr<X11LargeAnswers> largeAnswers_;
    std::unique_ptr<X11OwnerNoticeThread> notices_;
};

} // namespace tandle

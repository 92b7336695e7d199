#pragma once

#include "tandle/platform/Clipboard.h"

#include <QByteArray>
#include <QObject>
#include <QThreadPool>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>

class QSocketNotifier;

namespace tandle {

class X11ClipboardReader;
class X11OwnerChangeWatch;
class X11RetiredReaders;

// The CLIPBOARD selection through QClipboard for writes and change notices. Contents that another
// client owns are read over a connection of our own on a worker thread, for as long as the owner
// keeps answering: Qt's own reads block the whole application for seconds when the owner never
// answers. The reader and its connection are kept for the next reading, so a copy is read
// without connecting first; one given up while an answer is still due leaves its window to a
// keeper, so the owner never writes to a window that has gone. Contents we own (or, on a
// platform without X, the in-process clipboard) are read through Qt.
class X11Clipboard final : public QObject, public Clipboard {
public:
    // However steadily its owner sends it, a reading ends after this: a whole answer of the
    // largest size taken comes well within it, even on a busy machine.
    static constexpr std::chrono::seconds wholeReadingLimit{120};

    explicit X11Clipboard(QObject* parent = nullptr);
    ~X11Clipboard() override;

    std::int64_t changeCount() const override { return changeCount_; }
    void readContents(std::chrono::milliseconds silence, ReadDone done) override;
    void clear() override;
    void write(const ClipboardWrite& item) override;
    bool ownsClipboard() const override;
    // Asks the server, over a connection of our own, whether another client has taken the
    // clipboard since Qt last told us of a change.
    void catchUp() override;
    // On X with the XFIXES extension, Qt hears of every change of owner from the server.
    bool reportsChanges() const override { return reportsChanges_; }

    // Windows of readers given up that the server keeps for owners still owing them an answer.
    std::size_t windowsKeptForOwners() const;

private:
    ClipboardContents readThroughQt() const;
    void deliver(ReadDone done, ClipboardContents contents);
    // Qt announces our own writes synchronously; this keeps the count moving if it did not.
    void ensureCountMoved(std::int64_t before);
    // Whether the X server names one of our windows as the owner.
    bool serverOwnerIsUs() const;
    static bool serverHasXFixes();
    // Any thread: the reader a reading left, else a new one; and back after a reading.
    std::unique_ptr<X11ClipboardReader> takeReader();
    void keepReader(std::unique_ptr<X11ClipboardReader> reader);

    std::int64_t changeCount_ = 0;
    bool readsOverX_ = false;
    bool reportsChanges_ = false;
    QByteArray display_;
    // Told to forget at each change Qt tells of and at each write of ours: what it sees beyond
    // that is mostly a change Qt has not told of yet (at worst one it has, read again).
    std::unique_ptr<X11OwnerChangeWatch> unannounced_;
    std::mutex spareMutex_;
    std::unique_ptr<X11ClipboardReader> spare_; // connected, waiting for the next reading
    std::atomic<bool> closing_{false};          // ends every wait of the readers
    QThreadPool readers_;
    std::unique_ptr<X11RetiredReaders> retired_;
    QSocketNotifier* retiredNews_ = nullptr;
};

} // namespace tandle

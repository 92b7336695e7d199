#pragma once

#include "tandle/platform/Clipboard.h"

#include <QByteArray>
#include <QObject>
#include <QThreadPool>

#include <memory>
#include <mutex>

namespace tandle {

class X11ClipboardReader;

// The CLIPBOARD selection through QClipboard for writes and change notices. Contents that another
// client owns are read over a connection of our own on a worker thread, with a deadline: Qt's
// own reads block the whole application for seconds when the owner never answers. The reader
// and its connection are kept for the next reading, so a copy is read without connecting first.
// Contents we own (or, on a platform without X, the in-process clipboard) are read through Qt.
class X11Clipboard final : public QObject, public Clipboard {
public:
    explicit X11Clipboard(QObject* parent = nullptr);
    ~X11Clipboard() override;

    std::int64_t changeCount() const override { return changeCount_; }
    void readContents(std::chrono::milliseconds timeout, ReadDone done) override;
    void clear() override;
    void write(const ClipboardWrite& item) override;
    bool ownsClipboard() const override;
    // On X with the XFIXES extension, Qt hears of every change of owner from the server.
    bool reportsChanges() const override { return reportsChanges_; }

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
    std::mutex spareMutex_;
    std::unique_ptr<X11ClipboardReader> spare_; // connected, waiting for the next reading
    QThreadPool readers_;
};

} // namespace tandle

#pragma once

#include "tandle/platform/Clipboard.h"

#include <QByteArray>
#include <QObject>
#include <QThreadPool>

namespace tandle {

// The CLIPBOARD selection through QClipboard for writes and change notices. Contents that another
// client owns are read over a connection of our own on a worker thread, with a deadline: Qt's
// own reads block the whole application for seconds when the owner never answers. Contents we
// own (or, on a platform without X, the in-process clipboard) are read through Qt.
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

    std::int64_t changeCount_ = 0;
    bool readsOverX_ = false;
    bool reportsChanges_ = false;
    QByteArray display_;
    QThreadPool readers_;
};

} // namespace tandle

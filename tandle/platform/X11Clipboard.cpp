#include "tandle/platform/X11Clipboard.h"

#include "tandle/platform/DeferredTiffMimeData.h"
#include "tandle/platform/X11ClipboardReader.h"
#include "tandle/platform/X11OwnerChangeWatch.h"
#include "tandle/platform/X11RetiredReaders.h"

#include "core/support/Log.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QSocketNotifier>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace tandle {

X11Clipboard::X11Clipboard(QObject* parent) : QObject(parent) {
    readsOverX_ = QGuiApplication::platformName() == QLatin1String("xcb");
    reportsChanges_ = readsOverX_ && serverHasXFixes();
    display_ = qgetenv("DISPLAY");
    if (reportsChanges_)
        unannounced_ = std::make_unique<X11OwnerChangeWatch>(
            display_.isEmpty() ? nullptr : display_.constData());
    // Foreign changes reach Qt as XFIXES selection notices; this signal is the count's only
    // source, so announcing it loses nothing that polling the count would have seen.
    connect(QGuiApplication::clipboard(), &QClipboard::changed, this,
            [this](QClipboard::Mode mode) {
                if (mode != QClipboard::Clipboard)
                    return;
                ++changeCount_;
                announceChange();
                // Never a wait for the server here: the reading of a quick copy comes first.
                if (unannounced_)
                    unannounced_->forgetArrived();
            });
    if (!readsOverX_)
        return;
    retired_ =
        std::make_unique<X11RetiredReaders>(display_.isEmpty() ? nullptr : display_.constData());
    if (retired_->descriptor() >= 0) {
        retiredNews_ = new QSocketNotifier(retired_->descriptor(), QSocketNotifier::Read, this);
        connect(retiredNews_, &QSocketNotifier::activated, this, [this] { retired_->serve(); });
    }
    // Connected ahead, so that even the first copy is read at once.
    readers_.start([this] { keepReader(takeReader()); });
}

std::unique_ptr<X11ClipboardReader> X11Clipboard::takeReader() {
    {
        std::lock_guard lock(spareMutex_);
        if (spare_)
            return std::move(spare_);
    }
    auto reader =
        std::make_unique<X11ClipboardReader>(display_.isEmpty() ? nullptr : display_.constData());
    reader->setStop(&closing_);
    return reader;
}

void X11Clipboard::keepReader(std::unique_ptr<X11ClipboardReader> reader) {
    if (!reader->reusable()) {
        // An answer still on its way is left to the keeper, on a window the server keeps once
        // this reader's connection closes.
        if (reader->owesAnswer() && retired_ && reader->retire(*retired_))
            QMetaObject::invokeMethod(
                this, [this] { retired_->serve(); }, Qt::QueuedConnection);
        return;
    }
    std::lock_guard lock(spareMutex_);
    if (!spare_)
        spare_ = std::move(reader);
}

bool X11Clipboard::serverHasXFixes() {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c)
        return false;
    const char name[] = "XFIXES";
    std::unique_ptr<xcb_query_extension_reply_t, decltype(&std::free)> reply(
        xcb_query_extension_reply(c, xcb_query_extension(c, sizeof name - 1, name), nullptr),
        &std::free);
    return reply && reply->present;
}

X11Clipboard::~X11Clipboard() {
    // Every wait ends within a moment; wait so none posts to a half-destroyed object, and so
    // each reader hands what it is owed to the keeper.
    closing_ = true;
    readers_.waitForDone();
    delete retiredNews_;
    retiredNews_ = nullptr;
}

std::size_t X11Clipboard::windowsKeptForOwners() const {
    return retired_ ? retired_->kept() : 0;
}

bool X11Clipboard::ownsClipboard() const {
    if (!QGuiApplication::clipboard()->ownsClipboard())
        return false;
    // Qt keeps believing it owns the selection when the server refused its claim (it claims with
    // the time of the last event it saw, which can be older than the owner's): ask the server.
    return !readsOverX_ || serverOwnerIsUs();
}

bool X11Clipboard::serverOwnerIsUs() const {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c)
        return false;
    const char name[] = "CLIPBOARD";
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof name - 1, name), nullptr),
        &std::free);
    if (!atom)
        return false;
    std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> owner(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, atom->atom), nullptr),
        &std::free);
    const xcb_setup_t* setup = xcb_get_setup(c);
    return owner && owner->owner != XCB_NONE &&
           (owner->owner & ~setup->resource_id_mask) == setup->resource_id_base;
}

void X11Clipboard::readContents(std::chrono::milliseconds silence, ReadDone done) {
    if (!readsOverX_ || ownsClipboard()) {
        deliver(std::move(done), readThroughQt());
        return;
    }
    const auto patience = X11ClipboardReader::Patience::of(silence, wholeReadingLimit);
    readers_.start([this, patience, done = std::move(done)]() mutable {
        std::unique_ptr<X11ClipboardReader> reader = takeReader();
        ClipboardContents contents = reader->read(patience);
        keepReader(std::move(reader));
        deliver(std::move(done), std::move(contents));
    });
}

void X11Clipboard::deliver(ReadDone done, ClipboardContents contents) {
    QMetaObject::invokeMethod(
        this,
        [done = std::move(done), contents = std::move(contents)]() mutable {
            if (contents.timedOut)
                Log::info("Clipboard", "The clipboard owner did not answer in time");
            done(std::move(contents));
        },
        Qt::QueuedConnection);
}

ClipboardContents X11Clipboard::readThroughQt() const {
    ClipboardContents contents;
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    if (!mime)
        return contents;
    const QStringList formats = mime->formats();
    contents.types = X11ClipboardReader::reportedTypes(formats);
    if (mime->hasUrls()) {
        for (const QUrl& url : mime->urls()) {
            if (url.isLocalFile())
                contents.fileUrls << url;
        }
    }
    if (contents.fileUrls.isEmpty()) {
        if (formats.contains(clipboard_types::png))
            contents.png = mime->data(clipboard_types::png);
        else if (formats.contains(clipboard_types::tiff))
            contents.tiff = mime->data(clipboard_types::tiff);
        if (contents.png.isEmpty() && contents.tiff.isEmpty()) {
            for (const QString& f : formats) {
                if (f.startsWith("image/") && f != QLatin1String("application/x-qt-image")) {
                    contents.otherImage = mime->data(f);
                    contents.otherImageType = f;
                    break;
                }
            }
        }
    }
    if (formats.contains(clipboard_types::plainText))
        contents.string = mime->text();
    return contents;
}

void X11Clipboard::catchUp() {
    if (!unannounced_ || !unannounced_->ownerChanged() || ownsClipboard())
        return;
    unannounced_->restart();
    ++changeCount_;
    announceChange();
}

void X11Clipboard::ensureCountMoved(std::int64_t before) {
    // Our own claim is no change to catch up with.
    if (unannounced_)
        unannounced_->forgetArrived();
    if (changeCount_ != before)
        return;
    ++changeCount_;
    announceChange();
}

void X11Clipboard::clear() {
    const std::int64_t before = changeCount_;
    QGuiApplication::clipboard()->clear(QClipboard::Clipboard);
    ensureCountMoved(before);
}

void X11Clipboard::write(const ClipboardWrite& item) {
    auto* mime = item.tiff.isEmpty() && item.makeTiff ? new DeferredTiffMimeData(item.makeTiff)
                                                      : new QMimeData;
    if (item.text)
        mime->setText(*item.text);
    if (!item.png.isEmpty())
        mime->setData(clipboard_types::png, item.png);
    if (!item.tiff.isEmpty())
        mime->setData(clipboard_types::tiff, item.tiff);
    if (!item.fileUrls.isEmpty()) {
        mime->setUrls(item.fileUrls);
        // File managers paste files only from their own list: the verb, then one URL a line.
        QByteArray copied = "copy";
        for (const QUrl& url : item.fileUrls)
            copied += '\n' + url.toEncoded();
        mime->setData(clipboard_types::gnomeCopiedFiles, copied);
    }
    const std::int64_t before = changeCount_;
    QGuiApplication::clipboard()->setMimeData(mime, QClipboard::Clipboard);
    ensureCountMoved(before);
    if (readsOverX_ && !serverOwnerIsUs())
        Log::error("Clipboard", "The X server refused our claim on the clipboard");
}

} // namespace tandle

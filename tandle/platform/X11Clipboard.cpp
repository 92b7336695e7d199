#include "tandle/platform/X11Clipboard.h"

#include "tandle/platform/DeferredTiffMimeData.h"
#include "tandle/platform/LetGoApart.h"
#include "tandle/platform/X11ClipboardReader.h"
#include "tandle/platform/X11LargeAnswers.h"
#include "tandle/platform/X11OwnerNoticeThread.h"
#include "tandle/platform/X11RetiredReaders.h"

#include "core/support/Log.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QSocketNotifier>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace tandle {

namespace {

xcb_connection_t* qtConnection() {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

} // namespace

// One reading begun when its change was heard: what it read once it has, or who waits for it.
struct X11Clipboard::Reading {
    std::mutex mutex;
    std::optional<ClipboardContents> contents;
    ReadDone waiting;
};

X11Clipboard::X11Clipboard(QObject* parent) : QObject(parent) {
    readsOverX_ = QGuiApplication::platformName() == QLatin1String("xcb");
    reportsChanges_ = readsOverX_ && serverHasXFixes();
    display_ = qgetenv("DISPLAY");
    const char* display = display_.isEmpty() ? nullptr : display_.constData();
    connect(QGuiApplication::clipboard(), &QClipboard::changed, this,
            [this](QClipboard::Mode mode) {
                // Our own writes count themselves.
                if (mode != QClipboard::Clipboard || inWrite_)
                    return;
                // Qt has let go of our contents, or does so before this turn ends.
                QMetaObject::invokeMethod(
                    this, [this] { letGoOfWritten(); }, Qt::QueuedConnection);
                if (notices_) {
                    // Another client's change is counted as the notice thread hears it; a copy
                    // made in one of our own widgets is counted now, as it is made.
                    if (!QGuiApplication::clipboard()->ownsClipboard())
                        return;
                    ++qtClaimsUnheard_;
                }
                counted(0, nullptr);
                announceChange();
            });
    if (!readsOverX_)
        return;
    // Readings wait on owners, not on the processor: each new owner is read at once, however
    // many readings are under way (a large copy's, one waiting for a silent owner), also on a
    // machine with a single processor, where a pool sized to the processors would queue it
    // until its owner has quit.
    readers_.setMaxThreadCount(static_cast<int>(maxChangesKept));
    if (xcb_connection_t* c = qtConnection()) {
        const xcb_setup_t* setup = xcb_get_setup(c);
        qtIdBase_ = setup->resource_id_base;
        qtIdMask_ = setup->resource_id_mask;
        largeAnswers_ = std::make_unique<X11LargeAnswers>(c);
        QCoreApplication::instance()->installNativeEventFilter(largeAnswers_.get());
    }
    retired_ = std::make_unique<X11RetiredReaders>(display);
    if (retired_->descriptor() >= 0) {
        retiredNews_ = new QSocketNotifier(retired_->descriptor(), QSocketNotifier::Read, this);
        connect(retiredNews_, &QSocketNotifier::activated, this, [this] { retired_->serve(); });
    }
    if (reportsChanges_) {
        notices_ = std::make_unique<X11OwnerNoticeThread>(
            display, [this](const X11OwnerNotice& notice) { heard(notice); });
        if (!notices_->listening())
            notices_.reset();
    }
    // Connected ahead, so that even the first copy is read at once.
    readers_.start([this] { keepReader(takeReader()); });
}

X11Clipboard::~X11Clipboard() {
    // Nothing new is heard; every wait of the readers ends within a moment. Wait for them so
    // none posts to a half-destroyed object, and so each hands what it is owed to the keeper.
    notices_.reset();
    closing_ = true;
    readers_.waitForDone();
    delete retiredNews_;
    retiredNews_ = nullptr;
    if (largeAnswers_)
        QCoreApplication::instance()->removeNativeEventFilter(largeAnswers_.get());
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

std::size_t X11Clipboard::windowsKeptForOwners() const {
    return retired_ ? retired_->kept() : 0;
}

bool X11Clipboard::serverHasXFixes() {
    xcb_connection_t* c = qtConnection();
    if (!c)
        return false;
    const char name[] = "XFIXES";
    std::unique_ptr<xcb_query_extension_reply_t, decltype(&std::free)> reply(
        xcb_query_extension_reply(c, xcb_query_extension(c, sizeof name - 1, name), nullptr),
        &std::free);
    return reply && reply->present;
}

bool X11Clipboard::ownsClipboard() const {
    if (!QGuiApplication::clipboard()->ownsClipboard())
        return false;
    // Qt keeps believing it owns the selection when the server refused its claim (it claims with
    // the time of the last event it saw, which can be older than the owner's): ask the server.
    return !readsOverX_ || isOurs(serverOwner());
}

bool X11Clipboard::isOurs(std::uint32_t window) const {
    return window != XCB_NONE && (window & ~qtIdMask_) == qtIdBase_;
}

std::uint32_t X11Clipboard::serverOwner() const {
    xcb_connection_t* c = qtConnection();
    if (!c)
        return XCB_NONE;
    const char name[] = "CLIPBOARD";
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof name - 1, name), nullptr),
        &std::free);
    if (!atom)
        return XCB_NONE;
    std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> owner(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, atom->atom), nullptr),
        &std::free);
    return owner ? owner->owner : XCB_NONE;
}

void X11Clipboard::heard(const X11OwnerNotice& notice) {
    Heard change;
    change.owner = notice.owner;
    change.taken = notice.cause == X11OwnerNotice::Cause::taken;
    if (notice.owner != XCB_NONE && !isOurs(notice.owner)) {
        change.ownership = (std::uint64_t(notice.owner) << 32) | notice.selectionTime;
        latestOwnership_ = change.ownership;
        // Read at once, while this owner still has the clipboard: the next copy may replace it
        // before the main thread is free to look.
        if (readsAhead_) {
            change.reading = std::make_shared<Reading>();
            const auto patience = X11ClipboardReader::Patience::of(
                std::chrono::milliseconds(silenceMs_.load()), wholeReadingLimit);
            readers_.start([this, patience, reading = change.reading, owner = notice.owner,
                            ownership = change.ownership] {
                std::unique_ptr<X11ClipboardReader> reader = takeReader();
                ClipboardContents contents = reader->read(patience, owner);
                keepReader(std::move(reader));
                contents.ownership = ownership;
                ReadDone waiting;
                {
                    std::lock_guard lock(reading->mutex);
                    if (reading->waiting)
                        waiting = std::move(reading->waiting);
                    else
                        reading->contents = std::move(contents);
                }
                if (waiting)
                    deliver(std::move(waiting), std::move(contents));
            });
        }
    }
    std::lock_guard lock(heardMutex_);
    heard_.push_back(std::move(change));
    if (countQueued_)
        return;
    countQueued_ = true;
    QMetaObject::invokeMethod(
        this, [this] { countHeard(); }, Qt::QueuedConnection);
}

void X11Clipboard::countHeard() {
    std::vector<Heard> heard;
    {
        std::lock_guard lock(heardMutex_);
        heard.swap(heard_);
        countQueued_ = false;
    }
    bool moved = false;
    for (Heard& change : heard) {
        // Ours, counted when made.
        if (isOurs(change.owner) && qtClaimsUnheard_ > 0) {
            --qtClaimsUnheard_;
            continue;
        }
        if (change.owner == XCB_NONE && change.taken && clearsUnheard_ > 0) {
            --clearsUnheard_;
            continue;
        }
        counted(change.ownership, std::move(change.reading));
        moved = true;
    }
    if (moved)
        announceChange();
}

void X11Clipboard::counted(std::uint64_t ownership, std::shared_ptr<Reading> reading) {
    ++changeCount_;
    changes_.push_back({changeCount_, ownership, std::move(reading)});
    while (changes_.size() > maxChangesKept)
        changes_.pop_front();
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
        // The copy of the owner last heard of, when it answered.
        const std::uint64_t latest = latestOwnership_;
        if (reader->owner() != 0 && reader->owner() == latest >> 32)
            contents.ownership = latest;
        keepReader(std::move(reader));
        deliver(std::move(done), std::move(contents));
    });
}

void X11Clipboard::readChange(std::int64_t after, std::chrono::milliseconds silence,
                              ReadDone done) {
    silenceMs_ = silence.count();
    countHeard();
    while (!changes_.empty() && changes_.front().count <= after)
        changes_.pop_front();
    // The oldest copy read as it came; changes before it that nobody read (the clipboard
    // emptied, a copy in our own widgets) are behind the present now, and have nothing to give.
    const auto read = std::find_if(changes_.begin(), changes_.end(),
                                   [](const Change& change) { return change.reading != nullptr; });
    if (read == changes_.end()) {
        Clipboard::readChange(after, silence, std::move(done));
        return;
    }
    const std::int64_t count = read->count;
    ReadDone handOver = [count, done = std::move(done)](ClipboardContents contents) {
        contents.change = count;
        done(std::move(contents));
    };
    std::optional<ClipboardContents> ready;
    {
        std::lock_guard lock(read->reading->mutex);
        if (read->reading->contents)
            ready = std::move(read->reading->contents);
        else
            read->reading->waiting = std::move(handOver);
    }
    changes_.erase(changes_.begin(), read + 1);
    if (ready)
        deliver(std::move(handOver), std::move(*ready));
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
    if (!notices_)
        return;
    notices_->catchUp(std::chrono::milliseconds(1000));
    countHeard();
}

void X11Clipboard::letGoOfWritten() {
    // Still offered: Qt keeps them until it deletes our contents.
    if (writtenMime_)
        return;
    letGoApart(std::exchange(writtenText_, QString()));
    letGoApart(std::exchange(writtenPng_, QByteArray()));
}

void X11Clipboard::clear() {
    const bool hadOwner = notices_ && serverOwner() != XCB_NONE;
    inWrite_ = true;
    QGuiApplication::clipboard()->clear(QClipboard::Clipboard);
    inWrite_ = false;
    letGoOfWritten();
    counted(0, nullptr);
    // Its notice is ours: the count has moved already.
    if (hadOwner && serverOwner() == XCB_NONE)
        ++clearsUnheard_;
    announceChange();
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
    // Qt lets go of the contents it replaces here: what they hold that is large is ours too.
    QString replacedText = std::exchange(writtenText_, item.text.value_or(QString()));
    QByteArray replacedPng = std::exchange(writtenPng_, item.png);
    writtenMime_ = mime;
    inWrite_ = true;
    QGuiApplication::clipboard()->setMimeData(mime, QClipboard::Clipboard);
    inWrite_ = false;
    letGoApart(std::move(replacedText));
    letGoApart(std::move(replacedPng));
    counted(0, nullptr);
    if (readsOverX_) {
        if (!isOurs(serverOwner()))
            Log::error("Clipboard", "The X server refused our claim on the clipboard");
        else if (notices_)
            ++qtClaimsUnheard_; // its notice is ours: the count has moved already
    }
    announceChange();
}

} // namespace tandle

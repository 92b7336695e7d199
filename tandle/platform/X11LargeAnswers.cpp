/*
 * Takes over selection requests for the clipboard from Qt's event stream when the answer is longer
 * than one piece, and feeds the data out as the reader consumes it. A request goes through
 * answer(), which uses the cached bytes, fetches them, or parks the request until a pool thread
 * has converted a long text. begin() then announces the transfer, and each property deletion by
 * the reader drives sendNext() until an empty piece closes it. A generation counter keeps late
 * conversions out of the cache of newer contents, while a timer, running only while transfers
 * exist, drops stalled readers.
 */
#include "tandle/platform/X11LargeAnswers.h"

#include "core/support/Log.h"
#include "tandle/platform/LetGoApart.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QThreadPool>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

namespace tandle {

namespace {

// Errors of requests to another client's window (one that has gone meanwhile) are nobody's
// business but ours: they never reach Qt's handler.
void discard(xcb_connection_t* c, xcb_void_cookie_t cookie) {
    // Works only with the `_checked` request variants: the error of an unchecked request comes in
    // as an ordinary event, which this call does not hold back.
    xcb_discard_reply(c, cookie.sequence);
}

} // namespace

X11LargeAnswers::X11LargeAnswers(xcb_connection_t* connection) : connection_(connection) {
    // Each lookup waits for a reply from the server, so the atoms are fetched once here and
    // requests are then compared as plain numbers.
    clipboard_ = atom("CLIPBOARD");
    incr_ = atom("INCR");
    targets_ = atom("TARGETS");
    multiple_ = atom("MULTIPLE");
    timestamp_ = atom("TIMESTAMP");
    sweep_.setInterval(1000);
    connect(&sweep_, &QTimer::timeout, this, [this] { dropSilent(); });
    // Any new contents (ours, a copy in one of our widgets, or another client's) make the
    // prepared answer stale; Qt tells of ours before their write returns.
    connect(QGuiApplication::clipboard(), &QClipboard::changed, this, [this](QClipboard::Mode m) {
        // A change of the primary selection leaves the prepared clipboard answer valid.
        if (m == QClipboard::Clipboard)
            forget();
    });
}

X11LargeAnswers::~X11LargeAnswers() = default;

std::uint32_t X11LargeAnswers::atom(const char* name) {
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(
            connection_,
            xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(qstrlen(name)), name),
            nullptr),
        &std::free);
    // 0 is the protocol's "no atom", so a failed lookup leaves a value that names no real target.
    return reply ? reply->atom : 0;
}

QString X11LargeAnswers::atomName(std::uint32_t atom) {
    std::unique_ptr<xcb_get_atom_name_reply_t, decltype(&std::free)> reply(
        xcb_get_atom_name_reply(connection_, xcb_get_atom_name(connection_, atom), nullptr),
        &std::free);
    if (!reply)
        return {};
    // The name in the reply is not null-terminated, so its length must be passed along.
    return QString::fromLatin1(xcb_get_atom_name_name(reply.get()),
                               xcb_get_atom_name_name_length(reply.get()));
}

// Returning true keeps the event from Qt; false lets Qt handle it as usual.
bool X11LargeAnswers::nativeEventFilter(const QByteArray& type, void* message, qintptr*) {
    if (type != "xcb_generic_event_t")
        return false;
    auto* event = static_cast<xcb_generic_event_t*>(message);
    // The top bit only marks events sent by another client, so it is masked off before the type is
    // compared.
    switch (event->response_type & 0x7f) {
    case XCB_SELECTION_REQUEST:
        return answer(*reinterpret_cast<xcb_selection_request_event_t*>(event));
    case XCB_PROPERTY_NOTIFY:
        return !transfers_.empty() &&
               sendNext(*reinterpret_cast<xcb_property_notify_event_t*>(event));
    default:
        return false;
    }
}

QString X11LargeAnswers::formatOf(std::uint32_t target) {
    // The names Qt gives the text targets.
    const QString name = atomName(target);
    if (name == QLatin1String("UTF8_STRING") || name == QLatin1String("STRING") ||
        name == QLatin1String("TEXT") || name == QLatin1String("text/plain;charset=utf-8"))
        return QStringLiteral("text/plain");
    return name;
}

// Requests in `waiting_` are deliberately kept: the conversion under way still answers them.
// Clearing `preparing_` lets the new contents start their own conversion without waiting for the
// old one.
void X11LargeAnswers::forget() {
    ++generation_;
    preparing_ = false;
    preparedFormat_.clear();
    letGoApart(std::exchange(prepared_, QByteArray()));
}

bool X11LargeAnswers::answer(const xcb_selection_request_event_t& request) {
    if (request.selection != clipboard_ || request.target == targets_ ||
        request.target == multiple_ || request.target == timestamp_ ||
        !QGuiApplication::clipboard()->ownsClipboard())
        return false;
    const QString format = formatOf(request.target);
    if (format.isEmpty())
        return false;
    // A repeated request for the same format skips the fetch. Small answers are cached too, though
    // they still go to Qt below.
    if (format != preparedFormat_) {
        const QMimeData* mime = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
        if (!mime || !mime->hasFormat(format))
            return false;
        if (format == QLatin1String("text/plain")) {
            // Each character is one byte or more in UTF-8: a text this long is answered in
            // pieces, once it is put in UTF-8 away from the main thread.
            const QString text = mime->text();
            // The size counts UTF-16 units, which never exceed the UTF-8 bytes. A text of 200,000
            // two-byte characters stays under the 261,120 limit here, is converted on this thread
            // to 400,000 bytes, and is still sent in pieces.
            if (text.size() > pieceBytes) {
                // The event is copied because it is answered only after this handler has returned.
                // Later requests for the same contents join the queue without starting another
                // conversion.
                waiting_.push_back({generation_, request});
                if (!preparing_)
                    prepareText(text);
                return true;
            }
        }
        preparedFormat_ = format;
        prepared_ = mime->data(format);
    }
    if (prepared_.size() <= pieceBytes)
        return false;
    begin(request, prepared_);
    return true;
}

void X11LargeAnswers::prepareText(const QString& text) {
    preparing_ = true;
    std::weak_ptr<char> alive = alive_;
    const std::uint64_t generation = generation_;
    QThreadPool::globalInstance()->start([this, alive, generation, text] {
        QByteArray bytes = text.toUtf8();
        // The context is `qApp`, not this object, which may be gone by then. `alive` is tested on
        // the main thread, where this object is also destroyed, so it cannot vanish between the
        // test and the call.
        QMetaObject::invokeMethod(
            qApp,
            [this, alive, generation, bytes = std::move(bytes)]() mutable {
                if (!alive.expired())
                    prepared(generation, bytes);
                // Kept by the answers that took it; else it was for contents gone already.
                letGoApart(std::move(bytes));
            },
            Qt::QueuedConnection);
    });
}

void X11LargeAnswers::prepared(std::uint64_t generation, const QByteArray& bytes) {
    // Say a text of generation 4 finishes after the contents moved to 5: its waiting requests are
    // answered below, but the cache and `preparing_` belong to 5 and stay untouched.
    if (generation == generation_) {
        preparing_ = false;
        preparedFormat_ = QStringLiteral("text/plain");
        prepared_ = bytes;
    }
    // The requests made while it was prepared asked for these contents, even when newer ones
    // have come since.
    std::vector<Waiting> ready;
    std::erase_if(waiting_, [&](const Waiting& w) {
        if (w.generation != generation)
            return false;
        ready.push_back(w);
        return true;
    });
    for (const Waiting& w : ready)
        begin(w.request, bytes);
}

void X11LargeAnswers::begin(const xcb_selection_request_event_t& request, const QByteArray& data) {
    // Older clients may name no property; the convention is then to use the target atom as the
    // property.
    const std::uint32_t property = request.property == XCB_NONE ? request.target : request.property;
    // sendNext() finds a transfer by window and property, so that pair must stay unique: a new
    // request replaces the old transfer.
    std::erase_if(transfers_, [&](Transfer& t) {
        if (t.requestor != request.requestor || t.property != property)
            return false;
        letGoApart(std::move(t.data));
        return true;
    });
    // The reader deletes each piece once it has it: that is the sign to send the next.
    const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    // Must precede the announcement, or the reader's first deletion could go unheard and the
    // transfer would never start.
    discard(connection_, xcb_change_window_attributes_checked(connection_, request.requestor,
                                                              XCB_CW_EVENT_MASK, &events));
    const auto size = static_cast<std::uint32_t>(data.size());
    // The INCR property carries the total size instead of data; the reader's deletion of it asks
    // for the first piece.
    discard(connection_,
            xcb_change_property_checked(connection_, XCB_PROP_MODE_REPLACE, request.requestor,
                                        property, incr_, 32, 1, &size));
    xcb_selection_notify_event_t notify{};
    notify.response_type = XCB_SELECTION_NOTIFY;
    notify.time = request.time;
    notify.requestor = request.requestor;
    notify.selection = request.selection;
    notify.target = request.target;
    notify.property = property;
    discard(connection_,
            xcb_send_event_checked(connection_, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT,
                                   reinterpret_cast<const char*>(&notify)));
    xcb_flush(connection_);
    transfers_.push_back(
        {request.requestor, property, request.target, data, 0, std::chrono::steady_clock::now()});
    sweep_.start();
}

bool X11LargeAnswers::sendNext(const xcb_property_notify_event_t& notify) {
    const auto it = std::find_if(transfers_.begin(), transfers_.end(), [&](const Transfer& t) {
        return t.requestor == notify.window && t.property == notify.atom;
    });
    if (it == transfers_.end())
        return false;
    if (notify.state != XCB_PROPERTY_DELETE)
        return true; // our own piece arriving
    // For 600,000 bytes the pieces are 261,120, 261,120, 77,760 and finally 0.
    const qsizetype piece = std::min(pieceBytes, it->data.size() - it->sent);
    discard(connection_, xcb_change_property_checked(connection_, XCB_PROP_MODE_REPLACE,
                                                     it->requestor, it->property, it->type, 8,
                                                     static_cast<std::uint32_t>(piece),
                                                     it->data.constData() + it->sent));
    it->sent += piece;
    it->lastTaken = std::chrono::steady_clock::now();
    if (piece == 0) {
        // The zero-length piece just sent ends the transfer.
        const std::uint32_t requestor = it->requestor;
        letGoApart(std::move(it->data));
        // Erased before the check below, which would otherwise still count this transfer and keep
        // watching the window.
        transfers_.erase(it);
        stopWatchingIfDone(requestor);
    }
    xcb_flush(connection_);
    if (transfers_.empty())
        sweep_.stop();
    return true;
}

void X11LargeAnswers::stopWatchingIfDone(std::uint32_t requestor) {
    // Another answer to the same window still needs to hear of its deletions.
    if (std::any_of(transfers_.begin(), transfers_.end(),
                    [&](const Transfer& t) { return t.requestor == requestor; }))
        return;
    const std::uint32_t none = 0;
    discard(connection_,
            xcb_change_window_attributes_checked(connection_, requestor, XCB_CW_EVENT_MASK, &none));
}

void X11LargeAnswers::dropSilent() {
    const auto now = std::chrono::steady_clock::now();
    std::vector<std::uint32_t> dropped;
    std::erase_if(transfers_, [&](Transfer& t) {
        // The clock restarts with each piece sent, so a slow reader may take any total time as
        // long as no single gap reaches the limit.
        if (now - t.lastTaken < readerSilence)
            return false;
        Log::notice("Clipboard", "A paste of " + std::to_string(t.data.size()) +
                                     " bytes was not taken whole: the application that asked for "
                                     "it stopped taking it after " +
                                     std::to_string(t.sent) + " bytes");
        dropped.push_back(t.requestor);
        letGoApart(std::move(t.data));
        return true;
    });
    // Done after the erasing, since the check looks through the transfers that remain.
    for (const std::uint32_t requestor : dropped)
        stopWatchingIfDone(requestor);
    xcb_flush(connection_);
    if (transfers_.empty())
        sweep_.stop();
}

} // namespace tandle

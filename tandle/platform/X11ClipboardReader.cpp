#include "tandle/platform/X11ClipboardReader.h"

#include "core/support/Log.h"
#include "tandle/platform/Utf8Text.h"
#include "tandle/platform/X11OwnerChangeWatch.h"

#include <QSet>
#include <algorithm>
#include <cstring>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <poll.h>
#include <vector>

namespace tandle {

namespace {

using EventPtr = std::unique_ptr<xcb_generic_event_t, decltype(&std::free)>;

// Targets of the selection protocol itself, or Qt's in-process image: they carry no contents.
const QSet<QString>& pseudoTargets() {
    static const QSet<QString> names{
        "TARGETS", "TIMESTAMP",        "MULTIPLE",        "SAVE_TARGETS",
        "DELETE",  "INSERT_SELECTION", "INSERT_PROPERTY", "application/x-qt-image"};
    return names;
}

constexpr const char* passwordManagerHint = "x-kde-passwordManagerHint";

// Text targets in the order we prefer them; STRING is Latin-1, the others UTF-8.
const char* const textTargets[] = {"UTF8_STRING", "text/plain;charset=utf-8", "text/plain",
                                   "STRING"};

// Waits for the next event until the deadline. Null on timeout, a broken connection or a stop,
// and, given a watch, as soon as the clipboard changes hands: the old owner's answer would not be
// taken, and it may never come.
EventPtr nextEvent(xcb_connection_t* c, X11ClipboardReader::Deadline deadline,
                   const std::atomic<bool>* stop, X11OwnerChangeWatch* watch = nullptr) {
    for (;;) {
        if (xcb_generic_event_t* e = xcb_poll_for_event(c))
            return EventPtr(e, &std::free);
        if (xcb_connection_has_error(c) || (stop && stop->load()))
            return EventPtr(nullptr, &std::free);
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return EventPtr(nullptr, &std::free);
        pollfd p[2] = {{xcb_get_file_descriptor(c), POLLIN, 0},
                       {watch ? watch->descriptor() : -1, POLLIN, 0}};
        // Short slices, so a stop is seen soon.
        poll(p, 2, static_cast<int>(std::min<long long>(left.count(), 100)) + 1);
        if (watch && p[1].revents != 0 && watch->ownerChanged())
            return EventPtr(nullptr, &std::free);
    }
}

} // namespace

X11ClipboardReader::X11ClipboardReader(const char* display) {
    connection_ = xcb_connect(display, nullptr);
    if (xcb_connection_has_error(connection_))
        return;
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
    if (!screen)
        return;
    const std::uint32_t window = xcb_generate_id(connection_);
    const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK,
                      &events);
    window_ = window;
    clipboard_ = atom("CLIPBOARD");
    incr_ = atom("INCR");
    stamp_ = atom("TANDLE_CLIPBOARD_TIME");
    // Restarted at each reading, before its first request.
    ownerWatch_ = std::make_unique<X11OwnerChangeWatch>(display);
}

X11ClipboardReader::~X11ClipboardReader() {
    xcb_disconnect(connection_);
}

bool X11ClipboardReader::ownerChanged() {
    if (!superseded_ && ownerWatch_ && ownerWatch_->ownerChanged())
        superseded_ = true;
    return superseded_;
}

std::uint32_t X11ClipboardReader::atom(const QString& name) {
    const QByteArray n = name.toUtf8();
    auto cookie = xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(n.size()), n.data());
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(connection_, cookie, nullptr), &std::free);
    return reply ? reply->atom : 0;
}

std::optional<QStringList> X11ClipboardReader::targets(Patience patience) {
    std::optional<QByteArray> data = convert("TARGETS", patience);
    if (!data)
        return std::nullopt;
    const auto count = static_cast<std::size_t>(data->size()) / sizeof(std::uint32_t);
    const auto* atoms = reinterpret_cast<const std::uint32_t*>(data->constData());
    // Ask for every name at once, then collect the answers: one round trip, not one per target.
    std::vector<xcb_get_atom_name_cookie_t> cookies;
    cookies.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        cookies.push_back(xcb_get_atom_name(connection_, atoms[i]));
    QStringList names;
    for (auto cookie : cookies) {
        std::unique_ptr<xcb_get_atom_name_reply_t, decltype(&std::free)> reply(
            xcb_get_atom_name_reply(connection_, cookie, nullptr), &std::free);
        if (reply)
            names << QString::fromUtf8(xcb_get_atom_name_name(reply.get()),
                                       xcb_get_atom_name_name_length(reply.get()));
    }
    return names;
}

X11ClipboardReader::Deadline X11ClipboardReader::due() const {
    const auto silence =
        handedOver_ ? std::min(patience_.silence, handedOverSilence) : patience_.silence;
    return std::min(lastProgress_ + silence, patience_.limit);
}

std::optional<QByteArray> X11ClipboardReader::convert(const QString& target, Patience patience) {
    if (!connected() || timedOut_ || superseded_)
        return std::nullopt;
    patience_ = patience;
    progressed(); // the owner's last answer, if any, has just been taken
    oversized_ = false;
    const std::uint32_t targetAtom = atom(target);
    const std::uint32_t property = atom("TANDLE_CLIPBOARD");
    xcb_delete_property(connection_, window_, property);
    // Asked first, so it names the owner the request goes to: the one that may still answer
    // should the wait be given up.
    const auto owner = xcb_get_selection_owner(connection_, clipboard_);
    xcb_convert_selection(connection_, window_, clipboard_, targetAtom, property, requestTime_);
    xcb_flush(connection_);
    const std::uint32_t answered = waitForSelectionNotify(targetAtom, property);
    // Long in by now: the server answers this at once.
    std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> ownerReply(
        xcb_get_selection_owner_reply(connection_, owner, nullptr), &std::free);
    dueOwner_ = ownerReply ? ownerReply->owner : 0;
    if (answered == 0)
        return std::nullopt;
    // Asked now, the watch has heard of every change of owner the server made before it passed
    // our request on; without one, the answer is the copy's we began with. An incremental
    // transfer goes on from that owner, whoever owns the clipboard by then.
    if (ownerChanged()) {
        dropAnswer(property);
        return std::nullopt;
    }
    std::uint32_t type = 0;
    std::optional<QByteArray> data = takeProperty(property, &type);
    if (data && type == incr_) {
        std::uint32_t announced = 0;
        if (data->size() >= qsizetype(sizeof announced))
            std::memcpy(&announced, data->constData(), sizeof announced);
        // The owner is watched while it sends: one that goes away ends the reading at once.
        if (dueOwner_ != XCB_NONE && !watchOwner()) {
            ownerGone(property);
            return std::nullopt;
        }
        data = readIncrementally(property, qsizetype(announced));
        if (!superseded_)
            watchOwner(false);
    }
    if (oversized_)
        Log::info("Clipboard", "Skipped the clipboard's " + target.toStdString() +
                                   ": larger than " + std::to_string(maxFormatBytes_) + " bytes");
    return data;
}

std::uint32_t X11ClipboardReader::waitForSelectionNotify(std::uint32_t target,
                                                         std::uint32_t property) {
    for (;;) {
        EventPtr event = nextEvent(connection_, due(), stop_, ownerWatch_.get());
        if (!event) {
            abandoned_ = true;
            due_ = Due::answer;
            dueTarget_ = target;
            dueProperty_ = property;
            // A wait that a change of owner cut short did not run out of patience.
            if (!ownerChanged() || std::chrono::steady_clock::now() >= due())
                timedOut_ = true;
            return 0;
        }
        if ((event->response_type & 0x7f) != XCB_SELECTION_NOTIFY)
            continue;
        auto* notify = reinterpret_cast<xcb_selection_notify_event_t*>(event.get());
        // An answer to a request this window did not make is not ours (a late answer to a
        // reader whose window id this one's connection was given).
        if (notify->time != requestTime_ && notify->time != XCB_CURRENT_TIME)
            continue;
        if (notify->requestor == window_ && notify->selection == clipboard_ &&
            notify->target == target) {
            progressed();
            return notify->property; // XCB_NONE when the owner refused or there is none
        }
    }
}

bool X11ClipboardReader::waitForNewValue(std::uint32_t property) {
    for (;;) {
        // The rest of an answer already begun: the next owner does not cut it short, but it
        // leaves the old one less time to send each chunk, and an owner that has gone ends it.
        EventPtr event =
            nextEvent(connection_, due(), stop_, handedOver_ ? nullptr : ownerWatch_.get());
        if (!event) {
            const bool changedHands = !handedOver_ && ownerWatch_ && ownerWatch_->ownerChanged() &&
                                      !(stop_ && stop_->load()) &&
                                      std::chrono::steady_clock::now() < due();
            // Whether the owner has sent the end of its answer before it went is told by the
            // events of this connection, in their order: its last chunk comes before the
            // notice of its window's end. Asked apart, "has it gone?" may find it gone with its
            // whole answer still waiting here, unread.
            if (changedHands) {
                handedOver_ = true;
                continue;
            }
            abandoned_ = true;
            timedOut_ = true;
            due_ = Due::chunks;
            dueProperty_ = property;
            return false;
        }
        const auto type = event->response_type & 0x7f;
        if (type == XCB_DESTROY_NOTIFY &&
            reinterpret_cast<xcb_destroy_notify_event_t*>(event.get())->window == dueOwner_) {
            ownerGone(property);
            return false;
        }
        if (type != XCB_PROPERTY_NOTIFY)
            continue;
        auto* notify = reinterpret_cast<xcb_property_notify_event_t*>(event.get());
        if (notify->window == window_ && notify->atom == property &&
            notify->state == XCB_PROPERTY_NEW_VALUE) {
            progressed(); // each chunk gives the sender its patience again
            return true;
        }
    }
}

std::optional<QByteArray> X11ClipboardReader::takeProperty(std::uint32_t property,
                                                           std::uint32_t* type, qsizetype already) {
    QByteArray data;
    std::uint32_t offset = 0; // in 32-bit units
    for (;;) {
        auto cookie = xcb_get_property(connection_, 0, window_, property, XCB_GET_PROPERTY_TYPE_ANY,
                                       offset, 1u << 20);
        std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
            xcb_get_property_reply(connection_, cookie, nullptr), &std::free);
        if (!reply || reply->type == XCB_NONE)
            return std::nullopt;
        *type = reply->type;
        const int length = xcb_get_property_value_length(reply.get());
        // The server says how much is left: an offer over the cap is never fetched whole.
        if (already + data.size() + length + qsizetype(reply->bytes_after) > maxFormatBytes_) {
            oversized_ = true;
            xcb_delete_property(connection_, window_, property);
            xcb_flush(connection_);
            return std::nullopt;
        }
        data.append(static_cast<const char*>(xcb_get_property_value(reply.get())), length);
        if (reply->bytes_after == 0)
            break;
        offset += static_cast<std::uint32_t>(length) / 4;
    }
    // Deleting the property tells an incremental sender to go on with the next chunk.
    xcb_delete_property(connection_, window_, property);
    xcb_flush(connection_);
    return data;
}

std::optional<QByteArray> X11ClipboardReader::readIncrementally(std::uint32_t property,
                                                                qsizetype sizeHint) {
    QByteArray data;
    if (sizeHint > 0 && sizeHint <= maxFormatBytes_)
        data.reserve(sizeHint);
    for (;;) {
        if (!waitForNewValue(property))
            return std::nullopt;
        std::uint32_t type = 0;
        std::optional<QByteArray> chunk = takeProperty(property, &type, data.size());
        if (oversized_) {
            // The sender's further chunks go unread, yet it is let finish.
            abandoned_ = true;
            due_ = Due::chunks;
            dueProperty_ = property;
            return std::nullopt;
        }
        if (!chunk)
            continue; // the notice of our own deletion, or a chunk not yet written
        if (chunk->isEmpty())
            return data; // a zero-length chunk ends the transfer
        data.append(*chunk);
    }
}

QStringList X11ClipboardReader::reportedTypes(const QStringList& targets) {
    QStringList types;
    for (const QString& t : targets) {
        if (pseudoTargets().contains(t))
            continue;
        types << (t == passwordManagerHint ? QString(clipboard_types::concealed) : t);
    }
    return types;
}

QList<QUrl> X11ClipboardReader::parseFileUrls(const QByteArray& uriList) {
    QList<QUrl> urls;
    for (const QByteArray& raw : uriList.split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const QUrl url(QString::fromUtf8(line), QUrl::StrictMode);
        if (!url.isValid() || url.scheme().isEmpty())
            return {};
        if (url.isLocalFile())
            urls << url;
    }
    return urls;
}

void X11ClipboardReader::begin(Patience patience, std::uint32_t owner) {
    patience_ = patience;
    progressed();
    timedOut_ = false;
    superseded_ = false;
    handedOver_ = false;
    owner_ = XCB_NONE;
    dueOwner_ = XCB_NONE;
    requestTime_ = XCB_CURRENT_TIME;
    if (!connected())
        return;
    if (ownerWatch_)
        ownerWatch_->restart();
    if (owner != XCB_NONE) {
        // Asked after the watch restarted: a later change of owner is the watch's to tell.
        std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> now(
            xcb_get_selection_owner_reply(
                connection_, xcb_get_selection_owner(connection_, clipboard_), nullptr),
            &std::free);
        if (!now || now->owner != owner) {
            superseded_ = true;
            return;
        }
    }
    // Appending nothing to a property of our window tells us the server's time, the stamp an
    // owner echoes in its answers. Every notice that came before it (an earlier reading's
    // deletions of our property) is of no use.
    xcb_change_property(connection_, XCB_PROP_MODE_APPEND, window_, stamp_, XCB_ATOM_INTEGER, 32, 0,
                        nullptr);
    xcb_flush(connection_);
    for (;;) {
        EventPtr event = nextEvent(connection_, due(), stop_);
        if (!event) {
            abandoned_ = true;
            timedOut_ = true;
            return;
        }
        if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
            continue;
        auto* notify = reinterpret_cast<xcb_property_notify_event_t*>(event.get());
        if (notify->window == window_ && notify->atom == stamp_) {
            requestTime_ = notify->time;
            return;
        }
    }
}

bool X11ClipboardReader::reusable() const {
    return connected() && !abandoned_ && !xcb_connection_has_error(connection_);
}

ClipboardContents X11ClipboardReader::read(Patience patience, std::uint32_t owner) {
    begin(patience, owner);
    ClipboardContents contents;
    const std::optional<QStringList> offered = targets(patience);
    owner_ = dueOwner_;
    if (offered) {
        contents.types = reportedTypes(*offered);
        const auto offers = [&](const QString& t) { return offered->contains(t); };
        if (offers(clipboard_types::uriList)) {
            if (auto list = convert(clipboard_types::uriList, patience))
                contents.fileUrls = parseFileUrls(*list);
        }
        // Once the clipboard has changed hands in the middle of a large answer, what came whole
        // from the first owner is the copy: anything asked for now would come from the next.
        if (contents.fileUrls.isEmpty() && !handedOver_) {
            if (offers(clipboard_types::png))
                contents.png = convert(clipboard_types::png, patience).value_or(QByteArray());
            else if (offers(clipboard_types::tiff))
                contents.tiff = convert(clipboard_types::tiff, patience).value_or(QByteArray());
            if (contents.png.isEmpty() && contents.tiff.isEmpty()) {
                const QString tried = offers(clipboard_types::png)    ? clipboard_types::png
                                      : offers(clipboard_types::tiff) ? clipboard_types::tiff
                                                                      : QString();
                for (const QString& t : *offered) {
                    if (handedOver_)
                        break;
                    if (!t.startsWith("image/") || pseudoTargets().contains(t) || t == tried)
                        continue;
                    if (auto data = convert(t, patience); data && !data->isEmpty()) {
                        contents.otherImage = *data;
                        contents.otherImageType = t;
                        break;
                    }
                }
            }
        }
        for (const char* t : textTargets) {
            if (handedOver_ || !offers(t))
                continue;
            if (auto text = convert(t, patience)) {
                // The UTF-8 a copy records is made here, off the main thread. Valid UTF-8 stands
                // as it came; anything else is what its decoding made of it. The bytes go
                // before the next form is made, so a large copy is held at most twice.
                if (qstrcmp(t, "STRING") != 0 && text->isValidUtf8()) {
                    contents.utf8.emplace(text->constData(),
                                          static_cast<std::size_t>(text->size()));
                    text.reset();
                    contents.string = QString::fromUtf8(
                        contents.utf8->data(), static_cast<qsizetype>(contents.utf8->size()));
                } else {
                    contents.string = qstrcmp(t, "STRING") == 0 ? QString::fromLatin1(*text)
                                                                : QString::fromUtf8(*text);
                    text.reset();
                    contents.utf8 = utf8Exactly(*contents.string);
                }
                break;
            }
        }
    }
    contents.timedOut = timedOut_;
    if (superseded_) {
        contents = ClipboardContents();
        contents.superseded = true;
        contents.timedOut = timedOut_;
    }
    return contents;
}

} // namespace tandle

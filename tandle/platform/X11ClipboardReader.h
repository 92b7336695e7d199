#pragma once

#include "tandle/platform/Clipboard.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

struct xcb_connection_t;

namespace tandle {

class X11OwnerChangeWatch;
class X11RetiredReaders;

// Reads another client's CLIPBOARD selection over an X connection of its own, so an owner that
// never answers costs this reader its patience and nothing else. What a reading takes comes from
// one owner: once the clipboard has changed hands since the reading began, it asks for nothing
// more. An incremental answer under way is read to its end, and then what came whole is that
// owner's copy; an answer not yet begun supersedes the reading. An owner that goes away (its
// window destroyed) before its answer's end ends the reading at once. Used by one thread at a time;
// a reader that is still reusable() serves the next reading too, without connecting again. A reader
// given up with an answer still due is retire()d: an owner that writes to a window that has gone
// dies of the error, on Xlib's default handler, clipboard and all.
class X11ClipboardReader {
public:
    using Deadline = std::chrono::steady_clock::time_point;
    // How long a reading waits: an owner busy on a large answer is waited for as long as it
    // makes progress, each answer or chunk giving it `silence` again, up to `limit` in all.
    struct Patience {
        std::chrono::milliseconds silence;
        Deadline limit;
        // `silence` for each answer, and never past `whole` from now.
        static Patience of(std::chrono::milliseconds silence, std::chrono::milliseconds whole) {
            return {silence, std::chrono::steady_clock::now() + whole};
        }
    };
    // How long an owner that has lost the clipboard to another client may pause in the middle
    // of its incremental answer before the reading is given up: it is no longer the copy on the
    // clipboard, and the next copy's row waits behind it.
    static constexpr std::chrono::milliseconds handedOverSilence{1000};

    // Connects to $DISPLAY, or to `display` when given.
    explicit X11ClipboardReader(const char* display = nullptr);
    ~X11ClipboardReader();
    X11ClipboardReader(const X11ClipboardReader&) = delete;
    X11ClipboardReader& operator=(const X11ClipboardReader&) = delete;

    // The most one format may bring: a larger offer is skipped (and logged) rather than held.
    static constexpr qsizetype defaultMaxFormatBytes = qsizetype(256) * 1024 * 1024;

    bool connected() const { return window_ != 0; }
    void setMaxFormatBytes(qsizetype bytes) { maxFormatBytes_ = bytes; }
    // Once set, every wait ends within a tenth of a second: the process is going away.
    void setStop(const std::atomic<bool>* stop) { stop_ = stop; }

    // The whole reading in the order a copy is examined: types, file URLs, image data (only
    // without file URLs), text. What has not arrived in time is left out; a superseded reading
    // holds nothing but that sign. Given `owner`, the reading is of that window's copy: one that
    // no longer owns the clipboard when it begins is superseded already.
    ClipboardContents read(Patience patience, std::uint32_t owner = 0);
    // Whether the next reading may use this reader: no answer of an owner is still on its way
    // to it, as after a request given up in the middle.
    bool reusable() const;
    // Whether an owner still owes this reader an answer, or the rest of an incremental one.
    bool owesAnswer() const { return due_ != Due::nothing; }
    // Hands what is still owed to `keeper` and keeps this reader's window on the server once its
    // connection closes (as it does when the reader is destroyed). False when there is nothing to
    // keep: the window may then go with the connection.
    bool retire(X11RetiredReaders& keeper);

    // The targets the owner offers, as it names them; nothing without an owner or an answer.
    std::optional<QStringList> targets(Patience patience);
    // The owner's data for one target, following incremental transfers; nothing on refusal or
    // when it is larger than the cap.
    std::optional<QByteArray> convert(const QString& target, Patience patience);

    // The window that owned the clipboard when the last reading asked for its types; 0 for none.
    std::uint32_t owner() const { return owner_; }
    // Whether a request of this reader ran out of patience.
    bool timedOut() const { return timedOut_; }
    // Whether the clipboard changed hands before an answer of its owner came in (or before the
    // patience ran out, for an answer that never came), or the owner went away in the middle of
    // its answer. Answers that come afterwards are not taken.
    bool superseded() const { return superseded_; }

    // The offered targets as the clipboard layer reports them: the selection protocol's
    // pseudo-targets dropped, the password-manager hint shown as the concealed type.
    static QStringList reportedTypes(const QStringList& targets);
    // Local file URLs of a text/uri-list; none when any line is not a URL.
    static QList<QUrl> parseFileUrls(const QByteArray& uriList);

private:
    // What an owner may still send to this reader's window after a wait was given up.
    enum class Due { nothing, answer, chunks };

    // Starts a reading afresh: what earlier ones left behind is dropped, the watch restarted,
    // and the reading's requests are stamped with the server's time of now; superseded at once
    // when `owner` is given and owns the clipboard no more.
    void begin(Patience patience, std::uint32_t owner);
    std::uint32_t atom(const QString& name);
    // Asks whether the clipboard has changed hands; true (and superseded from then on) if so.
    bool ownerChanged();
    // When the present wait ends: `silence` after the owner's last sign (less once the clipboard
    // has changed hands meanwhile), within the limit.
    Deadline due() const;
    void progressed() { lastProgress_ = std::chrono::steady_clock::now(); }
    // Waits for a SelectionNotify for `target`, to be written to `property`; returns the
    // property the owner names, 0 on refusal or timeout.
    std::uint32_t waitForSelectionNotify(std::uint32_t target, std::uint32_t property);
    // Whether the owner of the answer being read is still there; from now on its end is told
    // to this reader, until ownerWatched(false).
    bool watchOwner(bool watch = true);
    // The next chunk of an incremental answer: true once it has been written.
    bool waitForNewValue(std::uint32_t property);
    // The owner went away: nothing more comes, and nothing it could write is owed.
    void ownerGone(std::uint32_t property);
    // An answer that came but is not taken: deleted, and for an incremental one the rest is
    // owed.
    void dropAnswer(std::uint32_t property);
    // The owed answer came (false once nothing more is owed).
    bool answerArrived(std::uint32_t property);
    // The property's whole value and type, deleting it afterwards. Nothing when it is absent, or
    // when it would take the data of this format beyond the cap, `already` bytes being in.
    std::optional<QByteArray> takeProperty(std::uint32_t property, std::uint32_t* type,
                                           qsizetype already = 0);
    // `sizeHint`: the size the sender announced (a lower bound), room made for it at once so a
    // large transfer is not copied as it grows.
    std::optional<QByteArray> readIncrementally(std::uint32_t property, qsizetype sizeHint);
    xcb_connection_t* connection_ = nullptr;
    std::uint32_t window_ = 0;
    std::uint32_t clipboard_ = 0;
    std::uint32_t incr_ = 0;
    std::uint32_t stamp_ = 0; // the property whose change gives a reading its time
    // The time this reading's requests carry, echoed by the answers to them; 0 (the server's
    // "now") before any reading, where every answer is taken.
    std::uint32_t requestTime_ = 0;
    std::unique_ptr<X11OwnerChangeWatch> ownerWatch_;
    bool timedOut_ = false;
    bool superseded_ = false;
    bool abandoned_ = false;  // a wait was given up, and what it waited for may still come
    bool oversized_ = false;  // the format being read went beyond the cap
    bool handedOver_ = false; // the clipboard changed hands during the answer being read
    Due due_ = Due::nothing;
    std::uint32_t dueTarget_ = 0;   // with Due::answer: the target asked for
    std::uint32_t dueProperty_ = 0; // where the owed answer or chunk is written
    std::uint32_t dueOwner_ = 0;    // the window that owned the clipboard when it was asked
    std::uint32_t owner_ = 0;       // the owner the reading's first request went to
    qsizetype maxFormatBytes_ = defaultMaxFormatBytes;
    Patience patience_{std::chrono::milliseconds(0), Deadline()};
    Deadline lastProgress_;
    const std::atomic<bool>* stop_ = nullptr;
};

} // namespace tandle

#pragma once

#include "tandle/platform/Clipboard.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

struct xcb_connection_t;

namespace tandle {

class X11OwnerChangeWatch;

// Reads another client's CLIPBOARD selection over an X connection of its own, so an owner that
// never answers costs this reader its deadline and nothing else. What a reading takes comes from
// one owner: once the clipboard has changed hands since the reading began, it asks for nothing
// more and the reading is superseded. Used by one thread at a time; a reader that is still
// reusable() serves the next reading too, without connecting again.
class X11ClipboardReader {
public:
    using Deadline = std::chrono::steady_clock::time_point;

    // Connects to $DISPLAY, or to `display` when given.
    explicit X11ClipboardReader(const char* display = nullptr);
    ~X11ClipboardReader();
    X11ClipboardReader(const X11ClipboardReader&) = delete;
    X11ClipboardReader& operator=(const X11ClipboardReader&) = delete;

    // The most one format may bring: a larger offer is skipped (and logged) rather than held.
    static constexpr qsizetype defaultMaxFormatBytes = qsizetype(256) * 1024 * 1024;

    bool connected() const { return window_ != 0; }
    void setMaxFormatBytes(qsizetype bytes) { maxFormatBytes_ = bytes; }

    // The whole reading in the order a copy is examined: types, file URLs, image data (only
    // without file URLs), text. What has not arrived by the deadline is left out; a superseded
    // reading holds nothing but that sign.
    ClipboardContents read(Deadline deadline);
    // Whether the next reading may use this reader: no answer of an owner is still on its way
    // to it, as after a request given up at the deadline.
    bool reusable() const;

    // The targets the owner offers, as it names them; nothing without an owner or an answer.
    std::optional<QStringList> targets(Deadline deadline);
    // The owner's data for one target, following incremental transfers; nothing on refusal or
    // when it is larger than the cap.
    std::optional<QByteArray> convert(const QString& target, Deadline deadline);

    // Whether a request of this reader ran into its deadline.
    bool timedOut() const { return timedOut_; }
    // Whether the clipboard changed hands before an answer of its owner came in (or before the
    // deadline, for an answer that never came). Answers that come afterwards are not taken.
    bool superseded() const { return superseded_; }

    // The offered targets as the clipboard layer reports them: the selection protocol's
    // pseudo-targets dropped, the password-manager hint shown as the concealed type.
    static QStringList reportedTypes(const QStringList& targets);
    // Local file URLs of a text/uri-list; none when any line is not a URL.
    static QList<QUrl> parseFileUrls(const QByteArray& uriList);

private:
    // Starts a reading afresh: what earlier ones left behind is dropped, the watch restarted,
    // and the reading's requests are stamped with the server's time of now.
    void begin(Deadline deadline);
    std::uint32_t atom(const QString& name);
    // Asks whether the clipboard has changed hands; true (and superseded from then on) if so.
    bool ownerChanged();
    // Waits for a SelectionNotify for `target`; returns its property, 0 on refusal or timeout.
    std::uint32_t waitForSelectionNotify(std::uint32_t target, Deadline deadline);
    bool waitForNewValue(std::uint32_t property, Deadline deadline);
    // The property's whole value and type, deleting it afterwards. Nothing when it is absent, or
    // when it would take the data of this format beyond the cap, `already` bytes being in.
    std::optional<QByteArray> takeProperty(std::uint32_t property, std::uint32_t* type,
                                           qsizetype already = 0);
    // `sizeHint`: the size the sender announced (a lower bound), room made for it at once so a
    // large transfer is not copied as it grows.
    std::optional<QByteArray> readIncrementally(std::uint32_t property, Deadline deadline,
                                                qsizetype sizeHint);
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
    bool abandoned_ = false; // a request or a transfer was given up with its answer still due
    bool oversized_ = false; // the format being read went beyond the cap
    qsizetype maxFormatBytes_ = defaultMaxFormatBytes;
};

} // namespace tandle

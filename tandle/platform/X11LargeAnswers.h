#pragma once

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include <xcb/xcb.h>

namespace tandle {

// Answers other clients' requests for the clipboard contents we own when the answer is large,
// on Qt's own connection before Qt sees them: incrementally, in pieces of `pieceBytes`. Qt sends
// up to the server's largest request (16 MB with BIG-REQUESTS) in one property, and larger
// answers in pieces of that size; many readers take far less at once (Tk reads at most 400,000
// bytes of a property and pastes nothing otherwise), while every reader that speaks the
// protocol takes an incremental answer. Smaller answers, and requests for several targets at
// once, are left to Qt. A large text is put in UTF-8 off the main thread, once for every
// request for it: its requests are answered once that is done. Main thread.
class X11LargeAnswers final : public QObject, public QAbstractNativeEventFilter {
public:
    // Below the largest request of a server without BIG-REQUESTS, which old readers were made for.
    static constexpr qsizetype pieceBytes = 256 * 1024 - 1024;
    // A reader that takes no piece for this long has given up: its transfer is dropped.
    static constexpr std::chrono::seconds readerSilence{10};

    explicit X11LargeAnswers(xcb_connection_t* connection);
    ~X11LargeAnswers() override;

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr* result) override;
    // The contents changed: the answer prepared for the old ones is let go. Transfers under way
    // go on with what they were asked for.
    void forget();
    // Transfers under way.
    std::size_t transfers() const { return transfers_.size(); }

private:
    struct Transfer {
        std::uint32_t requestor = 0;
        std::uint32_t property = 0;
        std::uint32_t type = 0;
        QByteArray data;
        qsizetype sent = 0;
        std::chrono::steady_clock::time_point lastTaken;
    };
    // A request waiting for the text of the contents `generation` to be put in UTF-8.
    struct Waiting {
        std::uint64_t generation = 0;
        xcb_selection_request_event_t request{};
    };
    bool answer(const xcb_selection_request_event_t& request);
    // Sends `data` to the requestor incrementally.
    void begin(const xcb_selection_request_event_t& request, const QByteArray& data);
    bool sendNext(const xcb_property_notify_event_t& notify);
    // The MIME format Qt serves `target` from; the text targets are all served from text/plain.
    QString formatOf(std::uint32_t target);
    // Puts `text` in UTF-8 on a worker thread; prepared() takes it on the main thread.
    void prepareText(const QString& text);
    void prepared(std::uint64_t generation, const QByteArray& bytes);
    std::uint32_t atom(const char* name);
    QString atomName(std::uint32_t atom);
    void dropSilent();
    // Stops hearing of the requestor's properties once no transfer to it is left.
    void stopWatchingIfDone(std::uint32_t requestor);

    xcb_connection_t* connection_;
    std::uint32_t clipboard_ = 0;
    std::uint32_t incr_ = 0;
    std::uint32_t targets_ = 0;
    std::uint32_t multiple_ = 0;
    std::uint32_t timestamp_ = 0;
    // The last answer prepared, for the next request for the same format.
    QString preparedFormat_;
    QByteArray prepared_;
    // Moves at every change of contents: an answer prepared for older ones is theirs alone.
    std::uint64_t generation_ = 0;
    bool preparing_ = false; // the present text is being put in UTF-8
    std::vector<Waiting> waiting_;
    std::vector<Transfer> transfers_;
    QTimer sweep_;
    // Held weakly by the work on other threads: once this has gone, its result is dropped.
    std::shared_ptr<char> alive_ = std::make_shared<char>();
};

} // namespace tandle

#pragma once

#include <QString>

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>

namespace tandle {

class ClipboardMonitor;
class HistoryStore;

// The one quit of the process, however it is asked for: SIGTERM, SIGINT, the tray's Quit or the
// popover's. The first lets the copy under way reach the history: the monitor looks once more,
// with the clipboard's changes brought up to date, and `quit` runs once that reading, any image
// conversion and the image imports have ended, or once `limit` has passed, whichever comes
// first, and once a copy of many files still being recorded is all in. A reading gives up by
// itself once its owner stops answering; `limit` only bounds one whose owner keeps sending a
// very large copy.
// While it waits for such a copy, `saving` is told how many files are left (0 once the wait
// ends). A second request during the wait quits at once; what the store has not saved by then it
// tells itself, and a copy still being read then is noted for the next start to tell. Main
// thread; runs on the Qt event loop.
class QuitSettling {
public:
    struct Hooks {
        std::function<void()> quit;
        std::function<void(std::size_t filesLeft)> saving;
    };

    explicit QuitSettling(Hooks hooks,
                          std::chrono::milliseconds limit = std::chrono::milliseconds(10'000));
    ~QuitSettling();
    QuitSettling(const QuitSettling&) = delete;
    QuitSettling& operator=(const QuitSettling&) = delete;

    // `how` names the request in the log. Without a monitor and store (no history yet) the
    // program quits at once.
    void request(const QString& how, ClipboardMonitor* monitor, HistoryStore* store);
    bool isWaiting() const { return static_cast<bool>(settling_); }

    // What the tray's tool tip and the toast say while the quit waits for `files` files.
    static QString savingText(std::size_t files);

private:
    struct Settling;
    void look();
    void finish();

    Hooks hooks_;
    std::chrono::milliseconds limit_;
    std::shared_ptr<Settling> settling_;
    bool quitCalled_ = false;
};

} // namespace tandle

#pragma once

#include <QObject>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

struct _XDisplay;
class QTimer;

namespace tandle {

// Lets the keyboard go from a thread of its own when the main thread stops answering. A summon's
// press freezes the keyboard, and the keys after it are held, on a connection only the main
// thread reads: a main thread that hung there would leave the whole desktop without keys. The
// main thread beats while it runs; once it has missed `patience`, the connection's freeze and
// grab are let go (once per stall), and the keys typed after that go where the user types.
class X11KeyboardWatchdog final : public QObject {
    Q_OBJECT
public:
    // `display` is the connection that holds the keyboard; it outlives this. `patience` is far
    // longer than a hold of the keys lasts while the main thread runs.
    X11KeyboardWatchdog(_XDisplay* display, std::chrono::milliseconds patience);
    ~X11KeyboardWatchdog() override;
    X11KeyboardWatchdog(const X11KeyboardWatchdog&) = delete;
    X11KeyboardWatchdog& operator=(const X11KeyboardWatchdog&) = delete;

private:
    using Clock = std::chrono::steady_clock;

    void beat();
    void watch();
    void letKeyboardGo();

    _XDisplay* display_;
    const std::chrono::milliseconds patience_;
    QTimer* beat_ = nullptr;
    std::atomic<Clock::rep> lastBeat_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool ending_ = false;
    std::thread thread_;
};

} // namespace tandle

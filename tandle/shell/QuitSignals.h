#pragma once

#include <QObject>

#include <functional>

class QSocketNotifier;

namespace tandle {

// Turns SIGTERM and SIGINT into QCoreApplication::quit(), so a stop from the desktop or a
// terminal ends the event loop normally and main() closes everything on its way out. The signal
// handler only writes a byte to a socket pair; the quit runs on the main thread. One per process.
class QuitSignals : public QObject {
    Q_OBJECT

public:
    explicit QuitSignals(QObject* parent = nullptr);
    ~QuitSignals() override;
    QuitSignals(const QuitSignals&) = delete;
    QuitSignals& operator=(const QuitSignals&) = delete;

    // The signal that arrived last (0 before any).
    int received() const { return received_; }
    // When set, the first signal hands it the quit to run once the work under way has ended;
    // a second signal quits at once.
    std::function<void(std::function<void()> quit)> beforeQuit;

private:
    void readSignal();

    QSocketNotifier* notifier_ = nullptr;
    int received_ = 0;
    bool quitting_ = false;
};

} // namespace tandle

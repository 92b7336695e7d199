#pragma once

#include <QObject>

#include <functional>

class QSocketNotifier;

namespace tandle {

// Turns SIGTERM and SIGINT into a quit on the main thread, so a stop from the desktop or a
// terminal ends the event loop normally and main() closes everything on its way out. The signal
// handler only writes a byte to a socket pair. One per process.
class QuitSignals : public QObject {
    Q_OBJECT

public:
    explicit QuitSignals(QObject* parent = nullptr);
    ~QuitSignals() override;
    QuitSignals(const QuitSignals&) = delete;
    QuitSignals& operator=(const QuitSignals&) = delete;

    // The signal that arrived last (0 before any).
    int received() const { return received_; }
    // Asked for every signal, when set: the program's one quitting state decides whether to
    // wait for the work under way (see QuitSettling). Unset, a signal quits at once.
    std::function<void(int signal)> onQuit;

private:
    void readSignal();

    QSocketNotifier* notifier_ = nullptr;
    int received_ = 0;
};

} // namespace tandle

#pragma once

#include "tandle/shell/PrivateFolder.h"

#include <QLocalServer>
#include <QObject>
#include <QString>

#include <filesystem>

namespace tandle {

// One running program per history. The lock is the history's own: an flock on its data folder
// (on whatever stands at the folder's place), so every start that reaches the folder, from any
// session and by any path, meets it, and the system drops it when the process ends, however it
// ends; the folder need not be writable. A later start finds it taken and asks the running one,
// through a socket in the user's private folder named after the data folder's device and inode,
// to show its panel.
class SingleInstance : public QObject {
    Q_OBJECT

public:
    // The data folder is made when missing. Without a usable private folder this instance is
    // not reachable by later starts (and says so in the log) but still holds the history.
    SingleInstance(std::filesystem::path dataFolder, PrivateFolder privateFolder,
                   QObject* parent = nullptr);
    ~SingleInstance() override;
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // True when this process now holds the history, and answers later starts; also when the
    // data folder cannot be locked at all (said in the log). False when another process holds it.
    bool claim();
    bool holdsLock() const { return lock_ >= 0; }
    // From a later start: asks the running instance to show its panel; false when none answered
    // within `timeoutMilliseconds`, and soon when no socket stands at its name or none listens
    // there (the running one is of another session), whatever the time allowed.
    bool askRunningToShow(int timeoutMilliseconds = 3000);

    // How long a later start looks for a socket that is not there: the holder of the lock makes
    // its socket just after taking the lock.
    static constexpr int listenAfterLockMilliseconds = 200;

    // The socket's path; empty before claim() or without a private folder.
    QString serverName() const { return serverName_; }

    // What a later start that could not reach the running one tells the user.
    static QString refusal(const std::filesystem::path& dataFolder);

signals:
    void showRequested();

private:
    void listen();
    void answer();

    std::filesystem::path dataFolder_;
    PrivateFolder privateFolder_;
    QString serverName_;
    int lock_ = -1;
    QLocalServer server_;
};

} // namespace tandle

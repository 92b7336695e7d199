#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>

#include <filesystem>
#include <memory>

namespace tandle {

// One running program per user and data folder. The first start holds a lock file and listens on
// a local socket, both named after the user and the folder; a later start finds the lock taken
// and asks the running one, through that socket, to show its panel. The lock lives in the
// user's runtime folder, not in the data folder: a lock a killed run left in a data folder that
// has become read-only could never be taken over.
class SingleInstance : public QObject {
    Q_OBJECT

public:
    explicit SingleInstance(const std::filesystem::path& dataFolder, QObject* parent = nullptr);
    ~SingleInstance() override;

    // True when this process is now the one instance (a lock left by a dead process is taken
    // over); it then answers later starts.
    bool claim();
    // From a later start: asks the running instance to show its panel; false when none answered
    // within `timeoutMilliseconds`.
    bool askRunningToShow(int timeoutMilliseconds = 3000);

    QString serverName() const { return serverName_; }

    // $XDG_RUNTIME_DIR when it names a folder, else the temporary folder.
    static std::filesystem::path lockFolder();

signals:
    void showRequested();

private:
    void answer();

    std::filesystem::path lockPath_;
    QString serverName_;
    std::unique_ptr<QLockFile> lock_;
    QLocalServer server_;
};

} // namespace tandle

#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>

#include <filesystem>
#include <memory>

namespace tandle {

// One running program per user and data folder. The first start holds a lock file in the data
// folder and listens on a local socket named after the user and the folder; a later start finds
// the lock taken and asks the running one, through that socket, to show its panel.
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

#pragma once

#include "support/TempDir.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#include <filesystem>
#include <fstream>

namespace tandle::test {

// A child process that is ended, whatever the test's outcome, when the test leaves.
struct Child : QProcess {
    ~Child() override {
        if (state() != QProcess::NotRunning) {
            terminate();
            if (!waitForFinished(5000))
                kill();
            waitForFinished(5000);
        }
    }
};

#ifdef TANDLE_PROGRAM
// Starts the real program on the test's X server with its data and settings in `home`, past
// onboarding so that its only window is the tray icon.
inline void startTandle(Child& tandle, const TempDir& home) {
    std::filesystem::create_directories(home / "config" / "tandle");
    std::ofstream(home / "config" / "tandle" / "tandle.conf")
        << "[General]\nhasCompletedOnboarding=true\n";
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_DATA_HOME", QString::fromStdString((home / "data").string()));
    environment.insert("XDG_CONFIG_HOME", QString::fromStdString((home / "config").string()));
    environment.insert("QT_QPA_PLATFORM", "xcb");
    tandle.setProcessEnvironment(environment);
    tandle.start(TANDLE_PROGRAM, {});
}
#endif

inline std::filesystem::path historyFile(const TempDir& home) {
    return home / "data" / "tandle" / "history.sqlite3";
}

// Whether a window of the running program exists (its tray icon once a tray has taken it).
inline bool programHasWindow(qint64 pid) {
    QProcess search;
    search.start("xdotool", {"search", "--pid", QString::number(pid)});
    search.waitForFinished(5000);
    return search.exitCode() == 0 && !search.readAllStandardOutput().trimmed().isEmpty();
}

} // namespace tandle::test

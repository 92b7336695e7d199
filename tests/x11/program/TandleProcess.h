#pragma once

#include "support/TempDir.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QSet>
#include <QString>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <functional>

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

// Starts a tray host, 24 high, at the right of the screen's top edge (or of `edge`); with
// `reserve`, as a desktop's panel, it keeps that strip of the screen from other windows. False if
// it did not start.
inline bool startTrayer(Child& trayer, const QString& edge = QStringLiteral("top"),
                        bool reserve = false) {
    QStringList options{"--edge", edge, "--align", "right", "--height", "24"};
    if (reserve)
        options << "--SetDockType"
                << "true"
                << "--SetPartialStrut"
                << "true";
    trayer.start("trayer", options);
    return trayer.waitForStarted();
}

// Puts `text` on the clipboard as another application, through xclip; false if xclip failed.
inline bool copyWithXclip(const TempDir& home, const QString& text) {
    const auto file = home / "copied.txt";
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text.toStdString();
    return QProcess::execute("xclip", {"-selection", "clipboard", "-i",
                                       QString::fromStdString(file.string())}) == 0;
}

inline std::filesystem::path runtimeFolder(const TempDir& home) {
    return home / "runtime";
}

// Changes a start's environment, e.g. to start it as another session would.
using EnvironmentChange = std::function<void(QProcessEnvironment&)>;

#ifdef TANDLE_PROGRAM
// Starts the real program on the test's X server with its data and settings in `home`, past
// onboarding so that its only window is the tray icon.
// `settings` are more lines of the settings file's [General] group; `change` is applied last.
inline void startTandle(Child& tandle, const TempDir& home, const std::string& settings = {},
                        const EnvironmentChange& change = {}) {
    std::filesystem::create_directories(home / "config" / "tandle");
    std::ofstream(home / "config" / "tandle" / "tandle.conf")
        << "[General]\nhasCompletedOnboarding=true\n"
        << settings;
    // The session's runtime folder, private to the user as a login makes it.
    std::filesystem::create_directories(runtimeFolder(home));
    std::filesystem::permissions(runtimeFolder(home), std::filesystem::perms::owner_all);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_DATA_HOME", QString::fromStdString((home / "data").string()));
    environment.insert("XDG_CONFIG_HOME", QString::fromStdString((home / "config").string()));
    environment.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtimeFolder(home).string()));
    environment.insert("QT_QPA_PLATFORM", "xcb");
    if (change)
        change(environment);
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

// The program's mapped windows: the tray icon, and each panel while it shows. A search that
// meets a window going away in the middle gives up with a partial list; since the tray icon is
// always there, an empty or failed answer is asked again.
inline QSet<QString> visibleWindows(qint64 pid) {
    for (int attempt = 0; attempt < 20; ++attempt) {
        QProcess search;
        search.start("xdotool", {"search", "--onlyvisible", "--pid", QString::number(pid)});
        search.waitForFinished(5000);
        QSet<QString> ids;
        for (const QByteArray& line : search.readAllStandardOutput().split('\n'))
            if (!line.trimmed().isEmpty())
                ids.insert(QString::fromLatin1(line.trimmed()));
        if (search.exitCode() == 0 && !ids.isEmpty())
            return ids;
        QTest::qWait(20);
    }
    return {};
}

#ifdef TANDLE_PROGRAM
// The real program running beside a tray host, its data in a temp home: started, its history
// file created and its tray icon docked. Its output goes to the test's own.
struct RunningTandle {
    TempDir home;
    Child trayer;
    Child program;
    std::filesystem::path database = historyFile(home);
    QString failure;      // the step that did not happen, once start() is false
    std::string settings; // more settings lines, e.g. "displayStyle=spotlight\n"
    QString trayEdge = QStringLiteral("top");
    bool trayReservesStrip = false;
    EnvironmentChange environment; // applied to the program's environment
    bool keepOutput = false;       // keep what the program writes for output(), else pass it on

    bool start() {
        if (!startTrayer(trayer, trayEdge, trayReservesStrip))
            return fail("trayer did not start");
        program.setProcessChannelMode(keepOutput ? QProcess::MergedChannels
                                                 : QProcess::ForwardedChannels);
        startTandle(program, home, settings, environment);
        if (!program.waitForStarted())
            return fail("the program did not start");
        if (!QTest::qWaitFor([&] { return std::filesystem::exists(database); }, 20000))
            return fail("no history file within 20 s");
        if (!QTest::qWaitFor([&] { return programHasWindow(program.processId()); }, 20000))
            return fail("no window of the program within 20 s");
        return true;
    }

    qint64 processId() const { return program.processId(); }
    // What the program has written so far (with keepOutput).
    const QString& output() {
        written += QString::fromUtf8(program.readAll());
        return written;
    }
    QProcess::ProcessState state() const { return program.state(); }

private:
    bool fail(const char* step) {
        failure = QString::fromLatin1(step);
        return false;
    }
    QString written;
};
#endif

} // namespace tandle::test

#include "tandle/shell/SingleInstance.h"
#include "support/ImmutableFolder.h"
#include "support/QtTestRegistry.h"
#include "support/TempDir.h"

#include <QSignalSpy>
#include <QTest>

#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>

#include <csignal>
#include <cstring>
#include <fstream>

using namespace tandle;

namespace {

// A history folder and two sessions' private folders, as two logins of one user have.
struct InstanceFolders {
    test::TempDir dir;
    std::filesystem::path history = dir / "data" / "tandle";

    InstanceFolders() { std::filesystem::create_directories(history); }
    PrivateFolder session(const char* name) const { return PrivateFolder::at(dir / name); }
    // The socket's path that a run holding the history uses in session "a".
    std::filesystem::path socketPath() const {
        struct stat info {};
        ::stat(history.c_str(), &info);
        return dir / "a" /
               ("show-" + std::to_string(info.st_dev) + "-" + std::to_string(info.st_ino));
    }
};

// What a killed run leaves: a socket file that nobody listens on any more.
bool leaveDeadSocket(const std::filesystem::path& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return bound;
}

} // namespace

// One running program per history, whatever session starts it and by whatever path.
class SingleInstanceTest : public QObject {
    Q_OBJECT
private slots:
    void historyIsHeldByOneInstanceByAnyPathFromAnySession_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("sameSession");
        QTest::newRow("same path") << "same" << true;
        QTest::newRow("same path, another session") << "same" << false;
        QTest::newRow("through a symbolic link") << "link" << true;
        QTest::newRow("through a symbolic link, another session") << "link" << false;
        QTest::newRow("with dot segments, another session") << "dots" << false;
    }
    void historyIsHeldByOneInstanceByAnyPathFromAnySession() {
        QFETCH(QString, path);
        QFETCH(bool, sameSession);
        InstanceFolders folders;
        std::filesystem::path second = folders.history;
        if (path == "link") {
            std::filesystem::create_directory_symlink(folders.dir / "data",
                                                      folders.dir / "elsewhere");
            second = folders.dir / "elsewhere" / "tandle";
        } else if (path == "dots") {
            second = folders.dir / "data" / "." / ".." / "data" / "tandle";
        }

        auto first = std::make_unique<SingleInstance>(folders.history, folders.session("a"));
        QVERIFY(first->claim());
        QVERIFY(first->holdsLock());
        SingleInstance later(second, folders.session(sameSession ? "a" : "b"));
        QVERIFY(!later.claim());
        QVERIFY(!later.holdsLock());

        // Once the first has ended, the history is free.
        first.reset();
        QVERIFY(later.claim());
        QVERIFY(later.holdsLock());
    }

    void laterStartAsksTheRunningOneToShowAndLeavesItsSocket() {
        InstanceFolders folders;
        SingleInstance running(folders.history, folders.session("a"));
        QVERIFY(running.claim());
        QCOMPARE(running.serverName().toStdString(), folders.socketPath().string());
        QSignalSpy shown(&running, &SingleInstance::showRequested);

        for (int start = 1; start <= 2; ++start) {
            SingleInstance later(folders.history, folders.session("a"));
            QVERIFY(!later.claim());
            QCOMPARE(later.serverName(), running.serverName());
            QVERIFY(later.askRunningToShow());
            QTRY_COMPARE(shown.count(), start);
            QVERIFY(std::filesystem::exists(folders.socketPath()));
        }
    }

    void socketLeftByAKilledRunIsReplaced() {
        InstanceFolders folders;
        QVERIFY(folders.session("a").usable());
        QVERIFY(leaveDeadSocket(folders.socketPath()));
        SingleInstance running(folders.history, folders.session("a"));
        QVERIFY(running.claim());
        QSignalSpy shown(&running, &SingleInstance::showRequested);
        SingleInstance later(folders.history, folders.session("a"));
        QVERIFY(!later.claim());
        QVERIFY(later.askRunningToShow());
        QTRY_COMPARE(shown.count(), 1);
    }

    // A later start that has nothing to reach says so at once: it waits for a running one that
    // is busy, never for a socket that is not there or that nobody listens on.
    void laterStartWithNothingToReachGivesUpAtOnce_data() {
        QTest::addColumn<QString>("place");
        QTest::newRow("no socket: the running one is of another session") << "none";
        QTest::newRow("a socket a killed run left") << "dead";
        QTest::newRow("a file at the socket's place") << "file";
    }
    void laterStartWithNothingToReachGivesUpAtOnce() {
        QFETCH(QString, place);
        InstanceFolders folders;
        SingleInstance running(folders.history, folders.session("b"));
        QVERIFY(running.claim());
        QSignalSpy shown(&running, &SingleInstance::showRequested);
        QVERIFY(folders.session("a").usable());
        if (place == "dead")
            QVERIFY(leaveDeadSocket(folders.socketPath()));
        else if (place == "file")
            std::ofstream(folders.socketPath()) << "not a socket";

        SingleInstance later(folders.history, folders.session("a"));
        QVERIFY(!later.claim());
        QCOMPARE(later.serverName().toStdString(), folders.socketPath().string());
        // An hour allowed: only a start that waited for what is not there would take it.
        QVERIFY(!later.askRunningToShow(60 * 60 * 1000));
        QCOMPARE(shown.count(), 0);
    }

    void lockOfAProcessIsHeldWhileItLivesAndFreedWhenItIsKilled() {
        InstanceFolders folders;
        int ready[2];
        QCOMPARE(::pipe(ready), 0);
        const pid_t holder = ::fork();
        QVERIFY(holder >= 0);
        if (holder == 0) {
            // Only async-signal-safe calls in the child of a threaded process.
            const int fd = ::open(folders.history.c_str(), O_RDONLY);
            if (fd < 0 || ::flock(fd, LOCK_EX) != 0)
                ::_exit(1);
            (void)!::write(ready[1], "x", 1);
            for (;;)
                ::pause();
        }
        ::close(ready[1]);
        char byte = 0;
        const bool holds = ::read(ready[0], &byte, 1) == 1;
        ::close(ready[0]);

        SingleInstance later(folders.history, folders.session("a"));
        const bool claimedWhileItLives = later.claim();
        ::kill(holder, SIGKILL);
        ::waitpid(holder, nullptr, 0);
        QVERIFY(holds);
        QVERIFY(!claimedWhileItLives);
        QVERIFY(later.claim());
    }

    // After a crash the folder may take no file (a full or remounted disk): the lock needs none.
    void readOnlyHistoryFolderIsHeldWithoutAFileInIt() {
        InstanceFolders folders;
        test::ImmutableFolder frozen(folders.history);
        if (!frozen.isSet())
            QSKIP("this file system has no immutable flag");
        SingleInstance running(folders.history, folders.session("a"));
        QVERIFY(running.claim());
        QVERIFY(running.holdsLock());
        SingleInstance later(folders.history, folders.session("b"));
        QVERIFY(!later.claim());
        QVERIFY(std::filesystem::is_empty(folders.history));
    }

    // The history cannot be opened there, yet two programs must not both run on it.
    void fileAtTheFoldersPlaceIsHeldToo() {
        InstanceFolders folders;
        const auto blocked = folders.dir / "blocked";
        std::ofstream(blocked) << "not a folder";
        SingleInstance running(blocked, folders.session("a"));
        QVERIFY(running.claim());
        QVERIFY(running.holdsLock());
        SingleInstance later(blocked, folders.session("a"));
        QVERIFY(!later.claim());
    }

    void withoutAPrivateFolderTheHistoryIsStillHeldButNotReached() {
        InstanceFolders folders;
        const PrivateFolder none{{}, "/tmp/tandle-0 is a symbolic link"};
        SingleInstance running(folders.history, none);
        QVERIFY(running.claim());
        QVERIFY(running.holdsLock());
        QVERIFY(running.serverName().isEmpty());
        SingleInstance later(folders.history, none);
        QVERIFY(!later.claim());
        QVERIFY(!later.askRunningToShow(200));
    }
};

TANDLE_QTEST_GUILESS_MAIN(SingleInstanceTest);
#include "SingleInstanceTest.moc"

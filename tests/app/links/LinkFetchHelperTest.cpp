#include "core/support/Clock.h"
#include "support/QtTestRegistry.h"
#include "tandle/links/LinkDownloadWire.h"
#include "tandle/links/NetworkLinkFetcher.h"
#include "tandle/links/WebMetadataCache.h"

#include "tandle/platform/QtExecutor.h"
#include "tests/app/links/LinkFetchTestOptions.h"
#include "tests/support/LinkFetchWait.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/TempDir.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QMutex>
#include <QTimer>
#include <QtTest>

#include <cerrno>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>

extern char** environ;

using namespace tandle;
using test::LocalHttpServer;
using namespace std::chrono_literals;

namespace {

// The processes this one has started and not yet reaped (a zombie still has its /proc entry).
QList<int> childProcesses() {
    QList<int> children;
    const QString self = QString::number(::getpid());
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString& entry : entries) {
        bool numeric = false;
        entry.toInt(&numeric);
        if (!numeric)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state ppid ...": the name may hold spaces, so count from its end.
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields[1] == self.toLatin1())
            children << entry.toInt();
    }
    return children;
}

// A stand-in helper: a shell script run in its place.
QString helperScript(const test::TempDir& folder, const QByteArray& body) {
    const QString path = QString::fromStdString((folder / "helper.sh").string());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write("#!/bin/sh\n" + body + "\n") < 0)
        return {};
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

struct HelperFixture {
    explicit HelperFixture(NetworkLinkFetcher::Options options)
        : fetcher(executor, std::move(options)) {}

    QObject context;
    QtExecutor executor{&context};
    NetworkLinkFetcher fetcher;

    std::optional<LinkFetchResult> fetchNow(const QString& url) {
        return test::fetchAndWait(fetcher, url);
    }
};

// The helper of this build, run on pipes of the test's own: the test can tell when the helper
// has taken in what was written so far, and write the rest only then.
class HelperRun {
public:
    HelperRun() {
        if (::pipe2(input_, O_CLOEXEC) != 0 || ::pipe2(output_, O_CLOEXEC) != 0 ||
            ::pipe2(errors_, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, input_[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, output_[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, errors_[1], STDERR_FILENO);
        char program[] = TANDLE_LINK_FETCH_HELPER;
        char* arguments[] = {program, nullptr};
        if (::posix_spawn(&pid_, program, &actions, nullptr, arguments, environ) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        closeEnd(input_[0]);
        closeEnd(output_[1]);
        closeEnd(errors_[1]);
        ::fcntl(output_[0], F_SETFL, O_NONBLOCK);
        ::fcntl(errors_[0], F_SETFL, O_NONBLOCK);
    }
    ~HelperRun() {
        closeEnd(input_[1]);
        if (pid_ > 0 && exitStatus_ < 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        closeEnd(output_[0]);
        closeEnd(errors_[0]);
    }
    HelperRun(const HelperRun&) = delete;
    HelperRun& operator=(const HelperRun&) = delete;

    bool started() const { return pid_ > 0; }

    // False when the helper stopped reading; the test goes on, and its end shows why.
    bool write(const QByteArray& bytes) {
        // A helper that has gone must fail the write, not end the test program.
        struct sigaction ignore {
        }, previous{};
        ignore.sa_handler = SIG_IGN;
        ::sigaction(SIGPIPE, &ignore, &previous);
        const char* data = bytes.constData();
        qsizetype left = bytes.size();
        while (left > 0) {
            const ssize_t written = ::write(input_[1], data, std::size_t(left));
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0)
                break;
            data += written;
            left -= written;
        }
        ::sigaction(SIGPIPE, &previous, nullptr);
        return left == 0;
    }
    // Bytes written that the helper has not read yet.
    int unread() const {
        int bytes = -1;
        return ::ioctl(input_[1], FIONREAD, &bytes) == 0 ? bytes : -1;
    }
    void closeInput() { closeEnd(input_[1]); }

    // Takes in what the helper wrote; true once it has ended and said all.
    bool ended() {
        drain(output_[0], answer);
        drain(errors_[0], errors);
        int status = 0;
        if (exitStatus_ < 0 && pid_ > 0 && ::waitpid(pid_, &status, WNOHANG) == pid_)
            exitStatus_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        // Its output ends when the helper does; what it left in the pipes is read here.
        return exitStatus_ >= 0 && drain(output_[0], answer) && drain(errors_[0], errors);
    }
    int exitStatus() const { return exitStatus_; }

    QByteArray answer;
    QByteArray errors;

private:
    static void closeEnd(int& fd) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
    // True at the pipe's end.
    static bool drain(int fd, QByteArray& into) {
        char chunk[64 * 1024];
        for (;;) {
            const ssize_t got = ::read(fd, chunk, sizeof chunk);
            if (got > 0)
                into.append(chunk, got);
            else if (got < 0 && errno == EINTR)
                continue;
            else
                return got == 0;
        }
    }

    int input_[2] = {-1, -1};
    int output_[2] = {-1, -1};
    int errors_[2] = {-1, -1};
    pid_t pid_ = -1;
    int exitStatus_ = -1;
};

QByteArray requestFor(const QString& url) {
    LinkDownloadWire::Arguments arguments;
    arguments.request.url = QUrl(url);
    arguments.request.maxBytes = 64 * 1024;
    arguments.request.deadline = 10s;
    arguments.allowLoopback = true;
    return LinkDownloadWire::encodeRequest(arguments);
}

// Every line the program logs while it lives, from any thread.
class LogCapture {
public:
    LogCapture() {
        lines().clear();
        previous_ = qInstallMessageHandler(keep);
    }
    ~LogCapture() { qInstallMessageHandler(previous_); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    QStringList taken() const {
        const QMutexLocker locker(&mutex());
        return lines();
    }

private:
    static QStringList& lines() {
        static QStringList kept;
        return kept;
    }
    static QMutex& mutex() {
        static QMutex guard;
        return guard;
    }
    static void keep(QtMsgType, const QMessageLogContext&, const QString& line) {
        const QMutexLocker locker(&mutex());
        lines() << line;
    }

    QtMessageHandler previous_ = nullptr;
};

NetworkLinkFetcher::Options withHelper(const QString& program) {
    auto options = test::linkFetchOptions({300ms, 300ms, 300ms, 2000ms}, true);
    options.helperProgram = program;
    return options;
}

} // namespace

// Each download of a link preview runs in a helper process of its own.
class LinkFetchHelperTest : public QObject {
    Q_OBJECT

private slots:
    // libcurl, and the TLS and other libraries it brings, stay out of the program for good.
    void programNeverMapsTheNetworkLibrary() {
        LocalHttpServer server;
        server.route("/", {200, "text/html", "<title>Apart</title>", {}, {}});
        HelperFixture f(test::linkFetchOptions({2s, 2s, 2s, 5s}, true));
        const auto result = f.fetchNow(server.url("/"));
        QVERIFY(result && std::holds_alternative<FetchedLinkMetadata>(*result));
        QCOMPARE(std::get<FetchedLinkMetadata>(*result).title,
                 std::optional<QString>(QStringLiteral("Apart")));
        QFile maps(QStringLiteral("/proc/self/maps"));
        QVERIFY(maps.open(QIODevice::ReadOnly));
        QVERIFY(!maps.readAll().contains("libcurl"));
        QTRY_VERIFY(childProcesses().isEmpty());
    }

    // The helper's address policy answers for links it may not fetch, however malformed.
    void refusedLinkFailsWithThePolicysReason_data() {
        QTest::addColumn<QString>("link");
        QTest::newRow("another scheme") << "ftp://example.com/file";
        QTest::newRow("no valid address") << "http://exa mple.com:99999/";
        QTest::newRow("empty") << "";
    }
    void refusedLinkFailsWithThePolicysReason() {
        QFETCH(QString, link);
        HelperFixture f(test::linkFetchOptions({2s, 2s, 2s, 5s}, false));
        const auto result = f.fetchNow(link);
        QVERIFY(result);
        const auto* failed = std::get_if<LinkFetchFailure>(&*result);
        QVERIFY(failed);
        QCOMPARE(failed->description, QStringLiteral("Only http and https links are fetched."));
    }

    void cancelKillsTheHelperAndNothingAnswers() {
        LocalHttpServer server;
        server.route("/slow", {200, "text/html", {}, {}, LocalHttpServer::Mode::stall});
        HelperFixture f(test::linkFetchOptions({60s, 60s, 60s, 60s}, true));
        bool answered = false;
        const auto ticket =
            f.fetcher.fetch(server.url("/slow"), [&](LinkFetchResult) { answered = true; });
        QTRY_COMPARE(server.requestCount("/slow"), 1);
        QCOMPARE(childProcesses().size(), 1);
        f.fetcher.cancel(ticket);
        // Gone and reaped, without the main thread waiting for it.
        QTRY_VERIFY(childProcesses().isEmpty());
        QVERIFY(!answered);
        QCOMPARE(f.fetcher.runningJobs(), std::size_t(0));
    }

    // What a process was started with is readable by every user of the machine; a link copied
    // to the clipboard is not theirs to read.
    void linkReachesTheHelperOffItsCommandLine() {
        LocalHttpServer server;
        server.route("/private-token", {200, "text/html", "<title>Fine page</title>", {}, {}});
        test::TempDir folder;
        const QString seen = QString::fromStdString((folder / "arguments").string());
        const QString program =
            helperScript(folder, "printf '%s\\n' \"$0\" \"$@\" > '" + seen.toUtf8() + "'\nexec '" +
                                     TANDLE_LINK_FETCH_HELPER + "' \"$@\"");
        QVERIFY(!program.isEmpty());
        HelperFixture f(withHelper(program));
        const auto result = f.fetchNow(server.url("/private-token"));
        QVERIFY(result);
        QVERIFY(std::holds_alternative<FetchedLinkMetadata>(*result));
        QCOMPARE(std::get<FetchedLinkMetadata>(*result).title,
                 std::optional<QString>(QStringLiteral("Fine page")));
        QFile arguments(seen);
        QVERIFY(arguments.open(QIODevice::ReadOnly));
        const QByteArray line = arguments.readAll();
        QVERIFY2(line.contains("helper.sh") && !line.contains("private-token"), line.constData());
    }

    // A pipe gives the helper what has arrived at each read: a request written in two parts,
    // the second only once the helper has read the first, is still read whole.
    void requestWrittenInTwoPartsIsReadWhole_data() {
        QTest::addColumn<int>("linkLength");
        QTest::newRow("short link") << 40;
        QTest::newRow("70,000 characters") << 70'000;
        QTest::newRow("200,000 characters") << 200'000;
    }
    void requestWrittenInTwoPartsIsReadWhole() {
        QFETCH(int, linkLength);
        LocalHttpServer server;
        const QByteArray path = "/page?q=" + QByteArray(linkLength, 'a');
        server.route(path, {200, "text/html", "<title>Whole</title>", {}, {}});
        const QString url = server.url(path);
        const QByteArray request = requestFor(url);
        const qsizetype firstPart = std::min<qsizetype>(request.size() / 2, 32 * 1024);

        HelperRun helper;
        QVERIFY(helper.started());
        QVERIFY(helper.write(request.left(firstPart)));
        QTRY_COMPARE(helper.unread(), 0);
        helper.write(request.mid(firstPart));
        helper.closeInput();
        QTRY_VERIFY_WITH_TIMEOUT(helper.ended(), 20'000);
        QVERIFY2(helper.exitStatus() == 0, helper.errors.constData());
        const std::optional<LinkDownloadResult> answer = LinkDownloadWire::decode(helper.answer);
        QVERIFY(answer);
        QVERIFY2(answer->ok, qPrintable(answer->failure.description));
        QCOMPARE(answer->body, QByteArray("<title>Whole</title>"));
        QCOMPARE(server.requestCount(path), 1);
    }

    // Through the program too, where the request reaches the helper as the pipe takes it. (A
    // page at so long an address is fetched but not read for its title.)
    void longLinkIsFetched() {
        LocalHttpServer server;
        const QByteArray path = "/page?q=" + QByteArray(200'000, 'a');
        server.route(path, {200, "text/html", "<title>Long link</title>", {}, {}});
        HelperFixture f(test::linkFetchOptions({5s, 5s, 5s, 10s}, true));
        const auto result = f.fetchNow(server.url(path));
        QVERIFY(result);
        const auto* failed = std::get_if<LinkFetchFailure>(&*result);
        QVERIFY2(!failed, qPrintable(failed ? failed->description : QString()));
        QCOMPARE(server.requestCount(path), 1);
    }

    // A request past the limit is refused as such, without reading on or fetching anything.
    void requestOverTheLimitIsRefused() {
        LocalHttpServer server;
        const QByteArray path = "/" + QByteArray(LinkDownloadWire::maxRequestBytes, 'a');
        server.route(path, {200, "text/html", "<title>Too long</title>", {}, {}});
        const QByteArray request = requestFor(server.url(path));
        QVERIFY(request.size() > LinkDownloadWire::maxRequestBytes);

        HelperRun helper;
        QVERIFY(helper.started());
        // The helper stops reading past the limit: the write may fail then.
        helper.write(request);
        helper.closeInput();
        QTRY_VERIFY_WITH_TIMEOUT(helper.ended(), 20'000);
        QCOMPARE(helper.exitStatus(), 2);
        QVERIFY2(helper.errors.contains("longer than the 1048576 bytes a request may have"),
                 helper.errors.constData());
        QVERIFY(helper.answer.isEmpty());
        QCOMPARE(server.totalRequests(), 0);
    }

    // A link is what the user copied, a token or anything else in it: the log says what
    // happened, whether the fetch failed in the helper, failed at the server or gave a page,
    // and names neither the link nor the page's title.
    void logSaysWhatHappenedWithoutTheLink_data() {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("logged");
        const QByteArray real = QByteArray("exec '") + TANDLE_LINK_FETCH_HELPER + "' \"$@\"";
        QTest::newRow("helper stops unexpectedly")
            << QByteArray("kill -9 $$") << 200
            << "Link preview failed: The link-fetch helper stopped unexpectedly.";
        QTest::newRow("server refuses")
            << real << 403 << "Link preview failed: The server answered with status 403.";
        QTest::newRow("page fetched")
            << real << 200 << "Link preview fetched (title: yes, icon: no, image: no)";
    }
    void logSaysWhatHappenedWithoutTheLink() {
        QFETCH(QByteArray, script);
        QFETCH(int, status);
        QFETCH(QString, logged);
        LocalHttpServer server;
        const QByteArray path = "/docs/getting-started?token=s3cr3t&user=Zo%C3%AB#part-2";
        server.route("/docs/getting-started?token=s3cr3t&user=Zo%C3%AB",
                     {status, "text/html", "<title>Salaries 2026</title>", {}, {}});
        test::TempDir folder;
        const QString program = helperScript(folder, script);
        QVERIFY(!program.isEmpty());
        // Deadlines of seconds: the page must come, however busy the machine.
        auto options = test::linkFetchOptions({5s, 5s, 5s, 10s}, true);
        options.helperProgram = program;
        HelperFixture f(std::move(options));
        WebMetadataCache cache({f.executor, SystemClock::shared(), f.fetcher, {}});
        const QString url = server.url(path);

        const LogCapture log;
        QEventLoop loop;
        const auto connection = cache.updateTick.changed.connect([&](int) { loop.quit(); });
        cache.fetch(url, false);
        QTimer::singleShot(15s, &loop, &QEventLoop::quit);
        loop.exec();
        QVERIFY(cache.cachedMetadata(url));

        const QStringList lines = log.taken();
        QVERIFY2(lines.join('\n').contains(logged), qPrintable(lines.join('\n')));
        const QUrl address(url);
        for (const QString& line : lines) {
            for (const QString& copied :
                 {address.host(), address.path(), QStringLiteral("getting-started"),
                  QStringLiteral("s3cr3t"), QStringLiteral("Zoë"), QStringLiteral("part-2"),
                  QStringLiteral("Salaries")})
                QVERIFY2(!line.contains(copied), qPrintable(line));
        }
    }

    void helperThatCannotStartFailsTheFetch_data() {
        QTest::addColumn<bool>("present");
        QTest::newRow("missing") << false;
        QTest::newRow("not executable") << true;
    }
    void helperThatCannotStartFailsTheFetch() {
        QFETCH(bool, present);
        test::TempDir folder;
        const QString program = QString::fromStdString((folder / "tandle-link-fetch").string());
        if (present) {
            QFile file(program);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("#!/bin/sh\n");
            file.close();
            QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner));
        }
        HelperFixture f(withHelper(program));
        std::optional<LinkFetchResult> result;
        f.fetcher.fetch(QStringLiteral("http://127.0.0.1:9/"),
                        [&](LinkFetchResult r) { result = std::move(r); });
        QVERIFY(!result); // never from inside fetch()
        QTRY_VERIFY(result.has_value());
        const auto* failed = std::get_if<LinkFetchFailure>(&*result);
        QVERIFY(failed);
        QCOMPARE(failed->kind, LinkFetchFailure::Kind::passing);
        QVERIFY2(failed->description.contains(QStringLiteral("could not start")) &&
                     failed->description.contains(program),
                 qPrintable(failed->description));
    }

    // A helper that dies, fails, answers nonsense, floods or hangs: the preview fails, the
    // program goes on, and no process is left behind.
    void brokenHelperFailsTheFetchCleanly_data() {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<QString>("description");
        const QByteArray real = QByteArray("'") + TANDLE_LINK_FETCH_HELPER + "' \"$@\"";
        QTest::newRow("answer cut short") << real + " | head -c 40"
                                          << "malformed";
        QTest::newRow("body's last byte missing") << real + " | head -c -1"
                                                  << "malformed";
        QTest::newRow("nonsense") << QByteArray("printf 'not an answer'") << "malformed";
        QTest::newRow("killed mid-answer") << real + " | head -c 40; kill -9 $$"
                                           << "stopped unexpectedly";
        QTest::newRow("exit status") << QByteArray("exit 3") << "exit status 3";
        QTest::newRow("endless answer") << QByteArray("exec yes") << "too long";
        QTest::newRow("hangs") << QByteArray("exec sleep 60") << "did not answer in time";
    }
    void brokenHelperFailsTheFetchCleanly() {
        QFETCH(QByteArray, script);
        QFETCH(QString, description);
        LocalHttpServer server;
        server.route("/", {200, "text/html", "<title>Fine page</title>", {}, {}});
        test::TempDir folder;
        const QString program = helperScript(folder, script);
        QVERIFY(!program.isEmpty());
        HelperFixture f(withHelper(program));
        const auto result = f.fetchNow(server.url("/"));
        QVERIFY(result);
        const auto* failed = std::get_if<LinkFetchFailure>(&*result);
        QVERIFY(failed);
        QCOMPARE(failed->kind, LinkFetchFailure::Kind::passing);
        QVERIFY2(failed->description.contains(description), qPrintable(failed->description));
        QTRY_VERIFY(childProcesses().isEmpty());
    }
};

TANDLE_QTEST_GUILESS_MAIN(LinkFetchHelperTest);
#include "LinkFetchHelperTest.moc"

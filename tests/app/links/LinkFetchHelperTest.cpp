#include "support/QtTestRegistry.h"
#include "tandle/links/NetworkLinkFetcher.h"

#include "tandle/platform/QtExecutor.h"
#include "tests/app/links/LinkFetchTestOptions.h"
#include "tests/support/LinkFetchWait.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/TempDir.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTimer>
#include <QtTest>

#include <unistd.h>

#include <optional>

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

#include "support/QtTestRegistry.h"
#include "tandle/links/NetworkLinkFetcher.h"
#include "tandle/platform/QtExecutor.h"
#include "tests/app/links/LinkFetchTestOptions.h"
#include "tests/support/TempDir.h"

#include <QElapsedTimer>
#include <QFile>
#include <QtTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <optional>

using namespace tandle;
using namespace std::chrono_literals;

namespace {

// How long a look-up of any name takes here: the resolver's whole wait for a name server that
// never answers.
constexpr int lookupSeconds = 6;

// A name server on a loopback address of its own that takes queries and never answers, made
// this process's only one through a private /etc/resolv.conf in a mount namespace of its own:
// every look-up then lasts `lookupSeconds`, as behind a slow or lost network.
class SilentNameServer {
public:
    SilentNameServer() {
        // Unshared by this thread alone; the resolver threads curl starts from it inherit it.
        if (::unshare(CLONE_NEWNS) != 0) {
            failure_ = QStringLiteral("cannot unshare the mount namespace (needs root)");
            return;
        }
        // Private first, so the bind below never reaches the machine's own namespace.
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
            failure_ = QStringLiteral("cannot make the mounts private");
            return;
        }
        // An address no other test's server takes.
        const quint32 address = 0x7F350000u | ((::getpid() % 0xFFFE) + 1);
        socket_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in bound{};
        bound.sin_family = AF_INET;
        bound.sin_port = htons(53);
        bound.sin_addr.s_addr = htonl(address);
        if (socket_ < 0 ||
            ::bind(socket_, reinterpret_cast<sockaddr*>(&bound), sizeof bound) != 0) {
            failure_ = QStringLiteral("cannot take port 53 on a loopback address");
            return;
        }
        char text[INET_ADDRSTRLEN] = {};
        ::inet_ntop(AF_INET, &bound.sin_addr, text, sizeof text);
        const QString conf = QString::fromStdString((folder_ / "resolv.conf").string());
        QFile file(conf);
        if (!file.open(QIODevice::WriteOnly) ||
            file.write(QStringLiteral("nameserver %1\noptions timeout:%2 attempts:1\n")
                           .arg(QLatin1String(text))
                           .arg(lookupSeconds)
                           .toLatin1()) < 0) {
            failure_ = QStringLiteral("cannot write the resolver configuration");
            return;
        }
        file.close();
        if (::mount(conf.toLocal8Bit().constData(), "/etc/resolv.conf", nullptr, MS_BIND,
                    nullptr) != 0)
            failure_ = QStringLiteral("cannot bind the resolver configuration");
    }
    ~SilentNameServer() {
        if (socket_ >= 0)
            ::close(socket_);
    }
    SilentNameServer(const SilentNameServer&) = delete;
    SilentNameServer& operator=(const SilentNameServer&) = delete;

    // Why the server could not be set up; empty when it runs.
    const QString& failure() const { return failure_; }

    // Whether a query has come since the last call: a look-up is then under way.
    bool takeQuery() {
        char buffer[512];
        bool any = false;
        while (::recv(socket_, buffer, sizeof buffer, MSG_DONTWAIT) > 0)
            any = true;
        return any;
    }

private:
    test::TempDir folder_;
    int socket_ = -1;
    QString failure_;
};

enum class LookupStop { deadline, cancel, quit };

} // namespace

Q_DECLARE_METATYPE(LookupStop)

// A preview given up while its name is still being looked up must not wait for the look-up:
// that wait would freeze every window of the program.
class SlowNameLookupTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<SilentNameServer> server_;

private slots:
    void initTestCase() {
        server_ = std::make_unique<SilentNameServer>();
        if (!server_->failure().isEmpty())
            QSKIP(qPrintable(server_->failure()));
    }
    void cleanupTestCase() { server_.reset(); }

    void givingUpDuringTheLookupReturnsAtOnce_data() {
        QTest::addColumn<LookupStop>("stop");
        QTest::newRow("page deadline passes") << LookupStop::deadline;
        QTest::newRow("preview cancelled") << LookupStop::cancel;
        QTest::newRow("fetcher ends at quit") << LookupStop::quit;
    }
    void givingUpDuringTheLookupReturnsAtOnce() {
        QFETCH(LookupStop, stop);
        server_->takeQuery();
        QObject context;
        QtExecutor executor(&context);
        const LinkFetchDeadlines deadlines = stop == LookupStop::deadline
                                                 ? LinkFetchDeadlines{300ms, 300ms, 300ms, 2000ms}
                                                 : LinkFetchDeadlines{60s, 60s, 60s, 60s};
        auto fetcher = std::make_unique<NetworkLinkFetcher>(
            executor, test::linkFetchOptions(deadlines, false));
        std::optional<LinkFetchResult> result;
        QElapsedTimer clock;
        clock.start();
        const auto ticket = fetcher->fetch(QStringLiteral("http://preview.slow-name.test/"),
                                           [&](LinkFetchResult r) { result = std::move(r); });
        QVERIFY(QTest::qWaitFor([&] { return server_->takeQuery(); }, 3000));
        switch (stop) {
        case LookupStop::deadline:
            QTRY_VERIFY_WITH_TIMEOUT(result.has_value(), (lookupSeconds + 4) * 1000);
            QVERIFY(std::holds_alternative<LinkFetchFailure>(*result));
            break;
        case LookupStop::cancel:
            clock.restart();
            fetcher->cancel(ticket);
            break;
        case LookupStop::quit:
            clock.restart();
            fetcher.reset();
            break;
        }
        // Well under the look-up's length: the resolver was left to finish on its own.
        QVERIFY2(clock.elapsed() < lookupSeconds * 1000 / 2,
                 qPrintable(QStringLiteral("took %1 ms").arg(clock.elapsed())));
        QVERIFY(stop == LookupStop::deadline || !result);
    }
};

TANDLE_QTEST_GUILESS_MAIN(SlowNameLookupTest);
#include "SlowNameLookupTest.moc"

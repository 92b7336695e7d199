#include "support/ProgramFixture.h"
#include "support/QtTestRegistry.h"

#include <QDir>
#include <QFile>

#include <map>

using namespace tandle::test;

namespace {

struct ThreadSwitches {
    QString name;
    long long switches = 0; // voluntary and involuntary, since the thread began
};

// Every thread of the process, by id, with its context switches so far.
std::map<QString, ThreadSwitches> threadSwitches(qint64 pid) {
    std::map<QString, ThreadSwitches> threads;
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
    for (const QString& id : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        ThreadSwitches thread;
        QFile comm(tasks + "/" + id + "/comm");
        if (comm.open(QIODevice::ReadOnly))
            thread.name = QString::fromUtf8(comm.readAll()).trimmed();
        QFile status(tasks + "/" + id + "/status");
        if (!status.open(QIODevice::ReadOnly))
            continue; // ended meanwhile
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("voluntary_ctxt_switches:") ||
                line.startsWith("nonvoluntary_ctxt_switches:"))
                thread.switches += line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
        threads[id] = thread;
    }
    return threads;
}

} // namespace

// The whole program under a window manager, left alone after a summon: nothing in it runs while
// nothing waits on it. Every thread's context switches over half a minute are counted.
class TandleIdleX11Test : public ProgramFixture {
    Q_OBJECT

public:
    using ProgramFixture::ProgramFixture;

private slots:
    void initTestCase() {
        QVERIFY2(startProgram({{}, {60, 400}, QPoint(5, 790)}), qPrintable(failure_));
    }

    void anIdleProgramSleeps() {
        const qint64 pid = tandle_.processId();
        // A summon and its panel's leaving first: what they start ends with them.
        QVERIFY(xdotool({"key", "ctrl+b"}));
        QTRY_VERIFY_WITH_TIMEOUT(windowInFrontOf(pid).has_value(), patience);
        QVERIFY(xdotool({"key", "Escape", "Escape"}));
        QTRY_VERIFY_WITH_TIMEOUT(!windowInFrontOf(pid).has_value(), patience);
        // Settled: the pool's idle workers have ended (they wait 30 s for more work).
        QTest::qWait(35000);

        const auto before = threadSwitches(pid);
        QTest::qWait(30000);
        const auto after = threadSwitches(pid);
        long long woken = 0;
        QString report;
        for (const auto& [id, thread] : after) {
            const auto earlier = before.find(id);
            const long long switches =
                thread.switches - (earlier == before.end() ? 0 : earlier->second.switches);
            woken += switches;
            if (switches > 0)
                report += QStringLiteral("%1 (%2): %3; ").arg(thread.name, id).arg(switches);
        }
        for (const auto& [id, thread] : before)
            if (after.count(id) == 0) {
                ++woken; // it ended meanwhile
                report += QStringLiteral("%1 (%2) ended; ").arg(thread.name, id);
            }
        qInfo("Context switches in 30 s: %lld. %s", woken, qPrintable(report));
        QVERIFY2(woken <= 5, qPrintable(report));
    }
};

static int runTandleIdleX11Test(int argc, char** argv) {
    return runUnderWindowManager<TandleIdleX11Test>(argc, argv);
}

TANDLE_TEST_MAIN(TandleIdleX11Test, runTandleIdleX11Test);

#include "TandleIdleX11Test.moc"

/*
 * Checks how the kernel's memory pressure stall text becomes a pressure level, and how a source
 * starts with and without that information. The parsing is tested on made-up text through a static
 * function, so these rows need no kernel support. Only the last test touches the real system, and
 * it is skipped where the pressure file is absent.
 */
#include "tandle/system/MemoryPressurePSI.h"
#include "support/QtTestRegistry.h"

#include <QFileInfo>
#include <QtTest>

using namespace tandle;

class MemoryPressurePSITest : public QObject {
    Q_OBJECT

private slots:
    void systemWithoutPressureInformationReportsNoSignal() {
        MemoryPressurePSI source(QStringLiteral("/nonexistent/pressure/memory"));
        int events = 0;
        QVERIFY(!source.start([&](MemoryPressureLevel) { ++events; }));
        QCOMPARE(events, 0);
    }

    // Real pressure only: a busy machine with memory to spare shows a few percent of stalls now
    // and then, far from a warning.
    void levelFollowsTheTenSecondAverages_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("level"); // -1: none
        // Varies just the two avg10 figures; the longer averages and totals stay the same, so they
        // cannot account for a different level.
        const auto file = [](const char* some, const char* full) {
            return QByteArray("some avg10=") + some + " avg60=3.10 avg300=1.02 total=81234567\n" +
                   "full avg10=" + full + " avg60=0.80 avg300=0.31 total=21234567\n";
        };
        const int none = -1;
        const int warning = int(MemoryPressureLevel::warning);
        const int critical = int(MemoryPressureLevel::critical);
        QTest::newRow("idle") << file("0.00", "0.00") << none;
        QTest::newRow("busy, memory to spare") << file("11.52", "4.73") << none;
        QTest::newRow("just under a warning") << file("19.99", "9.00") << none;
        // The bound is inclusive: 20.00 on the "some" line is a warning while 19.99 is not, with
        // the "full" figure at 9.00 in both rows.
        QTest::newRow("warning") << file("20.00", "9.00") << warning;
        QTest::newRow("thrashing") << file("46.80", "12.30") << warning;
        QTest::newRow("critical") << file("71.00", "20.00") << critical;
        QTest::newRow("a kernel without the full line")
            << QByteArray("some avg10=35.00 avg60=20.00 avg300=5.00 total=1\n") << warning;
        QTest::newRow("no pressure file") << QByteArray("no such thing\n") << none;
        QTest::newRow("empty") << QByteArray() << none;
    }
    void levelFollowsTheTenSecondAverages() {
        QFETCH(QByteArray, file);
        QFETCH(int, level);
        // The result is empty when there is no level to report, which the table writes as -1.
        const auto said = MemoryPressurePSI::levelOf(file);
        QCOMPARE(said ? int(*said) : -1, level);
    }

    void kernelAcceptsTheTriggers() {
        if (!QFileInfo::exists(QStringLiteral("/proc/pressure/memory")))
            QSKIP("this kernel has no pressure stall information");
        MemoryPressurePSI source;
        // Success here means that the source could be started on this machine; no event is
        // awaited.
        QVERIFY(source.start([](MemoryPressureLevel) {}));
    }
};

TANDLE_QTEST_GUILESS_MAIN(MemoryPressurePSITest);
#include "MemoryPressurePSITest.moc"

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

    void kernelAcceptsTheTriggers() {
        if (!QFileInfo::exists(QStringLiteral("/proc/pressure/memory")))
            QSKIP("this kernel has no pressure stall information");
        MemoryPressurePSI source;
        QVERIFY(source.start([](MemoryPressureLevel) {}));
    }
};

TANDLE_QTEST_GUILESS_MAIN(MemoryPressurePSITest);
#include "MemoryPressurePSITest.moc"

#include "MonitorFixture.h"
#include "support/QtTestRegistry.h"

#include <QApplication>
#include <QTest>

using namespace tandle;
using namespace tandle::test;

namespace {

// A monitor over a clipboard that announces its changes.
struct NoticeFixture : MonitorFixture {
    NoticeFixture() {
        clipboard.reports = true;
        makeMonitor();
        monitor->start();
    }
    std::optional<std::string> newest() const {
        return store.items.get().empty() ? std::nullopt : store.items.get().front().text;
    }
    // Enough quiet polls for the loop to rest.
    void settle() {
        for (int i = 0; i < ClipboardMonitor::quietPollsBeforeRest; ++i)
            poll();
    }
};

} // namespace

// The poll driven by change notices: it sleeps while nothing changes, yet records exactly what
// the plain poll records.
class ClipboardMonitorNoticeTest : public QObject {
    Q_OBJECT

private slots:
    void idleMonitorSchedulesNothing() {
        NoticeFixture f;
        QVERIFY(!f.monitor->isPolling());
        QCOMPARE(f.executor.pendingDelayed(), std::size_t(0));
        f.executor.advance(3600);
        QVERIFY(f.clipboard.readTimeouts.empty());
    }

    void burstWithinHalfASecondIsRecordedOnceAsItsLastCopy() {
        NoticeFixture f;
        f.clipboard.simulateCopy(MonitorFixture::text("one"));
        f.executor.advance(0.2);
        f.clipboard.simulateCopy(MonitorFixture::text("two"));
        f.executor.advance(0.2);
        f.clipboard.simulateCopy(MonitorFixture::text("three · ثلاثة · 🌱"));
        f.executor.advance(0.1);
        f.clipboard.answerReads();
        f.executor.drain();
        QCOMPARE(f.store.items.get().size(), std::size_t(1));
        QCOMPARE(f.newest(), std::optional<std::string>("three · ثلاثة · 🌱"));
    }

    void loopRestsAfterQuietPollsAndACopyAfterALongIdleIsRecorded() {
        NoticeFixture f;
        f.clipboard.simulateCopy(MonitorFixture::text("first"));
        f.poll();
        QVERIFY(f.monitor->isPolling());
        f.settle();
        QVERIFY(!f.monitor->isPolling());
        QCOMPARE(f.executor.pendingDelayed(), std::size_t(0));
        f.executor.advance(24 * 3600);
        f.clipboard.simulateCopy(MonitorFixture::text("after a day"));
        QVERIFY(f.monitor->isPolling());
        f.executor.advance(0.49);
        QCOMPARE(f.clipboard.pendingReads(), std::size_t(0)); // the cadence stays 0.5 s
        f.poll();
        QCOMPARE(f.store.items.get().size(), std::size_t(2));
        QCOMPARE(f.newest(), std::optional<std::string>("after a day"));
    }

    void copyDuringAQuietStretchKeepsTheLoopAwake() {
        NoticeFixture f;
        f.clipboard.simulateCopy(MonitorFixture::text("a"));
        f.poll();
        for (int i = 0; i + 2 < ClipboardMonitor::quietPollsBeforeRest; ++i)
            f.poll();
        QVERIFY(f.monitor->isPolling());
        f.clipboard.simulateCopy(MonitorFixture::text("b"));
        QCOMPARE(f.executor.pendingDelayed(), std::size_t(1)); // no second loop
        f.poll();
        QVERIFY(f.monitor->isPolling());
        QCOMPARE(f.newest(), std::optional<std::string>("b"));
    }

    void copyWhileAReadIsPendingIsRecordedOnceTheReadEnds() {
        NoticeFixture f;
        f.clipboard.simulateCopy(MonitorFixture::text("slow"));
        f.executor.advance(0.5);
        f.clipboard.simulateCopy(MonitorFixture::text("meanwhile"));
        f.executor.advance(10); // the owner has not answered: no new read, no rest
        QCOMPARE(f.clipboard.pendingReads(), std::size_t(1));
        QVERIFY(f.monitor->isPolling());
        f.clipboard.answerReads();
        f.executor.drain();
        f.clipboard.simulateCopy(MonitorFixture::text("later"));
        f.poll();
        QCOMPARE(f.newest(), std::optional<std::string>("later"));
    }

    void ownWriteWakesTheLoopButIsNotRecorded() {
        NoticeFixture f;
        ClipboardWrite item;
        item.text = QStringLiteral("ours");
        f.clipboard.write(item);
        f.monitor->syncAfterOwnWrite();
        f.clipboard.answerReads();
        f.settle();
        QVERIFY(f.store.items.get().empty());
        QVERIFY(!f.monitor->isPolling());
    }

    void changeBeforeStartIsExamined() {
        MonitorFixture f;
        f.clipboard.reports = true;
        f.makeMonitor();
        f.clipboard.simulateCopy(MonitorFixture::text("before start"));
        f.monitor->start();
        f.poll();
        QCOMPARE(f.store.items.get().size(), std::size_t(1));
    }

    void clipboardWithoutNoticesIsPolledForever() {
        MonitorFixture f;
        f.monitor->start();
        f.executor.advance(3600);
        QVERIFY(f.monitor->isPolling());
        QCOMPARE(f.executor.pendingDelayed(), std::size_t(1));
    }
};

TANDLE_QTEST_MAIN(ClipboardMonitorNoticeTest);

#include "ClipboardMonitorNoticeTest.moc"

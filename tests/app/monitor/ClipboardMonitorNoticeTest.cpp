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
    // The texts of the history, newest first.
    std::vector<std::string> texts() const {
        std::vector<std::string> all;
        for (const auto& item : store.items.get())
            all.push_back(item.text.value_or(""));
        return all;
    }
    // Enough quiet polls for the loop to rest.
    void settle() {
        for (int i = 0; i < ClipboardMonitor::quietPollsBeforeRest; ++i)
            poll();
    }
};

} // namespace

// A clipboard that announces its changes: each change is examined on its notice, the poll wakes
// with it and sleeps again while nothing changes, and notice and poll never read one change
// twice.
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

    // Copies each replaced a tenth of a second later, long before the first poll.
    void eachCopyOfAQuickSuccessionIsReadOnItsNotice() {
        NoticeFixture f;
        for (const char* copy : {"one", "two", "three · ثلاثة · 🌱"}) {
            f.clipboard.simulateCopy(MonitorFixture::text(QString::fromUtf8(copy)));
            f.executor.drain();
            QCOMPARE(f.clipboard.answerReads(), std::size_t(1));
            f.executor.advance(0.1);
        }
        QCOMPARE(f.texts(), (std::vector<std::string>{"three · ثلاثة · 🌱", "two", "one"}));
        QCOMPARE(f.previews.size(), std::size_t(3));
    }

    // The same copy is told of twice: the second time it is not taken, not even once its row
    // has been edited (no equal row is left to find then). A later copy of the same text by a
    // new taking of the clipboard is a copy of its own.
    void copyToldOfTwiceIsRecordedOnceEvenAfterItsRowWasEdited() {
        NoticeFixture f;
        ClipboardContents copied = MonitorFixture::text(QStringLiteral("the copied text · 原文"));
        copied.ownership = 7;
        f.clipboard.simulateCopy(copied);
        f.executor.drain();
        QCOMPARE(f.clipboard.answerReads(), std::size_t(1));
        f.executor.drain();
        QCOMPARE(f.texts(), std::vector<std::string>{"the copied text · 原文"});
        f.store.updateText(f.store.items.get().front(), "edited · מעודכן");
        f.executor.drain();

        f.clipboard.simulateRepeatedNotice();
        f.executor.drain();
        QCOMPARE(f.clipboard.answerReads(), std::size_t(1));
        f.executor.drain();
        QCOMPARE(f.texts(), std::vector<std::string>{"edited · מעודכן"});

        copied.ownership = 8;
        f.clipboard.simulateCopy(copied);
        f.executor.drain();
        QCOMPARE(f.clipboard.answerReads(), std::size_t(1));
        f.executor.drain();
        QCOMPARE(f.texts(),
                 (std::vector<std::string>{"the copied text · 原文", "edited · מעודכן"}));
    }

    // The notice's reading is still out when the poll looks: the poll leaves the change to it,
    // and later polls find it seen.
    void changeReadOnItsNoticeIsNotReadAgainByThePoll() {
        NoticeFixture f;
        f.clipboard.simulateCopy(MonitorFixture::text("read once"));
        f.executor.drain();
        QCOMPARE(f.clipboard.pendingReads(), std::size_t(1));
        f.executor.advance(ClipboardMonitor::pollInterval);
        QCOMPARE(f.clipboard.answerReads(), std::size_t(1));
        f.executor.drain();
        f.settle();
        QVERIFY(!f.monitor->isPolling());
        QCOMPARE(f.clipboard.readTimeouts.size(), std::size_t(1));
        QCOMPARE(f.texts(), std::vector<std::string>{"read once"});
        QCOMPARE(f.previews.size(), std::size_t(1));
    }

    // What was read across a change may mix two copies (a plain copy's types, a password's
    // text): it is not examined, and the change that overtook it is read as soon as the reading
    // ends, not at the next poll, and judged by its own types.
    void copyThatOvertakesAReadingIsReadAsSoonAsItEnds() {
        NoticeFixture f;
        f.clipboard.simulateCopy(MonitorFixture::text("plain words"));
        f.executor.drain();
        f.clipboard.simulateCopy(
            MonitorFixture::text("hunter2", {"UTF8_STRING", "org.nspasteboard.ConcealedType"}));
        f.executor.drain();
        QCOMPARE(f.clipboard.pendingReads(), std::size_t(1)); // one reading at a time
        f.clipboard.answerReads();                            // overtaken
        f.executor.drain();
        QVERIFY(f.previews.empty());
        QCOMPARE(f.clipboard.answerReads(), std::size_t(1));
        f.executor.drain();
        QCOMPARE(f.executor.now(), 0.0);
        QCOMPARE(f.previews, std::vector<PasteboardPreview>{PasteboardPreview::other()});
        QVERIFY(f.store.items.get().empty());
        QCOMPARE(f.clipboard.readTimeouts.size(), std::size_t(2));
    }

    void loopRestsAfterQuietPollsAndACopyAfterALongIdleIsReadAtOnce() {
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
        f.executor.drain();
        QCOMPARE(f.clipboard.answerReads(), std::size_t(1));
        f.executor.drain();
        QCOMPARE(f.texts(), (std::vector<std::string>{"after a day", "first"}));
        // The poll woken with it keeps its cadence, and finds the change seen. Beside it, the
        // history's writer waits to fold the copy's log once it has been idle a while.
        QCOMPARE(f.executor.pendingDelayed(), std::size_t(2));
        f.poll();
        QCOMPARE(f.clipboard.readTimeouts.size(), std::size_t(2));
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

    // An owner that takes its time holds up no later copy for longer than its reading lasts.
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
        QCOMPARE(f.clipboard.answerReads(), std::size_t(1));
        f.executor.drain();
        QCOMPARE(f.texts(), std::vector<std::string>{"meanwhile"});
        f.clipboard.simulateCopy(MonitorFixture::text("later"));
        f.poll();
        QCOMPARE(f.texts(), (std::vector<std::string>{"later", "meanwhile"}));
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

/*
 * Tests the monitor that moves a paste stack on after the user's own Ctrl+V. Key presses come from
 * a fake watcher, and an accepted one leads to an advance a moment later on the executor. start()
 * either listens at once or, without trust, waits and polls until trust comes, the stack ends or
 * stop() is called. The tests follow those states through state(), the log lines, the toasts and
 * the watcher's call count.
 */
#include "tandle/system/PasteQueueMonitor.h"
#include "core/support/Log.h"
#include "core/support/ManualExecutor.h"
#include "support/FakeAccessibilityTrust.h"
#include "support/FakeKeyWatcher.h"
#include "support/QtTestRegistry.h"
#include "tandle/platform/KeyCode.h"
#include "tandle/system/AccessibilityAccess.h"

#include <QTest>

using namespace tandle;
using State = PasteQueueMonitor::State;

class PasteQueueMonitorTest : public QObject {
    Q_OBJECT

    struct Fixture {
        test::FakeKeyWatcher watcher;
        test::FakeAccessibilityTrust trust;
        ManualExecutor executor;
        // access and monitor take references to the members above them, so this order matters:
        // what they use is built first and destroyed last.
        AccessibilityAccess access{trust, executor};
        PasteQueueMonitor monitor{watcher, trust, executor, access};
        bool stackActive = true;
        int advances = 0;
        QStringList toasts;
        QStringList logs;
        Log::Sink previousSink =
            Log::setSink([this](LogLevel, std::string_view category, std::string_view message) {
                // AccessibilityAccess logs under its own category, and letting those lines in
                // would upset the counts and comparisons on logs.
                if (category == "PasteQueue")
                    logs << QString::fromUtf8(message.data(), qsizetype(message.size()));
            });

        explicit Fixture(bool trusted = true) {
            trust.trusted = trusted;
            // access was built before trust got its value, so it has to look again to agree with
            // the fixture's argument.
            access.refresh();
            monitor.stackIsActive = [this] { return stackActive; };
            monitor.advance = [this] { ++advances; };
            monitor.showToast = [this](const QString& text, double seconds) {
                // The duration is appended to the text, so one string comparison covers both: a
                // toast shown for 3 seconds ends in " 3".
                toasts << text + " " + QString::number(seconds);
            };
        }
        ~Fixture() { Log::setSink(previousSink); }
    };

private slots:
    void onlyCtrlVAdvancesAfterTheDelay_data() {
        QTest::addColumn<uint>("keyCode");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("advances");
        QTest::newRow("Ctrl+V") << keycode::v << int(Qt::ControlModifier) << 1;
        // The keypad flag is ignored, while any of Shift, Alt or Super added to Ctrl makes it a
        // different shortcut that must not advance.
        QTest::newRow("Ctrl+V on the keypad flag")
            << keycode::v << int(Qt::ControlModifier | Qt::KeypadModifier) << 1;
        QTest::newRow("Shift+Ctrl+V")
            << keycode::v << int(Qt::ControlModifier | Qt::ShiftModifier) << 0;
        QTest::newRow("Alt+Ctrl+V")
            << keycode::v << int(Qt::ControlModifier | Qt::AltModifier) << 0;
        QTest::newRow("Super+Ctrl+V")
            << keycode::v << int(Qt::ControlModifier | Qt::MetaModifier) << 0;
        QTest::newRow("V alone") << keycode::v << 0 << 0;
        QTest::newRow("Ctrl+C") << 8u << int(Qt::ControlModifier) << 0;
        QTest::newRow("unknown key") << keycode::unknown << int(Qt::ControlModifier) << 0;
    }
    void onlyCtrlVAdvancesAfterTheDelay() {
        QFETCH(uint, keyCode);
        QFETCH(int, modifiers);
        QFETCH(int, advances);
        Fixture f;
        QVERIFY(f.monitor.start());
        f.watcher.type(keyCode, Qt::KeyboardModifiers::fromInt(modifiers));
        // Still nothing at 0.05 seconds and done by 0.06, which pins the delay between the two.
        // Rows expecting 0 go through the same steps, so a late advance would be caught as well.
        f.executor.advance(0.05);
        QCOMPARE(f.advances, 0);
        f.executor.advance(0.01);
        QCOMPARE(f.advances, advances);
    }

    void twoQuickPastesGiveTwoAdvances() {
        Fixture f;
        f.monitor.start();
        f.watcher.type(keycode::v, Qt::ControlModifier);
        // The second press arrives while the first delay is running. It neither restarts nor
        // replaces it, so each paste gets its own advance.
        f.watcher.type(keycode::v, Qt::ControlModifier);
        f.executor.advance(0.06);
        QCOMPARE(f.advances, 2);
    }

    void anAdvanceNeverStartsInsideAnother() {
        Fixture f;
        f.monitor.start();
        // The callback itself types Ctrl+V and lets the delay run out before it returns. Were the
        // inner advance let in, it would do the same again and never end; it is skipped, and the
        // count stays at 1.
        f.monitor.advance = [&] {
            ++f.advances;
            f.watcher.type(keycode::v, Qt::ControlModifier);
            f.executor.advance(0.06); // a paste landing while this advance still runs
        };
        f.watcher.type(keycode::v, Qt::ControlModifier);
        f.executor.advance(0.06);
        QCOMPARE(f.advances, 1);
    }

    void ourOwnSynthesisedPasteDoesNotAdvance() {
        Fixture f;
        f.monitor.start();
        // Only one press is marked to be ignored. Of the two identical ones that follow, the first
        // is swallowed and the second advances.
        f.watcher.ignoreNextPress(keycode::v);
        f.watcher.type(keycode::v, Qt::ControlModifier);
        f.watcher.type(keycode::v, Qt::ControlModifier);
        f.executor.advance(0.06);
        QCOMPARE(f.advances, 1);
    }

    void startWhileListeningAndStopWhileIdleChangeNothing() {
        Fixture f;
        QCOMPARE(f.monitor.state(), State::idle);
        f.monitor.stop();
        QVERIFY(f.logs.isEmpty());
        QVERIFY(f.monitor.start());
        // A start while listening reports success but leaves the watcher alone, hence one call and
        // one log line for two starts.
        QVERIFY(f.monitor.start());
        QCOMPARE(f.watcher.startCalls, 1);
        QCOMPARE(f.logs, QStringList{"PasteQueueMonitor started listening for Ctrl+V"});
        f.monitor.stop();
        QCOMPARE(f.monitor.state(), State::idle);
        QVERIFY(!f.watcher.listening);
        QCOMPARE(f.logs.last(), "PasteQueueMonitor stopped");
        f.watcher.listening = true; // a stray key after stopping reaches nobody
        f.watcher.type(keycode::v, Qt::ControlModifier);
        f.executor.advance(1);
        QCOMPARE(f.advances, 0);
    }

    void untrustedStartWaitsThenListensWithAToastWhenTrustComes() {
        Fixture f(false);
        // false means not listening yet, not that the monitor gave up: it is now waiting and will
        // start by itself.
        QVERIFY(!f.monitor.start());
        QCOMPARE(f.monitor.state(), State::waitingForTrust);
        QCOMPARE(f.logs, QStringList{"PasteQueueMonitor waiting for accessibility permission "
                                     "to create CGEventTap"});
        QVERIFY(!f.monitor.start()); // each further start logs again, one poll runs
        QCOMPARE(f.logs.size(), 2);
        f.executor.advance(0.4);
        QCOMPARE(f.monitor.state(), State::waitingForTrust);

        f.trust.trusted = true;
        // Time goes from 0.4 to 0.8 seconds, so the monitor's next poll falls due and so does the
        // half-second check of access.
        f.executor.advance(0.4);
        QCOMPARE(f.monitor.state(), State::listening);
        QVERIFY(f.access.isGranted.get());
        QCOMPARE(f.toasts, QStringList{"Accessibility granted · Ctrl+V auto-advance active 3"});
        f.watcher.type(keycode::v, Qt::ControlModifier);
        f.executor.advance(0.06);
        QCOMPARE(f.advances, 1);
    }

    void trustWithoutKeyEventsKeepsWaitingWithoutAToast() {
        Fixture f(false);
        // Trust alone is not enough: the watcher must also be able to start. The failed try adds a
        // second log line and the monitor stays in the waiting state, so the toast cannot claim
        // something that does not work.
        f.watcher.available = false;
        f.monitor.start();
        f.trust.trusted = true;
        f.executor.advance(0.4);
        QCOMPARE(f.monitor.state(), State::waitingForTrust);
        QVERIFY(f.toasts.isEmpty());
        QCOMPARE(f.logs.size(), 2);
    }

    void stackEndingWhileWaitingStopsThePoll() {
        Fixture f(false);
        f.monitor.start();
        f.stackActive = false;
        f.trust.trusted = true;
        f.executor.advance(0.4);
        QCOMPARE(f.monitor.state(), State::idle);
        // Trust is there by now, yet the watcher was never asked, so the ended stack is what
        // decides. The count of 0 also shows that the untrusted start() did not reach the watcher.
        QCOMPARE(f.watcher.startCalls, 0);
        QVERIFY(f.toasts.isEmpty());
        // Two more seconds cover five polls of 0.4, so a poll still alive would show up in the
        // count.
        f.executor.advance(2);
        QCOMPARE(f.watcher.startCalls, 0);
    }

    void stopWhileWaitingEndsThePoll() {
        Fixture f(false);
        f.monitor.start();
        // stop() has to end the poll as well as the state; otherwise the trust set below would
        // bring the monitor back. Unlike a stop while listening, this one logs nothing.
        f.monitor.stop();
        QCOMPARE(f.monitor.state(), State::idle);
        f.trust.trusted = true;
        f.executor.advance(2);
        QCOMPARE(f.monitor.state(), State::idle);
        QCOMPARE(f.logs.size(), 1); // only the waiting line
    }
};

TANDLE_QTEST_GUILESS_MAIN(PasteQueueMonitorTest);
#include "PasteQueueMonitorTest.moc"

#include "support/ProgramFixture.h"
#include "support/QtTestRegistry.h"
#include "x11/program/TkPasteTarget.h"

#include <QElapsedTimer>

#include <algorithm>
#include <fstream>
#include <signal.h>
#include <string>

using namespace tandle::test;

namespace {

// The state letter of a process, as /proc tells it ('T' once stopped).
char processState(qint64 pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    const auto end = line.rfind(')');
    return end == std::string::npos || end + 2 >= line.size() ? '?' : line[end + 2];
}

} // namespace

// The whole program under a window manager, a Tk text window in front: a stopped program (a
// shell's Ctrl+Z, a debugger) takes at most the summon chord's own press; the letters typed
// after it reach the window in front at once, and once the program goes on, that press is past:
// no panel comes up late to take the keys typed next, and the keyboard works as before.
class TandleStoppedKeysX11Test : public ProgramFixture {
    Q_OBJECT
    TkPasteTarget tk_;

public:
    using ProgramFixture::ProgramFixture;

private slots:
    void initTestCase() {
        QVERIFY2(TkPasteTarget::wishIsInstalled(), "Tk's wish is not installed");
        QVERIFY2(startProgram({{}, {60, 400}, QPoint(5, 790)}), qPrintable(failure_));
        QVERIFY(tk_.start(tandle_.home.path(), patience));
    }
    void cleanup() { ::kill(pid_t(tandle_.processId()), SIGCONT); }

    void lettersAfterTheSummonKeyReachTheWindowWhileTheProgramIsStopped() {
        QVERIFY(tk_.activate(patience));
        const qint64 pid = tandle_.processId();
        QCOMPARE(::kill(pid_t(pid), SIGSTOP), 0);
        QTRY_COMPARE(processState(pid), 'T');

        QVERIFY(xdotool({"key", "ctrl+b", "type", "abc"}));
        QElapsedTimer typed;
        typed.start();
        QVERIFY2(tk_.says("chars 3", 1000), tk_.said().constData());
        QVERIFY(typed.elapsed() <= 1000);
        const auto stopped = tk_.contents(patience);
        QVERIFY(stopped);
        QCOMPARE(QString::fromStdString(*stopped), QStringLiteral("abc"));
        QVERIFY(tk_.clear(patience));

        // Going on a second after the press, the program reads the press it missed, whose
        // letters went to the window: it opens nothing, and the next letters reach the window.
        QTest::qWait(int(std::max<qint64>(0, 1000 - typed.elapsed())));
        QCOMPARE(::kill(pid_t(pid), SIGCONT), 0);
        QElapsedTimer goingOn;
        goingOn.start();
        while (goingOn.elapsed() < 4000) {
            QVERIFY(!windowInFrontOf(pid).has_value());
            QTest::qWait(100);
        }
        QVERIFY(tk_.activate(patience));
        QVERIFY(xdotool({"type", "d"}));
        QVERIFY2(tk_.says("chars 1", patience), tk_.said().constData());
        const auto contents = tk_.contents(patience);
        QVERIFY(contents);
        QCOMPARE(QString::fromStdString(*contents), QStringLiteral("d"));
        // The summon works as before.
        QVERIFY(xdotool({"key", "ctrl+b"}));
        QTRY_VERIFY_WITH_TIMEOUT(windowInFrontOf(pid).has_value(), patience);
        QVERIFY(xdotool({"key", "Escape", "Escape"}));
        QTRY_VERIFY_WITH_TIMEOUT(!windowInFrontOf(pid).has_value(), patience);
    }
};

static int runTandleStoppedKeysX11Test(int argc, char** argv) {
    return runUnderWindowManager<TandleStoppedKeysX11Test>(argc, argv);
}

TANDLE_TEST_MAIN(TandleStoppedKeysX11Test, runTandleStoppedKeysX11Test);

#include "TandleStoppedKeysX11Test.moc"

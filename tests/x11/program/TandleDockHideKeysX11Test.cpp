#include "support/ProgramFixture.h"
#include "support/QtTestRegistry.h"
#include "x11/program/TkPasteTarget.h"

#include <signal.h>

// Xlib after Qt: its macros clash with Qt's names.
#include "x11/program/KeyboardTypist.h"

using namespace tandle::test;

namespace {

// Off every window: a key the window system sends "to the pointer" reaches no one here.
const QPoint offTheWindows{700, 720};

} // namespace

// The whole program under a window manager with the side dock, a Tk text window behind it: a
// query typed, Escape (it clears the query, the dock stays), then the summon shortcut and a word
// at once. The shortcut hides the dock, and the word reaches the window behind whole, in order,
// however late the focus comes back to it; nothing stays in the dock for its next showing.
class TandleDockHideKeysX11Test : public ProgramFixture {
    Q_OBJECT
    TkPasteTarget tk_;

public:
    using ProgramFixture::ProgramFixture;

private slots:
    void initTestCase() {
        QVERIFY2(TkPasteTarget::wishIsInstalled(), "Tk's wish is not installed");
        QVERIFY2(startProgram({"displayStyle=sidePanel\n", {60, 400}, offTheWindows}),
                 qPrintable(failure_));
        QVERIFY2(copyAndAwait({QStringLiteral("kiwi fruit"), QStringLiteral("banana")}),
                 qPrintable(failure_));
        QVERIFY(tk_.start(tandle_.home.path(), patience));
    }
    void cleanup() { ::kill(pid_t(desktop_.windowManagerProcessId()), SIGCONT); }
    void cleanupTestCase() { QCOMPARE(tandle_.state(), QProcess::Running); }

    void theWordAfterTheShortcutReachesTheWindowBehind_data() {
        QTest::addColumn<int>("managerStall"); // ms the window manager stands still, from the chord
        QTest::newRow("as typed") << 0;
        // The focus comes back to the window only once the manager goes on: the keys wait.
        QTest::newRow("the window manager late") << 400;
    }
    void theWordAfterTheShortcutReachesTheWindowBehind() {
        QFETCH(int, managerStall);
        QVERIFY(tk_.activate(patience));
        QVERIFY(tk_.clear(patience));
        QVERIFY(xdotool({"key", "ctrl+b"}));
        QTRY_VERIFY_WITH_TIMEOUT(windowInFrontOf(tandle_.processId()).has_value(), patience);

        const pid_t manager = pid_t(desktop_.windowManagerProcessId());
        QVERIFY(manager > 0);
        if (managerStall > 0)
            QCOMPARE(::kill(manager, SIGSTOP), 0);
        // As a person types: 12 ms between keys, 30 ms between letters.
        const QList<KeyStep> escape{{"Escape", KeyStep::tap, 30}};
        const bool typed = typeLikeAKeyboard(
            taps("ma", 0, 30) + escape + summonChord(12, 12) + taps("kiwi", 12, 30), patience);
        if (managerStall > 0) {
            QTest::qWait(managerStall);
            QCOMPARE(::kill(manager, SIGCONT), 0);
        }
        QVERIFY(typed);
        QVERIFY2(tk_.says("chars 4", patience), tk_.said().constData());
        const auto behind = tk_.contents(patience);
        QVERIFY(behind);
        QCOMPARE(QString::fromStdString(*behind), QStringLiteral("kiwi"));
        QTRY_VERIFY_WITH_TIMEOUT(!windowInFrontOf(tandle_.processId()).has_value(), patience);

        // Shown again, the dock's query is empty: Return pastes the newest row, not one that a
        // letter left behind would find.
        QVERIFY(tk_.clear(patience));
        QVERIFY(xdotool({"key", "ctrl+b"}));
        QTRY_VERIFY_WITH_TIMEOUT(windowInFrontOf(tandle_.processId()).has_value(), patience);
        QVERIFY(xdotool({"key", "Return"}));
        QVERIFY2(tk_.says("chars 6", patience), tk_.said().constData());
        const auto pasted = tk_.contents(patience);
        QVERIFY(pasted);
        QCOMPARE(QString::fromStdString(*pasted), QStringLiteral("banana"));
        QTRY_VERIFY_WITH_TIMEOUT(!windowInFrontOf(tandle_.processId()).has_value(), patience);
    }
};

static int runTandleDockHideKeysX11Test(int argc, char** argv) {
    return runUnderWindowManager<TandleDockHideKeysX11Test>(argc, argv);
}

TANDLE_TEST_MAIN(TandleDockHideKeysX11Test, runTandleDockHideKeysX11Test);

#include "TandleDockHideKeysX11Test.moc"

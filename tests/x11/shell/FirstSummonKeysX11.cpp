#include "core/model/DisplayStyle.h"
#include "core/store/HistoryStore.h"
#include "support/QtTestRegistry.h"
#include "tandle/compact/InlineCaretModel.h"
#include "tandle/dock/SidePanelModel.h"
#include "tandle/platform/KeyboardHold.h"
#include "tandle/popover/PopoverModel.h"
#include "tandle/presentation/PopoverPanel.h"
#include "tandle/shell/AppEnvironment.h"
#include "tandle/shell/PanelPresenter.h"
#include "tandle/shell/PanelRuntime.h"
#include "tandle/spotlight/SpotlightHUDModel.h"
#include "tandle/system/HotkeyCenter.h"

#include <QApplication>
#include <QProcess>
#include <QTest>

#include <chrono>
#include <signal.h>
#include <string>
#include <thread>

// Xlib after Qt: its macros clash with Qt's names.
#include "support/RuntimeUnderWindowManager.h"
#include "x11/program/KeyboardTypist.h"
#include "x11/program/TkPasteTarget.h"

using namespace tandle;
using namespace tandle::test;

namespace {

// Long enough for a window manager and a first panel on a busy machine.
constexpr int patience = 30000;

} // namespace

// The program's own runtime just started under a window manager, a text window of another
// program in front: the summon shortcut and a word typed at once, as fast as keys come, while
// the presentation's panel is built and shown for the first time. Every letter reaches the
// panel's search, in order, and none the window behind. Then the shortcut that hides the panel
// and a word at once: the word reaches the window behind, whole and in order, however late the
// window manager gives it the focus back, and none of it the panel.
class FirstSummonKeys : public RuntimeUnderWindowManager {
protected:
    using RuntimeUnderWindowManager::RuntimeUnderWindowManager;

    TkPasteTarget behind_;

    // The runtime started with `style`, a few rows in its history, the Tk window in front.
    void launch(DisplayStyle style) {
        QVERIFY(launchRuntime([style](UserDefaults& defaults) {
            defaults.set(
                QStringLiteral("displayStyle"),
                QString::fromLatin1(rawValue(style).data(), qsizetype(rawValue(style).size())));
        }));
        HistoryStore& store = AppEnvironment::shared().store;
        for (const char* text : {"a mango lassi", "kiwi", "mangosteen"})
            store.addText(text, std::nullopt, std::nullopt);
        QVERIFY(runtime_->hotkeyCenter() && runtime_->hotkeyCenter()->isRegistered());
        QVERIFY(TkPasteTarget::wishIsInstalled());
        QVERIFY(behind_.start(home_.path(), patience));
    }

    // What the presentation's search holds; empty until its panel is built.
    QString typedQuery(DisplayStyle style) { return QString::fromStdString(query(style)); }
    std::string query(DisplayStyle style) {
        PanelRuntime& panels = runtime_->panels();
        switch (style) {
        case DisplayStyle::popover:
            return panels.presenter().panel() ? panels.popoverModel().state().query : "";
        case DisplayStyle::compact:
            return panels.compactModel() ? panels.compactModel()->state().searchQuery : "";
        case DisplayStyle::spotlight:
            return panels.spotlightModel() ? panels.spotlightModel()->state().searchQuery : "";
        case DisplayStyle::sidePanel:
            return panels.sidePanelModel() ? panels.sidePanelModel()->state().searchQuery : "";
        }
        return "";
    }

    // Types with one xdotool run, while this process goes on handling its events.
    static bool typeAtOnce(const QStringList& arguments) {
        QProcess typing;
        typing.start("xdotool", arguments);
        return typing.waitForStarted() &&
               QTest::qWaitFor([&] { return typing.state() == QProcess::NotRunning; }, patience) &&
               typing.exitCode() == 0;
    }

    void typedAtOnceReachThePanel(DisplayStyle style) {
        QVERIFY(behind_.activate(patience));

        // One client types it all, as a person typing fast: the chord, then each letter.
        QVERIFY(typeAtOnce({"key", "ctrl+b", "type", "mango"}));
        QTRY_COMPARE_WITH_TIMEOUT(typedQuery(style), QStringLiteral("mango"), patience);
        PopoverPanel* panel = runtime_->panels().presenter().panelFor(style);
        QVERIFY(panel && panel->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(panel->isKey(), patience);

        // Escape (twice: in some panels the first one only clears the search) hides the panel,
        // giving the keyboard back to the window behind; the shortcut and another word typed at
        // once reach the panel again, shown again at once.
        QVERIFY(typeAtOnce({"key", "Escape", "Escape"}));
        QTRY_VERIFY_WITH_TIMEOUT(!panel->isVisible(), patience);
        QVERIFY(behind_.activate(patience));
        QVERIFY(typeAtOnce({"key", "ctrl+b", "type", "kiwi"}));
        QTRY_COMPARE_WITH_TIMEOUT(typedQuery(style), QStringLiteral("kiwi"), patience);
        QTRY_VERIFY_WITH_TIMEOUT(panel->isKey(), patience);
        QVERIFY(panel->isVisible());
        const auto behindHolds = behind_.contents(patience);
        QVERIFY(behindHolds);
        QCOMPARE(QString::fromStdString(*behindHolds), QString());
        PanelPresenter& presenter = runtime_->panels().presenter();
        presenter.hidePanels(false);

        // The toolkit may tell of the application's loss of the keyboard at that hide only once
        // the next summon key is down: the keys held for the panel on its way stay held.
        presenter.summonPressed();
        QVERIFY(presenter.isSummoning());
        emit qApp->applicationStateChanged(Qt::ApplicationInactive);
        QVERIFY(presenter.isSummoning());
        presenter.togglePanel(false); // the press's trigger
        QVERIFY(panel->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(!presenter.isSummoning(), patience);
        QVERIFY(panel->isVisible());
        presenter.hidePanels(false);
    }

    void theWordAfterTheShortcutThatHidesReachesTheWindowBehind(DisplayStyle style) {
        PanelPresenter& presenter = runtime_->panels().presenter();
        const pid_t manager = pid_t(desktop_.windowManagerProcessId());
        QVERIFY(manager > 0);
        // The window manager going on at once, and standing still for a while from the chord.
        for (const int managerStall : {0, 400}) {
            const QByteArray round = "window manager still for " +
                                     QByteArray::number(managerStall) + " ms: ";
            QVERIFY(behind_.activate(patience));
            QVERIFY(behind_.clear(patience));
            QVERIFY(typeAtOnce({"key", "ctrl+b"}));
            PopoverPanel* panel = presenter.panelFor(style);
            QTRY_VERIFY_WITH_TIMEOUT(panel && panel->isVisible() && panel->isKey(), patience);
            const QString before = typedQuery(style);

            if (managerStall > 0)
                QCOMPARE(::kill(manager, SIGSTOP), 0);
            // 12 ms between keys, 30 ms between letters.
            const bool typed =
                typeLikeAKeyboard(summonChord(0, 12) + taps("kiwi", 12, 30), patience);
            if (managerStall > 0) {
                QTest::qWait(managerStall);
                QCOMPARE(::kill(manager, SIGCONT), 0);
            }
            QVERIFY(typed);
            QVERIFY2(behind_.says("chars 4", patience), (round + behind_.said()).constData());
            const auto holds = behind_.contents(patience);
            QVERIFY(holds);
            QCOMPARE(QString::fromStdString(*holds), QStringLiteral("kiwi"));
            QVERIFY(!panel->isVisible());
            // Nothing of the word stays in the panel for its next showing.
            const QString query = typedQuery(style);
            QVERIFY2(query == before || query.isEmpty(),
                     (round + "the panel's search holds " + query.toUtf8()).constData());
        }
    }
};

class FirstSummonPopoverX11Test : public FirstSummonKeys {
    Q_OBJECT
public:
    using FirstSummonKeys::FirstSummonKeys;
private slots:
    void initTestCase() { launch(DisplayStyle::popover); }
    void typedAtOnceReachThePopover() { typedAtOnceReachThePanel(DisplayStyle::popover); }
    void theWordAfterTheShortcutThatHidesItReachesTheWindowBehind() {
        theWordAfterTheShortcutThatHidesReachesTheWindowBehind(DisplayStyle::popover);
    }
};

class FirstSummonSpotlightX11Test : public FirstSummonKeys {
    Q_OBJECT
public:
    using FirstSummonKeys::FirstSummonKeys;
private slots:
    void initTestCase() { launch(DisplayStyle::spotlight); }
    void typedAtOnceReachTheSpotlight() { typedAtOnceReachThePanel(DisplayStyle::spotlight); }
    void theWordAfterTheShortcutThatHidesItReachesTheWindowBehind() {
        theWordAfterTheShortcutThatHidesReachesTheWindowBehind(DisplayStyle::spotlight);
    }
};

class FirstSummonCompactX11Test : public FirstSummonKeys {
    Q_OBJECT
public:
    using FirstSummonKeys::FirstSummonKeys;
private slots:
    void initTestCase() { launch(DisplayStyle::compact); }
    void typedAtOnceReachTheCompactList() { typedAtOnceReachThePanel(DisplayStyle::compact); }
    void theWordAfterTheShortcutThatHidesItReachesTheWindowBehind() {
        theWordAfterTheShortcutThatHidesReachesTheWindowBehind(DisplayStyle::compact);
    }
};

class FirstSummonDockX11Test : public FirstSummonKeys {
    Q_OBJECT
public:
    using FirstSummonKeys::FirstSummonKeys;
private slots:
    void initTestCase() { launch(DisplayStyle::sidePanel); }
    void typedAtOnceReachTheDock() { typedAtOnceReachThePanel(DisplayStyle::sidePanel); }
    void theWordAfterTheShortcutThatHidesItReachesTheWindowBehind() {
        theWordAfterTheShortcutThatHidesReachesTheWindowBehind(DisplayStyle::sidePanel);
    }
};

// The main thread stalled from before the summon shortcut until past its hold's limit: the
// keys typed after it, Escape among them, go back to the window in front, and once the main
// thread runs again that press is past: no panel comes up to take the keys typed next.
class SummonStalledX11Test : public FirstSummonKeys {
    Q_OBJECT
public:
    using FirstSummonKeys::FirstSummonKeys;
private slots:
    void aSummonWhoseKeysWentBackOpensNothing() {
        QVERIFY(launchRuntime());
        QVERIFY(runtime_->hotkeyCenter() && runtime_->hotkeyCenter()->isRegistered());
        TkPasteTarget behind;
        QVERIFY(TkPasteTarget::wishIsInstalled());
        QVERIFY(behind.start(home_.path(), patience));
        QVERIFY(behind.activate(patience));

        // Typed while nothing runs here: this thread waits for the typing, then sleeps.
        QCOMPARE(QProcess::execute("xdotool", {"key", "ctrl+b", "type", "abc"}), 0);
        QCOMPARE(QProcess::execute("xdotool", {"sleep", "0.15", "key", "Escape"}), 0);
        std::this_thread::sleep_for(KeyboardHold::defaultLimit + std::chrono::milliseconds(500));

        PanelPresenter& presenter = runtime_->panels().presenter();
        QTest::qWait(2000);
        QVERIFY(!presenter.anyPanelVisible());
        QVERIFY(!presenter.isSummoning());
        const auto behindHolds = behind.contents(patience);
        QVERIFY(behindHolds);
        QCOMPARE(QString::fromStdString(*behindHolds), QStringLiteral("abc"));
        // The next summon comes up as ever.
        QVERIFY(typeAtOnce({"key", "ctrl+b", "type", "kiwi"}));
        QTRY_COMPARE_WITH_TIMEOUT(typedQuery(DisplayStyle::popover), QStringLiteral("kiwi"),
                                  patience);
        presenter.hidePanels(false);
    }
};

template <typename TestClass> int runUnderOpenbox(int argc, char** argv) {
    qputenv("TANDLE_TEST_WM", "openbox");
    return runOnDesktop<QApplication, TestClass>(argc, argv);
}

TANDLE_TEST_MAIN(FirstSummonPopoverX11Test, runUnderOpenbox<FirstSummonPopoverX11Test>);
TANDLE_TEST_MAIN(FirstSummonSpotlightX11Test, runUnderOpenbox<FirstSummonSpotlightX11Test>);
TANDLE_TEST_MAIN(FirstSummonCompactX11Test, runUnderOpenbox<FirstSummonCompactX11Test>);
TANDLE_TEST_MAIN(FirstSummonDockX11Test, runUnderOpenbox<FirstSummonDockX11Test>);
TANDLE_TEST_MAIN(SummonStalledX11Test, runUnderOpenbox<SummonStalledX11Test>);

#include "FirstSummonKeysX11.moc"

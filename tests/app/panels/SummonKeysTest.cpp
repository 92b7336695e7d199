#include "tandle/shell/SummonKeys.h"
#include "app/panels/PresenterFixture.h"
#include "support/QtTestRegistry.h"

#include <QTest>

using namespace tandle;
using namespace tandle::test;

namespace {

std::string handedTo(const QWidget* panel) {
    return "hand to " + std::to_string(FocusTracker::WindowId(panel->winId()));
}

std::string said(const std::vector<std::string>& log) {
    std::string all;
    for (const std::string& line : log)
        all += line + "; ";
    return all;
}

} // namespace

// From the summon shortcut's press on, the keys typed are held for the panel it brings up,
// until that panel has the keyboard; every other way the summoning ends lets the keyboard go.
class SummonKeysTest : public QObject {
    Q_OBJECT

private slots:
    void theKeysHeldSinceThePressGoToThePanelOnceItHasTheKeyboard_data() {
        QTest::addColumn<DisplayStyle>("style");
        for (DisplayStyle style : allDisplayStyles)
            QTest::newRow(rawValue(style).data()) << style;
    }
    void theKeysHeldSinceThePressGoToThePanelOnceItHasTheKeyboard() {
        QFETCH(DisplayStyle, style);
        PresenterFixture f;
        // Long enough for a first panel on a busy machine: only the window system's word ends it,
        // and it comes only when the test says (not at the presenter's own late asking).
        f.keyboard.holdLimit = std::chrono::minutes(1);
        f.focus.focusFollowsAfter = -1;
        f.defaults->set("displayStyle", QString::fromLatin1(rawValue(style).data()));
        f.presenter->summonPressed();
        QVERIFY(f.presenter->isSummoning());
        QCOMPARE(f.keyboard.log, Calls{"take"});

        f.presenter->togglePanel(false); // the press's trigger
        PopoverPanel* panel = f.presenter->panelFor(style);
        QVERIFY(panel && panel->isVisible());
        // The toolkit's word is not enough: it may be left from the panel's last showing.
        QTRY_VERIFY(panel->isKey());
        QCoreApplication::processEvents();
        QVERIFY2(f.keyboard.log == Calls{"take"}, said(f.keyboard.log).c_str());
        QVERIFY(f.presenter->isSummoning());

        f.focus.focused = FocusTracker::WindowId(panel->winId()); // the window system's
        QTRY_COMPARE(f.keyboard.log, (Calls{"take", handedTo(panel)}));
        QVERIFY(!f.presenter->isSummoning());
        QVERIFY(!f.keyboard.held);
    }

    // A panel that never gets the keyboard still takes the keys once the wait is over.
    void aPanelUpPastTheWaitTakesTheKeys() {
        PresenterFixture f;
        f.presenter->summonPressed();
        f.presenter->togglePanel(false);
        PopoverPanel* panel = f.presenter->panel();
        QVERIFY(panel && panel->isVisible());
        QTRY_COMPARE_WITH_TIMEOUT(f.keyboard.log, (Calls{"take", handedTo(panel)}),
                                  int(f.keyboard.holdLimit.count()) * 3);
        QVERIFY(!f.presenter->isSummoning());
    }

    // A press while a panel is up hides it: the keys after it are held until the window the
    // focus goes back to has the keyboard, then let go into it, whichever panel hid. The press's
    // own grab takes the keyboard from the panel, and under load that loss may hide the panel
    // before the press's trigger runs: the trigger then shows none.
    void aPressThatHidesHoldsTheKeysUntilTheWindowBehindHasTheKeyboard_data() {
        QTest::addColumn<DisplayStyle>("style");
        QTest::addColumn<bool>("hiddenFirst");
        for (DisplayStyle style : allDisplayStyles) {
            const std::string name(rawValue(style));
            QTest::newRow(name.c_str()) << style << false;
            QTest::newRow((name + ", hidden before the trigger").c_str()) << style << true;
        }
    }
    void aPressThatHidesHoldsTheKeysUntilTheWindowBehindHasTheKeyboard() {
        QFETCH(DisplayStyle, style);
        QFETCH(bool, hiddenFirst);
        PresenterFixture f;
        f.keyboard.holdLimit = std::chrono::minutes(1);
        f.defaults->set("displayStyle", QString::fromLatin1(rawValue(style).data()));
        f.presenter->togglePanel(false);
        PopoverPanel* panel = f.presenter->panelFor(style);
        QVERIFY(panel && panel->isVisible());
        f.focus.focused = FocusTracker::WindowId(panel->winId());

        f.focus.focusFollowsAfter = -1; // the window manager has not moved it yet
        f.presenter->summonPressed();
        QCOMPARE(f.keyboard.log, Calls{"take"});
        if (hiddenFirst) {
            f.loseFocus("resignKey");
            QCOMPARE(f.visibleCount(), 0);
        }
        f.presenter->togglePanel(false); // the press's trigger
        QCOMPARE(f.visibleCount(), 0);
        if (!hiddenFirst)
            QCOMPARE(f.focus.activated.back(), PresenterFixture::editorWindow);
        QVERIFY(!f.presenter->isSummoning()); // no panel is on its way
        QTest::qWait(SummonKeys::checkInterval * 5);
        QCOMPARE(f.keyboard.log, Calls{"take"});

        f.focus.focused = PresenterFixture::editorWindow;
        QTRY_COMPARE(f.keyboard.log, (Calls{"take", "release"}));
        QVERIFY(!f.keyboard.held);

        // The next press, with nothing up, brings the panel.
        f.presenter->summonPressed();
        f.presenter->togglePanel(false);
        QVERIFY(panel->isVisible());
    }

    // Hidden without a window to go back to, the keys wait only until the panel has lost the
    // keyboard; and no longer than the wait in any case.
    void withoutAWindowBehindTheKeysGoOnOnceThePanelLostTheKeyboard() {
        PresenterFixture f;
        f.keyboard.holdLimit = std::chrono::minutes(1);
        f.presenter->togglePanel(false);
        PopoverPanel* panel = f.presenter->panel();
        f.focus.focused = FocusTracker::WindowId(panel->winId());
        f.presenter->summonPressed();
        f.presenter->hidePanels(false);
        QTest::qWait(SummonKeys::checkInterval * 5);
        QCOMPARE(f.keyboard.log, Calls{"take"});
        f.focus.focused.reset(); // the window system took it from the unmapped panel
        QTRY_COMPARE(f.keyboard.log, (Calls{"take", "release"}));

        PresenterFixture late;
        late.keyboard.holdLimit = std::chrono::milliseconds(SummonKeys::waitMargin + 200);
        late.presenter->togglePanel(false);
        late.focus.focused = FocusTracker::WindowId(late.presenter->panel()->winId());
        late.focus.focusFollowsAfter = -1;
        late.presenter->summonPressed();
        late.presenter->togglePanel(false);
        QTRY_COMPARE_WITH_TIMEOUT(late.keyboard.log, (Calls{"take", "release"}), 5000);
    }

    void everyOtherEndLetsTheKeyboardGo_data() {
        QTest::addColumn<QString>("end");
        QTest::newRow("hidden before the panel came") << "hide";
        QTest::newRow("the trigger never came") << "wait";
        QTest::newRow("the presenter went") << "destroy";
    }
    void everyOtherEndLetsTheKeyboardGo() {
        QFETCH(QString, end);
        PresenterFixture f;
        f.presenter->summonPressed();
        if (end == "hide")
            f.presenter->hidePanels(false);
        else if (end == "destroy")
            f.presenter.reset();
        QTRY_COMPARE_WITH_TIMEOUT(f.keyboard.log, (Calls{"take", "release"}),
                                  int(f.keyboard.holdLimit.count()) * 3);
        QVERIFY(!f.keyboard.held);
        if (f.presenter)
            QVERIFY(!f.presenter->isSummoning());
    }

    // Another application holds the keyboard: the panel comes up as before.
    void aRefusedHoldStillSummons() {
        PresenterFixture f;
        f.keyboard.refuse = true;
        f.presenter->summonPressed();
        QVERIFY(!f.presenter->isSummoning());
        f.presenter->togglePanel(false);
        QCOMPARE(f.visibleView(), QStringLiteral("popover"));
        QCOMPARE(f.keyboard.log, Calls{"refused"});
    }
};

TANDLE_QTEST_MAIN(SummonKeysTest);
#include "SummonKeysTest.moc"

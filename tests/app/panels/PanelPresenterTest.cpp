/*
 * Drives a PanelPresenter over fake windows, focus, keyboard hold and clock, then checks which
 * panel is up, where it sits, what was saved and where the focus went. A case stores its settings
 * before the toggle or show they should affect, because the presenter reads style and edge at that
 * moment. The fixture's callbacks log what the presenter asks for, and they turn a reported focus
 * loss into hidePanels unless the case sets keepOnFocusLoss. Positions are compared y up through
 * origin() or y down through Qt's pos() and geometry(), so the same place has two different y
 * values.
 */
#include "PresenterFixture.h"
#include "support/PointMetaType.h"
#include "support/QtTestRegistry.h"
#include "tandle/compact/InlineCaretView.h"

#include <QApplication>
#include <QTest>

using namespace tandle;
using tandle::test::Calls;
using tandle::test::PresenterFixture;
using tandle::test::textItem;

// Qt Test runs the private slots as cases, and a slot whose name ends in _data fills the table of
// the slot it is named after, so the two must be renamed together. A case builds its own
// PresenterFixture, which gives it fresh settings, fakes and call logs.
class PanelPresenterTest : public QObject {
    Q_OBJECT

private slots:
    void statusItemShowsThePopoverUnderTheIconWhateverTheStyle_data() {
        QTest::addColumn<QString>("displayStyle");
        // A null QString means the setting is not stored at all, and the case then skips the set()
        // call.
        QTest::newRow("absent") << QString();
        QTest::newRow("compact") << "compact";
        QTest::newRow("spotlight") << "spotlight";
    }
    void statusItemShowsThePopoverUnderTheIconWhateverTheStyle() {
        QFETCH(QString, displayStyle);
        PresenterFixture f;
        if (!displayStyle.isNull())
            f.defaults->set("displayStyle", displayStyle);
        f.presenter->togglePopoverFromStatusItem();
        QCOMPARE(f.visibleView(), "popover");
        QCOMPARE(f.visibleCount(), 1);
        // The fixture's icon is 24 x 25 at (900, 875), y up. The popover is 420 high and hangs 4
        // below it, so its lower left corner is at y = 875 - 420 - 4 = 451.
        QCOMPARE(f.origin(f.presenter->panel()), (Point{900, 875 - 420 - 4}));
        QCOMPARE(f.presenter->panel()->frameAutosaveName(), "tandlePopover");
        QVERIFY(f.defaults->contains(f.autosave("tandlePopover")));
        // The willShow callback stays silent for the popover, while the spotlight and side dock
        // cases below expect one entry each.
        QVERIFY(f.willShow.empty());
    }

    // Every stored style, also those the settings window does not offer.
    void hotKeyHonoursEveryStoredStyle_data() {
        QTest::addColumn<QString>("displayStyle");
        QTest::addColumn<QString>("shown");
        QTest::newRow("absent") << QString() << "popover";
        QTest::newRow("popover") << "popover"
                                 << "popover";
        QTest::newRow("compact") << "compact"
                                 << "compact";
        QTest::newRow("spotlight, not offered by the settings") << "spotlight"
                                                                << "spotlight";
        // The stored value and the view differ in name here: visibleView() returns the text of the
        // fixture's label, which is "side" for the sidePanel style.
        QTest::newRow("sidePanel, not offered by the settings") << "sidePanel"
                                                                << "side";
        // Matching is case sensitive, so "Compact" is an unknown style and falls back to the
        // popover.
        QTest::newRow("unknown") << "Compact"
                                 << "popover";
        QTest::newRow("empty") << ""
                               << "popover";
    }
    void hotKeyHonoursEveryStoredStyle() {
        QFETCH(QString, displayStyle);
        QFETCH(QString, shown);
        PresenterFixture f;
        if (!displayStyle.isNull())
            f.defaults->set("displayStyle", displayStyle);
        f.presenter->togglePanel(false);
        QCOMPARE(f.visibleView(), shown);
        QCOMPARE(f.visibleCount(), 1);
    }

    void styleWithoutItsViewShowsThePopover() {
        // With false the fixture hands over a factory for the popover only, so the other styles
        // have no view to build.
        PresenterFixture f(false);
        f.defaults->set("displayStyle", "compact");
        f.presenter->togglePanel(false);
        QCOMPARE(f.visibleView(), "popover");
        f.presenter->hidePanels(false);
        f.presenter->showPanel(DisplayStyle::sidePanel, false, false);
        QCOMPARE(f.visibleView(), "popover");
        // The fallback must not leave a half-built dock behind: sidePanel() is still null after
        // the request for it.
        QVERIFY(!f.presenter->sidePanel());
    }

    void hotKeyAtThePointerPlacesThePanelThereWithoutSavingIt_data() {
        QTest::addColumn<QString>("displayStyle");
        QTest::addColumn<QString>("shortcutStyle");
        QTest::addColumn<Point>("expected");
        // Hanging 8 right of and 8 below the pointer at (700, 500).
        QTest::newRow("popover, fullAtPointer") << "popover"
                                                << "fullAtPointer" << Point{708, 500 - 8 - 420};
        // Without a stored shortcut style the panel goes to the pointer, just as with
        // fullAtPointer: y = 500 - 8 - 420 = 72.
        QTest::newRow("popover, no shortcut style") << "popover" << QString() << Point{708, 72};
        // An unrecognised shortcut style also means at the pointer. The compact panel has its own
        // height, so the expected y is taken from panelSize and follows a change of it.
        QTest::newRow("compact, unknown shortcut style")
            << "compact"
            << "remembered" << Point{708, 500 - 8 - InlineCaretView::panelSize.height()};
    }
    void hotKeyAtThePointerPlacesThePanelThereWithoutSavingIt() {
        QFETCH(QString, displayStyle);
        QFETCH(QString, shortcutStyle);
        QFETCH(Point, expected);
        PresenterFixture f;
        f.defaults->set("displayStyle", displayStyle);
        if (!shortcutStyle.isNull())
            f.defaults->set("shortcutStyle", shortcutStyle);
        f.presenter->togglePanel(false);
        PopoverPanel* shown =
            displayStyle == "popover" ? f.presenter->panel() : f.presenter->inlinePanel();
        QVERIFY(shown->isVisible());
        QCOMPARE(f.origin(shown), expected);
        // An empty autosave name keeps this passing position from being stored. Otherwise showing
        // a panel at the pointer would overwrite the place that the remembered mode restores.
        QCOMPARE(shown->frameAutosaveName(), QString());
        QVERIFY(!f.defaults->contains(f.autosave("tandlePopover")));
        QVERIFY(!f.defaults->contains(f.autosave("tandleCompactPanelAutosave")));
    }

    void rememberedModeShowsThePanelWhereItWasLeft_data() {
        QTest::addColumn<QString>("displayStyle");
        QTest::addColumn<QString>("autosaveName");
        QTest::newRow("popover") << "popover"
                                 << "tandlePopover";
        QTest::newRow("compact") << "compact"
                                 << "tandleCompactPanelAutosave";
    }
    void rememberedModeShowsThePanelWhereItWasLeft() {
        QFETCH(QString, displayStyle);
        QFETCH(QString, autosaveName);
        PresenterFixture f;
        f.defaults->set("displayStyle", displayStyle);
        f.defaults->set("shortcutStyle", "rememberedFull");
        // The panel is looked up afresh at each use because panels are built on demand, so a
        // pointer taken before the first toggle could be null.
        const auto shownPanel = [&] {
            return displayStyle == "popover" ? f.presenter->panel() : f.presenter->inlinePanel();
        };
        // Nothing saved yet: under the status item, and saved from then on.
        f.presenter->togglePanel(false);
        QCOMPARE(f.origin(shownPanel()).x, 900.0);
        QCOMPARE(shownPanel()->frameAutosaveName(), autosaveName);
        QVERIFY(f.defaults->contains(PopoverPanel::frameDefaultsKey(autosaveName)));

        // The user drags it elsewhere; the next showing restores that, wherever the pointer is.
        shownPanel()->move(200, 300);
        // The move is saved in response to a window event, so the stored frame is polled. It is a
        // QRect in Qt's y down coordinates, unlike the y up origin checked above.
        QTRY_COMPARE(
            f.defaults->value(PopoverPanel::frameDefaultsKey(autosaveName)).toRect().topLeft(),
            QPoint(200, 300));
        f.presenter->togglePanel(false);
        QVERIFY(!shownPanel()->isVisible());
        // The pointer moves while the panel is hidden, so a placement that still followed the
        // pointer would show up as a wrong position.
        f.windows.pointer = Point{100, 100};
        f.presenter->togglePanel(false);
        QCOMPARE(shownPanel()->pos(), QPoint(200, 300));
    }

    void statusItemMovesARememberedPopoverBackUnderTheIcon() {
        PresenterFixture f;
        f.defaults->set("shortcutStyle", "rememberedFull");
        // Seeds a remembered frame without showing anything first. The rectangle is y down and has
        // the popover's own size, 350 x 420.
        f.defaults->set(f.autosave("tandlePopover"), QRect(200, 300, 350, 420));
        f.presenter->togglePanel(false);
        QCOMPARE(f.presenter->panel()->pos(), QPoint(200, 300));
        f.presenter->hidePanels(false);
        f.presenter->togglePanel(true);
        // The status item wins over the remembered frame. The y up 451 equals 900 - 451 - 420 = 29
        // in Qt's coordinates, which is 4 below the 25-high bar.
        QCOMPARE(f.origin(f.presenter->panel()), (Point{900, 451}));
    }

    void withoutAStatusItemThePopoverKeepsItsFrame() {
        PresenterFixture f;
        // The fixture's service reads statusButton at each call, so clearing it after construction
        // is enough to make the icon's frame unavailable.
        f.statusButton.reset();
        // Builds the popover without showing it, so that it has a frame to keep before the first
        // toggle.
        f.presenter->makePopoverPanel().move(300, 200);
        f.presenter->togglePanel(true);
        QCOMPARE(f.presenter->panel()->pos(), QPoint(300, 200));
    }

    void spotlightOpensCentredOnTheScreenUnderThePointer() {
        PresenterFixture f;
        // Adds a 1920 x 1080 screen to the right of the first. Its visible part starts at y = 70
        // and is 1010 high, and the vertical position is worked out from that part, not from the
        // full screen.
        f.windows.screenList.push_back(
            {Rect::make(1440, 0, 1920, 1080), Rect::make(1440, 70, 1920, 1010)});
        f.windows.pointer = Point{2000, 500};
        // The remembered mode is switched on to show that the spotlight ignores it: it is still
        // centred and gets no autosave name.
        f.defaults->set("shortcutStyle", "rememberedFull");
        f.presenter->showPanel(DisplayStyle::spotlight, true, false);
        QCOMPARE(f.visibleView(), "spotlight");
        // Whole pixels on screen: 70 + 470 x 0.62 = 361.4 lands on 361.
        QCOMPARE(f.origin(f.presenter->spotlightPanel()), (Point{1440 + 540, 361}));
        QCOMPARE(f.willShow, std::vector<DisplayStyle>{DisplayStyle::spotlight});
        QCOMPARE(f.presenter->spotlightPanel()->frameAutosaveName(), QString());
    }

    void sideDockMovesToItsEdge_data() {
        QTest::addColumn<QString>("edge");
        QTest::addColumn<QRect>("expected");
        // y down on the 900-high desktop: the visible frame runs from 25 to 900.
        QTest::newRow("absent: right") << QString() << QRect(1092, 33, 340, 859);
        // The dock keeps 8 from the edges of the visible frame: y = 25 + 8 = 33 and height = 875 -
        // 16 = 859. On the right, x = 1440 - 8 - 340 = 1092.
        QTest::newRow("left") << "left" << QRect(8, 33, 340, 859);
        // The bottom dock is centred, x = (1440 - 860) / 2 = 290, and its foot is 8 above the
        // screen's lower edge: y = 900 - 8 - 230 = 662.
        QTest::newRow("bottom") << "bottom" << QRect(290, 662, 860, 230);
        QTest::newRow("anything else: right") << "middle" << QRect(1092, 33, 340, 859);
    }
    void sideDockMovesToItsEdge() {
        QFETCH(QString, edge);
        QFETCH(QRect, expected);
        PresenterFixture f;
        if (!edge.isNull())
            f.defaults->set("sidePanelEdge", edge);
        f.presenter->showPanel(DisplayStyle::sidePanel, false, false);
        QCOMPARE(f.visibleView(), "side");
        // In its place as it comes on screen, the bottom dock at its own height already.
        QCOMPARE(f.presenter->sidePanel()->geometry(), expected);
        QCOMPARE(f.willShow, std::vector<DisplayStyle>{DisplayStyle::sidePanel});
    }

    // Hidden, the dock takes its place before it shows, at its first show too: it never comes
    // on screen elsewhere and slides over.
    void sideDockComesOnScreenInItsPlace() {
        // The geometry is compared at once and not polled, because polling would also pass for a
        // dock that shows elsewhere and then slides into place.
        PresenterFixture f;
        f.presenter->showPanel(DisplayStyle::sidePanel, false, false);
        QCOMPARE(f.presenter->sidePanel()->geometry(), QRect(1092, 33, 340, 859));
        f.presenter->hidePanels(false);
        f.defaults->set("sidePanelEdge", "bottom");
        f.presenter->showPanel(DisplayStyle::sidePanel, false, false);
        QCOMPARE(f.presenter->sidePanel()->geometry(), QRect(290, 662, 860, 230));
    }

    void sideDockFollowsAnEdgeChangeOnlyWhileVisible() {
        PresenterFixture f;
        f.presenter->showPanel(DisplayStyle::sidePanel, false, false);
        QTRY_COMPARE(f.presenter->sidePanel()->geometry(), QRect(1092, 33, 340, 859));
        f.defaults->set("sidePanelEdge", "left");
        // Storing the setting is followed by an explicit call that tells the presenter to act on
        // it. The result is polled since a visible dock may reach its new edge only after events
        // have run.
        f.presenter->sidePanelEdgeDidChange();
        QTRY_COMPARE(f.presenter->sidePanel()->geometry(), QRect(8, 33, 340, 859));

        f.presenter->hidePanels(false);
        f.defaults->set("sidePanelEdge", "right");
        f.presenter->sidePanelEdgeDidChange();
        // Lets pending events run, so a move that was wrongly queued for the hidden dock would
        // take effect before the check that it stayed at the left.
        QTest::qWait(0);
        QCOMPARE(f.presenter->sidePanel()->geometry(), QRect(8, 33, 340, 859));
    }

    // The bottom dock is placed from the height its content takes: when a row more makes it
    // taller it grows upwards from the same foot, and it comes back down when the row goes. A
    // hidden dock is not moved.
    void bottomDockFollowsTheHeightOfItsContent() {
        PresenterFixture f;
        f.defaults->set("sidePanelEdge", "bottom");
        f.presenter->showPanel(DisplayStyle::sidePanel, false, false);
        PopoverPanel* dock = f.presenter->sidePanel();
        QTRY_COMPARE(dock->geometry(), QRect(290, 662, 860, 230));

        // The minimum height stands in for an extra row of content. The foot stays at y = 892, so
        // the top moves to 892 - 256 = 636.
        dock->contentView()->setMinimumHeight(256);
        QTRY_COMPARE(dock->geometry(), QRect(290, 636, 860, 256));
        dock->contentView()->setMinimumHeight(0);
        QTRY_COMPARE(dock->geometry(), QRect(290, 662, 860, 230));

        // Shown again while taller than the dock's height: placed at its foot at once.
        f.presenter->hidePanels(false);
        dock->contentView()->setMinimumHeight(300);
        QTest::qWait(0);
        // QRect::bottom() is y + height - 1, hence 662 + 230 - 1 = 891. The hidden dock must still
        // have its foot there even though its content now asks for 300.
        QCOMPARE(dock->geometry().bottom(), 662 + 230 - 1);
        f.presenter->showPanel(DisplayStyle::sidePanel, false, false);
        // The foot is still at 892, so a height of 300 puts the top at 892 - 300 = 592.
        QTRY_COMPARE(dock->geometry(), QRect(290, 592, 860, 300));
    }

    void showingOnePanelOrdersOutTheOthers() {
        PresenterFixture f;
        f.presenter->togglePanel(true);
        // The popover must really be active first. Without that it would have no focus to lose
        // when the spotlight replaces it, and the case would prove nothing.
        QVERIFY(QTest::qWaitForWindowActive(f.presenter->panel()));
        f.presenter->showPanel(DisplayStyle::spotlight, false, false);
        // The popover's loss of the focus on its way out hides nothing that shows now.
        QVERIFY(QTest::qWaitForWindowActive(f.presenter->spotlightPanel()));
        // Delivers any focus loss still queued. If the presenter reported it, the fixture would
        // answer with hidePanels(false) and take the spotlight down too.
        QCoreApplication::processEvents();
        QCOMPARE(f.visibleView(), "spotlight");
        QCOMPARE(f.visibleCount(), 1);
        f.defaults->set("displayStyle", "compact");
        // This overload takes no style and shows the stored one, here compact.
        f.presenter->showPanel(false, false);
        QCOMPARE(f.visibleView(), "compact");
        QCOMPARE(f.visibleCount(), 1);
    }

    // A presentation tried and left gives its panel up; the chosen one, one still on screen and
    // the popover (the status item shows it whatever is chosen) keep theirs.
    void onlyTheHiddenPanelOfAPresentationNoLongerChosenIsReleased_data() {
        QTest::addColumn<QString>("builtName");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<bool>("leftOnScreen");
        QTest::addColumn<bool>("released");
        QTest::newRow("spotlight tried, compact chosen") << "spotlight"
                                                         << "compact" << false << true;
        QTest::newRow("side dock tried, popover chosen") << "sidePanel"
                                                         << "popover" << false << true;
        // A missing setting counts as the popover, so a compact panel is not the chosen one and
        // can go.
        QTest::newRow("compact tried, nothing chosen") << "compact" << QString() << false << true;
        QTest::newRow("spotlight chosen") << "spotlight"
                                          << "spotlight" << false << false;
        QTest::newRow("spotlight still on screen") << "spotlight"
                                                   << "compact" << true << false;
        // The popover follows the same rule in this table: once hidden, it is released when
        // another style is chosen, and kept when it is chosen or nothing is stored.
        QTest::newRow("popover from the status item, compact chosen") << "popover"
                                                                      << "compact" << false << true;
        QTest::newRow("popover chosen") << "popover"
                                        << "popover" << false << false;
        QTest::newRow("popover, nothing chosen") << "popover" << QString() << false << false;
    }
    void onlyTheHiddenPanelOfAPresentationNoLongerChosenIsReleased() {
        QFETCH(QString, builtName);
        QFETCH(QString, chosen);
        QFETCH(bool, leftOnScreen);
        QFETCH(bool, released);
        // The optional is dereferenced unchecked, so builtName has to be a raw style value that
        // the parser knows.
        const DisplayStyle built = *displayStyleFromRawValue(builtName.toStdString());
        PresenterFixture f;
        f.presenter->showPanel(built, false, false);
        QVERIFY(f.presenter->panelFor(built)->isVisible());
        if (!leftOnScreen)
            f.presenter->hidePanels(false);
        // The choice changes only after the panel was built and perhaps hidden, as when a user
        // tries a style and then picks another.
        if (chosen.isNull())
            f.defaults->remove("displayStyle");
        else
            f.defaults->set("displayStyle", chosen);

        QCOMPARE(f.presenter->releaseUnchosenPanel(built), released);
        QCOMPARE(f.presenter->panelFor(built) == nullptr, released);
        // A second call returns false in every row: either the panel is already gone, or the
        // reason to keep it still holds.
        QVERIFY(!f.presenter->releaseUnchosenPanel(built));
        // Shown again, it is built again.
        f.presenter->hidePanels(false);
        f.presenter->showPanel(built, false, false);
        QVERIFY(f.presenter->panelFor(built)->isVisible());
        QCOMPARE(f.visibleCount(), 1);
    }

    void togglingWhileShownHidesAndGivesTheFocusBack() {
        PresenterFixture f;
        f.presenter->togglePanel(false);
        // The fixture starts with editorWindow focused, and showing a panel records that window as
        // the one to return to.
        QCOMPARE(f.presenter->returnTo(), std::optional(PresenterFixture::editorWindow));
        QCOMPARE(f.calls, (Calls{"cancelIdleTrim", "prune"}));
        // Clears the log so that the next comparison sees only the calls made by hiding, in their
        // exact order.
        f.calls.clear();

        f.presenter->togglePanel(false);
        QCOMPARE(f.visibleCount(), 0);
        QCOMPARE(f.focus.activated, std::vector{PresenterFixture::editorWindow});
        QCOMPARE(f.presenter->returnTo(), std::nullopt);
        QCOMPARE(f.calls,
                 (Calls{"closePreview", "closeTextEditor", "reloadNewest", "scheduleIdleTrim"}));
    }

    void hidingWithoutReactivationLeavesTheFocusAlone() {
        PresenterFixture f;
        f.presenter->togglePanel(true);
        // The return value names the window that got the focus back, so a hide that reactivates
        // nothing returns nullopt.
        QCOMPARE(f.presenter->hidePanels(false), std::nullopt);
        QVERIFY(f.focus.activated.empty());
        QCOMPARE(f.visibleCount(), 0);
        // The remembered window is forgotten: a later reactivating hide has nothing to activate.
        QCOMPARE(f.presenter->hidePanels(true), std::nullopt);
        QVERIFY(f.focus.activated.empty());
    }

    void hidingReportsTheWindowThatGotTheFocusBack() {
        PresenterFixture f;
        f.presenter->togglePanel(true);
        QCOMPARE(f.presenter->hidePanels(true), std::optional(PresenterFixture::editorWindow));

        // Sets up the second round: the window is focused when the panel shows, so it is
        // remembered, but it counts as gone when the panel hides.
        f.focus.focused = PresenterFixture::editorWindow;
        f.focus.goneWindow = PresenterFixture::editorWindow;
        f.presenter->togglePanel(true);
        QCOMPARE(f.presenter->hidePanels(true), std::nullopt);

        f.focus.focused.reset();
        f.presenter->togglePanel(true);
        QCOMPARE(f.presenter->hidePanels(true), std::nullopt);
        // Two attempts over three rounds: the first succeeded and the one for the gone window
        // failed. The last round had no remembered window and tried nothing.
        QCOMPARE(f.focus.activated.size(), std::size_t(2));
    }

    void showingOverOurOwnPanelKeepsTheWindowTheUserCameFrom() {
        PresenterFixture f;
        f.presenter->togglePanel(true);
        // The fake does not follow Qt's activation by itself, so the case says that our popover
        // has the focus. The presenter has to recognise its own window and keep the earlier one.
        f.focus.focused = FocusTracker::WindowId(f.presenter->panel()->winId());
        f.presenter->showPanel(DisplayStyle::spotlight, false, false);
        QCOMPARE(f.presenter->returnTo(), std::optional(PresenterFixture::editorWindow));
    }

    void outsideClickMonitorLivesExactlyWhileAPanelIsShown() {
        PresenterFixture f;
        QCOMPARE(f.windows.monitors, 0);
        f.presenter->togglePanel(true);
        QCOMPARE(f.windows.monitors, 1);
        f.presenter->showPanel(DisplayStyle::spotlight, false, false);
        // Switching panels must not add a second monitor, or one would be left over after the hide
        // below.
        QCOMPARE(f.windows.monitors, 1);
        f.presenter->hidePanels(false);
        QCOMPARE(f.windows.monitors, 0);
    }

    void clickElsewhereHidesWithoutGivingTheFocusBack() {
        PresenterFixture f;
        f.presenter->togglePanel(true);
        f.windows.clickElsewhere();
        QTRY_COMPARE(f.visibleCount(), 0);
        // The user has already picked another window by clicking it, so activating the old one
        // would pull the focus away from there.
        QVERIFY(f.focus.activated.empty());
        QCOMPARE(f.windows.monitors, 0);
    }

    // A tray drawn by the desktop's panel (StatusNotifierItem): the press on our icon is first a
    // click elsewhere, which hides the popover, then the icon's activation.
    void trayClickOnTheShownPopoverClosesItInsteadOfReopening() {
        PresenterFixture f;
        const auto clickTrayIconDrawnElsewhere = [&f] {
            f.windows.clickElsewhere();
            QCoreApplication::processEvents();
            // The icon's activation comes 0.15 s after the click elsewhere, close enough to count
            // as the same press. The toggle then leaves the popover closed, where it would
            // otherwise reopen it.
            f.clock.advance(0.15);
            f.presenter->togglePopoverFromStatusItem();
        };
        f.presenter->togglePopoverFromStatusItem();
        QCOMPARE(f.visibleView(), QStringLiteral("popover"));
        clickTrayIconDrawnElsewhere();
        QCOMPARE(f.visibleCount(), 0);

        // The next click on the icon opens it again, and the one after closes it.
        f.clock.advance(0.1);
        f.presenter->togglePopoverFromStatusItem();
        QCOMPARE(f.visibleView(), QStringLiteral("popover"));
        clickTrayIconDrawnElsewhere();
        QCOMPARE(f.visibleCount(), 0);

        // A click elsewhere long before the icon's click is a separate one: the icon opens.
        f.presenter->togglePopoverFromStatusItem();
        f.windows.clickElsewhere();
        QCoreApplication::processEvents();
        QCOMPARE(f.visibleCount(), 0);
        // Three seconds is too long for the two to be one press, so this toggle opens the popover
        // as usual.
        f.clock.advance(3);
        f.presenter->togglePopoverFromStatusItem();
        QCOMPARE(f.visibleView(), QStringLiteral("popover"));

        // A tray icon in a window of our own (XEmbed) is no click elsewhere: it toggles.
        f.presenter->togglePopoverFromStatusItem();
        QCOMPARE(f.visibleCount(), 0);
        f.presenter->togglePopoverFromStatusItem();
        QCOMPARE(f.visibleView(), QStringLiteral("popover"));

        // A click elsewhere that the delegate let pass leaves the icon's toggle alone.
        f.keepOnFocusLoss = true;
        f.windows.clickElsewhere();
        QCoreApplication::processEvents();
        // No time has passed since the click, yet the toggle has to close the popover: a click
        // that hid nothing must not cause the next activation to be swallowed.
        f.presenter->togglePopoverFromStatusItem();
        QCOMPARE(f.visibleCount(), 0);
    }

    // The rules live in the application delegate; the presenter reports each way the user can
    // go elsewhere, and only for a panel that is shown.
    void focusLossIsReportedToTheDelegate() {
        PresenterFixture f;
        f.presenter->togglePanel(true);
        PopoverPanel* panel = f.presenter->panel();
        // Keeps the panel up through the first report, so that the second way of losing the focus
        // also happens to a shown panel.
        f.keepOnFocusLoss = true;
        f.windows.clickElsewhere();
        QCoreApplication::processEvents();
        f.presenter->panelResignedKey(panel);
        QCOMPARE(f.focusLosses, (std::vector<std::string>{"click", "resignKey"}));
        QCOMPARE(f.visibleCount(), 1);

        f.presenter->hidePanels(false);
        // The count is taken after the hide, so only a report caused by the direct call below
        // could change it.
        const std::size_t reported = f.focusLosses.size();
        f.presenter->panelResignedKey(panel); // hidden on purpose: nothing to report
        QCOMPARE(f.focusLosses.size(), reported);
    }

    // The user goes to another application while the pinned dock stays up, as the window system
    // says (another window is active) or as the toolkit tells (the application lost the
    // keyboard): the key the dock held for its list goes, and the choice not yet written is
    // taken back.
    void leavingThePinnedDockDropsItsWaitingKeysAndChoice_data() {
        QTest::addColumn<bool>("toldByTheWindowSystem");
        QTest::newRow("another window active") << true;
        QTest::newRow("the application lost the keyboard") << false;
    }
    void leavingThePinnedDockDropsItsWaitingKeysAndChoice() {
        QFETCH(bool, toldByTheWindowSystem);
        PresenterFixture f;
        f.keepOnFocusLoss = true; // as the delegate keeps a pinned dock
        f.defaults->set("sidePanelPinned", true);
        f.presenter->showPanel(DisplayStyle::sidePanel, false, false);
        PopoverPanel* dock = f.presenter->sidePanel();
        QVERIFY(QTest::qWaitForWindowActive(dock));
        // The tracker and Qt are told separately who has the keyboard, and both must name the dock
        // before leaving it means anything.
        f.focus.focused = FocusTracker::WindowId(dock->winId());
        bool coming = true;
        dock->setListIsComing([&coming] { return coming; });
        // While the list is said to be coming, the dock holds the Return key for it. The key goes
        // to the window handle, so it takes the route of a real key press through the window.
        QTest::keyClick(dock->windowHandle(), Qt::Key_Return);
        QVERIFY(dock->hasKeysWaiting());
        // The later check is relative to this count, so withdrawals made while the dock was being
        // shown do not matter.
        const int withdrawnBefore = f.withdrawnChoices;

        constexpr FocusTracker::WindowId other = 0x700001;
        if (toldByTheWindowSystem) {
            f.focus.activateElsewhere(other);
            // The pinned dock also adopts the new window as its return target, so a later hide or
            // paste goes to where the user works now.
            QCOMPARE(f.presenter->returnTo(), std::optional(other));
        } else {
            // Takes the active window away inside Qt only. The fake tracker still names the dock,
            // so the loss is known from the toolkit alone.
            QApplication::setActiveWindow(nullptr);
            QTRY_VERIFY(!dock->isKey());
        }
        QVERIFY(!dock->hasKeysWaiting());
        // Exactly one withdrawal is expected for one departure, and the dock itself stays on
        // screen.
        QCOMPARE(f.withdrawnChoices, withdrawnBefore + 1);
        QVERIFY(dock->isVisible());
    }

    // The window system's word on the keyboard, whatever the toolkit last said.
    void aShownPanelHasTheKeyboardAsTheWindowSystemSays() {
        PresenterFixture f;
        QVERIFY(!f.presenter->panelHasKeyboard());
        f.presenter->togglePanel(false);
        PopoverPanel* panel = f.presenter->panel();
        QVERIFY(QTest::qWaitForWindowActive(panel));
        // Qt still considers the panel active here, but the tracker names the editor, and the
        // tracker decides.
        f.focus.focused = PresenterFixture::editorWindow;
        QVERIFY(!f.presenter->panelHasKeyboard());
        f.focus.focused = FocusTracker::WindowId(panel->winId());
        QVERIFY(f.presenter->panelHasKeyboard());
        f.presenter->hidePanels(false);
        // The tracker still holds the panel's id at this point, so being hidden is enough to make
        // the answer false.
        QVERIFY(!f.presenter->panelHasKeyboard());
    }

    void windowDelegateTakesOverKeyLossAndMoves() {
        PresenterFixture f;
        std::vector<QWidget*> resigned;
        int moves = 0;
        // Drops the fixture's presenter first, so that the one built below is alone in using the
        // shared fakes and settings.
        f.presenter.reset();
        // Only the callbacks this case needs are set. They capture locals declared before the
        // presenter, which is therefore destroyed before the things they refer to.
        PanelPresenterServices s;
        s.windowDidResignKey = [&](QWidget* panel) { resigned.push_back(panel); };
        s.outsideClick = [] {};
        s.windowDidMove = [&] { ++moves; };
        PanelViews views;
        views.popover = [] { return new QLabel; };
        PanelPresenter presenter(*f.defaults, f.windows, f.focus, s, views);
        presenter.togglePanel(true);
        PopoverPanel* panel = presenter.panel();
        QVERIFY(QTest::qWaitForWindowActive(panel));

        panel->move(1300, -50);
        QTRY_VERIFY(moves > 0);
        // With a windowDidMove callback in place the presenter leaves the panel partly off screen.
        // Without one, the same move is pulled back to (1090, 25), as
        // movedPanelIsKeptInsideItsScreen shows.
        QCOMPARE(panel->pos(), QPoint(1300, -50));
        // The keyboard gone to another window while the panel is up (a panel ordered out gives it
        // up on purpose, which is no loss).
        QWidget other;
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&other));
        other.activateWindow();
        // The callback only records the panel and hides nothing, so the panel is still up when the
        // other window takes the keyboard. One entry is expected, not a repeat.
        QTRY_COMPARE(resigned, std::vector<QWidget*>{panel});
    }

    void viewCallbacksPasteAndDismissWhileThePresenterLives() {
        PresenterFixture f;
        // Both panels have to be shown once, because the fixture receives the select and dismiss
        // callbacks only when a view is built. Calling them earlier would mean calling an empty
        // std::function.
        f.presenter->showPanel(DisplayStyle::spotlight, false, false);
        f.presenter->showPanel(DisplayStyle::sidePanel, false, false);
        f.select(textItem("שלום"));
        f.selectFromSide(textItem("🌱"));
        QCOMPARE(f.pasted, (Calls{"paste שלום", "side 🌱"}));

        f.dismiss();
        QCOMPARE(f.visibleCount(), 0);
        QCOMPARE(f.focus.activated, std::vector{PresenterFixture::editorWindow});

        const auto select = f.select;
        const auto dismiss = f.dismiss;
        // The views' callbacks can outlive the presenter. Called after its destruction they must
        // do nothing, so the paste log stays at two entries.
        f.presenter.reset();
        select(textItem("late"));
        dismiss();
        QCOMPARE(f.pasted.size(), std::size_t(2));
    }

    void movedPanelIsKeptInsideItsScreen() {
        PresenterFixture f;
        f.presenter->togglePanel(true);
        PopoverPanel* panel = f.presenter->panel();
        panel->move(1300, -50);
        // The panel is 350 wide, so x stops at 1440 - 350 = 1090, and y stops at 25, just under
        // the bar.
        QTRY_COMPARE(panel->pos(), QPoint(1440 - 350, 25));
        // Clamping a panel that is already inside leaves it where it is.
        f.presenter->clampToScreen();
        QCOMPARE(panel->pos(), QPoint(1090, 25));
    }

    void panelsShowOnAllDesktops() {
        PresenterFixture f;
        f.presenter->togglePanel(true);
        // At least one request is asked for, not exactly one, so repeating it for the same panel
        // is allowed.
        QVERIFY(std::count(f.windows.onAllDesktops.begin(), f.windows.onAllDesktops.end(),
                           f.presenter->panel()) >= 1);
    }
};

// The class is declared in a source file, so the moc include after this line is needed: without it
// the meta-object that Q_OBJECT declares would be undefined at link time.
TANDLE_QTEST_MAIN(PanelPresenterTest);
#include "PanelPresenterTest.moc"

/*
 * Checks the tray icon from its drawing to its menu: the swing of the pulse, the choice of style,
 * the stack's badge, the tool tip and the clicks. Functions of menubar_icon and stack_badge are
 * called directly, and a StatusItem alone serves for the tool tip and menu. Tests of the running
 * icon go through DelegateFixture: launch() comes first, then a stack change or onInsert() drives
 * the status item. Settings needed from the start are written before launch(). Pulses are stepped
 * with f.executor.advance(), one tick for each frame, so they can be followed without waiting in
 * real time.
 */
#include "DelegateFixture.h"
#include "support/QtTestRegistry.h"

#include "tandle/shell/AppEvents.h"
#include "tandle/shell/MenuBarIcon.h"
#include "tandle/shell/StatusItem.h"
#include "tandle/shell/StatusItemBadge.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QPalette>
#include <QSet>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTextDocument>

using namespace tandle;
using tandle::test::DelegateFixture;

namespace {

// Pixels in the bottom band of an image (the pot), which the pulse never moves.
QImage bottomBand(const QImage& image) {
    // Multiplying before dividing keeps the integer arithmetic from falling to zero: an image 36
    // pixels high gives a band of 8 rows from row 28.
    return image.copy(0, image.height() * 14 / 18, image.width(), image.height() * 4 / 18);
}

} // namespace

class StatusItemTest : public QObject {
    Q_OBJECT
private slots:
    // The sign gives the side of the swing. Its size falls from 19.5 degrees at frame 2 to under 1
    // at frame 20, and frames 0 and 23 rest at zero. Four decimals are enough, as the test allows
    // a difference of up to 0.001.
    void pulseSwingsBackAndForthThreeTimesAndDiesAway_data() {
        QTest::addColumn<int>("frame");
        QTest::addColumn<double>("degrees");
        QTest::newRow("first frame rests") << 0 << 0.0;
        QTest::newRow("first swing") << 2 << 19.5006;
        QTest::newRow("back") << 6 << -14.5405;
        QTest::newRow("second swing") << 9 << 10.2447;
        QTest::newRow("third back") << 13 << -7.0202;
        QTest::newRow("fading") << 20 << -0.9829;
        QTest::newRow("last frame rests") << 23 << 0.0;
    }
    void pulseSwingsBackAndForthThreeTimesAndDiesAway() {
        QFETCH(int, frame);
        QFETCH(double, degrees);
        // The message prints the angle found, since a failed QVERIFY alone would show just the
        // expression.
        QVERIFY2(std::abs(menubar_icon::pulseAngleDegrees(frame) - degrees) < 1e-3,
                 qPrintable(QString::number(menubar_icon::pulseAngleDegrees(frame))));
    }

    void pulseAngleChangesDirectionFiveTimes() {
        int turns = 0;
        // Compares neighbours from frames 1 and 2 up to 21 and 22 of the 24. The resting frames at
        // both ends are left out: zero counts as not positive, so the step from rest into the
        // first swing would be taken for a turn.
        for (int i = 1; i + 1 < menubar_icon::pulseFrameCount - 1; ++i) {
            const double before = menubar_icon::pulseAngleDegrees(i);
            const double after = menubar_icon::pulseAngleDegrees(i + 1);
            turns += (before > 0) != (after > 0) ? 1 : 0;
        }
        // Three swings to and fro are six half-swings, with five changes of side between them.
        QCOMPARE(turns, 5);
    }

    void pulseFramesMoveTheLeavesButNotThePot() {
        const QList<QImage> frames = menubar_icon::makePulseFrames(MenuBarIconStyle::sprout);
        QCOMPARE(frames.size(), 24);
        const QImage still = menubar_icon::render("menubar-plant");
        QCOMPARE(frames[0].size(), still.size());
        // Frame 0 rests and frame 2 is well into the first swing, at 19.5 degrees, so the whole
        // images must differ while the band with the pot stays the same.
        QCOMPARE(bottomBand(frames[2]), bottomBand(frames[0]));
        QVERIFY(frames[2] != frames[0]);
    }

    void everyStyleHasItsStillIconAndLayers() {
        for (MenuBarIconStyle style : allMenuBarIconStyles) {
            const MenuBarImage image = menubar_icon::stillImage(style);
            const QString name = QString::fromUtf8(fullAssetName(style).data());
            QVERIFY2(!menubar_icon::render(name).isNull(), qPrintable(name));
            // An image is marked as a template exactly when its style has no colours of its own.
            QCOMPARE(image.isTemplate, !isColored(style));
            QVERIFY(!menubar_icon::render(QString::fromUtf8(baseAssetName(style).data())).isNull());
            QVERIFY(
                !menubar_icon::render(QString::fromUtf8(leavesAssetName(style).data())).isNull());
        }
        // An unknown name gives a null image, which is what gives the isNull() checks above their
        // meaning.
        QVERIFY(menubar_icon::render("menubar-no-such-icon").isNull());
    }

    // Names that are not offered fall back to sprout, just as an absent setting does.
    void onlySelectableStylesAreShown_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<MenuBarIconStyle>("shown");
        QTest::newRow("absent") << QString() << MenuBarIconStyle::sprout;
        QTest::newRow("cactus") << "cactus" << MenuBarIconStyle::cactus;
        QTest::newRow("three leaves shows sprout") << "threeLeaves" << MenuBarIconStyle::sprout;
        QTest::newRow("colour style shows sprout") << "cactusColor" << MenuBarIconStyle::sprout;
        QTest::newRow("unknown") << "palm" << MenuBarIconStyle::sprout;
    }
    void onlySelectableStylesAreShown() {
        QFETCH(QString, stored);
        QFETCH(MenuBarIconStyle, shown);
        DelegateFixture f;
        // A null string leaves the key unset, which is a different case from storing an empty one.
        if (!stored.isNull())
            f.defaults->set("menuBarIconStyle", stored);
        QCOMPARE(menubar_icon::currentStyle(*f.defaults), shown);
    }

    // Nine is the last count shown as it is: 10 and 12 both give 9+.
    void badgeTextCapsAtNinePlus_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("text");
        QTest::newRow("one") << 1 << "1";
        QTest::newRow("nine") << 9 << "9";
        QTest::newRow("ten") << 10 << "9+";
        QTest::newRow("twelve") << 12 << "9+";
    }
    void badgeTextCapsAtNinePlus() {
        QFETCH(int, count);
        QFETCH(QString, text);
        QCOMPARE(stack_badge::countText(count), text);
    }

    // The same stack is started several times, each start replacing what was there, so the badge
    // must follow the current content: 12 items, then 3, then 2 once one is taken.
    void badgeFollowsTheStack() {
        DelegateFixture f;
        f.launch();
        QCOMPARE(f.delegate->statusItem()->badge(), std::nullopt);

        std::vector<ClipboardItem> items;
        for (int i = 0; i < 12; ++i)
            items.push_back(DelegateFixture::item("x"));
        f.stack.start(items, false);
        QCOMPARE(f.delegate->statusItem()->badge(), StackBadgeContent::items(12));

        f.stack.start({items.begin(), items.begin() + 3}, false);
        QCOMPARE(f.delegate->statusItem()->badge(), StackBadgeContent::items(3));
        f.stack.next();
        QCOMPARE(f.delegate->statusItem()->badge(), StackBadgeContent::items(2));

        // A looping stack does not run out, so it has a badge of its own in place of a count.
        f.stack.start({items.begin(), items.begin() + 2}, true);
        QCOMPARE(f.delegate->statusItem()->badge(), StackBadgeContent::looping());

        // With its one item taken, a stack that does not loop is used up, and the badge goes away
        // rather than showing zero.
        f.stack.start({items.front()}, false);
        f.stack.next(); // used up
        QCOMPARE(f.delegate->statusItem()->badge(), std::nullopt);
    }

    void badgeStaysHiddenWhenTurnedOff() {
        DelegateFixture f;
        f.defaults->set("showStackCountBadge", false);
        f.launch();
        f.stack.start({DelegateFixture::item("a")}, false);
        QCOMPARE(f.delegate->statusItem()->badge(), std::nullopt);
    }

    void badgeIsDrawnOntoTheIcon() {
        DelegateFixture f;
        f.launch();
        // Both images come from the same status item, before and after one entry goes on the
        // stack, so the badge is what sets them apart.
        const QImage plain = f.delegate->statusItem()->composedImage();
        f.stack.start({DelegateFixture::item("a")}, false);
        const QImage badged = f.delegate->statusItem()->composedImage();
        QCOMPARE(badged.size(), plain.size());
        // The badge covers the bottom right corner only.
        const QRect corner(plain.width() * 2 / 3, plain.height() * 2 / 3, plain.width() / 3,
                           plain.height() / 3);
        // The lower right third must change and the upper left third must not: for 36 by 36
        // pixels, a 12 by 12 square from (24, 24) against one from (0, 0).
        QVERIFY(badged.copy(corner) != plain.copy(corner));
        QCOMPARE(badged.copy(0, 0, plain.width() / 3, plain.height() / 3),
                 plain.copy(0, 0, plain.width() / 3, plain.height() / 3));
    }

    void recordedCopyPulsesThroughEveryFrameThenRestoresTheIcon() {
        DelegateFixture f;
        f.launch();
        const QImage still = f.delegate->statusItem()->image().image;
        f.onInsert();
        QVERIFY(f.delegate->isPulsing());

        // A stack change during the pulse leaves the badge to the pulse's end.
        f.stack.start({DelegateFixture::item("a")}, false);
        QCOMPARE(f.delegate->statusItem()->badge(), std::nullopt);

        const double tick = menubar_icon::pulseSeconds / menubar_icon::pulseFrameCount;
        QSet<qint64> seen;
        for (int i = 0; i < menubar_icon::pulseFrameCount; ++i) {
            f.executor.advance(tick);
            // Copies of one image share their cacheKey() and separately made images do not, so the
            // size of the set counts the distinct frames shown.
            seen.insert(f.delegate->statusItem()->image().image.cacheKey());
        }
        // After 24 ticks the last frame is showing and the pulse still runs, since that frame has
        // its full tick too; the 25th tick ends it.
        QVERIFY(f.delegate->isPulsing());
        QCOMPARE(seen.size(), menubar_icon::pulseFrameCount);
        f.executor.advance(tick);
        QVERIFY(!f.delegate->isPulsing());
        QCOMPARE(f.delegate->statusItem()->image().image, still);
        QCOMPARE(f.delegate->statusItem()->badge(), StackBadgeContent::items(1));
    }

    void copyDuringAPulseRestartsItFromTheFirstFrame() {
        DelegateFixture f;
        f.launch();
        const double tick = menubar_icon::pulseSeconds / menubar_icon::pulseFrameCount;
        f.onInsert();
        f.executor.advance(tick);
        const qint64 firstFrame = f.delegate->statusItem()->image().image.cacheKey();
        f.executor.advance(tick * 5);
        // Without this, the check for the first frame after the restart would also pass for an
        // icon that never moved.
        QVERIFY(f.delegate->statusItem()->image().image.cacheKey() != firstFrame);

        f.onInsert();
        f.executor.advance(tick);
        // The key is compared, not the pixels: the frame drawn earlier is used again.
        QCOMPARE(f.delegate->statusItem()->image().image.cacheKey(), firstFrame);
        // The restarted pulse runs its full length again.
        f.executor.advance(tick * (menubar_icon::pulseFrameCount - 1));
        // One tick after the restart and 23 more make 24, the last frame. Had the six ticks of the
        // first pulse been counted in, it would have ended before this.
        QVERIFY(f.delegate->isPulsing());
        f.executor.advance(tick);
        QVERIFY(!f.delegate->isPulsing());
    }

    // Each copy pulses the icon: the tray is given the icons drawn for the first pulse again.
    void everyPulseShowsTheIconsDrawnForTheFirst() {
        DelegateFixture f;
        f.launch();
        QSystemTrayIcon& tray = f.delegate->statusItem()->tray();
        const double tick = menubar_icon::pulseSeconds / menubar_icon::pulseFrameCount;
        const auto pulse = [&] {
            f.onInsert();
            QList<qint64> shown;
            // One tick more than there are frames, so that the list ends with the still icon: 25
            // icons for 24 frames.
            for (int i = 0; i <= menubar_icon::pulseFrameCount; ++i) {
                f.executor.advance(tick);
                shown << tray.icon().cacheKey();
            }
            return shown;
        };
        const QList<qint64> first = pulse();
        QVERIFY(!f.delegate->isPulsing());
        // All 25 must differ within one pulse, otherwise the equal lists below could come from an
        // icon that never changes.
        QCOMPARE(QSet<qint64>(first.begin(), first.end()).size(),
                 menubar_icon::pulseFrameCount + 1);
        QCOMPARE(pulse(), first);
    }

    // What the tray shows follows the badge and the panel's text colour, drawn afresh for each.
    void trayIconIsDrawnAnewForANewBadgeOrTextColour() {
        DelegateFixture f;
        f.launch();
        StatusItem& item = *f.delegate->statusItem();
        // This and `expected` convert to one format because QImage holds images of different
        // formats to be unequal, even where they look alike.
        const auto shown = [&item] {
            return item.tray()
                .icon()
                .pixmap(item.composedImage().size())
                .toImage()
                .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        };
        const auto expected = [&item] {
            return item.composedImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        };
        const QImage plain = shown();
        QCOMPARE(plain, expected());

        f.stack.start({DelegateFixture::item("a")}, false);
        QVERIFY(shown() != plain);
        QCOMPARE(shown(), expected());

        const QPalette before = QGuiApplication::palette();
        QPalette palette = before;
        palette.setColor(QPalette::WindowText, QColor(200, 30, 30));
        QGuiApplication::setPalette(palette);
        // `plain` was taken without a badge, so the stack is cancelled before comparing with it:
        // the text colour alone should set the two apart.
        f.stack.cancel();
        // Both images are taken while the red palette is in force. The old palette returns before
        // the checks, as a failed check leaves the slot at once and would pass the red on to later
        // tests.
        const QImage red = shown();
        const QImage redExpected = expected();
        QGuiApplication::setPalette(before);
        QVERIFY(red != plain);
        QCOMPARE(red, redExpected);
    }

    void pulseIsOffWhenAnimationIsTurnedOff() {
        DelegateFixture f;
        f.defaults->set("animateMenuBarIcon", false);
        f.launch();
        f.onInsert();
        QVERIFY(!f.delegate->isPulsing());
    }

    void newStyleRedrawsTheIconAndTellsOthers() {
        DelegateFixture f;
        f.launch();
        const QImage sprout = f.delegate->statusItem()->image().image;
        QSignalSpy notices(&AppEvents::shared(), &AppEvents::menuBarIconStyleDidChange);
        f.defaults->set("menuBarIconStyle", "cactus");
        // The refresh is called by hand after the setting is written, and this one call must tell
        // others exactly once.
        f.delegate->refreshMenuBarIcon();
        QCOMPARE(notices.count(), 1);
        QVERIFY(f.delegate->statusItem()->image().image != sprout);
        QCOMPARE(f.delegate->statusItem()->image().image, menubar_icon::render("menubar-cactus"));
    }

    void leftClickTogglesThePopoverAndOtherClicksDoNot() {
        DelegateFixture f;
        f.launch();
        QSystemTrayIcon& tray = f.delegate->statusItem()->tray();
        // Qt's signal is emitted directly in place of real clicks on a tray; Trigger is the plain
        // click.
        emit tray.activated(QSystemTrayIcon::Context);
        emit tray.activated(QSystemTrayIcon::DoubleClick);
        QCOMPARE(f.statusToggles, 0);
        emit tray.activated(QSystemTrayIcon::Trigger);
        QCOMPARE(f.statusToggles, 1);
        QVERIFY(f.toggles.empty()); // the hot key's toggle is a different one
    }

    // The tool tip of the tray shows what was copied as it stands, as a tool tip draws it.
    void titleToolTipShowsTheClipboardAsPlainText_data() {
        // Titles that a careless hand-over would change: bold markup passed on raw would show as x
        // alone, while an ampersand escaped in a tip that is then drawn as plain text would show
        // its escape.
        QTest::addColumn<QString>("title");
        QTest::newRow("heading markup") << "<h1>Big</h1> news";
        QTest::newRow("bold") << "<b>x</b>";
        QTest::newRow("entity") << "a &amp; b";
        QTest::newRow("escaped tag") << "&lt;p&gt; stays";
        QTest::newRow("plain") << "plain text";
        QTest::newRow("Arabic") << "مرحبا <i>بالعالم</i>";
        QTest::newRow("emoji") << "🙂 <u>👍🏽</u>";
    }
    void titleToolTipShowsTheClipboardAsPlainText() {
        QFETCH(QString, title);
        // The tool tip needs no handlers, so the item stands alone without a delegate.
        StatusItem item({});
        item.setTitle(title);
        const QString tip = item.tray().toolTip();
        // What a tool tip label shows: rich text when it looks like it, else the text itself.
        QTextDocument shown;
        if (Qt::mightBeRichText(tip))
            shown.setHtml(tip);
        else
            shown.setPlainText(tip);
        QCOMPARE(shown.toPlainText(), title);
        QCOMPARE(item.title(), std::optional<QString>(title));
        // Without a title the tool tip falls back to the program's name.
        item.setTitle(std::nullopt);
        QCOMPARE(item.tray().toolTip(), QStringLiteral("Tandle"));
    }

    // A note of the program's own (saving before it quits) stands in the tool tip while it is
    // set; the clipboard's title comes back after it.
    void noteTakesTheToolTipWhileItIsSet() {
        StatusItem item({});
        item.setTitle(QStringLiteral("скопировано"));
        item.setNote(QStringLiteral("Saving 4900 copied files before quitting…"));
        QCOMPARE(item.tray().toolTip(),
                 QStringLiteral("Saving 4900 copied files before quitting…"));
        // A copy made while the note stands changes the title but not the tool tip; when the note
        // goes, this newer title comes back, not the one from before the note.
        item.setTitle(QStringLiteral("later copy"));
        QCOMPARE(item.tray().toolTip(),
                 QStringLiteral("Saving 4900 copied files before quitting…"));
        item.setNote(std::nullopt);
        QCOMPARE(item.tray().toolTip(), QStringLiteral("later copy"));
    }

    void contextMenuCarriesTheApplicationCommands() {
        int settings = 0, quits = 0;
        // Handlers go by position: the second answers to Settings and the fourth to Quit. The
        // third is left empty, and the update entry is disabled.
        StatusItem item({{}, [&] { ++settings; }, {}, [&] { ++quits; }});
        QStringList titles;
        QList<QAction*> entries;
        for (QAction* action : item.menu().actions()) {
            // Separators are skipped so that the indexes below hold: 0 for settings, 1 for
            // updates, 2 for quit.
            if (!action->isSeparator()) {
                titles << action->text();
                entries << action;
            }
        }
        QCOMPARE(titles, (QStringList{"Settings…", "Check for Updates…", "Quit Tandle"}));
        QVERIFY(!entries[1]->isEnabled()); // no updater configured
        entries[0]->trigger();
        entries[2]->trigger();
        QCOMPARE(settings, 1);
        QCOMPARE(quits, 1);
    }
};

// A class with Q_OBJECT in a .cpp file needs moc's output included below it, where the class is
// already complete.
TANDLE_QTEST_MAIN(StatusItemTest);
#include "StatusItemTest.moc"

#include "support/ProgramFixture.h"
#include "support/QtTestRegistry.h"

#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QSet>

// Xlib after Qt: its macros clash with Qt's names.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <optional>

using namespace tandle::test;

// The main road of the whole program under a window manager, with a text editor of the test's
// own as the application in front: copy, summon, search, paste back, star, tag, delete, and a
// paste stack stepped through with Ctrl+V while the heads-up panel shows.
class TandleWalkX11Test : public ProgramFixture {
    Q_OBJECT
    QString popover_; // the popover's window, once summoned

    const QString alpha_ = QStringLiteral("alpha apple 🍎");
    const QString beta_ = QStringLiteral("beta banana");
    const QString gamma_ = QStringLiteral("gamma grape שלום");

    // The window in front when it is one of the program's.
    std::optional<QString> programWindowInFront() { return windowInFrontOf(tandle_.processId()); }

    bool popoverShown() { return visibleWindows(tandle_.processId()).contains(popover_); }

    // Presses the summon shortcut and waits for the popover to take the keyboard. The program
    // takes its shortcut during start-up with no outward sign: the first press may come before
    // it and is repeated once.
    bool summon() {
        const int presses = popover_.isEmpty() ? 2 : 1;
        std::optional<QString> front;
        for (int press = 0; press < presses && !front; ++press) {
            if (!editorInFront() || !xdotool({"key", "ctrl+b"}))
                return false;
            const bool shown = QTest::qWaitFor(
                [&] { return (front = programWindowInFront()).has_value(); }, patience / presses);
            if (!shown)
                front.reset();
        }
        if (!front)
            return false;
        popover_ = *front;
        return true;
    }

    // Hides the popover with the summon shortcut and waits for the program to give the editor
    // the keyboard back. Asking the window manager too would race with the next summon.
    bool dismiss() {
        return xdotool({"key", "ctrl+b"}) &&
               QTest::qWaitFor([&] { return !popoverShown(); }, patience) &&
               QTest::qWaitFor([&] { return editorInFront(); }, patience);
    }

    // Sends Ctrl+V to the focused window from this process, so that the editor is free to answer
    // at once, as a real application would.
    static bool pressPaste() {
        Display* display = XOpenDisplay(nullptr);
        if (!display)
            return false;
        const unsigned control = XKeysymToKeycode(display, XK_Control_L);
        const unsigned v = XKeysymToKeycode(display, XK_v);
        XTestFakeKeyEvent(display, control, True, CurrentTime);
        XTestFakeKeyEvent(display, v, True, CurrentTime);
        XTestFakeKeyEvent(display, v, False, CurrentTime);
        XTestFakeKeyEvent(display, control, False, CurrentTime);
        XCloseDisplay(display);
        return true;
    }

public:
    using ProgramFixture::ProgramFixture;

private slots:
    // Keep the pointer off the panels: the row under it would be the target of key commands.
    void initTestCase() {
        QVERIFY2(startProgram({{}, {60, 400}, QPoint(5, 790)}), qPrintable(failure_));
    }

    void cleanupTestCase() { QCOMPARE(tandle_.state(), QProcess::Running); }

    void copiesInTheEditorAreRecorded() {
        QVERIFY2(copyAndAwait({alpha_, beta_, gamma_}), qPrintable(failure_));
    }

    void searchAndReturnPastesIntoTheEditor() {
        editor_.clear();
        QVERIFY(summon());
        QVERIFY(xdotool({"type", "--delay", "20", "beta"}));
        QVERIFY(xdotool({"key", "Return"}));
        QTRY_VERIFY_WITH_TIMEOUT(editorInFront(), patience);
        QTRY_COMPARE_WITH_TIMEOUT(editor_.toPlainText(), beta_, patience);
        QVERIFY(!popoverShown());
    }

    void starFromTheKeyboard() {
        QVERIFY(summon());
        QVERIFY(xdotool({"type", "--delay", "20", "gamma"}));
        QVERIFY(xdotool({"key", "ctrl+p"}));
        QTRY_COMPARE_WITH_TIMEOUT(
            historyNumber(tandle_.database, "SELECT is_favorite FROM items WHERE text = ?1", gamma_)
                .value_or(-1),
            1LL, patience);
    }

    // The popover still shows the one row "gamma" found; its menu makes a tag for it.
    void tagFromTheRowMenu() {
        QVERIFY(popoverShown());
        const QSet<QString> shown = visibleWindows(tandle_.processId());
        const QRect popover = windowFrame(popover_);
        QVERIFY(popover.isValid());
        // The first row sits under the search field, the category bar and the screenshot
        // banner.
        const QPoint row = popover.topLeft() + QPoint(popover.width() / 2, 125);
        QVERIFY(xdotool({"mousemove", QString::number(row.x()), QString::number(row.y())}));
        QVERIFY(xdotool({"click", "3"}));
        QTRY_VERIFY_WITH_TIMEOUT(!(visibleWindows(tandle_.processId()) - shown).isEmpty(),
                                 patience);
        const QSet<QString> menu = visibleWindows(tandle_.processId()) - shown;
        // Paste Item, Quick Look, Unfavorite Item, then the tag submenu and its "New Tag…".
        QVERIFY(xdotool({"key", "Down", "Down", "Down", "Down", "Right", "Return"}));
        // The name prompt is a window of its own.
        QTRY_VERIFY_WITH_TIMEOUT(!(visibleWindows(tandle_.processId()) - shown - menu).isEmpty(),
                                 5000);
        QVERIFY(xdotool({"type", "--delay", "20", "Work"}));
        QVERIFY(xdotool({"key", "Return"}));
        QTRY_COMPARE_WITH_TIMEOUT(
            historyNumber(tandle_.database,
                          "SELECT count(*) FROM items i JOIN folders f ON f.id = i.folder_id "
                          "WHERE f.name = 'Work' AND i.text = ?1",
                          gamma_)
                .value_or(-1),
            1LL, patience);
        QVERIFY(xdotool({"mousemove", "5", "790"}));
        QVERIFY(dismiss());
    }

    // The Tags tab, fifth in the row under the search field, answers a right-click with its own
    // menu. Where it sits depends on the fonts, the header above and the counts drawn in the
    // tabs before it, so the row is tried from the left until a menu comes up: the tabs before
    // it have none.
    void tagsTabShowsItsMenu() {
        QVERIFY(summon());
        const QSet<QString> shown = visibleWindows(tandle_.processId());
        const QRect popover = windowFrame(popover_);
        QVERIFY(popover.isValid());
        const auto menuShown = [&] {
            return !(visibleWindows(tandle_.processId()) - shown).isEmpty();
        };
        bool opened = false;
        for (int y : {68, 74, 62, 80}) {
            for (int x = 100; x <= 250 && !opened; x += 10) {
                const QPoint tab = popover.topLeft() + QPoint(x, y);
                QVERIFY(xdotool({"mousemove", QString::number(tab.x()), QString::number(tab.y())}));
                QVERIFY(xdotool({"click", "3"}));
                opened = QTest::qWaitFor(menuShown, 400);
            }
            if (opened)
                break;
        }
        QVERIFY(opened);
        QVERIFY(xdotool({"key", "Escape"}));
        QTRY_VERIFY_WITH_TIMEOUT((visibleWindows(tandle_.processId()) - shown).isEmpty(), patience);
        QVERIFY(xdotool({"mousemove", "5", "790"}));
        QVERIFY(dismiss());
    }

    void deleteFromTheSearchField() {
        QVERIFY(summon());
        QVERIFY(xdotool({"type", "--delay", "20", "alpha"}));
        // Highlight the row, empty the field, then the same keys delete the highlighted row.
        QVERIFY(xdotool({"key", "Down", "ctrl+BackSpace", "ctrl+BackSpace"}));
        QTRY_COMPARE_WITH_TIMEOUT(itemsWithText(tandle_.database, alpha_), 0LL, patience);
        QCOMPARE(itemsWithText(tandle_.database, beta_), 1LL);
        QCOMPARE(itemsWithText(tandle_.database, gamma_), 1LL);
        QVERIFY(dismiss());
    }

    // Picks gamma, then beta, starts a stack and pastes twice into the editor: each Ctrl+V
    // pastes the current item and moves the stack on, and the heads-up panel goes with the
    // last one.
    void pasteStackPastesPicksInPickOrder() {
        editor_.clear();
        const QSet<QString> before = visibleWindows(tandle_.processId());
        QVERIFY(summon());
        QVERIFY(xdotool({"type", "--delay", "20", "gamma"}));
        QVERIFY(xdotool({"key", "ctrl+k", "ctrl+BackSpace"}));
        QVERIFY(xdotool({"type", "--delay", "20", "beta"}));
        QVERIFY(xdotool({"key", "ctrl+k", "shift+Return"}));
        QTRY_VERIFY_WITH_TIMEOUT(editorInFront(), patience);
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::clipboard()->text(), gamma_, patience);
        QVERIFY(!popoverShown());
        // The heads-up panel shows without taking the keyboard from the editor.
        QTRY_VERIFY_WITH_TIMEOUT(!(visibleWindows(tandle_.processId()) - before).isEmpty(), 10000);
        const QSet<QString> hud = visibleWindows(tandle_.processId()) - before;
        QVERIFY(editorInFront());
        // On every desktop, as the panels are: the stack goes on wherever the user pastes.
        for (const QString& window : hud)
            QTRY_VERIFY_WITH_TIMEOUT(
                QStringList({"-1", "4294967295"})
                    .contains(xdotoolOutput({"get_desktop_for_window", window})),
                patience);

        QVERIFY(pressPaste());
        QTRY_COMPARE_WITH_TIMEOUT(editor_.toPlainText(), gamma_, patience);
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::clipboard()->text(), beta_, patience);
        QVERIFY(pressPaste());
        QTRY_COMPARE_WITH_TIMEOUT(editor_.toPlainText(), gamma_ + beta_, patience);
        QTRY_VERIFY_WITH_TIMEOUT(!visibleWindows(tandle_.processId()).intersects(hud), patience);
    }

    // A stack started, the popover summoned again shows the cancel banner at its foot; a click
    // on it ends the stack, and the open popover drops the banner at once.
    void cancelBannerEndsTheStackAndGoesAtOnce() {
        const QSet<QString> before = visibleWindows(tandle_.processId());
        QVERIFY(summon());
        QVERIFY(xdotool({"type", "--delay", "20", "gamma"}));
        QVERIFY(xdotool({"key", "ctrl+k", "ctrl+BackSpace"}));
        QVERIFY(xdotool({"type", "--delay", "20", "beta"}));
        QVERIFY(xdotool({"key", "ctrl+k", "shift+Return"}));
        QTRY_VERIFY_WITH_TIMEOUT(editorInFront(), patience);
        QTRY_VERIFY_WITH_TIMEOUT(!popoverShown(), patience);
        QTRY_VERIFY_WITH_TIMEOUT(!(visibleWindows(tandle_.processId()) - before).isEmpty(), 10000);
        const QSet<QString> hud = visibleWindows(tandle_.processId()) - before;

        QVERIFY(summon());
        const QRect popover = windowFrame(popover_);
        QVERIFY(popover.isValid());
        const QRect strip(popover.left() + 20, popover.bottom() - 70, popover.width() - 40, 16);
        auto grab = [&] {
            return QGuiApplication::primaryScreen()
                ->grabWindow(0, strip.x(), strip.y(), strip.width(), strip.height())
                .toImage();
        };
        const QImage withBanner = grab();
        const QPoint banner(popover.center().x(), popover.bottom() - 62);
        QVERIFY(xdotool({"mousemove", QString::number(banner.x()), QString::number(banner.y())}));
        QVERIFY(xdotool({"click", "1"}));
        QTRY_VERIFY_WITH_TIMEOUT(!visibleWindows(tandle_.processId()).intersects(hud), patience);
        QVERIFY(popoverShown());
        QTRY_VERIFY_WITH_TIMEOUT(grab() != withBanner, patience);
        QVERIFY(xdotool({"mousemove", "5", "790"}));
        QVERIFY(dismiss());
    }
};

static int runTandleWalkX11Test(int argc, char** argv) {
    // The walk runs under a window manager, as people use the program.
    return runUnderWindowManager<TandleWalkX11Test>(argc, argv);
}

TANDLE_TEST_MAIN(TandleWalkX11Test, runTandleWalkX11Test);

#include "TandleWalkX11Test.moc"

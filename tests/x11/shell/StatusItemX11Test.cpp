/*
 * Docks a status item in a real tray host and clicks it with a real pointer, expecting its first
 * callback to run once. The steps depend on each other: the host's window must exist and Qt must
 * see a tray before the item is made, and the item must be docked before its position is read.
 */
#include "support/QtTestRegistry.h"
#include "tandle/shell/MenuBarIcon.h"
#include "tandle/shell/StatusItem.h"
#include "x11/platform/X11TestMain.h"
#include "x11/program/TandleProcess.h"

#include <QApplication>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTest>

using namespace tandle;
using namespace tandle::test;

// The status item in a real tray host (trayer at the top right of the screen).
class StatusItemX11Test : public QObject {
    Q_OBJECT
private slots:
    void iconDocksInTheTrayAndALeftClickTogglesThePopover() {
        Child trayer;
        trayer.start("trayer", {"--edge", "top", "--align", "right", "--widthtype", "request",
                                "--height", "24"});
        QVERIFY(trayer.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(programHasWindow(trayer.processId()), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(QSystemTrayIcon::isSystemTrayAvailable(), 20000);

        int toggles = 0;
        // The left click is the only action made here, so just the first of the four callbacks is
        // given.
        StatusItem item({[&] { ++toggles; }, {}, {}, {}});
        item.setImage(menubar_icon::stillImage(MenuBarIconStyle::sprout));
        // Docked: in the tray at the top right of the screen.
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        // The geometry is optional and may be empty until the tray takes the icon. The tray is 24
        // pixels high, so a top below 40 means the upper edge; an icon not yet docked could be
        // reported elsewhere.
        const auto docked = [&] {
            const auto button = item.buttonGeometry();
            return button && button->top() < 40 && button->left() > screen.width() / 2;
        };
        QTRY_VERIFY_WITH_TIMEOUT(docked(), 20000);
        const QRect button = *item.buttonGeometry();

        const QPoint centre = button.center();
        QCOMPARE(QProcess::execute("xdotool", {"mousemove", QString::number(centre.x()),
                                               QString::number(centre.y()), "click", "1"}),
                 0);
        QTRY_COMPARE_WITH_TIMEOUT(toggles, 1, 10000);
    }
};

static int runStatusItemX11Test(int argc, char** argv) {
    return tandle::test::runUnderXvfb<QApplication, StatusItemX11Test>(argc, argv);
}

TANDLE_TEST_MAIN(StatusItemX11Test, runStatusItemX11Test);

#include "StatusItemX11Test.moc"

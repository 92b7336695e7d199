#include "TandleProcess.h"
#include "support/QtTestRegistry.h"
#include "x11/platform/X11TestMain.h"

#include <QCoreApplication>
#include <QTest>

#include <X11/Xlib.h>

using namespace tandle::test;

namespace {

const QByteArray noTrayNotice = "No system tray is available";

// Whether a tray host owns the tray selection of the test's screen. Its window shows before it
// takes the selection, and a program started in between rightly finds no tray.
bool trayTaken() {
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    const QByteArray name = "_NET_SYSTEM_TRAY_S" + QByteArray::number(DefaultScreen(display));
    const Atom selection = XInternAtom(display, name.constData(), False);
    const bool taken = XGetSelectionOwner(display, selection) != 0;
    XCloseDisplay(display);
    return taken;
}

} // namespace

// The program on a real X server, with and without a tray host.
class TandleTrayX11Test : public QObject {
    Q_OBJECT
private slots:
    void withoutATrayItKeepsRunningSaysSoOnceAndDocksWhenATrayAppears() {
        TempDir home;
        Child tandle;
        startTandle(tandle, home);
        QVERIFY(tandle.waitForStarted());
        QByteArray log;
        const auto readLog = [&] {
            log += tandle.readAllStandardError();
            return log.contains(noTrayNotice);
        };
        QTRY_VERIFY_WITH_TIMEOUT(readLog(), 20000);
        QCOMPARE(tandle.state(), QProcess::Running);
        QVERIFY(std::filesystem::exists(historyFile(home)));

        Child trayer;
        QVERIFY(startTrayer(trayer));
        QTRY_VERIFY_WITH_TIMEOUT(programHasWindow(tandle.processId()), 20000);
        readLog();
        QCOMPARE(log.count(noTrayNotice), 1);
        QCOMPARE(tandle.state(), QProcess::Running);
    }

    void withATrayTheIconDocksWithoutNotice() {
        TempDir home;
        Child trayer;
        QVERIFY(startTrayer(trayer));
        // Wait for the tray to take its selection before the program looks for it.
        QTRY_VERIFY_WITH_TIMEOUT(trayTaken(), 20000);

        Child tandle;
        startTandle(tandle, home);
        QVERIFY(tandle.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(programHasWindow(tandle.processId()), 20000);
        QVERIFY(!tandle.readAllStandardError().contains(noTrayNotice));
    }
};

static int runTandleTrayX11Test(int argc, char** argv) {
    return tandle::test::runUnderXvfb<QCoreApplication, TandleTrayX11Test>(argc, argv);
}

TANDLE_TEST_MAIN(TandleTrayX11Test, runTandleTrayX11Test);

#include "TandleTrayX11Test.moc"

#include "support/QtTestRegistry.h"
#include "x11/platform/X11TestMain.h"
#include "x11/program/TandleProcess.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSet>
#include <QTest>

using namespace tandle::test;

namespace {

// The program's visible windows whose title starts with "Settings".
QSet<QString> settingsWindows(qint64 pid) {
    QSet<QString> ids;
    for (const QString& id : visibleWindows(pid)) {
        QProcess name;
        name.start("xdotool", {"getwindowname", id});
        name.waitForFinished(5000);
        if (name.readAllStandardOutput().startsWith("Settings"))
            ids.insert(id);
    }
    return ids;
}

int press(const char* keys) {
    return QProcess::execute("xdotool", {"key", keys});
}

} // namespace

// The whole program with a tray host: Ctrl+, in the popover puts it away and opens the one
// settings window; asking again keeps that window.
class TandleSettingsX11Test : public QObject {
    Q_OBJECT
private slots:
    void ctrlCommaFromThePopoverOpensOneSettingsWindow() {
        RunningTandle tandle;
        QVERIFY2(tandle.start(), qPrintable(tandle.failure));
        const QSet<QString> before = visibleWindows(tandle.processId());

        QCOMPARE(press("ctrl+b"), 0);
        QTRY_VERIFY_WITH_TIMEOUT(visibleWindows(tandle.processId()).size() > before.size(), 10000);

        QCOMPARE(press("ctrl+comma"), 0);
        QTRY_COMPARE_WITH_TIMEOUT(settingsWindows(tandle.processId()).size(), 1, 10000);
        const QSet<QString> settings = settingsWindows(tandle.processId());
        // The popover went away: the tray icon and the settings window are left.
        QTRY_COMPARE_WITH_TIMEOUT(visibleWindows(tandle.processId()), before + settings, 10000);

        // Asked again from the popover: the popover going away shows that the key was
        // handled, and still there is one settings window.
        QCOMPARE(press("ctrl+b"), 0);
        QTRY_VERIFY_WITH_TIMEOUT(
            visibleWindows(tandle.processId()).size() > before.size() + settings.size(), 10000);
        QCOMPARE(press("ctrl+comma"), 0);
        QTRY_COMPARE_WITH_TIMEOUT(visibleWindows(tandle.processId()), before + settings, 10000);
        QCOMPARE(settingsWindows(tandle.processId()), settings);
        QCOMPARE(tandle.state(), QProcess::Running);
    }
};

static int runTandleSettingsX11Test(int argc, char** argv) {
    return tandle::test::runUnderXvfb<QCoreApplication, TandleSettingsX11Test>(argc, argv);
}

TANDLE_TEST_MAIN(TandleSettingsX11Test, runTandleSettingsX11Test);

#include "TandleSettingsX11Test.moc"

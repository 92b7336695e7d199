#include "support/QtTestRegistry.h"
#include "tandle/toast/ToastPresenter.h"
#include "x11/platform/X11TestMain.h"

#include "core/support/ManualExecutor.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <QWidget>

using namespace tandle;

namespace {

// A window that counts the clicks it receives.
class ClickTarget : public QWidget {
public:
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent*) override { ++presses; }
};

} // namespace

// On a real X server the toast must let clicks through to the window beneath it.
class ToastPanelX11Test : public QObject {
    Q_OBJECT
private slots:
    void clicksOnTheToastReachTheWindowBeneath() {
        ClickTarget beneath;
        beneath.setWindowFlags(Qt::FramelessWindowHint);
        // The whole screen: no place is clear of it, so the toast stands over it.
        beneath.setGeometry(QGuiApplication::primaryScreen()->geometry());
        beneath.show();
        QVERIFY(QTest::qWaitForWindowExposed(&beneath));

        ManualExecutor executor;
        ToastPresenter toast(executor);
        toast.show("Text copied", 1.0);
        executor.runMain();
        QVERIFY(QTest::qWaitForWindowExposed(toast.panel()));
        const QPoint centre = toast.panel()->geometry().center();
        QVERIFY(toast.panel()->isVisible());

        QCOMPARE(QProcess::execute("xdotool", {"mousemove", QString::number(centre.x()),
                                               QString::number(centre.y()), "click", "1"}),
                 0);
        QTRY_COMPARE_WITH_TIMEOUT(beneath.presses, 1, 10000);
    }

    // The toast's window grows to its message on the screen, so a file name is read whole.
    void theWindowOnScreenIsWideEnoughForTheWholeMessage() {
        ManualExecutor executor;
        ToastPresenter toast(executor);
        const QString message = QStringLiteral("Saved to Screenshot_1797000000.png");
        toast.show(message, 1.0);
        executor.runMain();
        QVERIFY(QTest::qWaitForWindowExposed(toast.panel()));
        QCOMPARE(toast.shownLines(), QStringList{message});
        const QFontMetrics metrics(toast.panel()->font());
        QVERIFY(toast.panel()->width() >=
                metrics.horizontalAdvance(message) + 2 * ToastLayout::horizontalInset);
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        QTRY_VERIFY(qAbs(toast.panel()->geometry().center().x() - available.center().x()) <= 1);

        toast.show(QStringLiteral("Text copied"), 1.0);
        QCOMPARE(toast.panel()->size(), ToastPresenter::panelSize);
    }
};

static int runToastPanelX11Test(int argc, char** argv) {
    return tandle::test::runUnderXvfb<QApplication, ToastPanelX11Test>(argc, argv);
}

TANDLE_TEST_MAIN(ToastPanelX11Test, runToastPanelX11Test);

#include "ToastPanelX11Test.moc"

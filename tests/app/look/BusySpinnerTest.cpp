#include "tandle/look/BusySpinner.h"
#include "support/QtTestRegistry.h"

#include <QPainter>
#include <QTest>

using namespace tandle;

class BusySpinnerTest : public QObject {
    Q_OBJECT
private slots:
    // A spinner turns only while it is on screen: a hidden one never wakes the program.
    void turnsOnlyWhileShown() {
        QWidget window;
        auto* spinner = new BusySpinner(16, &window);
        QVERIFY(!spinner->isTurning());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(spinner->isTurning());
        const int first = spinner->step();
        QTRY_VERIFY(spinner->step() != first);
        spinner->hide();
        QVERIFY(!spinner->isTurning());
        spinner->show();
        QVERIFY(spinner->isTurning());
        window.hide();
        QVERIFY(!spinner->isTurning());
    }

    // Its ticks fade from the newest: the turn shows as the darkest tick moving round.
    void theDarkestTickMovesWithTheStep() {
        const auto darkestAngle = [](int step) {
            QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::white);
            QPainter painter(&image);
            BusySpinner::paint(painter, QPointF(20, 20), 32, step, Qt::black);
            painter.end();
            // The tick straight above the centre is tick 0.
            return image.pixelColor(20, 6).lightness();
        };
        // Tick 0 is newest at step 0 and oldest at step 1.
        QVERIFY(darkestAngle(0) < darkestAngle(1));
    }

    void aClockDrivenSpinnerStopsWhenAsked() {
        QObject owner;
        int ticks = 0;
        SpinnerClock clock(&owner, [&] { ++ticks; });
        QVERIFY(!clock.isRunning());
        clock.setRunning(true);
        QTRY_VERIFY(ticks >= 2);
        QCOMPARE(clock.step(), ticks % BusySpinner::ticks);
        clock.setRunning(false);
        QVERIFY(!clock.isRunning());
    }
};

TANDLE_QTEST_MAIN(BusySpinnerTest);
#include "BusySpinnerTest.moc"

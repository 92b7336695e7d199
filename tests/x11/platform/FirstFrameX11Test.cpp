#include "X11TestMain.h"
#include "support/QtTestRegistry.h"
#include "tandle/platform/FirstFrame.h"

#include <QApplication>
#include <QPainter>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>

using namespace tandle;

namespace {

const QColor fillColor(40, 120, 200);

// A part of the window that counts its paints and fills itself with one colour.
class CountedFill final : public QWidget {
public:
    using QWidget::QWidget;
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override {
        ++paints;
        QPainter(this).fillRect(rect(), fillColor);
    }
};

// A panel's stand-in: a frameless window that gives its first frame as it is shown.
class FramedWindow final : public QWidget {
public:
    explicit FramedWindow(bool seeThrough) {
        setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
        setAttribute(Qt::WA_TranslucentBackground, seeThrough);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(10, 10, 10, 10);
        fill = new CountedFill(this);
        column->addWidget(fill);
        resize(200, 120);
    }
    CountedFill* fill;
    bool given = false;

protected:
    void showEvent(QShowEvent* event) override {
        QWidget::showEvent(event);
        given = giveFirstFrame(*this);
    }
};

// Lets the toolkit run what the exposure left for later turns (no timers: the posted events).
void runPostedEvents() {
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

} // namespace

// A window given its first frame on a private X server.
class FirstFrameX11Test : public QObject {
    Q_OBJECT

private slots:
    void aWindowIsPaintedOnceForEachShowing_data() {
        QTest::addColumn<bool>("seeThrough");
        QTest::newRow("opaque") << false;
        QTest::newRow("see-through") << true;
    }

    // The frame given before the map is the window's paint: the exposure after the map finds
    // nothing left to paint and shows that frame, at the first showing and at a later one.
    void aWindowIsPaintedOnceForEachShowing() {
        QFETCH(bool, seeThrough);
        FramedWindow window(seeThrough);
        for (int showing = 1; showing <= 2; ++showing) {
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            runPostedEvents();
            QVERIFY(window.given);
            QCOMPARE(window.fill->paints, showing);
            const QImage shown = window.screen()->grabWindow(window.winId()).toImage();
            QCOMPARE(shown.pixelColor(shown.width() / 2, shown.height() / 2), fillColor);
            window.hide();
            runPostedEvents();
        }
    }

    // A change made after the frame was given is still painted once the window is on screen.
    void aChangeAfterTheFrameIsPaintedOnScreen() {
        FramedWindow window(false);
        window.show();
        window.fill->update();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        runPostedEvents();
        QCOMPARE(window.fill->paints, 2);
    }
};

static int runFirstFrameX11Test(int argc, char** argv) {
    return tandle::test::runUnderXvfb<QApplication, FirstFrameX11Test>(argc, argv);
}

TANDLE_TEST_MAIN(FirstFrameX11Test, runFirstFrameX11Test);
#include "FirstFrameX11Test.moc"

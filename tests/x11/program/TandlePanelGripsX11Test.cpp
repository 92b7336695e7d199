#include "support/QtTestRegistry.h"
#include "x11/program/ProgramDriver.h"
#include "x11/program/TandleProcess.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QTest>

#include <vector>

// Xlib after Qt: its macros clash with Qt's names.
#include "x11/focus/X11TestDesktop.h"

using namespace tandle::test;

namespace {

// Every wait is bounded; a machine busy with the parallel suite may take its time.
constexpr int patience = 30000;
// How long a panel is given to hide after a press it should not hide for: a press that closed
// one did so within about a tenth of a second.
constexpr int settle = 350; // ms

// A place on a panel: `inset` pixels inside the middle of one of its edges.
struct Spot {
    Qt::Edge edge;
    int inset;
};

QPoint pointAt(const QRect& frame, Spot spot) {
    const QPoint middle = frame.center();
    switch (spot.edge) {
    case Qt::TopEdge:
        return {middle.x(), frame.top() + spot.inset};
    case Qt::BottomEdge:
        return {middle.x(), frame.bottom() - spot.inset};
    case Qt::LeftEdge:
        return {frame.left() + spot.inset, middle.y()};
    case Qt::RightEdge:
        return {frame.right() - spot.inset, middle.y()};
    }
    return middle;
}

QString describe(Spot spot) {
    const char* edge = spot.edge == Qt::TopEdge      ? "top"
                       : spot.edge == Qt::BottomEdge ? "bottom"
                       : spot.edge == Qt::LeftEdge   ? "left"
                                                     : "right";
    return QStringLiteral("%1 px inside the %2 edge").arg(spot.inset).arg(QLatin1String(edge));
}

QStringList moveTo(QPoint at) {
    return {"mousemove", QString::number(at.x()), QString::number(at.y())};
}

// A press held a moment, as a hand makes it.
bool pressAt(QPoint at) {
    if (!xdotool(moveTo(at) + QStringList{"mousedown", "1"}))
        return false;
    QTest::qWait(50);
    return xdotool({"mouseup", "1"});
}

// Pressed at `from`, moved by `by` in a few steps, released there.
bool dragFrom(QPoint from, QPoint by) {
    if (!xdotool(moveTo(from) + QStringList{"mousedown", "1"}))
        return false;
    constexpr int steps = 5;
    for (int step = 1; step <= steps; ++step) {
        QTest::qWait(40);
        if (!xdotool(moveTo(from + by * step / steps)))
            return false;
    }
    QTest::qWait(40);
    return xdotool({"mouseup", "1"});
}

// Shown, with the keyboard, as the window system says.
bool shownWithKeys(qint64 pid, const QString& panel) {
    return visibleWindows(pid).contains(panel) && xdotoolOutput({"getwindowfocus"}) == panel;
}

} // namespace

Q_DECLARE_METATYPE(std::vector<Spot>)

// The whole program under a window manager, each presentation in turn: a press 2, 5 or 10 px
// inside any of a panel's edges, where the drag strips lie, keeps the panel up with the keyboard;
// a drag by any strip moves the panel and keeps it so; a press just outside closes it.
class TandlePanelGripsX11Test : public QObject {
    Q_OBJECT

public:
    explicit TandlePanelGripsX11Test(X11TestDesktop& desktop) : desktop_(desktop) {}

private slots:
    void initTestCase() { QVERIFY(desktop_.startWindowManager()); }

    void pressesInsideKeepThePanelAndStripsMoveIt_data() {
        QTest::addColumn<QByteArray>("style");
        QTest::addColumn<std::vector<Spot>>("strips");
        QTest::newRow("popover") << QByteArray("popover") << std::vector<Spot>{{Qt::TopEdge, 7}};
        QTest::newRow("compact list") << QByteArray("compact") << std::vector<Spot>{};
        // The grip under the top padding, the strips down both sides and the footer.
        QTest::newRow("spotlight")
            << QByteArray("spotlight")
            << std::vector<Spot>{
                   {Qt::TopEdge, 10}, {Qt::LeftEdge, 2}, {Qt::RightEdge, 4}, {Qt::BottomEdge, 6}};
        QTest::newRow("side dock") << QByteArray("sidePanel") << std::vector<Spot>{};
    }
    void pressesInsideKeepThePanelAndStripsMoveIt() {
        QFETCH(QByteArray, style);
        QFETCH(std::vector<Spot>, strips);
        QPlainTextEdit editor;
        QVERIFY(showInFront(editor, QPoint(40, 520), patience));
        RunningTandle tandle;
        tandle.settings = "displayStyle=" + style.toStdString() + "\n";
        QVERIFY2(tandle.start(), qPrintable(tandle.failure));
        // The popover and the compact list come up at the pointer, away from the screen's edges.
        QVERIFY(xdotool(moveTo({640, 220})));
        const std::optional<QString> panel = summonFrom(editor, tandle.processId(), patience);
        QVERIFY(panel);
        QTRY_VERIFY_WITH_TIMEOUT(shownWithKeys(tandle.processId(), *panel), patience);
        // The dock slides to its edge: every spot is taken once it is still.
        QRect frame;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                const QRect before = windowFrame(*panel);
                QTest::qWait(300);
                frame = windowFrame(*panel);
                return frame == before && frame.isValid();
            }(),
            patience);

        for (Qt::Edge edge : {Qt::TopEdge, Qt::BottomEdge, Qt::LeftEdge, Qt::RightEdge}) {
            for (int inset : {2, 5, 10}) {
                const Spot spot{edge, inset};
                QVERIFY(pressAt(pointAt(frame, spot)));
                QTest::qWait(settle);
                QVERIFY2(shownWithKeys(tandle.processId(), *panel),
                         qPrintable("closed by a press " + describe(spot)));
                QCOMPARE(windowFrame(*panel), frame);
            }
        }

        // Out and back again, so the panel stays clear of the screen's edges.
        QPoint by(40, 30);
        for (Spot strip : strips) {
            QVERIFY(dragFrom(pointAt(frame, strip), by));
            const QRect moved = frame.translated(by);
            QTRY_COMPARE_WITH_TIMEOUT(windowFrame(*panel), moved, patience);
            QTest::qWait(settle);
            QVERIFY2(shownWithKeys(tandle.processId(), *panel),
                     qPrintable("closed by a drag " + describe(strip)));
            QCOMPARE(windowFrame(*panel), moved);
            frame = moved;
            by = -by;
        }

        // A press just outside, on the side with room, is a click elsewhere.
        const QPoint outside = frame.left() > 40 ? QPoint(frame.left() - 10, frame.center().y())
                                                 : QPoint(frame.right() + 10, frame.center().y());
        QVERIFY(pressAt(outside));
        QTRY_VERIFY_WITH_TIMEOUT(!visibleWindows(tandle.processId()).contains(*panel), patience);
        QCOMPARE(tandle.state(), QProcess::Running);
    }

private:
    X11TestDesktop& desktop_;
};

static int runTandlePanelGripsX11Test(int argc, char** argv) {
    qputenv("TANDLE_TEST_WM", "openbox");
    X11TestDesktop desktop;
    QApplication app(argc, argv);
    TandlePanelGripsX11Test test(desktop);
    return QTest::qExec(&test, argc, argv);
}

TANDLE_TEST_MAIN(TandlePanelGripsX11Test, runTandlePanelGripsX11Test);

#include "TandlePanelGripsX11Test.moc"

/*
 * Checks where the widget's window stands, first by the placement rule alone, then by the saved
 * point, then on a real window. The rows of place_data() hand place() a saved point and a list of
 * screens, so the rule is tested without asking for the real ones. The other tests keep their
 * settings file in a temporary folder of their own. There a WidgetPosition and a TandleWidget
 * share one QSettings, through which a stored point reaches the window and a move of the window
 * comes back.
 */
#include "WidgetPositionTest.h"

#include "widget/TandleWidget.h"
#include "widget/WidgetPosition.h"

#include <QApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

using namespace tandle::widget;

Q_DECLARE_METATYPE(std::optional<QPoint>)

namespace {

const QRect laptop(0, 0, 1280, 800);
const QRect rightMonitor(1280, 0, 1920, 1080);
const QSize widgetSize(170, 170);

} // namespace

void WidgetPositionTest::place_data() {
    QTest::addColumn<std::optional<QPoint>>("stored");
    QTest::addColumn<QList<QRect>>("screens");
    QTest::addColumn<QPoint>("expected");
    // A margin of 24 and the widget's width of 170 taken from the right edge: 1280 - 24 - 170 =
    // 1086, so the fallback place is (1086, 24).
    const QPoint topRight(1280 - 24 - 170, 24);
    QTest::newRow("first run: top-right corner")
        << std::optional<QPoint>() << QList<QRect>{laptop} << topRight;
    QTest::newRow("stored on the screen")
        << std::optional<QPoint>(QPoint(300, 500)) << QList<QRect>{laptop} << QPoint(300, 500);
    QTest::newRow("stored on the second screen")
        << std::optional<QPoint>(QPoint(2000, 900)) << QList<QRect>{laptop, rightMonitor}
        << QPoint(2000, 900);
    QTest::newRow("second screen gone")
        << std::optional<QPoint>(QPoint(2000, 900)) << QList<QRect>{laptop} << topRight;
    // At (1230, 750) a piece of 50 by 50 is still on the laptop, and the place is kept unchanged,
    // not pulled inwards. In the next row a strip 10 wide is too little, and the widget goes back
    // to the corner.
    QTest::newRow("mostly off the edge, a corner still in reach")
        << std::optional<QPoint>(QPoint(1280 - 50, 800 - 50)) << QList<QRect>{laptop}
        << QPoint(1230, 750);
    QTest::newRow("only a sliver left on screen")
        << std::optional<QPoint>(QPoint(1280 - 10, 300)) << QList<QRect>{laptop} << topRight;
    QTest::newRow("above the screen")
        << std::optional<QPoint>(QPoint(400, -400)) << QList<QRect>{laptop} << topRight;
    QTest::newRow("no screen at all")
        << std::optional<QPoint>(QPoint(400, 400)) << QList<QRect>{} << QPoint(0, 0);
}

void WidgetPositionTest::place() {
    QFETCH(std::optional<QPoint>, stored);
    QFETCH(QList<QRect>, screens);
    QFETCH(QPoint, expected);
    QCOMPARE(WidgetPosition::place(stored, widgetSize, screens), expected);
}

void WidgetPositionTest::storedPositionSurvivesANewSettingsObject() {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("widget.conf"));
    {
        // The block ends the first QSettings, whose destructor writes pending changes to the file,
        // before a second object reads it.
        QSettings settings(file, QSettings::IniFormat);
        WidgetPosition position(settings);
        QCOMPARE(position.stored(), std::nullopt);
        position.store({321, 654});
    }
    QSettings settings(file, QSettings::IniFormat);
    QCOMPARE(WidgetPosition(settings).stored(), std::optional<QPoint>(QPoint(321, 654)));
}

void WidgetPositionTest::unreadablePositionCountsAsNone() {
    QTemporaryDir dir;
    QSettings settings(dir.filePath(QStringLiteral("widget.conf")), QSettings::IniFormat);
    // Written past store(), so the key holds text that is no point.
    settings.setValue(QStringLiteral("position"), QStringLiteral("beside the 🌵 pot"));
    QCOMPARE(WidgetPosition(settings).stored(), std::nullopt);
}

void WidgetPositionTest::widgetOpensWhereItWasLeftAndKeepsNewPlaces() {
    QTemporaryDir dir;
    QSettings settings(dir.filePath(QStringLiteral("widget.conf")), QSettings::IniFormat);
    // The place has to be in the settings before show(), which opens the window there.
    WidgetPosition(settings).store({200, 120});
    const WidgetClock clock{[] { return QDateTime::currentDateTimeUtc(); },
                            [] { return QTimeZone::utc(); }};
    WidgetAutostart autostart(dir.filePath(QStringLiteral("autostart")),
                              QStringLiteral("/bin/true"));
    TandleWidget widget(clock, settings, autostart, [] {});
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget.view()));
    QCOMPARE(widget.view().pos(), QPoint(200, 120));

    widget.view().move(260, 180);
    // No event loop runs between the move and this check, so the new place must be stored during
    // move() itself.
    QCOMPARE(WidgetPosition(settings).stored(), std::optional<QPoint>(QPoint(260, 180)));
}

void WidgetPositionTest::widgetWindowStaysOnTheDesktop() {
    QTemporaryDir dir;
    QSettings settings(dir.filePath(QStringLiteral("widget.conf")), QSettings::IniFormat);
    const QDateTime now =
        QDateTime::fromString(QStringLiteral("2024-06-12T21:00:00Z"), Qt::ISODate);
    WidgetAutostart autostart(dir.filePath(QStringLiteral("autostart")),
                              QStringLiteral("/bin/true"));
    // The clock captures now by reference; now is declared first and so outlives the widget.
    TandleWidget widget({[&] { return now; }, [] { return QTimeZone::utc(); }}, settings, autostart,
                        [] {});
    const Qt::WindowFlags flags = widget.view().windowFlags();
    QVERIFY(flags.testFlag(Qt::FramelessWindowHint));
    QVERIFY(flags.testFlag(Qt::WindowStaysOnBottomHint));
    QVERIFY(!flags.testFlag(Qt::WindowStaysOnTopHint));
    QCOMPARE(widget.view().windowTitle(), QStringLiteral("Tandle"));
    // Before the first timeline the placeholder already shows the moment's look.
    QCOMPARE(widget.view().look(), PlantLook::night());
    widget.show();
    // At exactly 21:00 the reload is due at 22:00: a full hour just reached is not the next one.
    QCOMPARE(widget.reloader().timeline().reloadAfter,
             QDateTime::fromString(QStringLiteral("2024-06-12T22:00:00Z"), Qt::ISODate));
    // The first run stands in the top-right corner of the primary screen.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // QRect::right() is the last pixel inside, hence the + 1: on a screen 800 wide starting at 0
    // it is 799, and x becomes 800 - 24 - 170 = 606.
    QCOMPARE(widget.view().pos(), QPoint(screen.right() + 1 - 24 - 170, screen.top() + 24));
}

#include "support/QtTestRegistry.h"
#include "support/XvfbServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

// The shipped tandle-widget program on a private X server under openbox, an EWMH window
// manager: its window stays below the others, on every desktop, out of the task bar, and is
// dragged to a place that the next run remembers.
class TandleWidgetX11Test : public QObject {
    Q_OBJECT
    xcb_connection_t* c_ = nullptr;
    xcb_window_t root_ = 0;
    QProcess openbox_;
    QProcess widget_;
    QTemporaryDir config_;

    xcb_atom_t atom(const char* name) {
        auto* r = xcb_intern_atom_reply(
            c_, xcb_intern_atom(c_, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(r);
        return a;
    }
    std::vector<uint32_t> cardinals(xcb_window_t w, const char* name) {
        auto* r = xcb_get_property_reply(
            c_, xcb_get_property(c_, 0, w, atom(name), XCB_GET_PROPERTY_TYPE_ANY, 0, 1024),
            nullptr);
        std::vector<uint32_t> values;
        if (r && r->format == 32) {
            const auto* data = static_cast<const uint32_t*>(xcb_get_property_value(r));
            values.assign(data, data + xcb_get_property_value_length(r) / 4);
        }
        std::free(r);
        return values;
    }
    QByteArray bytes(xcb_window_t w, const char* name) {
        auto* r = xcb_get_property_reply(
            c_, xcb_get_property(c_, 0, w, atom(name), XCB_GET_PROPERTY_TYPE_ANY, 0, 1024),
            nullptr);
        QByteArray value;
        if (r)
            value = QByteArray(static_cast<const char*>(xcb_get_property_value(r)),
                               xcb_get_property_value_length(r));
        std::free(r);
        return value;
    }
    bool hasState(xcb_window_t w, const char* state) {
        const auto states = cardinals(w, "_NET_WM_STATE");
        return std::find(states.begin(), states.end(), atom(state)) != states.end();
    }
    // The widget's window among the clients openbox manages; 0 while there is none.
    xcb_window_t widgetWindow() {
        for (uint32_t w : cardinals(root_, "_NET_CLIENT_LIST"))
            if (bytes(w, "WM_CLASS").startsWith("tandle-widget"))
                return w;
        return 0;
    }
    // The mapped windows of the widget's program, menus included.
    int shownWindowsOfTheWidget() {
        QProcess search;
        search.start(QStringLiteral("xdotool"),
                     {"search", "--onlyvisible", "--pid", QString::number(widget_.processId())});
        search.waitForFinished(5000);
        return int(search.readAllStandardOutput().trimmed().split('\n').size());
    }
    // A window of the widget's program that is transient for `owner`; 0 while there is none.
    xcb_window_t alertOver(xcb_window_t owner) {
        for (uint32_t w : cardinals(root_, "_NET_CLIENT_LIST"))
            if (cardinals(w, "WM_TRANSIENT_FOR") == std::vector<uint32_t>{owner})
                return w;
        return 0;
    }
    QPoint position(xcb_window_t w) {
        auto* r = xcb_translate_coordinates_reply(c_, xcb_translate_coordinates(c_, w, root_, 0, 0),
                                                  nullptr);
        const QPoint p = r ? QPoint(r->dst_x, r->dst_y) : QPoint(-1, -1);
        std::free(r);
        return p;
    }
    bool viewable(xcb_window_t w) {
        auto* r = xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, w), nullptr);
        const bool shown = r && r->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(r);
        return shown;
    }
    // Stacking order of the managed windows, bottom first.
    qsizetype stackIndex(xcb_window_t w) {
        const auto order = cardinals(root_, "_NET_CLIENT_LIST_STACKING");
        const auto it = std::find(order.begin(), order.end(), w);
        return it == order.end() ? -1 : qsizetype(it - order.begin());
    }
    xcb_window_t createNormalWindow(QRect frame) {
        const xcb_window_t w = xcb_generate_id(c_);
        xcb_create_window(c_, XCB_COPY_FROM_PARENT, w, root_, int16_t(frame.x()),
                          int16_t(frame.y()), uint16_t(frame.width()), uint16_t(frame.height()), 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
        const char wmClass[] = "other\0Other";
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                            sizeof wmClass, wmClass);
        xcb_map_window(c_, w);
        xcb_flush(c_);
        return w;
    }
    static void xdotool(const QStringList& arguments) {
        QCOMPARE(QProcess::execute(QStringLiteral("xdotool"), arguments), 0);
    }
    void startWidget() {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), config_.path());
        widget_.setProcessEnvironment(env);
        widget_.setProcessChannelMode(QProcess::ForwardedChannels);
        widget_.start(QStringLiteral(TANDLE_WIDGET_PROGRAM), {});
        QVERIFY(widget_.waitForStarted());
    }
    void stopWidget() {
        widget_.terminate();
        QVERIFY(widget_.waitForFinished());
        QTRY_COMPARE_WITH_TIMEOUT(widgetWindow(), xcb_window_t(0), 10000);
    }
    QString settingsFile() const {
        return config_.filePath(QStringLiteral("tandle-widget/tandle-widget.conf"));
    }
    // The place the widget saved, read from the file itself: a QSettings of this process keeps
    // what it parsed of a file and may miss a later write of the widget's.
    std::optional<QPoint> savedPosition() const {
        QFile file(settingsFile());
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        static const QRegularExpression line(
            QStringLiteral(R"(^position=@Point\((-?\d+) (-?\d+)\)$)"),
            QRegularExpression::MultilineOption);
        const QRegularExpressionMatch match = line.match(QString::fromUtf8(file.readAll()));
        if (!match.hasMatch())
            return std::nullopt;
        return QPoint(match.captured(1).toInt(), match.captured(2).toInt());
    }

private slots:
    void initTestCase() {
        QVERIFY(config_.isValid());
        c_ = xcb_connect(nullptr, nullptr);
        QVERIFY(!xcb_connection_has_error(c_));
        root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
        openbox_.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
        QVERIFY(openbox_.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(!cardinals(root_, "_NET_SUPPORTING_WM_CHECK").empty(), 10000);
        // Openbox announces itself before it handles map requests, and a window mapped during
        // its start stays unmapped: ask again until a probe shows.
        const xcb_window_t probe = createNormalWindow({0, 0, 10, 10});
        QTRY_VERIFY_WITH_TIMEOUT((xcb_map_window(c_, probe), xcb_flush(c_), viewable(probe)),
                                 10000);
        xcb_destroy_window(c_, probe);
        xcb_flush(c_);
    }

    void cleanupTestCase() {
        if (widget_.state() != QProcess::NotRunning) {
            widget_.terminate();
            widget_.waitForFinished();
        }
        openbox_.terminate();
        openbox_.waitForFinished();
        xcb_disconnect(c_);
    }

    void windowStaysBelowOnEveryDesktopOutOfTheTaskBar() {
        startWidget();
        xcb_window_t w = 0;
        QTRY_VERIFY_WITH_TIMEOUT((w = widgetWindow()) != 0, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(viewable(w), 10000);
        QVERIFY(hasState(w, "_NET_WM_STATE_BELOW"));
        QVERIFY(hasState(w, "_NET_WM_STATE_SKIP_TASKBAR"));
        QVERIFY(hasState(w, "_NET_WM_STATE_SKIP_PAGER"));
        QVERIFY(!hasState(w, "_NET_WM_STATE_ABOVE"));
        QCOMPARE(cardinals(w, "_NET_WM_DESKTOP"), std::vector<uint32_t>{0xFFFFFFFF});
        QCOMPARE(bytes(w, "_NET_WM_NAME"), QByteArray("Tandle"));
        // First run: the top-right corner of the 1280 by 800 screen.
        QCOMPARE(position(w), QPoint(1280 - 24 - 170, 24));

        // A normal window over it, then a click on the part of the widget still uncovered:
        // the widget stays under it.
        const xcb_window_t other = createNormalWindow({1000, 100, 300, 300});
        QTRY_VERIFY_WITH_TIMEOUT(viewable(other) && stackIndex(other) >= 0, 10000);
        QVERIFY(stackIndex(w) < stackIndex(other));
        xdotool({"mousemove", "1100", "50", "click", "1"});
        xdotool({"windowraise", QString::number(w)});
        xdotool({"mousemove", "600", "600"});
        // Openbox handles requests in order: once a later window is managed, the click, the
        // raise and the motion have been dealt with.
        const xcb_window_t later = createNormalWindow({0, 0, 20, 20});
        QTRY_VERIFY_WITH_TIMEOUT(stackIndex(later) >= 0, 10000);
        QVERIFY(stackIndex(w) < stackIndex(other));
        QVERIFY(stackIndex(w) < stackIndex(later));
        // A click is no drag: the widget stays where it was when the pointer leaves.
        QCOMPARE(position(w), QPoint(1280 - 24 - 170, 24));
        xcb_destroy_window(c_, later);
        xcb_flush(c_);

        // On another desktop the widget still shows; the other window does not.
        xdotool({"set_desktop", "1"});
        QTRY_VERIFY_WITH_TIMEOUT(!viewable(other), 10000);
        QVERIFY(viewable(w));
        xdotool({"set_desktop", "0"});
        QTRY_VERIFY_WITH_TIMEOUT(viewable(other), 10000);
        xcb_destroy_window(c_, other);
        xcb_flush(c_);
    }

    void draggedPlaceIsKeptForTheNextRun() {
        xcb_window_t w = widgetWindow();
        QVERIFY(w != 0);
        const QPoint start = position(w);
        const QPoint grab = start + QPoint(40, 60);
        const QPoint drop = grab + QPoint(-300, 200);
        xdotool(
            {"mousemove", QString::number(grab.x()), QString::number(grab.y()), "mousedown", "1"});
        xdotool({"mousemove", QString::number(grab.x() - 100), QString::number(grab.y() + 50)});
        xdotool(
            {"mousemove", QString::number(drop.x()), QString::number(drop.y()), "mouseup", "1"});
        // The widget follows each motion while the button is held, whatever the pace.
        const QPoint moved = start + (drop - grab);
        QTRY_COMPARE_WITH_TIMEOUT(position(w), moved, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(savedPosition(), std::optional<QPoint>(moved), 10000);

        stopWidget();
        startWidget();
        QTRY_VERIFY_WITH_TIMEOUT((w = widgetWindow()) != 0 && viewable(w), 10000);
        QCOMPARE(position(w), moved);
    }

    // "Remove Widget" when the login entry cannot be deleted: the program stays, and says why
    // in an alert that the window manager keeps over the widget, with the keyboard.
    void removalThatCannotDeleteTheEntryIsToldOverTheWidget() {
        stopWidget();
        const QString entry = config_.filePath(QStringLiteral("autostart/tandle-widget.desktop"));
        // A folder with something in it where the entry should be: no unlink takes it away.
        QVERIFY(QFile::remove(entry));
        QVERIFY(QDir().mkpath(entry + QStringLiteral("/kept")));
        startWidget();
        xcb_window_t w = 0;
        QTRY_VERIFY_WITH_TIMEOUT((w = widgetWindow()) != 0 && viewable(w), 10000);
        // Another application's window over part of the widget: the alert shows over it too.
        const QRect widgetFrame(position(w), QSize(170, 170));
        const xcb_window_t other =
            createNormalWindow(QRect(widgetFrame.bottomLeft() - QPoint(150, 60), QSize(300, 300)));
        QTRY_VERIFY_WITH_TIMEOUT(viewable(other) && stackIndex(other) > stackIndex(w), 10000);
        const QPoint on = widgetFrame.topRight() + QPoint(-40, 40);
        xdotool({"mousemove", QString::number(on.x()), QString::number(on.y()), "click", "3"});
        // The menu, a window of its own, takes the keyboard: its first and only entry.
        QTRY_COMPARE_WITH_TIMEOUT(shownWindowsOfTheWidget(), 2, 10000);
        xdotool({"key", "Down", "Return"});
        QTRY_VERIFY_WITH_TIMEOUT(alertOver(w) != 0 && viewable(alertOver(w)), 10000);
        const xcb_window_t alert = alertOver(w);
        QTRY_VERIFY_WITH_TIMEOUT(stackIndex(alert) > stackIndex(w), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(stackIndex(alert) > stackIndex(other), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(cardinals(root_, "_NET_ACTIVE_WINDOW"),
                                  std::vector<uint32_t>{alert}, 10000);
        QVERIFY(bytes(alert, "_NET_WM_NAME").startsWith("Remove Widget"));
        QCOMPARE(widget_.state(), QProcess::Running);
        QVERIFY(QFileInfo(entry).isDir());

        xdotool({"key", "Return"});
        QTRY_VERIFY_WITH_TIMEOUT(alertOver(w) == 0, 10000);
        QCOMPARE(widget_.state(), QProcess::Running);
        QVERIFY(viewable(w));
        QVERIFY(QDir(entry).removeRecursively());
        xcb_destroy_window(c_, other);
        xcb_flush(c_);
    }
};

static int runTandleWidgetX11Test(int argc, char** argv) {
    tandle::test::XvfbServer xvfb;
    if (!xvfb.running()) {
        qCritical("Xvfb did not start");
        return 1;
    }
    QCoreApplication app(argc, argv);
    TandleWidgetX11Test test;
    return QTest::qExec(&test, argc, argv);
}

TANDLE_TEST_MAIN(TandleWidgetX11Test, runTandleWidgetX11Test);

#include "TandleWidgetX11Test.moc"

#pragma once

#include "x11/program/ProgramDriver.h"
#include "x11/program/TandleProcess.h"

#include <QApplication>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QTest>

#include <optional>
#include <string>

// Xlib after Qt: its macros clash with Qt's names.
#include "x11/focus/X11TestDesktop.h"

namespace tandle::test {

#ifdef TANDLE_PROGRAM
// The whole program under a window manager, as people use it: the real program beside a tray
// host, its data in a temp home, and a text editor of the test's own as the application in
// front. A test class derives from it and starts it in initTestCase; where the presentations
// differ, `Setup` says so.
class ProgramFixture : public QObject {
public:
    // Every wait is bounded; a machine busy with the parallel suite may take its time.
    static constexpr int patience = 30000;

    struct Setup {
        std::string settings;            // more lines of [General], e.g. "displayStyle=spotlight\n"
        QPoint editorAt{60, 400};        // where the editor stands
        std::optional<QPoint> pointerAt; // where the pointer waits, off the panels
        QString trayEdge = QStringLiteral("top"); // the screen edge the tray stands on
        bool trayReservesStrip = false;           // its strip kept from other windows, as a panel's
    };

    explicit ProgramFixture(X11TestDesktop& desktop) : desktop_(desktop) {}

protected:
    X11TestDesktop& desktop_;
    RunningTandle tandle_;
    QPlainTextEdit editor_;
    QString failure_; // the step that did not happen, once startProgram() is false

    bool editorInFront() const { return QApplication::activeWindow() == &editor_; }

    // The window manager, the editor in front, the program started and the pointer parked.
    bool startProgram(const Setup& setup) {
        if (!desktop_.startWindowManager())
            return fail("the window manager did not start");
        if (!showInFront(editor_, setup.editorAt, patience))
            return fail("the editor did not come in front");
        tandle_.settings = setup.settings;
        tandle_.trayEdge = setup.trayEdge;
        tandle_.trayReservesStrip = setup.trayReservesStrip;
        if (!tandle_.start())
            return fail(tandle_.failure);
        if (setup.pointerAt && !movePointer(*setup.pointerAt))
            return fail("the pointer did not move");
        return true;
    }

    static bool movePointer(QPoint to) {
        return xdotool({"mousemove", QString::number(to.x()), QString::number(to.y())});
    }

    // Copies each text in the editor's process and waits until the history holds it once.
    bool copyAndAwait(const QStringList& texts) {
        for (const QString& text : texts) {
            QApplication::clipboard()->setText(text);
            if (!QTest::qWaitFor([&] { return itemsWithText(tandle_.database, text) == 1; },
                                 patience))
                return fail("a copy did not reach the history");
        }
        return true;
    }

    // Presses the summon shortcut in the editor; the program's window that comes in front.
    std::optional<QString> summon() { return summonFrom(editor_, tandle_.processId(), patience); }

private:
    bool fail(const QString& step) {
        failure_ = step;
        return false;
    }
};

// main() of a whole-program test under the window manager: its own Xvfb and openbox.
template <class Test> int runUnderWindowManager(int argc, char** argv) {
    qputenv("TANDLE_TEST_WM", "openbox");
    X11TestDesktop desktop;
    QApplication app(argc, argv);
    Test test(desktop);
    return QTest::qExec(&test, argc, argv);
}
#endif

} // namespace tandle::test

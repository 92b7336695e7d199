#include "support/QtTestRegistry.h"
#include "support/SettingsFixture.h"
#include "tandle/platform/AccessibilityTrustX11.h"
#include "tandle/platform/QtExecutor.h"
#include "tandle/platform/WindowSystemX11.h"
#include "tandle/platform/X11Focus.h"
#include "tandle/platform/X11KeySynthesizer.h"
#include "tandle/presentation/PopoverPanel.h"
#include "tandle/shell/PanelPresenter.h"
#include "tandle/shell/SelectionPaste.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <utility>

// Xlib last: its macros clash with Qt's names.
#include "X11TestDesktop.h"
#include <X11/Xlib.h>

using namespace tandle;

namespace {

// The application the user was typing in: a window with a text field.
struct Editor {
    QWidget window;
    QLineEdit* field = new QLineEdit(&window);

    Editor() {
        window.setWindowTitle(QStringLiteral("editor"));
        window.setGeometry(100, 100, 300, 80);
        field->setGeometry(10, 10, 280, 30);
    }
    FocusTracker::WindowId id() const { return FocusTracker::WindowId(window.winId()); }
};

// Shows the presentation panels on the real server and pastes with real keys.
struct Shell {
    test::TempDir dir;
    std::unique_ptr<UserDefaults> defaults = test::openSettings(dir);
    WindowSystemX11 windows;
    X11Focus focus;
    X11KeySynthesizer keys;
    AccessibilityTrustX11 trust;
    QObject context;
    QtExecutor executor{&context};
    std::unique_ptr<PanelPresenter> presenter;
    std::unique_ptr<SelectionPaste> paste;

    Shell() {
        PanelViews views;
        views.popover = [] { return new QLineEdit; };
        views.spotlight = [](PanelViews::Select, PanelViews::Dismiss) { return new QLineEdit; };
        views.sidePanel = [](PanelViews::Select, PanelViews::Dismiss) { return new QLineEdit; };
        // The application delegate's rules, reduced to what this test needs: a click in another
        // application hides the panels; a panel losing the keyboard is left to the test.
        PanelPresenterServices services;
        services.windowDidResignKey = [](QWidget*) {};
        services.outsideClick = [this] { presenter->hidePanels(false); };
        presenter =
            std::make_unique<PanelPresenter>(*defaults, windows, focus, std::move(services), views);
        paste = std::make_unique<SelectionPaste>(
            *presenter, focus, keys, trust, executor, *defaults,
            [](const ClipboardItem& item, const std::function<void()>& paste) {
                QGuiApplication::clipboard()->setText(QString::fromStdString(*item.text));
                paste();
            });
    }
    FocusTracker::WindowId panelId() const {
        return FocusTracker::WindowId(presenter->panel()->winId());
    }
};

// Counts the mouse presses that reach a window.
struct PressCounter : QObject {
    int count = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        count += event->type() == QEvent::MouseButtonPress ? 1 : 0;
        return false;
    }
};

ClipboardItem textItem(const QString& text) {
    ClipboardItem item;
    item.text = text.toStdString();
    return item;
}

} // namespace

class SelectionPasteX11Test : public QObject {
    Q_OBJECT

public:
    explicit SelectionPasteX11Test(test::X11TestDesktop& desktop) : desktop_(desktop) {}

private:
    test::X11TestDesktop& desktop_;

    // The editor in front with the focus in its field, as before the hot key, brought there as
    // the user does: at the server's current time. The toolkit's own request carries the time
    // of the last event this process read, older than a panel's activation made since, so the
    // server or the window manager may ignore it; it is asked again until the editor has it.
    static bool focusEditor(Editor& editor, X11Focus& focus) {
        editor.window.show();
        editor.window.activateWindow();
        editor.field->setFocus();
        QElapsedTimer sinceAsked;
        sinceAsked.start();
        // A window manager names the active window a moment after focusing it.
        return QTest::qWaitFor(
            [&] {
                if (focus.isFocused(editor.id()) && focus.focusedWindow() == editor.id())
                    return true;
                if (sinceAsked.elapsed() >= 200) {
                    focus.activate(editor.id());
                    sinceAsked.restart();
                }
                return false;
            },
            5000);
    }

    // The pinned dock summoned over the first of two editors, the second shown below it.
    static bool pinDockOverTheFirstOfTwo(Shell& shell, Editor& first, Editor& second) {
        shell.defaults->set("sidePanelPinned", true);
        second.window.setGeometry(100, 300, 300, 80);
        second.window.show();
        if (!focusEditor(first, shell.focus))
            return false;
        shell.presenter->showPanel(DisplayStyle::sidePanel, false, false);
        return true;
    }

    // Then a status-item click shows the popover, which takes the focus.
    static bool showPanelOverEditor(Shell& shell, Editor& editor) {
        if (!focusEditor(editor, shell.focus))
            return false;
        shell.presenter->togglePanel(true);
        return QTest::qWaitFor([&] { return shell.focus.isFocused(shell.panelId()); }, 5000);
    }

private slots:
    void initTestCase() {
        QVERIFY(desktop_.running());
        QVERIFY(desktop_.startWindowManager());
        X11Focus focus;
        QCOMPARE(focus.hasEwmhManager(), test::X11TestDesktop::wantsWindowManager());
    }

    void selectedItemIsPastedIntoTheWindowThatWasInFront_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("Latin") << "pasted text";
        QTest::newRow("right-to-left and emoji") << "שלום 🌱";
    }
    void selectedItemIsPastedIntoTheWindowThatWasInFront() {
        QFETCH(QString, text);
        Shell shell;
        QVERIFY(shell.trust.isTrusted());
        Editor editor;
        QVERIFY(showPanelOverEditor(shell, editor));
        QCOMPARE(shell.presenter->returnTo(), std::optional(editor.id()));

        shell.paste->pasteSelection(textItem(text));
        QVERIFY(!shell.presenter->panel()->isVisible());
        QTRY_COMPARE(editor.field->text(), text);
        QVERIFY(shell.focus.isFocused(editor.id()));
    }

    // Two applications' windows: the pinned dock is summoned over the first, then the user works
    // in the second (and, with a window manager, clicks into the dock). Its paste lands in the
    // second window, and the dock stays up.
    void pinnedSideDockPastesIntoTheWindowTheUserWentTo() {
        Shell shell;
        Editor first;
        Editor second;
        QVERIFY(pinDockOverTheFirstOfTwo(shell, first, second));
        const auto dock = FocusTracker::WindowId(shell.presenter->sidePanel()->winId());
        QVERIFY(QTest::qWaitFor([&] { return shell.focus.isFocused(dock); }, 5000));

        QVERIFY(focusEditor(second, shell.focus));
        if (test::X11TestDesktop::wantsWindowManager()) {
            // The manager names each active window in turn; the dock is not where one works.
            QTRY_COMPARE(shell.presenter->returnTo(), std::optional(second.id()));
            QVERIFY(shell.focus.activate(dock));
            QTRY_VERIFY(shell.focus.focusedWindow() == dock);
        }
        shell.paste->pasteSelectionFromSidePanel(textItem(QStringLiteral("to the second ✓")));
        QTRY_COMPARE(second.field->text(), QStringLiteral("to the second ✓"));
        QCOMPARE(first.field->text(), QString());
        QVERIFY(shell.presenter->sidePanel()->isVisible());
    }

    // The user leaves the pinned dock for another window the moment the dock has the keyboard,
    // before its showing has stopped asking for it: the dock does not take the keyboard back.
    void pinnedSideDockLeftAtOnceLeavesTheKeyboardWhereTheUserWent() {
        Shell shell;
        Editor first;
        Editor second;
        QVERIFY(pinDockOverTheFirstOfTwo(shell, first, second));
        PopoverPanel* dock = shell.presenter->sidePanel();
        const auto dockId = FocusTracker::WindowId(dock->winId());
        bool left = false;
        // On the next turn, ahead of any later check of the showing: the toolkit, then the
        // server, move to the second window.
        connect(dock, &PopoverPanel::becameKey, dock, [&] {
            QTimer::singleShot(0, dock, [&] {
                if (std::exchange(left, true))
                    return;
                QApplication::setActiveWindow(&second.window);
                shell.focus.activate(second.id());
            });
        });
        QVERIFY(QTest::qWaitFor([&] { return left && shell.focus.isFocused(second.id()); }, 5000));
        // A window manager moves the focus when it reads the request: until then the dock has the
        // keyboard, and the toolkit tells its loss after the server has moved it.
        QTRY_VERIFY(!dock->isKey());
        QVERIFY(
            !QTest::qWaitFor([&] { return shell.focus.isFocused(dockId) || dock->isKey(); }, 1000));
        QVERIFY(dock->isVisible());
    }

    void hidingWithoutReactivationLeavesTheFocusWhereItFalls() {
        Shell shell;
        Editor editor;
        QVERIFY(showPanelOverEditor(shell, editor));
        QCOMPARE(shell.presenter->hidePanels(false), std::nullopt);
        QVERIFY(!shell.presenter->panel()->isVisible());
        // Without a window manager nobody gives it back: the focus falls to the desktop. A
        // window manager picks the next window itself.
        if (!test::X11TestDesktop::wantsWindowManager())
            QTRY_VERIFY(!shell.focus.focusedWindow());
    }

    void togglingAgainGivesTheFocusBack() {
        Shell shell;
        Editor editor;
        QVERIFY(showPanelOverEditor(shell, editor));
        shell.presenter->togglePanel(true);
        QTRY_VERIFY(shell.focus.isFocused(editor.id()));
    }

    void aPanelReplacingAnotherStaysUp() {
        Shell shell;
        Editor editor;
        QVERIFY(showPanelOverEditor(shell, editor));
        shell.presenter->showPanel(DisplayStyle::spotlight, false, false);
        const auto spotlight = FocusTracker::WindowId(shell.presenter->spotlightPanel()->winId());
        QTRY_VERIFY(shell.focus.isFocused(spotlight));
        // The popover lost the focus on its way out; that hid nothing that shows now.
        QVERIFY(!shell.presenter->panel()->isVisible());
        QVERIFY(shell.presenter->spotlightPanel()->isVisible());
        QVERIFY(shell.presenter->hasOutsideClickMonitor());
    }

    void panelShowsOnEveryDesktop() {
        Shell shell;
        Editor editor;
        QVERIFY(showPanelOverEditor(shell, editor));
        Display* d = XOpenDisplay(nullptr);
        QVERIFY(d);
        const auto desktop = [&] {
            Atom type = 0;
            int format = 0;
            unsigned long count = 0;
            unsigned long after = 0;
            unsigned char* data = nullptr;
            unsigned long value = 0;
            XGetWindowProperty(d, shell.panelId(), XInternAtom(d, "_NET_WM_DESKTOP", False), 0, 1,
                               False, AnyPropertyType, &type, &format, &count, &after, &data);
            if (data && count == 1 && format == 32)
                value = *reinterpret_cast<unsigned long*>(data) & 0xFFFFFFFFul; // sign-extended
            if (data)
                XFree(data);
            return value;
        };
        QTRY_COMPARE(desktop(), 0xFFFFFFFFul);
        XCloseDisplay(d);
    }

    void clickInAnotherApplicationHidesThePanel() {
        Shell shell;
        Editor editor;
        QVERIFY(showPanelOverEditor(shell, editor));
        QVERIFY(shell.presenter->hasOutsideClickMonitor());
        // A click on our own panel keeps it. Once the panel has the press, the monitor's copy of
        // it is waiting too: two turns of the loop hand it on.
        PressCounter presses;
        shell.presenter->panel()->windowHandle()->installEventFilter(&presses);
        const QPoint inside = shell.presenter->panel()->geometry().center();
        QVERIFY(QProcess::execute("xdotool", {"mousemove", QString::number(inside.x()),
                                              QString::number(inside.y()), "click", "1"}) == 0);
        QTRY_COMPARE(presses.count, 1);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QVERIFY(shell.presenter->panel()->isVisible());
        // The desktop belongs to no window of ours: a click there is elsewhere.
        QVERIFY(QProcess::execute("xdotool", {"mousemove", "1200", "700", "click", "1"}) == 0);
        QTRY_VERIFY(!shell.presenter->panel()->isVisible());
        QVERIFY(!shell.presenter->hasOutsideClickMonitor());
    }
};

TANDLE_TEST_MAIN(SelectionPasteX11Test, (test::runOnDesktop<QApplication, SelectionPasteX11Test>));

#include "SelectionPasteX11Test.moc"

/*
 * Checks that a synthesized paste arrives in another client's focused window as plain Ctrl+V, even
 * while the user still holds other modifiers. Each row gets a fresh X server; xdotool holds the
 * row's modifiers down, the synthesizer pastes, and the window's own key events show the state
 * that came with V.
 */
#include "tandle/platform/X11KeySynthesizer.h"
#include "support/QtTestRegistry.h"
#include "support/XvfbServer.h"

#include <QTest>

// X11 last: its macros (None, Bool, ...) clash with Qt's names.
#include "KeyTestClient.h"
#include <X11/keysym.h>

using namespace tandle;

class X11KeySynthesizerTest : public QObject {
    Q_OBJECT

    std::unique_ptr<test::XvfbServer> server_;

private slots:
    void init() {
        server_ = std::make_unique<test::XvfbServer>();
        QVERIFY(server_->running());
    }
    void cleanup() { server_.reset(); }

    void pasteReachesTheFocusedWindowAsCtrlV_data() {
        QTest::addColumn<QString>("held");
        QTest::newRow("nothing held") << QString();
        QTest::newRow("Shift still held") << "shift";
        QTest::newRow("Alt and Super still held") << "alt+super";
    }
    void pasteReachesTheFocusedWindowAsCtrlV() {
        QFETCH(QString, held);
        test::KeyTestClient window;
        const Window w = window.focusedWindow();
        // keydown without a keyup leaves the modifiers pressed while paste() runs.
        if (!held.isEmpty())
            QVERIFY(test::KeyTestClient::run({"keydown", held}));

        X11KeySynthesizer synthesizer;
        QVERIFY(synthesizer.paste());
        std::optional<XKeyEvent> press;
        // Presses of the modifiers themselves also reach the window, so everything before V is
        // skipped.
        do {
            press = window.nextKeyPress(w);
        } while (press && XLookupKeysym(&*press, 0) != XK_v);
        QVERIFY(press);
        // Only these four are compared, so lock bits in the state do not matter. With Shift still
        // held, ShiftMask | ControlMask here would fail.
        const unsigned modifiers = ShiftMask | ControlMask | Mod1Mask | Mod4Mask;
        QCOMPARE(press->state & modifiers, unsigned(ControlMask));
    }
};

TANDLE_QTEST_GUILESS_MAIN(X11KeySynthesizerTest);
#include "X11KeySynthesizerTest.moc"

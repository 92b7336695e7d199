/*
 * Checks how a Qt key press turns into a KeyChord and what the chord then answers about its
 * letter, digit, Return and written form. Tests of the conversion build a QKeyEvent by hand and
 * pass it to KeyChord::from; the others name the key and modifiers directly through KeyChord::of.
 * Tests with a _data partner run once for each row, and the column names tie the two together. No
 * test shares state with another.
 */
#include "tandle/presentation/KeyChord.h"
#include "support/QtTestRegistry.h"

#include <QKeyEvent>
#include <QTest>

using namespace tandle;

// QTest carries column values through Qt's meta-type system, so the flags type is declared to it
// before addColumn and QFETCH use it.
Q_DECLARE_METATYPE(Qt::KeyboardModifiers)

class KeyChordTest : public QObject {
    Q_OBJECT

private slots:
    void modifiersTakeTheirMacNames_data() {
        QTest::addColumn<Qt::KeyboardModifiers>("qt");
        QTest::addColumn<unsigned>("chord");
        QTest::newRow("none") << Qt::KeyboardModifiers() << 0u;
        QTest::newRow("Ctrl is command")
            << Qt::KeyboardModifiers(Qt::ControlModifier) << unsigned(KeyChord::command);
        QTest::newRow("Super is control")
            << Qt::KeyboardModifiers(Qt::MetaModifier) << unsigned(KeyChord::control);
        QTest::newRow("Alt is option")
            << Qt::KeyboardModifiers(Qt::AltModifier) << unsigned(KeyChord::option);
        QTest::newRow("Shift with Ctrl") << (Qt::ShiftModifier | Qt::ControlModifier)
                                         << unsigned(KeyChord::shift | KeyChord::command);
        // Qt sets this flag on keypad keys. If it reached the chord, Ctrl+9 from the keypad would
        // no longer be command alone.
        QTest::newRow("the keypad flag does not count")
            << Qt::KeyboardModifiers(Qt::KeypadModifier) << 0u;
    }
    void modifiersTakeTheirMacNames() {
        QFETCH(Qt::KeyboardModifiers, qt);
        const QKeyEvent event(QEvent::KeyPress, Qt::Key_K, qt);
        // QTEST compares with the "chord" column of the current row.
        QTEST(KeyChord::from(event).modifiers, "chord");
    }

    // Ctrl+A carries the control character U+0001 as its text: the letter comes from the key.
    void lettersAreReadFromTheKeyNotTheText() {
        const QKeyEvent event(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier,
                              QString(QChar(0x01)));
        const KeyChord chord = KeyChord::from(event);
        // Qt::Key_A has the value of the capital, 0x41, yet the chord answers in lower case.
        QCOMPARE(chord.letter(), std::optional<char>('a'));
        QVERIFY(chord.hasOnly(KeyChord::command));
        QVERIFY(!KeyChord::of(Qt::Key_Space).letter());
    }

    void digitsComeFromTheMainRowAndTheKeypad() {
        const QKeyEvent row(QEvent::KeyPress, Qt::Key_3, Qt::ControlModifier);
        const QKeyEvent pad(QEvent::KeyPress, Qt::Key_9, Qt::ControlModifier | Qt::KeypadModifier);
        QCOMPARE(KeyChord::from(row).digit(), std::optional<int>(3));
        QCOMPARE(KeyChord::from(pad).digit(), std::optional<int>(9));
        // An exclamation mark is a key of its own to Qt, even where Shift+1 types it, so it must
        // not read as the digit 1.
        QVERIFY(!KeyChord::of(Qt::Key_Exclam, KeyChord::shift).digit());
    }

    void shiftTabIsTabWithShift() {
        // Qt reports Shift+Tab as Key_Backtab with Shift still set. Folding it into Key_Tab lets
        // callers compare with a single form.
        const QKeyEvent event(QEvent::KeyPress, Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(KeyChord::from(event), KeyChord::of(Qt::Key_Tab, KeyChord::shift));
    }

    void autoRepeatIsKept() {
        // The last argument marks the event as an auto-repeat.
        const QKeyEvent event(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier, QString(), true);
        QVERIFY(KeyChord::from(event).isRepeat);
    }

    void returnAndEnterBothReturn() {
        QVERIFY(KeyChord::of(Qt::Key_Return).isReturn());
        // Key_Return is the main key and Key_Enter the one on the keypad.
        QVERIFY(KeyChord::of(Qt::Key_Enter).isReturn());
        QVERIFY(!KeyChord::of(Qt::Key_Space).isReturn());
    }

    void chordsReadAsTheDesktopWritesThem_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<unsigned>("modifiers");
        QTest::addColumn<QString>("text");
        QTest::newRow("command") << int(Qt::Key_P) << unsigned(KeyChord::command) << "Ctrl+P";
        QTest::newRow("shift command")
            << int(Qt::Key_K) << unsigned(KeyChord::shift | KeyChord::command) << "Ctrl+Shift+K";
        // The modifier table above in reverse: Meta came in as control, so control is written as
        // Meta.
        QTest::newRow("control") << int(Qt::Key_V) << unsigned(KeyChord::control) << "Meta+V";
        QTest::newRow("option space")
            << int(Qt::Key_Space) << unsigned(KeyChord::option) << "Alt+Space";
        QTest::newRow("command backspace")
            << int(Qt::Key_Backspace) << unsigned(KeyChord::command) << "Ctrl+Backspace";
    }
    void chordsReadAsTheDesktopWritesThem() {
        QFETCH(int, key);
        QFETCH(unsigned, modifiers);
        // The key travels as a plain int in its column and is cast back here.
        QTEST(KeyChord::of(static_cast<Qt::Key>(key), modifiers).text(), "text");
    }
};

TANDLE_QTEST_GUILESS_MAIN(KeyChordTest);
#include "KeyChordTest.moc"

/*
 * Runs single key presses through searchFieldHandlesKey and checks three results: whether the key
 * was taken, which callbacks ran and what became of the text. One table of rows feeds one test
 * body, and Calls turns the callbacks into a log that a row can state as plain text. A second,
 * smaller table passes no callbacks, to pin down which keys are still taken then. No input field
 * is built, so the only edits seen are those the function makes itself.
 */
#include "tandle/popover/SearchFieldKeys.h"
#include "support/KeyChordShorthand.h"
#include "support/QtTestRegistry.h"

#include <QTest>

using namespace tandle;

namespace {

// What the callbacks were called with, as one text: "move up", "submit", "quick 0", ...
struct Calls {
    QStringList log;
    // The callbacks capture this object by pointer, so it must stay alive and in place for as long
    // as they can be called. keys() keeps it on the stack around the whole call.
    SearchFieldCallbacks all() {
        SearchFieldCallbacks c;
        c.onMove = [this](MoveDirection d) {
            // Indexed by the numeric value of MoveDirection, so the order here has to match that
            // enum: a left move is logged as "move left" only if its value is 2.
            static const char* names[] = {"up", "down", "left", "right"};
            log << QStringLiteral("move %1").arg(names[int(d)]);
        };
        c.onSubmit = [this] { log << "submit"; };
        c.onQuickCopy = [this](int i) { log << QStringLiteral("quick %1").arg(i); };
        c.onPreview = [this] { log << "preview"; };
        c.onDelete = [this] { log << "delete"; };
        return c;
    }
};

using namespace tandle::test::chords;

} // namespace

class SearchFieldKeysTest : public QObject {
    Q_OBJECT

private slots:
    // An empty "calls" means that no callback may run. "handled" is the returned value, where
    // false leaves the key to whoever would get it next, and "textAfter" is the whole text after
    // the call.
    void keys_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<unsigned>("modifiers");
        QTest::addColumn<bool>("repeat");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("navigating");
        QTest::addColumn<bool>("handled");
        QTest::addColumn<QString>("calls");
        QTest::addColumn<QString>("textAfter");

        QTest::newRow("down moves")
            << int(Qt::Key_Down) << 0u << false << "" << false << true << "move down"
            << "";
        QTest::newRow("up repeats while held")
            << int(Qt::Key_Up) << 0u << true << "abc" << false << true << "move up"
            << "abc";
        QTest::newRow("shift up still moves, never the caret")
            << int(Qt::Key_Up) << sft << false << "abc" << false << true << "move up"
            << "abc";
        QTest::newRow("left in typed text moves the caret")
            << int(Qt::Key_Left) << 0u << false << "abc" << false << false << ""
            << "abc";
        // Same key and text as the row above, which passes on: with text in the field, only the
        // navigating flag turns left into a move.
        QTest::newRow("left while navigating the list")
            << int(Qt::Key_Left) << 0u << false << "abc" << true << true << "move left"
            << "abc";
        QTest::newRow("right with an empty field")
            << int(Qt::Key_Right) << 0u << false << "" << false << true << "move right"
            << "";
        // A modifier that edits text wins over both reasons to move, since the field is empty and
        // the list is being navigated here.
        QTest::newRow("shift left edits the text")
            << int(Qt::Key_Left) << sft << false << "" << true << false << ""
            << "";
        QTest::newRow("option right edits the text")
            << int(Qt::Key_Right) << opt << false << "" << true << false << ""
            << "";
        QTest::newRow("return submits")
            << int(Qt::Key_Return) << 0u << false << "abc" << false << true << "submit"
            << "abc";
        QTest::newRow("keypad enter submits")
            << int(Qt::Key_Enter) << 0u << false << "" << false << true << "submit"
            << "";
        QTest::newRow("shift return passes on")
            << int(Qt::Key_Return) << sft << false << "" << false << false << ""
            << "";
        QTest::newRow("command return passes on")
            << int(Qt::Key_Return) << cmd << false << "" << false << false << ""
            << "";
        // Quick copy counts rows from zero, so the digit is one more than the index: 1 gives 0 and
        // 9 gives 8.
        QTest::newRow("command 1 is the first row")
            << int(Qt::Key_1) << cmd << false << "" << false << true << "quick 0"
            << "";
        QTest::newRow("command 9 repeats")
            << int(Qt::Key_9) << cmd << true << "" << false << true << "quick 8"
            << "";
        QTest::newRow("command with other modifiers still counts")
            << int(Qt::Key_2) << (cmd | ctl) << false << "" << false << true << "quick 1"
            << "";
        // By the same counting 0 would give row -1, so it must not reach the callback.
        QTest::newRow("command 0 passes on")
            << int(Qt::Key_0) << cmd << false << "" << false << false << ""
            << "";
        QTest::newRow("1 without command is typed")
            << int(Qt::Key_1) << 0u << false << "" << false << false << ""
            << "";
        QTest::newRow("space in an empty field previews")
            << int(Qt::Key_Space) << 0u << false << "" << false << true << "preview"
            << "";
        QTest::newRow("space after text is typed")
            << int(Qt::Key_Space) << 0u << false << "abc" << false << false << ""
            << "abc";
        QTest::newRow("option space previews over text")
            << int(Qt::Key_Space) << opt << false << "abc" << false << true << "preview"
            << "abc";
        // Shift cancels the preview even though the field is empty, where a bare space would
        // preview.
        QTest::newRow("shift option space is typed")
            << int(Qt::Key_Space) << (opt | sft) << false << "" << false << false << ""
            << "";
        // Handled although no callback runs, because the function clears the text itself. The four
        // Hebrew letters take eight bytes in UTF-8, and none may remain.
        QTest::newRow("command delete empties the text")
            << int(Qt::Key_Backspace) << cmd << false << "שלום" << false << true << ""
            << "";
        // With nothing left to clear the same chord reaches the row, so pressing it twice on a
        // typed text first clears and then deletes.
        QTest::newRow("command delete on an empty field deletes the row")
            << int(Qt::Key_Backspace) << cmd << false << "" << false << true << "delete"
            << "";
        // The text stays "abc" because taking away the one character is left to the field, which
        // is absent here.
        QTest::newRow("delete without command removes a character")
            << int(Qt::Key_Backspace) << 0u << false << "abc" << false << false << ""
            << "abc";
        QTest::newRow("escape is left to the window")
            << int(Qt::Key_Escape) << 0u << false << "abc" << false << false << ""
            << "abc";
        QTest::newRow("letters are typed")
            << int(Qt::Key_A) << cmd << false << "x" << false << false << ""
            << "x";
    }
    void keys() {
        QFETCH(int, key);
        QFETCH(unsigned, modifiers);
        QFETCH(bool, repeat);
        QFETCH(QString, text);
        QFETCH(bool, navigating);
        Calls calls;
        // The function works on UTF-8 in a std::string that it may change in place, so the text is
        // converted here and back again for the comparison.
        std::string value = text.toStdString();
        const bool handled =
            searchFieldHandlesKey(KeyChord::of(static_cast<Qt::Key>(key), modifiers, repeat), value,
                                  navigating, calls.all());
        // QTEST compares with the named column of the current row and leaves the test at the first
        // mismatch, so a wrong return value hides the two checks after it.
        QTEST(handled, "handled");
        QTEST(calls.log.join(", "), "calls");
        QTEST(QString::fromStdString(value), "textAfter");
    }

    void withoutCallbacksOnlyTheArrowsAndTheClearingAreHandled_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<unsigned>("modifiers");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("handled");
        // Arrows are taken even with nobody to tell, unlike return, command with a digit, and
        // space, which pass on when their callback is absent.
        QTest::newRow("down") << int(Qt::Key_Down) << 0u << "" << true;
        QTest::newRow("right") << int(Qt::Key_Right) << 0u << "" << true;
        QTest::newRow("return") << int(Qt::Key_Return) << 0u << "" << false;
        QTest::newRow("command 3") << int(Qt::Key_3) << cmd << "" << false;
        QTest::newRow("space") << int(Qt::Key_Space) << 0u << "" << false;
        QTest::newRow("command delete with text") << int(Qt::Key_Backspace) << cmd << "a" << true;
        // Clearing needs no callback but deleting a row does, so the text alone decides between
        // this row and the one above.
        QTest::newRow("command delete without text")
            << int(Qt::Key_Backspace) << cmd << "" << false;
    }
    void withoutCallbacksOnlyTheArrowsAndTheClearingAreHandled() {
        QFETCH(int, key);
        QFETCH(unsigned, modifiers);
        QFETCH(QString, text);
        std::string value = text.toStdString();
        // The empty braces stand for a set of callbacks with none of them set, and navigating is
        // false throughout, so "right" is taken here because the field is empty.
        QTEST(searchFieldHandlesKey(KeyChord::of(static_cast<Qt::Key>(key), modifiers), value,
                                    false, {}),
              "handled");
    }
};

TANDLE_QTEST_GUILESS_MAIN(SearchFieldKeysTest);
#include "SearchFieldKeysTest.moc"

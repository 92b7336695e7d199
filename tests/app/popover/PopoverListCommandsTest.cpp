/*
 * Drives the popover's list with key presses and row clicks, then checks the highlight, the picks
 * and the calls that reach the services. Test bodies build a PopoverFixture, act on it, and
 * compare either describe() or logText(). A describe() string holds the category, the highlight,
 * the query, the picks and the log, split by bars, with a dash for no highlight or no picks. The
 * star goes with picking mode and not with the anchor: it remains in "-*", when the last pick is
 * gone.
 */
#include "PopoverFixture.h"
#include "support/KeyChordShorthand.h"
#include "support/QtTestRegistry.h"

#include <QTest>

using namespace tandle;
using tandle::test::PopoverFixture;

namespace {

using namespace tandle::test::chords;

} // namespace

// Qt Test runs the private slots by name. A slot ending in _data fills the table for the slot with
// the same name before the suffix, so the two must be renamed together.
class PopoverListCommandsTest : public QObject {
    Q_OBJECT

private slots:
    // The last letter given to the fixture is the top row, so "cba" shows a, b, c. Four Downs give
    // a, b, c, c because the walk stops at the bottom; three Ups give b, a and then no highlight.
    void theArrowsWalkTheRowsAndStopAtTheEnds() {
        PopoverFixture f("cba");
        QString walk;
        for (Qt::Key key : {Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Up,
                            Qt::Key_Up, Qt::Key_Up}) {
            f.press(key);
            // An empty selectedID means no highlight, so it is written as a dash and not
            // dereferenced.
            const auto& id = f.model.state().selectedID;
            walk += id ? f.letter(*id) : QStringLiteral("-");
        }
        QCOMPARE(walk, QStringLiteral("abccba-"));
    }

    // Plain Up on the first row clears the highlight, but with Shift it stays on a. The missing
    // star shows that picking mode was not entered either.
    void shiftUpOnTheFirstRowDoesNothing() {
        PopoverFixture f;
        f.highlight('a');
        f.press(Qt::Key_Up, sft);
        QCOMPARE(f.describe(), QStringLiteral("All | a |  | - | "));
    }

    // The anchor stays on b while the highlight moves, and the picks are the range between the
    // two. Moving back towards the anchor therefore shrinks the range, from bc to b.
    void shiftArrowsPickFromTheAnchor() {
        PopoverFixture f;
        f.highlight('b');
        f.press(Qt::Key_Down, sft);
        QCOMPARE(f.describe(), QStringLiteral("All | c |  | bc* | "));
        QCOMPARE(f.letter(*f.model.state().staging.anchor()), QStringLiteral("b"));
        f.press(Qt::Key_Up, sft);
        QCOMPARE(f.describe(), QStringLiteral("All | b |  | b* | "));
        f.press(Qt::Key_Up, sft);
        // Picks are listed from the anchor outwards, so the upward range reads "ba" and not "ab".
        // Merging and the paste stack depend on this order.
        QCOMPARE(f.describe(), QStringLiteral("All | a |  | ba* | "));
    }

    // There is no row to extend from, so the first row becomes both the highlight and the only
    // pick.
    void shiftDownWithoutAHighlightPicksTheFirstRow() {
        PopoverFixture f;
        f.press(Qt::Key_Down, sft);
        QCOMPARE(f.describe(), QStringLiteral("All | a |  | a* | "));
    }

    // No row matches the query, so there is nothing to pick, and the key must not switch picking
    // mode on.
    void theArrowsOnAnEmptyListDoNothing() {
        PopoverFixture f;
        f.type("nothing like this");
        f.press(Qt::Key_Down, sft);
        QCOMPARE(f.describe(), QStringLiteral("All | - | nothing like this | - | "));
    }

    // An empty highlight cell means no highlight, and an empty log cell means Return must reach no
    // service.
    void returnPastesTheHighlightedOrTheFirstShownRow_data() {
        QTest::addColumn<QString>("highlight");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("log");
        QTest::newRow("highlighted") << "d"
                                     << ""
                                     << "copy note d toast; hide reactivate";
        QTest::newRow("nothing highlighted") << ""
                                             << ""
                                             << "copy note a toast; hide reactivate";
        QTest::newRow("no rows") << ""
                                 << "zzz"
                                 << "";
    }
    void returnPastesTheHighlightedOrTheFirstShownRow() {
        QFETCH(QString, highlight);
        QFETCH(QString, query);
        PopoverFixture f;
        // Calling at(0) on an empty string is out of range, so the empty cell has to be skipped.
        if (!highlight.isEmpty())
            f.highlight(highlight.at(0).toLatin1());
        f.type(query.toStdString());
        f.services.log.clear();
        f.press(Qt::Key_Return);
        QTEST(f.logText(), "log");
        // The copy and the hide are logged at once, while the paste arrives only after time has
        // passed. With no rows the log stays empty, and back() must not be called on it.
        f.executor.advance(PopoverModel::highlightDimDelay);
        if (!f.services.log.empty())
            QCOMPARE(f.services.log.back(), std::string("paste"));
    }

    // In picking mode Return works on picks that are also shown. It does not fall back to the
    // first row when there is no pick or when the pick is filtered out.
    void returnWhilePickingOneRowPastesThatRowWhenItIsShown() {
        PopoverFixture f;
        f.model.update([](PopoverState& s) { s.isSelecting = true; });
        f.press(Qt::Key_Return); // no pick: nothing
        QVERIFY(f.services.log.empty());
        f.pick("c");
        f.type("note a"); // the pick is filtered out
        f.press(Qt::Key_Return);
        QVERIFY(f.services.log.empty());
        // Clearing the search shows c again. The pick outlived the filter, so Return now copies
        // it.
        f.type("");
        f.press(Qt::Key_Return);
        QCOMPARE(f.logText(), QStringLiteral("copy note c toast; hide reactivate"));
    }

    // The merged text follows the pick order, d before b. A stored value that is not accepted as a
    // delimiter, such as "|", gives way to a newline.
    void returnMergesTheShownPicksWithTheStoredDelimiter_data() {
        QTest::addColumn<QString>("delimiter");
        QTest::addColumn<QString>("log");
        QTest::newRow("a comma") << ", "
                                 << "merge note d, note b toast; hide reactivate";
        QTest::newRow("not a delimiter: a newline")
            << "|"
            << "merge note d\nnote b toast; hide reactivate";
    }
    void returnMergesTheShownPicksWithTheStoredDelimiter() {
        QFETCH(QString, delimiter);
        PopoverFixture f;
        f.defaults->set("pasteAllDelimiter", delimiter);
        f.pick("dcb");
        // All the rows match "note", so the query hides none of them; c is left out of the merge
        // only because it is being dragged.
        f.model.update([](PopoverState& s) { s.query = "note"; });
        const Uuid c = f.row('c').id;
        f.model.update([&](PopoverState& s) { s.draggingID = c; }); // c is not shown
        f.services.log.clear();
        f.press(Qt::Key_Return);
        QTEST(f.logText(), "log");
        QVERIFY(!f.model.state().isSelecting);
        QVERIFY(f.model.state().staging.isEmpty());
        // Lets delayed work run before counting. The two entries are the merge and the hide; a
        // paste would have been a third.
        f.executor.advance(1);
        QCOMPARE(f.services.log.size(), std::size_t(2)); // no paste follows a merge
    }

    // The digit is a position in the shown rows, counted from one. With a and b shown, 3 is past
    // the end and does nothing, while 2 is b; in picking mode it toggles that row.
    void commandDigitsPasteOrPickByPosition() {
        PopoverFixture f("ba");
        f.press(Qt::Key_3, KeyChord::command);
        QVERIFY(f.services.log.empty());
        f.model.update([](PopoverState& s) { s.isSelecting = true; });
        f.press(Qt::Key_2, KeyChord::command);
        QCOMPARE(f.describe(), QStringLiteral("All | - |  | b* | "));
        f.press(Qt::Key_2, KeyChord::command);
        QCOMPARE(f.describe(), QStringLiteral("All | - |  | -* | "));

        PopoverFixture empty("");
        empty.press(Qt::Key_1, KeyChord::command);
        QVERIFY(empty.services.log.empty());
    }

    // The hovered row wins over the highlighted one, so d is previewed although b has the
    // highlight.
    void spacePreviewsTheHoveredRowAndASecondSpaceClosesIt() {
        PopoverFixture f;
        f.highlight('b');
        f.hover('d');
        f.press(Qt::Key_Space);
        f.press(Qt::Key_Space);
        QCOMPARE(f.logText(), QStringLiteral("preview note d; close preview"));
    }

    void commandDeleteOnAScreenshotAsksFirst() {
        PopoverFixture f("");
        const ClipboardItem shot = f.addImage(std::string("/home/u/Pictures/Screenshot.png"));
        f.defaults->set("deleteScreenshotFileOnDelete", true);
        // Answer 1 keeps the item and leaves the log empty. Answer 0 deletes it from the store and
        // also moves its file to the trash.
        f.dialogs.answerNext(1);
        f.press(Qt::Key_Backspace, KeyChord::command);
        QCOMPARE(f.dialogs.asked.size(), std::size_t(1));
        QVERIFY(f.store.item(shot.id));
        QVERIFY(f.services.log.empty());
        f.dialogs.answerNext(0);
        f.press(Qt::Key_Backspace, KeyChord::command);
        QVERIFY(!f.store.item(shot.id));
        QCOMPARE(f.logText(), QStringLiteral("trash Screenshot.png"));
    }

    // The setup cell is empty, "pick" with letters, or "highlight" with one letter. The after cell
    // is a whole describe() string, so it covers the log as well as the picks.
    void clicksPasteOrPick_data() {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<char>("clicked");
        QTest::addColumn<bool>("command");
        QTest::addColumn<bool>("shift");
        QTest::addColumn<QString>("after");
        QTest::newRow("a plain click pastes")
            << "" << 'c' << false << false << "All | - |  | - | copy note c toast; hide reactivate";
        QTest::newRow("a command click starts picking")
            << "" << 'c' << true << false << "All | - |  | c* | ";
        QTest::newRow("in picking mode a plain click unpicks")
            << "pick c" << 'c' << false << false << "All | - |  | -* | ";
        QTest::newRow("shift click: the highlight anchors and comes first")
            << "highlight b" << 'd' << false << true << "All | b |  | bcd* | ";
        QTest::newRow("shift click on the first row without a highlight")
            << "" << 'a' << false << true << "All | - |  | a* | ";
        QTest::newRow("shift click with no highlight ranges from the first row")
            << "" << 'c' << false << true << "All | - |  | abc* | ";
        // Picking d leaves the anchor there, so the range runs upwards from d to b and reads
        // "dcb".
        QTest::newRow("shift click with an anchor goes straight to the range")
            << "pick d" << 'b' << false << true << "All | - |  | dcb* | ";
    }
    void clicksPasteOrPick() {
        QFETCH(QString, setup);
        QFETCH(char, clicked);
        QFETCH(bool, command);
        QFETCH(bool, shift);
        PopoverFixture f;
        // The offsets skip the prefixes: "pick " is 5 characters long and "highlight " is 10.
        if (setup.startsWith("pick "))
            f.pick(setup.mid(5));
        if (setup.startsWith("highlight "))
            f.highlight(setup.at(10).toLatin1());
        f.services.log.clear();
        f.model.handleRowClick(f.row(clicked), command, shift);
        QTEST(f.describe(), "after");
    }

    // The stack takes d, a, b as picked, not in row order, and copies the first item straight
    // away. Its total is 3 even though the search shows only d.
    void aStackStartsFromThePicksInPickOrder() {
        PopoverFixture f;
        f.defaults->set("pasteStackLoops", true);
        f.pick("dab");
        f.type("note d"); // picks hidden by the filter still go on the stack
        f.services.log.clear();
        f.press(Qt::Key_Return, sft);
        QCOMPARE(f.logText(), QStringLiteral("copy note d toast; hide reactivate"));
        QCOMPARE(f.hud, (std::vector<std::string>{"show"}));
        QCOMPARE(f.pasteStack.total(), 3);
        QVERIFY(f.pasteStack.isLooping());
        QCOMPARE(f.pasteStack.items()[1].text, std::optional<std::string>("note a"));
        QVERIFY(f.model.state().staging.isEmpty());
    }

    // Of the two picks only b is left in the store, which is too few for a stack. Nothing is
    // copied, and the picks are kept because the start did not happen.
    void aStackNeedsTwoItemsThatStillExist() {
        PopoverFixture f;
        f.pick("bd");
        // The main queue is deliberately not run after this, so the model still holds the deleted
        // pick.
        f.store.deleteItem(f.row('d'));
        // Started before the popover saw the deletion: the pick resolves to nothing.
        f.model.startPasteStack();
        QCOMPARE(f.pasteStack.total(), 0);
        QVERIFY(f.services.log.empty());
        QCOMPARE(f.model.state().staging.count(), 2);
    }
};

TANDLE_QTEST_MAIN(PopoverListCommandsTest);
#include "PopoverListCommandsTest.moc"

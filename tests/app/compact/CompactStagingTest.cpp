/*
 * Checks how rows of the compact list are staged and what the actions on the staged set do. Tests
 * stage rows through f.pick(), key presses or Shift-clicks, then read back the staged letters in
 * staging order, the anchor and the highlight. The fixture starts with five rows, a to e, at
 * indexes 0 to 4, and "-" stands for nothing staged, no anchor or an empty list. The anchor is the
 * fixed end of a range, while the highlight is the end that moves. Staging is kept by item and not
 * by position, so staged items can be hidden or deleted while still counted.
 */
#include "CompactFixture.h"
#include "support/KeyChordShorthand.h"
#include "support/QtTestRegistry.h"

#include <QTest>

using namespace tandle;
using tandle::test::CompactFixture;

namespace {

using namespace tandle::test::chords;

} // namespace

// The compact list's staged rows: staging one by one, keyboard ranges, Shift-clicks, all rows,
// and the three actions on them (Paste All, the paste stacks, deleting).
class CompactStagingTest : public QObject {
    Q_OBJECT

private slots:
    void pasteAllJoinsInStagingOrderAndWaits() {
        CompactFixture f;
        // The picking order differs from the list order, so the merged text "note c, note a, note
        // b" can only come from the order of staging.
        f.pick("cab");
        QVERIFY(f.press(Qt::Key_Return));
        QCOMPARE(f.logText(), QStringLiteral("merge note c\nnote a\nnote b toast; dismiss"));
        // Pasting all uses up the staged set, so a second Return would not merge the same rows
        // again.
        QCOMPARE(f.picks(), QStringLiteral("-"));
        // Nothing is typed: the joined text waits on the clipboard.
        f.executor.advance(1);
        QVERIFY(!f.logText().contains("paste"));
    }

    // The stored separator setting is not consulted.
    void pasteAllIgnoresTheStoredDelimiter() {
        CompactFixture f;
        // A comma is stored, yet the expected text is still joined with a line break.
        f.defaults->set("pasteAllDelimiter", QStringLiteral(","));
        f.pick("ab");
        f.model.pasteAllStaged();
        QCOMPARE(f.logText(), QStringLiteral("merge note a\nnote b toast; dismiss"));
    }

    void keyboardRanges_data() {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("picks");
        QTest::addColumn<QString>("anchor");
        QTest::addColumn<QString>("highlight");
        // The first Shift+Down stages both the starting row a, which becomes the anchor, and b;
        // the second adds c.
        QTest::newRow("shift down twice from the top") << "a"
                                                       << "vv"
                                                       << "abc"
                                                       << "a"
                                                       << "c";
        // Going up, rows are added in the order they are reached, so the staged order is d, c, b,
        // a and not the order of the list.
        QTest::newRow("shift up three times from row 4") << "d"
                                                         << "^^^"
                                                         << "dcba"
                                                         << "d"
                                                         << "a";
        // The first "v" stages b and c, and the plain Down moves to d without losing them. The
        // next "v" reaches e, and d is staged along with it, since the range starts at anchor b.
        // The last "v" has no row below e and changes nothing.
        QTest::newRow("plain down keeps staged rows and anchor, then extends") << "b"
                                                                               << "v.vv"
                                                                               << "bcde"
                                                                               << "b"
                                                                               << "e";
        // Two steps down stage b, c and d. Stepping back to c shrinks the range and unstages d, so
        // moving towards the anchor removes rows.
        QTest::newRow("shift down then back up") << "b"
                                                 << "vv^"
                                                 << "bc"
                                                 << "b"
                                                 << "c";
    }

    // "v" is Shift+Down, "^" Shift+Up, "." a plain Down.
    void keyboardRanges() {
        QFETCH(QString, start);
        QFETCH(QString, keys);
        QFETCH(QString, picks);
        QFETCH(QString, anchor);
        QFETCH(QString, highlight);
        CompactFixture f;
        f.highlight(start.at(0).toLatin1());
        for (QChar k : keys) {
            if (k == 'v')
                f.press(Qt::Key_Down, sft);
            else if (k == '^')
                f.press(Qt::Key_Up, sft);
            else
                f.press(Qt::Key_Down);
        }
        QCOMPARE(f.picks(), picks);
        QCOMPARE(f.anchor(), anchor);
        QCOMPARE(f.letter(f.model.highlightedItem()->id), highlight);
    }

    // A plain move with nothing staged forgets the anchor.
    void plainMoveWithNothingStagedDropsTheAnchor() {
        CompactFixture f;
        const Uuid b = f.row('b').id;
        // The anchor is set directly on the state to get an anchor with no staged rows. In
        // keyboardRanges a plain Down keeps the anchor because rows are staged there.
        f.model.update([&b](InlineCaretState& s) { s.staging.setAnchor(b); });
        f.press(Qt::Key_Down);
        QCOMPARE(f.anchor(), QStringLiteral("-"));
    }

    // The list shrank under the highlight: the move checks its bounds and anchors the target.
    void shiftMoveFromAHighlightPastTheEnd() {
        CompactFixture f;
        // Five rows use indexes 0 to 4. Up from 7 aims at 6, which is still outside, so the key is
        // handled but nothing is staged.
        f.model.update([](InlineCaretState& s) { s.selectedIndex = 7; });
        QVERIFY(f.press(Qt::Key_Up, sft));
        QCOMPARE(f.picks(), QStringLiteral("-"));
        // Up from 5 aims at 4, which is e. There is no row at index 5 to start the range, so e
        // alone is staged and becomes the anchor itself.
        f.model.update([](InlineCaretState& s) { s.selectedIndex = 5; });
        QVERIFY(f.press(Qt::Key_Up, sft));
        QCOMPARE(f.picks(), QStringLiteral("e"));
        QCOMPARE(f.anchor(), QStringLiteral("e"));
        QCOMPARE(f.state().selectedIndex, 4);
    }

    void shiftClicks_data() {
        QTest::addColumn<QString>("staged");
        QTest::addColumn<QString>("clicks");
        QTest::addColumn<QString>("picks");
        QTest::addColumn<QString>("anchor");
        QTest::newRow("from the anchor down") << "b"
                                              << "e"
                                              << "bcde"
                                              << "b";
        // The first click stages b to e. Repeating it removes what the range added and leaves the
        // anchor row b staged.
        QTest::newRow("the same click again unstages") << "b"
                                                       << "ee"
                                                       << "b"
                                                       << "b";
        // Shift-clicking the anchor does not toggle it off; the range is just that one row.
        QTest::newRow("on the anchor itself") << "b"
                                              << "b"
                                              << "b"
                                              << "b";
        QTest::newRow("upward from the anchor") << "d"
                                                << "a"
                                                << "dcba"
                                                << "d";
        // With nothing staged there is no anchor to start from, so the click stages c alone and
        // makes it the anchor.
        QTest::newRow("without anchor a toggle") << ""
                                                 << "c"
                                                 << "c"
                                                 << "c";
        // Picking e and then c leaves the anchor on c. The click on a adds b and a after them, and
        // e stays although it lies outside c to a.
        QTest::newRow("keeps rows staged outside the range") << "ec"
                                                             << "a"
                                                             << "ecba"
                                                             << "c";
    }

    void shiftClicks() {
        QFETCH(QString, staged);
        QFETCH(QString, clicks);
        QFETCH(QString, picks);
        QFETCH(QString, anchor);
        CompactFixture f;
        f.pick(staged);
        for (QChar c : clicks)
            f.model.handleRowTap(f.row(c.toLatin1()), sft);
        QCOMPARE(f.picks(), picks);
        QCOMPARE(f.anchor(), anchor);
    }

    void unstagingTheAnchorMovesItToTheLastStaged() {
        CompactFixture f;
        f.pick("bdc");
        f.highlight('c');
        // This key toggles the highlighted row. Row c was picked last and so is the anchor; once
        // it is unstaged, the anchor falls back to d, the last one left in staging order.
        f.press(Qt::Key_K, cmd);
        QCOMPARE(f.picks(), QStringLiteral("bd"));
        QCOMPARE(f.anchor(), QStringLiteral("d"));
    }

    void selectAllStagesOnlyTheLoadedRows() {
        CompactFixture f;
        std::vector<std::string> texts;
        for (int i = 0; i < 40; ++i)
            texts.push_back("bulk " + std::to_string(i));
        f.addTexts(texts);
        f.store.resetToInitialPage();
        f.model.resetForShow();
        // The count is taken from the model before the key press, so the test does not depend on
        // the page size, and it would fail if selecting all loaded further rows.
        const int loaded = static_cast<int>(f.model.filteredItems().size());
        f.press(Qt::Key_A, cmd);
        QCOMPARE(f.state().staging.count(), loaded);
        // After selecting all, the anchor is the last loaded row, as if the rows had been staged
        // from top to bottom.
        QCOMPARE(f.anchor(), f.letter(f.model.filteredItems().back().id));
    }

    // A single staged row is ignored: the stack runs from the highlight to the end.
    void stackWithOneStagedRunsFromTheHighlight() {
        CompactFixture f;
        f.pick("a");
        f.highlight('c');
        f.press(Qt::Key_S, cmd);
        // The stack holds c, d and e. Row a is staged but lies above the highlight, so it is not
        // part of the stack.
        QCOMPARE(f.pasteStack.total(), 3);
        QVERIFY(!f.pasteStack.isLooping());
        // Starting the stack puts its first item on the clipboard straight away and closes the
        // list.
        QCOMPARE(f.logText(), QStringLiteral("copy note c; dismiss"));
        QCOMPARE(f.stackHUDShown, 1);
        QCOMPARE(f.picks(), QStringLiteral("-"));
    }

    void stackOnTheLastRowDoesNothing() {
        CompactFixture f;
        f.highlight('e');
        f.press(Qt::Key_S, cmd);
        // From e to the end there is only one row, too few for a stack, so nothing is copied and
        // the list is not dismissed.
        QCOMPARE(f.pasteStack.total(), 0);
        QCOMPARE(f.logText(), QString());
    }

    // Deleted elsewhere: Paste All takes the rest; a stack needs two left.
    void stagedItemsDeletedMeanwhileAreSkipped() {
        CompactFixture f;
        f.pick("bd");
        f.store.deleteItem(f.row('d'));
        f.executor.drain();
        // Clears anything logged by the deletion, so that the final comparison sees only the
        // paste.
        f.services.log.clear();
        f.model.startPasteStack(false);
        QCOMPARE(f.pasteStack.total(), 0);
        // The refused stack leaves staging alone: d still counts although its item is gone. Nor
        // does it fall back to a stack from the highlight, as it does with a single staged row.
        QCOMPARE(f.state().staging.count(), 2);
        f.model.pasteAllStaged();
        QCOMPARE(f.logText(), QStringLiteral("merge note b toast; dismiss"));
    }

    // Ctrl+Backspace with two or more staged rows deletes them all at once, with no alert.
    void commandBackspaceDeletesEveryStagedRowWithoutAsking() {
        CompactFixture f;
        f.highlight('d');
        f.pick("eb");
        QVERIFY(f.press(Qt::Key_Backspace, cmd));
        QVERIFY(f.dialogs.asked.empty());
        // With two rows staged, they are what gets deleted; the highlighted d is not staged and
        // survives.
        QCOMPARE(f.listed(), QStringLiteral("acd"));
        QCOMPARE(f.picks(), QStringLiteral("-"));
        // The index is not moved: d was at 3, and the three rows left use 0 to 2. It is the same
        // situation as index 5 with five rows in shiftMoveFromAHighlightPastTheEnd.
        QCOMPARE(f.state().selectedIndex, 3);
    }

    void stagedItemsHiddenByAQueryStayStaged() {
        CompactFixture f;
        f.pick("ab");
        f.query("zzz");
        QCOMPARE(f.listed(), QStringLiteral("-"));
        QCOMPARE(f.state().staging.count(), 2);
        // Return still acts on the staged items when the filtered list is empty, so pasting all
        // must look items up by id and not among the visible rows.
        QVERIFY(f.press(Qt::Key_Return));
        QCOMPARE(f.logText(), QStringLiteral("merge note a\nnote b toast; dismiss"));
    }
};

TANDLE_QTEST_MAIN(CompactStagingTest);
#include "CompactStagingTest.moc"

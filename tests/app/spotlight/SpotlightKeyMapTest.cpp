/*
 * Presses keys on the spotlight panel and compares the result with written expectations. The tests
 * build a fresh SpotlightFixture, bring it into a starting state, mostly through arrange(), send
 * keys with press() and then read the model's state, the listed rows or the services' log. One
 * large table covers a single press per row. The later tests follow what one line of state cannot
 * show: chains of presses, saved edits, the paste stack, the settings and the preview. Log
 * expectations compare the whole text, so entries left by the setup have to be cleared before the
 * press under test.
 */
#include "SpotlightFixture.h"
#include "support/KeyChordShorthand.h"
#include "support/QtTestRegistry.h"

#include <QTest>
#include <QWidget>

#include <fstream>

using namespace tandle;
using tandle::test::SpotlightFixture;

namespace {

using namespace tandle::test::chords;

// "q=note h=b p=db edit=c nosk": type "note", highlight b, pick d then b, open c in the inline
// editor, and the staged-delete alert suppressed.
void arrange(SpotlightFixture& f, const QString& setup) {
    // Tokens are applied strictly left to right, so their order is part of the setup. An edit=
    // placed after a p= would lose the picks, because beginning an edit clears them.
    for (const QString& token : setup.split(' ', Qt::SkipEmptyParts)) {
        // Everything after the first '=' is the value. A bare token such as "nosk" has none, so c
        // becomes 0 and is not used by that branch.
        const QString value = token.section('=', 1);
        const char c = value.isEmpty() ? 0 : value.at(0).toLatin1();
        if (token.startsWith("q="))
            f.type(value.toStdString());
        else if (token.startsWith("h="))
            f.highlight(c);
        else if (token.startsWith("p="))
            f.pick(value);
        else if (token.startsWith("edit="))
            f.model.beginInlineEdit(f.row(c));
        else if (token == "nosk")
            f.defaults->set("suppressStagedDeleteAlert", true);
        else
            QFAIL(qPrintable("unknown setup " + token));
    }
    // Work queued by the setup has to finish before the log is cleared. In the reverse order a
    // late entry from typing or highlighting could show up as if the tested key had caused it.
    f.executor.runMain();
    f.services.log.clear();
}

} // namespace

// Every key of the panel's map, with and without picks, query and inline edit: whether the
// key is consumed, the state after it and what reached the services.
class SpotlightKeyMapTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this before everyKeyOfTheMap() and then calls the test once per row. "after" is
    // the line from describe(): category, highlighted row, query, picks in their order and the
    // log, with "-" for no row or no picks. "listed" names the rows still shown. Without an h=
    // token the highlight starts on a.
    void everyKeyOfTheMap_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<unsigned>("modifiers");
        QTest::addColumn<bool>("repeat");
        QTest::addColumn<QString>("setup");
        QTest::addColumn<bool>("consumed");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("listed");

        // The column types must match the QFETCH types exactly, hence the cast of the key to int.
        // The C strings arrive as QString, which QTestData does on its own. Only rows whose list
        // changes or is empty need to pass "listed".
        const auto row = [](const char* name, Qt::Key key, unsigned modifiers, bool repeat,
                            const char* setup, bool consumed, const char* after,
                            const char* listed = "abcde") {
            QTest::newRow(name) << int(key) << modifiers << repeat << setup << consumed << after
                                << listed;
        };
        // Up and Down: always consumed, never wrapping, Shift extending the picks.
        row("down moves one row", Qt::Key_Down, 0, false, "", true, "All | b |  | - | ");
        // Holding the key keeps moving, here from b to c. Return, Escape and Tab below refuse
        // auto-repeat.
        row("down repeats", Qt::Key_Down, 0, true, "h=b", true, "All | c |  | - | ");
        row("command down moves too", Qt::Key_Down, cmd, false, "", true, "All | b |  | - | ");
        row("down on the last row stays", Qt::Key_Down, 0, false, "h=e", true, "All | e |  | - | ");
        row("down on an empty list", Qt::Key_Down, 0, false, "q=zzz", true, "All | - | zzz | - | ",
            "-");
        // Both ends of the move are picked: the highlight leaves b for c, and the picks become
        // "bc".
        row("shift down picks from the highlight", Qt::Key_Down, sft, false, "h=b", true,
            "All | c |  | bc | ");
        row("up moves one row", Qt::Key_Up, 0, false, "h=c", true, "All | b |  | - | ");
        row("up on the first row stays", Qt::Key_Up, 0, false, "", true, "All | a |  | - | ");
        // The highlight goes from c up to b, yet the picks read "bc" and not "cb". A Shift move
        // orders them by row, whereas single picks keep the order in which they were made.
        row("shift up picks top to bottom", Qt::Key_Up, sft, false, "h=c", true,
            "All | b |  | bc | ");
        row("down over a query still moves", Qt::Key_Down, 0, false, "q=note", true,
            "All | b | note | - | ");

        // Left, Right and Tab cycle the categories; over a query the arrows move the caret.
        row("right, empty query: next category", Qt::Key_Right, 0, false, "", true,
            "Favorites | - |  | - | ", "-");
        // All is the first category and Tags the last, so one step left wraps around. None of the
        // fixture's rows belongs to Tags or Favorites, which leaves the list and the highlight at
        // "-".
        row("left, empty query: wraps to Tags", Qt::Key_Left, 0, false, "", true,
            "Tags | - |  | - | ", "-");
        row("command left, empty query, cycles too", Qt::Key_Left, cmd, false, "", true,
            "Tags | - |  | - | ", "-");
        // Not consumed means the press is left for the search field, which moves its caret. The
        // panel's own state must stay as it was.
        row("left over a query moves the caret", Qt::Key_Left, 0, false, "q=note", false,
            "All | a | note | - | ");
        row("right over a query moves the caret", Qt::Key_Right, 0, false, "q=note", false,
            "All | a | note | - | ");
        row("tab: next category", Qt::Key_Tab, 0, false, "", true, "Favorites | - |  | - | ", "-");
        row("shift tab from All wraps to Tags", Qt::Key_Tab, sft, false, "", true,
            "Tags | - |  | - | ", "-");
        // Unlike the arrows, Tab is taken even with a query, and the query text survives the
        // change of category.
        row("tab over a query cycles as well", Qt::Key_Tab, 0, false, "q=note", true,
            "Favorites | - | note | - | ", "-");
        row("tab auto-repeat goes to the field", Qt::Key_Tab, 0, true, "", false,
            "All | a |  | - | ");

        // Return.
        row("return chooses the highlighted row", Qt::Key_Return, 0, false, "h=c", true,
            "All | c |  | - | select note c");
        row("keypad enter chooses it too", Qt::Key_Enter, 0, false, "h=b", true,
            "All | b |  | - | select note b");
        // The merged text follows pick order: d was picked before b, so "note d" comes first
        // although it is lower in the list. Pasting also empties the picks.
        row("return with two picks pastes them all", Qt::Key_Return, 0, false, "p=db", true,
            "All | a |  | - | merge note d\nnote b toast; dismiss");
        // Merging needs at least two picks. With only d picked, Return pastes the highlighted b
        // and leaves the pick on d untouched.
        row("return with one pick chooses the highlighted row", Qt::Key_Return, 0, false, "p=d h=b",
            true, "All | b |  | d | select note b");
        row("return with nothing listed is the field's", Qt::Key_Return, 0, false, "q=zzz", false,
            "All | - | zzz | - | ", "-");
        row("return auto-repeat goes to the field", Qt::Key_Return, 0, true, "h=c", false,
            "All | c |  | - | ");

        // Escape: the edit, then the query, then the picks, then the panel.
        row("escape cancels an open edit before the query", Qt::Key_Escape, 0, false,
            "q=note edit=c", true, "All | c | note | - | ");
        // One press undoes one layer only. The query goes, while the pick on b stays for the next
        // Escape.
        row("escape clears the query", Qt::Key_Escape, 0, false, "q=note p=b", true,
            "All | a |  | b | ");
        row("escape clears the picks", Qt::Key_Escape, 0, false, "p=bd", true, "All | a |  | - | ");
        // Pressed with Shift to show that the modifier makes no difference to Escape.
        row("escape closes the panel", Qt::Key_Escape, sft, false, "", true,
            "All | a |  | - | dismiss");
        row("escape auto-repeat goes to the field", Qt::Key_Escape, 0, true, "", false,
            "All | a |  | - | ");

        // Command and Backspace.
        row("command backspace deletes the picks", Qt::Key_Backspace, cmd, false, "p=bd nosk", true,
            "All | a |  | - | ", "ace");
        // The highlight keeps its position rather than its item: with b gone from "abcde", the
        // second row is c.
        row("command backspace deletes the highlighted row", Qt::Key_Backspace, cmd, false, "h=b",
            true, "All | c |  | - | ", "acde");
        // With no pick and no highlighted row the key is handed back, so the field can apply its
        // own Command Backspace to the query.
        row("command backspace with nothing to delete", Qt::Key_Backspace, cmd, false, "q=zzz",
            false, "All | - | zzz | - | ", "-");
        row("backspace alone deletes a character", Qt::Key_Backspace, 0, false, "h=b", false,
            "All | b |  | - | ");
        row("command backspace auto-repeat", Qt::Key_Backspace, cmd, true, "h=b", false,
            "All | b |  | - | ");

        // The letters with Command.
        row("command K picks the highlighted row", Qt::Key_K, cmd, false, "h=b", true,
            "All | b |  | b | ");
        // b joins behind the existing pick d, giving "db". Shift is ignored for K, while for C it
        // blocks the shortcut.
        row("command shift K acts like command K", Qt::Key_K, cmd | sft, false, "p=d h=b", true,
            "All | b |  | db | ");
        // Command K is a toggle, so the already picked b is dropped. Auto-repeat counts as a
        // further press here.
        row("command K repeats", Qt::Key_K, cmd, true, "p=b h=b", true, "All | b |  | - | ");
        row("command K with nothing listed", Qt::Key_K, cmd, false, "q=zzz", false,
            "All | - | zzz | - | ", "-");
        row("K alone is typed", Qt::Key_K, 0, false, "h=b", false, "All | b |  | - | ");
        row("command A, empty query: every row", Qt::Key_A, cmd, false, "", true,
            "All | a |  | abcde | ");
        // The same key has two owners once there is a query: without picks the field selects its
        // text, and with picks, as in the next row, the panel replaces them by all the listed
        // rows.
        row("command A over a query without picks selects the text", Qt::Key_A, cmd, false,
            "q=note", false, "All | a | note | - | ");
        row("command A over a query with picks replaces them", Qt::Key_A, cmd, false, "q=note p=d",
            true, "All | a | note | abcde | ");
        row("command D clears the picks", Qt::Key_D, cmd, false, "p=bd", true, "All | a |  | - | ");
        // Consumed although there is nothing to clear, so the press does not reach the field.
        row("command D without picks is still taken", Qt::Key_D, cmd, false, "", true,
            "All | a |  | - | ");
        // Only the first pick, d, is copied at this point; b waits in the paste stack.
        // commandSAndLLoadThePasteStackInPickOrder() checks the stack itself.
        row("command S stacks two picks", Qt::Key_S, cmd, false, "p=db", true,
            "All | a |  | - | copy note d; dismiss");
        row("command S with one pick", Qt::Key_S, cmd, false, "p=d", false, "All | a |  | d | ");
        row("command L loops two picks", Qt::Key_L, cmd, false, "p=bd", true,
            "All | a |  | - | copy note b; dismiss");
        row("command L with one pick", Qt::Key_L, cmd, false, "p=d", false, "All | a |  | d | ");
        row("command option V pastes all picks", Qt::Key_V, cmd | opt, false, "p=bd", true,
            "All | a |  | - | merge note b\nnote d toast; dismiss");
        row("command option V with one pick", Qt::Key_V, cmd | opt, false, "p=b", false,
            "All | a |  | b | ");
        // Two picks are present on purpose: without Option even they do not turn Command V into a
        // merge.
        row("command V always pastes into the field", Qt::Key_V, cmd, false, "p=bd", false,
            "All | a |  | bd | ");
        row("command C copies the highlighted row", Qt::Key_C, cmd, false, "h=b", true,
            "All | b |  | - | copy note b toast");
        row("command C over a query copies the field's text", Qt::Key_C, cmd, false, "q=note h=b",
            false, "All | b | note | - | ");
        row("command shift C is never taken", Qt::Key_C, cmd | sft, false, "h=b", false,
            "All | b |  | - | ");
        // The pick on d disappears because beginning an edit clears the picks. The line from
        // describe() does not show the edit; the separate Command E test looks at it.
        row("command E edits a text row", Qt::Key_E, cmd, false, "h=b p=d", true,
            "All | b |  | - | ");
        row("command E with nothing listed", Qt::Key_E, cmd, false, "q=zzz", false,
            "All | - | zzz | - | ", "-");

        // Space.
        row("space, empty query: the preview", Qt::Key_Space, 0, false, "h=b", true,
            "All | b |  | - | preview note b");
        row("space over a query is typed", Qt::Key_Space, 0, false, "q=note h=b", false,
            "All | b | note | - | ");
        // Option is the way to the preview while a query is open, since a plain Space is then part
        // of the text. Adding Shift turns it back into typing, as a row below shows.
        row("option space over a query: the preview", Qt::Key_Space, opt, false, "q=note h=c", true,
            "All | c | note | - | preview note c");
        row("shift space is typed", Qt::Key_Space, sft, false, "h=b", false, "All | b |  | - | ");
        row("control space is typed", Qt::Key_Space, ctl, false, "h=b", false, "All | b |  | - | ");
        row("option shift space is typed", Qt::Key_Space, opt | sft, false, "h=b", false,
            "All | b |  | - | ");
        row("space with nothing listed is typed", Qt::Key_Space, 0, false, "q=zzz", false,
            "All | - | zzz | - | ", "-");
        row("space auto-repeat is typed", Qt::Key_Space, 0, true, "h=b", false,
            "All | b |  | - | ");

        // Command and a digit: the n-th listed row, whatever is highlighted or picked.
        row("command 3 pastes the third row", Qt::Key_3, cmd, false, "h=a p=e", true,
            "All | a |  | e | select note c");
        // The digit counts from 1, so 5 means e. The highlight stays on a, because the row is
        // pasted without being highlighted first.
        row("command 5 pastes the last row", Qt::Key_5, cmd, false, "", true,
            "All | a |  | - | select note e");
        // Five rows are listed, so 6 has no target and is not consumed.
        row("command 6 past the rows", Qt::Key_6, cmd, false, "", false, "All | a |  | - | ");
        row("command 0", Qt::Key_0, cmd, false, "", false, "All | a |  | - | ");
        row("a digit alone is typed", Qt::Key_3, 0, false, "", false, "All | a |  | - | ");

        // Comma and keys without a binding.
        row("command comma opens the settings", Qt::Key_Comma, cmd, false, "", true,
            "All | a |  | - | ");
        row("comma alone is typed", Qt::Key_Comma, 0, false, "", false, "All | a |  | - | ");
        row("home", Qt::Key_Home, 0, false, "h=c", false, "All | c |  | - | ");
        row("page down", Qt::Key_PageDown, 0, false, "h=c", false, "All | c |  | - | ");
        // Forward delete is a different key from Backspace and removes no row, even with Command.
        row("forward delete", Qt::Key_Delete, cmd, false, "h=c", false, "All | c |  | - | ");
        row("command X", Qt::Key_X, cmd, false, "h=c", false, "All | c |  | - | ");
    }
    void everyKeyOfTheMap() {
        QFETCH(int, key);
        QFETCH(unsigned, modifiers);
        QFETCH(bool, repeat);
        QFETCH(QString, setup);
        // A new fixture for each table row, so no picks, deletions or settings carry over from the
        // one before.
        SpotlightFixture f;
        arrange(f, setup);
        // The press comes first because the two checks below read the state it leaves behind. For
        // "p=d h=b" and Return it yields true, then "All | b |  | d | select note b", then
        // "abcde".
        QTEST(f.press(static_cast<Qt::Key>(key), modifiers, repeat), "consumed");
        QTEST(f.describe(), "after");
        QTEST(f.listed(), "listed");
    }

    // Each press closes one thing; the fourth closes the panel.
    void escapeCascade() {
        SpotlightFixture f;
        arrange(f, "q=note edit=c");
        // Picked after the edit began: beginning an edit clears the picks.
        f.pick("bd");
        // Presses Escape once and sums up the outcome: edit open or not, query, picks, consumed or
        // not, and the log. The press stands in its own statement so that the state is surely read
        // after it.
        const auto escape = [&] {
            const bool consumed = f.press(Qt::Key_Escape);
            return QStringLiteral("%1 %2 %3 %4 %5")
                .arg(f.state().isEditing() ? "E" : "-")
                .arg(QString::fromStdString(f.state().searchQuery))
                .arg(f.picks())
                .arg(consumed ? "taken" : "left")
                .arg(f.logText());
        };
        // The first press removes the edit alone; query "note" and picks "bd" are still there.
        QCOMPARE(escape(), QStringLiteral("- note bd taken "));
        QVERIFY(f.state().editingText.empty());
        QVERIFY(f.state().isSearchFocused);
        QCOMPARE(escape(), QStringLiteral("-  bd taken "));
        QCOMPARE(escape(), QStringLiteral("-  - taken "));
        // The log is not cleared between presses, so a lone "dismiss" also proves that the first
        // three logged nothing.
        QCOMPARE(escape(), QStringLiteral("-  - taken dismiss"));
        // The edit was thrown away.
        QCOMPARE(*f.row('c').text, std::string("note c"));
    }

    // Return in the search field while an edit is open saves it, then pastes the edited row.
    void returnSavesAnOpenEditThenPastes() {
        SpotlightFixture f;
        arrange(f, "edit=c");
        // Writes the text straight into the state, as if it had been typed in the inline editor.
        // The edit stays open, and only the key press below saves it.
        f.model.update([](SpotlightHUDState& s) { s.editingText = "note c, edited ✎"; });
        QVERIFY(f.press(Qt::Key_Return));
        QVERIFY(!f.state().isEditing());
        // The logged text is the edited one, which is possible only if saving happened before the
        // row was chosen.
        QCOMPARE(f.logText(), QStringLiteral("select note c, edited ✎"));
    }

    void returnSavesAnOpenEditThenPastesTwoPicks() {
        SpotlightFixture f;
        arrange(f, "edit=c");
        // The id is kept because the text of this row is about to change, and the item is looked
        // up again at the end.
        const Uuid edited = f.row('c').id;
        // Picked after the edit began, as beginning one clears the picks.
        f.pick("ea");
        f.model.update([](SpotlightHUDState& s) { s.editingText = "note C"; });
        QVERIFY(f.press(Qt::Key_Return));
        // The merge holds e and a in pick order. The edited row c is not among them, so its saving
        // needs the separate check below.
        QCOMPARE(f.logText(), QStringLiteral("merge note e\nnote a toast; dismiss"));
        QCOMPARE(*f.store.item(edited)->text, std::string("note C"));
    }

    void commandSAndLLoadThePasteStackInPickOrder_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("looping");
        QTest::newRow("command S: a queue") << int(Qt::Key_S) << false;
        QTest::newRow("command L: a loop") << int(Qt::Key_L) << true;
    }
    void commandSAndLLoadThePasteStackInPickOrder() {
        QFETCH(int, key);
        SpotlightFixture f;
        // Picked bottom to top, so that pick order and list order differ and the front of the
        // stack tells which one was used.
        f.pick("dba");
        QVERIFY(f.press(static_cast<Qt::Key>(key), cmd));
        QTEST(f.pasteStack.isLooping(), "looping");
        QCOMPARE(f.pasteStack.total(), 3);
        QCOMPARE(*f.pasteStack.items().front().text, std::string("note d"));
        QCOMPARE(f.stackHUDShown, 1);
    }

    void commandCommaOpensTheSettings() {
        SpotlightFixture f;
        QVERIFY(f.press(Qt::Key_Comma, cmd));
        // Opening the settings leaves no trace in the state or the log, so the fixture's counter
        // is the evidence.
        QCOMPARE(f.settingsOpened, 1);
    }

    void commandEEditsTextsAnnotatesImagesAndLeavesFilesAlone() {
        SpotlightFixture f;
        arrange(f, "h=b");
        QVERIFY(f.press(Qt::Key_E, cmd));
        // The edit starts with the row's own text and with the focus in the inline editor.
        QCOMPARE(f.state().editingItemID, std::optional<Uuid>(f.row('b').id));
        QCOMPARE(f.state().editingText, std::string("note b"));
        QVERIFY(f.state().isInlineEditorFocused);

        SpotlightFixture images("");
        images.addImage(std::nullopt);
        // The added image has to reach the list before Command E can act on it, so queued work is
        // run first.
        images.executor.runMain();
        images.services.picture = QImage(3, 3, QImage::Format_RGB32);
        images.services.log.clear();
        QVERIFY(images.press(Qt::Key_E, cmd));
        // The panel goes first (the previous application not brought back), the editor after.
        QCOMPARE(images.logText(), QStringLiteral("hide; annotate ?"));

        SpotlightFixture files("");
        const auto file = files.dir / "report.pdf";
        // The temporary stream closes at the end of this statement, so the file is written out
        // before the store is given its path.
        std::ofstream(file) << "x";
        files.store.addFile(file, std::nullopt, std::nullopt);
        files.executor.runMain();
        files.services.log.clear();
        // For a file row the key is not consumed and nothing at all may be logged.
        QVERIFY(!files.press(Qt::Key_E, cmd));
        QVERIFY(files.services.log.empty());
    }

    // The preview's copy button pastes through the panel's own choose action.
    void theSpacePreviewCopiesThroughThePanelsSelect() {
        SpotlightFixture f;
        arrange(f, "h=d");
        QVERIFY(f.press(Qt::Key_Space));
        // Drops the entry from opening the preview, so the next comparison sees only the copy.
        f.services.log.clear();
        f.services.copyFromPreview();
        QCOMPARE(f.logText(), QStringLiteral("select note d"));
        // A second Space on the same row closes it.
        QVERIFY(f.press(Qt::Key_Space));
        // The log was not cleared after the copy, hence both entries in order.
        QCOMPARE(f.logText(), QStringLiteral("select note d; close preview"));
    }

    // The preview follows the highlight, and copying from it chooses the row it shows then.
    void thePreviewCopiesTheRowItShowsAfterAMove() {
        SpotlightFixture f;
        arrange(f, "h=d");
        QVERIFY(f.press(Qt::Key_Space));
        f.services.log.clear();
        QVERIFY(f.press(Qt::Key_Down));
        f.services.copyFromPreview();
        // Down moves from d to e and the open preview is shown again for e. The copy then picks e,
        // so the row must be read at the moment of copying, not when the preview was opened.
        QCOMPARE(f.logText(), QStringLiteral("preview note e; select note e"));
        QCOMPARE(f.services.previewAnchor, static_cast<QWidget*>(nullptr));
    }
};

// The include below brings in moc's output for the class above. It is needed because a Q_OBJECT
// class defined in a .cpp file has no header through which that code could be built.
TANDLE_QTEST_MAIN(SpotlightKeyMapTest);
#include "SpotlightKeyMapTest.moc"

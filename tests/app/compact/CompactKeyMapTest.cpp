/*
 * Feeds key chords to InlineCaretModel through CompactFixture and checks what each does. Most
 * cases are rows of one table: arrange() turns a short setup text into a starting state, press()
 * sends the key and runs the turn after it, and the outcome is compared as one line of text plus
 * the rows listed. The tests after the table cover what such a line does not show, among them
 * several keys in a row, writes to the clipboard, the cap on pasted text, the paste stack and the
 * opened settings.
 */
#include "CompactFixture.h"
#include "support/KeyChordShorthand.h"
#include "support/QtTestRegistry.h"

#include <QTest>

#include <fstream>

using namespace tandle;
using tandle::test::CompactFixture;

namespace {

using namespace tandle::test::chords;

// "q=no q*=no h=b p=db prev clip=foo": the query "no" (selected with *), highlight b, stage d
// then b, the preview open on the highlight, "foo" on the clipboard. "_" stands for a space.
void arrange(CompactFixture& f, const QString& setup) {
    // Tokens are split at spaces and applied from left to right, which is why a space inside a
    // value has to be written as an underscore.
    for (const QString& token : setup.split(' ', Qt::SkipEmptyParts)) {
        // Takes everything behind the first equals sign. A token without one, such as prev, gives
        // an empty text.
        QString value = token.section('=', 1);
        value.replace('_', ' ');
        const char c = value.isEmpty() ? 0 : value.at(0).toLatin1();
        if (token.startsWith("q="))
            f.query(value.toStdString());
        else if (token.startsWith("q*="))
            f.query(value.toStdString(), true);
        else if (token.startsWith("h="))
            f.highlight(c);
        else if (token.startsWith("p="))
            f.pick(value);
        else if (token == "prev")
            f.model.quickLook();
        else if (token.startsWith("clip="))
            f.clipboardText = value;
        else
            QFAIL(qPrintable("unknown setup " + token));
    }
    // Setup steps can queue work and write to the log, as opening a preview does. The work runs
    // first and the log is cleared after it, so that the log holds just what the tested key
    // causes.
    f.executor.runMain();
    f.services.log.clear();
}

} // namespace

// The whole key map as one table: every key in its stages, with and without a query, a
// selected query, one or two staged rows and an open preview. Each row states whether the
// key is consumed, the state after it and what reached the services.
class CompactKeyMapTest : public QObject {
    Q_OBJECT

private slots:
    void everyKeyOfTheMap_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<unsigned>("modifiers");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("setup");
        QTest::addColumn<bool>("consumed");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("listed");

        // The after text reads category, highlight, query, staged rows and service log, with a
        // dash for no row. The listed column defaults to the full list, so rows name it when a
        // filter or a deletion changes it.
        const auto row = [](const char* name, Qt::Key key, unsigned modifiers, const QString& text,
                            const char* setup, bool consumed, const QString& after,
                            const char* listed = "abcde") {
            QTest::newRow(name) << int(key) << modifiers << text << setup << consumed << after
                                << listed;
        };
        // Stage 1: Return, Escape, Tab, Home, End, the page and arrow keys.
        row("return chooses the highlight", Qt::Key_Return, 0, "\r", "h=b", true,
            "All | b |  | - | select note b");
        row("keypad enter chooses too", Qt::Key_Enter, 0, "\r", "", true,
            "All | a |  | - | select note a");
        // A single staged row wins over the highlight, d over b, and stays staged afterwards.
        row("return with one staged chooses the staged row", Qt::Key_Return, 0, "\r", "h=b p=d",
            true, "All | b |  | d | select note d");
        // The order of staging counts, not that of the list: d was staged before b and comes first
        // in the merged text. Pasting several empties the stage.
        row("return with two staged pastes all", Qt::Key_Return, 0, "\r", "p=db", true,
            "All | a |  | - | merge note d\nnote b toast; dismiss");
        row("return with a selected query still chooses", Qt::Key_Return, 0, "\r", "q*=no", true,
            "All | a | no* | - | select note a");
        row("shift return stacks from the highlight", Qt::Key_Return, sft, "\r", "h=c", true,
            "All | c |  | - | copy note c; dismiss");
        // Unlike plain Return, this passes over a single staged row: copying starts at the
        // highlight d, and the stage is emptied.
        row("shift return with one staged ignores it", Qt::Key_Return, sft, "\r", "h=d p=a", true,
            "All | d |  | - | copy note d; dismiss");
        row("shift return with two staged stacks them", Qt::Key_Return, sft, "\r", "p=db", true,
            "All | a |  | - | copy note d; dismiss");
        // A stack needs a row below the highlight. From d, with one row below, it still works;
        // from e the key is consumed without effect.
        row("shift return on the last row does nothing", Qt::Key_Return, sft, "\r", "h=e", true,
            "All | e |  | - | ");
        // Escape undoes one thing at a time: the selection, then the query, then a stage of two or
        // more, then the panel itself. The staged rows survive the first two steps.
        row("escape unselects a selected query", Qt::Key_Escape, 0, "", "q*=no p=db", true,
            "All | a | no | db | ");
        // Clearing the query also sends the highlight from c back to the first row; unselecting it
        // does not move the highlight.
        row("escape clears the query", Qt::Key_Escape, 0, "", "q=no h=c p=db", true,
            "All | a |  | db | ");
        row("escape with two staged unstages", Qt::Key_Escape, 0, "", "p=db", true,
            "All | a |  | - | ");
        // One staged row does not hold the panel open, and it is still staged after the dismissal.
        row("escape with one staged dismisses", Qt::Key_Escape, 0, "", "p=d", true,
            "All | a |  | d | dismiss");
        row("escape dismisses", Qt::Key_Escape, 0, "", "", true, "All | a |  | - | dismiss");
        // Favorites is empty here, so no row is highlighted. The query stays, and so does the
        // staged b, although it is no longer listed.
        row("tab cycles forward", Qt::Key_Tab, 0, "\t", "q=no h=c p=b", true,
            "Favorites | - | no | b | ", "-");
        row("shift tab cycles from All to Tags", Qt::Key_Tab, sft, "", "", true,
            "Tags | - |  | - | ", "-");
        row("home highlights the first row", Qt::Key_Home, 0, "", "h=d", true, "All | a |  | - | ");
        row("end highlights the last row", Qt::Key_End, 0, "", "", true, "All | e |  | - | ");
        // With no anchor to start from, the whole list is staged and not just c to e.
        row("shift end without anchor stages every row", Qt::Key_End, sft, "", "h=c", true,
            "All | e |  | abcde | ");
        // The walk starts at the anchor d and goes up, so the rows are staged as d, c, b, a.
        row("shift home stages from the anchor upward", Qt::Key_Home, sft, "", "h=d p=d", true,
            "All | a |  | dcba | ");
        // A page reaches further than these five rows. The move is dropped and not cut short at e,
        // and the next row shows the same for the way up.
        row("page down past the end stays", Qt::Key_PageDown, 0, "", "", true, "All | a |  | - | ");
        row("page up past the top stays", Qt::Key_PageUp, 0, "", "h=c", true, "All | c |  | - | ");
        row("down moves one row", Qt::Key_Down, 0, "", "", true, "All | b |  | - | ");
        row("down on the last row stays", Qt::Key_Down, 0, "", "h=e", true, "All | e |  | - | ");
        row("up on the first row stays", Qt::Key_Up, 0, "", "", true, "All | a |  | - | ");
        row("up moves one row", Qt::Key_Up, 0, "", "h=c", true, "All | b |  | - | ");
        // Three rows lie below b, so the jump of five is dropped as well.
        row("option down needs five rows below", Qt::Key_Down, opt, "", "h=b", true,
            "All | b |  | - | ");
        row("command down jumps to the bottom", Qt::Key_Down, cmd, "", "", true,
            "All | e |  | - | ");
        row("command up jumps to the top", Qt::Key_Up, cmd, "", "h=d", true, "All | a |  | - | ");
        // Nothing is staged yet, so the highlighted b is staged first and the row moved to
        // follows.
        row("shift down stages from the highlight", Qt::Key_Down, sft, "", "h=b", true,
            "All | c |  | bc | ");
        row("shift up stages from the anchor", Qt::Key_Up, sft, "", "h=d", true,
            "All | c |  | dc | ");
        row("down over a query moves", Qt::Key_Down, 0, "", "q=no", true, "All | b | no | - | ");
        // The key is consumed even though there is no row to move to.
        row("down on an empty list", Qt::Key_Down, 0, "", "q=zzz", true, "All | - | zzz | - | ",
            "-");
        // Left and Right have three meanings, settled by the query: a selected one is unselected,
        // an empty one lets them change the category, and a typed one makes the model decline
        // them.
        row("left unselects a selected query", Qt::Key_Left, 0, "", "q*=no", true,
            "All | a | no | - | ");
        row("right unselects a selected query", Qt::Key_Right, 0, "", "q*=no", true,
            "All | a | no | - | ");
        row("left with no query cycles back", Qt::Key_Left, 0, "", "", true, "Tags | - |  | - | ",
            "-");
        row("right with no query cycles forward", Qt::Key_Right, 0, "", "", true,
            "Favorites | - |  | - | ", "-");
        row("left over a typed query is declined", Qt::Key_Left, 0, "", "q=no", false,
            "All | a | no | - | ");
        row("right over a typed query is declined", Qt::Key_Right, 0, "", "q=no", false,
            "All | a | no | - | ");

        // Stage 2: Command shortcuts.
        row("cmd k stages the highlight", Qt::Key_K, cmd, "", "h=b", true, "All | b |  | b | ");
        row("cmd shift k is cmd k", Qt::Key_K, cmd | sft, "", "h=b", true, "All | b |  | b | ");
        // Neither Shift nor the extra modifier changes Command-K. Since b starts out staged here,
        // the same toggle takes it off.
        row("super cmd k is cmd k", Qt::Key_K, cmd | ctl, "", "h=b p=b", true, "All | b |  | - | ");
        // Staging everything follows the order of the list: d was staged first but ends up fourth.
        row("cmd a with no query stages all", Qt::Key_A, cmd, "", "p=d", true,
            "All | a |  | abcde | ");
        row("cmd a with a query selects it", Qt::Key_A, cmd, "", "q=no p=d", true,
            "All | a | no* | d | ");
        // Two staged rows tip the balance: with at most one, Command-A selects the query, with two
        // it stages every row.
        row("cmd a with a query and two staged stages all", Qt::Key_A, cmd, "", "q=no p=db", true,
            "All | a | no | abcde | ");
        row("cmd d unstages", Qt::Key_D, cmd, "", "p=db", true, "All | a |  | - | ");
        row("cmd s stacks from the highlight", Qt::Key_S, cmd, "", "h=d", true,
            "All | d |  | - | copy note d; dismiss");
        // The rows are taken in staging order, so e is copied first although c stands above it in
        // the list.
        row("cmd l loops the staged rows", Qt::Key_L, cmd, "", "p=ec", true,
            "All | a |  | - | copy note e; dismiss");
        // Changing the query moves the highlight from c to the first row.
        row("cmd v pastes into the query", Qt::Key_V, cmd, "", "h=c clip=no", true,
            "All | a | no | - | ");
        row("cmd v replaces a selected query", Qt::Key_V, cmd, "", "q*=zz clip=note", true,
            "All | a | note | - | ");
        // Nothing was read from the clipboard, so query and highlight stay as they were, yet the
        // key is consumed.
        row("cmd v with an empty clipboard", Qt::Key_V, cmd, "", "h=c q=no", true,
            "All | c | no | - | ");
        row("cmd c copies the highlight", Qt::Key_C, cmd, "", "h=b", true,
            "All | b |  | - | copy note b toast");
        row("cmd c with a typed query copies the highlight", Qt::Key_C, cmd, "", "q=no", true,
            "All | a | no | - | copy note a toast");
        // The log stays empty because the query's text takes another way to the clipboard, tested
        // below.
        row("cmd c with the query selected copies no item", Qt::Key_C, cmd, "", "q*=no", true,
            "All | a | no* | - | ");
        row("cmd e edits a text", Qt::Key_E, cmd, "", "h=b", true,
            "All | b |  | - | hide; edit note b");
        row("cmd e on an empty list is declined", Qt::Key_E, cmd, "", "q=zzz", false,
            "All | - | zzz | - | ", "-");
        row("cmd w closes the preview", Qt::Key_W, cmd, "", "prev", true,
            "All | a |  | - | close preview");
        row("cmd w without a preview is declined", Qt::Key_W, cmd, "", "", false,
            "All | a |  | - | ");
        // The log shows just the hiding of the panel; a counter in the fixture records that the
        // settings opened.
        row("cmd comma opens the settings", Qt::Key_Comma, cmd, "", "", true,
            "All | a |  | - | hide");
        // The position is kept, not the row: c stood at index 2, and with b and d gone index 2 is
        // e. The staged rows are deleted, not the highlighted one.
        row("cmd backspace deletes the staged rows", Qt::Key_Backspace, cmd, "", "h=c p=db", true,
            "All | e |  | - | ", "ace");
        // A query takes precedence over deleting: the text goes, b stays in the list.
        row("cmd backspace clears the query", Qt::Key_Backspace, cmd, "", "q*=no h=b", true,
            "All | a |  | - | ");
        row("cmd backspace deletes the highlight", Qt::Key_Backspace, cmd, "", "h=b", true,
            "All | c |  | - | ", "acde");
        row("cmd backspace on the last row highlights the new last", Qt::Key_Backspace, cmd, "",
            "h=e", true, "All | d |  | - | ", "abcd");

        // Stage 3: editing, quick choices, preview and typing.
        row("option backspace drops the last word", Qt::Key_Backspace, opt, "", "q*=no_te__ h=c",
            true, "All | a | no | - | ");
        // A lone word has no earlier one to stop at, so the query ends up empty. In the row above,
        // the trailing spaces, the word te and the space before it go, which leaves no.
        row("option backspace on one word empties", Qt::Key_Backspace, opt, "", "q=note", true,
            "All | a |  | - | ");
        // Consumed without effect. With Command in place of Option the highlighted row would have
        // been deleted.
        row("option backspace on no query", Qt::Key_Backspace, opt, "", "h=b", true,
            "All | b |  | - | ");
        row("cmd 1 chooses the first row", Qt::Key_1, cmd, "", "h=c", true,
            "All | c |  | - | select note a");
        row("cmd 3 chooses the third row", Qt::Key_3, cmd, "", "", true,
            "All | a |  | - | select note c");
        // The list has five rows, so there is no ninth to choose, but the key is still consumed.
        // Zero names no row and is declined.
        row("cmd 9 past the list does nothing", Qt::Key_9, cmd, "", "", true, "All | a |  | - | ");
        row("cmd 0 is declined", Qt::Key_0, cmd, "", "", false, "All | a |  | - | ");
        // The extra modifier that Command-K ignores rules out a quick choice.
        row("super cmd 1 is declined", Qt::Key_1, cmd | ctl, "", "", false, "All | a |  | - | ");
        row("backspace removes one character", Qt::Key_Backspace, 0, "\b", "q=note h=b", true,
            "All | a | not | - | ");
        row("backspace clears a selected query", Qt::Key_Backspace, 0, "\b", "q*=note", true,
            "All | a |  | - | ");
        // Declined, while the Option and Command variants are consumed on an empty query.
        row("backspace on no query is declined", Qt::Key_Backspace, 0, "\b", "", false,
            "All | a |  | - | ");
        // Space previews while the query is empty and is typed once it has text. Option turns it
        // into the preview key in either case.
        row("space with no query previews", Qt::Key_Space, 0, " ", "", true,
            "All | a |  | - | preview note a");
        row("option space with a query previews", Qt::Key_Space, opt, " ", "q=no", true,
            "All | a | no | - | preview note a");
        // The typed space shows as the second blank before the bar.
        row("space after a letter is typed", Qt::Key_Space, 0, " ", "q=no", true,
            "All | a | no  | - | ");
        row("a letter is appended", Qt::Key_T, 0, "t", "q=no h=b", true, "All | a | not | - | ");
        row("a letter replaces a selected query", Qt::Key_N, 0, "n", "q*=zz", true,
            "All | a | n | - | ");
        row("shift gives a capital", Qt::Key_N, sft, "N", "", true, "All | a | N | - | ");
        // What is typed comes from the text, not from the key, so Option does not stop a letter.
        // No note contains it, and the list runs empty.
        row("an accented letter", Qt::Key_E, opt, "é", "", true, "All | - | é | - | ", "-");
        row("a currency sign", Qt::Key_unknown, 0, "€", "", true, "All | - | € | - | ", "-");
        row("a question mark", Qt::Key_Question, sft, "?", "", true, "All | - | ? | - | ", "-");
        // This character takes two UTF-16 units and has to arrive in the query whole.
        row("an emoji", Qt::Key_unknown, 0, "🙂", "", true, "All | - | 🙂 | - | ", "-");
        row("a right-to-left letter", Qt::Key_unknown, 0, "ש", "", true, "All | - | ש | - | ", "-");
        row("a control character is declined", Qt::Key_unknown, 0, "\x01", "", false,
            "All | a |  | - | ");
        // U+F704 lies in Unicode's private-use area and is no text to search for, so it must not
        // reach the query.
        row("a private-use character is declined", Qt::Key_F1, 0, QString(QChar(0xF704)), "", false,
            "All | a |  | - | ");
        row("a command letter outside the map is declined", Qt::Key_X, cmd, "x", "", false,
            "All | a |  | - | ");
        // The key carries the text x, but the modifier keeps it out of the query.
        row("a super letter is not typed", Qt::Key_X, ctl, "x", "", false, "All | a |  | - | ");
    }

    void everyKeyOfTheMap() {
        QFETCH(int, key);
        QFETCH(unsigned, modifiers);
        QFETCH(QString, text);
        QFETCH(QString, setup);
        QFETCH(bool, consumed);
        QFETCH(QString, after);
        QFETCH(QString, listed);
        CompactFixture f;
        arrange(f, setup);
        // press() also runs the main queue, so the checks below see the state after any work the
        // key put off.
        QCOMPARE(f.press(Qt::Key(key), modifiers, text), consumed);
        QCOMPARE(f.describe(), after);
        QCOMPARE(f.listed(), listed);
    }

    // Three Escapes: the selection, then the query, then the panel.
    void escapeCascade() {
        CompactFixture f;
        arrange(f, "q*=no h=c");
        f.press(Qt::Key_Escape);
        QCOMPARE(f.describe(), QStringLiteral("All | c | no | - | "));
        // Clearing the query, not unselecting it, is the step that takes the highlight from c to
        // a.
        f.press(Qt::Key_Escape);
        QCOMPARE(f.describe(), QStringLiteral("All | a |  | - | "));
        f.press(Qt::Key_Escape);
        QCOMPARE(f.logText(), QStringLiteral("dismiss"));
    }

    void pasteIntoTheQuery_data() {
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<QString>("query");
        // The line feed becomes a space and the white space at the end is cut, then the rest is
        // appended to the x already there.
        QTest::newRow("line feed and trailing space") << "foo\nbar " << false << "xfoo bar";
        QTest::newRow("selected query is replaced") << "foo\nbar " << true << "foo bar";
        // Each character is replaced by itself, so the pair \r\n leaves two spaces and the lone \r
        // one.
        QTest::newRow("carriage returns become spaces")
            << "foo\r\nbar\rbaz" << false << "xfoo  bar baz";
        // Nothing is left after trimming, so the query keeps its x.
        QTest::newRow("only white space") << " \n\r\t " << false << "x";
        QTest::newRow("right to left") << "שלום\nעולם" << false << "xשלום עולם";
    }

    void pasteIntoTheQuery() {
        QFETCH(QString, clipboard);
        QFETCH(bool, selected);
        QFETCH(QString, query);
        CompactFixture f;
        f.query("x", selected);
        f.highlight('c');
        f.clipboardText = clipboard;
        QVERIFY(f.press(Qt::Key_V, cmd));
        QCOMPARE(QString::fromStdString(f.state().searchQuery), query);
        QVERIFY(!f.state().isSearchSelected);
        QCOMPARE(f.state().selectedIndex, 0);
    }

    // A huge clipboard text adds at most 4,096 characters, never half an emoji.
    void pastedTextIsCapped() {
        CompactFixture f;
        f.clipboardText = QString(5000, 'a');
        f.press(Qt::Key_V, cmd);
        QCOMPARE(f.state().searchQuery.size(), std::size_t(InlineCaretModel::pastedQueryLimit));

        // The limit falls between the two UTF-16 halves of the first emoji. The cut has to step
        // back by one, which leaves the b characters alone, one unit short of the limit.
        const QString emojis = QString(InlineCaretModel::pastedQueryLimit - 1, 'b') + "🙂🙂";
        const QString pasted = InlineCaretModel::pastedQueryText(emojis);
        QCOMPARE(pasted.size(), InlineCaretModel::pastedQueryLimit - 1);
        // A high surrogate at the end would be the first half of a cut emoji.
        QVERIFY(!pasted.back().isHighSurrogate());
    }

    // ⌘C on a selected query writes it past the monitor, so it becomes a history item later.
    void copyingTheSelectedQueryGoesPastTheMonitor() {
        CompactFixture f;
        f.query("note", true);
        QVERIFY(f.press(Qt::Key_C, cmd));
        // The query arrives through the clipboard closure of the fixture. The empty service log
        // shows that no list item was copied along with it.
        QCOMPARE(f.clipboardWrites, std::vector<QString>{"note"});
        QCOMPARE(f.logText(), QString());
    }

    void commandPStarsTheHighlight() {
        CompactFixture f;
        f.highlight('b');
        QVERIFY(f.press(Qt::Key_P, cmd));
        QVERIFY(f.row('b').isFavorite);
        // The first row is checked too, to show that the star follows the highlight and not the
        // top of the list.
        QVERIFY(!f.row('a').isFavorite);
    }

    void commandEOnAnImageAnnotatesAndOnAFileDoesNothing() {
        CompactFixture f;
        f.services.picture = QImage(4, 3, QImage::Format_RGB32);
        f.addImage(std::nullopt);
        // Showing the list again puts the highlight on its first row, which is the image just
        // added.
        f.model.resetForShow();
        f.services.log.clear();
        QVERIFY(f.press(Qt::Key_E, cmd));
        QCOMPARE(f.logText(), QStringLiteral("hide; annotate ?"));

        f.services.log.clear();
        const auto file = f.dir / "report.pdf";
        std::ofstream(file) << "pdf";
        f.store.addFile(file, std::string("org.example.files"), std::string("Files"));
        // Adding the file has to be finished before the list is shown again, or the highlight
        // would still be on the image.
        f.executor.drain();
        f.model.resetForShow();
        f.services.log.clear();
        // Consumed, but unlike for a text or an image the panel is not hidden, as nothing opens in
        // its place.
        QVERIFY(f.press(Qt::Key_E, cmd));
        QCOMPARE(f.logText(), QString());
    }

    void commandLLoadsALoopingStackAndShowsItsPanel() {
        CompactFixture f;
        f.pick("ec");
        f.press(Qt::Key_L, cmd);
        // Two rows were staged, and both are in the stack: the copy and dismissal that the table
        // checks leave the total at 2.
        QCOMPARE(f.pasteStack.total(), 2);
        QVERIFY(f.pasteStack.isLooping());
        QCOMPARE(f.stackHUDShown, 1);
    }

    void commandCommaOpensTheSettings() {
        CompactFixture f;
        f.press(Qt::Key_Comma, cmd);
        QCOMPARE(f.settingsOpened, 1);
    }
};

TANDLE_QTEST_MAIN(CompactKeyMapTest);
#include "CompactKeyMapTest.moc"

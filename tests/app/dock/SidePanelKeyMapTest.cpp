/*
 * Presses keys on a dock fixture and checks whether each press was reported as handled, the state
 * it left and what reached the log. Table rows flow from everyKey_data into everyKey, where
 * arrange turns the setup string into fixture state, press sends the key and describe flattens the
 * outcome into one string to compare. The remaining tests send several presses to one fixture, so
 * their order matters: a press starts from the state the last one left. A fixture is built anew
 * for each test and each table row, so nothing carries over between them.
 */
#include "DockFixture.h"
#include "support/KeyChordShorthand.h"
#include "support/QtTestRegistry.h"

#include <QTest>

using namespace tandle;
using tandle::test::DockFixture;

namespace {

using namespace tandle::test::chords;

// "q=note s=2 sel st=bd bottom cat=tags root empty": type "note", select the third row, turn
// selection mode on with b and d staged, dock at the bottom, category Tags, the key arriving at
// the root instead of the search field, an empty history (a query nothing matches).
struct Setup {
    SidePanelKeyTarget target = SidePanelKeyTarget::searchField;
};

// Applies the tokens from left to right to the fixture and returns only what the fixture can't
// hold, the target of the key. A token that matches no branch aborts the run through qFatal, so a
// misspelt setup can't pass as an empty one.
Setup arrange(DockFixture& f, const QString& setup) {
    Setup out;
    // Tokens are split at spaces, so "q=" can carry a single word only; "empty" exists for a query
    // with spaces in it.
    for (const QString& token : setup.split(' ', Qt::SkipEmptyParts)) {
        // Takes the part after the first '=': "s=2" gives "2", and a bare flag such as "sel" gives
        // an empty string that its branch doesn't read.
        const QString value = token.section('=', 1);
        if (token.startsWith("q="))
            f.type(value.toStdString());
        else if (token.startsWith("s="))
            f.select(value.toInt());
        else if (token == "sel")
            f.model.update([](SidePanelState& s) { s.isSelecting = true; });
        else if (token.startsWith("st="))
            for (QChar c : value)
                f.model.toggleStaged(f.row(c.toLatin1()).id);
        else if (token == "bottom")
            f.defaults->set("sidePanelEdge", QStringLiteral("bottom"));
        else if (token == "cat=tags")
            f.model.update([](SidePanelState& s) { s.selectedCategory = ItemCategory::tags; });
        else if (token == "root")
            out.target = SidePanelKeyTarget::root;
        else if (token == "empty")
            f.type("nothing matches this");
        else
            qFatal("unknown setup %s", qPrintable(token));
    }
    // Must stay last: it drops whatever the setup itself logged, so the log column shows the
    // effect of the key under test alone.
    f.services.log.clear();
    return out;
}

// "category | selected row | query | selection mode | staged | log"
QString describe(DockFixture& f) {
    // The index is checked before it is used on the rows, since some setups leave it outside the
    // list. With five rows, s=1 prints "b", while s=9 prints "#9" and an empty list prints "#0".
    const SidePanelState& s = f.state();
    const auto rows = f.model.displayedItems();
    const QString selected = s.isSelectedValid(int(rows.size()))
                                 ? f.letter(rows[std::size_t(s.selectedIndex)].id)
                                 : QStringLiteral("#%1").arg(s.selectedIndex);
    return QStringLiteral("%1 | %2 | %3 | %4 | %5 | %6")
        .arg(QString::fromUtf8(rawValue(s.selectedCategory).data()), selected,
             QString::fromStdString(s.searchQuery), s.isSelecting ? "sel" : "-", f.staged(),
             f.logText());
}

} // namespace

// The dock's whole key map, search field and root: whether a key is handled, the state after it
// and what reached the shell and the item services.
class SidePanelKeyMapTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test finds this table by its _data suffix and runs everyKey once per row. The columns are
    // written by the row helper below and read by QFETCH by name, so name, type and order have to
    // agree in all three places.
    void everyKey_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<unsigned>("modifiers");
        QTest::addColumn<bool>("repeat");
        QTest::addColumn<QString>("setup");
        QTest::addColumn<bool>("handled");
        QTest::addColumn<QString>("after");

        // Its parameters follow the column order; the key goes in as an int because that column is
        // declared as int.
        const auto row = [](const char* name, Qt::Key key, unsigned modifiers, bool repeat,
                            const char* setup, bool handled, const char* after) {
            QTest::newRow(name) << int(key) << modifiers << repeat << QString(setup) << handled
                                << QString(after);
        };
        // Arrows.
        row("down", Qt::Key_Down, 0, false, "", true, "All | b |  | - | - | ");
        // Arrows act on auto-repeat as well: s=1 is b, and the held key still moves on to c.
        row("down repeats", Qt::Key_Down, 0, true, "s=1", true, "All | c |  | - | - | ");
        row("down on the last row stays", Qt::Key_Down, 0, false, "s=4", true,
            "All | e |  | - | - | ");
        row("up on the first row stays", Qt::Key_Up, 0, false, "", true, "All | a |  | - | - | ");
        row("down in an empty list", Qt::Key_Down, 0, false, "empty", true,
            "All | #0 | nothing matches this | - | - | ");
        // Shift turns selection mode on by itself: the setup has no "sel", yet b and c end up
        // staged.
        row("shift down stages a range", Qt::Key_Down, sft, false, "s=1", true,
            "All | c |  | sel | bc | ");
        // From d up to c the staged rows read "cd", in list order and not in the order they were
        // reached.
        row("shift up stages a range", Qt::Key_Up, sft, false, "s=3", true,
            "All | c |  | sel | cd | ");
        row("down with command moves", Qt::Key_Down, cmd, false, "", true, "All | b |  | - | - | ");
        // Index 9 is outside the five rows, so the step isn't added to it: moving down enters at
        // index 0, which is a.
        row("down past the end enters at the top", Qt::Key_Down, 0, false, "s=9", true,
            "All | a |  | - | - | ");
        // All is the first category, so going back wraps round to Tags. No item has a tag here,
        // which leaves the list empty and the selection printed as "#0".
        row("left cycles back to Tags", Qt::Key_Left, 0, false, "", true,
            "Tags | #0 |  | - | - | ");
        // The selection goes back from 2 to 0 with the change of category, and there are no
        // favourites to list.
        row("right cycles on", Qt::Key_Right, 0, false, "s=2", true,
            "Favorites | #0 |  | - | - | ");
        // With text in the field the key is reported as unhandled and the category stays, unlike
        // the same key with an empty query above.
        row("left with a query moves the caret", Qt::Key_Left, 0, false, "q=note", false,
            "All | a | note | - | - | ");
        // At the bottom edge Left and Right step through the rows instead of the categories, here
        // from c to b, and the next row shows that a query doesn't change that.
        row("left at the bottom moves the selection", Qt::Key_Left, 0, false, "bottom s=2", true,
            "All | b |  | - | - | ");
        row("right at the bottom with a query", Qt::Key_Right, 0, false, "bottom q=note", true,
            "All | b | note | - | - | ");
        // Shift is ignored for Left and Right: the selection moves from c to b with nothing staged
        // and selection mode still off.
        row("shift left at the bottom never extends", Qt::Key_Left, sft, false, "bottom s=2", true,
            "All | b |  | - | - | ");
        // Tab.
        row("tab cycles", Qt::Key_Tab, 0, false, "s=3", true, "Favorites | #0 |  | - | - | ");
        row("tab from tags wraps to all", Qt::Key_Tab, 0, false, "cat=tags", true,
            "All | a |  | - | - | ");
        row("backtab cycles back", Qt::Key_Backtab, sft, false, "", true,
            "Tags | #0 |  | - | - | ");
        // A held Tab is reported as handled although it changes nothing, whereas a held Return
        // further down is reported as unhandled.
        row("held tab cycles once", Qt::Key_Tab, 0, true, "", true, "All | a |  | - | - | ");
        // Return.
        row("return pastes", Qt::Key_Return, 0, false, "s=1", true,
            "All | b |  | - | - | select note b");
        row("enter pastes", Qt::Key_Enter, 0, false, "", true,
            "All | a |  | - | - | select note a");
        row("shift return pastes", Qt::Key_Return, sft, false, "", true,
            "All | a |  | - | - | select note a");
        row("held return pastes once", Qt::Key_Return, 0, true, "", false, "All | a |  | - | - | ");
        row("return in an empty list", Qt::Key_Return, 0, false, "empty", false,
            "All | #0 | nothing matches this | - | - | ");
        row("return past the end", Qt::Key_Return, 0, false, "s=9", false,
            "All | #9 |  | - | - | ");
        // In the search field Return pastes the selected row even in selection mode, and b stays
        // staged. The next row sends the same key to the root, where it stages instead.
        row("field return pastes in selection mode", Qt::Key_Return, 0, false, "sel st=b", true,
            "All | a |  | sel | b | select note a");
        // Single picks keep the order in which they were staged: b came first, so adding a gives
        // "ba", not "ab".
        row("root return stages in selection mode", Qt::Key_Return, 0, false, "root sel st=b", true,
            "All | a |  | sel | ba | ");
        // Taking out the only staged row also ends selection mode, hence both columns fall back to
        // "-".
        row("root return unstages the last", Qt::Key_Return, 0, false, "root sel st=a", true,
            "All | a |  | - | - | ");
        // Escape cascade.
        row("escape clears the query", Qt::Key_Escape, 0, false, "q=note sel st=b s=2", true,
            "All | c |  | sel | b | ");
        // Leaving selection mode drops the staged rows too, and the empty log shows that the dock
        // isn't dismissed by the same press.
        row("escape leaves selection mode", Qt::Key_Escape, 0, false, "sel st=bc", true,
            "All | a |  | - | - | ");
        row("escape closes", Qt::Key_Escape, 0, false, "", true, "All | a |  | - | - | dismiss");
        row("escape at the root closes", Qt::Key_Escape, sft, false, "root", true,
            "All | a |  | - | - | dismiss");
        // Space.
        row("space previews", Qt::Key_Space, 0, false, "s=1", true,
            "All | b |  | - | - | preview note b");
        row("space with a query types", Qt::Key_Space, 0, false, "q=note", false,
            "All | a | note | - | - | ");
        // Option makes Space preview even while a query is present, where a plain Space is left to
        // the field.
        row("option space with a query previews", Qt::Key_Space, opt, false, "q=note", true,
            "All | a | note | - | - | preview note a");
        row("shift space types", Qt::Key_Space, sft, false, "", false, "All | a |  | - | - | ");
        row("space in an empty list types", Qt::Key_Space, 0, false, "empty", false,
            "All | #0 | nothing matches this | - | - | ");
        row("held space previews once", Qt::Key_Space, 0, true, "", false, "All | a |  | - | - | ");
        // Command digits.
        row("ctrl 1 pastes the first", Qt::Key_1, cmd, false, "s=3", true,
            "All | d |  | - | - | select note a");
        // The digit picks the row by position and leaves the selection alone: e is pasted while a
        // stays selected.
        row("ctrl 5 pastes the fifth", Qt::Key_5, cmd, false, "", true,
            "All | a |  | - | - | select note e");
        // A digit beyond the last row is reported as unhandled, as is 0, because counting starts
        // at 1.
        row("ctrl 6 with five rows", Qt::Key_6, cmd, false, "", false, "All | a |  | - | - | ");
        row("ctrl 0", Qt::Key_0, cmd, false, "", false, "All | a |  | - | - | ");
        row("a digit types", Qt::Key_3, 0, false, "", false, "All | a |  | - | - | ");
        // Handled with an empty log: holding the chord down swallows the repeats without pasting
        // again.
        row("held ctrl 2 pastes once", Qt::Key_2, cmd, true, "", true, "All | a |  | - | - | ");
        // Command letters.
        row("ctrl comma opens the settings", Qt::Key_Comma, cmd, false, "", true,
            "All | a |  | - | - | settings");
        row("a comma types", Qt::Key_Comma, 0, false, "", false, "All | a |  | - | - | ");
        row("ctrl a outside selection mode", Qt::Key_A, cmd, false, "", false,
            "All | a |  | - | - | ");
        // The row already staged keeps its place and the others follow in list order, so c becomes
        // "cabde".
        row("ctrl a stages every row", Qt::Key_A, cmd, false, "sel st=c", true,
            "All | a |  | sel | cabde | ");
        row("ctrl c copies with its toast", Qt::Key_C, cmd, false, "s=2", true,
            "All | c |  | - | - | copy note c toast");
        // A query leaves the chord to the field, so no item is copied and the log stays empty.
        row("ctrl c with a query copies the field's text", Qt::Key_C, cmd, false, "q=note", false,
            "All | a | note | - | - | ");
        row("ctrl shift c", Qt::Key_C, cmd | sft, false, "", false, "All | a |  | - | - | ");
        row("ctrl c in an empty list", Qt::Key_C, cmd, false, "empty", false,
            "All | #0 | nothing matches this | - | - | ");
        row("ctrl e is not the dock's", Qt::Key_E, cmd, false, "", false, "All | a |  | - | - | ");
        row("a letter types", Qt::Key_X, 0, false, "", false, "All | a |  | - | - | ");
    }
    void everyKey() {
        QFETCH(int, key);
        QFETCH(unsigned, modifiers);
        QFETCH(bool, repeat);
        QFETCH(QString, setup);
        QFETCH(bool, handled);
        QFETCH(QString, after);
        DockFixture f;
        // The result has to be kept, since it carries the target that press needs below.
        const Setup s = arrange(f, setup);
        QCOMPARE(f.press(Qt::Key(key), modifiers, repeat, s.target), handled);
        QCOMPARE(describe(f), after);
    }

    // A pinned dock answers every key alike: the pin matters only to the shell after a paste.
    void pinnedDockAnswersAlike() {
        DockFixture f;
        f.defaults->set("sidePanelPinned", true);
        QVERIFY(f.press(Qt::Key_Return));
        QVERIFY(f.press(Qt::Key_Escape));
        QCOMPARE(f.logText(), QStringLiteral("select note a; dismiss"));
    }

    // Escape three times: the query, then selection mode, then the dock.
    void escapeCascadeInTurn() {
        DockFixture f;
        arrange(f, "q=note");
        // Shift+Down stages a and b and turns selection mode on, so the cascade has a query,
        // staged rows and the dock itself to work through.
        QVERIFY(f.press(Qt::Key_Down, sft));
        QVERIFY(f.press(Qt::Key_Escape));
        QCOMPARE(describe(f), QStringLiteral("All | b |  | sel | ab | "));
        QVERIFY(f.press(Qt::Key_Escape));
        QCOMPARE(describe(f), QStringLiteral("All | b |  | - | - | "));
        QCOMPARE(f.anchor(), QStringLiteral("a")); // the anchor stays
        QVERIFY(f.press(Qt::Key_Escape));
        // The log holds a single entry, so the first two presses never reached the shell.
        QCOMPARE(f.logText(), QStringLiteral("dismiss"));
    }

    // A second Space on the same row closes its preview; the preview's copy button pastes.
    void spaceTogglesThePreview() {
        DockFixture f;
        QVERIFY(f.press(Qt::Key_Space));
        // Opening the preview has to hand the services a copy callback, which copyFromPreview then
        // uses. The paste it causes doesn't end the preview as far as the next Space is concerned,
        // which still closes it.
        QVERIFY(f.services.onCopy);
        f.services.copyFromPreview();
        QVERIFY(f.press(Qt::Key_Space));
        QCOMPARE(f.logText(), QStringLiteral("preview note a; select note a; close preview"));
    }
};

TANDLE_QTEST_MAIN(SidePanelKeyMapTest);
#include "SidePanelKeyMapTest.moc"

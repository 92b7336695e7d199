/*
 * Drives the popover's key handling through a fixture that joins a model, a store and services
 * that log their calls. One table-driven test builds a new fixture per table row, brings it into a
 * starting state with a small setup language, presses one key, and compares three things: whether
 * the key was consumed, a one-line summary of the state and log, and the rows shown. Effects the
 * summary does not carry, such as the focus, favorites or an open transform, have tests of their
 * own. Setup steps can write to the services' log too, so it is cleared before the press whose
 * calls are checked.
 */
#include "PopoverFixture.h"
#include "support/KeyChordShorthand.h"
#include "support/QtTestRegistry.h"

#include <QTest>

#include <fstream>

using namespace tandle;
using tandle::test::PopoverFixture;

namespace {

using namespace tandle::test::chords;

// "fav=c p=db q=note h=b hv=d nf pv": star c, pick d then b, type "note", highlight b, hover d,
// focus away from the search field, preview open on row a.
void arrange(PopoverFixture& f, const QString& setup) {
    // Tokens run from left to right, so a later one acts on what the earlier ones left behind. An
    // empty setup yields no tokens and keeps the fixture's starting state. A value cannot contain
    // a space, because spaces separate the tokens.
    for (const QString& token : setup.split(' ', Qt::SkipEmptyParts)) {
        // Takes what follows the first equals sign: "q=note" gives "note", while "nf" and "pv"
        // give an empty value.
        const QString value = token.section('=', 1);
        // The emptiness check comes first because reading character 0 of an empty string is out of
        // range.
        const char c = value.isEmpty() ? 0 : value.at(0).toLatin1();
        // The order of these prefix tests does not matter: "hv=d" does not start with "h=", as its
        // second character differs.
        if (token.startsWith("fav="))
            f.store.toggleFavorite(f.row(c));
        else if (token.startsWith("p="))
            f.pick(value);
        else if (token.startsWith("q="))
            f.type(value.toStdString());
        else if (token.startsWith("h="))
            f.highlight(c);
        else if (token.startsWith("hv="))
            f.hover(c);
        else if (token == "nf")
            f.model.update([](PopoverState& s) { s.isSearchFocused = false; });
        else if (token == "pv")
            f.services.showPreview(f.row('a'), std::nullopt, {});
        else
            QFAIL(qPrintable("unknown setup " + token));
    }
    // Opening the preview during setup is logged as well. Clearing last leaves just the calls that
    // the key press makes.
    f.services.log.clear();
}

} // namespace

// Qt Test runs the private slots as test cases, and a slot ending in _data fills the table for the
// slot it is named after. The class is declared in a .cpp file, so its moc output has to be
// included at the end of that file.
class PopoverKeyMapTest : public QObject {
    Q_OBJECT

private slots:
    // The "after" text has five parts between bars: category, highlighted row, search text, picks
    // in pick order, and logged calls. A dash stands for no highlight, no picks or no rows. For
    // example "All | c |  | bc* | " means category All, row c highlighted, no search text, b and
    // then c picked, and nothing logged.
    void everyKeyOfTheMap_data() {
        QTest::addColumn<int>("key");
        // A bit mask: 0u is no modifier, and cmd | sft holds both keys.
        QTest::addColumn<unsigned>("modifiers");
        QTest::addColumn<QString>("setup");
        QTest::addColumn<bool>("consumed");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("rows");

        // Left and Right: the panel's handler, or the caret.
        QTest::newRow("right, empty field: next category")
            << int(Qt::Key_Right) << 0u << "" << true << "Favorites | - |  | - | "
            << "-";
        // The start is All. Right leads from there to Favorites and Left goes round to Tags, so
        // the categories form a ring.
        QTest::newRow("left, empty field: wraps to Tags")
            << int(Qt::Key_Left) << 0u << "" << true << "Tags | - |  | - | "
            << "-";
        // Without a highlight the typed text owns the arrow. The press is reported as not
        // consumed, which leaves it to the text field, and the category stays.
        QTest::newRow("left over typed text moves the caret")
            << int(Qt::Key_Left) << 0u << "q=note" << false << "All | - | note | - | "
            << "abcde";
        // A highlight takes the arrow back from the text. The highlight cannot stay on b, which is
        // no favorite, so it lands on c, the one starred row; the search text is kept.
        QTest::newRow("right over text with a highlight: first row of the new category")
            << int(Qt::Key_Right) << 0u << "fav=c q=note h=b" << true
            << "Favorites | c | note | - | "
            << "c";
        // Nothing is starred here, so the highlight is dropped instead of pointing at a row that
        // is not shown.
        QTest::newRow("right with a highlight into an empty category: no highlight")
            << int(Qt::Key_Right) << 0u << "h=b" << true << "Favorites | - |  | - | "
            << "-";
        // The same press without Shift is consumed in an empty field; the modifier alone makes the
        // handler decline it.
        QTest::newRow("shift right never cycles")
            << int(Qt::Key_Right) << sft << "" << false << "All | - |  | - | "
            << "abcde";
        // Not even a highlight, which lets a plain arrow cycle over text, makes the Option arrow
        // cycle.
        QTest::newRow("option left never cycles")
            << int(Qt::Key_Left) << opt << "h=b" << false << "All | b |  | - | "
            << "abcde";
        // Same text and no highlight as in the caret case above, yet the result is the opposite:
        // text holds the arrows just while its field has the focus.
        QTest::newRow("left, focus off the field: a move command cycles")
            << int(Qt::Key_Left) << 0u << "q=note nf" << true << "Tags | - | note | - | "
            << "-";

        // Up and Down.
        QTest::newRow("down highlights the first row")
            << int(Qt::Key_Down) << 0u << "" << true << "All | a |  | - | "
            << "abcde";
        // Unlike Left and Right, the vertical arrows do not yield to typed text: d moves on to e.
        QTest::newRow("down over typed text still moves")
            << int(Qt::Key_Down) << 0u << "q=note h=d" << true << "All | e | note | - | "
            << "abcde";
        // The list does not wrap upwards. Stepping above a leaves no highlight, which is the state
        // Down starts from to reach a.
        QTest::newRow("up from the first row clears the highlight")
            << int(Qt::Key_Up) << 0u << "h=a" << true << "All | - |  | - | "
            << "abcde";
        // The starting row belongs to the range: from b the highlight moves to c, and both b and c
        // are picked, in that order.
        QTest::newRow("shift down picks a range from the highlight")
            << int(Qt::Key_Down) << sft << "h=b" << true << "All | c |  | bc* | "
            << "abcde";
        QTest::newRow("down, focus off the field")
            << int(Qt::Key_Down) << 0u << "h=b nf" << true << "All | c |  | - | "
            << "abcde";

        // Return.
        QTest::newRow("return pastes the highlighted row")
            << int(Qt::Key_Return) << 0u << "h=c" << true
            << "All | c |  | - | copy note c toast; hide reactivate"
            << "abcde";
        // The first row stands in as the target, but pasting it does not highlight it.
        QTest::newRow("return without a highlight pastes the first row")
            << int(Qt::Key_Return) << 0u << "" << true
            << "All | - |  | - | copy note a toast; hide reactivate"
            << "abcde";
        QTest::newRow("shift return without picks is left alone")
            << int(Qt::Key_Return) << sft << "" << false << "All | - |  | - | "
            << "abcde";
        // Just d, the first pick, is copied by this press, and the summary shows no picks
        // afterwards.
        QTest::newRow("shift return with picks starts the paste stack")
            << int(Qt::Key_Return) << sft << "p=db" << true
            << "All | - |  | - | copy note d toast; hide reactivate"
            << "abcde";
        // The texts are joined by a line break in pick order, d before b, although b stands above
        // d in the list.
        QTest::newRow("return with two picks merges them")
            << int(Qt::Key_Return) << 0u << "p=db" << true
            << "All | - |  | - | merge note d\nnote b toast; hide reactivate"
            << "abcde";

        // Command and a digit.
        QTest::newRow("command 3 pastes the third row")
            << int(Qt::Key_3) << cmd << "h=a" << true
            << "All | a |  | - | copy note c toast; hide reactivate"
            << "abcde";
        // Picking changes what a digit does: row 2 is b, which is added after the earlier pick d,
        // and nothing is pasted.
        QTest::newRow("command 2 while picking toggles row 2")
            << int(Qt::Key_2) << cmd << "p=d" << true << "All | - |  | db* | "
            << "abcde";
        // There are five rows, so 7 has no target. The key is consumed all the same and goes no
        // further.
        QTest::newRow("command 7 past the rows does nothing")
            << int(Qt::Key_7) << cmd << "" << true << "All | - |  | - | "
            << "abcde";

        // Space.
        QTest::newRow("space in an empty field previews the target")
            << int(Qt::Key_Space) << 0u << "h=b" << true << "All | b |  | - | preview note b"
            << "abcde";
        QTest::newRow("space over text is typed")
            << int(Qt::Key_Space) << 0u << "q=note" << false << "All | - | note | - | "
            << "abcde";
        // Option lets Space work although text is typed. The hovered row d wins over the
        // highlighted row b.
        QTest::newRow("option space previews the hovered row over text")
            << int(Qt::Key_Space) << opt << "q=note h=b hv=d" << true
            << "All | b | note | - | preview note d"
            << "abcde";
        // With neither a hovered nor a highlighted row, the target is the first row, a.
        QTest::newRow("option space with the focus elsewhere")
            << int(Qt::Key_Space) << opt << "nf" << true << "All | - |  | - | preview note a"
            << "abcde";

        // Command and Backspace.
        QTest::newRow("command backspace empties the text")
            << int(Qt::Key_Backspace) << cmd << "q=note h=c" << true << "All | c |  | - | "
            << "abcde";
        // The text goes first, the row second: with text in the field this key leaves the rows
        // alone. After b is deleted the highlight moves to its upper neighbour, a.
        QTest::newRow("command backspace on an empty field deletes the target")
            << int(Qt::Key_Backspace) << cmd << "h=b" << true << "All | a |  | - | "
            << "acde";

        // The hidden shortcuts.
        QTest::newRow("command F clears the highlight")
            << int(Qt::Key_F) << cmd << "h=b nf" << true << "All | - |  | - | "
            << "abcde";
        QTest::newRow("command ] next category")
            << int(Qt::Key_BracketRight) << cmd << "" << true << "Favorites | - |  | - | "
            << "-";
        QTest::newRow("command [ previous category")
            << int(Qt::Key_BracketLeft) << cmd << "" << true << "Tags | - |  | - | "
            << "-";
        QTest::newRow("command W closes the preview")
            << int(Qt::Key_W) << cmd << "pv" << true << "All | - |  | - | close preview"
            << "abcde";
        // Consumed without any effect, so the shortcut does not travel on to another handler.
        QTest::newRow("command W without a preview is still taken")
            << int(Qt::Key_W) << cmd << "" << true << "All | - |  | - | "
            << "abcde";
        // This differs from Option Space and Command P, where the hovered row comes first.
        QTest::newRow("command K picks the highlighted row, not the hovered one")
            << int(Qt::Key_K) << cmd << "h=b hv=d" << true << "All | b |  | b* | "
            << "abcde";
        // The fallback to the first row highlights it as well as picking it.
        QTest::newRow("command K without a highlight picks the first row")
            << int(Qt::Key_K) << cmd << "" << true << "All | a |  | a* | "
            << "abcde";
        // The earlier pick b is the anchor and the highlighted d the far end, so c between them is
        // picked too.
        QTest::newRow("shift command K picks the range from the anchor")
            << int(Qt::Key_K) << (cmd | sft) << "p=b h=d" << true << "All | d |  | bcd* | "
            << "abcde";
        QTest::newRow("command L without picks is left alone")
            << int(Qt::Key_L) << cmd << "" << false << "All | - |  | - | "
            << "abcde";
        // The summary has no place for the loop mode; commandLSwitchesTheModeOfTheNextStack checks
        // that part.
        QTest::newRow("command L with picks is taken")
            << int(Qt::Key_L) << cmd << "p=b" << true << "All | - |  | b* | "
            << "abcde";
        // Declining the key leaves it to the text field, which has its own select-all.
        QTest::newRow("command A outside picking selects the text instead")
            << int(Qt::Key_A) << cmd << "q=note" << false << "All | - | note | - | "
            << "abcde";
        // Earlier picks keep their places d, b; the remaining rows a, c, e follow in list order.
        QTest::newRow("command A while picking picks every row after the earlier picks")
            << int(Qt::Key_A) << cmd << "p=db" << true << "All | - |  | dbace* | "
            << "abcde";

        // Keys nobody answers.
        QTest::newRow("tab") << int(Qt::Key_Tab) << 0u << "" << false << "All | - |  | - | "
                             << "abcde";
        QTest::newRow("a letter") << int(Qt::Key_X) << 0u << "h=b" << false << "All | b |  | - | "
                                  << "abcde";
    }
    void everyKeyOfTheMap() {
        QFETCH(int, key);
        QFETCH(unsigned, modifiers);
        QFETCH(QString, setup);
        PopoverFixture f;
        arrange(f, setup);
        // The press has to come before the two comparisons below it, which read the state and log
        // it leaves. QTEST compares with the column of the given name in the current table row.
        QTEST(f.press(static_cast<Qt::Key>(key), modifiers), "consumed");
        QTEST(f.describe(), "after");
        QTEST(f.shown(), "rows");
    }

    // Each press closes one thing, in this order; the last hides the popover.
    void escapeClosesOneThingPerPress() {
        PopoverFixture f;
        f.pick("bd");
        f.services.showPreview(f.row('a'), std::nullopt, {});
        const ClipboardItem c = f.row('c');
        // One update opens the remaining layers together, so the order of closing can come just
        // from the key handler and not from the order of opening.
        f.model.update([&](PopoverState& s) {
            s.noteDraft = "half a thought";
            s.transformItem = c;
            s.detailItem = c;
            s.showingStackHelp = true;
            s.query = "note";
        });
        f.services.log.clear();
        // Presses Escape once and then spells out what is still open, one letter per layer and a
        // dash for a closed one. "--TDHS" means that preview and note are closed while transforms,
        // detail, stack help and picking remain. A press that was not consumed would add a suffix
        // and fail the comparison.
        const auto stateAfterEscape = [&] {
            const bool consumed = f.press(Qt::Key_Escape);
            const PopoverState& s = f.model.state();
            return QStringLiteral("%1%2%3%4%5%6%7")
                .arg(f.services.previewVisible ? "P" : "-")
                .arg(s.noteDraft ? "N" : "-")
                .arg(s.transformItem ? "T" : "-")
                .arg(s.detailItem ? "D" : "-")
                .arg(s.showingStackHelp ? "H" : "-")
                .arg(s.isSelecting ? "S" : "-")
                .arg(consumed ? "" : " (not consumed)");
        };
        QCOMPARE(stateAfterEscape(), QStringLiteral("-NTDHS"));
        QCOMPARE(stateAfterEscape(), QStringLiteral("--TDHS"));
        QCOMPARE(stateAfterEscape(), QStringLiteral("---DHS"));
        QCOMPARE(stateAfterEscape(), QStringLiteral("----HS"));
        QCOMPARE(stateAfterEscape(), QStringLiteral("-----S"));
        // Five presses have closed the other layers without touching the two picks. The sixth
        // leaves picking mode and empties the staging with it.
        QCOMPARE(f.model.state().staging.count(), 2);
        QCOMPARE(stateAfterEscape(), QStringLiteral("------"));
        QVERIFY(f.model.state().staging.isEmpty());
        QCOMPARE(f.logText(), QStringLiteral("close preview"));
        // With nothing left to close, Escape hides the popover, and a held Shift does not prevent
        // that.
        QVERIFY(f.press(Qt::Key_Escape, KeyChord::shift));
        QCOMPARE(f.logText(), QStringLiteral("close preview; hide reactivate"));
        // The note was thrown away, not saved, and the search text stays.
        QCOMPARE(f.store.items.get().size(), std::size_t(5));
        QCOMPARE(f.model.state().query, std::string("note"));
    }

    void commandFPutsTheFocusBackInTheSearchField() {
        PopoverFixture f;
        arrange(f, "h=b nf");
        QVERIFY(f.press(Qt::Key_F, cmd));
        QVERIFY(f.model.state().isSearchFocused);
    }

    void commandPStarsTheHoveredRowOverTheHighlightedOne() {
        PopoverFixture f;
        arrange(f, "h=a hv=c");
        // The hovered c is starred although a is highlighted. The second press takes the star away
        // again, so the shortcut is a toggle.
        QVERIFY(f.press(Qt::Key_P, cmd));
        QVERIFY(f.row('c').isFavorite);
        QVERIFY(!f.row('a').isFavorite);
        QVERIFY(f.press(Qt::Key_P, cmd));
        QVERIFY(!f.row('c').isFavorite);
    }

    void commandOOpensTheLinkOfATextRow_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("log");
        QTest::newRow("a web address") << "read https://example.org/path?q=1 later"
                                       << "open https://example.org/path?q=1; hide";
        QTest::newRow("a bare domain") << "see example.com"
                                       << "open https://example.com; hide";
        QTest::newRow("no link") << "just words, مرحبا 🌱"
                                 << "";
        QTest::newRow("empty text") << ""
                                    << "";
    }
    void commandOOpensTheLinkOfATextRow() {
        QFETCH(QString, text);
        PopoverFixture f("");
        f.addTexts({text.toStdString()});
        f.services.log.clear();
        // The key is consumed in each case of the table, even without a link; the log is what
        // tells the cases apart.
        QVERIFY(f.press(Qt::Key_O, cmd));
        QTEST(f.logText(), "log");
    }

    void commandOOnAnImageDoesNothing() {
        PopoverFixture f("");
        f.addImage(std::nullopt);
        f.services.log.clear();
        // An image row offers no text to search for a link, yet the key is still consumed.
        QVERIFY(f.press(Qt::Key_O, cmd));
        QVERIFY(f.services.log.empty());
    }

    void optionTOpensAndClosesTheTransformsOfATextRow() {
        PopoverFixture f;
        arrange(f, "hv=c");
        QVERIFY(f.press(Qt::Key_T, opt));
        QCOMPARE(f.model.state().transformItem->id, f.row('c').id);
        // Opening the transforms also highlights the hovered row, at full strength, so the
        // highlight and the open panel point at the same row.
        QCOMPARE(f.model.state().selectedID, std::optional<Uuid>(f.row('c').id));
        QVERIFY(!f.model.state().highlightDimmed);
        QVERIFY(f.press(Qt::Key_T, opt));
        QVERIFY(!f.model.state().transformItem);
    }

    void optionTOnAnImageRowDoesNothing() {
        PopoverFixture f("");
        f.addImage(std::nullopt);
        // The key is taken, but unlike on a text row neither the transform item nor the highlight
        // is set.
        QVERIFY(f.press(Qt::Key_T, opt));
        QVERIFY(!f.model.state().transformItem);
        QVERIFY(!f.model.state().selectedID);
    }

    void commandEEditsTextsAnnotatesImagesAndLeavesFilesAlone() {
        PopoverFixture f;
        arrange(f, "h=b");
        QVERIFY(f.press(Qt::Key_E, cmd));
        QCOMPARE(f.logText(), QStringLiteral("edit note b"));

        PopoverFixture images("");
        images.addImage(std::nullopt);
        images.services.log.clear();
        QVERIFY(images.press(Qt::Key_E, cmd)); // the picture cannot be loaded: the popover stays
        QVERIFY(images.services.log.empty());
        // Now that a picture can be loaded, the same key hides the popover first and then starts
        // annotating. An image appears as "?" in the log.
        images.services.picture = QImage(3, 3, QImage::Format_RGB32);
        QVERIFY(images.press(Qt::Key_E, cmd));
        QCOMPARE(images.logText(), QStringLiteral("hide; annotate ?"));

        PopoverFixture files("");
        const auto file = files.dir / "report.pdf";
        // The temporary stream closes at the end of this statement, so the file is complete on
        // disk before the store adds it.
        std::ofstream(file) << "x";
        files.store.addFile(file, std::nullopt, std::nullopt);
        files.services.log.clear();
        QVERIFY(files.press(Qt::Key_E, cmd));
        QVERIFY(files.services.log.empty());
    }

    void commandLSwitchesTheModeOfTheNextStack() {
        PopoverFixture f;
        arrange(f, "p=b");
        // The pick from the setup is needed, because without picks this key is declined. Two
        // presses bring the mode back to where it began.
        QVERIFY(f.press(Qt::Key_L, cmd));
        QVERIFY(f.model.pasteStackLoops());
        QVERIFY(f.press(Qt::Key_L, cmd));
        QVERIFY(!f.model.pasteStackLoops());
    }

    // The panel's hook is the first road: it answers Left and Right before anything else.
    void thePanelHookAnswersTheArrowsFirstAndLetsGoWithTheModel() {
        // Held by pointer so that the test can destroy the whole fixture halfway through.
        auto f = std::make_unique<PopoverFixture>();
        QVERIFY(f->panelOnKeyDown);
        QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
        QVERIFY(f->panelOnKeyDown(right));
        QCOMPARE(f->model.state().selectedCategory, ItemCategory::favorites);
        QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
        // Down is declined here, which leaves it to the handlers that come after the hook.
        QVERIFY(!f->panelOnKeyDown(down));
        // A copy, because the member dies with the fixture. Called after the reset, it must notice
        // that the model is gone and return false instead of touching it.
        PanelKeyHandler hook = f->panelOnKeyDown;
        f.reset();
        QVERIFY(!hook(right));
    }
};

TANDLE_QTEST_MAIN(PopoverKeyMapTest);
#include "PopoverKeyMapTest.moc"

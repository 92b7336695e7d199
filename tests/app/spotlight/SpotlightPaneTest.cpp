/*
 * Checks how picked clipboard items are merged into one preview text, and how the shown view
 * answers picks, chip clicks and Shift with the arrow keys. The merge tests call the preview
 * functions on hand-made items; the others build a fixture, wrap it in a shown panel where widgets
 * are needed, act, and read back texts, picks, stored defaults or the call log. The fixture's
 * model, controller and store are shared by the view and the test, so a change made through one
 * shows in the other. Work is queued on the fixture's executor, so most checks come only after it
 * has been run.
 */
#include "SpotlightFixture.h"
#include "support/QtTestRegistry.h"
#include "tandle/presentation/PopoverPanel.h"
#include "tandle/spotlight/SpotlightChip.h"
#include "tandle/spotlight/SpotlightFilterBar.h"
#include "tandle/spotlight/SpotlightHUDView.h"
#include "tandle/spotlight/SpotlightMergedText.h"
#include "tandle/spotlight/SpotlightMultiSelectionPane.h"
#include "tandle/system/ThumbnailCache.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>

using namespace tandle;
using tandle::test::SpotlightFixture;
namespace layout = tandle::spotlight_layout;

namespace {

// Borrows the fixture by reference, so the fixture has to be declared first in a test and outlive
// this object.
struct ShownView {
    SpotlightFixture& f;
    // Declared ahead of the view, because the view's initialiser already takes it, and ahead of
    // the panel, because members are destroyed in reverse and the panel should go first.
    ThumbnailCache thumbnails;
    PopoverPanel panel;
    SpotlightHUDView* view;
    // A QVERIFY in the constructor would only return from the constructor and let the test run on,
    // so the result is kept here and each test that builds this object checks it first.
    bool exposed = false;

    explicit ShownView(SpotlightFixture& fixture)
        : f(fixture), panel(layout::panelSize, layout::cornerRadius, *fixture.defaults),
          view(new SpotlightHUDView(fixture.model, fixture.controller, thumbnails)) {
        panel.setContentView(view);
        panel.makeKeyAndOrderFront();
        exposed = QTest::qWaitForWindowExposed(&panel);
        settle();
        // Cleared last, so that whatever showing and settling logged is gone and logText() starts
        // with what the test itself causes.
        f.services.log.clear();
    }
    void settle() {
        // An executor task can post Qt events, and handling those can queue further tasks, so the
        // two are run in turn. The bound is fixed: a chain longer than three rounds would still be
        // unfinished on return.
        for (int i = 0; i < 3; ++i) {
            f.executor.runMain();
            QCoreApplication::processEvents();
        }
    }
};

ClipboardItem item(ItemKind kind, std::optional<std::string> text,
                   std::optional<std::string> path = std::nullopt) {
    ClipboardItem i;
    i.id = Uuid::generate();
    i.kind = kind;
    i.text = std::move(text);
    // The path goes into the field that belongs to the kind: originalPath for an image, filePath
    // for a file. For another kind, such as text, a given path is dropped.
    if (kind == ItemKind::image)
        i.originalPath = path;
    if (kind == ItemKind::file)
        i.filePath = path;
    return i;
}

// The runs as one line: [badge], {mark}, ¶ for a line break, spacers as they stand.
QString runsText(const std::vector<MergedRun>& runs) {
    QString out;
    for (const MergedRun& run : runs) {
        switch (run.kind) {
        case MergedRun::Kind::badge:
            out += QLatin1Char('[') + run.text + QLatin1Char(']');
            break;
        case MergedRun::Kind::mark:
            out += QLatin1Char('{') + run.text + QLatin1Char('}');
            break;
        case MergedRun::Kind::lineBreak:
            out += QStringLiteral("¶");
            break;
        // Item text and spacers are added without a sign of their own, so a wrong or missing space
        // shows up directly in the compared string.
        default:
            out += run.text;
        }
    }
    return out;
}

} // namespace

// The multi-selection pane, its merged preview, and the header and filter chips.
class SpotlightPaneTest : public QObject {
    Q_OBJECT

private slots:
    void mergedRunsPerDelimiter_data() {
        QTest::addColumn<int>("delimiter");
        QTest::addColumn<QString>("expected");
        // Three items give three badges but only two marks, since a mark stands between items and
        // not after the last. Newline is the one row with a space before its mark and a line break
        // after it; in the other rows the next badge follows the mark at once.
        QTest::newRow("newline") << int(PasteDelimiter::newline)
                                 << "[ 1 ] alpha { ↵ }¶[ 2 ] שלום { ↵ }¶[ 3 ] 👍 x";
        QTest::newRow("comma") << int(PasteDelimiter::comma)
                               << "[ 1 ] alpha{ , }[ 2 ] שלום{ , }[ 3 ] 👍 x";
        QTest::newRow("space") << int(PasteDelimiter::space)
                               << "[ 1 ] alpha{ ␣ }[ 2 ] שלום{ ␣ }[ 3 ] 👍 x";
        QTest::newRow("tab shows backslash t")
            << int(PasteDelimiter::tab) << "[ 1 ] alpha{ \\t }[ 2 ] שלום{ \\t }[ 3 ] 👍 x";
        QTest::newRow("semicolon")
            << int(PasteDelimiter::semicolon) << "[ 1 ] alpha{ ; }[ 2 ] שלום{ ; }[ 3 ] 👍 x";
    }
    void mergedRunsPerDelimiter() {
        QFETCH(int, delimiter);
        QFETCH(QString, expected);
        const std::vector<ClipboardItem> items{item(ItemKind::text, "alpha"),
                                               item(ItemKind::text, "שלום"),
                                               item(ItemKind::text, "👍 x")};
        QCOMPARE(runsText(mergedPreviewRuns(items, PasteDelimiter(delimiter))), expected);
    }

    void mergedContentFallbacks_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        QTest::newRow("screenshot path") << int(ItemKind::image) << ""
                                         << "/shots/a.png"
                                         << "/shots/a.png";
        QTest::newRow("image without path") << int(ItemKind::image) << ""
                                            << ""
                                            << "[Image]";
        QTest::newRow("file path") << int(ItemKind::file) << ""
                                   << "/docs/b.pdf"
                                   << "/docs/b.pdf";
        QTest::newRow("file with nothing") << int(ItemKind::file) << ""
                                           << ""
                                           << "File";
        QTest::newRow("empty text") << int(ItemKind::text) << ""
                                    << ""
                                    << "";
    }
    void mergedContentFallbacks() {
        QFETCH(int, kind);
        QFETCH(QString, text);
        QFETCH(QString, path);
        QFETCH(QString, expected);
        // An empty column is passed on as nullopt, so the item has no text or no path at all,
        // rather than an empty one.
        ClipboardItem i =
            item(ItemKind(kind), text.isEmpty() ? std::nullopt : std::optional(text.toStdString()),
                 path.isEmpty() ? std::nullopt : std::optional(path.toStdString()));
        QCOMPARE(mergedContent(i), expected);
        // One item alone gets no mark.
        QCOMPARE(runsText(mergedPreviewRuns({i}, PasteDelimiter::comma)),
                 QStringLiteral("[ 1 ] ") + expected);
    }

    // Two picks bring the pane; its xmark brings the preview back; chips write the default.
    void thePaneFollowsThePicks() {
        SpotlightFixture f;
        ShownView shown(f);
        QVERIFY(shown.exposed);
        f.pick(QStringLiteral("b"));
        shown.settle();
        // One pick is not enough for the multi-selection pane; the second pick below, added to the
        // first, brings it.
        QVERIFY(shown.view->shownRightPane() != layout::RightPane::multiSelection);
        f.pick(QStringLiteral("d"));
        shown.settle();
        QCOMPARE(shown.view->shownRightPane(), layout::RightPane::multiSelection);
        SpotlightMultiSelectionPane& pane = shown.view->multiSelectionPane();
        QCOMPARE(pane.header().text(), QStringLiteral("2 items selected"));
        QCOMPARE(pane.stackButton().text(), QStringLiteral("Paste Stack (2) (Ctrl+S)"));
        QCOMPARE(pane.loopButton().text(), QStringLiteral("Loop Stack (2) (Ctrl+L)"));
        QCOMPARE(pane.pickedChips().size(), std::size_t(2));
        // This is the text of the runs joined: badge " 1 ", a space, "note b", a space, mark " ↵
        // ", the line break, then " 2 ", a space and "note d". The double spaces come from the
        // padding inside badge and mark meeting the spacers.
        QCOMPARE(pane.mergedText().toPlainText(), QStringLiteral(" 1  note b  ↵ \n 2  note d"));

        // The Tab chip stores one tab character; the preview shows its sign.
        QTest::mouseClick(pane.delimiterChips()[3], Qt::LeftButton);
        shown.settle();
        QCOMPARE(f.defaults->string(QStringLiteral("pasteAllDelimiter"), {}), QStringLiteral("\t"));
        QVERIFY(pane.delimiterChips()[3]->look().chosen);
        // The line break and the space before the mark are gone: "note b" is followed by " \t "
        // written as a backslash and a t, then by " 2 ", whose padding makes the second space.
        QCOMPARE(pane.mergedText().toPlainText(), QStringLiteral(" 1  note b \\t  2  note d"));

        // The picked chips follow pick order; removing one of two brings the preview back.
        auto* unpick = pane.pickedChips()[0]->findChild<QToolButton*>(QStringLiteral("unpick"));
        // Chip 0 belongs to b, which was picked first, so d is the pick that remains.
        QTest::mouseClick(unpick, Qt::LeftButton);
        shown.settle();
        QCOMPARE(f.picks(), QStringLiteral("d"));
        QVERIFY(shown.view->shownRightPane() != layout::RightPane::multiSelection);
    }

    // An unknown stored delimiter reads as newline without being rewritten.
    void anUnknownDelimiterShowsNewline() {
        SpotlightFixture f;
        // Stored before the view is built, so both showing the panel and opening the pane run with
        // the unknown value.
        f.defaults->set(QStringLiteral("pasteAllDelimiter"), QStringLiteral("|"));
        ShownView shown(f);
        QVERIFY(shown.exposed);
        f.pick(QStringLiteral("bd"));
        shown.settle();
        QVERIFY(shown.view->multiSelectionPane().delimiterChips()[0]->look().chosen);
        QCOMPARE(f.defaults->string(QStringLiteral("pasteAllDelimiter"), {}), QStringLiteral("|"));
    }

    // The buttons start a stack or copy everything.
    void theButtonsUseThePicks() {
        SpotlightFixture f;
        ShownView shown(f);
        QVERIFY(shown.exposed);
        f.pick(QStringLiteral("bd"));
        shown.settle();
        QTest::mouseClick(&shown.view->multiSelectionPane().pasteAllButton(), Qt::LeftButton);
        shown.settle();
        // The two texts are joined by a newline, in pick order. Only the start of the log is
        // compared; what follows the toast is left open.
        QVERIFY(f.logText().startsWith(QStringLiteral("merge note b\nnote d toast")));
        // New picks give the deselect button something to clear; picks() writes an empty selection
        // as "-".
        f.pick(QStringLiteral("ac"));
        shown.settle();
        QTest::mouseClick(&shown.view->multiSelectionPane().deselectButton(), Qt::LeftButton);
        shown.settle();
        QCOMPARE(f.picks(), QStringLiteral("-"));
    }

    // The clear button shows with the first character, empties the query and keeps focus.
    void theClearAndSettingsButtons() {
        SpotlightFixture f;
        ShownView shown(f);
        QVERIFY(shown.exposed);
        QVERIFY(!shown.view->clearButton().isVisible());
        f.type("note");
        shown.settle();
        QVERIFY(shown.view->clearButton().isVisible());
        // Puts the highlight on b first, so that the later check for index 0 shows that clearing
        // moves the highlight as well as emptying the query.
        f.highlight('b');
        QTest::mouseClick(&shown.view->clearButton(), Qt::LeftButton);
        shown.settle();
        QCOMPARE(f.state().searchQuery, std::string());
        QCOMPARE(f.state().selectedIndex, 0);
        QVERIFY(!shown.view->clearButton().isVisible());
        QCOMPARE(shown.view->settingsButton().toolTip(),
                 QStringLiteral("Tandle Settings (Ctrl+,)"));
        QTest::mouseClick(&shown.view->settingsButton(), Qt::LeftButton);
        // The executor is not run between the click and this check, so the settings callback has
        // to be reached from the click itself.
        QCOMPARE(f.settingsOpened, 1);
    }

    // Chips: Images clears a chosen tag; the tag row counts stored items and toggles.
    void categoryAndTagChips() {
        SpotlightFixture f;
        const CustomTag work = f.store.createFolder("Work");
        const CustomTag home = f.store.createFolder("בית");
        // Two items go to Work and one to the other tag, while the rest stay untagged. That gives
        // the counts 2 and 1, the total 3 on "All Tags", and the list "abc".
        f.store.setItemFolder(f.row('a'), work.id);
        f.store.setItemFolder(f.row('b'), work.id);
        f.store.setItemFolder(f.row('c'), home.id);
        ShownView shown(f);
        QVERIFY(shown.exposed);
        auto& categories = shown.view->categoryChipRow().chips();
        QTest::mouseClick(categories[4], Qt::LeftButton);
        shown.settle();
        QVERIFY(shown.view->tagRow().isVisible());
        // Asks the row for its chips at every call, so each comparison reads the present state. A
        // chosen chip is marked with a trailing "*".
        auto titles = [&] {
            QStringList out;
            for (SpotlightChip* chip : shown.view->tagChipRow().chips())
                out << chip->look().title + chip->look().detail +
                           (chip->look().chosen ? QStringLiteral("*") : QString());
            return out.join(QStringLiteral(", "));
        };
        QCOMPARE(titles(), QStringLiteral("All Tags(3)*, Work(2), בית(1)"));
        QCOMPARE(f.listed(), QStringLiteral("abc"));
        QTest::mouseClick(shown.view->tagChipRow().chips()[1], Qt::LeftButton);
        shown.settle();
        QCOMPARE(titles(), QStringLiteral("All Tags(3), Work(2)*, בית(1)"));
        QCOMPARE(f.listed(), QStringLiteral("ab"));
        // A second click on the chosen tag takes the choice back to "All Tags".
        QTest::mouseClick(shown.view->tagChipRow().chips()[1], Qt::LeftButton);
        shown.settle();
        QCOMPARE(titles(), QStringLiteral("All Tags(3)*, Work(2), בית(1)"));
        // Chooses a tag again, so that the click on the Images category has one to clear.
        QTest::mouseClick(shown.view->tagChipRow().chips()[2], Qt::LeftButton);
        shown.settle();
        QTest::mouseClick(categories[2], Qt::LeftButton);
        shown.settle();
        QVERIFY(!f.state().selectedTagID);
        QVERIFY(!shown.view->tagRow().isVisible());
        QVERIFY(categories[2]->look().chosen);
    }

    // The keyboard's range restages exactly the rows between anchor and highlight; switching
    // the category keeps the picks and the tag and puts the highlight on the top row.
    void rangeStagingAcrossACategorySwitch() {
        // No view is shown here: keys go straight through the fixture, so running the executor is
        // enough and no Qt events need handling.
        SpotlightFixture f;
        const CustomTag work = f.store.createFolder("Work");
        f.store.setItemFolder(f.row('b'), work.id);
        f.store.toggleFavorite(f.row('d'));
        f.store.toggleFavorite(f.row('b'));
        f.executor.runMain();
        // Rows "abcde": moving back drops d, which lies outside the new range.
        f.highlight('a');
        f.press(Qt::Key_Down, KeyChord::shift);
        f.press(Qt::Key_Down, KeyChord::shift);
        f.press(Qt::Key_Down, KeyChord::shift);
        QCOMPARE(f.picks(), QStringLiteral("abcd"));
        f.press(Qt::Key_Up, KeyChord::shift);
        QCOMPARE(f.picks(), QStringLiteral("abc"));
        // Category and tag are set directly in the state, which leaves the picks abc in place for
        // the switch that follows.
        f.model.update([&](SpotlightHUDState& s) {
            s.selectedCategory = ItemCategory::tags;
            s.selectedTagID = work.id;
        });
        f.executor.runMain();
        f.model.selectCycledCategory(1); // Favorites
        f.executor.runMain();
        // The highlight is on b, the top favourite, while the picks still read abc although a and
        // c are not in this list.
        QCOMPARE(f.describe(), QStringLiteral("Favorites | b |  | abc | "));
        QCOMPARE(f.state().selectedTagID, std::optional<Uuid>(work.id));
        QVERIFY(!f.state().highlightDimmed);
        // Restaged from the new list: only its rows between anchor and highlight remain.
        f.press(Qt::Key_Down, KeyChord::shift);
        // Work holds only b, yet d is listed too: the tag that was kept does not narrow Favorites.
        QCOMPARE(f.listed(), QStringLiteral("bd"));
        // The step down moves the highlight from b to d. The range is taken from the rows "bd", so
        // d comes in, and a and c, picked in the earlier list, drop out.
        QCOMPARE(f.picks(), QStringLiteral("bd"));
    }
};

// The class with Q_OBJECT is defined in a .cpp, so its moc output has to be included below, after
// the class; without it the meta-object code would be missing at link time.
TANDLE_QTEST_MAIN(SpotlightPaneTest);
#include "SpotlightPaneTest.moc"

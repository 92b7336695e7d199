/*
 * Drives the Spotlight model through short step strings or direct calls and compares the picks,
 * their order and the anchor a range starts from. picks_data() gives each case as steps plus two
 * expected strings; picks() hands the steps to run(), which turns each word into a click, a key
 * press or a store change on a fresh fixture. Rows are written by letter, a to e from the top, and
 * "-" stands for no pick or no anchor. The steps of a case share one fixture, so their order
 * matters. The slots after the table build states the step words have no spelling for.
 */
#include "SpotlightFixture.h"
#include "support/KeyChordShorthand.h"
#include "support/QtTestRegistry.h"

#include <QTest>

using namespace tandle;
using tandle::test::SpotlightFixture;

namespace {

using namespace tandle::test::chords;

// "t=b r=d q=note_d f=bc tab s+ s- down d=c": toggle b, range-pick to d, type "note d", star b
// and c, Tab to the next category, Shift+Down, Shift+Up, Down, delete c from the history.
void run(SpotlightFixture& f, const QString& steps) {
    for (const QString& token : steps.split(' ', Qt::SkipEmptyParts)) {
        // Takes what follows the first "=": "q=note_d" gives "note_d". A word without "=" gives an
        // empty value, so c becomes 0 and must not be used as a row; the branches for bare words
        // don't touch it.
        const QString value = token.section('=', 1);
        const char c = value.isEmpty() ? 0 : value.at(0).toLatin1();
        if (token.startsWith("t="))
            f.pick(value);
        else if (token.startsWith("r="))
            f.model.pickRange(f.row(c).id);
        else if (token.startsWith("q="))
            f.type(QString(value).replace('_', ' ').toStdString());
        else if (token.startsWith("f=")) {
            // Each star is toggled first and the main queue runs once afterwards, so the model
            // hears of the whole group before the next step looks at the list.
            for (QChar letter : value)
                f.store.toggleFavorite(f.row(letter.toLatin1()));
            f.executor.runMain();
        } else if (token == "tab")
            f.press(Qt::Key_Tab);
        else if (token.startsWith("h="))
            f.highlight(c);
        else if (token.startsWith("d=")) {
            f.store.deleteItem(f.row(c));
            f.executor.runMain();
        } else if (token == "s+")
            f.press(Qt::Key_Down, sft);
        else if (token == "s-")
            f.press(Qt::Key_Up, sft);
        else if (token == "down")
            f.press(Qt::Key_Down);
        else
            QFAIL(qPrintable("unknown step " + token));
    }
}

} // namespace

// Picking with the pointer's toggles and ranges, the keyboard's Shift ranges and everything.
class SpotlightPickingTest : public QObject {
    Q_OBJECT

private slots:
    // A range is judged by two things: the order of the picks and the row that stays the anchor.
    // Both are compared as strings, so "ebcd" and "bcde" are different results even though the
    // same rows are picked.
    void picks_data() {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QString>("picks");
        QTest::addColumn<QString>("anchor");

        QTest::newRow("toggles append and anchor") << "t=abc"
                                                   << "abc"
                                                   << "c";
        // Picks are a, b, c with c as the anchor. Taking c away leaves a, b, and the anchor falls
        // back to the newest pick still there, b.
        QTest::newRow("unpicking the anchor moves it to the last pick") << "t=abc t=c"
                                                                        << "ab"
                                                                        << "b";
        QTest::newRow("unpicking another pick keeps the anchor") << "t=abc t=c t=a"
                                                                 << "b"
                                                                 << "b";
        QTest::newRow("unpicking the last pick leaves no anchor") << "t=b t=b"
                                                                  << "-"
                                                                  << "-";
        // e and b are picked, b last. The range b to d adds only what is not picked yet, c and d,
        // behind the older picks: "eb" becomes "ebcd", and e outside the range stays.
        QTest::newRow("range down from the anchor appends in list order") << "t=eb r=d"
                                                                          << "ebcd"
                                                                          << "b";
        // The second range finds b to d wholly picked and so takes c and d away again. The anchor
        // b survives, or the next range would have nowhere to start.
        QTest::newRow("the same range again unpicks all but the anchor") << "t=eb r=d r=d"
                                                                         << "eb"
                                                                         << "b";
        QTest::newRow("range up from the anchor: still top to bottom") << "t=d r=b"
                                                                       << "dbc"
                                                                       << "d";
        QTest::newRow("range of the anchor row alone") << "t=b r=b"
                                                       << "b"
                                                       << "b";
        QTest::newRow("range without picks toggles") << "r=c"
                                                     << "c"
                                                     << "c";
        // Typing "note d" leaves b picked but unlisted. A range needs its anchor in the list, so
        // the call works as a toggle: d is added after b and becomes the new anchor.
        QTest::newRow("range with the anchor filtered out toggles") << "t=b q=note_d r=d"
                                                                    << "bd"
                                                                    << "d";
        QTest::newRow("shift down three times from row 2") << "h=b s+ s+ s+"
                                                           << "bcde"
                                                           << "b";
        QTest::newRow("then shift up shrinks the range") << "h=b s+ s+ s+ s-"
                                                         << "bcd"
                                                         << "b";
        // The highlight goes from c to b to a, yet the picks read a, b, c: a keyboard range is
        // rebuilt in list order, not in the order the rows were reached.
        QTest::newRow("shift up past the anchor: top to bottom") << "h=c s- s-"
                                                                 << "abc"
                                                                 << "c";
        QTest::newRow("a plain move keeps the picks but forgets the anchor") << "h=b s+ down"
                                                                             << "bc"
                                                                             << "-";
        // The first Shift move picks b and c, the plain Down puts the highlight on d, and the next
        // Shift move starts from d and ends on e. The old picks b and c are replaced.
        QTest::newRow("the next shift move starts a new range there") << "h=b s+ down s+"
                                                                      << "de"
                                                                      << "d";
        // The toggles leave e as the anchor. Moving from c to d makes the range d to e, and a is
        // dropped; a pointer range would have kept it.
        QTest::newRow("a keyboard range drops picks outside it") << "t=ae h=c s+"
                                                                 << "de"
                                                                 << "e";
        // The first Shift move anchors at d. After Tab the list is b, c, e without d, so the next
        // Shift move anchors at the highlighted b and reaches c.
        QTest::newRow("shift move with the anchor no longer listed re-anchors at the highlight")
            << "f=bce h=d s+ tab s+"
            << "bc"
            << "b";
        QTest::newRow("a vanished pick is dropped, its anchor moves") << "t=ace d=e"
                                                                      << "ac"
                                                                      << "c";
    }
    void picks() {
        QFETCH(QString, steps);
        SpotlightFixture f;
        // An unknown step fails inside run(), and QFAIL returns from that function alone; the
        // comparisons below still run with the failure already recorded.
        run(f, steps);
        QTEST(f.picks(), "picks");
        QTEST(f.anchor(), "anchor");
    }

    // The list shrank under the highlight before the clamp caught up: a Shift move must not
    // read past the list, and without a listed anchor it anchors at the row it moves to.
    void shiftMoveFromAHighlightPastTheEndAnchorsAtTheTarget() {
        SpotlightFixture f;
        f.pick("b");
        // Three rows remain, at indexes 0 to 2, so index 3 is one past the end. Shift+Up aims at
        // index 2, row c, which is valid although the starting index is not. The earlier pick b
        // goes, as in other keyboard ranges.
        f.model.update([](SpotlightHUDState& s) {
            s.displayedItems.resize(3);
            s.selectedIndex = 3;
            s.staging.setAnchor(std::nullopt);
        });
        QVERIFY(f.press(Qt::Key_Up, sft));
        QCOMPARE(f.state().selectedIndex, 2);
        QCOMPARE(f.picks(), QStringLiteral("c"));
        QCOMPARE(f.anchor(), QStringLiteral("c"));
    }

    void shiftMoveFromFarPastTheEndChangesNothing() {
        SpotlightFixture f;
        f.pick("b");
        // With two rows left, index 4 leads to 5 or 3, both outside the list, so neither key may
        // move the highlight or touch the picks.
        f.model.update([](SpotlightHUDState& s) {
            s.displayedItems.resize(2);
            s.selectedIndex = 4;
        });
        const int tick = f.state().highlightTick;
        QVERIFY(f.press(Qt::Key_Down, sft));
        QVERIFY(f.press(Qt::Key_Up, sft));
        QCOMPARE(f.state().selectedIndex, 4);
        QCOMPARE(f.picks(), QStringLiteral("b"));
        // The highlight is still brought back to full strength.
        QCOMPARE(f.state().highlightTick, tick + 2);
    }

    void pickAllReplacesThePicksInListOrder() {
        SpotlightFixture f;
        f.pick("db");
        f.model.pickAll();
        QCOMPARE(f.picks(), QStringLiteral("abcde"));
        QCOMPARE(f.anchor(), QStringLiteral("e"));
        // A search that matches no row leaves an empty list. Picking everything then clears the
        // old picks and the anchor instead of keeping rows that are out of sight.
        f.type("nothing like it");
        f.model.pickAll();
        QCOMPARE(f.picks(), QStringLiteral("-"));
        QCOMPARE(f.anchor(), QStringLiteral("-"));
    }

    void pickIndexRangeTakesEitherOrder() {
        SpotlightFixture f;
        f.pick("a");
        // Indexes 3 and 1 are put in order and give b, c, d in place of a. The later call with 9
        // runs past the last index, 4, and is ignored: clamping it would have given "cde".
        f.model.pickIndexRange(3, 1);
        QCOMPARE(f.picks(), QStringLiteral("bcd"));
        f.model.pickIndexRange(2, 2);
        QCOMPARE(f.picks(), QStringLiteral("c"));
        f.model.pickIndexRange(2, 9);
        QCOMPARE(f.picks(), QStringLiteral("c"));
    }

    void cyclingKeepsTheTagAndThePicks() {
        SpotlightFixture f;
        const CustomTag work = f.store.createTag("Work");
        f.store.setItemTag(f.row('c'), work.id);
        f.executor.runMain();
        f.model.update([&](SpotlightHUDState& s) {
            s.selectedCategory = ItemCategory::tags;
            s.selectedTagID = work.id;
        });
        QCOMPARE(f.listed(), QStringLiteral("c"));
        f.pick("c");
        QVERIFY(f.press(Qt::Key_Tab));
        QCOMPARE(f.state().selectedCategory, ItemCategory::all);
        QCOMPARE(f.listed(), QStringLiteral("abcde"));
        // Going back to the Tags category lists c alone again, which works only if the tag chosen
        // before the first Tab was remembered while another category was shown.
        QVERIFY(f.press(Qt::Key_Tab, sft));
        QCOMPARE(f.listed(), QStringLiteral("c"));
        QCOMPARE(f.state().selectedTagID, std::optional<Uuid>(work.id));
        QCOMPARE(f.picks(), QStringLiteral("c"));
    }

    // Outside the Tags category a chosen tag filters nothing.
    void aLeftoverTagFiltersOnlyUnderTags() {
        SpotlightFixture f;
        const CustomTag work = f.store.createTag("Work");
        f.store.toggleFavorite(f.row('b'));
        f.store.toggleFavorite(f.row('d'));
        f.store.setItemTag(f.row('d'), work.id);
        f.executor.runMain();
        // b and d are favorites but only d carries the tag. If the tag still filtered here, the
        // list would be "d" instead of "bd".
        f.model.update([&](SpotlightHUDState& s) {
            s.selectedCategory = ItemCategory::favorites;
            s.selectedTagID = work.id;
        });
        QCOMPARE(f.listed(), QStringLiteral("bd"));
    }
};

TANDLE_QTEST_MAIN(SpotlightPickingTest);
#include "SpotlightPickingTest.moc"

/*
 * Drives Staging, which holds picked item ids in order together with an optional anchor, through
 * toggles, click and keyboard ranges, select-all, clearing, removal of vanished items and lookup.
 * Rows supplies eight items and translates between their ids and single letters, so a state reads
 * as a string such as "cab". The table-driven cases take their inputs and expected strings from
 * the matching _data method, which Qt Test runs first. Each test builds its own Rows and Staging,
 * so no picks or ids carry over from one case to the next.
 */
#include "tandle/presentation/Staging.h"
#include "support/QtTestRegistry.h"

#include <QTest>

#include <map>
#include <string>

using namespace tandle;

namespace {

// Rows "a" to "h", top to bottom; picks and anchors are written as letters.
struct Rows {
    std::vector<ClipboardItem> items;
    Rows() {
        for (char c = 'a'; c <= 'h'; ++c) {
            ClipboardItem item;
            // Ids are generated afresh for each Rows, so an id means something only to the
            // instance that made it.
            item.id = Uuid::generate();
            item.text = std::string(1, c);
            items.push_back(item);
        }
    }
    // There is no range check: the letter must lie between 'a' and 'h'. For 'c' the index is 2,
    // the third row.
    Uuid id(char c) const { return items[static_cast<std::size_t>(c - 'a')].id; }
    // The outer loop runs over the ids, so the letters come out in the order of the ids and not of
    // the rows. An id that belongs to no row adds no letter.
    QString letters(const std::vector<Uuid>& ids) const {
        QString out;
        for (const Uuid& id : ids)
            for (const ClipboardItem& item : items)
                if (item.id == id)
                    out += QString::fromStdString(*item.text);
        return out;
    }
    // The dash marks a missing anchor, which keeps it distinct from the empty string that an
    // anchor outside the rows would give.
    QString anchor(const Staging& s) const {
        return s.anchor() ? letters({*s.anchor()}) : QStringLiteral("-");
    }
    // "a", "bd" and so on: a toggle per letter.
    void toggle(Staging& s, const QString& letters) const {
        // Letters are applied one after another, so a repeated letter undoes its earlier pick:
        // "aa" ends with nothing picked.
        for (QChar c : letters)
            s.togglePick(id(c.toLatin1()));
    }
};

} // namespace

class StagingTest : public QObject {
    Q_OBJECT

private slots:
    void togglingAppendsAndAnchorsAndUnpickingTheAnchorMovesIt_data() {
        QTest::addColumn<QString>("toggles");
        QTest::addColumn<QString>("picks");
        QTest::addColumn<QString>("anchor");
        QTest::newRow("pick order is kept") << "cab"
                                            << "cab"
                                            << "b";
        // After "cab" the anchor is b, the latest pick. The second b removes it, leaving "ca", and
        // the anchor falls back to a.
        QTest::newRow("unpicking the anchor moves it to the last pick") << "cabb"
                                                                        << "ca"
                                                                        << "a";
        // The anchor is already b when a is toggled off, so only the picks change.
        QTest::newRow("unpicking another row keeps the anchor") << "caba"
                                                                << "cb"
                                                                << "b";
        QTest::newRow("unpicking the only pick clears the anchor") << "aa"
                                                                   << ""
                                                                   << "-";
    }
    void togglingAppendsAndAnchorsAndUnpickingTheAnchorMovesIt() {
        QFETCH(QString, toggles);
        Rows rows;
        Staging s;
        rows.toggle(s, toggles);
        // QTEST compares with the column of that name in the current data row, so the name must
        // match the one given to addColumn.
        QTEST(rows.letters(s.picks()), "picks");
        QTEST(rows.anchor(s), "anchor");
    }

    void clickRanges_data() {
        QTest::addColumn<QString>("toggles");
        QTest::addColumn<QString>("clicks");
        QTest::addColumn<QString>("picks");
        QTest::addColumn<QString>("anchor");
        QTest::newRow("no anchor: a plain toggle that anchors") << ""
                                                                << "e"
                                                                << "e"
                                                                << "e";
        QTest::newRow("below the anchor: top to bottom") << "b"
                                                         << "e"
                                                         << "bcde"
                                                         << "b";
        // The order follows the walk from the anchor: from e up to b gives "edcb", not "bcde".
        QTest::newRow("above the anchor: upwards from it") << "e"
                                                           << "b"
                                                           << "edcb"
                                                           << "e";
        // The first click on e gives "bcde". The second takes c, d and e out again, while the
        // anchor b stays picked.
        QTest::newRow("the same range twice unpicks all but the anchor") << "b"
                                                                         << "ee"
                                                                         << "b"
                                                                         << "b";
        // The anchor is d, the last toggle, so the range runs d, c, b, a. As d and b are already
        // picked, just c and a are added behind "gbd".
        QTest::newRow("only missing rows are appended") << "gbd"
                                                        << "a"
                                                        << "gbdca"
                                                        << "d";
        // A plain toggle would unpick b here; a range that starts and ends on the anchor leaves it
        // picked.
        QTest::newRow("the anchor itself picks only the anchor") << "b"
                                                                 << "b"
                                                                 << "b"
                                                                 << "b";
        // The click on e gives "cde" and leaves the anchor on c, so the click on a walks up from c
        // and adds b, then a.
        QTest::newRow("ranges fan out from one anchor") << "c"
                                                        << "ea"
                                                        << "cdeba"
                                                        << "c";
    }
    void clickRanges() {
        QFETCH(QString, toggles);
        QFETCH(QString, clicks);
        Rows rows;
        Staging s;
        rows.toggle(s, toggles);
        for (QChar c : clicks)
            s.extendTo(rows.id(c.toLatin1()), rows.items);
        QTEST(rows.letters(s.picks()), "picks");
        QTEST(rows.anchor(s), "anchor");
    }

    void aClickRangeFromAHiddenAnchorFallsBackToAToggle() {
        Rows rows;
        Staging s;
        rows.toggle(s, "b");
        // Skipping two rows drops a and b from the list, so the anchor's id can't be found there.
        // Then e is toggled as a single pick and becomes the anchor, and b stays picked although
        // it is hidden.
        std::vector<ClipboardItem> shown(rows.items.begin() + 2, rows.items.end()); // "b" hidden
        s.extendTo(rows.id('e'), shown);
        QCOMPARE(rows.letters(s.picks()), QStringLiteral("be"));
        QCOMPARE(rows.anchor(s), QStringLiteral("e"));
    }

    void keyboardRanges_data() {
        // Both ends are row indexes counted from zero and both are included: 1 to 3 covers b, c
        // and d.
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<bool>("listOrder");
        QTest::addColumn<QString>("picks");
        QTest::newRow("downwards from the anchor") << 1 << 3 << false << "bcd";
        QTest::newRow("upwards from the anchor") << 3 << 0 << false << "dcba";
        QTest::newRow("one row") << 2 << 2 << false << "c";
        // Uses the same ends as the upwards case, so the order argument alone turns "dcba" into
        // "abcd".
        QTest::newRow("top to bottom whatever the direction") << 3 << 0 << true << "abcd";
    }
    void keyboardRanges() {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(bool, listOrder);
        Rows rows;
        Staging s;
        // Neither g nor h lies in a tested range, so their absence from the expected picks shows
        // that setRange replaces earlier picks, while h remains the anchor.
        rows.toggle(s, "gh");
        s.setRange(from, to, rows.items,
                   listOrder ? Staging::RangeOrder::listOrder : Staging::RangeOrder::fromAnchor);
        QTEST(rows.letters(s.picks()), "picks");
        QCOMPARE(rows.anchor(s), QStringLiteral("h")); // a keyboard range never moves it
    }

    void selectAll_data() {
        QTest::addColumn<bool>("replace");
        QTest::addColumn<QString>("picks");
        // The toggles put d and b first; the six missing rows follow in list order.
        QTest::newRow("earlier picks keep their place") << false << "dbacefgh";
        QTest::newRow("every row in list order") << true << "abcdefgh";
    }
    void selectAll() {
        QFETCH(bool, replace);
        Rows rows;
        Staging s;
        rows.toggle(s, "db");
        s.selectAll(rows.items,
                    replace ? Staging::SelectAll::replace : Staging::SelectAll::appendMissing);
        QTEST(rows.letters(s.picks()), "picks");
        // The anchor was b after the toggles. In both modes h is the last row and the last pick,
        // and the anchor moves there.
        QCOMPARE(rows.anchor(s), QStringLiteral("h"));
    }

    void selectingAllOfNothingLeavesNoAnchor() {
        Staging s;
        s.selectAll({}, Staging::SelectAll::replace);
        QVERIFY(s.isEmpty());
        QVERIFY(!s.anchor());
    }

    void vanishedItemsLeaveThePicksAndTheAnchor_data() {
        QTest::addColumn<QString>("gone");
        QTest::addColumn<QString>("picks");
        QTest::addColumn<QString>("anchor");
        QTest::newRow("a pick") << "a"
                                << "cb"
                                << "b";
        // With b gone, "ca" remains and the anchor moves to a, the last pick left, just as when b
        // is unpicked by hand.
        QTest::newRow("the anchor") << "b"
                                    << "ca"
                                    << "a";
        QTest::newRow("everything") << "abc"
                                    << ""
                                    << "-";
    }
    void vanishedItemsLeaveThePicksAndTheAnchor() {
        QFETCH(QString, gone);
        Rows rows;
        Staging s;
        rows.toggle(s, "cab");
        // The predicate returns true for ids to keep. Each id is turned into its letter and looked
        // for in the gone string.
        s.retainExisting([&](const Uuid& id) { return !gone.contains(rows.letters({id})); });
        QTEST(rows.letters(s.picks()), "picks");
        QTEST(rows.anchor(s), "anchor");
    }

    void anAnchorThatStillExistsStaysWhenItIsNoPick() {
        Rows rows;
        Staging s;
        rows.toggle(s, "ab");
        // Puts the anchor on a row that is not picked. It must survive because the predicate still
        // accepts f, even though a is dropped from the picks.
        s.setAnchor(rows.id('f'));
        s.retainExisting([&](const Uuid& id) { return id != rows.id('a'); });
        QCOMPARE(rows.anchor(s), QStringLiteral("f"));
    }

    void clearingKeepsTheAnchorOnlyWhenAsked() {
        Rows rows;
        Staging s;
        rows.toggle(s, "ab");
        s.clear(true);
        QVERIFY(s.isEmpty());
        QCOMPARE(rows.anchor(s), QStringLiteral("b"));
        s.clear();
        QVERIFY(!s.anchor());
    }

    void shownAndResolvedItemsFollowThePickOrder() {
        Rows rows;
        Staging s;
        rows.toggle(s, "fbd");
        // The range ends before index 4, so f is picked but not shown and must be left out of the
        // result.
        std::vector<ClipboardItem> shown(rows.items.begin(), rows.items.begin() + 4); // a to d
        std::vector<Uuid> ids;
        for (const ClipboardItem& item : s.shownItems(shown))
            ids.push_back(item.id);
        QCOMPARE(rows.letters(ids), QStringLiteral("bd"));

        ids.clear();
        // The return type is spelled out because the two branches return different types, which a
        // lambda can't deduce.
        const auto lookup = [&](const Uuid& id) -> std::optional<ClipboardItem> {
            if (id == rows.id('b'))
                return std::nullopt; // deleted meanwhile
            // The index is dereferenced unchecked, which holds because every pick comes from these
            // rows.
            return rows.items[static_cast<std::size_t>(*rowIndex(rows.items, id))];
        };
        for (const ClipboardItem& item : s.resolve(lookup))
            ids.push_back(item.id);
        // Here f is resolved although it was not among the shown rows, and b is skipped because
        // its lookup came back empty. List order would have given "df".
        QCOMPARE(rows.letters(ids), QStringLiteral("fd"));
    }
};

TANDLE_QTEST_GUILESS_MAIN(StagingTest);
#include "StagingTest.moc"

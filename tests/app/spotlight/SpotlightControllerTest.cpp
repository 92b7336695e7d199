/*
 * Checks when the spotlight's list, highlight, picks and search focus react to model updates,
 * store changes and the passing of time. A test changes the model or the store through the
 * fixture, looks at the state at once, then runs the executor's main queue or advances its clock
 * and looks again. The moment matters as much as the result: some changes show inside the update,
 * others on the next main turn, and a typed search after its wait. The fixture's own panel has
 * already appeared, so the tests of appearing and teardown build a second model and controller on
 * the same store and executor.
 */
#include "SpotlightFixture.h"
#include "support/KeyChordShorthand.h"
#include "support/QtTestRegistry.h"

#include <QTest>

using namespace tandle;
using tandle::test::SpotlightFixture;

namespace {

// Leaves the clock alone, so a debounced search is still waiting on return; the fixture's type()
// makes the same change and then advances by the debounce time.
void setQuery(SpotlightFixture& f, const std::string& query) {
    f.model.update([&](SpotlightHUDState& s) { s.searchQuery = query; });
}

} // namespace

// The handlers that keep the list current, on the manual executor: time passes only when the
// test says so.
class SpotlightControllerTest : public QObject {
    Q_OBJECT

private slots:
    void comingOnScreenListsUndimsAndFocusesOnTheNextTurn() {
        SpotlightFixture f("");
        f.addTexts({"one", "two"});
        // A second panel on the same store that has not appeared yet.
        SpotlightHUDModel model(f.store, f.pasteStack, *f.defaults, f.actions, nullptr, nullptr);
        SpotlightHUDController controller(model, f.store, f.executor);
        // Dimmed beforehand, so the check below shows that viewAppeared itself clears the flag.
        model.update([](SpotlightHUDState& s) { s.highlightDimmed = true; });
        controller.viewAppeared();
        QCOMPARE(model.state().displayedItems.size(), std::size_t(2));
        QVERIFY(!model.state().highlightDimmed);
        QVERIFY(!model.state().isSearchFocused);
        f.executor.runMain();
        QVERIFY(model.state().isSearchFocused);
    }

    void typingQuicklyReloadsOnceForTheWholeQuery() {
        SpotlightFixture f("");
        f.addTexts({"alpha", "alpine", "alps", "beta"});
        f.executor.runMain();
        f.model.update([](SpotlightHUDState& s) { s.selectedIndex = 2; });
        const std::uint64_t before = f.store.pageQueryCount();
        for (const char* query : {"a", "al", "alp"}) {
            setQuery(f, query);
            f.executor.advance(0.05);
        }
        // 0.15 s have passed since "a" but just 0.05 s since "alp". The full list still standing
        // shows that a new keystroke restarts the wait; the next 0.05 s completes it.
        QCOMPARE(f.state().displayedItems.size(), std::size_t(4));
        f.executor.advance(0.05);
        // "alp" occurs in alpha, alpine and alps but not in beta. The new result list also moves
        // the highlight from 2 back to the top.
        QCOMPARE(f.state().displayedItems.size(), std::size_t(3));
        QCOMPARE(f.state().selectedIndex, 0);
        QCOMPARE(f.store.pageQueryCount() - before, std::uint64_t(1));
    }

    void clearingTheQueryReloadsAtOnce() {
        SpotlightFixture f;
        f.type("note c");
        QCOMPARE(f.listed(), QStringLiteral("c"));
        setQuery(f, "note d");
        setQuery(f, "");
        // The clock has not moved since the query was emptied, so the full list must come from the
        // update itself.
        QCOMPARE(f.listed(), QStringLiteral("abcde"));
        // The pending wait of "note d" was cancelled.
        f.executor.advance(1);
        QCOMPARE(f.listed(), QStringLiteral("abcde"));
    }

    // A search lists rows older than the window's newest page: deleting one leaves the window as
    // it was, yet takes the row off the list (and so off the preview, the count and Return).
    void aSearchedRowDeletedOutsideTheWindowLeavesTheList() {
        SpotlightFixture f("ab");
        // The forty fillers are added after the notes and so are newer, which puts both notes
        // behind the newest page; the search then has to find them there.
        std::vector<std::string> newer;
        for (int i = 0; i < 40; ++i)
            newer.push_back("filler " + std::to_string(i));
        f.addTexts(newer);
        f.executor.runMain();
        f.type("note");
        QCOMPARE(f.listed(), QStringLiteral("ba"));
        f.highlight('b');
        const Uuid deleted = f.row('b').id;
        QVERIFY(f.press(Qt::Key_Backspace, test::chords::cmd));
        f.executor.drain();
        QVERIFY(!f.store.item(deleted));
        QCOMPARE(f.state().displayedItems.size(), std::size_t(1));
        QCOMPARE(f.listed(), QStringLiteral("a"));
        // The highlight was on b at index 0, and a moves up into that place.
        QCOMPARE(f.state().selectedIndex, 0);
    }

    void aQueryOfSpacesIsAQuery() {
        SpotlightFixture f;
        setQuery(f, "  ");
        QVERIFY(f.executor.pendingDelayed() > 0);
        QVERIFY(!f.press(Qt::Key_Left));
    }

    void changingCategorySavesAnOpenEditFirst() {
        SpotlightFixture f;
        f.model.beginInlineEdit(f.row('c'));
        const Uuid id = f.row('c').id;
        f.store.toggleFavorite(f.row('c'));
        f.executor.runMain();
        f.model.update([](SpotlightHUDState& s) { s.editingText = "note c, starred"; });
        // Both fields change in one update with no executor turn after it, so the edit is stored
        // and the favorites are listed before update returns. Index 3 would lie past the end of
        // the one-row list, hence the 0 below.
        f.model.update([](SpotlightHUDState& s) {
            s.selectedCategory = ItemCategory::favorites;
            s.selectedIndex = 3;
        });
        QVERIFY(!f.state().isEditing());
        QCOMPARE(*f.store.item(id)->text, std::string("note c, starred"));
        QCOMPARE(f.state().displayedItems.size(), std::size_t(1));
        QCOMPARE(f.state().selectedIndex, 0);
    }

    void changingTheTagRefreshesFromTheTop() {
        SpotlightFixture f;
        const CustomTag work = f.store.createTag("Work");
        f.store.setItemTag(f.row('b'), work.id);
        f.store.setItemTag(f.row('d'), work.id);
        f.executor.runMain();
        f.model.update([](SpotlightHUDState& s) { s.selectedCategory = ItemCategory::tags; });
        QCOMPARE(f.listed(), QStringLiteral("bd"));
        // Both tagged notes carry this tag, so the list stays "bd" and the index going from 1 to 0
        // is the visible sign of the refresh.
        f.model.update([&](SpotlightHUDState& s) {
            s.selectedTagID = work.id;
            s.selectedIndex = 1;
        });
        QCOMPARE(f.listed(), QStringLiteral("bd"));
        QCOMPARE(f.state().selectedIndex, 0);
    }

    void storeChangesClampTheHighlightAndDropVanishedPicks() {
        SpotlightFixture f;
        f.pick("bed");
        f.highlight('e');
        f.store.deleteItem(f.row('e'));
        f.store.deleteItem(f.row('d'));
        // The view follows on the next turn.
        QCOMPARE(f.state().displayedItems.size(), std::size_t(5));
        f.executor.runMain();
        QCOMPARE(f.listed(), QStringLiteral("abc"));
        // The highlight stood on e at index 4. With three rows left the last valid index is 2, so
        // it is clamped there and not sent to the top.
        QCOMPARE(f.state().selectedIndex, 2);
        QCOMPARE(f.picks(), QStringLiteral("b"));
        QCOMPARE(f.anchor(), QStringLiteral("b"));
    }

    void anEditedTextElsewhereIsListed() {
        SpotlightFixture f;
        f.store.updateText(f.row('c'), "note c 🌱");
        f.executor.runMain();
        QCOMPARE(*f.state().displayedItems[2].text, std::string("note c 🌱"));
    }

    void aNewTagRefreshesWithoutMovingTheHighlight() {
        SpotlightFixture f;
        f.highlight('d');
        f.store.createTag("Work");
        f.executor.runMain();
        QCOMPARE(f.state().selectedIndex, 3);
    }

    void theWillShowNoticeReloadsAndKeepsWhatTheUserChose() {
        SpotlightFixture f;
        f.type("note");
        f.pick("bc");
        f.highlight('d');
        f.model.update([](SpotlightHUDState& s) {
            s.highlightDimmed = true;
            s.isSearchFocused = false;
        });
        // Recorded while the panel was hidden, without the store telling anyone.
        f.controller.panelWillShow();
        QVERIFY(!f.state().highlightDimmed);
        f.executor.runMain();
        QVERIFY(f.state().isSearchFocused);
        QCOMPARE(f.state().searchQuery, std::string("note"));
        QCOMPARE(f.picks(), QStringLiteral("bc"));
        // All five notes match "note", so d is still at index 3 after the reload.
        QCOMPARE(f.state().selectedIndex, 3);
    }

    void theHighlightDimsAfterThreeIdleSeconds() {
        SpotlightFixture f;
        f.executor.advance(2.5);
        QVERIFY(!f.state().highlightDimmed);
        // Restarts the idle count at 2.5 s, so the dimming is due at 5.5 s instead of 3 s.
        f.press(Qt::Key_Down);
        f.executor.advance(2.5);
        QVERIFY(!f.state().highlightDimmed);
        f.executor.advance(0.5);
        QVERIFY(f.state().highlightDimmed);
        // Typing brings it back at once and restarts the count.
        setQuery(f, "n");
        QVERIFY(!f.state().highlightDimmed);
        f.executor.advance(2.75);
        QVERIFY(!f.state().highlightDimmed);
        // The debounced search has run in the meantime. Dimming at exactly 3 s after the keystroke
        // shows that the reload does not restart the count.
        f.executor.advance(0.25);
        QVERIFY(f.state().highlightDimmed);
    }

    // Under the sanitizer a wait that outlived its panel would touch freed memory.
    void aPendingWaitDoesNothingOnceThePanelIsGone() {
        SpotlightFixture f;
        auto model = std::make_unique<SpotlightHUDModel>(f.store, f.pasteStack, *f.defaults,
                                                         f.actions, nullptr, nullptr);
        auto controller = std::make_unique<SpotlightHUDController>(*model, f.store, f.executor);
        controller->viewAppeared();
        model->update([](SpotlightHUDState& s) { s.searchQuery = "note"; });
        f.store.deleteItem(f.row('a'));
        QVERIFY(f.executor.pendingDelayed() > 0);
        QVERIFY(f.executor.pendingMain() > 0);
        // The controller works on the model by reference, so it has to go first.
        controller.reset();
        model.reset();
        // Long enough for the search wait to fall due, and the queued store notice runs too: the
        // fixture's own panel, still alive, drops the deleted a from its list.
        f.executor.advance(5);
        QCOMPARE(f.listed(), QStringLiteral("bcde"));
    }
};

TANDLE_QTEST_MAIN(SpotlightControllerTest);
#include "SpotlightControllerTest.moc"

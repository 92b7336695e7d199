/*
 * Checks how the popover model works out its rows from the store and the filters, and how its
 * state reacts to store changes, key status and passing time. Tests change the state through
 * model.update or the fixture's helpers, then read displayItems() or the state back. Reactions to
 * store changes and paging are queued, so executor.runMain() has to run before their results are
 * checked. Timed effects move only with executor.advance(), which keeps the tests free of real
 * waiting.
 */
#include "PopoverFixture.h"
#include "support/QtTestRegistry.h"

#include <QTest>

using namespace tandle;
using tandle::test::PopoverFixture;

// The default fixture holds five rows, shown as a to e and matching "note a" to "note e". The
// paging tests start from an empty fixture so that their counts come only from the rows they add.
class PopoverModelTest : public QObject {
    Q_OBJECT

private slots:
    // The rows cell lists the letters in shown order, with a dash for none. The category travels
    // as an int and is cast back in the test.
    void theRowsFollowTheSearchAndTheCategory_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("category");
        QTest::addColumn<QString>("rows");
        QTest::newRow("everything") << "" << int(ItemCategory::all) << "abcde";
        QTest::newRow("a search") << "note c" << int(ItemCategory::all) << "c";
        QTest::newRow("a search trimmed by the store") << "  note d\n"
                                                       << int(ItemCategory::all) << "d";
        QTest::newRow("no match") << "ничего" << int(ItemCategory::all) << "-";
        QTest::newRow("favourites") << "" << int(ItemCategory::favorites) << "be";
        QTest::newRow("favourites and a search") << "note e" << int(ItemCategory::favorites) << "e";
        QTest::newRow("images") << "" << int(ItemCategory::images) << "-";
    }
    void theRowsFollowTheSearchAndTheCategory() {
        QFETCH(QString, query);
        QFETCH(int, category);
        PopoverFixture f;
        // The favourites rows of the table rely on exactly b and e being marked here.
        f.store.toggleFavorite(f.row('b'));
        f.store.toggleFavorite(f.row('e'));
        f.model.update([&](PopoverState& s) {
            s.query = query.toStdString();
            s.selectedCategory = static_cast<ItemCategory>(category);
        });
        QTEST(f.shown(), "rows");
    }

    // The tag is put on c alone, so filtering by it must leave just that row.
    void theTagAndApplicationFiltersNarrowTheRows() {
        PopoverFixture f;
        const CustomTag work = f.store.createTag("Работа");
        f.store.setItemFolder(f.row('c'), work.id);
        f.model.update([&](PopoverState& s) { s.selectedTagID = work.id; });
        QCOMPARE(f.shown(), QStringLiteral("c"));
        f.store.addText("elsewhere", std::string("org.example.mail"), std::string("Mail"));
        // The tag is cleared in the same update, so the single row left is due to the application
        // filter alone.
        f.model.update([&](PopoverState& s) {
            s.selectedTagID.reset();
            s.selectedAppBundleID = "org.example.mail";
        });
        QCOMPARE(f.model.displayItems().size(), std::size_t(1));
        // An empty application counts as none.
        f.model.update([&](PopoverState& s) { s.selectedAppBundleID = ""; });
        // Six is the five fixture rows plus the one added above.
        QCOMPARE(f.model.displayItems().size(), std::size_t(6));
    }

    // The dragged row is missing from displayItems() but still counted by filteredItems(), so code
    // that needs the full match must use the latter. Resetting draggingID puts b back in its old
    // place.
    void theRowBeingDraggedOutIsLeftOutUntilTheDragEnds() {
        PopoverFixture f;
        const Uuid b = f.row('b').id;
        f.model.update([&](PopoverState& s) { s.draggingID = b; });
        QCOMPARE(f.shown(), QStringLiteral("acde"));
        QCOMPARE(f.model.filteredItems().size(), std::size_t(5));
        f.model.update([](PopoverState& s) { s.draggingID.reset(); });
        QCOMPARE(f.shown(), QStringLiteral("abcde"));
    }

    // A highlight stays while its row is shown, moves to the first match when its row is filtered
    // out, and goes away when the list is empty.
    void theHighlightFollowsTheShownRows() {
        PopoverFixture f;
        f.highlight('d');
        f.type("note d");
        QCOMPARE(f.describe(), QStringLiteral("All | d | note d | - | "));
        f.type("note a"); // the highlighted row is filtered out: the first match takes it
        QCOMPARE(f.describe(), QStringLiteral("All | a | note a | - | "));
        f.type("zzz"); // an empty list removes it
        QCOMPARE(f.describe(), QStringLiteral("All | - | zzz | - | "));
        // The rows return, but the highlight does not: once removed it is not remembered.
        f.type("");
        QCOMPARE(f.describe(), QStringLiteral("All | - |  | - | "));
    }

    // When the anchor's row is deleted, the anchor passes to the last remaining pick, here from d
    // to c. Otherwise it would name a row that no longer exists, and later ranges would start from
    // nothing.
    void aDeletedPickLeavesThePicksAndTheAnchor() {
        PopoverFixture f;
        f.pick("bcd");
        f.store.deleteItem(f.row('d')); // the anchor
        f.executor.runMain();
        QCOMPARE(f.letters(f.model.state().staging.picks()), QStringLiteral("bc"));
        QCOMPARE(f.letter(*f.model.state().staging.anchor()), QStringLiteral("c"));
        // This pick is not the anchor, so only the list of picks changes and the anchor stays on
        // c.
        f.store.deleteItem(f.row('b'));
        f.executor.runMain();
        QCOMPARE(f.letters(f.model.state().staging.picks()), QStringLiteral("c"));
        QCOMPARE(f.letter(*f.model.state().staging.anchor()), QStringLiteral("c"));
    }

    // Picks are checked against the store and not against the shown rows. The filter hides e, yet
    // it is still stored, so it remains both a pick and the anchor.
    void aPickHiddenByTheFilterIsKept() {
        PopoverFixture f;
        f.pick("be");
        f.type("note b");
        // Adding an item makes the model go over its picks again, which is when a hidden one could
        // be lost by mistake.
        f.store.addText("note z", std::nullopt, std::nullopt); // the history changes
        f.executor.runMain();
        QCOMPARE(f.letters(f.model.state().staging.picks()), QStringLiteral("be"));
        QCOMPARE(f.letter(*f.model.state().staging.anchor()), QStringLiteral("e"));
    }

    // Only the deletion of the selected tag clears the filter; deleting another tag leaves it
    // alone. The category stays on tags, so the user is not moved to a different view.
    void deletingTheFilteredTagDropsTheTagFilter() {
        PopoverFixture f;
        const CustomTag tag = f.store.createTag("🌱 plants");
        const CustomTag other = f.store.createTag("other");
        f.store.setItemFolder(f.row('a'), tag.id);
        f.model.update([&](PopoverState& s) {
            s.selectedCategory = ItemCategory::tags;
            s.selectedTagID = tag.id;
        });
        QCOMPARE(f.shown(), QStringLiteral("a"));
        f.store.deleteFolder(other.id);
        f.executor.runMain();
        QCOMPARE(f.model.state().selectedTagID, std::optional<Uuid>(tag.id));
        f.store.deleteFolder(tag.id);
        f.executor.runMain();
        QVERIFY(!f.model.state().selectedTagID);
        QCOMPARE(f.model.state().selectedCategory, ItemCategory::tags);
    }

    void rowsComingIntoViewPageOlderRowsIn() {
        PopoverFixture f("");
        std::vector<std::string> texts;
        for (int i = 0; i < 45; ++i)
            texts.push_back("row " + std::to_string(i));
        f.addTexts(texts);
        // Brings the loaded rows back to the first page of 30, leaving 15 older ones to page in.
        f.store.resetToInitialPage();
        QCOMPARE(f.model.displayItems().size(), std::size_t(30));
        // With 30 rows loaded the last ten have indexes 20 to 29, so 19 is the highest index that
        // must not load more and 20 the lowest that must.
        f.model.loadMoreIfNeeded(19); // not among the last ten
        f.executor.runMain();
        QCOMPARE(f.model.displayItems().size(), std::size_t(30));
        f.model.loadMoreIfNeeded(20);
        QCOMPARE(f.model.displayItems().size(), std::size_t(30)); // on the next turn only
        f.executor.runMain();
        QCOMPARE(f.model.displayItems().size(), std::size_t(45));
    }

    // Paging during a search has to carry the query along. The second page ends at 40 and not 41,
    // because "other" does not match.
    void aSearchPagesItsOwnRows() {
        PopoverFixture f("");
        std::vector<std::string> texts;
        for (int i = 0; i < 40; ++i)
            texts.push_back("match " + std::to_string(i));
        texts.push_back("other");
        f.addTexts(texts);
        f.type("match");
        QCOMPARE(f.model.displayItems().size(), std::size_t(30));
        f.model.loadMoreIfNeeded(29);
        f.executor.runMain();
        QCOMPARE(f.model.displayItems().size(), std::size_t(40));
    }

    // The wait counts from the latest key press: 2.9 seconds after the second Down the highlight
    // is still bright, and the further 0.1 makes it three. Fading changes only highlightDimmed, so
    // selectedID still names b.
    void theHighlightFadesThreeSecondsAfterTheLastKey() {
        PopoverFixture f;
        QVERIFY(f.press(Qt::Key_Down));
        f.executor.advance(2.5);
        QVERIFY(f.press(Qt::Key_Down)); // restarts the wait
        f.executor.advance(2.9);
        QVERIFY(!f.model.state().highlightDimmed);
        f.executor.advance(0.1);
        QVERIFY(f.model.state().highlightDimmed);
        QCOMPARE(f.letter(*f.model.state().selectedID), QStringLiteral("b"));
        QVERIFY(f.press(Qt::Key_Return)); // still acts on the faded highlight
        QCOMPARE(f.logText(), QStringLiteral("copy note b toast; hide reactivate"));
    }

    // Taking key status focuses the search field and clears the highlight with its dimming, while
    // the query, the category and the picks carry over.
    void becomingKeyResetsTheHighlightAndKeepsTheFilters() {
        PopoverFixture f;
        f.type("note");
        f.model.update([](PopoverState& s) {
            s.selectedCategory = ItemCategory::favorites;
            s.isSearchFocused = false;
        });
        f.pick("b");
        // Started on the stack itself, so the model is not told and its own stack fields stay as
        // they were until the panel becomes key.
        f.pasteStack.start({f.row('a'), f.row('c'), f.row('d')}, true);
        f.highlight('b');
        // Five seconds is past the three-second fade, so the later check that dimming is reset has
        // something to reset.
        f.executor.advance(5);
        QVERIFY(f.model.state().highlightDimmed);
        QVERIFY(!f.model.state().stackActive); // a copy, refreshed only at these moments

        f.model.panelBecameKey(f.panelOnKeyDown);
        const PopoverState& s = f.model.state();
        QCOMPARE(f.prunes, 2);
        QVERIFY(s.isSearchFocused);
        QVERIFY(!s.selectedID);
        QVERIFY(!s.highlightDimmed);
        QCOMPARE(s.query, std::string("note"));
        QCOMPARE(s.selectedCategory, ItemCategory::favorites);
        QCOMPARE(s.staging.count(), 1);
        QVERIFY(s.stackActive);
        QVERIFY(s.stackLooping);
        QCOMPARE(s.stackPosition, 1);
        QCOMPARE(s.stackTotal, 3);
    }

    // The model's stack fields are a copy that changes only on a refresh. Two next() calls use up
    // a two-item stack that does not loop, which leaves it inactive with the position at 2.
    void thePasteStackNoticeRefreshesTheCopy() {
        PopoverFixture f;
        f.pasteStack.start({f.row('a'), f.row('b')}, false);
        f.model.refreshStackState();
        QCOMPARE(f.model.state().stackTotal, 2);
        f.pasteStack.next();
        f.pasteStack.next();
        f.model.refreshStackState();
        QVERIFY(!f.model.state().stackActive);
        QCOMPARE(f.model.state().stackPosition, 2);
    }

    // Losing key status clears the open details and the whole picking state, anchor included, and
    // turns the draft into a stored item.
    void losingKeyClosesTheDetailsEndsPickingAndSavesTheNote() {
        PopoverFixture f;
        const CustomTag tag = f.store.createTag("ideas");
        const ClipboardItem c = f.row('c');
        f.pick("bd");
        f.model.update([&](PopoverState& s) {
            s.expandedIDs.insert(c.id);
            s.transformItem = c;
            s.detailItem = c;
            s.selectedTagID = tag.id;
            // The spaces and the newline around the draft are trimmed on saving, while the text
            // inside is kept as typed.
            s.noteDraft = "  كتابة 🌱 \n";
        });
        f.model.panelResignedKey();
        const PopoverState& s = f.model.state();
        QVERIFY(s.expandedIDs.empty() && !s.transformItem && !s.detailItem);
        QVERIFY(!s.isSelecting && s.staging.isEmpty() && !s.staging.anchor());
        QVERIFY(!s.noteDraft);
        // The saved note becomes the newest item, so it is at the front. It is filed under the tag
        // that was selected as a filter.
        const ClipboardItem note = f.store.items.get().front();
        QCOMPARE(note.text, std::optional<std::string>("كتابة 🌱"));
        QCOMPARE(note.folderID, std::optional<Uuid>(tag.id));
        QCOMPARE(note.sourceAppName, std::optional<std::string>("tandle"));
    }

    // Trimming leaves nothing of this draft, so no item is added and the store keeps its five
    // rows, but the draft is still cleared.
    void aBlankNoteIsDropped() {
        PopoverFixture f;
        f.model.update([](PopoverState& s) { s.noteDraft = " \n\t"; });
        f.model.panelResignedKey();
        QVERIFY(!f.model.state().noteDraft);
        QCOMPARE(f.store.items.get().size(), std::size_t(5));
    }

    // While a modal dialog is up, the loss of key status is ignored. Without that, a question
    // about the picks would throw away the picks and the draft before it was answered.
    void anAlertTakingTheKeyStatusChangesNothing() {
        PopoverFixture f;
        f.pick("bd");
        f.model.update([](PopoverState& s) { s.noteDraft = "draft"; });
        f.dialogs.modalUp = true;
        f.model.panelResignedKey();
        QCOMPARE(f.model.state().staging.count(), 2);
        QCOMPARE(f.model.state().noteDraft, std::optional<std::string>("draft"));
    }

    // The coordinator keeps its own query and selectedID, so a change to the model's state must be
    // passed on to it. The same reference is read after several changes to show that the copies
    // follow.
    void theKeyCoordinatorKeepsCopiesOfTheSearchAndTheHighlight() {
        PopoverFixture f;
        const auto& coordinator = *f.model.keyCoordinator();
        f.type("abc");
        QCOMPARE(coordinator.query, std::string("abc"));
        f.highlight('c');
        QCOMPARE(coordinator.selectedID, std::optional<Uuid>(f.row('c').id));
        f.type("note c");
        QCOMPARE(coordinator.query, std::string("note c"));
        QVERIFY(coordinator.onCycleCategory);
    }
};

TANDLE_QTEST_MAIN(PopoverModelTest);
#include "PopoverModelTest.moc"

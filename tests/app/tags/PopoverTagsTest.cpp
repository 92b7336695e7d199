/*
 * Tests naming, renaming, deleting and assigning tags, through the prompts and menus and through
 * the bar of tag chips. The store holds the tags and the tag of each item, while the model's state
 * holds the tag used as a filter. Prompts take their replies from a queue, so a reply has to be
 * pushed before the action that asks. Changes in the store are followed by a turn of the main
 * queue before the chips are read. The last tests use shown widgets of fixed or narrow width for
 * scrolling, and a drop event handed straight to a chip.
 */
#include "tandle/popover/PopoverTags.h"
#include "app/rows/RowFixture.h"
#include "core/store/HistoryStore.h"
#include "support/QtTestRegistry.h"
#include "tandle/popover/TagBar.h"

#include <QApplication>
#include <QMimeData>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

using namespace tandle;
using namespace tandle::test;

namespace {

// The tags object works on the base's model, store and dialogs, which are built before it and
// outlive it.
struct TagsFixture : RowFixture {
    PopoverTags tags{model, store, dialogs};

    // Runs the main queue so that whoever watches the store has seen the tag. The returned value
    // is a copy: after a rename its name is out of date, but its id still finds the tag.
    CustomTag tag(const std::string& name) {
        CustomTag made = store.createTag(name);
        executor.runMain();
        return made;
    }
    // Keeps the store's order, which is also the order the menus and chips are expected to follow.
    QStringList tagNames() {
        QStringList out;
        for (const CustomTag& t : store.folders.get())
            out << QString::fromStdString(t.name);
        return out;
    }
    // Queues one reply for a later prompt. Button 0 is the alert's first button, 1 its second, and
    // -1 stands for closing the alert without choosing.
    void answer(int button, const QString& text = {}) {
        dialogs.answers.push_back(AlertAnswer(button, false, text));
    }
    // Fetches the row on each call, so it gives the tag the item has now and not the one it had in
    // an earlier copy.
    std::optional<Uuid> tagOf(char c) { return row(c).folderID; }
};

} // namespace

class PopoverTagsTest : public QObject {
    Q_OBJECT

private slots:
    // The tag Old exists before each row runs, so a list with Old alone means that nothing was
    // added.
    void theNewTagPromptValidatesTheName_data() {
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("tags");
        // 300 letters and an emoji: the name has to be kept whole, neither cut nor altered.
        const QString longName = QString(300, QChar(0x05D0)) + QStringLiteral("🏷️");
        // Newlines and tabs around the name go as well as spaces.
        QTest::newRow("created, trimmed") << 0 << " \n Work\t " << QStringList{"Old", "Work"};
        QTest::newRow("empty") << 0 << "" << QStringList{"Old"};
        QTest::newRow("only spaces") << 0 << "  \n " << QStringList{"Old"};
        QTest::newRow("cancelled") << 1 << "Work" << QStringList{"Old"};
        QTest::newRow("closed") << -1 << "Work" << QStringList{"Old"};
        // After trimming, the name matches Old despite the small first letter, so no second tag is
        // made; Old becomes the filter instead.
        QTest::newRow("duplicate reuses the tag") << 0 << " old " << QStringList{"Old"};
        QTest::newRow("very long, right-to-left, emoji")
            << 0 << longName << QStringList{"Old", longName};
    }
    void theNewTagPromptValidatesTheName() {
        QFETCH(int, button);
        QFETCH(QString, typed);
        QFETCH(QStringList, tags);
        TagsFixture f;
        const CustomTag old = f.tag("Old");
        f.answer(button, typed);
        f.tags.promptNewTag();
        f.executor.runMain();
        QCOMPARE(f.tagNames(), tags);
        const Alert& alert = f.dialogs.asked.at(0);
        QCOMPARE(alert.message, QStringLiteral("New Tag"));
        QCOMPARE(alert.informativeText, QStringLiteral("Enter a name for the new tag:"));
        QCOMPARE(alert.buttons.at(0).title, QStringLiteral("Create"));
        QCOMPARE(alert.buttons.at(1).title, QStringLiteral("Cancel"));
        // An empty string means that the alert has a text field with nothing in it, whereas no
        // value would mean no field.
        QCOMPARE(alert.textField, std::optional<QString>(QString()));
        QCOMPARE(alert.textPlaceholder, QStringLiteral("Tag Name"));
        // Created from the bar, the new tag (or the one of that name) becomes the filter.
        const bool chosen = button == 0 && !typed.trimmed().isEmpty();
        // Cancelling, closing or giving a blank name must leave the filter unset, even when text
        // was typed.
        QCOMPARE(f.model.state().selectedTagID.has_value(), chosen);
        if (chosen) {
            QCOMPARE(f.model.state().selectedCategory, ItemCategory::tags);
            // The last tag is the right one in both cases: a new tag goes to the end, and in the
            // duplicate row Old is the only tag.
            QCOMPARE(*f.model.state().selectedTagID, f.store.folders.get().back().id);
        }
    }

    void aNewTagGoesToTheItemOrThePicks() {
        TagsFixture f;
        f.answer(0, "One");
        // With an item given, the new tag goes to that item and the filter stays as it was, unlike
        // the prompt opened without one.
        f.tags.promptNewTag(f.row('a'));
        f.executor.runMain();
        QCOMPARE(f.tagOf('a'), std::optional<Uuid>(f.store.folders.get().back().id));
        QCOMPARE(f.model.state().selectedTagID, std::nullopt);

        f.pick("bc");
        f.answer(1, "Two"); // cancelled: the picks stay
        MenuEntries menu = f.tags.tagSelectedItemsMenu();
        findMenuEntry(menu, "New Tag…")->action();
        // Cancelling the prompt must not end picking, or the user would have to pick the rows
        // again before retrying.
        QCOMPARE(f.model.state().staging.count(), std::size_t(2));
        f.answer(0, "Two");
        menu = f.tags.tagSelectedItemsMenu();
        findMenuEntry(menu, "New Tag…")->action();
        f.executor.runMain();
        const Uuid two = f.store.folders.get().back().id;
        // Both picks get the tag, and only then are the picks cleared and picking mode left.
        QCOMPARE(f.tagOf('b'), std::optional<Uuid>(two));
        QCOMPARE(f.tagOf('c'), std::optional<Uuid>(two));
        QVERIFY(f.model.state().staging.isEmpty());
        QVERIFY(!f.model.state().isSelecting);
    }

    void renameTrimsAndIgnoresABlankName() {
        TagsFixture f;
        const CustomTag work = f.tag("Work");
        // Spaces alone trim to an empty name, which leaves the tag as it is.
        f.answer(0, "  ");
        f.tags.promptRenameTag(work);
        QCOMPARE(f.tagNames(), QStringList{"Work"});
        QCOMPARE(f.dialogs.asked.at(0).informativeText,
                 QStringLiteral("Enter a new name for “Work”:"));
        // The field starts with the current name, so the user can edit it, whereas the prompt for
        // a new tag starts empty.
        QCOMPARE(f.dialogs.asked.at(0).textField, std::optional<QString>("Work"));
        // The new name is typed but the second button pressed, so the text has to be ignored.
        f.answer(1, "Job");
        f.tags.promptRenameTag(work);
        QCOMPARE(f.tagNames(), QStringList{"Work"});
        f.answer(0, " Job ");
        f.tags.promptRenameTag(work);
        QCOMPARE(f.tagNames(), QStringList{"Job"});
    }

    void deletingTheFilteredTagClearsTheFilterAndKeepsItsItems_data() {
        QTest::addColumn<int>("button");
        QTest::newRow("deleted") << 0;
        QTest::newRow("cancelled") << 1;
        QTest::newRow("closed") << -1;
    }
    // The deleted tag is both on an item and in use as the filter, so both references to it have
    // to be cleared. Cancelling or closing must leave all of it alone.
    void deletingTheFilteredTagClearsTheFilterAndKeepsItsItems() {
        QFETCH(int, button);
        TagsFixture f;
        const CustomTag work = f.tag("Work");
        f.store.setItemTag(f.row('a'), work.id);
        f.model.update([&](PopoverState& s) { s.selectedTagID = work.id; });
        f.answer(button);
        f.tags.confirmDeleteTag(work);
        f.executor.runMain();
        const Alert& alert = f.dialogs.asked.at(0);
        QCOMPARE(alert.message, QStringLiteral("Delete tag “Work”?"));
        QCOMPARE(alert.informativeText,
                 QStringLiteral("Items with this tag won’t be deleted from history."));
        // The button that deletes is not the default one, so pressing Enter by habit deletes
        // nothing.
        QVERIFY(alert.buttons.at(0).destructive && !alert.buttons.at(0).isDefault);
        QVERIFY(alert.buttons.at(1).isDefault);
        // Holds for every reply: deleting a tag never removes the items that carried it.
        QCOMPARE(f.store.items.get().size(), std::size_t(5));
        if (button == 0) {
            QVERIFY(f.tagNames().isEmpty());
            QCOMPARE(f.model.state().selectedTagID, std::nullopt);
            // The item loses the tag too, so it does not keep the id of a tag that no longer
            // exists.
            QCOMPARE(f.tagOf('a'), std::nullopt);
        } else {
            QCOMPARE(f.tagNames(), QStringList{"Work"});
            QCOMPARE(f.model.state().selectedTagID, std::optional<Uuid>(work.id));
        }
    }

    // An item has one tag at most. Toggling Work sets it, toggling Home replaces it, and toggling
    // Home again leaves none. The row is fetched anew for each call, so each one starts from the
    // item's current tag.
    void toggleTagRemovesTheCurrentTagAndReplacesAnother() {
        TagsFixture f;
        const CustomTag work = f.tag("Work");
        const CustomTag home = f.tag("Home");
        toggleTag(f.store, f.row('a'), work.id);
        QCOMPARE(f.tagOf('a'), std::optional<Uuid>(work.id));
        toggleTag(f.store, f.row('a'), home.id);
        QCOMPARE(f.tagOf('a'), std::optional<Uuid>(home.id));
        toggleTag(f.store, f.row('a'), home.id);
        QCOMPARE(f.tagOf('a'), std::nullopt);
    }

    void theRowSubmenuMarksTheItemsTag() {
        TagsFixture f;
        const CustomTag work = f.tag("Work");
        f.tag("Home");
        // The item has no tag yet, so the menu does not offer Remove Tag.
        QCOMPARE(menuTitles(f.tags.rowTagSubmenu(f.row('a'))),
                 (std::vector<QString>{"Work", "Home", "—", "New Tag…"}));
        f.store.setItemTag(f.row('a'), work.id);
        // Built again after tagging, since a menu's entries reflect the moment it was made.
        const MenuEntries menu = f.tags.rowTagSubmenu(f.row('a'));
        QCOMPARE(menuTitles(menu),
                 (std::vector<QString>{"Work", "Home", "—", "Remove Tag", "—", "New Tag…"}));
        QCOMPARE(menu[0].symbol, QStringLiteral("checkmark"));
        QCOMPARE(menu[1].symbol, QString());
        findMenuEntry(menu, "Remove Tag")->action();
        QCOMPARE(f.tagOf('a'), std::nullopt);
    }

    void theTagsTabMenuListsTagsWithCountsAndTheChosenOnesActions() {
        TagsFixture f;
        // Without tags, their section goes together with its separator, so no two separators meet.
        QCOMPARE(menuTitles(f.tags.tagsTabMenu()),
                 (std::vector<QString>{"All Tagged Items", "—", "New Tag…"}));
        const CustomTag work = f.tag("Work");
        f.store.setItemTag(f.row('a'), work.id);
        f.store.setItemTag(f.row('b'), work.id);
        MenuEntries menu = f.tags.tagsTabMenu();
        QCOMPARE(menuTitles(menu),
                 (std::vector<QString>{"All Tagged Items", "—", "Work (2)", "—", "New Tag…"}));
        findMenuEntry(menu, "Work (2)")->action();
        // Choosing a tag from this menu also switches to the tags category, so the filter applies
        // to the list being shown.
        QCOMPARE(f.model.state().selectedCategory, ItemCategory::tags);
        QCOMPARE(f.model.state().selectedTagID, std::optional<Uuid>(work.id));
        // Rename and Delete appear only while a tag is chosen, and they act on that one.
        menu = f.tags.tagsTabMenu();
        QCOMPARE(menuTitles(menu),
                 (std::vector<QString>{"All Tagged Items", "—", "Work (2)", "—", "New Tag…", "—",
                                       "Rename “Work”…", "Delete “Work”"}));
        QVERIFY(findMenuEntry(menu, "Delete “Work”")->destructive);
        findMenuEntry(menu, "All Tagged Items")->action();
        QCOMPARE(f.model.state().selectedTagID, std::nullopt);
    }

    // Remove Tag is offered here even though neither pick has a tag, unlike in the submenu of a
    // single row.
    void thePicksMenuTagsAndUntagsThePicks() {
        TagsFixture f;
        const CustomTag work = f.tag("Work");
        f.pick("ab");
        MenuEntries menu = f.tags.tagSelectedItemsMenu();
        QCOMPARE(menuTitles(menu),
                 (std::vector<QString>{"Work", "—", "New Tag…", "—", "Remove Tag"}));
        findMenuEntry(menu, "Work")->action();
        QCOMPARE(f.tagOf('a'), std::optional<Uuid>(work.id));
        QCOMPARE(f.tagOf('b'), std::optional<Uuid>(work.id));
        // Tagging ends picking, so row a has to be picked again before its tag can be removed.
        QVERIFY(f.model.state().staging.isEmpty());
        f.pick("a");
        findMenuEntry(f.tags.tagSelectedItemsMenu(), "Remove Tag")->action();
        QCOMPARE(f.tagOf('a'), std::nullopt);
        // Row b was not picked the second time and keeps its tag.
        QCOMPARE(f.tagOf('b'), std::optional<Uuid>(work.id));
    }

    void theTagBarShowsChipsWithCountsAndFilters() {
        TagsFixture f;
        TagBar bar{f.rowActions, f.tags, {}};
        // Asks the bar for its chips on each call, because a new tag makes it build new ones and
        // older pointers may be gone.
        auto texts = [&bar] {
            QStringList out;
            for (QToolButton* chip : bar.chips())
                out << chip->text();
            return out;
        };
        // The number on All Tags counts tagged items, not tags: it is 0 while nothing is tagged,
        // and 1 once row a has Work.
        QCOMPARE(texts(), (QStringList{"All Tags (0)", "New Tag"}));
        const CustomTag work = f.tag("Work");
        f.store.setItemTag(f.row('a'), work.id);
        f.executor.runMain();
        QCOMPARE(texts(), (QStringList{"All Tags (1)", "Work (1)", "New Tag"}));
        QCOMPARE(bar.chips()[1]->toolTip(), QStringLiteral("Filter by tag: Work"));
        QTest::mouseClick(bar.chips()[1], Qt::LeftButton);
        QCOMPARE(f.model.state().selectedTagID, std::optional<Uuid>(work.id));
        QTest::mouseClick(bar.chips()[1], Qt::LeftButton); // again: back to all tagged items
        QCOMPARE(f.model.state().selectedTagID, std::nullopt);
        // The filter is set from outside the bar this time, and the All Tags chip still has to
        // clear it.
        f.model.update([&](PopoverState& s) { s.selectedTagID = work.id; });
        QTest::mouseClick(bar.chips()[0], Qt::LeftButton);
        QCOMPARE(f.model.state().selectedTagID, std::nullopt);
    }

    void theTagChipsLiveOnUntilTheTagsThemselvesChange() {
        TagsFixture f;
        const CustomTag work = f.tag("Work");
        // Moves the fixture's clock so that the two tags are not made at the same moment; the
        // checks below rely on Work's chip coming first.
        f.clock.advance(1);
        const CustomTag home = f.tag("Дом 🏠");
        TagBar bar{f.rowActions, f.tags, {}};
        // The pointers themselves are kept, so that comparing them later tells chips that were
        // reused from chips that were made anew.
        const std::vector<QToolButton*> before = bar.chips();
        // All Tags, the two tags and New Tag.
        QCOMPARE(before.size(), std::size_t(4));
        // One character for each chip, a star for a selected one: “--*-” means that the third
        // chip, the second tag's, is the filter.
        auto selected = [&bar] {
            QString out;
            for (QToolButton* chip : bar.chips())
                out += chip->property("selected").toBool() ? QLatin1Char('*') : QLatin1Char('-');
            return out;
        };

        // A query, a filter and a tagged item change counts and looks, not the chips.
        f.type("note");
        f.model.update([&](PopoverState& s) { s.selectedTagID = home.id; });
        f.store.setItemTag(f.row('b'), home.id);
        f.executor.runMain();
        // Equal pointers mean that the same widgets live on, with only their text and look
        // updated.
        QCOMPARE(bar.chips(), before);
        QCOMPARE(before[2]->text(), QStringLiteral("Дом 🏠 (1)"));
        QCOMPARE(before[0]->text(), QStringLiteral("All Tags (1)"));
        QCOMPARE(selected(), QStringLiteral("--*-"));
        QTest::mouseClick(before[1], Qt::LeftButton);
        QCOMPARE(selected(), QStringLiteral("-*--"));

        // Renaming or adding a tag makes its chips anew, in the store's order.
        f.store.renameFolder(work.id, "Büro");
        f.executor.runMain();
        // The chips are fetched again because the rename replaced the tags' chips. From here the
        // old pointers to those serve only for comparison and must not be followed.
        std::vector<QToolButton*> after = bar.chips();
        QCOMPARE(after.size(), std::size_t(4));
        QVERIFY(after[1] != before[1]);
        QCOMPARE(after[1]->text(), QStringLiteral("Büro (0)"));
        QCOMPARE(after[1]->toolTip(), QStringLiteral("Filter by tag: Büro"));
        // The chips at both ends stand for no tag, so they survive a change of the tags.
        QCOMPARE(after[0], before[0]);
        QCOMPARE(after[3], before[3]);
        QCOMPARE(selected(), QStringLiteral("-*--")); // renaming keeps the filter
        QTest::mouseClick(after[2], Qt::LeftButton);  // the new chips filter by their own tag
        QCOMPARE(f.model.state().selectedTagID, std::optional<Uuid>(home.id));

        f.clock.advance(1);
        f.tag("שלום");
        after = bar.chips();
        QCOMPARE(after.size(), std::size_t(5));
        QCOMPARE(after[3]->text(), QStringLiteral("שלום (0)"));
        QCOMPARE(after[4], before[3]); // New Tag stays last
    }

    // The row scrolls sideways without scroll bars: a plain wheel turn moves it.
    void aWheelTurnScrollsAnOverfullTagBarSideways() {
        TagsFixture f;
        for (const char* name : {"Work", "Дом 🏠", "שלום עולם", "Ideas for later", "Receipts"}) {
            f.clock.advance(1);
            f.tag(name);
        }
        TagBar bar{f.rowActions, f.tags, {}};
        // Narrow enough for the chips of five tags to overflow; the check of the scroll range
        // below confirms it before the wheel is turned.
        bar.resize(180, bar.height());
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        QVERIFY(bar.horizontalScrollBar()->maximum() > 0);
        const QPointF at(bar.width() / 2.0, bar.height() / 2.0);
        // An angle of 120 is one notch of an ordinary wheel. The turn is purely vertical, so the
        // bar has to translate it into sideways movement itself.
        QWheelEvent down(at, bar.mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                         Qt::NoModifier, Qt::NoScrollPhase, false);
        // Sent to the viewport, where a scroll area receives its wheel events.
        QApplication::sendEvent(bar.viewport(), &down);
        const int moved = bar.horizontalScrollBar()->value();
        QVERIFY(moved > 0);
        QWheelEvent up(at, bar.mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                       Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(bar.viewport(), &up);
        // One notch back has to undo one notch forward and end exactly at the start.
        QCOMPARE(bar.horizontalScrollBar()->value(), 0);
    }

    // In a popover-wide row of three tags: a tag chosen past the edge (from the Tags tab's
    // menu) comes into view, and the wheel, turned until it stops, shows New Tag whole.
    void chipsPastTheEdgeComeIntoView() {
        TagsFixture f;
        std::vector<CustomTag> tags;
        for (const char* name : {"Work projects", "Personal notes", "Receipts 2026"}) {
            f.clock.advance(1);
            tags.push_back(f.tag(name));
        }
        QWidget popover;
        popover.setFixedWidth(350);
        auto* column = new QVBoxLayout(&popover);
        column->setContentsMargins(0, 0, 0, 0);
        // The popover owns the bar and deletes it. It is declared after the fixture, so the bar
        // goes before the model and tags it uses.
        auto* bar = new TagBar{f.rowActions, f.tags, {}, &popover};
        column->addWidget(bar);
        popover.show();
        QVERIFY(QTest::qWaitForWindowExposed(&popover));
        // Lets the pending layout take place, so that the chips have their final positions before
        // they are measured.
        QCoreApplication::processEvents();
        // Maps the chip into the viewport's coordinates and asks for all of it to be inside. In a
        // viewport 350 wide, a chip 90 wide at x 300 would end at 390 and fail.
        const auto whole = [bar](QToolButton* chip) {
            const QRect shown(chip->mapTo(bar->viewport(), QPoint()), chip->size());
            return QRect(QPoint(), bar->viewport()->size()).contains(shown);
        };
        // Index 0 is All Tags, so the third tag is at 3 and New Tag comes last.
        QToolButton* receipts = bar->chips()[3];
        QToolButton* newTag = bar->chips().back();
        // The test would prove nothing if this chip were visible from the start.
        QVERIFY(!whole(receipts));

        // The filter changes through the model, as it does from a menu, and the bar has to scroll
        // without any click on it.
        f.rowActions.model().update([&](PopoverState& s) { s.selectedTagID = tags[2].id; });
        // Waits while events run, since the scrolling need not be finished when the update
        // returns.
        QTRY_VERIFY(whole(receipts));
        // Without a chosen tag, All Tags is the selected chip, so the bar has to scroll back to
        // its start.
        f.rowActions.model().update([](PopoverState& s) { s.selectedTagID.reset(); });
        QTRY_VERIFY(whole(bar->chips().front()));

        const QPointF at(bar->width() / 2.0, bar->height() / 2.0);
        // Stops as soon as the chip is whole. The limit of 20 notches makes a bar that does not
        // scroll fail the test instead of hanging it.
        for (int turn = 0; turn < 20 && !whole(newTag); ++turn) {
            QWheelEvent down(at, bar->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                             Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(bar->viewport(), &down);
        }
        QVERIFY(whole(newTag));
    }

    // "+ New Tag" in a row that is already full: the new tag is chosen and its chip, made at the
    // row's far end, comes whole into view.
    void aTagMadeWithNewTagComesWholeIntoView() {
        TagsFixture f;
        for (const char* name : {"Work projects", "Personal notes", "Ideas for later"}) {
            f.clock.advance(1);
            f.tag(name);
        }
        QWidget popover;
        popover.setFixedWidth(350);
        auto* column = new QVBoxLayout(&popover);
        column->setContentsMargins(0, 0, 0, 0);
        auto* bar = new TagBar{f.rowActions, f.tags, {}, &popover};
        column->addWidget(bar);
        popover.show();
        QVERIFY(QTest::qWaitForWindowExposed(&popover));
        QCoreApplication::processEvents();

        f.clock.advance(1);
        // Queued before the click, because the prompt that the click opens takes its reply from
        // here.
        f.answer(0, QStringLiteral("Receipts"));
        // click() needs no pointer position, so it reaches the chip even where the full row hides
        // it.
        bar->chips().back()->click();
        f.executor.runMain();
        // Read after the main queue has run, because the new tag changes the set of chips.
        const std::vector<QToolButton*> chips = bar->chips();
        // All Tags, four tags and New Tag, so the newest tag's chip is at index 4, just before the
        // last.
        QCOMPARE(chips.size(), std::size_t(6));
        QToolButton* receipts = chips[4];
        QVERIFY(receipts->text().startsWith(QStringLiteral("Receipts")));
        QCOMPARE(f.rowActions.model().state().selectedTagID, f.store.folders.get().back().id);
        // The chip is new as well as far off, so it needs its place in the layout before the bar
        // can scroll to it; hence the wait.
        QTRY_VERIFY(
            QRect(QPoint(), bar->viewport()->size())
                .contains(QRect(receipts->mapTo(bar->viewport(), QPoint()), receipts->size())));
    }

    void onlyAPopoverRowDroppedOnAChipIsTaggedAndNotDeletedAfterwards() {
        TagsFixture f;
        // With this setting on, dragging an item out can lead to its deletion, so the test can
        // tell whether a drop on a chip is wrongly taken for a paste.
        f.defaults->set("deleteScreenshotAfterPaste", true);
        const CustomTag work = f.tag("Work");
        TagBar bar{f.rowActions, f.tags, {}};
        // A drop handed straight to the Work chip, as the drag loop does.
        auto drop = [&bar] {
            QMimeData data;
            data.setText(QStringLiteral("note c"));
            QToolButton* chip = bar.chips()[1];
            QDropEvent event(QPointF(chip->rect().center()), Qt::CopyAction, &data, Qt::LeftButton,
                             Qt::NoModifier);
            // QToolButton makes event() protected while QObject has it public, so the cast allows
            // the call, which still reaches the chip's own override.
            static_cast<QObject*>(chip)->event(&event);
            return event.isAccepted();
        };
        // The text is the same as row c's, yet it is refused: what counts is a drag begun by the
        // popover, not the content.
        QVERIFY(!drop()); // text from another application
        QCOMPARE(f.tagOf('c'), std::nullopt);
        // One copy serves the beginning and the end of the drag, as it was before the drop tagged
        // the item.
        const ClipboardItem c = f.row('c');
        f.rowActions.dragBegan(c);
        QVERIFY(drop());
        QCOMPARE(f.tagOf('c'), std::optional<Uuid>(work.id));
        f.rowActions.dragEnded(true, c);
        f.executor.runMain();
        // The drag ended on a chip, so the item stays in the history, and the state no longer
        // names it as being dragged.
        QVERIFY(f.trashedAfterDrag.empty());
        QCOMPARE(f.store.items.get().size(), std::size_t(5));
        QCOMPARE(f.model.state().draggingID, std::nullopt);
    }
};

TANDLE_QTEST_MAIN(PopoverTagsTest);
#include "PopoverTagsTest.moc"

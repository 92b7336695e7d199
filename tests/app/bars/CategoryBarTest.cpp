/*
 * Drives the category bar of the popover over a real store and model and checks what a user would
 * see: tab texts and counts, capsule colours, drops on the Tags tab and the application filter
 * with its menu. A typical case changes the store or the model, lets the executor deliver the
 * queued work, refreshes the bar and then reads its widgets. Cases about large histories lower a
 * store limit instead of adding thousands of rows, and use the gap between delivering queued work
 * and draining all of it to look at the bar while figures are still missing.
 */
#include "tandle/popover/CategoryBar.h"
#include "app/rows/RowFixture.h"
#include "core/store/HistoryStore.h"
#include "support/DrawnArrow.h"
#include "support/QtTestRegistry.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

using namespace tandle;
using namespace tandle::test;

namespace {

// The bar over the real store and model; rows "note a" to "note e" come from "Editor".
struct BarFixture : RowFixture {
    // One entry for each call of the prompt callback, holding the labels of the items it was
    // given. An empty vector therefore means that no prompt was asked for.
    std::vector<std::vector<std::string>> prompts;
    // The callback captures the fixture's address, so a fixture must not be copied or moved. The
    // bar comes after `prompts` and the base class, so what it refers to exists before it and
    // outlives it.
    CategoryBar bar{CategoryBarServices{rowActions,
                                        {},
                                        [this](const std::vector<ClipboardItem>& items) {
                                            std::vector<std::string> labels;
                                            for (const ClipboardItem& i : items)
                                                labels.push_back(labelOf(i));
                                            prompts.push_back(labels);
                                        },
                                        [] { return MenuEntries{}; },
                                        {}}};

    QString tabText(ItemCategory category) { return bar.tab(category)->text(); }
    // The queued work runs first, so that the refresh reads its results; the other way round the
    // tabs would show the state before the change.
    void settle() {
        executor.runMain();
        bar.refresh();
    }
    // The tag is returned by the store at once, but the queued work has to run before a test
    // relies on the tag being listed.
    CustomTag tag(const std::string& name) {
        CustomTag made = store.createTag(name);
        executor.runMain();
        return made;
    }
    // Sets only the dragged id, as the model holds it during a drag. It does not go through
    // `dragBegan`, so tests about the end of a drag call the row actions themselves.
    void drag(char c) {
        const Uuid id = row(c).id;
        model.update([&](PopoverState& s) { s.draggingID = id; });
    }
    // Looks the row up again on each call, so it shows the tag as stored now and not that of an
    // item copied earlier; an untagged row gives nullopt.
    std::optional<Uuid> tagOf(char c) { return row(c).folderID; }
};

} // namespace

// Qt Test runs each private slot as a case, except that a slot ending in `_data` supplies the rows
// for the slot of the same name. Each case builds its own fixture, so nothing carries over from
// one to the next.
class CategoryBarTest : public QObject {
    Q_OBJECT

private slots:
    // A change of category does not snap: the newly chosen capsule starts from its old colour and
    // springs to the selected fill, while the state itself changes at once.
    void choosingACategorySpringsTheCapsuleColours() {
        BarFixture f;
        f.bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.bar));
        QToolButton* images = f.bar.tab(ItemCategory::images);
        // Samples the middle column just below the top edge, where the capsule's fill shows and
        // not the text in its middle.
        const auto fill = [](QToolButton* tab) {
            return tab->grab().toImage().pixelColor(tab->width() / 2, 2);
        };
        const QColor unselected = fill(images);
        const QColor selected = fill(f.bar.tab(ItemCategory::all));
        // If both fills were alike, the comparisons below would pass without any animation.
        QVERIFY(selected != unselected);
        f.bar.selectCategory(ItemCategory::images);
        f.settle();
        QCOMPARE(f.model.state().selectedCategory, ItemCategory::images);
        // Compared once, straight after the refresh: a capsule that snapped would already have the
        // selected fill here. The next line keeps running the event loop until the spring arrives
        // or the wait times out.
        QCOMPARE(fill(images), unselected);
        QTRY_COMPARE(fill(images), selected);
        // Going back springs it back to where it started.
        f.bar.selectCategory(ItemCategory::all);
        f.settle();
        QCOMPARE(fill(images), selected);
        QTRY_COMPARE(fill(images), unselected);
    }

    // Only the selected tab shows its count, in a smaller bold font beside its glyph.
    void selectedTabShowsItsCountInNinePixelBold() {
        BarFixture f;
        QToolButton* all = f.bar.tab(ItemCategory::all);
        QFont label;
        label.setPixelSize(10);
        label.setWeight(QFont::DemiBold);
        QFont count;
        count.setPixelSize(9);
        count.setWeight(QFont::Bold);
        // The fixed part is 2 * 7.5 + 3.5 = 18.5 pixels, to which the widths of "All" and "5" in
        // their own fonts are added. The sum is rounded once, at the end, since rounding each part
        // could be a pixel off.
        const double expected = 2 * 7.5 + QFontMetricsF(label).horizontalAdvance("All") + 3.5 +
                                QFontMetricsF(count).horizontalAdvance("5");
        QCOMPARE(all->text(), QStringLiteral("All 5"));
        QCOMPARE(all->sizeHint().width(), qRound(expected));
        QCOMPARE(f.bar.tab(ItemCategory::images)->text(), QString());
    }

    // The rows sit on both sides of the limit: 99 is still written out, 100 is the first to become
    // "99+".
    void countTextStopsAtNinetyNine_data() {
        QTest::addColumn<qint64>("count");
        QTest::addColumn<QString>("text");
        QTest::newRow("none") << qint64(0) << "0";
        QTest::newRow("99") << qint64(99) << "99";
        QTest::newRow("100") << qint64(100) << "99+";
        QTest::newRow("many") << qint64(12345) << "99+";
    }
    void countTextStopsAtNinetyNine() {
        QFETCH(qint64, count);
        QFETCH(QString, text);
        QCOMPARE(tabCountText(count), text);
    }

    // The count stops at the cap, so a large history reads the same "99+".
    void theSelectedTabReadsNinetyNinePlusFromAHundredItems() {
        BarFixture f;
        // The fixture's 5 rows and these 94 make 99, the last count shown in full. The texts
        // differ because a copy equal to an existing item would move that item up and add no row.
        for (int i = 0; i < 94; ++i)
            f.store.addText("заметка " + std::to_string(i), std::nullopt, std::nullopt);
        f.settle();
        QCOMPARE(f.tabText(ItemCategory::all), QStringLiteral("All 99"));
        f.store.addText("😀 100", std::nullopt, std::nullopt);
        f.settle();
        QCOMPARE(f.tabText(ItemCategory::all), QStringLiteral("All 99+"));
        // Brings the history to 250 items, far past the limit, and the text must not change any
        // more.
        for (int i = 0; i < 150; ++i)
            f.store.addText("עוד " + std::to_string(i), std::nullopt, std::nullopt);
        f.settle();
        QCOMPARE(f.tabText(ItemCategory::all), QStringLiteral("All 99+"));
    }

    // A copy the history file has not taken yet (the disk is full) is listed, and counted.
    void allCountsWhatTheListHoldsWithCopiesKeptForTheFile() {
        BarFixture f;
        f.executor.drain(); // the five copies of the fixture are written first
        // Set only after the drain, so the five earlier rows are in the file and just the long
        // copy finds no room. It stays as the one pending write, while the list holds 5 + 1 = 6.
        f.store.setPageLimit(1);
        f.store.addText("kept for the file · " + std::string(20'000, 'k'), std::nullopt,
                        std::nullopt);
        f.settle();
        QCOMPARE(f.store.pendingWriteCount(), std::size_t{1});
        QCOMPARE(f.store.items.get().size(), std::size_t{6});
        QCOMPARE(f.tabText(ItemCategory::all), QStringLiteral("All 6"));
    }

    // The All tab keeps its word when it loses the selection and drops the number; the Favorites
    // tab has no word, so it goes from an empty text to the bare count.
    void onlyTheSelectedTabShowsItsCount() {
        BarFixture f;
        QCOMPARE(f.tabText(ItemCategory::all), QStringLiteral("All 5"));
        QCOMPARE(f.tabText(ItemCategory::favorites), QString());
        f.store.toggleFavorite(f.row('b'));
        f.store.toggleFavorite(f.row('d'));
        f.executor.runMain();
        // A real click, not `selectCategory`, so that the connection from the button to the model
        // is covered too.
        QTest::mouseClick(f.bar.tab(ItemCategory::favorites), Qt::LeftButton);
        f.settle();
        QCOMPARE(f.model.state().selectedCategory, ItemCategory::favorites);
        QCOMPARE(f.tabText(ItemCategory::favorites), QStringLiteral("2"));
        QCOMPARE(f.tabText(ItemCategory::all), QStringLiteral("All"));
        QCOMPARE(f.bar.tab(ItemCategory::tags)->toolTip(), QStringLiteral("Tags"));
    }

    // Without a chosen tag the count takes in every tagged row, here 2 + 1 = 3; with "Work" chosen
    // it falls to that tag's 2.
    void theTagsTabCountsTheChosenTagOnly() {
        BarFixture f;
        const CustomTag work = f.tag("Work");
        const CustomTag home = f.tag("家");
        f.store.setItemTag(f.row('a'), work.id);
        f.store.setItemTag(f.row('b'), work.id);
        f.store.setItemTag(f.row('c'), home.id);
        f.executor.runMain();
        f.bar.selectCategory(ItemCategory::tags);
        f.settle();
        QCOMPARE(f.tabText(ItemCategory::tags), QStringLiteral("3"));
        f.model.update([&](PopoverState& s) { s.selectedTagID = work.id; });
        f.settle();
        QCOMPARE(f.tabText(ItemCategory::tags), QStringLiteral("2"));
        // The search text and the application filter leave the counts alone.
        f.model.update([&](PopoverState& s) {
            // Both values would change the figure if they were applied: "note c" carries the other
            // tag and no row comes from this application, so either would give 0 and not 2.
            s.query = "note c";
            s.selectedAppBundleID = "org.example.none";
        });
        f.settle();
        QCOMPARE(f.tabText(ItemCategory::tags), QStringLiteral("2"));
    }

    // Clicking Tags while it is already selected must not lose the chosen tag. Leaving for another
    // tab clears it, so no hidden tag filter remains behind Favorites.
    void anotherTabClearsTheTagFilterAndTagsKeepsIt() {
        BarFixture f;
        const CustomTag work = f.tag("Work");
        f.model.update([&](PopoverState& s) {
            s.selectedCategory = ItemCategory::tags;
            s.selectedTagID = work.id;
        });
        QTest::mouseClick(f.bar.tab(ItemCategory::tags), Qt::LeftButton);
        QCOMPARE(f.model.state().selectedTagID, std::optional<Uuid>(work.id));
        QTest::mouseClick(f.bar.tab(ItemCategory::favorites), Qt::LeftButton);
        QCOMPARE(f.model.state().selectedCategory, ItemCategory::favorites);
        QCOMPARE(f.model.state().selectedTagID, std::nullopt);
    }

    // `filter` names the tag chosen in the model, or is empty for none. `outcome` is either the
    // word "prompt" or the name of the tag the row should get: a chosen tag wins, a single tag
    // needs no choice, and anything else has to ask.
    void dropOnTheTagsTabTagsTheDraggedRow_data() {
        QTest::addColumn<QStringList>("tags");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("outcome");
        QTest::newRow("no tag: prompt") << QStringList{} << ""
                                        << "prompt";
        QTest::newRow("one tag: at once") << QStringList{"Work"} << ""
                                          << "Work";
        QTest::newRow("several, filtered") << QStringList{"Work", "Home"} << "Home"
                                           << "Home";
        QTest::newRow("several, no filter") << QStringList{"Work", "Home"} << ""
                                            << "prompt";
    }
    void dropOnTheTagsTabTagsTheDraggedRow() {
        QFETCH(QStringList, tags);
        QFETCH(QString, filter);
        QFETCH(QString, outcome);
        BarFixture f;
        // Turns the tag names of the data rows into the ids made for this fixture.
        std::map<QString, Uuid> ids;
        for (const QString& name : tags)
            ids[name] = f.tag(name.toStdString()).id;
        if (!filter.isEmpty())
            f.model.update([&](PopoverState& s) { s.selectedTagID = ids.at(filter); });
        f.drag('c');
        // The drop counts as accepted in both outcomes, also when it only leads to a prompt. The
        // bar's own callback is passed in, so a prompt ends up in `prompts`.
        QVERIFY(dropOnTagsTab(f.rowActions, f.bar.services().promptNewTag));
        f.executor.runMain();
        if (outcome == "prompt") {
            QCOMPARE(f.prompts, (std::vector<std::vector<std::string>>{{"note c"}}));
            // The fixture's callback only records the items, so a row that has been asked about
            // stays untagged.
            QCOMPARE(f.tagOf('c'), std::nullopt);
        } else {
            QVERIFY(f.prompts.empty());
            QCOMPARE(f.tagOf('c'), std::optional<Uuid>(ids.at(outcome)));
        }
    }

    // Refused in two situations: no row is being dragged, or the dragged id belongs to no row.
    // With one tag present, a drop that was let through would tag at once, so the return value is
    // what tells.
    void aDropFromOutsideThePopoverIsRefused() {
        BarFixture f;
        f.tag("Work");
        QVERIFY(!dropOnTagsTab(f.rowActions, f.bar.services().promptNewTag));
        // A freshly generated id, which matches none of the fixture's rows.
        f.model.update([](PopoverState& s) { s.draggingID = Uuid::generate(); });
        QVERIFY(!dropOnTagsTab(f.rowActions, f.bar.services().promptNewTag));
        QVERIFY(f.prompts.empty());
        QVERIFY(!f.bar.tab(ItemCategory::all)->acceptDrops());
        QVERIFY(f.bar.tab(ItemCategory::tags)->acceptDrops());
    }

    void aRowTaggedByDropIsNotDeletedAsIfPastedOut() {
        BarFixture f;
        f.defaults->set("deleteScreenshotAfterPaste", true);
        const CustomTag work = f.tag("Work");
        // A copy taken before the drop. It is passed to each drag call below, while `tagOf` reads
        // the stored row afresh.
        const ClipboardItem c = f.row('c');
        f.rowActions.dragBegan(c);
        QVERIFY(dropOnTagsTab(f.rowActions, f.bar.services().promptNewTag));
        // `true` reports that the drop was accepted, which is also what another application taking
        // the row would report. The drop on the tab just before is what keeps the row from being
        // treated as pasted out.
        f.rowActions.dragEnded(true, c);
        f.executor.runMain();
        QVERIFY(f.trashedAfterDrag.empty());
        QCOMPARE(f.model.state().draggingID, std::nullopt);
        QCOMPARE(f.tagOf('c'), std::optional<Uuid>(work.id));
        // The next drag that leaves the app counts again.
        f.rowActions.dragBegan(c);
        // The same two calls without a drop on the tab in between do list the row, so the
        // exemption lasts for one drag only.
        f.rowActions.dragEnded(true, c);
        QCOMPARE(f.trashedAfterDrag, std::vector<std::string>{"note c"});
    }

    void theAppFilterListsApplicationsByNameWhateverTheirCase() {
        BarFixture f;
        f.addText("one", std::string("org.zeta"), std::string("zeta"));
        f.addText("two", std::string("org.alpha"), std::string("Alpha"));
        f.addText("three", std::string("org.alpha"), std::string("Alpha"));
        f.addText("four", std::string("org.beta"), std::string("beta"));
        // A row with an empty bundle id has nothing to filter by, so "Nameless" appears in neither
        // the list nor the menu.
        f.addText("five", std::string(""), std::string("Nameless"));
        const std::vector<AppFilterItem> items = appFilterItems(f.store);
        QStringList names;
        for (const AppFilterItem& item : items)
            names << QString::fromStdString(item.name) + QString::number(item.count);
        // Sorting by bytes would put "Editor" before "beta", as capitals come first; ignoring case
        // gives Alpha, beta, Editor, zeta. The two rows of "org.alpha" share one entry with the
        // count 2.
        QCOMPARE(names, (QStringList{"Alpha2", "beta1", "Editor5", "zeta1"}));
        const MenuEntries menu = appFilterMenu(f.model, items);
        QCOMPARE(menuTitles(menu), (std::vector<QString>{"All Apps", "—", "Alpha (2)", "beta (1)",
                                                         "Editor (5)", "zeta (1)"}));
        // Choosing an application sets only that filter; the category stays as it was.
        findMenuEntry(menu, "beta (1)")->action();
        QCOMPARE(f.model.state().selectedAppBundleID, std::optional<std::string>("org.beta"));
        QCOMPARE(f.model.state().selectedCategory, ItemCategory::all);
        f.settle();
        QCOMPARE(f.bar.appFilterButton()->text(), QStringLiteral("beta ▾"));
        // The entry resets the filter to nullopt. The menu was built before the filter was set,
        // and its actions still work on the live model.
        findMenuEntry(menu, "All Apps")->action();
        f.settle();
        QCOMPARE(f.model.state().selectedAppBundleID, std::nullopt);
        QCOMPARE(f.bar.appFilterButton()->text(), QStringLiteral("All Apps ▾"));
    }

    // The filter's button shows its whole title and, clear of its last letter, the arrow of its
    // menu: for the short title, a long name and a right-to-left one.
    void theAppFilterShowsItsTitleAndArrowApart_data() {
        QTest::addColumn<QString>("app");
        // A null string stands for no filter, in which case the title is "All Apps".
        QTest::newRow("all apps") << QString();
        QTest::newRow("short name") << "Qt";
        QTest::newRow("long name") << "Visual Studio Code Insiders";
        QTest::newRow("right to left") << "עברית";
    }
    void theAppFilterShowsItsTitleAndArrowApart() {
        QFETCH(QString, app);
        BarFixture f;
        if (!app.isEmpty()) {
            f.addText("from the app", std::string("org.app"), app.toStdString());
            f.model.update([](PopoverState& s) { s.selectedAppBundleID = "org.app"; });
        }
        f.settle();
        // Gives the bar the size it asks for, so the button's width is the one its own layout
        // wants.
        f.bar.resize(f.bar.sizeHint());
        f.bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.bar));
        QToolButton* button = f.bar.appFilterButton();
        const QString title = app.isEmpty() ? QStringLiteral("All Apps") : app;
        // Checks that the title is contained and not that it is the whole text, since the arrow
        // follows it.
        QVERIFY2(button->text().contains(title), qPrintable(button->text()));
        QVERIFY(button->text().endsWith(QStringLiteral(" ▾")));
        QVERIFY(button->width() >= QFontMetrics(button->font()).horizontalAdvance(button->text()));

        // An empty result means that the arrow is clear of the text; otherwise it describes the
        // problem and becomes the failure message.
        const QString wrong = arrowStandsApart(*button);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    }

    // At a large history just opened, the applications are grouped apart: the menu opened
    // before they are known lists none (never a figure of 0 or of the queue alone), and takes
    // them, open, once they are in.
    void theOpenMenuTakesTheApplicationsGroupedApartOnceIn() {
        BarFixture f;
        // The rows in the file, which counts more than one row apart.
        f.executor.drain();
        f.store.setCountedAtOnceRows(1);
        // Not drained afterwards, only delivered to the main side, so the grouping is still
        // outstanding when the menu opens.
        f.store.addText("from the mail", std::string("org.mail"), std::string("Mail"));
        f.executor.runMain();
        f.bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.bar));
        QMenu* menu = f.bar.appFilterButton()->menu();
        // `popup` returns at once, unlike a click on the button, so the open menu can be read in
        // plain sequence here.
        menu->popup(f.bar.mapToGlobal(QPoint(0, f.bar.height())));
        QVERIFY(menu->isVisible());
        const auto titles = [menu] {
            QStringList shown;
            for (QAction* action : menu->actions())
                if (!action->isSeparator())
                    shown << action->text();
            return shown;
        };
        QCOMPARE(titles(), QStringList{"All Apps"});
        // Finishes the grouping while the menu is open. The same menu must now list the five
        // fixture rows and the one from Mail, without being opened again.
        f.executor.drain();
        QCOMPARE(titles(), (QStringList{"All Apps", "Editor (5)", "Mail (1)"}));
        menu->hide();
    }

    // The menu of a large history opens before its applications are counted, small, where a
    // small menu goes; they land while it is open. Placed again, it stays on the screen with
    // every entry in reach, wherever its button is; a few entries leave it where it opened.
    void theOpenMenuStaysOnTheScreenAsItsApplicationsLand_data() {
        // 0 asks for a number worked out from the screen, enough to overflow one column.
        QTest::addColumn<int>("applications");
        QTest::addColumn<bool>("barAtTheBottom");
        QTest::newRow("many, button at the top") << 0 << false;
        QTest::newRow("many, button at the bottom") << 0 << true;
        QTest::newRow("three: it stays") << 3 << false;
    }
    void theOpenMenuStaysOnTheScreenAsItsApplicationsLand() {
        QFETCH(int, applications);
        QFETCH(bool, barAtTheBottom);
        // The part of the screen left for windows. The many-entries rows take a eighth of its
        // height as their count: 1,000 pixels give 125 entries, which overflow one column once an
        // entry is taller than 8 pixels.
        const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
        // None given: more than one column holds on this screen.
        if (applications == 0)
            applications = room.height() / 8;
        BarFixture f;
        // Each row has a bundle id of its own, so each one becomes a separate entry.
        for (int i = 0; i < applications; ++i)
            f.addText("from app " + std::to_string(i), "org.app" + std::to_string(i),
                      "App " + std::to_string(i));
        f.executor.drain();
        // As at 50,000 rows and more: the applications are counted apart.
        f.store.setCountedAtOnceRows(1);
        // Belongs to an application already present, so it adds a row to the history but no entry
        // to the menu.
        f.addText("one more", std::string("org.app0"), std::string("App 0"));
        f.bar.resize(f.bar.sizeHint());
        f.bar.move(room.left() + 20,
                   barAtTheBottom ? room.bottom() - f.bar.height() - 10 : room.top() + 10);
        f.bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.bar));

        QToolButton* button = f.bar.appFilterButton();
        QMenu* menu = button->menu();
        // Stays at -1 if the timer's function never runs, which then fails the check for 1 below.
        int entriesAtOpening = -1;
        QRect opened;
        QStringList outside;
        int entries = 0;
        // The button opens its menu in a loop of its own, until the menu closes.
        QTimer::singleShot(0, menu, [&] {
            // Runs inside the menu's own loop, as the timer is set before the click and the click
            // does not return until the menu closes. Everything about the open menu has to be read
            // here, and the opening size and place before the drain changes them.
            entriesAtOpening = int(menu->actions().size());
            opened = menu->geometry();
            f.executor.drain();
            for (QAction* action : menu->actions()) {
                if (action->isSeparator())
                    continue;
                ++entries;
                // `actionGeometry` is relative to the menu, so it is moved by the menu's position
                // before it is compared with the screen.
                const QRect place = menu->actionGeometry(action).translated(menu->pos());
                if (!room.contains(place))
                    outside << action->text();
            }
            // Ends the menu's loop; without it the click below would never return.
            menu->close();
        });
        QTest::mouseClick(button, Qt::LeftButton);
        // Only "All Apps" at opening, with no separator, which would count as an action too.
        QCOMPARE(entriesAtOpening, 1);
        // For three applications this is 3 + 2 = 5; separators are skipped in the count.
        QCOMPARE(entries, applications + 2); // "All Apps", the fixture's "Editor" and the others
        QVERIFY2(outside.isEmpty(),
                 qPrintable(QStringLiteral("%1 of %2 entries off the screen, first \"%3\"")
                                .arg(outside.size())
                                .arg(entries)
                                .arg(outside.value(0))));
        QVERIFY2(room.contains(menu->geometry()),
                 qPrintable(QStringLiteral("the menu at %1,%2 %3×%4")
                                .arg(menu->x())
                                .arg(menu->y())
                                .arg(menu->width())
                                .arg(menu->height())));
        // Three entries fit below the button, so the menu may grow but its top left corner must
        // not move.
        if (applications == 3)
            QCOMPARE(menu->pos(), opened.topLeft());
    }

    // With no applications the menu has neither entries nor a separator beneath "All Apps". An id
    // that is not in the list falls back to the same title, so a filter never shows a raw bundle
    // id.
    void aFilterWhoseAppHasGoneIsTitledAllApps() {
        BarFixture f;
        QCOMPARE(menuTitles(appFilterMenu(f.model, {})), std::vector<QString>{"All Apps"});
        QCOMPARE(appFilterTitle({}, std::string("org.gone")), QStringLiteral("All Apps"));
        QCOMPARE(appFilterTitle({{"org.x", "עברית", 1}}, std::string("org.x")),
                 QStringLiteral("עברית"));
    }
};

TANDLE_QTEST_MAIN(CategoryBarTest);
#include "CategoryBarTest.moc"

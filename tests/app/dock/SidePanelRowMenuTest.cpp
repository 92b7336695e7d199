/*
 * Builds the row menu for items of different kinds, compares its titles and runs its entries to
 * see what they do to the store and the log. titles flattens a menu into one string, and run finds
 * an entry by title and calls its action. A menu describes the item it was built from, so the
 * tests fetch the row again and build a new menu after a change. Draining the executor in between
 * lets queued work finish before the result is read.
 */
#include "DockFixture.h"
#include "support/QtTestRegistry.h"

#include "core/store/HistoryStore.h"
#include "tandle/dock/SidePanelRowMenu.h"

#include <QTest>

#include <fstream>

using namespace tandle;
using tandle::test::DockFixture;

namespace {

// Joins the titles of one level with " | ", and separators appear as "—", so a single comparison
// covers the entries, their order and their grouping. Submenu titles aren't included.
QString titles(const MenuEntries& entries) {
    QStringList out;
    for (const QString& title : menuTitles(entries))
        out << title;
    return out.join(" | ");
}

// Returns void because QVERIFY2 leaves the function with a plain return when it fails. The check
// comes before the call, so a title that isn't found is reported by name instead of being
// dereferenced.
void run(const MenuEntries& entries, const QString& title) {
    const MenuEntry* entry = findMenuEntry(entries, title);
    QVERIFY2(entry && entry->action, qPrintable(title));
    entry->action();
}

} // namespace

// The row menu of the dock, per kind of item, acting on the row's item through the real store.
class SidePanelRowMenuTest : public QObject {
    Q_OBJECT

private slots:
    void entriesPerKind() {
        DockFixture f("a");
        f.addTexts({"see https://example.org/page", "", "مرحبا 👋"});
        f.addImage(std::nullopt);
        const std::filesystem::path file = f.dir / "report.pdf";
        std::ofstream(file) << "pdf";
        f.store.addFile(file, std::string("org.example.files"), std::string("Files"));
        f.executor.drain();
        // Returns a copy of the first item of that kind, or a default item if there is none.
        const auto byKind = [&](ItemKind kind) {
            for (const ClipboardItem& item : f.store.items.get())
                if (item.kind == kind)
                    return item;
            return ClipboardItem{};
        };
        // The part shared by all the kinds checked here. Entries for a link or an image go between
        // it and Delete, in a group of their own.
        const QString common = "Quick Look | — | Favorite Item | Add Tag";
        QCOMPARE(titles(sidePanelRowMenu(f.row('a'), f.model)), common + " | — | Delete");
        QCOMPARE(titles(sidePanelRowMenu(f.itemWithText("مرحبا 👋"), f.model)),
                 common + " | — | Delete");
        // The entry for a link shows only the host, without the scheme, the path or the words
        // around it.
        QCOMPARE(titles(sidePanelRowMenu(f.itemWithText("see https://example.org/page"), f.model)),
                 common + " | — | example.org | — | Delete");
        QCOMPARE(titles(sidePanelRowMenu(byKind(ItemKind::image), f.model)),
                 common + " | — | Annotate Image… | — | Delete");
        QCOMPARE(titles(sidePanelRowMenu(byKind(ItemKind::file), f.model)),
                 common + " | — | Delete");
        const MenuEntries link =
            sidePanelRowMenu(f.itemWithText("see https://example.org/page"), f.model);
        QCOMPARE(findMenuEntry(link, "example.org")->symbol, QString("link"));
        QVERIFY(findMenuEntry(link, "Delete")->destructive);
    }

    void entriesActOnTheRowsItemNotTheSelection() {
        DockFixture f("ab");
        f.select(1);
        f.model.update([](SidePanelState& s) { s.isSelecting = true; });
        run(sidePanelRowMenu(f.row('a'), f.model), "Favorite Item");
        QVERIFY(f.store.item(f.row('a').id)->isFavorite);
        // The row is fetched again, since the title follows the item's current state and a menu
        // built earlier would still offer "Favorite Item".
        QCOMPARE(titles(sidePanelRowMenu(f.row('a'), f.model)).contains("Unfavorite Item"), true);
        run(sidePanelRowMenu(f.row('a'), f.model), "Quick Look");
        // The log has this one entry, so marking the favourite before it logged nothing.
        QCOMPARE(f.logText(), QString("preview note a"));
        run(sidePanelRowMenu(f.row('b'), f.model), "Delete");
        f.executor.drain();
        QCOMPARE(f.listed(), QString("a"));
        // The index stays at 1 although one row is left, and selection mode stays on: deleting
        // from the menu leaves the selection state as it was.
        QCOMPARE(f.state().selectedIndex, 1);
        QVERIFY(f.state().isSelecting);
    }

    // The panels hide first, the dock with them, whether or not the picture then loads.
    void annotateFromTheMenu_data() {
        QTest::addColumn<bool>("readable");
        QTest::addColumn<QString>("log");
        QTest::newRow("picture loads") << true << QString("hide; annotate ?");
        QTest::newRow("picture unreadable") << false << QString("hide");
    }
    void annotateFromTheMenu() {
        QFETCH(bool, readable);
        QFETCH(QString, log);
        DockFixture f("a");
        // Without the assignment below, services.picture keeps its initial value, which is the
        // unreadable case of the table.
        const ClipboardItem image = f.addImage(std::nullopt);
        if (readable)
            f.services.picture = QImage(2, 2, QImage::Format_RGB32);
        f.services.log.clear();
        // The picture is dealt with in queued work, so the log is complete only after the drain.
        // "hide" comes first in both cases, and "annotate" follows only when there is a picture.
        run(sidePanelRowMenu(image, f.model), "Annotate Image…");
        f.executor.drain();
        QCOMPARE(f.logText(), log);
    }

    void directActionFromTheMenu() {
        DockFixture f("a");
        f.addTexts({"https://例え.jp/パス"});
        // Kept in a local because the pointer taken in the loop refers to an entry inside it.
        const MenuEntries menu = sidePanelRowMenu(f.itemWithText("https://例え.jp/パス"), f.model);
        const MenuEntry* action = nullptr;
        // The entry is found by its symbol, so the test doesn't depend on how the non-ASCII host
        // is spelled in the title.
        for (const MenuEntry& entry : menu)
            if (entry.symbol == "link")
                action = &entry;
        QVERIFY(action);
        action->action();
        // Only the action: the dock stays on screen.
        QVERIFY2(f.logText().startsWith("perform ") && !f.logText().contains("hide"),
                 qPrintable(f.logText()));
    }

    void tagSubmenu() {
        DockFixture f("a");
        // With no tags created yet the entry is still there, but its submenu is empty.
        QVERIFY(findMenuEntry(sidePanelRowMenu(f.row('a'), f.model), "Add Tag")->children.empty());
        const CustomTag work = f.store.createTag("Work");
        const CustomTag home = f.store.createTag("בית");
        // Tags are listed in the order they were created, and "Remove Tag" is absent as long as
        // the item has no tag.
        QCOMPARE(titles(sidePanelTagSubmenu(f.row('a'), f.model)), QString("Work | בית"));
        run(sidePanelTagSubmenu(f.row('a'), f.model), "בית");
        f.executor.drain();
        QCOMPARE(f.row('a').folderID, std::optional(home.id));

        // The menu has to outlive the pointer into it that is used in the checks below.
        const MenuEntries tagged = sidePanelRowMenu(f.row('a'), f.model);
        const MenuEntry* change = findMenuEntry(tagged, "Change Tag");
        QVERIFY(change);
        QCOMPARE(titles(change->children), QString("Work | בית | — | Remove Tag"));
        QVERIFY(!change->children[0].checked);
        QVERIFY(change->children[1].checked);
        QCOMPARE(change->children[1].symbol, QString("checkmark"));

        // Choosing another tag replaces the first one: an item holds a single folderID, so there
        // is nothing to remove beforehand.
        run(sidePanelTagSubmenu(f.row('a'), f.model), "Work");
        f.executor.drain();
        QCOMPARE(f.row('a').folderID, std::optional(work.id));
        // Its own tag again clears it.
        run(sidePanelTagSubmenu(f.row('a'), f.model), "Work");
        f.executor.drain();
        QCOMPARE(f.row('a').folderID, std::nullopt);
        // The tag is set once more because "Remove Tag" is offered only for a tagged item, and the
        // step before has just cleared it.
        run(sidePanelTagSubmenu(f.row('a'), f.model), "בית");
        f.executor.drain();
        run(sidePanelTagSubmenu(f.row('a'), f.model), "Remove Tag");
        f.executor.drain();
        QCOMPARE(f.row('a').folderID, std::nullopt);
    }
};

// The .moc include that follows is needed because the Q_OBJECT class is defined in this .cpp and
// not in a header.
TANDLE_QTEST_MAIN(SidePanelRowMenuTest);
#include "SidePanelRowMenuTest.moc"

/*
 * Builds a row's context menu and its ellipsis menu for items in a test history, compares their
 * titles in order, and runs entries to see what they do. Each test starts from its own RowFixture,
 * so deleting or clearing in one can't affect another. The path is the same throughout: take an
 * item, build the menu, find an entry by title, call its action, then read the log or the store.
 * Items are copies, so after an action changes one it has to be read from the store again and the
 * menu rebuilt.
 */
#include "tandle/popover/RowContextMenu.h"
#include "RowFixture.h"
#include "support/QtTestRegistry.h"

#include <QTest>

using namespace tandle;
using namespace tandle::test;

namespace {

// Joins the top level only, with separators showing as dashes, so one comparison covers both order
// and grouping. A submenu appears just as its own title.
QString titles(const MenuEntries& menu) {
    QStringList out;
    for (const QString& title : menuTitles(menu))
        out << title;
    return out.join(" | ");
}

} // namespace

class RowContextMenuTest : public QObject {
    Q_OBJECT

private slots:
    void contextMenuEntriesInOrderPerKind() {
        RowFixture f;
        // The link sits inside other words, yet it still brings both Open URL and a separate entry
        // named after its domain.
        const ClipboardItem link =
            f.addText("see https://example.org/page", "org.example.web", "Web");
        QCOMPARE(
            titles(rowContextMenu(link, f.rowActions)),
            QStringLiteral("Paste Item | Quick Look | — | Favorite Item | Add Tag | Open URL | "
                           "— | example.org | — | Edit Text… | Transform Text | — | "
                           "Clear Web history | Delete"));

        // An image has Annotate Image where text has the edit and transform entries.
        const ClipboardItem image = f.addImage(std::nullopt);
        QCOMPARE(titles(rowContextMenu(image, f.rowActions)),
                 QStringLiteral("Paste Item | Quick Look | — | Favorite Item | Add Tag | — | "
                                "Annotate Image… | — | Clear Shot history | Delete"));

        // A file has neither the text entries nor the image entry. The name in its Clear entry
        // comes from the source that addFile stores, "Files".
        const ClipboardItem file = f.addFile("/tmp/report.pdf");
        QCOMPARE(titles(rowContextMenu(file, f.rowActions)),
                 QStringLiteral("Paste Item | Quick Look | — | Favorite Item | Add Tag | — | "
                                "Clear Files history | Delete"));
    }

    void clearHistoryNeedsBothNameAndIdentifier_data() {
        QTest::addColumn<QString>("bundle");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("offered");
        QTest::newRow("both") << "org.example.web"
                              << "Web" << true;
        // An empty literal makes a QString that is empty but not null, while QString() in the next
        // row is null. The test body relies on that difference.
        QTest::newRow("empty name") << "org.example.web"
                                    << "" << false;
        QTest::newRow("no name") << "org.example.web" << QString() << false;
        // Clearing by a missing identifier would delete every item without a source.
        QTest::newRow("name without identifier") << QString() << "Web" << false;
    }
    void clearHistoryNeedsBothNameAndIdentifier() {
        QFETCH(QString, bundle);
        QFETCH(QString, name);
        QFETCH(bool, offered);
        RowFixture f;
        // Null columns stay unset and empty ones become a set but empty string, so "no name" and
        // "empty name" reach the menu as different items.
        std::optional<std::string> b, n;
        if (!bundle.isNull())
            b = bundle.toStdString();
        if (!name.isNull())
            n = name.toStdString();
        const ClipboardItem item = f.addText("plain words", b, n);
        const MenuEntries menu = rowContextMenu(item, f.rowActions);
        bool found = false;
        // Matches on the start of the title, so a Clear entry is noticed whatever name follows it,
        // even an empty one.
        for (const QString& title : menuTitles(menu))
            found |= title.startsWith(QStringLiteral("Clear "));
        QCOMPARE(found, offered);
        QCOMPARE(menuTitles(menu).back(), QStringLiteral("Delete"));
    }

    void favouriteEntryFlipsAfterChoosingIt() {
        RowFixture f;
        ClipboardItem item = f.row('a');
        const MenuEntries menu = rowContextMenu(item, f.rowActions);
        // The entry belongs to the menu, so the menu is kept in a variable for as long as the
        // pointer is used.
        const MenuEntry* entry = findMenuEntry(menu, "Favorite Item");
        QVERIFY(entry);
        QCOMPARE(entry->symbol, QStringLiteral("star"));
        QCOMPARE(entry->shortcut,
                 std::optional<KeyChord>(KeyChord::of(Qt::Key_P, KeyChord::command)));
        entry->action();
        // The action changes the stored item, not this copy. Without reading it again the second
        // menu would still offer "Favorite Item".
        item = *f.store.item(item.id);
        QVERIFY(item.isFavorite);
        const MenuEntries after = rowContextMenu(item, f.rowActions);
        const MenuEntry* flipped = findMenuEntry(after, "Unfavorite Item");
        QVERIFY(flipped);
        QCOMPARE(flipped->symbol, QStringLiteral("star.slash"));
    }

    void tagSubmenuTitleFollowsTheTag() {
        RowFixture f;
        ClipboardItem item = f.row('a');
        // The temporary menu lives until the end of this expression, which is long enough for a
        // null check but not for keeping the pointer.
        QVERIFY(findMenuEntry(rowContextMenu(item, f.rowActions), "Add Tag"));
        // Only the local copy gets the tag, which is enough because the menu title follows the
        // item passed in.
        item.folderID = f.store.createTag("Work").id;
        QVERIFY(findMenuEntry(rowContextMenu(item, f.rowActions), "Change Tag"));
    }

    void pasteItemCopiesHidesAndPastesLater() {
        RowFixture f;
        const MenuEntries menu = rowContextMenu(f.row('b'), f.rowActions);
        findMenuEntry(menu, "Paste Item")->action();
        // The paste waits until focus has had time to return to the other window. Without moving
        // the clock forward, the log would stop after the hide.
        f.executor.advance(test::RecordingServices::focusReturnSeconds);
        QCOMPARE(f.logText(), QStringLiteral("copy note b toast; hide reactivate; paste"));
    }

    void openURLAndDirectActionsHideWithoutReactivation() {
        RowFixture f;
        const ClipboardItem link = f.addText("https://example.org/x", "org.example.web", "Web");
        const MenuEntries menu = rowContextMenu(link, f.rowActions);
        findMenuEntry(menu, "Open URL")->action();
        findMenuEntry(menu, "example.org")->action();
        // Both entries hide the popover with a plain "hide", where pasting logs "hide reactivate".
        // Nothing is delayed here, so the executor needn't run.
        QCOMPARE(f.logText(), QStringLiteral("open https://example.org/x; hide; perform "
                                             "example.org; hide"));
    }

    void clearHistoryAsksAndOnlyClearDeletesEvenFavourites() {
        RowFixture f;
        f.addText("from web 1", "org.example.web", "Web");
        ClipboardItem web = f.addText("from web 2", "org.example.web", "Web");
        f.store.toggleFavorite(web);
        // Read again so that the menu is built from the item as a favourite, the case that has to
        // be cleared as well.
        web = *f.store.item(web.id);
        const MenuEntries menu = rowContextMenu(web, f.rowActions);
        const MenuEntry* clear = findMenuEntry(menu, "Clear Web history");
        QVERIFY(clear && clear->destructive && clear->symbol.isEmpty());

        // The reply is queued before the action because the action asks and acts in one go. The
        // number is the button's index: 0 clears and 1 cancels.
        f.dialogs.answerNext(1); // Cancel
        clear->action();
        QCOMPARE(f.store.countSource(std::string("org.example.web")), 2);
        // Refers into the list of asked dialogs, so everything about this alert is checked before
        // the second clear asks again.
        const Alert& alert = f.dialogs.asked.back();
        QCOMPARE(alert.message, QStringLiteral("Clear Web history?"));
        // The 2 counts the favourite too, so the question tells the user about every item that
        // will go.
        QCOMPARE(alert.informativeText,
                 QStringLiteral("2 items copied from Web will be deleted. This can't be undone."));
        QCOMPARE(alert.style, Alert::Style::warning);
        QCOMPARE(alert.buttons.size(), std::size_t(2));
        QVERIFY(alert.buttons[0].destructive && !alert.buttons[0].isDefault);
        QVERIFY(alert.buttons[1].isDefault); // Return cancels

        f.dialogs.answerNext(0); // Clear
        clear->action();
        QCOMPARE(f.store.countSource(std::string("org.example.web")), 0);
        // The fixture starts with five items, one for each letter of "edcba", and clearing another
        // source must leave them all.
        QCOMPARE(f.store.countSource(std::string("org.example.editor")), 5);
    }

    void deleteIsAlwaysLastWithCommandBackspace() {
        RowFixture f;
        const MenuEntries menu = rowContextMenu(f.row('c'), f.rowActions);
        QCOMPARE(menu.back().title, QStringLiteral("Delete"));
        QVERIFY(menu.back().destructive);
        QCOMPARE(menu.back().shortcut,
                 std::optional<KeyChord>(KeyChord::of(Qt::Key_Backspace, KeyChord::command)));
        menu.back().action();
        // The removal is finished by queued work, so the store is checked only after this has run.
        f.executor.runMain();
        QVERIFY(!f.store.item(f.row('c').id));
    }

    void ellipsisMenuEntriesPerKind() {
        RowFixture f;
        // Compared with the context menu, this one leaves out pasting, opening links and clearing
        // a source's history. The image and file below do have a source and still get no Clear
        // entry.
        QCOMPARE(titles(moreActionsMenu(f.row('a'), f.rowActions)),
                 QStringLiteral("Quick Look | — | Favorite Item | Add Tag | — | Edit Text… | "
                                "Transform Text | — | Delete"));
        const ClipboardItem image = f.addImage(std::nullopt);
        QCOMPARE(titles(moreActionsMenu(image, f.rowActions)),
                 QStringLiteral("Quick Look | — | Favorite Item | Add Tag | — | Annotate Image… | "
                                "— | Delete"));
        const ClipboardItem file = f.addFile("/tmp/a.txt");
        QCOMPARE(titles(moreActionsMenu(file, f.rowActions)),
                 QStringLiteral("Quick Look | — | Favorite Item | Add Tag | — | Delete"));
    }

    void quickLookTwiceOpensThenCloses() {
        RowFixture f;
        const MenuEntries menu = moreActionsMenu(f.row('a'), f.rowActions);
        findMenuEntry(menu, "Quick Look")->action();
        // The same menu is used twice, so whether the preview is open has to be looked up when the
        // entry runs, not when the menu is built.
        findMenuEntry(menu, "Quick Look")->action();
        QCOMPARE(f.logText(), QStringLiteral("preview note a; close preview"));
    }

    void transformSubmenuHoldsEveryTransformInOrder() {
        RowFixture f;
        const MenuEntries menu = rowContextMenu(f.row('a'), f.rowActions);
        const MenuEntry* submenu = findMenuEntry(menu, "Transform Text");
        QVERIFY(submenu);
        QCOMPARE(submenu->symbol, QStringLiteral("textformat"));
        QCOMPARE(
            titles(submenu->children),
            QStringLiteral("Clean Plain Text | — | Change Case | — | Format JSON | Minify JSON | "
                           "— | URL Encode | URL Decode"));
        // Change Case is a submenu within the submenu, so the list above shows only its title and
        // its own entries need a second check.
        QCOMPARE(titles(findMenuEntry(submenu->children, "Change Case")->children),
                 QStringLiteral("UPPERCASE | lowercase | Title Case | camelCase | kebab-case"));
    }

    void openURLIsLeftOutWhenTheLinkDoesNotParse() {
        // A bare item is enough, since openableURL looks at the item alone and needs no store.
        ClipboardItem item;
        item.kind = ItemKind::text;
        item.text = "no link here";
        QVERIFY(!openableURL(item));
        item.text = "go to https://example.org/a";
        QCOMPARE(openableURL(item), std::optional<std::string>("https://example.org/a"));
        // The text with the link is still set, so it is the kind that rules the item out.
        item.kind = ItemKind::file;
        QVERIFY(!openableURL(item));
    }
};

TANDLE_QTEST_MAIN(RowContextMenuTest);
#include "RowContextMenuTest.moc"

/*
 * Checks the context menu that the compact list's model builds for a row: which titles a text,
 * image, file or link gets, and what running an entry does. A test builds a fresh CompactFixture,
 * asks f.model.rowMenu() for the entries and, to act, finds one by title and calls its action.
 * Results are read from the fixture's store, its dialogs or its service log, which lists calls in
 * order joined by "; ". Answers to an alert are queued before the entry that raises it, and queued
 * store work is drained before the items are compared. Menus are rebuilt after an item changes,
 * because titles and actions depend on its state.
 */
#include "CompactFixture.h"
#include "support/QtTestRegistry.h"

#include <QTest>

#include <fstream>

using namespace tandle;
using tandle::test::CompactFixture;

namespace {

// Copies the titles into a QStringList so a whole menu can be compared with a literal list, and so
// contains() and mid() can be used on it. Dividers show up as "—", so the expected lists also pin
// the grouping.
QStringList titles(const MenuEntries& menu) {
    QStringList out;
    for (const QString& title : menuTitles(menu))
        out << title;
    return out;
}

// Looks the entry up by its exact title, ellipsis included, and runs it. Entries inside a submenu
// are found from the top menu too, as with "Work" below. A failed QVERIFY2 returns from this
// helper only: the missing entry is not called, but the calling test carries on.
void run(const MenuEntries& menu, const QString& title) {
    const MenuEntry* entry = findMenuEntry(menu, title);
    QVERIFY2(entry && entry->action, qPrintable("no entry " + title));
    entry->action();
}

// Returns a copy of the item just added. It relies on the store listing the newest item first,
// hence front(), and on the drain to finish the add before the list is read. Passing nullopt for
// app leaves out the application's name while the identifier is still given.
ClipboardItem addText(CompactFixture& f, const std::string& text,
                      std::optional<std::string> app = std::string("Editor")) {
    f.clock.advance(1);
    f.store.addText(text, std::string("org.example.editor"), std::move(app));
    f.executor.drain();
    return f.store.items.get().front();
}

} // namespace

// The row's context menu per kind of item, its tag submenu and prompt, the link entries, the
// clear-history alert and the actions behind the entries.
class CompactRowMenuTest : public QObject {
    Q_OBJECT

private slots:
    void entriesPerKind() {
        CompactFixture f;
        QCOMPARE(
            titles(f.model.rowMenu(f.row('a'))),
            QStringList({"Paste Item", "Quick Look", "—", "Favorite Item", "Add Tag", "—",
                         "Edit Text…", "Transform Text", "—", "Clear Editor history", "Delete"}));

        const ClipboardItem image = f.addImage(std::string("/tmp/shot.png"));
        QCOMPARE(titles(f.model.rowMenu(image)),
                 QStringList({"Paste Item", "Quick Look", "—", "Favorite Item", "Add Tag", "—",
                              "Annotate Image…", "—", "Clear Shot history", "Delete"}));

        const auto path = f.dir / "report.pdf";
        // The temporary stream closes at the end of this statement, so the content is on disk
        // before the store is given the path.
        std::ofstream(path) << "pdf";
        f.store.addFile(path, std::nullopt, std::nullopt);
        f.executor.drain();
        const ClipboardItem file = f.store.items.get().front();
        // With no application given there is no "Clear … history" entry, and a file gets neither
        // the text entries nor the image one.
        QCOMPARE(titles(f.model.rowMenu(file)),
                 QStringList(
                     {"Paste Item", "Quick Look", "—", "Favorite Item", "Add Tag", "—", "Delete"}));
    }

    void aLinkOffersOpenURLAndItsDirectAction() {
        CompactFixture f;
        const ClipboardItem link = addText(f, "https://example.com/page", std::nullopt);
        const MenuEntries menu = f.model.rowMenu(link);
        const QStringList t = titles(menu);
        // Only the first eight titles are compared, so entries after the link's own "example.com"
        // may change without breaking this test.
        QCOMPARE(t.mid(0, 8), QStringList({"Paste Item", "Quick Look", "—", "Favorite Item",
                                           "Add Tag", "Open URL", "—", "example.com"}));
        // The item has no application name. Putting an empty name between "Clear " and " history"
        // would give a title with two spaces, which is the string ruled out here.
        QVERIFY(!t.contains("Clear  history"));
        run(menu, "Open URL");
        QCOMPARE(f.logText(), QStringLiteral("open https://example.com/page; hide"));
    }

    // Whatever a text holds, "Open URL" hands the browser only a web address.
    void openURLOpensOnlyWebAddresses_data() {
        // Qt Test pairs a _data slot with the slot of the same name and runs that slot once per
        // row, so each row gets its own fixture.
        QTest::addColumn<QString>("text");
        QTest::newRow("javascript") << "javascript:alert(1)";
        QTest::newRow("file") << "file:///etc/passwd";
        QTest::newRow("ftp") << "ftp://files.example.com/a.txt";
        QTest::newRow("mailto") << "mailto:someone@example.com";
        QTest::newRow("bare domain") << "see example.org for more";
    }

    void openURLOpensOnlyWebAddresses() {
        QFETCH(QString, text);
        CompactFixture f;
        const ClipboardItem item = addText(f, text.toStdString());
        const MenuEntries menu = f.model.rowMenu(item);
        // Leaving the entry out is an accepted result too. The check below applies only if the
        // menu does offer "Open URL".
        if (!findMenuEntry(menu, "Open URL"))
            return;
        // Drops whatever was logged earlier, since startsWith() needs the open call to be the
        // first thing in the log.
        f.services.log.clear();
        run(menu, "Open URL");
        QVERIFY2(f.logText().startsWith("open http://") || f.logText().startsWith("open https://"),
                 qPrintable(f.logText()));
    }

    void aTaggedItemShowsItsTag() {
        CompactFixture f;
        const CustomTag work = f.store.createTag("Work");
        const CustomTag home = f.store.createTag("בית");
        f.store.setItemTag(f.row('a'), work.id);
        const MenuEntries menu = f.model.rowMenu(f.row('a'));
        const MenuEntry* tags = findMenuEntry(menu, "Change Tag");
        QVERIFY(tags);
        QCOMPARE(titles(tags->children),
                 QStringList({"Work", "בית", "—", "Remove Tag", "—", "New Tag…"}));
        // The tag the item carries is marked with a checkmark, while the other tag has no symbol.
        QCOMPARE(tags->children[0].symbol, QStringLiteral("checkmark"));
        QVERIFY(tags->children[1].symbol.isEmpty());
        // Choosing the tag already set takes it off, so "Work" works as a toggle. The following
        // steps ask for a new menu because the item is now untagged.
        run(menu, "Work");
        QVERIFY(!f.row('a').folderID);
        run(f.model.rowMenu(f.row('a')), "בית");
        QCOMPARE(f.row('a').folderID, std::optional<Uuid>(home.id));
        run(f.model.rowMenu(f.row('a')), "Remove Tag");
        QVERIFY(!f.row('a').folderID);
    }

    void newTag_data() {
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("typed");
        // An empty "created" value means that no tag may come into being, which newTag() uses to
        // choose its checks.
        QTest::addColumn<QString>("created");
        QTest::newRow("trimmed name") << 0 << "  Work  "
                                      << "Work";
        QTest::newRow("emoji name") << 0 << "🌱 Garden"
                                    << "🌱 Garden";
        QTest::newRow("blank name") << 0 << "   "
                                    << "";
        QTest::newRow("cancelled") << 1 << "Work"
                                   << "";
    }

    void newTag() {
        QFETCH(int, button);
        QFETCH(QString, typed);
        QFETCH(QString, created);
        CompactFixture f;
        // Button 0 confirms the prompt and button 1 cancels it. The "cancelled" row types a valid
        // name to show that the button decides, whereas the blank row confirms and still creates
        // nothing.
        f.dialogs.answers.push_back(AlertAnswer(button, false, typed));
        run(f.model.rowMenu(f.row('b')), "New Tag…");
        QCOMPARE(f.dialogs.asked.size(), std::size_t(1));
        QCOMPARE(f.dialogs.asked[0].message, QStringLiteral("New Tag"));
        QCOMPARE(f.dialogs.asked[0].textPlaceholder, QStringLiteral("Tag Name"));
        if (created.isEmpty()) {
            QVERIFY(f.store.folders.get().empty());
            QVERIFY(!f.row('b').folderID);
            return;
        }
        QCOMPARE(f.store.folders.get().size(), std::size_t(1));
        QCOMPARE(QString::fromStdString(f.store.folders.get()[0].name), created);
        // The new tag is also put on the row whose menu opened the prompt, not just added to the
        // list of tags.
        QCOMPARE(f.row('b').folderID, std::optional<Uuid>(f.store.folders.get()[0].id));
    }

    // The alert counts every item of the application and clearing takes favourites and tagged
    // ones too; Return would choose Cancel.
    void clearingAnApplicationsHistory() {
        CompactFixture f;
        f.clock.advance(1);
        f.store.addText("elsewhere", std::string("org.example.other"), std::string("Other"));
        f.executor.drain();
        // One favourite and one tagged item are among the five Editor rows, so the 5 in the alert
        // shows that neither is left out of the count.
        f.store.toggleFavorite(f.row('b'));
        f.store.setItemTag(f.row('c'), f.store.createTag("Work").id);
        const ClipboardItem other = f.store.items.get().front();
        // Button 1 is Cancel, so all six items must remain: five from Editor and one from Other.
        f.dialogs.answerNext(1);
        run(f.model.rowMenu(f.row('a')), "Clear Editor history");
        // This refers to an element of dialogs.asked, so it is read before the second run raises
        // another alert.
        const Alert& alert = f.dialogs.asked.back();
        QCOMPARE(alert.message, QStringLiteral("Clear Editor history?"));
        QCOMPARE(
            alert.informativeText,
            QStringLiteral("5 items copied from Editor will be deleted. This can't be undone."));
        QVERIFY(alert.buttons[0].destructive);
        QVERIFY(alert.buttons[1].isDefault);
        QCOMPARE(f.store.items.get().size(), std::size_t(6));

        // Button 0 confirms. The deletion is drained before counting, and the single item left
        // must be the one from Other.
        f.dialogs.answerNext(0);
        run(f.model.rowMenu(f.row('a')), "Clear Editor history");
        f.executor.drain();
        QCOMPARE(f.store.items.get().size(), std::size_t(1));
        QCOMPARE(f.store.items.get().front().id, other.id);
    }

    // Unlike Space, the menu's entry never closes the preview it would show.
    void quickLookShowsAndRemovesAVanishedFile() {
        CompactFixture f;
        run(f.model.rowMenu(f.row('b')), "Quick Look");
        run(f.model.rowMenu(f.row('b')), "Quick Look");
        QCOMPARE(f.logText(), QStringLiteral("preview note b; preview note b"));
        f.services.log.clear();
        // Marks the content of c as gone. Quick Look then closes the preview instead of showing
        // one and removes the row from the list.
        f.services.missing.insert(f.row('c').id);
        run(f.model.rowMenu(f.row('c')), "Quick Look");
        QCOMPARE(f.logText(), QStringLiteral("close preview"));
        QCOMPARE(f.listed(), QStringLiteral("abde"));
    }

    void deleteActsAtOnce() {
        CompactFixture f;
        run(f.model.rowMenu(f.row('c')), "Delete");
        // Deleting one item raises no alert, unlike clearing an application's history.
        QVERIFY(f.dialogs.asked.empty());
        QCOMPARE(f.listed(), QStringLiteral("abde"));
    }

    void entriesReachTheirActions() {
        CompactFixture f;
        run(f.model.rowMenu(f.row('b')), "Paste Item");
        run(f.model.rowMenu(f.row('b')), "Quick Look");
        run(f.model.rowMenu(f.row('b')), "Favorite Item");
        QVERIFY(f.row('b').isFavorite);
        // Index 3 is the favourite entry: "Paste Item", "Quick Look" and a divider come before it.
        // The menu is built again because the title follows the item's current state.
        QCOMPARE(titles(f.model.rowMenu(f.row('b')))[3], QStringLiteral("Unfavorite Item"));
        run(f.model.rowMenu(f.row('b')), "Edit Text…");
        QCOMPARE(f.logText(), QStringLiteral("select note b; preview note b; hide; edit note b"));
    }

    void transforms_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("result");
        // 520 letters plus " end" make 524 characters. The expected "END" lies beyond the first
        // 500, so a transform of a shortened text would fail here.
        const QString longText = QString(520, 'x') + " end";
        QTest::newRow("upper case over 500 characters")
            << longText << "UPPERCASE" << QString(520, 'X') + " END";
        QTest::newRow("url decode without escapes") << "plain text"
                                                    << "URL Decode"
                                                    << "plain text";
        // Minifying also sorts the keys: b comes first in the input and a comes first in the
        // result.
        QTest::newRow("format json") << "{\"b\":1,\"a\":2}"
                                     << "Minify JSON"
                                     << "{\"a\":2,\"b\":1}";
        // Text that does not parse as JSON must come back unchanged rather than emptied.
        QTest::newRow("not json is left") << "{nope"
                                          << "Format JSON"
                                          << "{nope";
        QTest::newRow("lower case greek") << "ΑΒΓ"
                                          << "lowercase"
                                          << "αβγ";
    }

    void transforms() {
        QFETCH(QString, text);
        QFETCH(QString, entry);
        QFETCH(QString, result);
        CompactFixture f;
        const ClipboardItem item = addText(f, text.toStdString());
        run(f.model.rowMenu(item), entry);
        f.executor.drain();
        // The local item is a copy from before the transform, so the text is fetched again by id.
        // This also requires the transform to keep the item under the same id.
        QCOMPARE(QString::fromStdString(f.store.fullText(*f.store.item(item.id)).value_or("")),
                 result);
    }
};

// The .moc include that follows is needed because the Q_OBJECT class is defined in a .cpp file.
// Without it the class's meta-object code would be missing at link time.
TANDLE_QTEST_MAIN(CompactRowMenuTest);
#include "CompactRowMenuTest.moc"

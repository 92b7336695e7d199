/*
 * Drives the spotlight model and checks its effect on the store, the picks, the dialogs and the
 * logged service calls. A default SpotlightFixture lists five notes, a to e from the top, while an
 * empty string starts it with no history. Store changes reach the panel's list through the
 * fixture's executor, so a test that checks the list after a delete runs it first. The fixture
 * writes picks as letters in the order they were picked, with "-" for none, and joins logged calls
 * with "; ".
 */
#include "SpotlightFixture.h"
#include "support/QtTestRegistry.h"
#include "tandle/presentation/EditableText.h"

#include <QTest>
#include <algorithm>

using namespace tandle;
using tandle::test::SpotlightFixture;

// What the panel does with the picks and with single items: stacks, merged copies, deletes,
// inline edits, transforms, tags and direct actions.
class SpotlightActionsTest : public QObject {
    Q_OBJECT

private slots:
    void aStackNeedsTwoSurvivingPicks() {
        SpotlightFixture f;
        f.pick("bd");
        f.store.deleteItem(f.row('d'));
        // Before the store's change reaches the panel: d is still picked, but gone.
        f.model.startPasteStack(false);
        // The store was changed behind the model's back and the executor has not run, so the pick
        // of d remains and prints as "?". With one surviving pick the stack is refused, and the
        // picks are left as they were.
        QCOMPARE(f.picks(), QStringLiteral("b?"));
        QVERIFY(f.services.log.empty());
        QVERIFY(!f.pasteStack.isActive());
        QCOMPARE(f.stackHUDShown, 0);
    }

    void aStackCopiesTheFirstPickNotTheTopRow() {
        SpotlightFixture f;
        f.pick("ca");
        f.model.startPasteStack(false);
        // Picks keep the order they were made in: c comes before a although a is higher in the
        // list. The copied first item still counts towards the total of 2.
        QCOMPARE(f.logText(), QStringLiteral("copy note c; dismiss"));
        QCOMPARE(f.pasteStack.total(), 2);
        QVERIFY(!f.pasteStack.isLooping());
        QCOMPARE(f.picks(), QStringLiteral("-"));
        QCOMPARE(f.stackHUDShown, 1);
    }

    void pasteAllWithOnePickCopiesItAndCloses() {
        SpotlightFixture f;
        f.pick("c");
        f.model.pasteAllPicked();
        // A single pick goes through the same merge as several, with no delimiter added. The picks
        // are cleared afterwards, which is why the second call below has nothing to do and logs
        // nothing.
        QCOMPARE(f.logText(), QStringLiteral("merge note c toast; dismiss"));
        QCOMPARE(f.picks(), QStringLiteral("-"));
        f.services.log.clear();
        f.model.pasteAllPicked();
        QVERIFY(f.services.log.empty());
    }

    void pasteAllJoinsWithTheStoredDelimiter_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("log");
        QTest::newRow("comma") << ", "
                               << "merge note d, note b toast; dismiss";
        QTest::newRow("semicolon") << "; "
                                   << "merge note d; note b toast; dismiss";
        QTest::newRow("tab") << "\t"
                             << "merge note d\tnote b toast; dismiss";
        // A stored value that is not recognised is not used literally: "|" joins with a newline,
        // just as an empty value does. The picks are made as "db", so note d comes first in every
        // row.
        QTest::newRow("unknown reads as a newline") << "|"
                                                    << "merge note d\nnote b toast; dismiss";
        QTest::newRow("empty reads as a newline") << ""
                                                  << "merge note d\nnote b toast; dismiss";
    }
    void pasteAllJoinsWithTheStoredDelimiter() {
        QFETCH(QString, stored);
        SpotlightFixture f;
        f.defaults->set("pasteAllDelimiter", stored);
        f.pick("db");
        f.model.pasteAllPicked();
        // QTEST compares with the named column of the current row, so that column needs no QFETCH.
        QTEST(f.logText(), "log");
    }

    void deletingTheHighlightedLastRowMovesTheHighlightUp() {
        SpotlightFixture f;
        f.highlight('e');
        f.model.deleteItem(f.row('e'));
        // The list shrinks only once the store's change is delivered. Index 4 then lies past the
        // four remaining rows, so the highlight drops to 3.
        f.executor.runMain();
        QCOMPARE(f.listed(), QStringLiteral("abcd"));
        QCOMPARE(f.state().selectedIndex, 3);

        SpotlightFixture one("a");
        one.model.deleteItem(one.row('a'));
        one.executor.runMain();
        // With no rows left the index rests at 0 and not at -1, so an index of 0 does not prove
        // that a row exists; selectedItem has to allow for the empty list.
        QCOMPARE(one.state().selectedIndex, 0);
        QVERIFY(!one.model.selectedItem());
    }

    void deletingAPickedAnchorMovesTheAnchor() {
        SpotlightFixture f;
        f.pick("bdc");
        f.model.deleteItem(f.row('c'));
        // The executor has not run, so deleteItem itself drops the pick. The anchor was c, the
        // last one picked, and falls back to d, the latest pick that remains.
        QCOMPARE(f.picks(), QStringLiteral("bd"));
        QCOMPARE(f.anchor(), QStringLiteral("d"));
    }

    void deletingTheEditedItemEndsTheEdit() {
        SpotlightFixture f;
        f.model.beginInlineEdit(f.row('b'));
        f.model.deleteItem(f.row('b'));
        QVERIFY(!f.state().isEditing());
        QVERIFY(f.state().editingText.empty());
        // Focus has to return to the search field, since the inline editor that held it has lost
        // its item.
        QVERIFY(f.state().isSearchFocused);
    }

    // A single delete trashes a screenshot file without asking when the setting says so; a
    // delete of the picks never touches files.
    void screenshotFiles_data() {
        QTest::addColumn<bool>("setting");
        QTest::addColumn<QString>("single");
        QTest::newRow("setting off") << false << "";
        QTest::newRow("setting on") << true << "trash shot.png";
    }
    void screenshotFiles() {
        QFETCH(bool, setting);
        SpotlightFixture f("");
        f.defaults->set("deleteScreenshotFileOnDelete", setting);
        // With the alert suppressed, confirmDeleteChecked further down deletes at once and needs
        // no prepared answer.
        f.defaults->set("suppressStagedDeleteAlert", true);
        const ClipboardItem first = f.addImage((f.dir / "shot.png").string(), Qt::red);
        const ClipboardItem second = f.addImage((f.dir / "other.png").string(), Qt::blue);
        f.executor.runMain();
        // Empties the log after the setup so that only the deletes below can fill it.
        f.services.log.clear();
        f.model.deleteItem(first);
        QTEST(f.logText(), "single");
        QVERIFY(f.dialogs.asked.empty());
        f.services.log.clear();
        f.model.togglePick(second.id);
        f.model.confirmDeleteChecked();
        // This holds in both rows of the table: even with the setting on, deleting the picks
        // removes the record without a trash call for other.png.
        QVERIFY(f.services.log.empty());
        QVERIFY(!f.store.item(second.id));
    }

    void theStagedDeleteAlert_data() {
        QTest::addColumn<QString>("picks");
        // Index into the alert's buttons: 0 is Delete, 1 is the other button, and -1 means the
        // alert was closed without choosing either. The tick column is the "Do not ask again" box.
        QTest::addColumn<int>("button");
        QTest::addColumn<bool>("tick");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("listed");
        QTest::addColumn<bool>("suppressed");
        QTest::newRow("one pick, delete") << "b" << 0 << false << "Delete the checked item?"
                                          << "acde" << false;
        QTest::newRow("three picks, delete") << "bde" << 0 << false << "Delete 3 checked items?"
                                             << "ac" << false;
        QTest::newRow("cancel keeps everything") << "bd" << 1 << false << "Delete 2 checked items?"
                                                 << "abcde" << false;
        QTest::newRow("closed without a button") << "bd" << -1 << false << "Delete 2 checked items?"
                                                 << "abcde" << false;
        // The tick is remembered even when the answer is cancel: this time nothing is deleted, but
        // later deletes go ahead unasked.
        QTest::newRow("do not ask again with cancel")
            << "bd" << 1 << true << "Delete 2 checked items?"
            << "abcde" << true;
    }
    void theStagedDeleteAlert() {
        QFETCH(QString, picks);
        QFETCH(int, button);
        QFETCH(bool, tick);
        QFETCH(bool, suppressed);
        SpotlightFixture f;
        f.pick(picks);
        // The highlight starts on the last row, index 4, so that a delete leaves it beyond the end
        // unless it is corrected. Deleting b, d and e leaves two rows, where only 0 and 1 are
        // valid.
        f.highlight('e');
        f.dialogs.answerNext(button, tick);
        f.model.confirmDeleteChecked();
        f.executor.runMain();
        QCOMPARE(f.dialogs.asked.size(), std::size_t(1));
        const Alert& alert = f.dialogs.asked.front();
        QTEST(alert.message, "message");
        QCOMPARE(alert.style, Alert::Style::warning);
        QCOMPARE(alert.buttons.size(), std::size_t(2));
        QCOMPARE(alert.buttons[0].title, QStringLiteral("Delete"));
        QVERIFY(alert.buttons[0].destructive && alert.buttons[0].isDefault);
        QVERIFY(!alert.buttons[1].isDefault);
        QCOMPARE(alert.suppressionTitle,
                 std::optional<QString>(QStringLiteral("Do not ask again")));
        QTEST(f.listed(), "listed");
        // The picks are cleared exactly when Delete was chosen; after cancel or a plain close they
        // stay for another try.
        QCOMPARE(f.picks() == QStringLiteral("-"), button == 0);
        QCOMPARE(f.state().selectedIndex < int(f.state().displayedItems.size()), true);
        if (!suppressed)
            return;
        // Next time nothing is asked.
        f.model.confirmDeleteChecked();
        // The count is still 1, so no second alert appeared. The picks b and d survived the
        // cancel, and this call deletes them, leaving a, c and e.
        QCOMPARE(f.dialogs.asked.size(), std::size_t(1));
        f.executor.runMain();
        QCOMPARE(f.listed(), QStringLiteral("ace"));
    }

    void anUnchangedEditWritesNothingButEndsTheEdit_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("edited");
        QTest::newRow("same text") << "note ✎"
                                   << "note ✎";
        // Both spell the same word, but é is one code point in the stored text and e plus a
        // combining accent in the edited one. The bytes differ, so a plain string comparison would
        // take this for a change.
        QTest::newRow("canonically equal") << "caf\u00e9"
                                           << "cafe\u0301";
        QTest::newRow("hebrew") << "שלום עולם"
                                << "שלום עולם";
    }
    void anUnchangedEditWritesNothingButEndsTheEdit() {
        QFETCH(QString, stored);
        QFETCH(QString, edited);
        SpotlightFixture f("");
        f.addTexts({stored.toStdString()});
        f.executor.runMain();
        const ClipboardItem item = f.store.items.get().front();
        f.model.beginInlineEdit(item);
        f.model.update([&](SpotlightHUDState& s) { s.editingText = edited.toStdString(); });
        f.model.commitInlineEdit();
        // Compares bytes, so replacing the stored text with its canonically equal spelling would
        // fail here.
        QCOMPARE(*f.store.item(item.id)->text, stored.toStdString());
        QVERIFY(!f.state().isEditing());
        QVERIFY(f.state().isSearchFocused);
        QVERIFY(!f.state().isInlineEditorFocused);
    }

    void aChangedEditIsSavedAndHighlighted() {
        SpotlightFixture f;
        f.model.beginInlineEdit(f.row('d'));
        // Beginning the edit moved the highlight to row d, which is index 3 counting from 0.
        QCOMPARE(f.state().selectedIndex, 3);
        // Moving the highlight away would save the edit at once (the selection handler), so
        // only the text changes here.
        f.model.update([](SpotlightHUDState& s) { s.editingText = "مرحبا 🌱"; });
        f.model.commitInlineEdit();
        QCOMPARE(f.state().selectedIndex, 3);
        QCOMPARE(*f.state().selectedItem()->text, std::string("مرحبا 🌱"));
        // The editor keeps its last text.
        QCOMPARE(f.state().editingText, std::string("مرحبا 🌱"));
    }

    void beginningAnEditClearsThePicksAndHighlightsTheRow() {
        SpotlightFixture f;
        f.pick("ab");
        f.model.beginInlineEdit(f.row('c'));
        // An inline edit and a set of picks do not coexist: starting the edit drops the picks and
        // moves the highlight from wherever it was to the edited row.
        QCOMPARE(f.picks(), QStringLiteral("-"));
        QCOMPARE(f.state().selectedIndex, 2);
        QVERIFY(f.state().isInlineEditorFocused);
        QVERIFY(!f.state().isSearchFocused);
    }

    // A record that holds only the beginning of its text is edited and rewritten whole; when
    // the whole cannot be read the action is refused rather than cutting the text short.
    void truncatedTexts_data() {
        QTest::addColumn<bool>("readable");
        QTest::newRow("whole text readable") << true;
        QTest::newRow("whole text unreadable") << false;
    }
    void truncatedTexts() {
        QFETCH(bool, readable);
        SpotlightFixture f;
        const Uuid stored = f.row('b').id;
        ClipboardItem shortened = f.row('b');
        // Stands in for a list record that carries only the start of "note b". Its id still leads
        // to the whole text in the store.
        shortened.text = "no";
        shortened.isTextTruncated = true;
        if (!readable)
            shortened.id = Uuid::generate();
        // With a fresh id there is no stored record to read the whole text from, so the edit must
        // not start with "no" in the editor.
        f.model.beginInlineEdit(shortened);
        QCOMPARE(f.state().isEditing(), readable);
        if (readable)
            QCOMPARE(f.state().editingText, std::string("note b"));
        const MenuEntries menu = f.model.transformMenu(shortened);
        findMenuEntry(menu, QStringLiteral("UPPERCASE"))->action();
        // The transform also has to work from the whole text. Working from the shortened record
        // would store "NO" and lose the rest.
        QCOMPARE(*f.store.item(stored)->text, std::string(readable ? "NOTE B" : "note b"));
        // The edit is refused by the panel; the transform by the shared item actions' toast.
        QCOMPARE(f.notices.size(), std::size_t(readable ? 0 : 1));
        // The two refusals are reported by different routes: the edit adds one panel notice, while
        // the transform logs a line starting with "toast ".
        const bool toasted =
            std::any_of(f.services.log.begin(), f.services.log.end(),
                        [](const std::string& line) { return line.rfind("toast ", 0) == 0; });
        QCOMPARE(toasted, !readable);
    }

    // A text past the editor's limit is never opened inline: the panel says why instead.
    void aTextTooLongToEditInlineIsRefusedWithItsSize() {
        SpotlightFixture f;
        // One byte over the limit, the smallest size that must be refused.
        const std::string past(static_cast<std::size_t>(maxEditableTextBytes) + 1, 'x');
        f.addTexts({past});
        const ClipboardItem large = f.store.items.get().front();
        f.model.beginInlineEdit(large);
        f.executor.runMain();
        QVERIFY(!f.state().isEditing());
        QCOMPARE(f.notices.size(), std::size_t(1));
        // Only the words before the bracket are compared; the size that follows them is not
        // checked.
        QVERIFY(
            f.notices.front().startsWith(QStringLiteral("This text is too long to edit here (")));
    }

    void theTransformMenu() {
        SpotlightFixture f;
        const MenuEntries menu = f.model.transformMenu(f.row('a'));
        QCOMPARE(menuTitles(menu),
                 (std::vector<QString>{"Clean Plain Text", "—", "Change Case", "—", "Format JSON",
                                       "Minify JSON", "—", "URL Encode", "URL Decode"}));
        // Separators take up positions in the menu, so Change Case is entry 2: Clean Plain Text is
        // 0 and the first line is 1.
        QCOMPARE(menuTitles(menu[2].children),
                 (std::vector<QString>{"UPPERCASE", "lowercase", "Title Case", "camelCase",
                                       "kebab-case"}));
    }

    void transformsRewriteTheStoredText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("result");
        // The ß becomes two letters, so six characters turn into seven. Mapping one character to
        // one character cannot give this result.
        QTest::newRow("upper case, full mapping") << "straße"
                                                  << "UPPERCASE"
                                                  << "STRASSE";
        QTest::newRow("title case") << "hello wORLD"
                                    << "Title Case"
                                    << "Hello World";
        // Minifying also sorts the keys: "b" is stored first but "a" comes out first.
        QTest::newRow("JSON layout") << "{\"b\":1,\"a\":[2]}"
                                     << "Minify JSON"
                                     << "{\"a\":[2],\"b\":1}";
        QTest::newRow("not JSON stays") << "not json"
                                        << "Format JSON"
                                        << "not json";
        QTest::newRow("URL decode") << "a%20b%F0%9F%8C%B1"
                                    << "URL Decode"
                                    << "a b🌱";
        // "%zz" is not a valid hex escape, so the decode fails as a whole and the stored text is
        // kept unchanged.
        QTest::newRow("bad escape stays") << "100%zz"
                                          << "URL Decode"
                                          << "100%zz";
        QTest::newRow("RTL text upper case") << "שלום"
                                             << "UPPERCASE"
                                             << "שלום";
    }
    void transformsRewriteTheStoredText() {
        QFETCH(QString, text);
        QFETCH(QString, entry);
        SpotlightFixture f("");
        f.addTexts({text.toStdString()});
        const ClipboardItem item = f.store.items.get().front();
        findMenuEntry(f.model.transformMenu(item), entry)->action();
        QTEST(QString::fromStdString(*f.store.item(item.id)->text), "result");
        // Nothing is logged in any row, so input that cannot be transformed, such as "not json",
        // is left alone without a toast.
        QVERIFY(f.services.log.empty());
    }

    void theTagMenu() {
        SpotlightFixture f;
        // Without any tags there is no menu at all, not even a lone Remove Tag entry.
        QVERIFY(f.model.tagMenu(f.row('a')).empty());
        const CustomTag work = f.store.createTag("Work");
        const CustomTag home = f.store.createTag("בית");
        f.store.setItemTag(f.row('a'), work.id);
        const MenuEntries menu = f.model.tagMenu(f.row('a'));
        QCOMPARE(menuTitles(menu), (std::vector<QString>{"Work", "בית", "—", "Remove Tag"}));
        QCOMPARE(menu[0].symbol, QStringLiteral("checkmark"));
        QVERIFY(menu[1].symbol.isEmpty());
        // Choosing another tag replaces the old one, since an item holds a single folderID.
        menu[1].action();
        QCOMPARE(f.row('a').folderID, std::optional<Uuid>(home.id));
        // The menu is built again because the earlier one was made while Work was the item's tag.
        // Now בית is current, and choosing the current tag a second time removes it.
        f.model.tagMenu(f.row('a'))[1].action();
        QCOMPARE(f.row('a').folderID, std::nullopt);
        f.store.setItemTag(f.row('a'), work.id);
        findMenuEntry(f.model.tagMenu(f.row('a')), QStringLiteral("Remove Tag"))->action();
        QCOMPARE(f.row('a').folderID, std::nullopt);
    }

    void aDirectActionClosesThePanel() {
        SpotlightFixture f;
        f.model.performDirectAction(
            DirectAction{OpenURLAction{"https://example.org", "example.org"}});
        // A link hides the panels without bringing back the previous application.
        QCOMPARE(f.logText(), QStringLiteral("open https://example.org; hide"));
        f.services.log.clear();
        f.model.performDirectAction(DirectAction{RunTerminalAction{"ls -la"}});
        // Unlike the link above, this action ends in a dismiss and not a hide.
        QCOMPARE(f.logText(), QStringLiteral("perform Open Terminal; dismiss"));
    }
};

TANDLE_QTEST_MAIN(SpotlightActionsTest);
#include "SpotlightActionsTest.moc"

/*
 * Checks the popover's toolbar: the controls for picking rows, the question asked before picked
 * rows are deleted, and the settings menu. Picks live in the model's `staging`, from which the
 * buttons take their state and `deleteChecked` its items. The dialogs are scripted, so a test
 * queues the answer first, triggers the deletion, runs the executor and then compares the alert
 * and the rows left.
 */
#include "tandle/popover/PopoverToolbar.h"
#include "app/rows/RowFixture.h"
#include "core/store/HistoryStore.h"
#include "support/QtTestRegistry.h"

#include <QMenu>
#include <QTest>
#include <QToolButton>

using namespace tandle;
using namespace tandle::test;

namespace {

// The callbacks write into `calls` through the fixture's address, so the fixture must stay where
// it was built. `calls` is declared before the toolbar that uses it.
struct ToolbarFixture : RowFixture {
    std::vector<std::string> calls;
    PopoverToolbar toolbar{ToolbarServices{rowActions, [] { return MenuEntries{}; },
                                           [this] { calls.push_back("settings"); },
                                           [this] { calls.push_back("quit"); }}};

    // Shown at once, because `isVisible` is false for every button of a toolbar that is not on
    // screen.
    ToolbarFixture() { toolbar.show(); }
    // The last letter of each label in list order, so the untouched fixture reads "abcde".
    QString remaining() {
        QString out;
        for (const ClipboardItem& item : store.items.get())
            out += QString::fromStdString(labelOf(item)).right(1);
        return out;
    }
};

} // namespace

class PopoverToolbarTest : public QObject {
    Q_OBJECT

private slots:
    void pickControlsShowOnlyWhilePickingAndWakeWithAPick() {
        ToolbarFixture f;
        QCOMPARE(f.toolbar.selectButton()->text(), QStringLiteral("Select"));
        QVERIFY(!f.toolbar.deleteButton()->isVisible());
        QVERIFY(!f.toolbar.tagButton()->isVisible());
        QTest::mouseClick(f.toolbar.selectButton(), Qt::LeftButton);
        QVERIFY(f.model.state().isSelecting);
        QCOMPARE(f.toolbar.selectButton()->text(), QStringLiteral("Done"));
        QVERIFY(f.toolbar.deleteButton()->isVisible());
        // Picking without any pick shows the buttons but leaves them disabled; the first pick
        // enables them.
        QVERIFY(!f.toolbar.deleteButton()->isEnabled());
        QVERIFY(!f.toolbar.tagButton()->isEnabled());
        f.pick("bd");
        QVERIFY(f.toolbar.deleteButton()->isEnabled());
        QVERIFY(f.toolbar.tagButton()->isEnabled());
        // The button itself shows only the number, so the accessible name carries the full
        // sentence.
        QCOMPARE(f.toolbar.deleteButton()->text(), QStringLiteral("2"));
        QCOMPARE(f.toolbar.deleteButton()->accessibleName(),
                 QStringLiteral("Delete 2 checked items"));
        QTest::mouseClick(f.toolbar.selectButton(), Qt::LeftButton); // Done ends picking
        QVERIFY(!f.model.state().isSelecting);
        // Leaving picking also drops the picks, so they cannot come back the next time it starts.
        QVERIFY(f.model.state().staging.isEmpty());
        QVERIFY(!f.toolbar.deleteButton()->isVisible());
    }

    void selectIsDisabledOverAnEmptyHistory() {
        // The empty argument builds a history without rows. The plain base fixture is used because
        // `ToolbarFixture` takes no argument.
        RowFixture f("");
        PopoverToolbar toolbar{ToolbarServices{f.rowActions, {}, {}, {}}};
        QVERIFY(!toolbar.selectButton()->isEnabled());
    }

    // `button` is the index of the alert's button: 0 deletes, 1 cancels, and -1 stands for closing
    // the alert without choosing. `suppress` ticks "Do not ask again", and `remaining` lists the
    // letters left.
    void deletingPicksAsksFirst_data() {
        QTest::addColumn<QString>("picks");
        QTest::addColumn<int>("button");
        QTest::addColumn<bool>("suppress");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("remaining");
        QTest::newRow("one, deleted") << "c" << 0 << false << "Delete the checked item?"
                                      << "abde";
        QTest::newRow("three, in pick order") << "dab" << 0 << false << "Delete 3 checked items?"
                                              << "ce";
        QTest::newRow("cancelled") << "ab" << 1 << false << "Delete 2 checked items?"
                                   << "abcde";
        QTest::newRow("closed") << "ab" << -1 << false << "Delete 2 checked items?"
                                << "abcde";
        QTest::newRow("cancel, never ask again") << "ab" << 1 << true << "Delete 2 checked items?"
                                                 << "abcde";
    }
    void deletingPicksAsksFirst() {
        QFETCH(QString, picks);
        QFETCH(int, button);
        QFETCH(bool, suppress);
        QFETCH(QString, message);
        QFETCH(QString, remaining);
        ToolbarFixture f;
        f.pick(picks);
        // The answer has to be queued before the deletion is triggered, since the alert takes it
        // when it asks.
        f.dialogs.answerNext(button, suppress);
        f.model.deleteChecked();
        f.executor.runMain();
        QCOMPARE(f.dialogs.asked.size(), std::size_t(1));
        const Alert& alert = f.dialogs.asked.front();
        QCOMPARE(alert.style, Alert::Style::warning);
        QCOMPARE(alert.message, message);
        QCOMPARE(alert.informativeText,
                 QStringLiteral("They're removed from Tandle's history. This can't be undone. "
                                "Screenshot files on disk are left where they are."));
        QCOMPARE(alert.buttons.size(), std::size_t(2));
        QCOMPARE(alert.buttons[0].title, QStringLiteral("Delete"));
        // The destructive button must not be the default one, so that Return alone cannot delete
        // anything.
        QVERIFY(alert.buttons[0].destructive && !alert.buttons[0].isDefault);
        QCOMPARE(alert.buttons[1].title, QStringLiteral("Cancel"));
        QVERIFY(alert.buttons[1].isDefault); // Return cancels
        QCOMPARE(alert.suppressionTitle, std::optional<QString>("Do not ask again"));
        QCOMPARE(f.remaining(), remaining);
        // Only a deletion empties the picks. Cancelling or closing keeps them, so the user can go
        // on from the same selection.
        QCOMPARE(f.model.state().staging.isEmpty(), button == 0);
        // The tick is stored even when the answer is Cancel.
        QCOMPARE(f.defaults->boolean("suppressStagedDeleteAlert", false), suppress);
        if (!suppress)
            return;
        // Suppressed: the next delete goes ahead without an alert.
        f.model.deleteChecked();
        // The picks "a" and "b" outlived the cancelled alert, so this second call removes them and
        // leaves "cde". The number of alerts stays at 1.
        f.executor.runMain();
        QCOMPARE(f.dialogs.asked.size(), std::size_t(1));
        QCOMPARE(f.remaining(), QStringLiteral("cde"));
    }

    void deletingPicksSkipsVanishedItemsAndLeavesScreenshotFiles() {
        ToolbarFixture f;
        // With this setting on, a file could be removed along with its item; the empty log below
        // shows that deleting picks leaves it alone.
        f.defaults->set("deleteScreenshotFileOnDelete", true);
        f.defaults->set("suppressStagedDeleteAlert", true);
        const ClipboardItem shot = f.addImage(std::string("/shots/one.png"));
        f.model.handleRowClick(shot, true, false);
        f.pick("a");
        // The row disappears while it is picked, so its id stays behind in a pick without an item.
        // The deletion has to pass over it and still remove the screenshot's row.
        f.store.deleteItem(f.row('a'));
        f.executor.runMain();
        f.model.deleteChecked();
        f.executor.runMain();
        QVERIFY(f.dialogs.asked.empty());
        QCOMPARE(f.store.item(shot.id), std::nullopt);
        QCOMPARE(f.logText(), QString()); // no file went to the trash
    }

    // The alert is not suppressed here, unlike in the case above, so its absence shows that the
    // deletion stops when none of the picked items exists any more.
    void nothingToDeleteShowsNoAlert() {
        ToolbarFixture f;
        f.pick("a");
        f.store.deleteItem(f.row('a'));
        f.executor.runMain();
        f.model.deleteChecked();
        QVERIFY(f.dialogs.asked.empty());
    }

    void theSettingsMenuOpensSettingsAndQuits() {
        ToolbarFixture f;
        QCOMPARE(f.toolbar.settingsButton()->toolTip(), QStringLiteral("Settings & Options"));
        const MenuEntries menu =
            settingsMenu(ToolbarServices{f.rowActions,
                                         {},
                                         [&] { f.calls.push_back("settings"); },
                                         [&] { f.calls.push_back("quit"); }});
        QCOMPARE(menuTitles(menu), (std::vector<QString>{"Settings…", "—", "Quit Tandle"}));
        // Entry 1 is the separator, hence 0 and 2. This check also has to come before the
        // shortcuts are dereferenced below.
        QVERIFY(menu[0].shortcut && menu[2].shortcut);
        QCOMPARE(menu[0].shortcut->text(), QStringLiteral("Ctrl+,"));
        QCOMPARE(menu[2].shortcut->text(), QStringLiteral("Ctrl+Q"));
        // As the opened menu shows them.
        QMenu shown;
        // A separator becomes an action as well, so the indices in the filled menu match those of
        // the entries.
        fillMenu(shown, menu);
        QCOMPARE(shown.actions()[0]->shortcut().toString(QKeySequence::NativeText),
                 QStringLiteral("Ctrl+,"));
        QCOMPARE(shown.actions()[2]->shortcut().toString(QKeySequence::NativeText),
                 QStringLiteral("Ctrl+Q"));
        // Run straight from the entries, in order, so `calls` shows that each one is tied to its
        // own callback.
        menu[0].action();
        menu[2].action();
        QCOMPARE(f.calls, (std::vector<std::string>{"settings", "quit"}));
    }
};

TANDLE_QTEST_MAIN(PopoverToolbarTest);
#include "PopoverToolbarTest.moc"

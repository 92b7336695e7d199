/*
 * Checks menus described as plain data and the QMenu built from them. One sample with a submenu, a
 * divider, and checked, disabled and destructive entries feeds both tests: the first reads it
 * without any widget, the second passes it to buildMenu and inspects the resulting actions. The
 * entries' callbacks append to a list the test owns, which shows what ran and in what order.
 */
#include "tandle/presentation/MenuEntry.h"
#include "support/QtTestRegistry.h"

#include <QAction>
#include <QMenu>
#include <QTest>

using namespace tandle;

namespace {

// The callbacks hold `ran` by reference, so it must outlive the entries and any menu built from
// them.
MenuEntries sample(std::vector<QString>& ran) {
    MenuEntry favorite = MenuEntry::item(
        "Unfavorite Item", "star.slash", [&ran] { ran.push_back("favorite"); },
        KeyChord::of(Qt::Key_P, KeyChord::command));
    MenuEntry loop = MenuEntry::item("Loop Stack (Continuous)", "repeat", [] {});
    loop.checked = true;
    MenuEntry remove = MenuEntry::item(
        "Delete", "trash", [&ran] { ran.push_back("delete"); },
        KeyChord::of(Qt::Key_Backspace, KeyChord::command));
    remove.destructive = true;
    MenuEntry reveal = MenuEntry::item("Reveal in Finder", "folder", [] {});
    reveal.enabled = false;
    // The tests index the actions by this order: 0 favorite, 1 submenu, 2 divider, 3 reveal, 4
    // delete.
    return {favorite,
            MenuEntry::submenu("Transform Text", "textformat",
                               {MenuEntry::item("UPPERCASE", "", [] {}), loop}),
            MenuEntry::divider(), reveal, remove};
}

} // namespace

class MenuEntryTest : public QObject {
    Q_OBJECT

private slots:
    void aMenuReadsAsData() {
        std::vector<QString> ran;
        const MenuEntries entries = sample(ran);
        // Only the top level is listed: the two entries inside the submenu are absent, and the
        // divider reads as a dash.
        const std::vector<QString> expected{"Unfavorite Item", "Transform Text", "—",
                                            "Reveal in Finder", "Delete"};
        QCOMPARE(menuTitles(entries), expected);
        // The search goes into submenus, since this entry is nested; an unknown title gives null.
        const MenuEntry* nested = findMenuEntry(entries, "Loop Stack (Continuous)");
        QVERIFY(nested && nested->checked);
        QVERIFY(!findMenuEntry(entries, "Quick Look"));
    }

    void theEdgeBuildsTheSameMenuInQt() {
        std::vector<QString> ran;
        QWidget host;
        // The entries are a temporary, gone after this statement, yet the actions must still run
        // their callbacks below.
        QMenu* menu = buildMenu(sample(ran), &host);
        const QList<QAction*> actions = menu->actions();
        QCOMPARE(actions.size(), 5);
        QCOMPARE(actions[0]->text(), QStringLiteral("Unfavorite Item"));
        QCOMPARE(actions[0]->shortcut(), QKeySequence(QStringLiteral("Ctrl+P")));
        QVERIFY(!actions[0]->icon().isNull());
        QVERIFY(actions[1]->menu());
        QCOMPARE(actions[1]->menu()->actions().size(), 2);
        QVERIFY(actions[1]->menu()->actions()[1]->isChecked());
        QVERIFY(actions[2]->isSeparator());
        // The desktop's own place names replace the Mac ones at the edge only.
        QCOMPARE(actions[3]->text(), QStringLiteral("Reveal in File Manager"));
        QVERIFY(!actions[3]->isEnabled());
        // The mark travels as a dynamic property; where it was never set, toBool() gives false.
        QVERIFY(actions[4]->property("destructive").toBool());
        QVERIFY(!actions[0]->property("destructive").toBool());

        // Triggered last entry first, so the recorded order shows that each action runs its own
        // callback.
        actions[4]->trigger();
        actions[0]->trigger();
        QCOMPARE(ran, (std::vector<QString>{"delete", "favorite"}));
    }
};

TANDLE_QTEST_MAIN(MenuEntryTest);
#include "MenuEntryTest.moc"

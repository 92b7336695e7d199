#pragma once

#include "tandle/presentation/KeyChord.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QMenu;
class QWidget;

namespace tandle {

// A menu described as data: the presentations build these from an item's state and tests read
// them; only the edge turns them into a QMenu.
struct MenuEntry {
    enum class Kind { action, divider, submenu };

    Kind kind = Kind::action;
    QString title;
    // A system symbol name from the symbol registry; empty for none.
    QString symbol;
    // Shown beside the entry and answered while the menu is open.
    std::optional<KeyChord> shortcut;
    bool destructive = false;
    bool enabled = true;
    // A check mark beside the entry.
    bool checked = false;
    QString help;
    std::function<void()> action;
    std::vector<MenuEntry> children;

    static MenuEntry item(QString title, QString symbol, std::function<void()> action,
                          std::optional<KeyChord> shortcut = std::nullopt);
    static MenuEntry divider();
    static MenuEntry submenu(QString title, QString symbol, std::vector<MenuEntry> children);
};

using MenuEntries = std::vector<MenuEntry>;

// The titles of a menu's entries in order, dividers as "—", submenus as their title; for tests
// and logs.
std::vector<QString> menuTitles(const MenuEntries& entries);
// The first entry (depth first) with that title, or nothing.
const MenuEntry* findMenuEntry(const MenuEntries& entries, const QString& title);

// Fills `menu` with the entries: titles through the desktop's key and place names, symbols as
// tinted icons, destructive entries marked with the property "destructive".
void fillMenu(QMenu& menu, const MenuEntries& entries);
// A new menu owned by `parent`.
QMenu* buildMenu(const MenuEntries& entries, QWidget* parent);

} // namespace tandle

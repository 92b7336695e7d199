/*
 * Makes menus as trees of plain values, searches them, and turns them into Qt menus. The factories
 * set only the fields their kind needs and leave the rest at their defaults; flags such as enabled
 * or checked are set on the returned entry before the tree is filled in. Filling walks the tree
 * recursively and copies what it needs, so later changes to an entry do not reach a menu already
 * built.
 */
#include "tandle/presentation/MenuEntry.h"

#include "tandle/look/SymbolIcons.h"
#include "tandle/platform/ControlText.h"
#include "tandle/platform/KeyGlyphs.h"

#include <QAction>
#include <QMenu>
#include <QPalette>

namespace tandle {

MenuEntry MenuEntry::item(QString title, QString symbol, std::function<void()> action,
                          std::optional<KeyChord> shortcut) {
    MenuEntry entry;
    entry.title = std::move(title);
    entry.symbol = std::move(symbol);
    entry.action = std::move(action);
    entry.shortcut = shortcut;
    return entry;
}

MenuEntry MenuEntry::divider() {
    MenuEntry entry;
    entry.kind = Kind::divider;
    return entry;
}

MenuEntry MenuEntry::submenu(QString title, QString symbol, std::vector<MenuEntry> children) {
    MenuEntry entry;
    entry.kind = Kind::submenu;
    entry.title = std::move(title);
    entry.symbol = std::move(symbol);
    entry.children = std::move(children);
    return entry;
}

std::vector<QString> menuTitles(const MenuEntries& entries) {
    std::vector<QString> titles;
    for (const MenuEntry& entry : entries)
        titles.push_back(entry.kind == MenuEntry::Kind::divider ? QStringLiteral("—")
                                                                : entry.title);
    return titles;
}

// The result points into `entries`, so it holds only while those vectors stay unchanged. With a
// submenu "Edit" holding "Copy" ahead of a top-level "Copy", the inner one is found.
const MenuEntry* findMenuEntry(const MenuEntries& entries, const QString& title) {
    for (const MenuEntry& entry : entries) {
        if (entry.kind != MenuEntry::Kind::divider && entry.title == title)
            return &entry;
        if (const MenuEntry* inner = findMenuEntry(entry.children, title))
            return inner;
    }
    return nullptr;
}

void fillMenu(QMenu& menu, const MenuEntries& entries) {
    const QColor ink = menu.palette().color(QPalette::WindowText);
    for (const MenuEntry& entry : entries) {
        const QString title = controlText(KeyGlyphs::linuxText(entry.title));
        switch (entry.kind) {
        case MenuEntry::Kind::divider:
            menu.addSeparator();
            break;
        case MenuEntry::Kind::submenu: {
            QMenu* sub = menu.addMenu(title);
            if (!entry.symbol.isEmpty())
                sub->setIcon(SymbolIcons::icon(entry.symbol, ink));
            sub->setEnabled(entry.enabled);
            fillMenu(*sub, entry.children);
            break;
        }
        case MenuEntry::Kind::action: {
            QAction* action = menu.addAction(title);
            if (!entry.symbol.isEmpty())
                action->setIcon(SymbolIcons::icon(entry.symbol, ink));
            if (entry.shortcut)
                action->setShortcut(entry.shortcut->sequence());
            action->setEnabled(entry.enabled);
            // Only a checked entry becomes checkable: Qt flips a checkable action when it is
            // triggered, and that flip is not written back to the entry.
            if (entry.checked) {
                action->setCheckable(true);
                action->setChecked(true);
            }
            if (!entry.help.isEmpty())
                action->setToolTip(KeyGlyphs::linuxText(entry.help));
            action->setProperty("destructive", entry.destructive);
            // The callback is captured by copy, so it outlives the entries. With the menu as
            // context, the connection ends when that menu is destroyed.
            if (entry.action)
                QObject::connect(action, &QAction::triggered, &menu,
                                 [run = entry.action] { run(); });
            break;
        }
        }
    }
    // QMenu hides its actions' tooltips by default; the recursion turns them on for each submenu
    // too.
    menu.setToolTipsVisible(true);
}

QMenu* buildMenu(const MenuEntries& entries, QWidget* parent) {
    auto* menu = new QMenu(parent);
    fillMenu(*menu, entries);
    return menu;
}

} // namespace tandle

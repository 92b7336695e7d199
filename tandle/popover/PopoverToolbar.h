#pragma once

// Before any Qt header: Qt's `emit` macro would break the core's signal headers after it.
#include "core/support/Signal.h"
#include "tandle/presentation/MenuEntry.h"

#include <QColor>
#include <QWidget>

#include <functional>
#include <optional>

class QToolButton;

namespace tandle {

class HistoryRowActions;
class PopoverModel;
class StackHelpPopover;

struct ToolbarServices {
    HistoryRowActions& rows;
    // The tag menu for the picks.
    std::function<MenuEntries()> tagSelectedItemsMenu;
    // Hides the panels without reactivating and brings up the settings window.
    std::function<void()> openSettings;
    std::function<void()> quit;
};

// The settings menu: "Settings…" (Ctrl+,), a divider, "Quit Tandle" (Ctrl+Q).
MenuEntries settingsMenu(const ToolbarServices& services);

// The bottom toolbar: Select/Done with its explanation popup, then while picking the tag menu and
// the delete button for the picks, then the settings menu.
class PopoverToolbar final : public QWidget {
public:
    explicit PopoverToolbar(ToolbarServices services, QWidget* parent = nullptr);

    QToolButton* selectButton() const { return select_; }
    QToolButton* tagButton() const { return tag_; }
    QToolButton* deleteButton() const { return delete_; }
    QToolButton* settingsButton() const { return settings_; }
    StackHelpPopover* stackHelpPopover() const { return stackHelp_; }
    void refresh();

private:
    ToolbarServices services_;
    QToolButton* select_;
    QToolButton* tag_;
    QToolButton* delete_;
    QWidget* pickDivider_;
    QToolButton* settings_;
    StackHelpPopover* stackHelp_;
    Connection modelChanged_;
    // What the buttons were last set from: new icons would draw them again at every change.
    struct Look {
        bool picking = false;
        int picks = 0;
        bool hasItems = false;
        QColor ink;
        QColor secondary;
        bool operator==(const Look&) const = default;
    };
    std::optional<Look> shown_;
};

} // namespace tandle

#pragma once

#include "core/model/ItemCategory.h"
#include "tandle/presentation/MenuEntry.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <string>

class QWidget;
class QLabel;
class QLineEdit;
class QToolButton;

namespace tandle {

class SidePanelModel;
struct SidePanelState;

// The texts and symbols of the dock's bars, from the stored edge and the view state.
QString sidePanelEdgeSymbol(const QString& edge);
QString sidePanelTitle(const QString& edge);
QString sidePanelPinHelp(bool pinned);
// The selected category chip's number: "99+" from 100 on.
// A chip's figure, none while it is not known (a large history counted apart).
QString sidePanelChipCount(std::optional<std::int64_t> count);
// A tag chip's title with its figure in parentheses, the title alone while it is not known.
QString sidePanelTagChipText(const QString& title, std::optional<std::int64_t> count);
QString sidePanelStackCountText(std::size_t staged);
QString sidePanelFooterCountText(std::size_t listed);
// The empty list's symbol and text: they look at the search text only.
QString sidePanelEmptySymbol(const std::string& query);
QString sidePanelEmptyText(const std::string& query);

// "Left Edge", "Bottom Dock", "Right Edge": each stores its edge and tells the shell.
MenuEntries sidePanelEdgeMenu(SidePanelModel& model);

// The places of the root view the bars are drawn into.
struct SidePanelChromeAreas {
    QWidget* header;
    QWidget* searchBox;
    QLineEdit* searchField;
    QWidget* categoryChips;
    QWidget* tagBar;
    QWidget* stackBar;
    QWidget* emptyState;
    QWidget* footer;
};

// Fills the header, the search box's symbol and clear button, the category chips, the tag bar,
// the stack bar, the empty state and the footer, and redraws them from the model on `sync`.
// Widgets are made anew on each sync and the old ones deleted later, so a button may cause a
// sync from its own click.
class SidePanelChrome {
public:
    SidePanelChrome(SidePanelModel& model, SidePanelChromeAreas areas);
    void sync(std::size_t listed);

private:
    // What the colours of the bars depend on: a redraw with another key makes them anew.
    QString paletteKey() const;
    void tintSearchBox();
    void syncHeader();
    void syncChips();
    void syncTagBar();
    void syncStackBar();
    void syncEmptyState();
    void syncFooter(std::size_t listed);

    SidePanelModel& model_;
    SidePanelChromeAreas areas_;
    QLabel* searchSymbol_ = nullptr;
    QToolButton* clearButton_ = nullptr;
    QString searchBoxTint_; // the palette the search box's symbols were drawn in
};

} // namespace tandle

#pragma once

// Before any Qt header: Qt's `emit` macro would break the core's signal headers after it.
#include "core/model/CustomTag.h"
#include "core/support/Signal.h"
#include "tandle/presentation/SidewaysScroll.h"

#include <QColor>
#include <QIcon>
#include <QPointer>

#include <functional>
#include <optional>
#include <vector>

class QHBoxLayout;
class QToolButton;

namespace tandle {

class HistoryRowActions;
class PopoverTags;

// "All Tags", one chip per tag oldest first with its count, and "New Tag", in a row that
// scrolls sideways; shown while the Tags category is chosen. The chosen chip is kept in view.
class TagBar final : public SidewaysScroll {
public:
    TagBar(HistoryRowActions& rows, PopoverTags& tags, std::function<QColor()> accent,
           QWidget* parent = nullptr);

    // The chips in order: All Tags, the tags, New Tag.
    std::vector<QToolButton*> chips() const;
    // Counts and the chosen chip are redrawn in place; the chips themselves are made anew only
    // when the tags change.
    void refresh();

private:
    struct TagSlot {
        Uuid id;
        std::string name;
        QToolButton* chip;
    };
    void rebuildTagChips(const std::vector<CustomTag>& tags);
    QToolButton* chosenChip() const;
    void revealChosenChip();

    HistoryRowActions& rows_;
    PopoverTags& tags_;
    std::function<QColor()> accent_;
    QWidget* content_;
    QHBoxLayout* row_;
    QToolButton* allChip_;
    QToolButton* newTagChip_;
    std::vector<TagSlot> tagChips_;
    QColor newTagInk_;
    QIcon newTagSymbol_;
    std::optional<Uuid> revealed_;
    QPointer<QToolButton> revealedChip_; // made anew when the tags change
    Connection modelChanged_;
    Connection foldersChanged_;
    Connection itemsChanged_;
};

} // namespace tandle

#pragma once

#include "core/model/DisplayStyle.h"

#include <QWidget>

#include <vector>

class QComboBox;

namespace tandle {

class DisplayStyleCard;
class HotkeyCenter;
class ShortcutRecorderView;
class SettingsModel;
class UserDefaults;

// The Shortcuts page: the summon shortcut's recorder, the display-style cards (popover and
// compact) and the window placement picker. It keeps nothing of its own: the cards and the
// picker show "displayStyle" and "shortcutStyle" and write them at once; other stored styles
// show the popover card and stay stored until a card is clicked.
class ShortcutsTab final : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* shortcutFooter =
        "Click either keycap to record a new shortcut. Press Esc to cancel.";
    static constexpr const char* displayStyleFooter =
        "Choose the layout and presentation style for clipboard history.";
    static constexpr const char* placementFooter =
        "Clicking the menu bar icon always opens under the icon.";

    // Without a hot-key centre (no global keys on this desktop) the shortcut shows unrecordable.
    explicit ShortcutsTab(SettingsModel& model, QWidget* parent = nullptr);
    ~ShortcutsTab() override;

    // The style the cards show: the stored one when offered, else the popover.
    static DisplayStyle selectedDisplayStyle(const UserDefaults& defaults);
    void chooseDisplayStyle(DisplayStyle style);

    ShortcutRecorderView* recorder() const { return recorder_; }
    const std::vector<DisplayStyleCard*>& cards() const { return cards_; }
    QComboBox& placement() const { return *placement_; }

    void refresh();

private:
    void addShortcut();
    void addDisplayStyle();
    void addPlacement();

    SettingsModel& model_;
    ShortcutRecorderView* recorder_ = nullptr;
    std::vector<DisplayStyleCard*> cards_;
    QComboBox* placement_ = nullptr;
};

} // namespace tandle

#pragma once

#include "core/model/ClipboardItem.h"
#include "core/paste/PasteStack.h"
#include "core/support/Geometry.h"
#include "core/support/Published.h"
#include "tandle/system/PasteStackHUDView.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tandle {

class UserDefaults;

// What a running stack needs from the rest of the system, plugged in by whoever builds the
// controller: the store, the pasteboard writer, the Ctrl+V listener, the stack hot keys. The
// constructor takes the four it cannot run without.
struct PasteStackHUDServices {
    PasteStackHUDServices(std::function<bool(const ClipboardItem&)> canCopy,
                          std::function<void(const ClipboardItem&)> writeItem,
                          std::function<void()> startPasteListener,
                          std::function<void()> stopPasteListener);

    // Whether the item's content is still there to copy (HistoryStore::canCopy).
    std::function<bool(const ClipboardItem&)> canCopy;
    // Writes the item to the clipboard without a toast (ClipboardMonitor::copyItem).
    std::function<void(const ClipboardItem&)> writeItem;
    // PasteQueueMonitor::start (its answer is not needed here) and stop.
    std::function<void()> startPasteListener;
    std::function<void()> stopPasteListener;
    // Optional: StackHotkeyManager::activate and deactivate; without global hot keys (no X
    // connection to grab them) the stack moves on with Ctrl+V and its panel alone.
    std::function<void()> activateHotkeys;
    std::function<void()> deactivateHotkeys;
    // Optional: the short "Pop" sound of a stack that has run out; the desktop's bell when empty.
    std::function<void()> playEndSound;
    // Optional: puts the panel on every desktop, so a stack keeps its panel wherever the user
    // pastes; without it the panel stays on the desktop it was shown on.
    std::function<void(QWidget&)> showOnAllDesktops;
};

// Runs a loaded paste stack: mirrors it for the heads-up panel and makes its moves. Every move
// that lands on an item writes that item. Main thread only.
class PasteStackHUDController {
public:
    static constexpr const char* frameAutosaveName = "TandlePasteStackHUD";
    static constexpr double panelBottomGap = 60;

    // `viewServices` give the rows their thumbnails.
    PasteStackHUDController(PasteStack& stack, UserDefaults& defaults,
                            PasteStackHUDServices services,
                            PasteStackHUDView::Services viewServices);
    ~PasteStackHUDController();
    PasteStackHUDController(const PasteStackHUDController&) = delete;
    PasteStackHUDController& operator=(const PasteStackHUDController&) = delete;

    Published<std::optional<ClipboardItem>> currentItem;
    Published<std::vector<ClipboardItem>> items;
    Published<int> cursor{0};
    Published<int> position{1};
    Published<int> total{1};
    Published<bool> isLooping{false};
    Published<bool> isVisible{false};

    // Sets the stack hot keys' four callbacks; they do nothing once this controller is gone.
    void bindHotkeys(std::function<void()>& onTrigger, std::function<void()>& onSelectPrevious,
                     std::function<void()>& onSelectNext, std::function<void()>& onCancel);

    void show();
    void hide();
    // The move after a paste: drops vanished items, then steps on.
    void advance();
    // Super+V: an advance that cannot start another inside itself.
    void trigger();
    void selectPrevious();
    void selectNext();
    void select(int index);
    void cancel();
    void refresh();

    QWidget* panel() const { return panel_.get(); }
    bool isAdvancing() const { return isAdvancing_; }

    // Where the panel goes without a saved frame: centred, 60 above the bottom of the screen's
    // visible frame (y up).
    static Point defaultOrigin(const Rect& visibleFrame, const Size& panelSize);

private:
    QWidget* makePanel();
    void positionPanel(QWidget& panel);
    bool restoreSavedFrame(QWidget& panel);
    void saveFrame(const QWidget& panel);
    void write(const std::optional<ClipboardItem>& item);
    std::optional<ClipboardItem> stepPastVanished();
    void finish();

    PasteStack& stack_;
    UserDefaults& defaults_;
    PasteStackHUDServices services_;
    PasteStackHUDView::Services viewServices_;
    std::unique_ptr<QWidget> panel_;
    bool isAdvancing_ = false;
    bool placing_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace tandle

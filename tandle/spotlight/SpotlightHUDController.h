#pragma once

#include "core/model/ClipboardItem.h"
#include "core/model/CustomTag.h"
#include "core/store/SearchProgress.h"
#include "core/support/Signal.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace tandle {

class Executor;
class HistoryStore;
class SpotlightHUDModel;
struct SpotlightHUDState;

// Keeps the spotlight panel's list current: the on-screen and will-show refresh with the search
// field's focus, the debounced query, the category and tag changes (an open edit saved first),
// the store's changes (highlight clamped, vanished picks dropped) and the dimming of an idle
// highlight. Timed steps run on the executor; a newer change cancels the older wait. Main thread.
class SpotlightHUDController {
public:
    static constexpr double searchDebounce = 0.1;
    static constexpr double highlightDimDelay = 3.0;

    SpotlightHUDController(SpotlightHUDModel& model, HistoryStore& store, Executor& executor);
    ~SpotlightHUDController();
    SpotlightHUDController(const SpotlightHUDController&) = delete;
    SpotlightHUDController& operator=(const SpotlightHUDController&) = delete;

    // The view came on screen for the first time (later calls do nothing).
    void viewAppeared();
    // "tandleSpotlightPanelWillShow": before every later showing.
    void panelWillShow();
    bool hasAppeared() const { return appeared_; }
    Executor& executor() { return executor_; }

    // The listed rows are not yet those of the query typed and the store as it is: a query
    // waits for its pause, its page is read on another thread, or a change of the store has not
    // been taken into the list yet.
    bool listIsComing() const;
    // The list was taken anew: keys that waited for it may go on.
    Signal<> listTaken;

private:
    void stateChanged(const SpotlightHUDState& before);
    void refresh();
    void showingRefresh();
    void queryChanged();
    void filterChanged();
    void storeChanged();
    void storeSettled();
    void restartDimming();

    SpotlightHUDModel& model_;
    HistoryStore& store_;
    Executor& executor_;
    bool appeared_ = false;
    bool storeCheckPending_ = false;
    // Each keyed wait remembers the generation it was started in; a newer one cancels it.
    std::uint64_t searchGeneration_ = 0;
    bool searchPending_ = false;
    std::uint64_t dimGeneration_ = 0;
    std::vector<ClipboardItem> items_;
    std::vector<CustomTag> folders_;
    std::uint64_t landedPages_ = 0;
    SearchProgress progress_ = SearchProgress::complete; // of the list shown
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    Connection stateChanged_;
    Connection storeChanged_;
};

} // namespace tandle

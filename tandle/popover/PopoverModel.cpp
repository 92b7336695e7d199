/*
 * Keeps the popover's state and funnels its changes through update(), which applies a change and
 * then lets settle() repair the highlight, inform the key coordinator, restart the dimming and
 * emit `changed`. The rows are not stored: they are computed from the store and the current filter
 * whenever asked for, and only their ids are remembered, to notice a difference. Store notices are
 * gathered into one check on a later main turn. Posted work holds a weak copy of alive_, so it
 * does nothing once the model is gone.
 */
#include "tandle/popover/PopoverModel.h"

#include "core/paste/PasteStack.h"
#include "core/store/HistoryStore.h"
#include "core/support/Executor.h"
#include "core/support/Unicode.h"
#include "tandle/platform/UserDefaults.h"
#include "tandle/presentation/ItemActions.h"

#include <QGuiApplication>

namespace tandle {

namespace {

// Keeps the list's order, so comparing two results notices a reordering as well as added or
// removed items.
std::vector<Uuid> idsOf(const std::vector<ClipboardItem>& items) {
    std::vector<Uuid> ids;
    ids.reserve(items.size());
    for (const ClipboardItem& item : items)
        ids.push_back(item.id);
    return ids;
}

} // namespace

PopoverModel::PopoverModel(HistoryStore& store, PasteStack& pasteStack, UserDefaults& defaults,
                           Executor& executor, ItemActions& actions, PopoverServices services)
    : store_(store), pasteStack_(pasteStack), defaults_(defaults), executor_(executor),
      actions_(actions), services_(std::move(services)),
      paging_(executor, [this] { loadOlderPage(); }) {
    // Both id lists are recorded before the store's signal is connected, so the first notice is
    // compared with the real starting point and not with empty lists.
    historyIDs_ = idsOf(store_.items.get());
    shownIDs_ = idsOf(displayItems());
    storeChanged_ = store_.changed.connect([this] { storeChanged(); });
}

// Releasing alive_ makes the weak copies held by posted tasks fail to lock, so those tasks return
// before touching the model.
PopoverModel::~PopoverModel() = default;

// The change runs before this returns, so callers may capture locals by reference. The old state
// is copied whole, because settle() finds out what happened by comparing fields.
void PopoverModel::update(const std::function<void(PopoverState&)>& change) {
    const PopoverState before = state_;
    change(state_);
    settle(before);
}

void PopoverModel::settle(const PopoverState& before) {
    // Must come first: it may move selectedID, and the comparison below then passes the corrected
    // highlight to the coordinator. In the other order the coordinator would keep the id of a row
    // that is gone.
    displayedIDsChanged();
    if (state_.query != before.query)
        coordinator_->query = state_.query;
    if (state_.selectedID != before.selectedID)
        coordinator_->selectedID = state_.selectedID;
    if (state_.highlightTick != before.highlightTick)
        scheduleDimming();
    // Emitted last, so listeners read a state whose highlight and coordinator already agree.
    changed();
}

std::vector<ClipboardItem> PopoverModel::filteredItems() const {
    return store_.filtered(state_.query, state_.selectedCategory, std::nullopt,
                           state_.selectedTagID, state_.selectedAppBundleID);
}

std::vector<ClipboardItem> PopoverModel::displayItems() const {
    std::vector<ClipboardItem> rows = filteredItems();
    if (state_.draggingID)
        std::erase_if(rows, [&](const ClipboardItem& row) { return row.id == *state_.draggingID; });
    return rows;
}

std::optional<ClipboardItem> PopoverModel::targetItem() const {
    const std::vector<ClipboardItem> rows = displayItems();
    // An id that is set but not among the rows is passed over, so a leftover hover falls back to
    // the highlight and then to the first row.
    for (const auto& id : {state_.hoveredID, state_.selectedID})
        if (id)
            if (const auto i = rowIndex(rows, *id))
                return rows[static_cast<std::size_t>(*i)];
    if (rows.empty())
        return std::nullopt;
    return rows.front();
}

// Limited to the shown rows, unlike startPasteStack() and deleteChecked(), which resolve the picks
// through the store.
std::vector<ClipboardItem> PopoverModel::pickedItems() const {
    return state_.staging.shownItems(displayItems());
}

bool PopoverModel::pasteStackLoops() const {
    return defaults_.boolean(QStringLiteral("pasteStackLoops"), false);
}

PasteDelimiter PopoverModel::pasteAllDelimiter() const {
    const QString raw = defaults_.string(QStringLiteral("pasteAllDelimiter"), QStringLiteral("\n"));
    return pasteDelimiterFromStoredValue(raw.toStdString());
}

bool PopoverModel::deleteFileOnDelete() const {
    return defaults_.boolean(QStringLiteral("deleteScreenshotFileOnDelete"), false);
}

// Call it inside an update: settle() notices the new tick and schedules the dimming.
void PopoverModel::bumpHighlight(PopoverState& s) {
    s.highlightDimmed = false;
    ++s.highlightTick;
}

// Earlier waits are not withdrawn but outdated. If two moves set the tick to 5 and then 6, the
// first task finds 6 and returns, and the second dims. Dimming leaves the tick alone, so it
// schedules nothing further.
void PopoverModel::scheduleDimming() {
    if (!appeared_)
        return;
    const int tick = state_.highlightTick;
    std::weak_ptr<bool> alive = alive_;
    executor_.postMainAfter(highlightDimDelay, [this, alive, tick] {
        // A later tick restarted the wait: this one was cancelled.
        if (!alive.lock() || state_.highlightTick != tick)
            return;
        update([](PopoverState& s) { s.highlightDimmed = true; });
    });
}

// Sends the current values outright, because settle() forwards only fields that differ from the
// state before a change.
void PopoverModel::wireKeyCoordinator() {
    coordinator_->query = state_.query;
    coordinator_->selectedID = state_.selectedID;
    coordinator_->onCycleCategory = [this](bool forward) { cycleCategoryByKey(forward); };
}

void PopoverModel::viewAppeared() {
    if (appeared_)
        return;
    // Set before scheduleDimming(), which returns at once while this is false.
    appeared_ = true;
    wireKeyCoordinator();
    scheduleDimming();
}

void PopoverModel::installKeyHandler(PanelKeyHandler& panelOnKeyDown) {
    PopoverKeyCoordinator::install(coordinator_, panelOnKeyDown);
}

void PopoverModel::panelBecameKey(PanelKeyHandler& panelOnKeyDown) {
    installKeyHandler(panelOnKeyDown);
    wireKeyCoordinator();
    if (services_.startMissingFilePrune)
        services_.startMissingFilePrune();
    // One update covers all of this, so `changed` fires once. The highlight is dropped at each
    // showing, and the first up or down therefore lands on the first row.
    update([this](PopoverState& s) {
        mirrorStack(s);
        s.isSearchFocused = true;
        s.selectedID.reset();
        bumpHighlight(s);
    });
}

void PopoverModel::panelResignedKey() {
    // An alert raised from the popover takes the key status without ending its work.
    if (actions_.dialogs().isModalUp())
        return;
    // Only details of this showing are dropped; the query, category and tag filters stay.
    update([](PopoverState& s) {
        s.expandedIDs.clear();
        s.transformItem.reset();
        s.detailItem.reset();
    });
    endPicking();
    commitNote();
}

// The text is taken out before the draft is reset, since the reset discards it. Blank text ends
// here with the composer closed and the focus flag unchanged.
void PopoverModel::commitNote() {
    if (!state_.noteDraft)
        return;
    const std::string text = unicode::trimWhiteSpace(*state_.noteDraft);
    update([](PopoverState& s) { s.noteDraft.reset(); });
    if (text.empty())
        return;
    const QString desktopId = QGuiApplication::desktopFileName();
    std::optional<std::string> bundleID;
    if (!desktopId.isEmpty())
        bundleID = desktopId.toStdString();
    // The selected tag goes along with the text, so a note written under a tag filter is stored
    // with that tag.
    store_.addText(text, bundleID, std::string("tandle"), state_.selectedTagID);
    update([](PopoverState& s) { s.isSearchFocused = true; });
}

// Writes into the given state without calling update(), so panelBecameKey() can make it part of a
// larger change.
void PopoverModel::mirrorStack(PopoverState& s) const {
    s.stackActive = pasteStack_.isActive();
    s.stackLooping = pasteStack_.isLooping();
    s.stackPosition = pasteStack_.position();
    s.stackTotal = pasteStack_.total();
}

void PopoverModel::refreshStackState() {
    update([this](PopoverState& s) { mirrorStack(s); });
}

std::optional<int> PopoverModel::highlightedOrFirst(const std::vector<ClipboardItem>& rows) const {
    if (state_.selectedID)
        if (const auto index = rowIndex(rows, *state_.selectedID))
            return index;
    if (rows.empty())
        return std::nullopt;
    return 0;
}

// Called from settle(), so it writes state_ directly; going through update() would enter settle()
// again.
void PopoverModel::displayedIDsChanged() {
    std::vector<Uuid> ids = idsOf(displayItems());
    if (ids == shownIDs_)
        return;
    shownIDs_ = std::move(ids);
    if (!state_.selectedID)
        return;
    if (std::find(shownIDs_.begin(), shownIDs_.end(), *state_.selectedID) != shownIDs_.end())
        return;
    // With rows A, B, C and B highlighted, a filter that leaves A and C moves the highlight to A.
    // An empty list clears it.
    state_.selectedID = shownIDs_.empty() ? std::nullopt : std::optional<Uuid>(shownIDs_.front());
}

void PopoverModel::historyIDsChanged() {
    std::vector<Uuid> ids = idsOf(store_.items.get());
    if (ids == historyIDs_)
        return;
    historyIDs_ = std::move(ids);
    // Each pick is checked by id in the store and not against the list just compared, so a pick
    // missing from that list survives as long as the store still has it.
    state_.staging.retainExisting([this](const Uuid& id) { return store_.item(id).has_value(); });
}

void PopoverModel::tagsChanged() {
    if (!state_.selectedTagID)
        return;
    for (const CustomTag& tag : store_.folders.get())
        if (tag.id == *state_.selectedTagID)
            return;
    // Runs inside the update of storeChanged(), so the rows are computed afterwards, already
    // without the vanished tag's filter.
    state_.selectedTagID.reset();
}

void PopoverModel::storeChanged() {
    // The store announces its window before it has finished (a deleted row leaves the database
    // after the window), so the view follows on the next turn, as it redraws.
    if (storeCheckPending_)
        return;
    storeCheckPending_ = true;
    std::weak_ptr<bool> alive = alive_;
    executor_.postMain([this, alive] {
        if (!alive.lock())
            return;
        // Cleared before the update, so a store change announced while it runs posts a new check
        // and is not lost.
        storeCheckPending_ = false;
        // Going through update() refreshes the rows and emits `changed` even when the ids are the
        // same, as when only an item's content differs.
        update([this](PopoverState&) {
            historyIDsChanged();
            tagsChanged();
        });
    });
}

void PopoverModel::loadMoreIfNeeded(int index) {
    paging_.rowCameIntoView(index, static_cast<int>(displayItems().size()));
}

void PopoverModel::loadOlderPage() {
    // These are the same filter values as in filteredItems(); keep the two calls alike, or the
    // loaded page will not match the rows shown.
    store_.loadMore(state_.query, state_.selectedCategory, std::nullopt, state_.selectedTagID,
                    state_.selectedAppBundleID);
}

} // namespace tandle

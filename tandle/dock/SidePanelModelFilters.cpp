// The dock's filters and counts, the header's edge and pin, selection mode, and the row actions.
#include "tandle/dock/SidePanelModel.h"

#include "core/store/HistoryStore.h"
#include "tandle/platform/UserDefaults.h"
#include "tandle/presentation/ItemActions.h"

namespace tandle {

QString SidePanelModel::menuBarIconStyle() const {
    return defaults_.string(QStringLiteral("menuBarIconStyle"), QStringLiteral("sprout"));
}

void SidePanelModel::openSettings() const {
    if (services_.openSettings)
        services_.openSettings();
}

std::optional<std::int64_t> SidePanelModel::categoryCount(ItemCategory category) const {
    const std::optional<Uuid> tag =
        category == ItemCategory::tags ? state_.selectedTagID : std::nullopt;
    return store_.count(std::nullopt, category, tag, std::nullopt);
}

std::optional<std::int64_t> SidePanelModel::allTagsCount() const {
    return store_.count(std::nullopt, ItemCategory::tags, std::nullopt, std::nullopt);
}

std::optional<std::int64_t> SidePanelModel::tagCount(const Uuid& tagID) const {
    return store_.count(std::nullopt, ItemCategory::all, tagID, std::nullopt);
}

void SidePanelModel::selectCategory(ItemCategory category) {
    update([category](SidePanelState& s) {
        s.selectedCategory = category;
        // Coming back to Tags keeps the tag chosen before.
        if (category != ItemCategory::tags)
            s.selectedTagID.reset();
        s.selectedIndex = 0;
    });
}

void SidePanelModel::selectAllTags() {
    update([](SidePanelState& s) {
        s.selectedTagID.reset();
        s.selectedIndex = 0;
    });
}

void SidePanelModel::toggleTagFilter(const Uuid& tagID) {
    update([&tagID](SidePanelState& s) {
        if (s.selectedTagID == tagID)
            s.selectedTagID.reset();
        else
            s.selectedTagID = tagID;
        s.selectedIndex = 0;
    });
}

void SidePanelModel::clearSearch() {
    update([](SidePanelState& s) {
        s.searchQuery.clear();
        s.selectedIndex = 0;
    });
}

void SidePanelModel::dropVanishedTag() {
    if (!state_.selectedTagID)
        return;
    for (const CustomTag& tag : store_.folders.get())
        if (tag.id == *state_.selectedTagID)
            return;
    // Filtering by a tag that no longer exists would show an empty list over a full history.
    update([](SidePanelState& s) { s.selectedTagID.reset(); });
}

void SidePanelModel::changeEdge(const QString& edge) {
    // Written and told even when it is the current edge: the shell places the panel anew.
    defaults_.set(QStringLiteral("sidePanelEdge"), edge);
    if (services_.edgeDidChange)
        services_.edgeDidChange();
    update([](SidePanelState&) {});
}

void SidePanelModel::togglePinned() {
    defaults_.set(QStringLiteral("sidePanelPinned"), !isPinned());
    update([](SidePanelState&) {});
}

void SidePanelModel::toggleSelectionMode() {
    update([](SidePanelState& s) {
        s.isSelecting = !s.isSelecting;
        if (!s.isSelecting)
            s.stackSelection.clear();
    });
}

void SidePanelModel::finishSelection() {
    update([](SidePanelState& s) {
        s.isSelecting = false;
        s.stackSelection.clear();
    });
}

void SidePanelModel::setPasteStackLoops(bool loops) {
    update([loops](SidePanelState& s) { s.pasteStackLoops = loops; });
}

void SidePanelModel::setTag(const ClipboardItem& item, const std::optional<Uuid>& tagID) {
    store_.setItemTag(item, tagID);
}

void SidePanelModel::annotate(const ClipboardItem& item) {
    // Every panel goes first, the dock too, pinned or not, without giving the focus back, so
    // the editor that opens next stays in front; an unreadable picture opens nothing.
    actions_.panels().hidePanels(false);
    actions_.annotateImage(item, false);
}

void SidePanelModel::performAction(const DirectAction& action) {
    // The dock stays up, pinned or not: the other presentations close on an action, it does not.
    actions_.directActions().perform(action);
}

bool SidePanelModel::isMissingOnDisk(const ClipboardItem& item) const {
    return actions_.files().isMissingOnDisk(item);
}

} // namespace tandle

// The spotlight panel's state, its settings, its queries and its picking.
#include "tandle/spotlight/SpotlightHUDModel.h"

#include "core/store/HistoryStore.h"
#include "tandle/platform/UserDefaults.h"
#include "tandle/presentation/ItemActions.h"

namespace tandle {

// The store, paste stack, defaults and actions are kept by reference and must outlive the model;
// the closures are moved in.
SpotlightHUDModel::SpotlightHUDModel(HistoryStore& store, PasteStack& pasteStack,
                                     UserDefaults& defaults, ItemActions& actions, Select onSelect,
                                     Dismiss onDismiss, SpotlightHUDServices services)
    : store_(store), pasteStack_(pasteStack), defaults_(defaults), actions_(actions),
      onSelect_(std::move(onSelect)), onDismiss_(std::move(onDismiss)),
      services_(std::move(services)) {}

// The state is copied whole beforehand, so a listener can compare it with state() to find what
// moved. `changed` is raised even when the change altered nothing.
void SpotlightHUDModel::update(const std::function<void(SpotlightHUDState&)>& change) {
    const SpotlightHUDState before = state_;
    change(state_);
    changed(before);
}

QString SpotlightHUDModel::appTheme() const {
    return defaults_.string(QStringLiteral("appTheme"), QStringLiteral("tandleCream"));
}

bool SpotlightHUDModel::showTimestamps() const {
    return defaults_.boolean(QStringLiteral("showTimestamps"), true);
}

bool SpotlightHUDModel::deleteFileOnDelete() const {
    return defaults_.boolean(QStringLiteral("deleteScreenshotFileOnDelete"), false);
}

QString SpotlightHUDModel::menuBarIconStyle() const {
    return defaults_.string(QStringLiteral("menuBarIconStyle"), QStringLiteral("sprout"));
}

QString SpotlightHUDModel::pasteAllDelimiterRaw() const {
    return defaults_.string(QStringLiteral("pasteAllDelimiter"), QStringLiteral("\n"));
}

PasteDelimiter SpotlightHUDModel::pasteAllDelimiter() const {
    return pasteDelimiterFromStoredValue(pasteAllDelimiterRaw().toStdString());
}

void SpotlightHUDModel::setPasteAllDelimiter(PasteDelimiter delimiter) {
    defaults_.set(
        QStringLiteral("pasteAllDelimiter"),
        QString::fromUtf8(rawValue(delimiter).data(), qsizetype(rawValue(delimiter).size())));
    // The delimiter lives in the user defaults, not in the state, so this empty update is what
    // makes `changed` listeners read it again.
    update([](SpotlightHUDState&) {});
}

// Asks the store with the query and filters now in the state and leaves displayedItems alone; the
// controller's refresh() copies the result there. While a typed query waits for its pause, the two
// can differ.
std::vector<ClipboardItem> SpotlightHUDModel::filteredItems() const {
    // The chosen tag filters only while the Tags category is chosen; there is no source filter.
    const std::optional<Uuid> tag =
        state_.selectedCategory == ItemCategory::tags ? state_.selectedTagID : std::nullopt;
    return store_.filtered(state_.searchQuery, state_.selectedCategory, std::nullopt, tag,
                           std::nullopt);
}

SearchProgress SpotlightHUDModel::searchProgress() const {
    return store_.searchProgress();
}

// Picks are ids looked up in the store, not in displayedItems, so a pick need not be among the
// rows listed now.
std::vector<ClipboardItem> SpotlightHUDModel::pickedItems() const {
    return state_.staging.resolve([this](const Uuid& id) { return store_.item(id); });
}

void SpotlightHUDModel::togglePick(const Uuid& id) {
    update([&id](SpotlightHUDState& s) { s.staging.togglePick(id); });
}

void SpotlightHUDModel::pickRange(const Uuid& target) {
    update([&target](SpotlightHUDState& s) {
        s.staging.extendTo(target, s.displayedItems, Staging::RangeOrder::listOrder);
    });
}

void SpotlightHUDModel::pickAll() {
    update([](SpotlightHUDState& s) {
        s.staging.selectAll(s.displayedItems, Staging::SelectAll::replace);
    });
}

void SpotlightHUDModel::clearPicks() {
    update([](SpotlightHUDState& s) { s.staging.clear(); });
}

void SpotlightHUDModel::pickIndexRange(int first, int second) {
    const int count = static_cast<int>(state_.displayedItems.size());
    // Both ends must be listed rows, else the picks stay as they are: with 5 rows, 0 to 4 passes
    // and 2 to 5 does not.
    if (first < 0 || second < 0 || first >= count || second >= count)
        return;
    update([first, second](SpotlightHUDState& s) {
        s.staging.setRange(first, second, s.displayedItems, Staging::RangeOrder::listOrder);
    });
}

// Pulls an index past the end back to the last row: with 3 rows, 5 becomes 2. With no rows it
// becomes 0, for which selectedItem() gives none. It works on the state passed in, so it belongs
// inside an update(), after the rows are replaced.
void SpotlightHUDModel::clampSelectedIndex(SpotlightHUDState& s) const {
    const int count = static_cast<int>(s.displayedItems.size());
    if (s.selectedIndex >= count)
        s.selectedIndex = count > 0 ? count - 1 : 0;
}

void SpotlightHUDModel::notify(const QString& message) const {
    // Calling an empty std::function throws, so without the service the message is dropped.
    if (services_.notify)
        services_.notify(message);
}

} // namespace tandle

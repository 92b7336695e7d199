/*
 * Pure functions that turn the panel's state or the stored theme into a choice of what to show;
 * they keep nothing and change nothing, so the view can ask them again on each sync.
 */
#include "tandle/spotlight/SpotlightHUDLayout.h"

#include "tandle/spotlight/SpotlightHUDState.h"

namespace tandle::spotlight_layout {

RightPane rightPane(const SpotlightHUDState& state) {
    if (state.staging.count() >= 2)
        return RightPane::multiSelection;
    // An index outside the list, such as 0 over no rows, gives no item and so the placeholder.
    return state.selectedItem() ? RightPane::preview : RightPane::placeholder;
}

bool showsEmptyState(const SpotlightHUDState& state) {
    return state.displayedItems.empty();
}

bool showsTagRow(const SpotlightHUDState& state) {
    return state.selectedCategory == ItemCategory::tags;
}

int chipsBottomPadding(const SpotlightHUDState& state) {
    return showsTagRow(state) ? chipsPaddingOverTags : chipsPadding;
}

QColor background(const QString& storedTheme, ColorScheme scheme) {
    if (appThemeForSetting(storedTheme) == AppTheme::systemClassic)
        return Qt::transparent;
    QColor color = scheme == ColorScheme::dark ? QColor(28, 30, 27) : QColor(251, 249, 245);
    color.setAlphaF(scheme == ColorScheme::dark ? 0.94f : 0.96f);
    return color;
}

} // namespace tandle::spotlight_layout

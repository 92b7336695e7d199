#pragma once

#include "tandle/look/ThemePalette.h"

#include <QColor>
#include <QSize>
#include <QString>

namespace tandle {

struct SpotlightHUDState;

// The spotlight panel's fixed metrics and the rules that pick what it shows; the view only
// applies them.
namespace spotlight_layout {

inline constexpr QSize panelSize{840, 540};
inline constexpr double cornerRadius = 12;
inline constexpr int gripTopPadding = 6;
inline constexpr int gripHeight = 10;
inline constexpr QSize gripCapsule{36, 4};
inline constexpr int sideDragStripWidth = 6;
inline constexpr int horizontalPadding = 16;
inline constexpr int listWidth = 320;
inline constexpr int paneSpacing = 10;
inline constexpr int panePadding = 14;
inline constexpr int chipsPadding = 10;
inline constexpr int chipsPaddingOverTags = 6;

// What the right of the split shows.
enum class RightPane { placeholder, preview, multiSelection };

// Two or more picks: the multi-selection pane; else the highlighted row's preview, or the
// placeholder without one. One pick alone does not replace the preview.
RightPane rightPane(const SpotlightHUDState& state);
// The list and the right pane, or the empty state in their place.
bool showsEmptyState(const SpotlightHUDState& state);
bool showsTagRow(const SpotlightHUDState& state);
int chipsBottomPadding(const SpotlightHUDState& state);

// Transparent under the classic theme, so the window material shows; the cream colours
// otherwise (any other stored value reads as cream).
QColor background(const QString& storedTheme, ColorScheme scheme);

} // namespace spotlight_layout

} // namespace tandle

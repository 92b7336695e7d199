#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace tandle {

// The presentation the summon hot key shows: the user default "displayStyle".
enum class DisplayStyle { popover, compact, spotlight, sidePanel };

inline constexpr std::array<DisplayStyle, 4> allDisplayStyles{
    DisplayStyle::popover, DisplayStyle::compact, DisplayStyle::spotlight, DisplayStyle::sidePanel};
// The styles the settings window offers. The hot key honours every style; one without a view
// yet shows the popover.
inline constexpr std::array<DisplayStyle, 2> offeredDisplayStyles{DisplayStyle::popover,
                                                                  DisplayStyle::compact};

constexpr std::string_view rawValue(DisplayStyle style) {
    switch (style) {
    case DisplayStyle::popover:
        return "popover";
    case DisplayStyle::compact:
        return "compact";
    case DisplayStyle::spotlight:
        return "spotlight";
    case DisplayStyle::sidePanel:
        return "sidePanel";
    }
    return "popover";
}

// None when `raw` names no style exactly.
constexpr std::optional<DisplayStyle> displayStyleFromRawValue(std::string_view raw) {
    for (DisplayStyle style : allDisplayStyles)
        if (rawValue(style) == raw)
            return style;
    return std::nullopt;
}

} // namespace tandle

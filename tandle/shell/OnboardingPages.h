#pragma once

#include "tandle/look/ThemePalette.h"

#include <QPixmap>
#include <QString>

#include <optional>

class QWidget;

namespace tandle {

class HotkeyCenter;
class OnboardingFlow;

// The three pages the onboarding window shows, built afresh from the flow's state; they keep no
// state of their own.
class OnboardingPages {
public:
    static QWidget* welcome(const ThemePalette& palette, const OnboardingFlow& flow,
                            const HotkeyCenter* hotkey, QWidget* parent);
    static QWidget* utilities(const ThemePalette& palette, QWidget* parent);
    static QWidget* permissions(const ThemePalette& palette, OnboardingFlow& flow, QWidget* parent);

    // The picture at the top of the welcome page: the bundled "AppIcon", else the
    // application's own icon, else none.
    static std::optional<QPixmap> appPicture(int size);
    // The summon shortcut as the desktop writes it ("Ctrl+B"), when no recorder is plugged in;
    // the label showing it is named `shortcutLabelName`.
    static QString shortcutText(const HotkeyCenter* hotkey);
    static constexpr const char* shortcutLabelName = "shortcutKeys";
};

} // namespace tandle

#pragma once

#include <QString>

namespace tandle::gallery {

// The onboarding window's three pages.
int saveOnboardingShots(const QString& stem, const QString& theme);
// The paste-stack heads-up panel, running and looping.
int saveStackPanelShots(const QString& stem, const QString& theme);
// The annotation editor window with its toolbar and bottom bar.
int saveAnnotatorShots(const QString& stem);
// The desktop widget, by day with its right-click menu open.
int saveWidgetShots(const QString& stem);

} // namespace tandle::gallery

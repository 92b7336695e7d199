#pragma once

#include "tandle/settings/ExcludedApplications.h"

#include <QWidget>

class QMenu;
class QToolButton;
class QVBoxLayout;

namespace tandle {

// The excluded applications: a fixed-height list box of the built-in rows (marked "Default")
// and, under a divider, the user's own rows with their remove buttons; below it the menu
// "Exclude Application…" with the applications on screen and "Choose from Applications…".
// Redrawn whenever the stored list changes, whoever wrote it.
class ExcludedAppsEditor final : public QWidget {
    Q_OBJECT
public:
    static constexpr int listHeight = 110;
    static constexpr const char* menuTitle = "Exclude Application…";
    static constexpr const char* runningSection = "Running Applications";
    static constexpr const char* chooseTitle = "Choose from Applications…";
    static constexpr const char* defaultBadge = "Default";

    ExcludedAppsEditor(ExcludedApplications& apps, const PrivacyServices& services,
                       QWidget* parent = nullptr);

    // Rebuilds the rows from the stored list.
    void refresh();
    QToolButton& menuButton() const { return *menuButton_; }
    // The menu's content as it is built when the menu opens.
    void rebuildMenu();
    QMenu& menu() const { return *menu_; }

private:
    QWidget* row(const ExcludedApp& app, bool builtIn);

    ExcludedApplications& apps_;
    const PrivacyServices& services_;
    QVBoxLayout* rows_;
    QToolButton* menuButton_;
    QMenu* menu_;
};

} // namespace tandle

#pragma once

#include "tandle/settings/SettingsTab.h"

#include <QWidget>

class QTabWidget;

namespace tandle {

class GeneralTab;
class SettingsModel;

// The settings window's one view: the four pages in a tab view whose selection is the stored
// "settingsSelectedTab" (Ctrl+1 to Ctrl+4 pick them too), at a fixed size. Coming on screen
// and leaving it puts the history panels away; the application becoming active again re-reads
// what the user may have changed elsewhere. Pages not built yet show empty.
class SettingsView final : public QWidget {
    Q_OBJECT
public:
    static constexpr int width = 500;
    static constexpr int height = 520;

    explicit SettingsView(SettingsModel& model, QWidget* parent = nullptr);
    ~SettingsView() override;

    SettingsModel& model() const { return model_; }
    SettingsTab shownTab() const;
    QTabWidget& tabs() const { return *tabs_; }
    GeneralTab& generalTab() const { return *general_; }

    // Called when the application becomes active; public for the window's tests.
    void applicationDidBecomeActive();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void showStoredTab();
    void pageCameOnScreen(SettingsTab tab);

    SettingsModel& model_;
    QTabWidget* tabs_;
    GeneralTab* general_;
};

} // namespace tandle

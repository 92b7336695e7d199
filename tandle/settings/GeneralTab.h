#pragma once

#include "core/support/Signal.h"

#include <QWidget>

#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace tandle {

class MenuBarIconCard;
class SettingsModel;

// The General page: Startup, Updates, Appearance, Menu Bar, Multi-Paste and Feedback & Support.
// Every control shows the stored setting (and follows it when anything else writes it) and
// writes it back at once; the model's actions do what reaches beyond one key.
class GeneralTab final : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* approvalHint =
        "Approve Tandle in System Settings › General › Login Items.";
    static constexpr const char* menuBarFooter =
        "Displays a live preview pill of the active clipboard text in the macOS menu bar.";
    // On both update controls of a build that has no release feed.
    static constexpr const char* updatesUnavailableTip = "Updates are not available in this build.";
    static constexpr const char* multiPasteFooter =
        "Separator used when merging and pasting multiple selected items at once (Return).";

    explicit GeneralTab(SettingsModel& model, QWidget* parent = nullptr);
    ~GeneralTab() override;

    // Shows the current settings and view state.
    void refresh();

private:
    void addStartup();
    void addUpdates();
    void addAppearance();
    void addMenuBar();
    void addMultiPaste();
    void addFeedback();
    QCheckBox* boundCheckBox(const QString& title, const char* key, bool fallback);

    SettingsModel& model_;
    QVBoxLayout* form_;
    QCheckBox* launchAtLogin_ = nullptr;
    QWidget* approvalRow_ = nullptr;
    QCheckBox* automaticUpdates_ = nullptr;
    QPushButton* checkForUpdates_ = nullptr;
    QComboBox* theme_ = nullptr;
    QComboBox* delimiter_ = nullptr;
    QCheckBox* showPasteboardText_ = nullptr;
    MenuBarIconCard* iconCard_ = nullptr;
    // The check boxes bound straight to one Boolean key, with its default.
    struct Bound {
        QCheckBox* box;
        const char* key;
        bool fallback;
    };
    std::vector<Bound> bound_;
    std::vector<Connection> connections_;
};

} // namespace tandle

#pragma once

#include "core/support/Signal.h"
#include "tandle/settings/ExcludedApplications.h"

#include <QWidget>

#include <memory>
#include <vector>

class QAbstractButton;
class QPushButton;

namespace tandle {

class ExcludedAppsEditor;
class SettingsModel;
class StatusPill;

// The Privacy page: the two permissions with the buttons that obtain them, the way back into
// the welcome guide, the excluded applications and the privacy statement. It keeps no state:
// each row follows its published value, whoever changes it.
class PrivacyTab final : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* permissionsFooter =
        "Accessibility enables direct pasting into target applications. Screenshots folder "
        "access enables reading captured images.";
    static constexpr const char* guideFooter =
        "Review feature overview and permission setup instructions.";
    static constexpr const char* noPolicyTip = "This build names no privacy policy page.";
    static constexpr const char* legalFooter =
        "Tandle operates 100% on-device with zero telemetry or cloud tracking.";

    // Names the built-in exclusions the list shows, in their order.
    static QString excludedFooter();

    PrivacyTab(SettingsModel& model, const PrivacyServices& services, QWidget* parent = nullptr);
    ~PrivacyTab() override;

    void refresh();

    StatusPill& accessibilityPill() const { return *accessibilityPill_; }
    QPushButton& accessibilityButton() const { return *accessibilityButton_; }
    StatusPill& screenshotsPill() const { return *screenshotsPill_; }
    QPushButton& screenshotsButton() const { return *screenshotsButton_; }
    QAbstractButton& guideLink() const { return *guideLink_; }
    QAbstractButton& policyLink() const { return *policyLink_; }
    ExcludedApplications& excludedApplications() const { return *excluded_; }
    ExcludedAppsEditor& editor() const { return *editor_; }

private:
    void openPrivacyPolicy();
    bool hasPrivacyPolicy() const;

    SettingsModel& model_;
    const PrivacyServices& services_;
    std::unique_ptr<ExcludedApplications> excluded_;
    StatusPill* accessibilityPill_;
    QPushButton* accessibilityButton_;
    StatusPill* screenshotsPill_;
    QPushButton* screenshotsButton_;
    QAbstractButton* guideLink_ = nullptr;
    QAbstractButton* policyLink_ = nullptr;
    ExcludedAppsEditor* editor_ = nullptr;
    std::vector<Connection> connections_;
};

} // namespace tandle

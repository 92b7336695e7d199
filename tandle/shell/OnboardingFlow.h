#pragma once

#include "core/support/Published.h"
#include "tandle/shell/OnboardingServices.h"

#include <QString>

#include <array>
#include <functional>
#include <optional>

namespace tandle {

class AccessibilityAccess;

enum class OnboardingStep { welcome = 0, utilities = 1, permissions = 2 };

inline constexpr std::array<OnboardingStep, 3> allOnboardingSteps{
    OnboardingStep::welcome, OnboardingStep::utilities, OnboardingStep::permissions};
// A raw value outside 0 to 2 is no step.
std::optional<OnboardingStep> onboardingStepFromRawValue(int raw);

// The state and actions behind the onboarding window's pages: which page shows, the moves
// between them, the two permission states and their grants. Main thread only.
class OnboardingFlow {
public:
    OnboardingFlow(AccessibilityAccess& accessibility, OnboardingServices services,
                   std::function<void()> onDismiss);

    Published<OnboardingStep> currentStep{OnboardingStep::welcome};

    bool showsBack() const { return currentStep.get() != OnboardingStep::welcome; }
    QString primaryTitle() const;
    void back();
    // "Continue" to the next page, or "Get Started" on the last: onboarding is done.
    void primary();
    // The window was shown anew: first page, fresh permission states.
    void restart();
    // Asks both permissions again (the application became active).
    void refreshPermissions();

    bool accessibilityGranted() const;
    bool screenshotFolderGranted() const;
    // Published changes of either permission.
    Signal<> permissionsChanged;

    // "Grant Access…": checks trust again and, while untrusted, explains and keeps checking.
    void grantAccessibility();
    // "Choose Folder…": on a grant, starts the screenshot import from that folder.
    void chooseScreenshotFolder();

    const OnboardingServices& services() const { return services_; }

private:
    void setStep(OnboardingStep step);

    AccessibilityAccess& accessibility_;
    OnboardingServices services_;
    std::function<void()> onDismiss_;
    Connection accessibilityChanged_;
    Connection folderChanged_;
};

} // namespace tandle

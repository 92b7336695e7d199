/*
 * Keeps the current onboarding step and turns button presses into step changes, permission
 * requests or dismissal. Changes of either grant are merged into one signal that carries no value,
 * so listeners read the states back through the getters. The screenshot services are optional and
 * are tested before each use.
 */
#include "tandle/shell/OnboardingFlow.h"

#include "tandle/system/AccessibilityAccess.h"

namespace tandle {

std::optional<OnboardingStep> onboardingStepFromRawValue(int raw) {
    if (raw < 0 || raw >= static_cast<int>(allOnboardingSteps.size()))
        return std::nullopt;
    return allOnboardingSteps[static_cast<std::size_t>(raw)];
}

OnboardingFlow::OnboardingFlow(AccessibilityAccess& accessibility, OnboardingServices services,
                               std::function<void()> onDismiss)
    : accessibility_(accessibility), services_(std::move(services)),
      onDismiss_(std::move(onDismiss)) {
    // The connections are kept as members because their callbacks capture this object.
    accessibilityChanged_ =
        accessibility_.isGranted.changed.connect([this](bool) { permissionsChanged(); });
    if (services_.screenshotFolder)
        folderChanged_ = services_.screenshotFolder->hasAccess().changed.connect(
            [this](bool) { permissionsChanged(); });
}

QString OnboardingFlow::primaryTitle() const {
    return currentStep.get() == OnboardingStep::permissions ? QStringLiteral("Get Started")
                                                            : QStringLiteral("Continue");
}

void OnboardingFlow::setStep(OnboardingStep step) {
    // Setting only a different step avoids publishing a change that is none.
    if (currentStep.get() != step)
        currentStep.set(step);
}

void OnboardingFlow::back() {
    // On the first page this asks for -1, which is no step, so nothing happens.
    if (auto previous = onboardingStepFromRawValue(static_cast<int>(currentStep.get()) - 1))
        setStep(*previous);
}

void OnboardingFlow::primary() {
    // From the last page, 2 + 1 = 3 is no step, so control falls through to the dismissal.
    if (auto next = onboardingStepFromRawValue(static_cast<int>(currentStep.get()) + 1)) {
        setStep(*next);
        return;
    }
    if (onDismiss_)
        onDismiss_();
}

void OnboardingFlow::restart() {
    setStep(OnboardingStep::welcome);
    refreshPermissions();
}

void OnboardingFlow::refreshPermissions() {
    if (services_.screenshotFolder)
        services_.screenshotFolder->restoreBookmark();
    accessibility_.refresh();
}

bool OnboardingFlow::accessibilityGranted() const {
    return accessibility_.isGranted.get();
}

bool OnboardingFlow::screenshotFolderGranted() const {
    return services_.screenshotFolder && services_.screenshotFolder->hasAccess().get();
}

void OnboardingFlow::grantAccessibility() {
    accessibility_.requestAccess(false);
}

void OnboardingFlow::chooseScreenshotFolder() {
    // A missing service or a choice that yields no grant leaves the watcher untouched.
    if (!services_.screenshotFolder || !services_.screenshotFolder->chooseFolder())
        return;
    OnboardingScreenshotWatcher* watcher = services_.screenshotWatcher;
    if (!watcher)
        return;
    watcher->startFolderWatch();
    // What the folder already holds is marked seen, never imported in bulk.
    watcher->scanFolder(true);
    // Ready is set only after the initial scan, so existing files are already dealt with by then.
    watcher->setReady(true);
    watcher->ingestNewQueryResults();
}

} // namespace tandle

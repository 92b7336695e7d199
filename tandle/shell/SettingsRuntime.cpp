/*
 * Wires the settings window to the services it works with. The runtime owns the dialogs, the login
 * item and the workspace and lends them to the window, while the hooks supply much of the rest.
 * The updater is made late: the window receives a function, and its first call builds the adapter
 * around the updater that the hook returns. As the window refers into this object, it is destroyed
 * before the things it uses.
 */
#include "tandle/shell/SettingsRuntime.h"

#include "tandle/platform/LoginItem.h"
#include "tandle/platform/Workspace.h"
#include "tandle/presentation/Dialogs.h"
#include "tandle/settings/SettingsWindowController.h"
#include "tandle/shell/UpdaterManager.h"

#ifndef TANDLE_SUPPORT_URL
#define TANDLE_SUPPORT_URL ""
#endif
#ifndef TANDLE_PRIVACY_POLICY_URL
#define TANDLE_PRIVACY_POLICY_URL ""
#endif

namespace tandle {

namespace {

// The updater as the settings see it.
class UpdaterForSettings final : public SettingsUpdater {
public:
    explicit UpdaterForSettings(UpdaterManager& updater) : updater_(updater) {}
    bool isAvailable() const override { return updater_.hasFeed(); }
    // Hands out the updater's own published value, so the settings watch the same object and there
    // is no copy to keep in step.
    Published<bool>& automaticallyChecksForUpdates() override {
        return updater_.automaticallyChecksForUpdates;
    }
    Published<bool>& canCheckForUpdates() override { return updater_.canCheckForUpdates; }
    // Changes go through the updater's setter rather than straight into the published value above.
    void setAutomaticallyChecksForUpdates(bool on) override {
        updater_.setAutomaticallyChecksForUpdates(on);
    }
    void checkForUpdates() override { updater_.checkForUpdates(); }

private:
    UpdaterManager& updater_;
};

} // namespace

// `loginItem` and `workspace` must not be null, as both are dereferenced here. The arguments are
// moved into members first, so the body has to read `hooks_`, not `hooks`.
SettingsRuntime::SettingsRuntime(UserDefaults& defaults, SettingsRuntimeHooks hooks,
                                 std::unique_ptr<LoginItem> loginItem,
                                 std::unique_ptr<Workspace> workspace)
    : hooks_(std::move(hooks)), loginItem_(std::move(loginItem)), workspace_(std::move(workspace)),
      dialogs_(std::make_unique<MessageBoxDialogs>()) {
    std::optional<StorageServices> storage;
    // Storage needs both the store and the executor; with either missing, the optional stays empty
    // and the window is given no storage services.
    if (hooks_.store && hooks_.executor)
        storage.emplace(StorageServices{*hooks_.store, *hooks_.executor, *dialogs_,
                                        hooks_.showToast, hooks_.performAutoCleanup});
    // The updater function captures `this` and the services refer to what the members own, so this
    // object must stay in place while the window lives.
    controller_ = std::make_unique<SettingsWindowController>(
        SettingsServices{.defaults = defaults,
                         .loginItem = *loginItem_,
                         .workspace = *workspace_,
                         .updater = [this]() -> SettingsUpdater& { return updater(); },
                         .accessibility = hooks_.accessibility,
                         .hidePanels = hooks_.hidePanels,
                         .updateStatusTitle = hooks_.updateStatusTitle,
                         .refreshMenuBarIcon = hooks_.refreshMenuBarIcon,
                         .shortVersion = UpdaterManager::buildVersion(),
                         .build = UpdaterManager::buildNumber(),
                         .supportPage = buildSupportPage(),
                         .hotkey = hooks_.hotkey,
                         .executor = hooks_.executor,
                         .privacy = hooks_.privacy,
                         .storage = std::move(storage)});
}

SettingsRuntime::~SettingsRuntime() {
    // The window draws the updater and the login item: it goes first.
    controller_.reset();
}

QUrl SettingsRuntime::buildSupportPage() {
    // Strict parsing turns a malformed address into an invalid QUrl instead of a repaired one.
    return QUrl(QStringLiteral(TANDLE_SUPPORT_URL), QUrl::StrictMode);
}

QUrl SettingsRuntime::buildPrivacyPolicy() {
    return QUrl(QStringLiteral(TANDLE_PRIVACY_POLICY_URL), QUrl::StrictMode);
}

void SettingsRuntime::show() {
    controller_->show();
}

SettingsUpdater& SettingsRuntime::updater() {
    // The adapter is kept after the first call, so later calls return the same object without
    // asking the hook again.
    if (!updater_)
        updater_ = std::make_unique<UpdaterForSettings>(hooks_.updater());
    return *updater_;
}

} // namespace tandle

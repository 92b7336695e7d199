#pragma once

#include "core/support/Executor.h"
#include "core/support/Published.h"
#include "tandle/shell/UpdateFeed.h"

#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

namespace tandle {

class UserDefaults;

// Where and how the updater looks; the build's feed and version unless a test says otherwise.
struct UpdaterOptions {
    QUrl feed;
    QString currentVersion;
    int timeoutMilliseconds = 15000;
    qint64 maximumBytes = UpdateFeed::maximumBytes;
    double firstAutomaticCheckDelay = 60;
    double automaticCheckInterval = 24 * 60 * 60;
};

// What one check found.
struct UpdateCheckOutcome {
    enum class Kind { upToDate, updateAvailable, failed };
    Kind kind = Kind::failed;
    std::optional<UpdateRelease> release;
    QString message; // why it failed
};

// The app's updater: reads the release feed named at build time, tells the user about a newer
// version (the download is theirs to make), and checks by itself once a day while allowed.
// Without a feed address it can never check. Main thread only.
class UpdaterManager {
public:
    using Options = UpdaterOptions;
    // Shows a check's outcome; `userInitiated` is false for the automatic checks, which only
    // speak up when there is something new.
    using Presenter = std::function<void(const UpdateCheckOutcome&, bool userInitiated)>;

    static constexpr const char* automaticChecksKey = "automaticallyChecksForUpdates";

    UpdaterManager(UserDefaults& defaults, Executor& executor, Options options = buildOptions(),
                   Presenter presenter = {});
    ~UpdaterManager();
    UpdaterManager(const UpdaterManager&) = delete;
    UpdaterManager& operator=(const UpdaterManager&) = delete;

    // The build's feed address (TANDLE_UPDATE_FEED_URL); empty when none was set.
    static QUrl buildFeedAddress();
    // The project's version (TANDLE_APP_VERSION) and build number (TANDLE_BUILD_NUMBER; none when
    // the build set none).
    static QString buildVersion();
    static std::optional<QString> buildNumber();
    static Options buildOptions();
    // Only an http(s) address with a host can be checked.
    static bool isUsableFeed(const QUrl& feed);

    // Whether a check may start now: a usable feed and no check running. It reaches the views
    // on the next turn of the main queue.
    Published<bool> canCheckForUpdates{false};
    Published<bool> automaticallyChecksForUpdates{true};
    void setAutomaticallyChecksForUpdates(bool on);

    // A user-initiated check; does nothing while one runs or without a feed.
    void checkForUpdates();

    bool hasFeed() const { return isUsableFeed(options_.feed); }
    bool isChecking() const { return reply_ != nullptr; }
    // The last finished check, none before the first.
    Published<std::optional<UpdateCheckOutcome>> lastOutcome;

    // The "Check for Updates…" menu entry.
    struct MenuEntry {
        QString title;
        bool enabled;
    };
    MenuEntry menuEntry() const;
    // The entry of an updater reading `feed`, before it exists (so before any check runs): the
    // status item shows it without making the updater, which would start its automatic checks.
    static MenuEntry menuEntryFor(const QUrl& feed);

private:
    void startCheck(bool userInitiated);
    void finish(UpdateCheckOutcome outcome, bool userInitiated);
    UpdateCheckOutcome outcomeOf(QNetworkReply& reply, bool tooLarge) const;
    void publishCanCheck();
    void scheduleAutomaticCheck(double delay);

    UserDefaults& defaults_;
    Executor& executor_;
    Options options_;
    Presenter presenter_;
    std::unique_ptr<QNetworkAccessManager> network_;
    QNetworkReply* reply_ = nullptr;
    int schedule_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace tandle

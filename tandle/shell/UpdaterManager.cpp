/*
 * Runs update checks over HTTP and reports what they found. A check, started by the user or by a
 * delayed task, issues one request; its finished signal turns the reply into an outcome, which is
 * published and then, if worth showing, handed to the presenter. The pending reply doubles as the
 * "checking" state, so one check runs at a time. Delayed tasks hold a weak reference to a life
 * token and give up once the manager is gone.
 */
#include "tandle/shell/UpdaterManager.h"

#include "tandle/platform/UserDefaults.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#ifndef TANDLE_UPDATE_FEED_URL
#define TANDLE_UPDATE_FEED_URL ""
#endif
#ifndef TANDLE_APP_VERSION
#define TANDLE_APP_VERSION "1.0.0"
#endif
#ifndef TANDLE_BUILD_NUMBER
#define TANDLE_BUILD_NUMBER ""
#endif

namespace tandle {

UpdaterManager::UpdaterManager(UserDefaults& defaults, Executor& executor, Options options,
                               Presenter presenter)
    : defaults_(defaults), executor_(executor), options_(std::move(options)),
      presenter_(std::move(presenter)), network_(std::make_unique<QNetworkAccessManager>()) {
    // Follows redirects but refuses one from https to http.
    network_->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    // The stored flag goes through the setter, which also schedules the automatic checks.
    setAutomaticallyChecksForUpdates(
        defaults_.boolean(QString::fromLatin1(automaticChecksKey), true));
    publishCanCheck();
}

// The finished handler uses this object, and aborting can emit that signal at once, so the reply
// is disconnected first. The network manager is destroyed only after this body.
UpdaterManager::~UpdaterManager() {
    *alive_ = false;
    if (reply_) {
        QObject::disconnect(reply_, nullptr, nullptr, nullptr);
        reply_->abort();
        reply_->deleteLater();
    }
}

QUrl UpdaterManager::buildFeedAddress() {
    return QUrl(QStringLiteral(TANDLE_UPDATE_FEED_URL), QUrl::StrictMode);
}

QString UpdaterManager::buildVersion() {
    return QStringLiteral(TANDLE_APP_VERSION);
}

std::optional<QString> UpdaterManager::buildNumber() {
    const QString number = QStringLiteral(TANDLE_BUILD_NUMBER);
    return number.isEmpty() ? std::nullopt : std::optional<QString>(number);
}

UpdaterManager::Options UpdaterManager::buildOptions() {
    Options options;
    options.feed = buildFeedAddress();
    options.currentVersion = buildVersion();
    return options;
}

bool UpdaterManager::isUsableFeed(const QUrl& feed) {
    const QString scheme = feed.scheme().toLower();
    return feed.isValid() && !feed.host().isEmpty() &&
           (scheme == QLatin1String("https") || scheme == QLatin1String("http"));
}

// Without a usable feed the title explains why the entry is disabled; otherwise it follows the
// published flag, which is briefly behind the real state.
UpdaterManager::MenuEntry UpdaterManager::menuEntry() const {
    if (!hasFeed())
        return menuEntryFor(options_.feed);
    return {QStringLiteral("Check for Updates…"), canCheckForUpdates.get()};
}

UpdaterManager::MenuEntry UpdaterManager::menuEntryFor(const QUrl& feed) {
    if (!isUsableFeed(feed))
        return {QStringLiteral("Check for Updates… (not available in this build)"), false};
    return {QStringLiteral("Check for Updates…"), true};
}

void UpdaterManager::setAutomaticallyChecksForUpdates(bool on) {
    automaticallyChecksForUpdates.set(on);
    defaults_.set(QString::fromLatin1(automaticChecksKey), on);
    // Each delayed task remembers the number it was scheduled under. Turning checks off and on
    // moves it from 1 to 3, so the task holding 1 ends without renewing itself and a single chain
    // remains.
    ++schedule_; // forgets any check already scheduled
    if (on)
        scheduleAutomaticCheck(options_.firstAutomaticCheckDelay);
}

void UpdaterManager::scheduleAutomaticCheck(double delay) {
    if (!hasFeed())
        return;
    std::weak_ptr<bool> alive = alive_;
    const int schedule = schedule_;
    executor_.postMainAfter(delay, [this, alive, schedule] {
        if (!alive.lock() || schedule != schedule_)
            return;
        // A check already running makes this round pass without a request, but the next one is
        // still scheduled.
        if (automaticallyChecksForUpdates.get() && !isChecking())
            startCheck(false);
        scheduleAutomaticCheck(options_.automaticCheckInterval);
    });
}

void UpdaterManager::publishCanCheck() {
    std::weak_ptr<bool> alive = alive_;
    executor_.postMain([this, alive] {
        if (!alive.lock())
            return;
        // Worked out when the task runs, not when it is posted, so several posts in a row settle
        // on the latest state. Setting it only on a difference spares observers repeats.
        const bool can = hasFeed() && !isChecking();
        if (canCheckForUpdates.get() != can)
            canCheckForUpdates.set(can);
    });
}

void UpdaterManager::checkForUpdates() {
    if (!hasFeed() || isChecking())
        return;
    startCheck(true);
}

void UpdaterManager::startCheck(bool userInitiated) {
    QNetworkRequest request(options_.feed);
    request.setTransferTimeout(options_.timeoutMilliseconds);
    request.setMaximumRedirectsAllowed(5);
    request.setRawHeader("Accept", "application/json");
    request.setHeader(QNetworkRequest::UserAgentHeader,
                      QStringLiteral("Tandle/%1").arg(options_.currentVersion));
    reply_ = network_->get(request);
    // Comes after the reply is stored, which is what makes a check count as running.
    publishCanCheck();

    QNetworkReply* reply = reply_;
    // Shared by the size guard and the finished handler, which tells an oversized answer from a
    // timeout by it.
    auto tooLarge = std::make_shared<bool>(false);
    const qint64 cap = options_.maximumBytes;
    // Stop reading as soon as the answer outgrows the cap, announced or not.
    auto guard = [reply, tooLarge, cap] {
        // A missing length header reads as 0, and then the bytes received so far decide.
        const qint64 announced = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        if (!*tooLarge && (announced > cap || reply->bytesAvailable() > cap)) {
            *tooLarge = true;
            // The flag is set first because aborting can run the finished handler before it
            // returns.
            reply->abort();
        }
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, guard);
    QObject::connect(reply, &QIODevice::readyRead, reply, guard);
    QObject::connect(reply, &QNetworkReply::finished, reply,
                     [this, reply, tooLarge, userInitiated] {
                         UpdateCheckOutcome outcome = outcomeOf(*reply, *tooLarge);
                         // Cleared before finishing, so observers and the presenter already see
                         // the check as over and may start another. The reply is deleted later
                         // because its own signal is still being delivered.
                         reply_ = nullptr;
                         reply->deleteLater();
                         finish(std::move(outcome), userInitiated);
                     });
}

// The order of the tests matters. An oversized reply was aborted and so also carries the cancelled
// error, which otherwise means the transfer timeout; the size test must come first. An error with
// status 0 means no HTTP answer came, while an error with a status, such as 404, is reported by
// that status.
UpdateCheckOutcome UpdaterManager::outcomeOf(QNetworkReply& reply, bool tooLarge) const {
    UpdateCheckOutcome outcome;
    if (tooLarge) {
        outcome.message = QStringLiteral("The update feed is larger than %1 KiB.")
                              .arg(options_.maximumBytes / 1024);
        return outcome;
    }
    if (reply.error() == QNetworkReply::OperationCanceledError) {
        outcome.message = QStringLiteral("The update feed did not answer within %1 seconds.")
                              .arg(options_.timeoutMilliseconds / 1000.0);
        return outcome;
    }
    const int status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply.error() != QNetworkReply::NoError && status == 0) {
        outcome.message =
            QStringLiteral("The update feed could not be reached: %1").arg(reply.errorString());
        return outcome;
    }
    if (status < 200 || status > 299) {
        outcome.message =
            QStringLiteral("The update feed answered with HTTP status %1.").arg(status);
        return outcome;
    }
    auto parsed = UpdateFeed::parse(reply.read(options_.maximumBytes + 1));
    if (auto* reason = std::get_if<QString>(&parsed)) {
        outcome.message = *reason;
        return outcome;
    }
    UpdateRelease release = std::get<UpdateRelease>(std::move(parsed));
    // If the running version does not parse, no release counts as newer; comparing alone would
    // treat it as 0. Running 1.4.2, a feed with 1.10 is newer since 10 > 4.
    const bool newer = UpdateFeed::versionParts(options_.currentVersion) &&
                       UpdateFeed::compareVersions(release.version, options_.currentVersion) > 0;
    outcome.kind =
        newer ? UpdateCheckOutcome::Kind::updateAvailable : UpdateCheckOutcome::Kind::upToDate;
    outcome.release = std::move(release);
    return outcome;
}

void UpdaterManager::finish(UpdateCheckOutcome outcome, bool userInitiated) {
    lastOutcome.set(outcome);
    publishCanCheck();
    // Automatic checks stay silent when they fail or find nothing new, though the outcome is
    // published either way.
    const bool speak = userInitiated || outcome.kind == UpdateCheckOutcome::Kind::updateAvailable;
    if (speak && presenter_)
        presenter_(outcome, userInitiated);
}

} // namespace tandle

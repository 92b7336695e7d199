#include "tandle/shell/AppEnvironment.h"

#include "core/support/Clock.h"
#include "tandle/platform/PlatformFactory.h"
#include "tandle/platform/QtExecutor.h"

#include <QCoreApplication>
#include <QDir>

#include <system_error>

namespace tandle {

namespace {

AppEnvironment* sharedEnvironment = nullptr;

} // namespace

AppEnvironment::AppEnvironment(Options options)
    : store(prepareFolder(options.historyFolder), HistoryStore::noLimit, options.executor,
            options.clock),
      pasteboard_(std::move(options.pasteboard)) {
    store.load();
}

AppEnvironment::~AppEnvironment() = default;

std::filesystem::path AppEnvironment::prepareFolder(const std::filesystem::path& folder) {
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    return folder;
}

std::filesystem::path AppEnvironment::defaultHistoryFolder() {
    // The XDG base-directory rules: a relative value is invalid and ignored.
    const QString configured = qEnvironmentVariable("XDG_DATA_HOME");
    const QString base = !configured.isEmpty() && QDir::isAbsolutePath(configured)
                             ? configured
                             : QDir::homePath() + QStringLiteral("/.local/share");
    return std::filesystem::path(base.toStdString()) / "tandle";
}

AppEnvironment& AppEnvironment::shared() {
    if (!sharedEnvironment) {
        static QtExecutor executor(QCoreApplication::instance());
        sharedEnvironment = new AppEnvironment(
            Options{defaultHistoryFolder(), executor, SystemClock::shared(), makeClipboard()});
    }
    return *sharedEnvironment;
}

bool AppEnvironment::hasShared() {
    return sharedEnvironment != nullptr;
}

} // namespace tandle

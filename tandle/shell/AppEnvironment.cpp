#include "tandle/shell/AppEnvironment.h"

#include "core/support/Clock.h"

#include <QDir>

#include <cassert>
#include <system_error>

namespace tandle {

namespace {

std::function<std::unique_ptr<AppEnvironment>()>& sharedFactory() {
    static std::function<std::unique_ptr<AppEnvironment>()> factory;
    return factory;
}

} // namespace

AppEnvironment::AppEnvironment(Options options)
    : platform_(takePlatform(options)),
      store(prepareFolder(options.historyFolder), HistoryStore::noLimit, options.executor,
            options.clock),
      // The store's start-up load (with the one-time legacy import) comes before the monitor.
      monitor((store.load(), store), *platform_.pasteboard, *platform_.frontmost, options.defaults,
              options.toasts, options.executor, options.clock),
      screenshotFolder(options.defaults, *platform_.folderChooser, *platform_.trash,
                       options.executor),
      screenshots(store, screenshotFolder, *platform_.folderWatch, options.executor) {
    monitor.trashScreenshot = [this](const std::filesystem::path& path) {
        screenshotFolder.trashScreenshot(QString::fromStdString(path.string()));
    };
}

AppEnvironment::~AppEnvironment() = default;

AppEnvironment::Platform AppEnvironment::takePlatform(Options& options) {
    return Platform{std::move(options.pasteboard), std::move(options.frontmost),
                    std::move(options.folderChooser), std::move(options.trash),
                    std::move(options.folderWatch)};
}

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

void AppEnvironment::setSharedFactory(std::function<std::unique_ptr<AppEnvironment>()> factory) {
    sharedFactory() = std::move(factory);
}

AppEnvironment& AppEnvironment::shared() {
    // Never released: objects all over the application keep references to its members.
    static AppEnvironment* environment = nullptr;
    if (!environment) {
        assert(sharedFactory() && "AppEnvironment::shared() before the application set it up");
        environment = sharedFactory()().release();
    }
    return *environment;
}

} // namespace tandle

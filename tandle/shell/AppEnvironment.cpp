#include "tandle/shell/AppEnvironment.h"

#include "tandle/platform/UserDefaults.h"

#include "core/support/Clock.h"
#include "tandle/toast/ToastPresenter.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLoggingCategory>

#include <cassert>
#include <system_error>

namespace tandle {

namespace {

Q_LOGGING_CATEGORY(environmentLog, "Shell")

// A close that takes longer is said in the log, with what it took.
constexpr qint64 slowCloseMilliseconds = 100;

std::function<std::unique_ptr<AppEnvironment>()>& sharedFactory() {
    static std::function<std::unique_ptr<AppEnvironment>()> factory;
    return factory;
}

// Never released: objects all over the application keep references to its members.
AppEnvironment* sharedEnvironment = nullptr;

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
    // A settings file that could not be read was set aside when the settings were opened.
    if (const QString notice = options.defaults.setAsideNotice(); !notice.isEmpty())
        options.toasts.show(notice, storageNoticeSeconds);
    // What the history file refuses, or an unusable file set aside at the opening, is told once.
    store.setStorageNoticeHandler([&toasts = options.toasts](const StorageNotice& notice) {
        toasts.show(QString::fromStdString(notice.text()), storageNoticeSeconds);
    });
    // Image files a killed run left behind without a row, and the integrity check the opening
    // may owe, once start-up is over. Nothing records an image before then: the monitor's
    // first look and every import come from later turns of the main queue.
    store.scheduleStartUpUpkeep();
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
    if (!sharedEnvironment) {
        assert(sharedFactory() && "AppEnvironment::shared() before the application set it up");
        sharedEnvironment = sharedFactory()().release();
    }
    return *sharedEnvironment;
}

AppEnvironment* AppEnvironment::existingShared() {
    return sharedEnvironment;
}

void AppEnvironment::closeShared() {
    if (!sharedEnvironment)
        return;
    HistoryStore& store = sharedEnvironment->store;
    QElapsedTimer closing;
    closing.start();
    store.close();
    // Cut short, the change still being written would be lost: the program ends once it has.
    if (store.isStillWriting())
        qCWarning(environmentLog).noquote()
            << QStringLiteral("The quit waits for a change of the history still being written");
    else if (closing.elapsed() >= slowCloseMilliseconds)
        qCWarning(environmentLog).noquote()
            << QStringLiteral("The history took %1 ms to close").arg(closing.elapsed());
}

} // namespace tandle

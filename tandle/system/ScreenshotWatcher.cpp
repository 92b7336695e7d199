/*
 * Feeds new screenshot files into the history store. Folder events and later scans both lead to
 * scheduleIngest, which queues ingestScreenshot on the main thread; the file is read in the
 * background and finishIngest then stores the picture or arranges a retry. seen_ holds paths that
 * are done and ingesting_ those being worked on, and scheduleIngest consults both so that one file
 * is not imported twice. Queued tasks can outlive the watcher, so each checks alive_ before it
 * touches a member.
 */
#include "tandle/system/ScreenshotWatcher.h"

#include "core/store/HistoryStore.h"
#include "core/support/Executor.h"
#include "tandle/platform/ExtendedAttributes.h"
#include "tandle/platform/FolderWatch.h"
#include "tandle/system/ScreenshotFolderAccess.h"
#include "tandle/system/ScreenshotName.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdint>

namespace tandle {

ScreenshotWatcher::ScreenshotWatcher(HistoryStore& store, ScreenshotFolderAccess& access,
                                     FolderWatch& watch, Executor& executor)
    : store_(store), access_(access), watch_(watch), executor_(executor) {}

// The watch is held by reference and may live longer, and its callbacks capture this, so they are
// cleared here.
ScreenshotWatcher::~ScreenshotWatcher() {
    watch_.onFileCompleted = nullptr;
    watch_.onEventsLost = nullptr;
}

void ScreenshotWatcher::startWatching() {
    // The watch starts before the scan so that a file finished after the listing still raises an
    // event. In the other order, a file arriving between the two steps would be noticed by
    // neither.
    startFolderWatch();
    scanFolder(true);
    ready_ = true;
}

void ScreenshotWatcher::startFolderWatch() {
    if (!access_.hasAccess.get() || !access_.folder())
        return;
    const QString folder = *access_.folder();
    if (watching_ && folder == watchedFolder_ && watch_.isWatching())
        return;
    // Both callbacks are in place before start, so the first event already finds its receiver.
    watch_.onFileCompleted = [this](const QString& fileName) { fileCompleted(fileName); };
    watch_.onEventsLost = [this] { scanFolder(false); };
    if (!watch_.start(folder))
        return; // tried again at the next grant
    watching_ = true;
    watchedFolder_ = folder;
}

void ScreenshotWatcher::scanFolder(bool initial) {
    if (!access_.hasAccess.get() || !access_.folder())
        return;
    // Hidden files and the contents of subfolders are never listed.
    const QFileInfoList entries =
        QDir(*access_.folder()).entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& entry : entries) {
        const QString path = entry.absoluteFilePath();
        if (!isScreenshotFile(path))
            continue;
        if (initial)
            seen_.insert(path);
        else if (!seen_.contains(path))
            scheduleIngest(path, 0);
    }
}

void ScreenshotWatcher::fileCompleted(const QString& fileName) {
    if (fileName.isEmpty() || fileName.startsWith(u'.') || fileName.contains(u'/'))
        return;
    // The name is joined to the watched folder, not to the granted one, because the event came
    // from the folder under watch and the grant may have changed since.
    const QString path = QDir(watchedFolder_).filePath(fileName);
    if (seen_.contains(path) || !isScreenshotFile(path))
        return;
    scheduleIngest(path, 0);
}

bool ScreenshotWatcher::isScreenshotFile(const QString& path) {
    for (const char* mark : {"com.apple.metadata:kMDItemIsScreenCapture",
                             "com.apple.metadata:kMDItemScreenCaptureType"}) {
        if (ExtendedAttributes::read(path, QString::fromLatin1(mark), attributeBytes))
            return true;
    }
    return ScreenshotName::matches(QFileInfo(path).fileName());
}

void ScreenshotWatcher::scheduleIngest(const QString& path, int attempt) {
    if (seen_.contains(path) || ingesting_.contains(path) || !access_.hasAccess.get())
        return;
    // Recorded before the task is queued, so further events for the same file in the meantime do
    // not start a second import.
    ingesting_.insert(path);
    std::weak_ptr<char> alive = alive_;
    executor_.postMain([this, alive, path, attempt] {
        if (!alive.expired())
            ingestScreenshot(path, attempt);
    });
}

void ScreenshotWatcher::ingestScreenshot(const QString& path, int attempt) {
    std::weak_ptr<char> alive = alive_;
    access_.withFolderAccess<std::optional<Screenshot>>(
        [path] { return readScreenshotData(path); },
        [this, alive, path, attempt](std::optional<std::optional<Screenshot>> read) {
            if (alive.expired())
                return;
            // The outer optional is empty when no folder is granted, the inner one when the file
            // gave no whole image; both count as a failed attempt.
            finishIngest(path, attempt, read ? std::move(*read) : std::nullopt);
        });
}

void ScreenshotWatcher::finishIngest(const QString& path, int attempt,
                                     std::optional<Screenshot> screenshot) {
    // This must come before any retry, because scheduleIngest ignores a path that is still in the
    // set.
    ingesting_.remove(path);
    if (screenshot) {
        seen_.insert(path);
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(screenshot->png.constData());
        std::optional<std::string> pixelSize;
        if (screenshot->pixelSize)
            pixelSize = screenshot->pixelSize->toStdString();
        store_.addImageInBackground(ImageData(bytes, bytes + screenshot->png.size()),
                                    sourceBundleID, sourceName,
                                    QFile::encodeName(path).toStdString(), pixelSize);
        return;
    }
    // Attempts count from 0, so with maxAttempt 4 a file is read at most five times in one run of
    // retries: at attempt 0 and at 1 to 4, with four waits of 0.15 s, 0.6 s in all.
    if (attempt >= maxAttempt)
        return; // untracked again: the next event for the file starts over
    std::weak_ptr<char> alive = alive_;
    executor_.postMainAfter(retryDelay, [this, alive, path, attempt] {
        if (!alive.expired())
            scheduleIngest(path, attempt + 1);
    });
}

} // namespace tandle

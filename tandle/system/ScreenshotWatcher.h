#pragma once

#include <QByteArray>
#include <QSet>
#include <QString>

#include <memory>
#include <optional>

namespace tandle {

class Executor;
class FolderWatch;
class HistoryStore;
class ScreenshotFolderAccess;

// Adds new screenshots of the granted folder to the history as image items. A file is taken
// once its writer has finished with it (closed after writing, or moved in whole) and it reads as
// a whole image; files there when watching starts are only marked seen. A file that cannot be
// read yet is tried again, up to four times 0.15 s apart. Main thread, except the reading.
//
// After the user grants access, callers run: startFolderWatch(); scanFolder(true);
// setReady(true). What a newly granted folder already holds is never imported in bulk.
class ScreenshotWatcher {
public:
    static constexpr int maxAttempt = 4;
    static constexpr double retryDelay = 0.15;
    // Other parts of the system recognise screenshot items by this source.
    static constexpr const char* sourceBundleID = "com.apple.screencapture";
    static constexpr const char* sourceName = "Screenshot";
    // Longer attribute values do not count as a screenshot mark.
    static constexpr std::size_t attributeBytes = 32;
    static constexpr qint64 maxFileBytes = 256 * 1024 * 1024;

    // PNG bytes of a screenshot and its pixel size ("1920×1080"), when the image says.
    struct Screenshot {
        QByteArray png;
        std::optional<QString> pixelSize;
    };

    ScreenshotWatcher(HistoryStore& store, ScreenshotFolderAccess& access, FolderWatch& watch,
                      Executor& executor);
    ~ScreenshotWatcher();
    ScreenshotWatcher(const ScreenshotWatcher&) = delete;
    ScreenshotWatcher& operator=(const ScreenshotWatcher&) = delete;

    // Once, at launch: the folder watch, then an initial scan, then ready.
    void startWatching();
    // Watches the granted folder; a folder chosen later is watched from then on instead.
    void startFolderWatch();
    // Lists the folder: initial marks its screenshots seen, otherwise imports the unseen ones.
    void scanFolder(bool initial);

    bool ready() const { return ready_; }
    void setReady(bool ready) { ready_ = ready; }
    // Paths never to import again in this run; it only grows.
    const QSet<QString>& seen() const { return seen_; }
    // Paths whose import, or the wait before its retry, is under way.
    const QSet<QString>& ingesting() const { return ingesting_; }

    // A screenshot mark in the file's extended attributes, else a screenshot tool's file name.
    static bool isScreenshotFile(const QString& path);
    // The file as PNG: a whole PNG unchanged, any other image converted; none while the file is
    // incomplete or no image (ScreenshotWatcherReading.cpp).
    static std::optional<Screenshot> readScreenshotData(const QString& path);
    static std::optional<Screenshot> screenshotFromBytes(const QByteArray& bytes);

private:
    void fileCompleted(const QString& fileName);
    void scheduleIngest(const QString& path, int attempt);
    void ingestScreenshot(const QString& path, int attempt);
    void finishIngest(const QString& path, int attempt, std::optional<Screenshot> screenshot);

    HistoryStore& store_;
    ScreenshotFolderAccess& access_;
    FolderWatch& watch_;
    Executor& executor_;
    QSet<QString> seen_;
    QSet<QString> ingesting_;
    bool ready_ = false;
    bool watching_ = false;
    QString watchedFolder_;
    // Tasks still queued when the watcher goes hold this weakly and then do nothing.
    std::shared_ptr<char> alive_ = std::make_shared<char>();
};

} // namespace tandle

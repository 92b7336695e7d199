#pragma once

#include "core/support/Executor.h"
#include "tandle/links/LinkDownloadProcess.h"
#include "tandle/links/LinkMetadataFetcher.h"

#include <QDeadlineTimer>
#include <QImage>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tandle {

// One link's preview from the network: the page (parsed off the main thread), then its icon,
// then its main image, each image tried in turn until one decodes within its step's deadline.
// Lives on the main thread; destroying it stops everything and its result never comes.
class LinkFetchJob {
public:
    static constexpr qint64 maxPageBytes = 1024 * 1024;
    static constexpr qint64 maxIconBytes = 512 * 1024;
    static constexpr qint64 maxHeroBytes = 8 * 1024 * 1024;
    // Declared icons tried before the site's /favicon.ico.
    static constexpr std::size_t declaredIconTries = 2;

    LinkFetchJob(const LinkDownloadProcess::Helper& helper, Executor& executor,
                 const LinkFetchDeadlines& deadlines, const QString& url,
                 std::function<void(LinkFetchResult)> done);
    ~LinkFetchJob();
    LinkFetchJob(const LinkFetchJob&) = delete;
    LinkFetchJob& operator=(const LinkFetchJob&) = delete;

private:
    struct ImageStep {
        std::vector<std::string> candidates;
        std::size_t next = 0;
        qint64 maxBytes = 0;
        int maxPixelDimension = 0;
        QDeadlineTimer deadline;
        QImage* target = nullptr;
        std::function<void()> then;
    };

    void pageArrived(LinkDownloadProcess::Result result);
    void pageRead(std::optional<std::string> title, std::vector<std::string> images,
                  std::vector<std::string> icons);
    void startImageStep(std::vector<std::string> candidates, qint64 maxBytes, int maxPixels,
                        std::chrono::milliseconds deadline, QImage* target,
                        std::function<void()> then);
    void tryNextImage();
    void imageArrived(LinkDownloadProcess::Result result);
    void imageDecoded(QImage image);
    void complete();
    // Runs `work` on a worker thread and `then` back on the main thread while this job lives.
    template <typename Work, typename Then> void offMainThread(Work work, Then then);

    const LinkDownloadProcess::Helper& helper_;
    Executor& executor_;
    LinkFetchDeadlines deadlines_;
    std::function<void(LinkFetchResult)> done_;
    std::unique_ptr<LinkDownloadProcess> download_;
    ImageStep step_;
    FetchedLinkMetadata fetched_;
    std::shared_ptr<bool> alive_;
};

} // namespace tandle

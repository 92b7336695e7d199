/*
 * Builds one link's preview as a chain of asynchronous steps. The constructor starts the page
 * download, the page is parsed on a worker, and two image steps follow, icon before main image,
 * sharing `step_` and `download_`. Each callback starts what comes next, until `done_` is called:
 * with a failure if the page did not arrive, else with whatever was gathered. A failed image never
 * fails the job.
 */
#include "tandle/links/LinkFetchJob.h"

#include "core/web/HtmlMetadataExtractor.h"
#include "tandle/links/LinkImageDecoder.h"

namespace tandle {

LinkFetchJob::LinkFetchJob(const LinkDownloadProcess::Helper& helper, Executor& executor,
                           const LinkFetchDeadlines& deadlines, const QString& url,
                           std::function<void(LinkFetchResult)> done)
    : helper_(helper), executor_(executor), deadlines_(deadlines), done_(std::move(done)),
      alive_(std::make_shared<bool>(true)) {
    download_ = std::make_unique<LinkDownloadProcess>(
        helper_, LinkDownloadProcess::Request{QUrl(url), maxPageBytes, true, deadlines_.page},
        [this](LinkDownloadProcess::Result result) { pageArrived(std::move(result)); });
}

// Work already handed to a worker still runs to its end; the lowered flag makes its posted result
// do nothing.
LinkFetchJob::~LinkFetchJob() {
    *alive_ = false;
}

// `work` may outlive the job, so it must own all it uses and not capture `this`. `then` may use
// the job: the flag is tested on the main thread, where the job is also destroyed, so it cannot
// vanish between test and call. The executor is captured by itself for the same reason.
template <typename Work, typename Then> void LinkFetchJob::offMainThread(Work work, Then then) {
    std::weak_ptr<bool> alive = alive_;
    Executor& executor = executor_;
    executor_.runInBackground(TaskPriority::userInitiated, [&executor, alive,
                                                            work = std::move(work),
                                                            then = std::move(then)]() mutable {
        auto result = work();
        executor.postMain([alive, then = std::move(then), result = std::move(result)]() mutable {
            if (const auto token = alive.lock(); token && *token)
                then(std::move(result));
        });
    });
}

void LinkFetchJob::pageArrived(LinkDownloadProcess::Result result) {
    if (!result.ok) {
        auto done = std::move(done_);
        done(result.failure);
        return;
    }
    // The extractor gets the address after redirects, not the one first asked for.
    fetched_.resolvedUrl = result.finalUrl.toString(QUrl::FullyEncoded);
    offMainThread(
        [body = std::move(result.body), type = result.contentType.toStdString(),
         url = fetched_.resolvedUrl.toStdString()] {
            return web::HtmlMetadataExtractor::extract(
                std::string_view(body.constData(), std::size_t(body.size())), type, url);
        },
        [this](web::PageMetadata page) {
            pageRead(std::move(page.title), std::move(page.imageUrls), std::move(page.iconUrls));
        });
}

// With two declared tries, icons a, b, c, d, f are cut to a, b, f; a list of three or fewer stays
// whole. The main image's step starts when the icon's step ends, whether or not that found an
// icon.
void LinkFetchJob::pageRead(std::optional<std::string> title, std::vector<std::string> images,
                            std::vector<std::string> icons) {
    if (title)
        fetched_.title = QString::fromStdString(*title);
    // A few declared icons, then the site's own favicon.ico, which the reader puts last.
    if (icons.size() > declaredIconTries + 1)
        icons.erase(icons.begin() + std::ptrdiff_t(declaredIconTries), icons.end() - 1);
    startImageStep(std::move(icons), maxIconBytes, 128, deadlines_.icon, &fetched_.icon,
                   [this, images = std::move(images)]() mutable {
                       startImageStep(std::move(images), maxHeroBytes, 1200, deadlines_.hero,
                                      &fetched_.image, [this] { complete(); });
                   });
}

// The deadline starts here and covers all candidates of the step together. With no candidates,
// `then` runs at once, inside this call.
void LinkFetchJob::startImageStep(std::vector<std::string> candidates, qint64 maxBytes,
                                  int maxPixels, std::chrono::milliseconds deadline, QImage* target,
                                  std::function<void()> then) {
    step_ = ImageStep{std::move(candidates),    0,      maxBytes,       maxPixels,
                      QDeadlineTimer(deadline), target, std::move(then)};
    tryNextImage();
}

void LinkFetchJob::tryNextImage() {
    if (step_.next >= step_.candidates.size() || step_.deadline.hasExpired()) {
        download_.reset();
        // Moved out first because `then` may start the next step, which overwrites `step_` and
        // would destroy the function while it runs.
        auto then = std::move(step_.then);
        then();
        return;
    }
    const QUrl url(QString::fromStdString(step_.candidates[step_.next++]));
    // Each try gets what the earlier ones left: if the first icon fails after 3200 of 5000 ms, the
    // second has 1800. The floor of 1 covers a deadline that runs out just after the check above,
    // as decodeRequest refuses a deadline of zero.
    const auto remaining =
        std::chrono::milliseconds(std::max<qint64>(1, step_.deadline.remainingTime()));
    download_ = std::make_unique<LinkDownloadProcess>(
        helper_, LinkDownloadProcess::Request{url, step_.maxBytes, false, remaining},
        [this](LinkDownloadProcess::Result result) { imageArrived(std::move(result)); });
}

void LinkFetchJob::imageArrived(LinkDownloadProcess::Result result) {
    if (!result.ok)
        return tryNextImage();
    offMainThread(
        [bytes = std::move(result.body), size = step_.maxPixelDimension] {
            return LinkImageDecoder::decode(bytes, size);
        },
        [this](QImage image) { imageDecoded(std::move(image)); });
}

// The step's deadline is tested only before a download, so an image whose decoding ends late is
// still kept.
void LinkFetchJob::imageDecoded(QImage image) {
    if (image.isNull())
        return tryNextImage();
    *step_.target = std::move(image);
    // Marks the candidates as used up, so that the call below ends the step by the same path as a
    // list that ran out.
    step_.next = step_.candidates.size();
    tryNextImage();
}

void LinkFetchJob::complete() {
    auto done = std::move(done_);
    done(std::move(fetched_));
}

} // namespace tandle

#pragma once

#include "tandle/links/LinkAddressPolicy.h"
#include "tandle/links/LinkMetadataFetcher.h"

#include <QByteArray>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>

class QNetworkAccessManager;
class QNetworkReply;

namespace tandle {

// One GET for a link preview, redirects followed by hand so every hop passes the address
// policy: at most 5 redirects, never https down to http, one deadline over the whole chain and
// a cap on the decompressed body. No cookies and no credentials go out. Main thread.
class BoundedDownload {
public:
    static constexpr int maxRedirects = 5;

    struct Request {
        QUrl url;
        qint64 maxBytes = 0;
        // A body over the cap is cut there and kept (a page); otherwise it is a failure (an image).
        bool keepTruncated = false;
        std::chrono::milliseconds deadline{8000};
    };
    struct Result {
        bool ok = false;
        QByteArray body;
        QUrl finalUrl;
        QString contentType;
        LinkFetchFailure failure;
    };

    // `done` runs once, on the main thread, after the constructor has returned; never after
    // the download is destroyed.
    BoundedDownload(QNetworkAccessManager& network, const LinkAddressPolicy& policy,
                    Request request, std::function<void(Result)> done);
    ~BoundedDownload();
    BoundedDownload(const BoundedDownload&) = delete;
    BoundedDownload& operator=(const BoundedDownload&) = delete;

private:
    void get(const QUrl& url);
    void readAvailable();
    void replyFinished();
    void followRedirect(int status);
    void succeed();
    void fail(LinkFetchFailure::Kind kind, const QString& description);
    void finish(Result result);
    void dropReply();
    int status() const;

    QNetworkAccessManager& network_;
    const LinkAddressPolicy& policy_;
    Request request_;
    std::function<void(Result)> done_;
    QPointer<QNetworkReply> reply_;
    QUrl current_;
    QByteArray body_;
    bool truncated_ = false;
    int redirects_ = 0;
    bool finished_ = false;
    QTimer deadline_;
};

} // namespace tandle

#pragma once

#include "tandle/links/CurlSession.h"
#include "tandle/links/LinkAddressPolicy.h"
#include "tandle/links/LinkDownload.h"

#include <QByteArray>
#include <QTimer>
#include <QUrl>

#include <functional>

namespace tandle {

// One GET for a link preview, redirects followed by hand so every hop passes the address
// policy: at most 5 redirects, never https down to http, one deadline over the whole chain and
// a cap on the decompressed body. The address each connection is about to reach is checked too,
// so a name that leads to this machine or its network is refused before anything is sent.
// Certificates are verified against the link's host name. No proxy, no cookies and no
// credentials. Main thread of the link-fetch helper, never of the program: what the network
// sends is parsed, and libcurl's libraries are mapped, in that short-lived process only.
class BoundedDownload {
public:
    static constexpr int maxRedirects = 5;

    using Request = LinkDownloadRequest;
    using Result = LinkDownloadResult;

    // `done` runs once, on the main thread, after the constructor has returned; never after
    // the download is destroyed.
    BoundedDownload(CurlSession& session, const LinkAddressPolicy& policy, Request request,
                    std::function<void(Result)> done);
    ~BoundedDownload();
    BoundedDownload(const BoundedDownload&) = delete;
    BoundedDownload& operator=(const BoundedDownload&) = delete;

    // A body that inflates more than this many times its size on the wire is refused.
    static constexpr qint64 maxInflation = 40;

private:
    static std::size_t received(char* data, std::size_t size, std::size_t count, void* self);
    static curl_socket_t openSocket(void* self, curlsocktype purpose, curl_sockaddr* address);

    void get(const QUrl& url);
    std::size_t append(const char* data, std::size_t size);
    void transferFinished(CURLcode result);
    void followRedirect(int status);
    void succeed();
    void fail(LinkFetchFailure::Kind kind, const QString& description);
    void finish(Result result);
    void dropTransfer();
    int status() const;

    CurlSession& session_;
    const LinkAddressPolicy& policy_;
    Request request_;
    std::function<void(Result)> done_;
    CURL* easy_ = nullptr;
    curl_slist* headers_ = nullptr;
    QUrl current_;
    QByteArray body_;
    bool truncated_ = false;
    bool inflated_ = false;
    QString refusedAddress_;
    int redirects_ = 0;
    bool finished_ = false;
    QTimer deadline_;
};

} // namespace tandle

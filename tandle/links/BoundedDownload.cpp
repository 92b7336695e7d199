#include "tandle/links/BoundedDownload.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace tandle {

namespace {

using Kind = LinkFetchFailure::Kind;

// Qt keeps at most this much undelivered, so a fast server cannot fill memory between reads.
constexpr qint64 readBufferBytes = 256 * 1024;

QNetworkRequest requestFor(const QUrl& url, qint64 maxBytes) {
    QNetworkRequest request(url);
    // Qt's own check against compression bombs, from our cap on: past it a body that inflates
    // far beyond its size on the wire fails instead of filling memory.
    request.setDecompressedSafetyCheckThreshold(maxBytes);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::AuthenticationReuseAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    request.setHeader(QNetworkRequest::UserAgentHeader,
                      QByteArrayLiteral("Mozilla/5.0 (X11; Linux x86_64) Tandle link preview"));
    request.setRawHeader("Accept", "text/html,application/xhtml+xml,image/*;q=0.9,*/*;q=0.8");
    return request;
}

bool isRedirect(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

} // namespace

BoundedDownload::BoundedDownload(QNetworkAccessManager& network, const LinkAddressPolicy& policy,
                                 Request request, std::function<void(Result)> done)
    : network_(network), policy_(policy), request_(std::move(request)), done_(std::move(done)) {
    deadline_.setSingleShot(true);
    QObject::connect(&deadline_, &QTimer::timeout, &deadline_,
                     [this] { fail(Kind::passing, QStringLiteral("The request timed out.")); });
    deadline_.start(request_.deadline);
    QUrl url = request_.url;
    if (const QString refusal = policy_.refusal(url); !refusal.isEmpty()) {
        // Reported from the event loop, as every other outcome is.
        QTimer::singleShot(0, &deadline_, [this, refusal] { fail(Kind::passing, refusal); });
        return;
    }
    get(url);
}

BoundedDownload::~BoundedDownload() {
    finished_ = true;
    dropReply();
}

int BoundedDownload::status() const {
    return reply_ ? reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() : 0;
}

void BoundedDownload::get(const QUrl& url) {
    dropReply();
    current_ = url;
    body_.clear();
    truncated_ = false;
    reply_ = network_.get(requestFor(url, request_.maxBytes));
    reply_->setReadBufferSize(readBufferBytes);
    QObject::connect(reply_, &QNetworkReply::readyRead, &deadline_, [this] { readAvailable(); });
    QObject::connect(reply_, &QNetworkReply::finished, &deadline_, [this] { replyFinished(); });
}

void BoundedDownload::dropReply() {
    if (!reply_)
        return;
    QNetworkReply* reply = reply_;
    reply_ = nullptr;
    QObject::disconnect(reply, nullptr, &deadline_, nullptr);
    reply->abort();
    reply->deleteLater();
}

void BoundedDownload::readAvailable() {
    if (finished_ || !reply_)
        return;
    const int code = status();
    if (isRedirect(code) || code >= 400) {
        reply_->readAll(); // the body of a redirect or an error page is not wanted
        return;
    }
    while (reply_->bytesAvailable() > 0) {
        const qint64 room = request_.maxBytes - body_.size();
        body_.append(reply_->read(std::min<qint64>(room + 1, readBufferBytes)));
        if (body_.size() > request_.maxBytes) {
            truncated_ = true;
            body_.truncate(request_.maxBytes);
            if (!request_.keepTruncated)
                return fail(Kind::passing, QStringLiteral("The answer is too large."));
            return succeed();
        }
    }
}

void BoundedDownload::replyFinished() {
    if (finished_ || !reply_)
        return;
    const int code = status();
    if (isRedirect(code))
        return followRedirect(code);
    if (code >= 400) {
        // 408 and 429 ask to come back later; other 4xx answers will not change soon.
        const bool definite = code < 500 && code != 408 && code != 429;
        return fail(definite ? Kind::definite : Kind::passing,
                    QStringLiteral("The server answered with status %1.").arg(code));
    }
    switch (reply_->error()) {
    case QNetworkReply::NoError:
        break;
    case QNetworkReply::HostNotFoundError:
        return fail(Kind::definite,
                    QStringLiteral("A server with the specified hostname could not be found."));
    default:
        return fail(Kind::passing, reply_->errorString());
    }
    if (code != 0 && (code < 200 || code >= 300))
        return fail(Kind::passing, QStringLiteral("The server answered with status %1.").arg(code));
    readAvailable();
    if (!finished_)
        succeed();
}

void BoundedDownload::followRedirect(int status) {
    const QUrl location = QUrl::fromEncoded(reply_->rawHeader("Location"));
    if (!location.isValid() || location.isEmpty())
        return fail(Kind::passing,
                    QStringLiteral("The server redirected (%1) to nowhere.").arg(status));
    if (++redirects_ > maxRedirects)
        return fail(Kind::passing, QStringLiteral("Too many redirects."));
    const QUrl next = current_.resolved(location);
    if (const QString refusal = policy_.redirectRefusal(current_, next); !refusal.isEmpty())
        return fail(Kind::passing, refusal);
    get(next);
}

void BoundedDownload::succeed() {
    Result result;
    result.ok = true;
    result.body = std::move(body_);
    result.finalUrl = current_;
    result.contentType =
        reply_ ? reply_->header(QNetworkRequest::ContentTypeHeader).toString() : QString();
    finish(std::move(result));
}

void BoundedDownload::fail(Kind kind, const QString& description) {
    Result result;
    result.finalUrl = current_;
    result.failure = LinkFetchFailure{kind, description};
    finish(std::move(result));
}

void BoundedDownload::finish(Result result) {
    if (finished_)
        return;
    finished_ = true;
    deadline_.stop();
    dropReply();
    // Last: the owner may destroy this download from inside `done`.
    auto done = std::move(done_);
    done(std::move(result));
}

} // namespace tandle

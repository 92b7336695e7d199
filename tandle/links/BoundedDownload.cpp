#include "tandle/links/BoundedDownload.h"

#include <sys/socket.h>

namespace tandle {

namespace {

using Kind = LinkFetchFailure::Kind;

constexpr const char* userAgent = "Mozilla/5.0 (X11; Linux x86_64) Tandle link preview";

bool isRedirect(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

} // namespace

BoundedDownload::BoundedDownload(CurlSession& session, const LinkAddressPolicy& policy,
                                 Request request, std::function<void(Result)> done)
    : session_(session), policy_(policy), request_(std::move(request)), done_(std::move(done)) {
    deadline_.setSingleShot(true);
    QObject::connect(&deadline_, &QTimer::timeout, &deadline_,
                     [this] { fail(Kind::passing, QStringLiteral("The request timed out.")); });
    deadline_.start(request_.deadline);
    if (!session_.isAvailable()) {
        QTimer::singleShot(0, &deadline_, [this] {
            fail(Kind::passing, QStringLiteral("Link previews need libcurl, which is missing."));
        });
        return;
    }
    headers_ = session_.curl().slist_append(
        headers_, "Accept: text/html,application/xhtml+xml,image/*;q=0.9,*/*;q=0.8");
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
    dropTransfer();
    if (headers_)
        session_.curl().slist_free_all(headers_);
}

int BoundedDownload::status() const {
    long code = 0;
    if (easy_)
        session_.curl().easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &code);
    return static_cast<int>(code);
}

void BoundedDownload::get(const QUrl& url) {
    dropTransfer();
    current_ = url;
    body_.clear();
    truncated_ = false;
    inflated_ = false;
    refusedAddress_.clear();
    const CurlLibrary& curl = session_.curl();
    easy_ = curl.easy_init();
    session_.prepare(easy_);
    curl.easy_setopt(easy_, CURLOPT_URL, url.toEncoded().constData());
    curl.easy_setopt(easy_, CURLOPT_PROTOCOLS_STR, "http,https");
    curl.easy_setopt(easy_, CURLOPT_FOLLOWLOCATION, 0L);
    curl.easy_setopt(easy_, CURLOPT_NOSIGNAL, 1L);
    // Straight to the server: through a proxy the address checked would be the proxy's.
    curl.easy_setopt(easy_, CURLOPT_PROXY, "");
    curl.easy_setopt(easy_, CURLOPT_SSL_VERIFYPEER, 1L);
    curl.easy_setopt(easy_, CURLOPT_SSL_VERIFYHOST, 2L);
    curl.easy_setopt(easy_, CURLOPT_ACCEPT_ENCODING, ""); // every encoding curl can decode
    curl.easy_setopt(easy_, CURLOPT_USERAGENT, userAgent);
    curl.easy_setopt(easy_, CURLOPT_HTTPHEADER, headers_);
    curl.easy_setopt(easy_, CURLOPT_WRITEFUNCTION, &BoundedDownload::received);
    curl.easy_setopt(easy_, CURLOPT_WRITEDATA, this);
    curl.easy_setopt(easy_, CURLOPT_OPENSOCKETFUNCTION, &BoundedDownload::openSocket);
    curl.easy_setopt(easy_, CURLOPT_OPENSOCKETDATA, this);
    session_.add(easy_, [this](CURLcode code) { transferFinished(code); });
}

void BoundedDownload::dropTransfer() {
    if (!easy_)
        return;
    session_.remove(easy_);
    session_.curl().easy_cleanup(easy_);
    easy_ = nullptr;
}

// Every connection of every hop: the address the name led to, before anything is sent.
curl_socket_t BoundedDownload::openSocket(void* self, curlsocktype purpose,
                                          curl_sockaddr* address) {
    auto& download = *static_cast<BoundedDownload*>(self);
    if (purpose != CURLSOCKTYPE_IPCXN)
        return CURL_SOCKET_BAD;
    const QString refusal = download.policy_.connectionRefusal(&address->addr, download.current_);
    if (!refusal.isEmpty()) {
        download.refusedAddress_ = refusal;
        return CURL_SOCKET_BAD;
    }
    return ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
}

std::size_t BoundedDownload::received(char* data, std::size_t size, std::size_t count, void* self) {
    return static_cast<BoundedDownload*>(self)->append(data, size * count);
}

// Called by curl with the decoded body; returning less than `size` stops the transfer.
std::size_t BoundedDownload::append(const char* data, std::size_t size) {
    const int code = status();
    if (isRedirect(code) || code >= 400)
        return size; // the body of a redirect or an error page is not wanted
    const qint64 room = request_.maxBytes - body_.size();
    if (static_cast<qint64>(size) <= room) {
        body_.append(data, static_cast<qsizetype>(size));
        return size;
    }
    body_.append(data, static_cast<qsizetype>(room));
    truncated_ = true;
    // A compression bomb: far more body than came over the wire.
    curl_off_t onWire = 0;
    session_.curl().easy_getinfo(easy_, CURLINFO_SIZE_DOWNLOAD_T, &onWire);
    inflated_ = body_.size() > maxInflation * std::max<curl_off_t>(onWire, 1);
    return 0;
}

void BoundedDownload::transferFinished(CURLcode result) {
    if (finished_)
        return;
    if (truncated_) {
        if (inflated_)
            return fail(Kind::passing, QStringLiteral("The answer inflates far beyond its size."));
        if (!request_.keepTruncated)
            return fail(Kind::passing, QStringLiteral("The answer is too large."));
        return succeed();
    }
    switch (result) {
    case CURLE_OK:
        break;
    case CURLE_COULDNT_RESOLVE_HOST:
        return fail(Kind::definite,
                    QStringLiteral("A server with the specified hostname could not be found."));
    case CURLE_COULDNT_CONNECT:
        if (!refusedAddress_.isEmpty())
            return fail(Kind::passing, refusedAddress_);
        [[fallthrough]];
    default:
        return fail(Kind::passing, QString::fromUtf8(session_.curl().easy_strerror(result)));
    }
    const int code = status();
    if (isRedirect(code))
        return followRedirect(code);
    if (code >= 400) {
        // 408 and 429 ask to come back later; other 4xx answers will not change soon.
        const bool definite = code < 500 && code != 408 && code != 429;
        return fail(definite ? Kind::definite : Kind::passing,
                    QStringLiteral("The server answered with status %1.").arg(code));
    }
    if (code < 200 || code >= 300)
        return fail(Kind::passing, QStringLiteral("The server answered with status %1.").arg(code));
    succeed();
}

void BoundedDownload::followRedirect(int status) {
    curl_header* header = nullptr;
    QUrl location;
    if (session_.curl().easy_header(easy_, "Location", 0, CURLH_HEADER, -1, &header) == CURLHE_OK)
        location = QUrl::fromEncoded(QByteArray(header->value).trimmed());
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
    const char* type = nullptr;
    if (easy_ && session_.curl().easy_getinfo(easy_, CURLINFO_CONTENT_TYPE, &type) == CURLE_OK &&
        type)
        result.contentType = QString::fromLatin1(type);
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
    dropTransfer();
    // Last: the owner may destroy this download from inside `done`.
    auto done = std::move(done_);
    done(std::move(result));
}

} // namespace tandle

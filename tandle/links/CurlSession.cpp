#include "tandle/links/CurlSession.h"

#include <QSocketNotifier>

#include <vector>

namespace tandle {

// The read and write notifiers of one socket curl asked to watch. They go by deleteLater: curl
// may drop a socket from inside the notifier's own signal.
struct CurlSession::Watch {
    QSocketNotifier* read = nullptr;
    QSocketNotifier* write = nullptr;

    static void drop(QSocketNotifier*& notifier) {
        if (!notifier)
            return;
        notifier->setEnabled(false);
        notifier->deleteLater();
        notifier = nullptr;
    }
    ~Watch() {
        drop(read);
        drop(write);
    }
};

CurlSession::CurlSession(QStringList resolveOverrides) : curl_(CurlLibrary::load()) {
    if (!curl_)
        return;
    multi_ = curl_->multi_init();
    curl_->multi_setopt(multi_, CURLMOPT_SOCKETFUNCTION, &CurlSession::socketChanged);
    curl_->multi_setopt(multi_, CURLMOPT_SOCKETDATA, this);
    curl_->multi_setopt(multi_, CURLMOPT_TIMERFUNCTION, &CurlSession::timerChanged);
    curl_->multi_setopt(multi_, CURLMOPT_TIMERDATA, this);
    for (const auto& entry : resolveOverrides)
        resolve_ = curl_->slist_append(resolve_, entry.toUtf8().constData());
    timer_.setSingleShot(true);
    QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] { act(CURL_SOCKET_TIMEOUT, 0); });
}

CurlSession::~CurlSession() {
    if (!curl_)
        return;
    for (const auto& [easy, finished] : transfers_)
        curl_->multi_remove_handle(multi_, easy);
    transfers_.clear();
    curl_->multi_cleanup(multi_);
    watches_.clear();
    curl_->slist_free_all(resolve_);
}

void CurlSession::prepare(CURL* easy) const {
    // A transfer stopped while its name is looked up leaves the resolver thread to finish alone:
    // otherwise removing it waits, on the main thread, for the whole look-up.
    curl_->easy_setopt(easy, CURLOPT_QUICK_EXIT, 1L);
    if (resolve_)
        curl_->easy_setopt(easy, CURLOPT_RESOLVE, resolve_);
}

void CurlSession::add(CURL* easy, std::function<void(CURLcode)> finished) {
    transfers_[easy] = std::move(finished);
    curl_->multi_add_handle(multi_, easy);
}

void CurlSession::remove(CURL* easy) {
    if (transfers_.erase(easy) > 0)
        curl_->multi_remove_handle(multi_, easy);
}

int CurlSession::socketChanged(CURL*, curl_socket_t socket, int what, void* self, void*) {
    auto& session = *static_cast<CurlSession*>(self);
    if (what == CURL_POLL_REMOVE) {
        session.watches_.erase(socket);
        return 0;
    }
    auto& watch = session.watches_[socket];
    if (!watch)
        watch = std::make_unique<Watch>();
    auto want = [&](QSocketNotifier*& notifier, QSocketNotifier::Type type, bool wanted,
                    int event) {
        if (!wanted) {
            Watch::drop(notifier);
            return;
        }
        if (notifier)
            return;
        notifier = new QSocketNotifier(socket, type);
        QObject::connect(notifier, &QSocketNotifier::activated, notifier,
                         [&session, socket, event] { session.act(socket, event); });
    };
    want(watch->read, QSocketNotifier::Read, what == CURL_POLL_IN || what == CURL_POLL_INOUT,
         CURL_CSELECT_IN);
    want(watch->write, QSocketNotifier::Write, what == CURL_POLL_OUT || what == CURL_POLL_INOUT,
         CURL_CSELECT_OUT);
    return 0;
}

int CurlSession::timerChanged(CURLM*, long milliseconds, void* self) {
    auto& session = *static_cast<CurlSession*>(self);
    if (milliseconds < 0)
        session.timer_.stop();
    else
        session.timer_.start(static_cast<int>(milliseconds)); // 0: at the next turn of the loop
    return 0;
}

void CurlSession::act(curl_socket_t socket, int events) {
    int running = 0;
    curl_->multi_socket_action(multi_, socket, events, &running);
    collectFinished();
}

void CurlSession::collectFinished() {
    std::vector<std::pair<CURL*, CURLcode>> finished;
    int left = 0;
    while (CURLMsg* message = curl_->multi_info_read(multi_, &left)) {
        if (message->msg == CURLMSG_DONE)
            finished.emplace_back(message->easy_handle, message->data.result);
    }
    // Each callback may stop or start other transfers: look each one up again.
    for (const auto& [easy, result] : finished) {
        const auto found = transfers_.find(easy);
        if (found == transfers_.end())
            continue;
        auto callback = std::move(found->second);
        transfers_.erase(found);
        curl_->multi_remove_handle(multi_, easy);
        callback(result);
    }
}

} // namespace tandle

#pragma once

#include "tandle/links/CurlLibrary.h"

#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>
#include <unordered_map>

class QSocketNotifier;

namespace tandle {

// libcurl's multi interface driven by the Qt event loop: sockets through socket notifiers, curl's
// own timer through a QTimer, names resolved on curl's resolver thread. So transfers never block
// the main thread and every callback of a transfer runs on it. Main thread.
class CurlSession {
public:
    // `resolveOverrides` ("host:port:address", curl's CURLOPT_RESOLVE form) pin names to
    // addresses: for tests only, so that a public-looking name can lead to a local server.
    explicit CurlSession(QStringList resolveOverrides = {});
    ~CurlSession();
    CurlSession(const CurlSession&) = delete;
    CurlSession& operator=(const CurlSession&) = delete;

    // Whether libcurl could be loaded; without it no transfer can start.
    bool isAvailable() const { return multi_ != nullptr; }
    // The library's entry points; only while isAvailable().
    const CurlLibrary& curl() const { return *curl_; }

    // Sets what every transfer of the session shares (the name overrides, and never waiting for
    // a name look-up when the transfer stops) on `easy`.
    void prepare(CURL* easy) const;
    // Starts `easy`; `finished` runs once with its result from the event loop, after the handle
    // has left the session, and never after remove(). The caller keeps the handle and frees it.
    void add(CURL* easy, std::function<void(CURLcode)> finished);
    // Stops a transfer that has not finished; its callback does not run.
    void remove(CURL* easy);

private:
    struct Watch;

    static int socketChanged(CURL* easy, curl_socket_t socket, int what, void* self, void*);
    static int timerChanged(CURLM* multi, long milliseconds, void* self);
    void act(curl_socket_t socket, int events);
    void collectFinished();

    const CurlLibrary* curl_;
    CURLM* multi_ = nullptr;
    curl_slist* resolve_ = nullptr;
    QTimer timer_;
    std::unordered_map<curl_socket_t, std::unique_ptr<Watch>> watches_;
    std::unordered_map<CURL*, std::function<void(CURLcode)>> transfers_;
};

} // namespace tandle

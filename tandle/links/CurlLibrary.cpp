#include "tandle/links/CurlLibrary.h"

#include <QLoggingCategory>

#include <dlfcn.h>

#include <mutex>

namespace tandle {

namespace {

Q_LOGGING_CATEGORY(linkLog, "LinkPreview")

template <typename Function> bool resolve(void* library, const char* name, Function& function) {
    function = reinterpret_cast<Function>(dlsym(library, name));
    return function != nullptr;
}

const CurlLibrary* open() {
    // The soname of libcurl 7 and 8 alike.
    void* library = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        qCWarning(linkLog) << "Cannot load libcurl; link previews are off:" << dlerror();
        return nullptr;
    }
    static CurlLibrary curl;
    const bool complete = resolve(library, "curl_global_init", curl.global_init) &&
                          resolve(library, "curl_multi_init", curl.multi_init) &&
                          resolve(library, "curl_multi_setopt", curl.multi_setopt) &&
                          resolve(library, "curl_multi_add_handle", curl.multi_add_handle) &&
                          resolve(library, "curl_multi_remove_handle", curl.multi_remove_handle) &&
                          resolve(library, "curl_multi_socket_action", curl.multi_socket_action) &&
                          resolve(library, "curl_multi_info_read", curl.multi_info_read) &&
                          resolve(library, "curl_multi_cleanup", curl.multi_cleanup) &&
                          resolve(library, "curl_easy_init", curl.easy_init) &&
                          resolve(library, "curl_easy_setopt", curl.easy_setopt) &&
                          resolve(library, "curl_easy_getinfo", curl.easy_getinfo) &&
                          resolve(library, "curl_easy_header", curl.easy_header) &&
                          resolve(library, "curl_easy_strerror", curl.easy_strerror) &&
                          resolve(library, "curl_easy_cleanup", curl.easy_cleanup) &&
                          resolve(library, "curl_slist_append", curl.slist_append) &&
                          resolve(library, "curl_slist_free_all", curl.slist_free_all);
    if (!complete) {
        // Older than 7.84: no header API or protocol list by name.
        qCWarning(linkLog) << "libcurl lacks what link previews need; link previews are off";
        return nullptr;
    }
    if (curl.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
        qCWarning(linkLog) << "libcurl did not start; link previews are off";
        return nullptr;
    }
    return &curl;
}

} // namespace

const CurlLibrary* CurlLibrary::load() {
    static std::once_flag once;
    static const CurlLibrary* loaded = nullptr;
    std::call_once(once, [] { loaded = open(); });
    return loaded;
}

} // namespace tandle

#pragma once

#include <curl/curl.h>

namespace tandle {

// libcurl's entry points the link-fetch helper uses, loaded at run time: a machine without
// libcurl then gets a preview that fails with a clear reason rather than a helper that cannot
// start. (libcurl maps some twenty libraries, TLS, LDAP, SSH, …; the helper keeps them out of
// the program.)
struct CurlLibrary {
    CURLcode (*global_init)(long flags);
    CURLM* (*multi_init)();
    CURLMcode (*multi_setopt)(CURLM* multi, CURLMoption option, ...);
    CURLMcode (*multi_add_handle)(CURLM* multi, CURL* easy);
    CURLMcode (*multi_remove_handle)(CURLM* multi, CURL* easy);
    CURLMcode (*multi_socket_action)(CURLM* multi, curl_socket_t socket, int events, int* running);
    CURLMsg* (*multi_info_read)(CURLM* multi, int* left);
    CURLMcode (*multi_cleanup)(CURLM* multi);
    CURL* (*easy_init)();
    CURLcode (*easy_setopt)(CURL* easy, CURLoption option, ...);
    CURLcode (*easy_getinfo)(CURL* easy, CURLINFO info, ...);
    CURLHcode (*easy_header)(CURL* easy, const char* name, size_t index, unsigned int origin,
                             int request, curl_header** header);
    const char* (*easy_strerror)(CURLcode code);
    void (*easy_cleanup)(CURL* easy);
    curl_slist* (*slist_append)(curl_slist* list, const char* text);
    void (*slist_free_all)(curl_slist* list);

    // The library, loaded and initialised once; null (and logged) when it cannot be loaded, and
    // then link previews fail one by one.
    static const CurlLibrary* load();
};

} // namespace tandle

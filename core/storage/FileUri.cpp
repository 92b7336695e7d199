/*
 * Builds the URI byte by byte, so UTF-8 bytes pass unchanged; a space becomes %20, as 0x20 >> 4 is
 * 2 and 0x20 & 0xf is 0.
 */
#include "core/storage/FileUri.h"

namespace tandle {

std::string fileUri(const std::filesystem::path& path, const std::string& query) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string uri = "file:";
    for (unsigned char c : path.string()) {
        if (c == '%' || c == '?' || c == '#' || c < 0x21 || c == 0x7f) {
            uri += '%';
            uri += hex[c >> 4];
            uri += hex[c & 0xf];
        } else {
            uri += static_cast<char>(c);
        }
    }
    return uri + "?" + query;
}

} // namespace tandle

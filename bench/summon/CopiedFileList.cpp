#include "CopiedFileList.h"

#include <fstream>
#include <string>

namespace tandle::bench {

void writeCopiedFileList(const std::filesystem::path& folder, const std::filesystem::path& list,
                         int count) {
    std::filesystem::create_directories(folder);
    std::ofstream uris(list);
    for (int i = 0; i < count; ++i) {
        const auto path = folder / ("photo-" + std::to_string(i) + ".jpg");
        std::ofstream(path) << i;
        // The text/uri-list format ends each line with CRLF; the path goes in without
        // percent-encoding.
        uris << "file://" << path.string() << "\r\n";
    }
}

} // namespace tandle::bench

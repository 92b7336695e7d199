#include "core/store/ImageCandidate.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <system_error>

namespace tandle {

namespace {

// Reads the file in chunks and compares as it goes, so a differing file stops early and no
// second copy of a large image is held.
bool fileEquals(const std::filesystem::path& path, const ImageData& data) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    constexpr std::size_t chunkSize = 64 * 1024;
    std::vector<char> chunk(chunkSize);
    std::size_t offset = 0;
    while (in) {
        in.read(chunk.data(), static_cast<std::streamsize>(chunkSize));
        auto got = static_cast<std::size_t>(in.gcount());
        if (in.bad() || got > data.size() - offset)
            return false;
        if (!std::equal(chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(got),
                        data.begin() + static_cast<std::ptrdiff_t>(offset),
                        [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; }))
            return false;
        offset += got;
    }
    return !in.bad() && offset == data.size();
}

} // namespace

bool imageMatches(const ImageCandidate& candidate, std::int64_t byteCount, const ImageData& data) {
    if (candidate.byteCount) {
        if (*candidate.byteCount != byteCount)
            return false;
    } else {
        std::error_code error;
        auto size = std::filesystem::file_size(candidate.url, error);
        if (!error && static_cast<std::int64_t>(size) != byteCount)
            return false;
    }
    return fileEquals(candidate.url, data);
}

std::optional<Uuid> firstMatchingImage(const std::vector<ImageCandidate>& candidates,
                                       const ImageData& data) {
    const auto byteCount = static_cast<std::int64_t>(data.size());
    for (const auto& candidate : candidates) {
        if (imageMatches(candidate, byteCount, data))
            return candidate.id;
    }
    return std::nullopt;
}

namespace imageFiles {

std::string fileName(const Uuid& id) {
    return id.toString() + ".png";
}

bool isPlainFileName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

bool write(const std::filesystem::path& path, const ImageData& data, int* systemErrno) {
    // Written under a temporary name and renamed: a kill never leaves a partial PNG under the
    // name a row gives; a leftover temporary file is named by no row and goes at the clean-up.
    std::filesystem::path temporary = path;
    temporary += ".partial";
    auto failed = [systemErrno](int number) {
        if (systemErrno)
            *systemErrno = number;
    };
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file && errno == ENOENT) {
        // The images folder was removed while the program runs (by hand, by a clean-up tool):
        // made again, or the image could never be written.
        std::error_code made;
        std::filesystem::create_directories(path.parent_path(), made);
        file = std::fopen(temporary.c_str(), "wb");
    }
    if (!file) {
        failed(errno);
        return false;
    }
    bool written = std::fwrite(data.data(), 1, data.size(), file) == data.size();
    if (!written)
        failed(errno);
    // A full disk may show only when the buffered bytes are flushed.
    if (std::fclose(file) != 0 && written) {
        failed(errno);
        written = false;
    }
    std::error_code error;
    if (written)
        std::filesystem::rename(temporary, path, error);
    if (error)
        failed(error.value());
    if (!written || error) {
        std::filesystem::remove(temporary, error); // no half-written image is left behind
        return false;
    }
    return true;
}

} // namespace imageFiles

} // namespace tandle

/*
 * Tells videos from other files by the extension in the record alone, without looking at the disk,
 * and chooses the icon from that answer.
 */
#include "core/model/ClipboardItem.h"

#include "core/support/Unicode.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace tandle {

namespace {

// Lower case and without the dot, as the lowered extension is compared with them exactly.
constexpr std::array<std::string_view, 13> videoExtensions{
    "mp4", "mov", "m4v", "mkv", "avi", "webm", "wmv", "flv", "mpg", "mpeg", "ts", "ogv", "3gp"};

// The part after the last "." of the last path component; trailing slashes are not a component.
std::string_view pathExtension(std::string_view path) {
    while (path.size() > 1 && path.back() == '/')
        path.remove_suffix(1);
    if (auto slash = path.rfind('/'); slash != std::string_view::npos)
        path.remove_prefix(slash + 1);
    auto dot = path.rfind('.');
    // "a.tar.MP4" gives "MP4" and ".mp4" gives "mp4"; a name without a dot gives an empty view,
    // which matches no entry.
    return dot == std::string_view::npos ? std::string_view{} : path.substr(dot + 1);
}

} // namespace

bool ClipboardItem::isVideoFile() const {
    if (kind != ItemKind::file)
        return false;
    // A present but empty name still hides the path. The reference keeps the chosen string alive
    // while pathExtension's view into it is in use.
    const std::string& name = fileName ? *fileName : filePath ? *filePath : std::string{};
    const std::string extension = unicode::toLower(pathExtension(name));
    return std::find(videoExtensions.begin(), videoExtensions.end(), extension) !=
           videoExtensions.end();
}

std::string ClipboardItem::fileSystemIconName() const {
    return isVideoFile() ? "video.fill" : "doc.fill";
}

} // namespace tandle

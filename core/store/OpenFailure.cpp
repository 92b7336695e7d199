/*
 * Words a failed opening for the user by climbing from the folder towards the root and judging the
 * first path that exists; the opening's own error is used when the file system explains nothing.
 */
#include "core/store/OpenFailure.h"

#include <system_error>

namespace tandle {

std::string openFailureReason(const std::filesystem::path& folder, const DatabaseError& error,
                              bool folderWritable) {
    // The nearest of the folder and its parents that exists tells what went wrong.
    std::error_code ignored;
    for (auto path = folder;; path = path.parent_path()) {
        const auto status = std::filesystem::status(path, ignored);
        if (std::filesystem::exists(status)) {
            if (!std::filesystem::is_directory(status))
                return path == folder ? "a file stands where its folder should be"
                                      : "a file stands where one of its parent folders should be";
            if (path != folder)
                return "its folder can't be made";
            return folderWritable ? error.description : "its folder can't be written";
        }
        // A root is its own parent and a relative path such as "a" has an empty one, so the climb
        // ends on either.
        if (path == path.parent_path() || path.parent_path().empty())
            return error.description;
    }
}

} // namespace tandle

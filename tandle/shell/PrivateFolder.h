#pragma once

#include <filesystem>
#include <string>

namespace tandle {

// A folder that only this user can enter, for what the program keeps outside its data folder
// (the socket later starts reach it by): "$XDG_RUNTIME_DIR/tandle", or "tandle-<uid>" in the
// temporary folder when the runtime folder is unset or not private. Names in the temporary
// folder can be taken in advance by another user, so a folder already standing there is used
// only when lstat shows a real folder (never a symbolic link, whose target someone else chose)
// of this user that nobody else may enter; otherwise there is none, and `problem` says why.
struct PrivateFolder {
    std::filesystem::path path; // empty when there is no usable folder
    std::string problem;        // why not, for the log

    bool usable() const { return !path.empty(); }

    // The user's folder, from XDG_RUNTIME_DIR and the temporary folder (TMPDIR).
    static PrivateFolder forUser();
    // `folder` created with mode 0700 when missing, then checked as above.
    static PrivateFolder at(const std::filesystem::path& folder);
};

} // namespace tandle

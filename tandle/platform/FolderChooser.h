#pragma once

#include <QString>

#include <optional>

namespace tandle {

// What the folder chooser shows: the confirm button's title, a line telling the user what to
// pick, and the folder it opens at (none: the home folder).
struct FolderChooserRequest {
    QString prompt;
    QString message;
    std::optional<QString> startFolder;
};

// Asks the user for one folder, modally. Main thread.
class FolderChooser {
public:
    virtual ~FolderChooser() = default;
    // The chosen folder's path; none when the user cancelled.
    virtual std::optional<QString> chooseFolder(const FolderChooserRequest& request) = 0;
};

} // namespace tandle

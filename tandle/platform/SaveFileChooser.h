#pragma once

#include <QString>

#include <optional>

class QWidget;

namespace tandle {

// What the save chooser offers: the name in its name field, the one file type it allows (a
// name filter such as "PNG image (*.png)" and the suffix every chosen name ends in: a typed
// name without it, or with another one, gets it added) and the folder it opens at (none: the
// home folder).
struct SaveFileRequest {
    QString suggestedName;
    QString nameFilter;
    QString defaultSuffix;
    std::optional<QString> startFolder;
};

// Asks the user where to save one file, modally. Main thread.
class SaveFileChooser {
public:
    virtual ~SaveFileChooser() = default;
    // The chosen file's path; none when the user cancelled. With a `parent` the chooser is
    // modal to that window; without one it is a free-standing window above the others.
    virtual std::optional<QString> chooseSaveFile(const SaveFileRequest& request,
                                                  QWidget* parent) = 0;
};

} // namespace tandle

#pragma once

#include <QString>

#include <optional>

namespace tandle {

// Asks the user for one installed application, modally: a .desktop file, opened at
// `startFolder`. Main thread.
class ApplicationChooser {
public:
    virtual ~ApplicationChooser() = default;
    // The chosen file's path; none when the user cancelled.
    virtual std::optional<QString> chooseDesktopFile(const QString& title,
                                                     const QString& startFolder) = 0;
};

} // namespace tandle

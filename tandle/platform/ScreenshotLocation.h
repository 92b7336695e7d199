#pragma once

#include <QString>

#include <optional>

namespace tandle {

// Where the desktop's screenshot tools save their pictures.
class ScreenshotLocation {
public:
    // The user's Pictures folder; none when it does not exist.
    static std::optional<QString> picturesFolder();
    // The folder "Screenshots" in the user's Pictures folder (GNOME, Spectacle), else the Pictures
    // folder itself; none when neither exists.
    static std::optional<QString> desktopScreenshotFolder();
    // Where the folder chooser opens: the screenshot folder, else the Desktop folder, else none.
    static std::optional<QString> chooserStartFolder();
};

} // namespace tandle

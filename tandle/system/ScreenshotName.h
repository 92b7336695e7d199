#pragma once

#include <QString>
#include <QStringList>

namespace tandle {

// Recognises screenshot files by name: one of the screenshot tools' localised prefixes, compared
// case-sensitively after canonical composition, and a picture extension in any case. GNOME
// ("Screenshot from …"), Spectacle and Xfce ("Screenshot_…") all begin with "Screenshot".
class ScreenshotName {
public:
    static const QStringList& prefixes();
    static const QStringList& extensions();
    // `fileName` is the last path component.
    static bool matches(const QString& fileName);
};

} // namespace tandle

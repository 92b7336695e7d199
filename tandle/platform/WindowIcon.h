#pragma once

#include <QImage>
#include <QString>

#include <cstddef>
#include <cstdint>

namespace tandle {

// The icons that running applications put on their windows (_NET_WM_ICON). Each lookup uses
// its own X connection and reads properties only, so it is safe on any thread.
class WindowIcon {
public:
    // The icon of the first top-level window of the application, matched by its application id
    // (_GTK_APPLICATION_ID, _KDE_NET_WM_DESKTOP_FILE) or its WM_CLASS (either part, ignoring
    // case, also against `wmClass`, the desktop entry's StartupWMClass, and the last part of a
    // reverse-domain id). Null when no such
    // window carries an icon or no X server answers.
    static QImage forApplication(const QString& bundleID, const QString& wmClass = {},
                                 int preferredSize = 64);

    // Picks one image out of a _NET_WM_ICON value (width, height, then ARGB pixels, repeated):
    // the smallest at least `preferredSize` wide, else the largest. Null when malformed.
    static QImage decode(const std::uint32_t* data, std::size_t count, int preferredSize);
};

} // namespace tandle

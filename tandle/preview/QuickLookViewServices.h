#pragma once

#include "core/model/ClipboardItem.h"

#include <QImage>
#include <QString>

#include <functional>
#include <string>

namespace tandle {

class WebMetadataCache;
class Workspace;

// What the preview window's view reaches beyond its model. The cache and the workspace are
// required; the functions may be left empty (the cream theme, no application icons, no panels
// to hide, no annotator). The window controller fills in the last two.
struct QuickLookViewServices {
    QuickLookViewServices(WebMetadataCache& cache, Workspace& desktop)
        : linkPreviews(cache), workspace(desktop) {}

    WebMetadataCache& linkPreviews;
    Workspace& workspace;
    // The stored "appTheme".
    std::function<QString()> appTheme;
    // The icon of a source application; null when there is none.
    std::function<QImage(const std::string& bundleID)> appIcon;
    // Hides every presentation panel; the preview's open-link path passes false.
    std::function<void(bool reactivate)> hidePanels;
    std::function<void(const ClipboardItem& item, const QImage& image)> showAnnotator;
    // A file item's file or an image item's stored picture has vanished.
    std::function<bool(const ClipboardItem& item)> isMissingOnDisk;
    // Closes the preview and removes the item from the history.
    std::function<void(const ClipboardItem& item)> closeAndDelete;
};

} // namespace tandle

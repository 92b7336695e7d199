#pragma once

#include "tandle/platform/Workspace.h"
#include "tandle/system/MemoryCache.h"

#include <QImage>
#include <QSet>
#include <QString>

#include <mutex>
#include <optional>

namespace tandle {

// Source-application icons for the rows, stored already scaled to 32 × 32 points so a row never
// scales a full-size icon. An application without an icon is remembered for the life of the
// process. Safe on any thread: the lookup reads windows and files only, never the GUI.
class AppIconCache {
public:
    static constexpr int iconPoints = 32;
    static constexpr qreal devicePixelRatio = 2.0; // sharp on high-density screens too
    static constexpr std::size_t countLimit = 200;
    static constexpr std::int64_t totalCostLimit = 10 * 1024 * 1024;
    static constexpr std::int64_t iconCost = 16384;

    explicit AppIconCache(Workspace& workspace)
        : workspace_(workspace), cache_(countLimit, totalCostLimit) {}
    AppIconCache(const AppIconCache&) = delete;
    AppIconCache& operator=(const AppIconCache&) = delete;

    // On the platform's workspace.
    static AppIconCache& shared();

    // The application's icon; null for a missing or empty id and for an application that has
    // none (a running window's icon first, else its desktop entry's themed icon).
    QImage icon(const std::optional<QString>& bundleID);

    // Empties the icons; the applications known to have none stay known.
    void removeAllIcons();
    std::size_t iconCount() const { return cache_.count(); }
    bool isKnownMissing(const QString& bundleID) const;

private:
    Workspace& workspace_;
    mutable std::mutex lock_;
    MemoryCache<QString, QImage> cache_;
    QSet<QString> missingBundleIDs_;
};

} // namespace tandle

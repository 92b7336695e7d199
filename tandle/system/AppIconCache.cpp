/*
 * Finds an application's icon, scales it and keeps it for later calls. A request consults the
 * known misses and the cache, then the workspace, and records either the scaled image or the miss.
 * One mutex guards both records.
 */
#include "tandle/system/AppIconCache.h"

#include "tandle/platform/PlatformFactory.h"

#include <QPainter>

namespace tandle {

AppIconCache& AppIconCache::shared() {
    // Both live as long as the process: rows ask for icons until the very end.
    static auto* cache = new AppIconCache(*makeWorkspace().release());
    return *cache;
}

QImage AppIconCache::icon(const std::optional<QString>& bundleID) {
    if (!bundleID || bundleID->isEmpty())
        return {};
    {
        std::lock_guard guard(lock_);
        if (missingBundleIDs_.contains(*bundleID))
            return {};
        if (auto hit = cache_.object(*bundleID))
            return *hit;
    }
    // The lock is not held from here on, so a slow lookup does not block other threads; two asking
    // for the same id may both do the work.
    QImage source = workspace_.runningApplicationIcon(*bundleID);
    if (source.isNull())
        source = workspace_.installedApplicationIcon(*bundleID);
    if (source.isNull()) {
        std::lock_guard guard(lock_);
        missingBundleIDs_.insert(*bundleID);
        return {};
    }
    const int pixels = int(iconPoints * devicePixelRatio);
    QImage icon(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    icon.fill(Qt::transparent);
    {
        QPainter painter(&icon);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRect(0, 0, pixels, pixels), source);
    }
    // Set after painting: with the ratio of 2 already on this 64-pixel image, the 64 × 64
    // rectangle would cover 128 × 128 pixels and be cut off.
    icon.setDevicePixelRatio(devicePixelRatio);
    std::lock_guard guard(lock_);
    cache_.setObject(*bundleID, icon, iconCost);
    return icon;
}

void AppIconCache::removeAllIcons() {
    std::lock_guard guard(lock_);
    cache_.removeAllObjects();
}

bool AppIconCache::isKnownMissing(const QString& bundleID) const {
    std::lock_guard guard(lock_);
    return missingBundleIDs_.contains(bundleID);
}

} // namespace tandle

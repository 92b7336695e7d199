#pragma once

#include <QImage>
#include <QString>

#include <optional>

namespace tandle {

// One link preview, as the link-preview cache hands it to the views.
struct WebMetadata {
    // Absent for a failure record.
    std::optional<QString> title;
    // The requested link's host, else the host of the page's final address, else empty.
    QString domain;
    // The link exactly as it was requested: the cache's key.
    QString url;
    // Null when there is none: at most 128 pixels on the long side.
    QImage icon;
    // Null when there is none: at most 1200 pixels on the long side (600 when read from disk).
    QImage image;
    bool isValidWebsite = false;
};

} // namespace tandle

#pragma once

#include "tandle/links/LinkFetchFailure.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <chrono>

namespace tandle {

// One bounded GET for a link preview and what it gave: the same on both sides of the pipe
// between the program and the link-fetch helper.
struct LinkDownloadRequest {
    QUrl url;
    qint64 maxBytes = 0;
    // A body over the cap is cut there and kept (a page); otherwise it is a failure (an image).
    bool keepTruncated = false;
    std::chrono::milliseconds deadline{8000};
};

struct LinkDownloadResult {
    bool ok = false;
    QByteArray body;
    QUrl finalUrl;
    QString contentType;
    LinkFetchFailure failure;
};

} // namespace tandle

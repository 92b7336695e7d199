#pragma once

#include "tandle/links/LinkDownload.h"

#include <QByteArray>
#include <QStringList>

#include <optional>

namespace tandle {

// What the program and the link-fetch helper say to each other: the helper's arguments (one
// download and the test-only allowances) and its answer on standard output, a small framed
// binary form.
class LinkDownloadWire {
public:
    struct Arguments {
        LinkDownloadRequest request;
        // Lets links naming 127.0.0.1 or "localhost" through: for tests on a local server only.
        bool allowLoopback = false;
        // Names pinned to addresses ("host:port:address"): for tests only.
        QStringList resolveOverrides;
    };

    // Room in an answer for all but the body: the final address, the type and a description.
    static constexpr qint64 answerMargin = 512 * 1024;

    static QStringList arguments(const Arguments& arguments);
    // Null when `list` is not a list arguments() makes.
    static std::optional<Arguments> parseArguments(const QStringList& list);

    static QByteArray encode(const LinkDownloadResult& result);
    // Null when `answer` is not one whole encoded result. The body keeps `answer`'s buffer.
    static std::optional<LinkDownloadResult> decode(QByteArray answer);
};

} // namespace tandle

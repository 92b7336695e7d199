#pragma once

#include "tandle/links/LinkDownload.h"

#include <QByteArray>
#include <QStringList>

#include <optional>

namespace tandle {

// What the program and the link-fetch helper say to each other: the request (one download and
// the test-only allowances) on the helper's standard input, and its answer on standard output,
// each a small framed binary form. The link stays off the command line, which every user of
// the machine can read.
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

    // Longest request a helper reads.
    static constexpr qint64 maxRequestBytes = 1024 * 1024;

    static QByteArray encodeRequest(const Arguments& arguments);
    // Null when `bytes` is not one whole encoded request.
    static std::optional<Arguments> decodeRequest(const QByteArray& bytes);

    static QByteArray encode(const LinkDownloadResult& result);
    // Null when `answer` is not one whole encoded result. The body keeps `answer`'s buffer.
    static std::optional<LinkDownloadResult> decode(QByteArray answer);
};

} // namespace tandle

// The link-fetch helper: one bounded download for a link preview, its result written to
// standard output in LinkDownloadWire's form. The program starts one per download, so that
// libcurl, TLS and what the network sends never enter the process that holds the history.
#include "tandle/links/BoundedDownload.h"
#include "tandle/links/CurlSession.h"
#include "tandle/links/LinkAddressPolicy.h"
#include "tandle/links/LinkDownloadWire.h"

#include <QCoreApplication>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

#include <unistd.h>

using namespace tandle;

namespace {

bool writeAll(const QByteArray& bytes) {
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(STDOUT_FILENO, data, static_cast<std::size_t>(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        left -= written;
    }
    return true;
}

struct Input {
    QByteArray bytes;
    bool tooLong = false;
    // The read's errno, 0 when standard input was read.
    int error = 0;
};

// Standard input to its end, read no further once it passes `limit` bytes. One read of a pipe
// gives only what has arrived so far, and a long request arrives in several pieces.
Input readStandardInput(qint64 limit) {
    Input input;
    char chunk[64 * 1024];
    for (;;) {
        const ssize_t got = ::read(STDIN_FILENO, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            input.error = errno;
            return input;
        }
        if (got == 0)
            return input;
        if (input.bytes.size() + got > limit) {
            input.tooLong = true;
            return input;
        }
        input.bytes.append(chunk, got);
    }
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const Input input = readStandardInput(LinkDownloadWire::maxRequestBytes);
    if (input.tooLong) {
        std::fprintf(stderr,
                     "tandle-link-fetch: the request on standard input is longer than the %lld "
                     "bytes a request may have; nothing is fetched.\n",
                     static_cast<long long>(LinkDownloadWire::maxRequestBytes));
        return 2;
    }
    if (input.error != 0) {
        std::fprintf(stderr, "tandle-link-fetch: cannot read standard input: %s\n",
                     std::strerror(input.error));
        return 2;
    }
    const std::optional<LinkDownloadWire::Arguments> arguments =
        LinkDownloadWire::decodeRequest(input.bytes);
    if (!arguments) {
        std::fputs("tandle-link-fetch: no request on standard input; the program starts this "
                   "helper for each link-preview download and writes the request there.\n",
                   stderr);
        return 2;
    }
    CurlSession session(arguments->resolveOverrides);
    const LinkAddressPolicy policy(arguments->allowLoopback);
    std::optional<BoundedDownload::Result> result;
    BoundedDownload download(session, policy, arguments->request,
                             [&result](BoundedDownload::Result done) {
                                 result = std::move(done);
                                 QCoreApplication::exit(0);
                             });
    app.exec();
    return result && writeAll(LinkDownloadWire::encode(*result)) ? 0 : 1;
}

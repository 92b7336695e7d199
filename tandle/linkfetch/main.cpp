// The link-fetch helper: one bounded download for a link preview, its result written to
// standard output in LinkDownloadWire's form. The program starts one per download, so that
// libcurl, TLS and what the network sends never enter the process that holds the history.
#include "tandle/links/BoundedDownload.h"
#include "tandle/links/CurlSession.h"
#include "tandle/links/LinkAddressPolicy.h"
#include "tandle/links/LinkDownloadWire.h"

#include <QCoreApplication>
#include <QFile>

#include <cerrno>
#include <cstdio>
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

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QFile input;
    if (!input.open(stdin, QIODevice::ReadOnly))
        return 2;
    const std::optional<LinkDownloadWire::Arguments> arguments =
        LinkDownloadWire::decodeRequest(input.read(LinkDownloadWire::maxRequestBytes + 1));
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

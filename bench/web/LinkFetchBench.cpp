// A link preview of a small page on a local server, from fetch() to the answer the card shows:
// the page and then the site's favicon.ico (answered 404), each GET in a link-fetch helper of
// its own, so the figure holds two helper starts. Wall-clock time: the work is in the helpers.
#include "tandle/links/NetworkLinkFetcher.h"

#include "bench/OffscreenBenchmarks.h"
#include "tandle/platform/QtExecutor.h"
#include "tests/support/LinkFetchWait.h"
#include "tests/support/LocalHttpServer.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <optional>

using namespace tandle;
using namespace std::chrono_literals;

namespace {

void BM_LocalPagePreview(benchmark::State& state) {
    test::LocalHttpServer server;
    server.route("/", {200,
                       "text/html; charset=utf-8",
                       "<html><head><title>A small page</title></head><body>Hello</body></html>",
                       {},
                       test::LocalHttpServer::Mode::normal});
    QObject context;
    QtExecutor executor(&context);
    NetworkLinkFetcher::Options options;
    options.deadlines = {5s, 5s, 5s, 10s};
    options.allowLoopback = true;
    options.helperProgram = QStringLiteral(TANDLE_LINK_FETCH_HELPER);
    NetworkLinkFetcher fetcher(executor, options);
    const QString url = server.url("/");
    for (auto _ : state) {
        const std::optional<LinkFetchResult> result = test::fetchAndWait(fetcher, url);
        const auto* page = result ? std::get_if<FetchedLinkMetadata>(&*result) : nullptr;
        if (!page || !page->title) {
            state.SkipWithError("the page did not arrive");
            break;
        }
    }
}
BENCHMARK(BM_LocalPagePreview)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return tandle::bench::runOffscreenBenchmarks<QCoreApplication>(argc, argv);
}

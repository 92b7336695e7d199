/*
 * Times repeated lookups in a link metadata cache that was filled beforehand through a fake
 * fetcher, so the loop measures neither network nor setup.
 */
#include "tandle/links/WebMetadataCache.h"

#include "core/support/ManualExecutor.h"
#include "tests/support/FakeLinkFetcher.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

using namespace tandle;

namespace {

// What a view pays on every redraw: fetch() and cachedMetadata() of a link already in memory.
void BM_WarmMemoryHit(benchmark::State& state) {
    FakeClock clock;
    ManualExecutor executor(&clock);
    test::FakeLinkFetcher fetcher;
    // Declared after the clock, executor and fetcher it is given, and so destroyed before them.
    WebMetadataCache cache({executor, clock, fetcher, QString()});
    const QImage icon(128, 128, QImage::Format_RGB32);
    QStringList links;
    for (int i = 0; i < 150; ++i) {
        links << QStringLiteral("https://example.com/article/%1").arg(i);
        cache.fetch(links.last(), false);
        // Each link is answered right after its fetch. Only links 0, 30, 60, 90 and 120 carry the
        // icon.
        fetcher.answer(links.last(), FetchedLinkMetadata{QStringLiteral("Title"), links.last(),
                                                         i % 30 == 0 ? icon : QImage(), QImage()});
    }
    qsizetype i = 0;
    for (auto _ : state) {
        // Cycles through all 150 links rather than hitting one entry repeatedly.
        const QString& url = links[i++ % links.size()];
        cache.fetch(url, false);
        auto record = cache.cachedMetadata(url);
        benchmark::DoNotOptimize(record);
    }
}
BENCHMARK(BM_WarmMemoryHit);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

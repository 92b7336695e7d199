/*
 * Times metadata extraction from one generated HTML page just under 1 MiB and reports it as
 * milliseconds and bytes per second.
 */
#include "core/web/HtmlMetadataExtractor.h"

#include <benchmark/benchmark.h>

#include <string>

using namespace tandle::web;

namespace {

// A page of 1 MiB, the most a preview reads: the metadata in the head, then paragraphs.
std::string bigPage() {
    std::string html = R"(<!doctype html><html><head><meta charset="utf-8">
        <title>A long article</title>
        <meta property="og:title" content="A long article &amp; more">
        <meta property="og:image" content="/images/hero.jpg">
        <link rel="icon" sizes="32x32" href="/icon-32.png">
        <link rel="apple-touch-icon" href="/touch.png"></head><body>)";
    const std::string paragraph =
        "<p class=\"text\">Lorem ipsum <a href=\"/link\">dolor</a> sit amet, caf&eacute; "
        "\xE6\x97\xA5\xE6\x9C\xAC <em>consectetur</em> adipiscing elit.</p>\n";
    // Tests the size before appending, so the page stays below 1,048,576 bytes and ends on a whole
    // paragraph. The body and html tags are left open.
    while (html.size() + paragraph.size() < 1024 * 1024)
        html += paragraph;
    return html;
}

void BM_ExtractOneMebibytePage(benchmark::State& state) {
    const std::string html = bigPage();
    for (auto _ : state) {
        auto page = HtmlMetadataExtractor::extract(html, "text/html", "https://example.com/a");
        // Keeps the compiler from dropping an extraction whose result is otherwise unused.
        benchmark::DoNotOptimize(page);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(html.size()));
}
BENCHMARK(BM_ExtractOneMebibytePage)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

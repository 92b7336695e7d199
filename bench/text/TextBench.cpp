/*
 * Measures text detection, statistics and transforms with Google Benchmark, mostly over one shared
 * mebibyte of mixed text. Each benchmark body picks an input and a function and hands both to
 * run(), which does the timed loop and the throughput figure. The JSON pair uses a generated array
 * instead, and the link benchmark a short string of its own.
 */
#include "core/text/CodeSyntaxDetector.h"
#include "core/text/SmartDetector.h"
#include "core/text/TextStatistics.h"
#include "core/text/TextTransform.h"

#include <benchmark/benchmark.h>

#include <string>

using namespace tandle;

namespace {

// A clipping of about `bytes` bytes mixing prose, code, links, non-Latin text and emoji.
std::string clipping(std::size_t bytes) {
    const std::string line = "select a from b where #fff https://example.com/x $ git "
                             "\u05E9\u05DC\u05D5\u05DD \U0001F600 helloWorld_snake-case\n";
    std::string text;
    // Whole lines are appended, so the result can pass `bytes` by less than one line, and no
    // multi-byte character is ever cut.
    while (text.size() < bytes)
        text += line;
    return text;
}

std::string jsonDocument(std::size_t bytes) {
    std::string text = "[";
    while (text.size() < bytes)
        text += "{\"name\": \"caf\u00E9/\u05E9\", \"value\": 1.50, \"list\": [1, 2, true, null]},";
    // Turns the comma after the last element into the closing bracket. `bytes` must be above 1, or
    // no element is added and the opening bracket is the character replaced.
    text.back() = ']';
    return text;
}

template <typename F> void run(benchmark::State& state, const std::string& text, F f) {
    for (auto _ : state)
        benchmark::DoNotOptimize(f(text));
    // Counts input bytes, so transforms that grow or shrink the text stay comparable.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

// Built once during static initialisation, outside every timed loop.
const std::string oneMegabyte = clipping(1 << 20);
const std::string jsonMegabyte = jsonDocument(1 << 20);

void DirectActions(benchmark::State& s) {
    run(s, oneMegabyte, SmartDetector::detectDirectActions);
}
// Dotted labels without a known ending make the link pattern backtrack the most.
void LinkBacktracking(benchmark::State& s) {
    std::string text = ".co ";
    // From 4 bytes, 254 labels of 2 bytes each end at exactly 512.
    while (text.size() < 512)
        text += "a.";
    run(s, text, SmartDetector::detectURL);
}
void Color(benchmark::State& s) {
    run(s, oneMegabyte, SmartDetector::detectColor);
}
void Syntax(benchmark::State& s) {
    run(s, oneMegabyte, CodeSyntaxDetector::detectSyntax);
}
void Statistics(benchmark::State& s) {
    // run() passes the text alone, so the lambda supplies the second argument.
    run(s, oneMegabyte, [](const std::string& t) { return TextStatistics::compute(t, 100000); });
}
void UpperCase(benchmark::State& s) {
    run(s, oneMegabyte, TextTransform::upperCase);
}
void TitleCase(benchmark::State& s) {
    run(s, oneMegabyte, TextTransform::titleCase);
}
void CamelCase(benchmark::State& s) {
    run(s, oneMegabyte, TextTransform::camelCase);
}
void KebabCase(benchmark::State& s) {
    run(s, oneMegabyte, TextTransform::kebabCase);
}
void UrlEncode(benchmark::State& s) {
    run(s, oneMegabyte, TextTransform::urlEncode);
}
void PlainText(benchmark::State& s) {
    run(s, oneMegabyte, TextTransform::plainText);
}
void FormatJson(benchmark::State& s) {
    run(s, jsonMegabyte, TextTransform::formatJSON);
}
void MinifyJson(benchmark::State& s) {
    run(s, jsonMegabyte, TextTransform::minifyJSON);
}

} // namespace

BENCHMARK(DirectActions)->Unit(benchmark::kMillisecond);
BENCHMARK(LinkBacktracking)->Unit(benchmark::kMillisecond);
BENCHMARK(Color)->Unit(benchmark::kMicrosecond);
BENCHMARK(Syntax)->Unit(benchmark::kMillisecond);
BENCHMARK(Statistics)->Unit(benchmark::kMillisecond);
BENCHMARK(UpperCase)->Unit(benchmark::kMillisecond);
BENCHMARK(TitleCase)->Unit(benchmark::kMillisecond);
BENCHMARK(CamelCase)->Unit(benchmark::kMillisecond);
BENCHMARK(KebabCase)->Unit(benchmark::kMillisecond);
BENCHMARK(UrlEncode)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainText)->Unit(benchmark::kMillisecond);
BENCHMARK(FormatJson)->Unit(benchmark::kMillisecond);
BENCHMARK(MinifyJson)->Unit(benchmark::kMillisecond);

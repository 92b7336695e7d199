#pragma once

#include <benchmark/benchmark.h>

#include <QApplication>

namespace tandle::bench {

// The entry point of a benchmark of widgets: the runs inside an offscreen application.
inline int runWidgetBenchmarks(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace tandle::bench

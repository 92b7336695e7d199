#pragma once

#include <benchmark/benchmark.h>

#include <QApplication>

namespace tandle::bench {

// The entry point of a benchmark that draws: the runs inside an application on the offscreen
// platform, unless another one is asked for. `Application` is QGuiApplication where no widget
// is made.
template <typename Application = QApplication> int runOffscreenBenchmarks(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    Application app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace tandle::bench

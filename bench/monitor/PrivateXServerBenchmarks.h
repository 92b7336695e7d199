#pragma once

#include "support/XvfbServer.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <cstdio>
#include <functional>

namespace tandle::bench {

// The entry point of a clipboard benchmark: an X server of its own, an application on it, then
// the benchmarks `add` registers.
inline int runOnPrivateXServer(int argc, char** argv, const std::function<void()>& add) {
    test::XvfbServer xvfb;
    if (!xvfb.running()) {
        std::fprintf(stderr, "Xvfb did not start\n");
        return 1;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    add();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace tandle::bench

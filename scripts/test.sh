#!/usr/bin/env bash
# Installs what is missing, builds with ASan and UBSan, and runs every test.
# Tests that need an X server start their own Xvfb. A brief fuzzing pass runs
# before the test suite.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
build=build/test
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTANDLE_SANITIZE=ON -DTANDLE_BENCH=ON >/dev/null
cmake --build "$build" --parallel "$(nproc)"
# A short fuzzing pass over the detectors and transforms (clang + libFuzzer).
FUZZ_SECONDS="${FUZZ_SECONDS:-15}" bash scripts/fuzz.sh
(
    # Leaks are checked in the core tests; the Qt tests turn it off (Qt and D-Bus keep globals).
    export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
    export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
    cd "$build"
    ctest --output-on-failure --parallel "$(nproc)" --timeout 300
)

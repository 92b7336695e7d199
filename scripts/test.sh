#!/usr/bin/env bash
# Installs what is missing, builds with ASan and UBSan, and runs every test.
# Tests that need an X server start their own Xvfb. A brief fuzzing pass runs
# before the test suite.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
build=build/test
launcher=()
if command -v ccache >/dev/null; then
    # Optional: a warm compiler cache makes a rebuild of an unchanged tree quick. Paths are taken
    # relative to the checkout, so another clone on the same machine hits the same entries.
    export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
    export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
    launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
# clang compiles this tree in about half the time GCC takes (the fuzz pass needs it anyway); the
# shipped program is built with the system's default compiler.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTANDLE_SANITIZE=ON -DTANDLE_BENCH=ON \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ "${launcher[@]}" >/dev/null
# Every benchmark is compiled in this build too (built, not run), so they all keep compiling. No
# source depends on NDEBUG or the optimisation level, so a Release build of them would compile
# the same code a second time.
cmake --build "$build" --parallel "$(nproc)"
# A short fuzzing pass over the detectors, the transforms and the legacy history import
# (clang + libFuzzer).
FUZZ_SECONDS="${FUZZ_SECONDS:-15}" bash scripts/fuzz.sh
(
    # Leaks are checked in the core tests; the Qt tests turn it off (Qt and D-Bus keep globals).
    export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
    export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
    cd "$build"
    ctest --output-on-failure --parallel "$(nproc)" --timeout 300
)

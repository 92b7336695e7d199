#!/usr/bin/env bash
# The history's tests under ThreadSanitizer: builds build/tsan (clang, core only: Qt's libraries
# are not built with TSan) and runs the store's, the storage's and the support's test programs,
# then the store's stress over many seeds. Any race or lock-order report fails the run.
#   scripts/tsan-history.sh [first seed] [seeds] [changes per seed]    (default 100 100 300)
set -euo pipefail
cd "$(dirname "$0")/.."
first="${1:-100}"
count="${2:-100}"
changes="${3:-300}"
build=build/tsan
launcher=()
if command -v ccache >/dev/null; then
    export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
    export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
    launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTANDLE_TSAN=ON -DTANDLE_APP=OFF \
    -DTANDLE_BENCH=OFF -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ "${launcher[@]}" \
    >/dev/null
jobs="${JOBS:-4}"
cmake --build "$build" --parallel "$jobs" --target StoreTests StorageTests SupportTests
# A report makes the program exit with 66 once it has run all its tests.
export TSAN_OPTIONS="${TSAN_OPTIONS:-second_deadlock_stack=1 exitcode=66}"
logs="$(mktemp -d)"
status=0
run() {
    local name="$1"
    shift
    if "$@" >"$logs/$name.log" 2>&1; then
        echo "$name: clean"
    else
        echo "$name: FAILED (exit $?), log $logs/$name.log"
        grep -E -A12 '^WARNING: ThreadSanitizer|^\[  FAILED ' "$logs/$name.log" | head -80
        return 1
    fi
}
run SupportTests "$build/tests/core/support/SupportTests" || status=1
run StorageTests "$build/tests/core/storage/StorageTests" || status=1
run StoreTests "$build/tests/core/store/StoreTests" || status=1
# The seeds in three programs side by side: each seed runs its threads under TSan's slow clock.
third=$(((count + 2) / 3))
pids=()
for part in 0 1 2; do
    from=$((first + part * third))
    n=$((count - part * third < third ? count - part * third : third))
    [ "$n" -gt 0 ] || continue
    run "Stress-$from" env TANDLE_STRESS_SEEDS="$from:$n" TANDLE_STRESS_CHANGES="$changes" \
        "$build/tests/core/store/StoreTests" --gtest_filter='Seeds/HistoryStoreStress.*' &
    pids+=("$!")
done
for pid in "${pids[@]}"; do
    wait "$pid" || status=1
done
exit "$status"

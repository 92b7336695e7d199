#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, ASan, UBSan) and runs each one briefly from the
# committed seeds: the text detectors and transforms, and the page reader of link previews.
# FUZZ_SECONDS sets the time per target (default 20).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${FUZZ_SECONDS:-20}"
build=build/fuzz
cmake -S fuzz -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$build" --parallel "$(nproc)" --target TextDetectorFuzzer TextTransformFuzzer \
    HtmlMetadataFuzzer LegacyHistoryFuzzer
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
targets=(TextDetectorFuzzer:detectors TextTransformFuzzer:transforms HtmlMetadataFuzzer:html
    LegacyHistoryFuzzer:legacy)
artifacts="$build/artifacts/"
mkdir -p "$artifacts"
# Each target runs on one CPU: as many run at once as there are CPUs.
slots="$(nproc)"
started=0
for pair in "${targets[@]}"; do
    target="${pair%%:*}"
    seeds="fuzz/corpus/${pair##*:}"
    # New inputs go to a scratch folder; the committed seeds are only read.
    work="$build/corpus/${pair##*:}"
    mkdir -p "$work"
    log="$build/$target.log"
    rm -f "$log.status"
    echo "Fuzzing $target for ${seconds}s (log: $log)"
    (
        status=0
        "$build/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
            -max_len=8192 -artifact_prefix="$artifacts" -print_final_stats=1 "$work" "$seeds" \
            >"$log" 2>&1 || status=$?
        echo "$status" >"$log.status"
    ) &
    started=$((started + 1))
    if ((started % slots == 0)); then
        wait
    fi
done
wait
for pair in "${targets[@]}"; do
    target="${pair%%:*}"
    log="$build/$target.log"
    if [[ "$(cat "$log.status" 2>/dev/null)" != 0 ]]; then
        tail -n 80 "$log"
        echo "$target failed; the input that broke it is in $artifacts" >&2
        exit 1
    fi
    echo "$target:"
    grep -E '^stat::(number_of_executed_units|new_units_added|peak_rss_mb)' "$log"
done

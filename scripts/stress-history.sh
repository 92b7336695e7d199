#!/usr/bin/env bash
# The history store's stress over many seeds, longer than the test suite runs it: every kind of
# change on real threads while faults come and go, the file checked after each end.
#   scripts/stress-history.sh [first seed] [seeds] [changes per seed]
#   e.g. scripts/stress-history.sh 100 200 400
# Uses the sanitizer build of scripts/test.sh (build/test; BUILD=... for another). A failing seed
# names itself in the test's name ("seed137"): run it alone again with
#   TANDLE_STRESS_SEEDS=137 build/test/tests/core/store/StoreTests --gtest_filter='Seeds/*'
# What a kill loses is measured by the KillLossBench benchmark (Release: build/bench).
# The same seeds under ThreadSanitizer, with the core's threaded tests: scripts/tsan-history.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
first="${1:-100}"
count="${2:-100}"
changes="${3:-300}"
build="${BUILD:-build/test}"
cmake --build "$build" --parallel 3 --target StoreTests
log="$(mktemp)"
status=0
TANDLE_STRESS_SEEDS="$first:$count" TANDLE_STRESS_CHANGES="$changes" \
    "$build/tests/core/store/StoreTests" --gtest_filter='Seeds/HistoryStoreStress.*' \
    >"$log" 2>&1 || status=$?
grep -E '^seed [0-9]+:|^\[  (FAILED|PASSED) ' "$log" || true
if [ "$status" -ne 0 ]; then
    grep -E -A30 'Failure' "$log" | grep -v 'History write failed' | head -200
    echo "whole log: $log"
fi
exit "$status"

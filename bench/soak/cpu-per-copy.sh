#!/usr/bin/env bash
# cpu-per-copy.sh BUILD_DIR [COPIES] [ROWS] [RUNS]: the shipped program's CPU per recorded copy.
# Runs BUILD_DIR/tandle on a private Xvfb with a fresh home whose history holds ROWS texts
# (default 10000), lets it settle, then has xclip copy COPIES small distinct texts (default 300),
# each waited for until its row is in the history file, and prints the program's CPU
# (utime+stime of every thread, from /proc/PID/stat) from before the first copy until it is
# idle after the last, divided by COPIES, in ms. RUNS (default 2) runs, each on a fresh home.
# With PERF_DATA=FILE, perf records the program during the copies of run N into FILE.N.
# Needs: Xvfb, xclip, sqlite3 (and perf for PERF_DATA). Build: a Release build of the target tandle.
set -uo pipefail
build=${1:?usage: cpu-per-copy.sh BUILD_DIR [COPIES] [ROWS] [RUNS]}
copies=${2:-300}
rows=${3:-10000}
runs=${4:-2}
bin="$build/tandle"
[ -x "$bin" ] || { echo "no tandle in $build" >&2; exit 1; }
for tool in Xvfb xclip sqlite3; do
    command -v "$tool" >/dev/null || { echo "$tool is missing" >&2; exit 1; }
done
hz=$(getconf CLK_TCK)
# shellcheck source=session.sh
. "$(dirname "$0")/session.sh"
start_display || exit 1

run() {
    local n=$1
    fresh_home

    make_history "$rows" || return 1
    start
    settle "$app" || return 1

    local before after text idle0 idle1 started
    # The idle program's own rate, for comparison: ticks over 10 quiet seconds.
    idle0=$(ticks "$app"); sleep 10; idle1=$(ticks "$app")
    started=$(date +%s.%N)
    before=$(ticks "$app")
    local perf=""
    if [ -n "${PERF_DATA:-}" ]; then
        perf record -q -F 999 ${PERF_CALLGRAPH:--g} -p "$app" -o "$PERF_DATA.$n" >/dev/null 2>&1 &
        perf=$!
    fi
    for i in $(seq "$copies"); do
        copy_text "copy $n.$i of a short text $RANDOM" ||
            { echo "copy $i was not recorded" >&2; return 1; }
    done
    local last elapsed
    last=$(ticks "$app")
    if [ -n "$perf" ]; then
        kill -INT "$perf"
        wait "$perf" 2>/dev/null
    fi
    elapsed=$(echo "$(date +%s.%N) - $started" | bc)
    settle "$app" || return 1
    after=$(ticks "$app")
    echo "run $n: $((last - before)) ticks until the last copy was recorded, in $elapsed s;" \
        "$((after - last)) more until idle; idle: $((idle1 - idle0)) ticks in 10 s" >&2
    local stored
    stored=$(sql "SELECT count(*) FROM items")
    awk -v t=$((after - before)) -v hz="$hz" -v c="$copies" -v n="$n" -v s="$stored" \
        'BEGIN { printf "run %d: %.2f ms CPU per copy (%d ticks over %d copies; %d rows)\n", n, t * 1000 / hz / c, t, c, s }'
    stop
    rm -rf "$home"
    home=""
}

for n in $(seq "$runs"); do
    run "$n" || exit 1
done

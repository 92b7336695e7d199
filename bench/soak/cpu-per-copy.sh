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

pids=()
home=""
cleanup() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
    wait 2>/dev/null
    [ -n "$home" ] && rm -rf "$home"
}
trap cleanup EXIT

dfile=$(mktemp)
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$dfile" >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 200); do [ -s "$dfile" ] && break; sleep 0.05; done
[ -s "$dfile" ] || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$dfile")" QT_QPA_PLATFORM=xcb
rm -f "$dfile"

# Clock ticks the process has spent on a CPU, every thread included (fields 14 and 15; the
# command name in field 2 is skipped by cutting at its closing parenthesis).
ticks() { sed 's/.*) //' "/proc/$1/stat" | awk '{ print $12 + $13 }'; }

# Waits until the program spends less than 2 ticks a second, 3 seconds in a row (at most 300 s).
settle() {
    local pid=$1 quiet=0 last now
    last=$(ticks "$pid")
    for _ in $(seq 300); do
        sleep 1
        now=$(ticks "$pid") || return 1
        if [ $((now - last)) -lt 2 ]; then quiet=$((quiet + 1)); else quiet=0; fi
        last=$now
        [ "$quiet" -ge 3 ] && return 0
    done
    echo "the program did not settle" >&2
    return 1
}

app=""
start() {
    "$bin" >>"$home/tandle.log" 2>&1 &
    app=$!
    pids+=("$app")
}
stop() {
    [ -n "$app" ] || return 0
    kill -TERM "$app" 2>/dev/null
    wait "$app" 2>/dev/null
    app=""
}

sql() { sqlite3 -cmd ".timeout 5000" "$db" "$1"; }

run() {
    local n=$1
    home=$(mktemp -d /tmp/tandle-cpu-home.XXXX)
    export HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share \
        XDG_RUNTIME_DIR=$home/run
    mkdir -p "$XDG_CONFIG_HOME/tandle" "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR"
    chmod 700 "$XDG_RUNTIME_DIR"
    printf '[General]\nhasCompletedOnboarding=true\n' >"$XDG_CONFIG_HOME/tandle/tandle.conf"
    db=$XDG_DATA_HOME/tandle/history.sqlite3

    # The program makes its file; the rows are then added beside it, one a second, as a long
    # history of short texts, and the program is left to take them in (index, checks).
    start
    for _ in $(seq 200); do
        [ "$(sql "SELECT count(*) FROM sqlite_master WHERE name='items'" 2>/dev/null)" = 1 ] && break
        sleep 0.05
    done
    settle "$app" || return 1
    stop
    sql "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < $rows)
         INSERT INTO items (id, kind, text, created_at, source_bundle_id, source_app_name)
         SELECT lower(hex(randomblob(4)) || '-' || hex(randomblob(2)) || '-4' ||
                      substr(hex(randomblob(2)), 2) || '-a' || substr(hex(randomblob(2)), 2) ||
                      '-' || hex(randomblob(6))),
                'text', 'Earlier clipping ' || i || ' about the weekly report and its numbers',
                1.7e9 + i, 'org.gnome.TextEditor', 'Text Editor' FROM n;" || return 1
    start
    settle "$app" || return 1
    stop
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
        text="copy $n.$i of a short text $RANDOM"
        printf '%s' "$text" | xclip -selection clipboard -i
        local found=""
        for _ in $(seq 500); do
            found=$(sql "SELECT 1 FROM items WHERE text = '$text' LIMIT 1" 2>/dev/null)
            [ -n "$found" ] && break
            sleep 0.02
        done
        [ -n "$found" ] || { echo "copy $i was not recorded" >&2; return 1; }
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

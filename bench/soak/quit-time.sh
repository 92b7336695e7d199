#!/usr/bin/env bash
# quit-time.sh BUILD_DIR [RUNS] [ROWS]: how long the shipped program takes to quit, from SIGTERM
# to its exit, in ms, after seven kinds of session. Runs BUILD_DIR/tandle on a private Xvfb with
# openbox (and trayer as the tray, when installed) and a fresh home whose history holds ROWS
# texts (default 2000), RUNS times (default 3) each:
#   fresh      started, left to settle, quit;
#   small      20 small texts copied with xclip, each waited for in the history, quit at once;
#   small-idle 200 small texts copied the same way, then IDLE_SECONDS (default 15) left idle, quit;
#   large      a 20 MB text copied with xclip and recorded, quit at once (its indexing under way);
#   large-50   the same with a 50 MB text;
#   paste      a 20 MB text copied with xclip and recorded, then pasted back from the popover
#              (the summon shortcut, Return), quit PASTE_QUIT_DELAY seconds (default 0.5) after
#              the Return, whether or not the paste is written by then;
#   paste-idle the same, quit 5 s after the paste is written (xclip lost the clipboard).
# QUIT_AT_ONCE=1 quits the large sessions the moment the copy's row is seen, before the program
# has had a turn to fold the copy's log into the file.
# SESSIONS (default all of them, in that order) names the kinds to run, e.g.
# SESSIONS="small-idle large-50"; DISK_LOAD=1 has another program write to the same disk during
# each quit. Prints one line a session with the time, the size of the history's log at the quit
# and after it, and how many of the history's rows the history file holds alone after the quit
# (as a backup of that file alone would), with the program's log lines about what the end waited
# for. Needs: Xvfb, openbox, xclip,
# xdotool, xprop, sqlite3. Build: a Release build of tandle.
set -uo pipefail
build=${1:?usage: quit-time.sh BUILD_DIR [RUNS] [ROWS]}
runs=${2:-3}
rows=${3:-2000}
pasteQuitDelay=${PASTE_QUIT_DELAY:-0.5}
idleSeconds=${IDLE_SECONDS:-15}
sessions=${SESSIONS:-fresh small small-idle large large-50 paste paste-idle}
bin="$build/tandle"
[ -x "$bin" ] || { echo "no tandle in $build" >&2; exit 1; }
for tool in Xvfb openbox xclip xdotool xprop sqlite3; do
    command -v "$tool" >/dev/null || { echo "$tool is missing" >&2; exit 1; }
done
# shellcheck source=session.sh
. "$(dirname "$0")/session.sh"
start_display desktop || exit 1
# The program says when it is ready and when a window is painted.
export TANDLE_SUMMON_TRACE=1

work=$(mktemp -d /tmp/tandle-quit-time.XXXX)
trap 'disk_load_stop; session_cleanup; rm -rf "$work"' EXIT

# Lines of ASCII words, as a long log or document copied whole: FILE of MB megabytes.
make_large() {
    local bytes=$(($2 * 1024 * 1024))
    head -c $((bytes * 3 / 4)) /dev/urandom | base64 -w 100 | head -c "$bytes" >"$1"
}
make_large "$work/large.txt" 20
make_large "$work/large-50.txt" 50

# One made history, copied into each session's fresh home.
fresh_home
make_history "$rows" || exit 1
cp -a "$home" "$work/template"
rm -rf "$home"
home=""

session_home() {
    fresh_home
    cp -a "$work/template/." "$home/"
}

now_ns() { date +%s%N; }

# Starts the program and waits until it is ready and idle.
start_ready() {
    start
    for _ in $(seq 400); do
        grep -q '^ready ' "$home/tandle.log" 2>/dev/null && break
        sleep 0.05
    done
    grep -q '^ready ' "$home/tandle.log" || { echo "the program did not get ready" >&2; return 1; }
    settle "$app"
}

# With DISK_LOAD=1, another program writes to the same disk while the program quits: 64 MB
# written and synced over and over, from LEAD seconds before the quit (the large copies: from
# before the copy) until the program has ended. Without it, only the wait of LEAD seconds.
disk_load_start() {
    local lead=$1
    if [ "${DISK_LOAD:-0}" = 1 ]; then
        (while :; do
            dd if=/dev/zero of="$work/disk-load" bs=1M count=64 conv=fdatasync status=none
        done) &
        loader=$!
    fi
    sleep "$lead"
}
disk_load_stop() {
    [ -n "${loader:-}" ] || return 0
    kill "$loader" 2>/dev/null
    wait "$loader" 2>/dev/null
    loader=""
    rm -f "$work/disk-load"
}

# Quits by SIGTERM and prints the time until the process ended, the size of the history's log
# when the quit began and once it has ended, and the rows the history file holds alone then (read
# from a copy of the file without its log) of those it holds with its log, with what the
# program's log said of it.
quit_and_time() {
    local kind=$1 run=$2 note=${3:-} marker t0 t1 wal left alone rows
    marker=$(wc -l <"$home/tandle.log")
    wal=$(stat -c %s "$db-wal" 2>/dev/null || echo 0)
    t0=$(now_ns)
    kill -TERM "$app"
    wait "$app" 2>/dev/null
    t1=$(now_ns)
    app=""
    disk_load_stop
    left=$(stat -c %s "$db-wal" 2>/dev/null || echo 0)
    cp "$db" "$work/alone.sqlite3"
    alone=$(sqlite3 "$work/alone.sqlite3" "SELECT count(*) FROM items" 2>/dev/null)
    rm -f "$work/alone.sqlite3" "$work/alone.sqlite3-wal" "$work/alone.sqlite3-shm"
    rows=$(sql "SELECT count(*) FROM items")
    printf '%-10s run %d: %5d ms, log %6d KB, left %6d KB, file alone %s of %s rows%s\n' \
        "$kind" "$run" $(((t1 - t0) / 1000000)) $((wal / 1024)) $((left / 1024)) "${alone:-?}" \
        "${rows:-?}" "$note"
    tail -n +"$((marker + 1))" "$home/tandle.log" | grep -v '^painted \|^ready ' | sed 's/^/        | /'
}

copy_small() {
    local n=$1
    for i in $(seq "$n"); do
        copy_text "short copy $i of a session $RANDOM" ||
            { echo "copy $i was not recorded" >&2; return 1; }
    done
}

# Copies a large text with xclip (left running as its owner: $owner) and waits for its row,
# counted first (a cheap query) and then checked whole once. FILE: the text (the 20 MB one).
copy_large() {
    local file=${1:-$work/large.txt} before count bytes
    bytes=$(stat -c %s "$file")
    before=$(sql "SELECT count(*) FROM items")
    xclip -selection clipboard -quiet -i "$file" >/dev/null 2>&1 &
    owner=$!
    pids+=("$owner")
    for _ in $(seq 1200); do
        count=$(sql "SELECT count(*) FROM items" 2>/dev/null)
        if [ "${count:-0}" -gt "$before" ]; then
            [ "${QUIT_AT_ONCE:-0}" = 1 ] && return 0
            count=$(sql "SELECT count(*) FROM items WHERE kind = 'text' AND
                         length(CAST(text AS BLOB)) = $bytes" 2>/dev/null)
            [ "${count:-0}" -ge 1 ] && return 0
        fi
        sleep 0.1
    done
    echo "the large copy was not recorded" >&2
    return 1
}

# Shows the popover with the summon shortcut and chooses its first row, the large text.
paste_first_row() {
    local painted
    painted=$(grep -c '^painted ' "$home/tandle.log")
    xdotool key ctrl+b
    for _ in $(seq 400); do
        [ "$(grep -c '^painted ' "$home/tandle.log")" -gt "$painted" ] && break
        sleep 0.025
    done
    [ "$(grep -c '^painted ' "$home/tandle.log")" -gt "$painted" ] ||
        { echo "the popover did not show" >&2; return 1; }
    sleep 0.3 # the search field takes the keys once the panel has the focus
    xdotool key Return
}

# A session in which the large text is copied, the program left to take it in, and the text
# pasted back from the popover.
large_pasted() {
    session_home
    start_ready || return 1
    copy_large || return 1
    settle "$app" || return 1
    paste_first_row
}

# Whether the paste is written: xclip ends once the program owns the clipboard.
paste_written() { ! kill -0 "$owner" 2>/dev/null; }

# One session of the kind $1, run $2.
run_session() {
    local kind=$1 n=$2 note
    case $kind in
    fresh)
        session_home
        start_ready || return 1
        disk_load_start 1
        quit_and_time fresh "$n"
        ;;
    small)
        session_home
        start_ready || return 1
        copy_small 20 || return 1
        disk_load_start 0
        quit_and_time small "$n"
        ;;
    small-idle)
        session_home
        start_ready || return 1
        copy_small 200 || return 1
        sleep "$((idleSeconds > 1 ? idleSeconds - 1 : 0))"
        disk_load_start 1
        quit_and_time small-idle "$n"
        ;;
    large | large-50)
        session_home
        start_ready || return 1
        disk_load_start 0
        copy_large "$work/$kind.txt" || return 1
        quit_and_time "$kind" "$n"
        kill "$owner" 2>/dev/null
        ;;
    paste)
        large_pasted || return 1
        disk_load_start "$pasteQuitDelay"
        note=" (paste not written yet)"
        paste_written && note=" (paste written)"
        quit_and_time paste "$n" "$note"
        kill "$owner" 2>/dev/null
        ;;
    paste-idle)
        large_pasted || return 1
        for _ in $(seq 600); do paste_written && break; sleep 0.05; done
        paste_written || { echo "the paste was not written" >&2; return 1; }
        sleep 4
        disk_load_start 1
        quit_and_time paste-idle "$n"
        ;;
    *)
        echo "no session $kind" >&2
        return 1
        ;;
    esac
    rm -rf "$home"
    home=""
}

for n in $(seq "$runs"); do
    for kind in $sessions; do
        run_session "$kind" "$n" || exit 1
    done
done

#!/usr/bin/env bash
# quit-time.sh BUILD_DIR [RUNS] [ROWS]: how long the shipped program takes to quit, from SIGTERM
# to its exit, in ms, after five kinds of session. Runs BUILD_DIR/tandle on a private Xvfb with
# openbox (and trayer as the tray, when installed) and a fresh home whose history holds ROWS
# texts (default 2000), RUNS times (default 3) each:
#   fresh      started, left to settle, quit;
#   small      20 small texts copied with xclip, each waited for in the history, quit at once;
#   large      a 20 MB text copied with xclip and recorded, quit at once (its indexing under way);
#   paste      a 20 MB text copied with xclip and recorded, then pasted back from the popover
#              (the summon shortcut, Return), quit PASTE_QUIT_DELAY seconds (default 0.5) after
#              the Return, whether or not the paste is written by then;
#   paste-idle the same, quit 5 s after the paste is written (xclip lost the clipboard).
# Prints one line a session with the time, and the program's log lines about what the end waited
# for. Needs: Xvfb, openbox, xclip, xdotool, xprop, sqlite3. Build: a Release build of tandle.
set -uo pipefail
build=${1:?usage: quit-time.sh BUILD_DIR [RUNS] [ROWS]}
runs=${2:-3}
rows=${3:-2000}
pasteQuitDelay=${PASTE_QUIT_DELAY:-0.5}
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
trap 'session_cleanup; rm -rf "$work"' EXIT

largeBytes=$((20 * 1024 * 1024))
# Lines of ASCII words, as a long log or document copied whole.
head -c $((largeBytes * 3 / 4)) /dev/urandom | base64 -w 100 | head -c "$largeBytes" >"$work/large.txt"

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

# Quits by SIGTERM and prints the time until the process ended, with what the log said of it.
quit_and_time() {
    local kind=$1 run=$2 note=${3:-} marker t0 t1
    marker=$(wc -l <"$home/tandle.log")
    t0=$(now_ns)
    kill -TERM "$app"
    wait "$app" 2>/dev/null
    t1=$(now_ns)
    app=""
    printf '%-10s run %d: %5d ms%s\n' "$kind" "$run" $(((t1 - t0) / 1000000)) "$note"
    tail -n +"$((marker + 1))" "$home/tandle.log" | grep -v '^painted \|^ready ' | sed 's/^/        | /'
}

copy_small() {
    local n=$1
    for i in $(seq "$n"); do
        copy_text "short copy $i of a session $RANDOM" ||
            { echo "copy $i was not recorded" >&2; return 1; }
    done
}

# Copies the large text with xclip (left running as its owner: $owner) and waits for its row,
# counted first (a cheap query) and then checked whole once.
copy_large() {
    local before count
    before=$(sql "SELECT count(*) FROM items")
    xclip -selection clipboard -quiet -i "$work/large.txt" >/dev/null 2>&1 &
    owner=$!
    pids+=("$owner")
    for _ in $(seq 1200); do
        count=$(sql "SELECT count(*) FROM items" 2>/dev/null)
        if [ "${count:-0}" -gt "$before" ]; then
            count=$(sql "SELECT count(*) FROM items WHERE kind = 'text' AND
                         length(CAST(text AS BLOB)) = $largeBytes" 2>/dev/null)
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

for n in $(seq "$runs"); do
    session_home
    start_ready || exit 1
    quit_and_time fresh "$n"
    rm -rf "$home"

    session_home
    start_ready || exit 1
    copy_small 20 || exit 1
    quit_and_time small "$n"
    rm -rf "$home"

    session_home
    start_ready || exit 1
    copy_large || exit 1
    quit_and_time large "$n"
    kill "$owner" 2>/dev/null
    rm -rf "$home"

    large_pasted || exit 1
    sleep "$pasteQuitDelay"
    note=" (paste not written yet)"
    paste_written && note=" (paste written)"
    quit_and_time paste "$n" "$note"
    kill "$owner" 2>/dev/null
    rm -rf "$home"

    large_pasted || exit 1
    for _ in $(seq 600); do paste_written && break; sleep 0.05; done
    paste_written || { echo "the paste was not written" >&2; exit 1; }
    sleep 5
    quit_and_time paste-idle "$n"
    rm -rf "$home"
    home=""
done

# session.sh: sourced by the soak scripts. Runs the shipped program $bin on a private Xvfb with a
# fresh home of its own, and ends whatever it started when the script exits.
# Gives: start_display [desktop], fresh_home, make_history ROWS, start, stop, settle PID,
# ticks PID, sql QUERY, copy_text TEXT.
# After fresh_home: $home, $db (the history file) and the program's log $home/tandle.log.

pids=()
home=""
app=""

session_cleanup() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
    wait 2>/dev/null
    [ -n "$home" ] && rm -rf "$home"
}
trap session_cleanup EXIT

# A private Xvfb as DISPLAY; with "desktop", openbox and (when installed) trayer as the tray.
start_display() {
    local dfile
    dfile=$(mktemp)
    Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$dfile" >/dev/null 2>&1 &
    pids+=($!)
    for _ in $(seq 200); do [ -s "$dfile" ] && break; sleep 0.05; done
    [ -s "$dfile" ] || { echo "Xvfb did not start" >&2; return 1; }
    export DISPLAY=":$(head -n1 "$dfile")" QT_QPA_PLATFORM=xcb
    rm -f "$dfile"
    [ "${1:-}" = desktop ] || return 0
    openbox >/dev/null 2>&1 &
    pids+=($!)
    if command -v trayer >/dev/null; then
        trayer --edge bottom --widthtype request >/dev/null 2>&1 &
        pids+=($!)
    fi
    # The window manager owns its selection once it manages the screen.
    for _ in $(seq 200); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
        sleep 0.05
    done
    echo "openbox did not start" >&2
    return 1
}

# A fresh home for the program, onboarding done; its history folder is made by the program.
fresh_home() {
    home=$(mktemp -d /tmp/tandle-soak-home.XXXX)
    export HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share \
        XDG_RUNTIME_DIR=$home/run
    mkdir -p "$XDG_CONFIG_HOME/tandle" "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR"
    chmod 700 "$XDG_RUNTIME_DIR"
    printf '[General]\nhasCompletedOnboarding=true\n' >"$XDG_CONFIG_HOME/tandle/tandle.conf"
    db=$XDG_DATA_HOME/tandle/history.sqlite3
}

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

# Copies TEXT with xclip and waits (at most 10 s) until its row is in the history file.
copy_text() {
    local text=$1 found=""
    printf '%s' "$text" | xclip -selection clipboard -i
    for _ in $(seq 500); do
        found=$(sql "SELECT 1 FROM items WHERE text = '$text' LIMIT 1" 2>/dev/null)
        [ -n "$found" ] && return 0
        sleep 0.02
    done
    return 1
}

# The program makes its file; ROWS short texts are then added beside it, as a long history, and
# the program is left to take them in once (index, checks). The program is stopped after.
make_history() {
    local rows=$1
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
}

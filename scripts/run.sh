#!/usr/bin/env bash
# Builds Tandle and its desktop widget (Release, in build/release) and starts Tandle.
# Installs what is missing first.
# Without a DISPLAY it starts a virtual X server with a small tray host and runs there.
# Arguments are passed on to tandle.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
build=build/release
echo "Building Tandle and the desktop widget in $build (the first build takes some minutes)…"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTANDLE_SANITIZE=OFF \
    -DTANDLE_TESTS=OFF -DTANDLE_BENCH=OFF >/dev/null
cmake --build "$build" --target tandle tandle-widget --parallel "$(nproc)"

if [ -z "${DISPLAY:-}" ]; then
    # Xvfb picks a free display itself and writes its number to the pipe once it is ready.
    # It and the tray run in sessions of their own: Ctrl+C reaches Tandle alone, which saves and
    # ends while its X server is still there; they are stopped after it.
    displayfile=$(mktemp)
    setsid Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$displayfile" >/dev/null 2>&1 &
    xvfb=$!
    trayer_pid=""
    tandle_pid=""
    cleanup() {
        trap - INT TERM
        if [ -n "$tandle_pid" ]; then
            kill -TERM "$tandle_pid" 2>/dev/null || true
            wait "$tandle_pid" 2>/dev/null || true
        fi
        [ -n "$trayer_pid" ] && kill "$trayer_pid" 2>/dev/null || true
        kill "$xvfb" 2>/dev/null || true
        wait "$xvfb" 2>/dev/null || true
        rm -f "$displayfile"
    }
    trap cleanup EXIT
    # Tandle takes the signal itself (from the terminal's Ctrl+C, or passed on from here) and
    # ends; the script waits for it.
    trap '[ -n "$tandle_pid" ] && kill -INT "$tandle_pid" 2>/dev/null' INT
    trap '[ -n "$tandle_pid" ] && kill -TERM "$tandle_pid" 2>/dev/null' TERM
    for _ in $(seq 100); do
        [ -s "$displayfile" ] && break
        kill -0 "$xvfb" 2>/dev/null || { echo "Xvfb did not start." >&2; exit 1; }
        sleep 0.05
    done
    [ -s "$displayfile" ] || { echo "Xvfb did not report its display." >&2; exit 1; }
    export DISPLAY=":$(head -n1 "$displayfile")"
    export QT_QPA_PLATFORM=xcb
    setsid trayer --edge top --align right --widthtype request --height 24 >/dev/null 2>&1 &
    trayer_pid=$!
    echo "No DISPLAY is set: running Tandle on a virtual X server ($DISPLAY) with the trayer tray."
    echo "Nothing shows here: from another shell in $PWD, with the display $DISPLAY,"
    echo "  see the screen:    DISPLAY=$DISPLAY import -window root shot.png   (ImageMagick's import;"
    echo "                     install it with: sudo apt-get install imagemagick), then open shot.png"
    echo "  press keys:        DISPLAY=$DISPLAY xdotool key Return   (the welcome waits for it;"
    echo "                     ctrl+b shows the history)"
    echo "  copy into it:      DISPLAY=$DISPLAY xclip -selection clipboard <<< 'hello'"
    echo "  start the widget:  DISPLAY=$DISPLAY $build/tandle-widget &"
    echo "Stop Tandle, and the virtual X server, with Ctrl+C here."
    "$build/tandle" "$@" &
    tandle_pid=$!
    # A trapped signal ends a wait early: wait again until Tandle has ended.
    status=0
    while kill -0 "$tandle_pid" 2>/dev/null; do
        wait "$tandle_pid" && status=0 || status=$?
    done
    tandle_pid=""
    exit "$status"
else
    exec "$build/tandle" "$@"
fi

#!/usr/bin/env bash
# Fails when a source includes from a layer above its own. The app's folders from the bottom up:
# platform, the look, the toast, the system services (and the link-fetch helper beside them),
# the presentation kit, the presentations, the shell that builds and wires them. Folders of one
# level may include each other. The core includes neither the app nor Qt.
set -euo pipefail
root="${1:-$(dirname "$0")/../..}"
cd "$root"

# Sets `layer` to the folder's level, or to nothing for a folder without one. (No subshell: the
# check runs once per include of every source.)
level() {
    case "$1" in
    platform) layer=0 ;;
    look) layer=1 ;;
    toast) layer=2 ;;
    system | links | linkfetch) layer=3 ;;
    presentation) layer=4 ;;
    popover | preview | spotlight | compact | dock | annotation | settings) layer=5 ;;
    shell) layer=6 ;;
    *) layer="" ;;
    esac
}

status=0
declare -A told
# One line per source and folder it includes from: "tandle/<folder>/<file>:<included folder>", and
# "<file>:" for every source, so a folder without a layer is named even when it includes nothing.
while IFS=: read -r file included; do
    folder="${file#tandle/}"
    folder="${folder%%/*}"
    level "$folder"
    own="$layer"
    if [ -z "$own" ]; then
        if [ -z "${told[$file]:-}" ]; then
            echo "$file: the folder tandle/$folder has no layer; add it to $0"
            told[$file]=1
        fi
        status=1
        continue
    fi
    [ -n "$included" ] || continue
    level "$included"
    if [ -z "$layer" ]; then
        echo "$file includes from tandle/$included, which has no layer"
        status=1
    elif [ "$layer" -gt "$own" ]; then
        echo "$file (tandle/$folder) includes from tandle/$included, a layer above it"
        status=1
    fi
done < <(
    sources=$(find tandle -mindepth 2 \( -name '*.h' -o -name '*.cpp' \) | sort)
    # shellcheck disable=SC2086
    {
        printf '%s:\n' $sources
        grep -oE '^#include "tandle/[a-z]+/' $sources | sed -E 's|#include "tandle/([a-z]+)/$|\1|'
    } | sort -u
)

if grep -rlE '^#include ("tandle/|<Q)' core; then
    echo "the core above includes the app or Qt"
    status=1
fi
[ "$status" -eq 0 ] && echo "Every include points down."
exit "$status"

#!/usr/bin/env bash
# Fails when a source includes from a layer above its own. The app's folders from the bottom up:
# platform, the look, the toast, the system services (and the link-fetch helper beside them),
# the presentation kit, the presentations, the shell that builds and wires them. Folders of one
# level may include each other. The core includes neither the app nor Qt.
set -euo pipefail
root="${1:-$(dirname "$0")/../..}"
cd "$root"

level() {
    case "$1" in
    platform) echo 0 ;;
    look) echo 1 ;;
    toast) echo 2 ;;
    system | links | linkfetch) echo 3 ;;
    presentation) echo 4 ;;
    popover | preview | spotlight | compact | dock | annotation | settings) echo 5 ;;
    shell) echo 6 ;;
    *) echo "" ;;
    esac
}

status=0
while IFS= read -r file; do
    folder=$(echo "$file" | cut -d/ -f2)
    own=$(level "$folder")
    if [ -z "$own" ]; then
        echo "$file: the folder tandle/$folder has no layer; add it to $0"
        status=1
        continue
    fi
    while IFS= read -r included; do
        other=$(level "$included")
        if [ -z "$other" ]; then
            echo "$file includes from tandle/$included, which has no layer"
            status=1
        elif [ "$other" -gt "$own" ]; then
            echo "$file (tandle/$folder) includes from tandle/$included, a layer above it"
            status=1
        fi
    done < <(grep -oE '^#include "tandle/[a-z]+/' "$file" | cut -d/ -f2 | sort -u)
done < <(find tandle -mindepth 2 -name '*.h' -o -mindepth 2 -name '*.cpp' | sort)

if grep -rlE '^#include ("tandle/|<Q)' core; then
    echo "the core above includes the app or Qt"
    status=1
fi
[ "$status" -eq 0 ] && echo "Every include points down."
exit "$status"

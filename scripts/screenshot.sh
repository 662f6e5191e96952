#!/usr/bin/env bash
# Takes a screenshot of the player as a user sees it: starts it under a
# virtual X server, closes the two start-up boxes with Return, clicks play,
# lets the read-outs tick for a few seconds and saves the window as a PNG.
#
#   scripts/screenshot.sh [player] [picture]
#     player   the built player (default build/app/spindl)
#     picture  where the PNG goes (default docs/screenshot.png)
#
# Build the player first:
#   cmake -S . -B build && cmake --build build --target spindl -j"$(nproc)"
# Needs Xvfb, xdotool and ImageMagick's import; installs them when missing.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh screenshot

player=${1:-build/app/spindl}
picture=${2:-docs/screenshot.png}
[ -x "$player" ] || { echo "screenshot.sh: no player at $player; build it first (see the header)" >&2; exit 1; }

work=$(mktemp -d)
xvfb_pid=""
player_pid=""
cleanup() {
    if [ -n "$player_pid" ]; then kill "$player_pid" 2>/dev/null || true; wait "$player_pid" 2>/dev/null || true; fi
    if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT

# Polls `command` every 0.1 s until it succeeds; fails after `tries` polls.
wait_for() {
    local what=$1 tries=$2
    shift 2
    for _ in $(seq "$tries"); do
        if "$@"; then return 0; fi
        sleep 0.1
    done
    echo "screenshot.sh: timed out waiting for $what" >&2
    return 1
}

# The server picks a free display and writes its number to fd 3.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
wait_for "the X server" 100 test -s "$work/display"
export DISPLAY=":$(head -n1 "$work/display")"

"$player" >"$work/player.log" 2>&1 &
player_pid=$!

# The id of a visible window whose name matches; empty when there is none.
visible_window() {
    xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n1 || true
}
has_box() {
    box=$(visible_window '^EMail - ')
    [ -n "$box" ] && [ "$box" != "${closed_box:-}" ]
}
box_gone() {
    xdotool search --onlyvisible --name '^EMail - ' 2>/dev/null | grep -qx "$closed_box" && return 1
    return 0
}

# The two start-up boxes come one after the other; Return presses OK.
closed_box=""
for _ in 1 2; do
    wait_for "a start-up box" 100 has_box
    xdotool windowfocus --sync "$box"
    xdotool key --clearmodifiers Return
    closed_box=$box
    wait_for "the box to close" 50 box_gone
done

has_main() {
    main=$(visible_window '^Spindle 2$')
    [ -n "$main" ]
}
wait_for "the main window" 100 has_main

# Play (Command1): left 1905, top 2565, 1830 by 600 twips in the client
# area, 15 twips to a pixel; click its centre.
x=$(((1905 + 1830 / 2) / 15))
y=$(((2565 + 600 / 2) / 15))
xdotool mousemove --window "$main" "$x" "$y" click 1
# Away from the buttons, so none shows the pointer over it.
xdotool mousemove --window "$main" 5 5

# The read-outs refresh once a second.
sleep 4

mkdir -p "$(dirname "$picture")"
import -window "$main" "$picture"
echo "screenshot.sh: saved $picture"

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

source scripts/x-session.sh
start_x_server "$work"

"$player" >"$work/player.log" 2>&1 &
player_pid=$!

close_startup_boxes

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

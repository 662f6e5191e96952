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

# Everything below runs on a virtual X server of its own.
if [ -z "${SPINDL_SCREENSHOT_X:-}" ]; then
  exec bash tests/support/with-xvfb.sh env SPINDL_SCREENSHOT_X=1 bash scripts/screenshot.sh "$player" "$picture"
fi

work=$(mktemp -d)
player_pid=""
cleanup() {
    if [ -n "$player_pid" ]; then kill "$player_pid" 2>/dev/null || true; wait "$player_pid" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT

"$player" >"$work/player.log" 2>&1 &
player_pid=$!
bash tests/support/drive-player.sh start-up

# Play (Command1): left 1905, top 2565, 1830 by 600 twips in the client
# area, 15 twips to a pixel; click its centre.
bash tests/support/drive-player.sh click $(((1905 + 1830 / 2) / 15)) $(((2565 + 600 / 2) / 15))
# Away from the buttons, so none shows the pointer over it.
main=$(xdotool search --onlyvisible --name '^Spindle 2$' | head -n1)
xdotool mousemove --window "$main" 5 5

# The read-outs refresh once a second.
sleep 4

mkdir -p "$(dirname "$picture")"
import -window "$main" "$picture"
echo "screenshot.sh: saved $picture"

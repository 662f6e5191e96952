#!/usr/bin/env bash
# Drives the player's real window on the X display in DISPLAY, as a user
# would, with xdotool:
#   player-window.sh start-up   closes the two start-up boxes with Return,
#                               then waits for the main window
#   player-window.sh click X Y  clicks at pixel (X, Y) of the main window's
#                               client area (twips / 15)
# Every wait polls its condition every 0.1 s, within a bound that only stops
# a hang; a wait that runs out fails with a line saying what it waited for.
set -euo pipefail

# Polls `command` every 0.1 s until it succeeds; fails after `tries` polls.
wait_for() {
  local what=$1 tries=$2
  shift 2
  for _ in $(seq "$tries"); do
    if "$@"; then return 0; fi
    sleep 0.1
  done
  echo "player-window.sh: timed out waiting for $what" >&2
  return 1
}

# The id of a visible window whose name matches; empty when there is none.
visible_window() {
  xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n1 || true
}
has_box() {
  box=$(visible_window '^EMail - ')
  [ -n "$box" ] && [ "$box" != "${closed_box:-}" ]
}
box_gone() {
  ! xdotool search --onlyvisible --name '^EMail - ' 2>/dev/null | grep -qx "$closed_box"
}
has_main() {
  main=$(visible_window '^Spindle 2$')
  [ -n "$main" ]
}

case "${1:-}" in
  start-up)
    # The two boxes come one after the other; Return presses OK.
    closed_box=""
    for _ in 1 2; do
      wait_for "a start-up box" 300 has_box
      xdotool windowfocus --sync "$box"
      xdotool key --clearmodifiers Return
      closed_box=$box
      wait_for "the box to close" 300 box_gone
    done
    wait_for "the main window" 300 has_main
    ;;
  click)
    [ $# -eq 3 ] || { echo "usage: $0 click X Y" >&2; exit 2; }
    wait_for "the main window" 300 has_main
    xdotool mousemove --window "$main" "$2" "$3" click 1
    ;;
  *)
    echo "usage: $0 start-up | click X Y" >&2
    exit 2
    ;;
esac

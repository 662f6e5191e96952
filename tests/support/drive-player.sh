#!/usr/bin/env bash
# Drives the running player as a user and the desktop would: its real
# window on the X display in DISPLAY with xdotool, and its media controls
# on the D-Bus session bus with dbus-send.
#   drive-player.sh start-up          closes the two start-up boxes with
#                                     Return, then waits for the main window
#   drive-player.sh click X Y         clicks at pixel (X, Y) of the main
#                                     window's client area (twips / 15)
#   drive-player.sh position-when S   prints the media controls' Position
#                                     (microseconds into the track) once their
#                                     PlaybackStatus reads S
# Every wait polls its condition every 0.1 s, within a bound that only stops
# a hang; a wait that runs out fails with a line saying what it waited for.
set -euo pipefail

source "$(dirname "$0")/x-waits.sh"

has_box() {
  box=$(visible_window '^EMail - ')
  [ -n "$box" ] && [ "$box" != "${closed_box:-}" ]
}
box_gone() {
  local boxes
  boxes=$(xdotool search --onlyvisible --name '^EMail - ' 2>/dev/null || true)
  ! grep -qx "$closed_box" <<<"$boxes"
}
has_main() {
  main=$(visible_window '^Spindle 2$')
  [ -n "$main" ]
}

# A property of the media controls' player object, as dbus-send prints it.
property() {
  dbus-send --session --print-reply=literal --dest=org.mpris.MediaPlayer2.spindl /org/mpris/MediaPlayer2 \
    org.freedesktop.DBus.Properties.Get string:org.mpris.MediaPlayer2.Player "string:$1" 2>/dev/null
}
status_is() {
  [ "$(property PlaybackStatus | awk '{print $NF}')" = "$1" ]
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
  position-when)
    [ $# -eq 2 ] || { echo "usage: $0 position-when STATUS" >&2; exit 2; }
    wait_for "the media controls to read $2" 300 status_is "$2"
    property Position | awk '{print $NF}'
    ;;
  *)
    echo "usage: $0 start-up | click X Y | position-when STATUS" >&2
    exit 2
    ;;
esac

#!/usr/bin/env bash
# Runs a command against a private virtual X server (Xvfb, 1024x768, 24-bit):
# DISPLAY points at it, and it ends with the command. The server picks a
# free display number itself, so runs beside one another do not collide; it
# takes no TCP connections and needs no cookie. Works as root and as a user.
# Usage: with-xvfb.sh COMMAND [ARGUMENTS...]
set -euo pipefail

dir=$(mktemp -d "${TMPDIR:-/tmp}/spindl-x.XXXXXX")
pid=""
finish() {
  if [ -n "$pid" ]; then
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  fi
  rm -rf "$dir"
}
trap finish EXIT

# The server writes its display number to the pipe once it takes
# connections; the read ends then, or at end of file when the server failed
# (and after 30 s at most).
mkfifo "$dir/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$dir/display" 2>"$dir/server.log" &
pid=$!
display=""
read -r -t 30 display <"$dir/display" || true
if [ -z "$display" ]; then
  echo "with-xvfb: the virtual X server did not start:" >&2
  cat "$dir/server.log" >&2 || true
  exit 1
fi
export DISPLAY=":$display"
unset XAUTHORITY WAYLAND_DISPLAY

status=0
"$@" || status=$?
exit "$status"

#!/usr/bin/env bash
# Runs a command against a private PulseAudio server with one null sink,
# "spindl_test": 16-bit stereo at 44.1 kHz, so that a stream of that format
# is mixed into it bit for bit, and without rewinds, because a recording of a
# monitor loses up to one block of what a rewinding sink renders anew after a
# cork or an uncork (the recording loses it, not the playback).
#
# Everything lives in a fresh temporary directory, removed afterwards: the
# server's socket (PULSE_SERVER points at it), and the configuration, cookie
# and runtime files of the server and of the command (HOME and the XDG
# directories point there); no D-Bus session is reached. The user's own
# server and files are never touched. Works as root and as a user.
#
# SPINDL_PULSE_SINK_OPTIONS, when set, replaces "norewinds=1" (the cost
# benchmark lets the sink rewind, as a sound card does).
#
# SPINDL_TEST_PULSE_START names a script that starts the server again on the
# same socket (for tests that kill it; its PID is in
# $XDG_RUNTIME_DIR/pulse/pid); whatever server runs at the end is stopped.
# Usage: with-private-pulse.sh COMMAND [ARGUMENTS...]
set -euo pipefail

dir=$(mktemp -d "${TMPDIR:-/tmp}/spindl-pulse.XXXXXX")
pid=""
finish() {
  pid=$(cat "$dir/run/pulse/pid" 2>/dev/null || true)
  if [ -n "$pid" ] && kill "$pid" 2>/dev/null; then
    # The server writes into the directory on its way out: remove it only
    # once the server has ended (gone, or a zombie; at most 5 s).
    for _ in $(seq 500); do
      state=$(cut -d' ' -f3 "/proc/$pid/stat" 2>/dev/null) || break
      [ "$state" = Z ] && break
      sleep 0.01
    done
  fi
  rm -rf "$dir"
}
trap finish EXIT

mkdir -m 700 "$dir/run"
export HOME=$dir XDG_RUNTIME_DIR=$dir/run XDG_CONFIG_HOME=$dir/config XDG_CACHE_HOME=$dir/cache \
  XDG_STATE_HOME=$dir/state DBUS_SESSION_BUS_ADDRESS=unix:path=$dir/no-bus PULSE_SERVER=unix:$dir/native
unset PULSE_COOKIE PULSE_SINK PULSE_SOURCE

# --daemonize returns once the server is up (or has failed), so no wait follows.
cat > "$dir/start-server" <<EOF
#!/usr/bin/env bash
# A server killed before leaves its PID file; where nobody reaps it, its
# process stays a zombie, which the server would take for itself running.
old=\$(cat "$dir/run/pulse/pid" 2>/dev/null || true)
if [ -n "\$old" ]; then
  state=\$(cut -d' ' -f3 "/proc/\$old/stat" 2>/dev/null || echo gone)
  if [ "\$state" = Z ] || [ "\$state" = gone ]; then rm -f "$dir/run/pulse/pid"; fi
fi
exec env -u DISPLAY pulseaudio -n --daemonize=yes --use-pid-file=yes --exit-idle-time=-1 \\
  --realtime=no --high-priority=no --fail=yes --log-target="file:$dir/server.log" \\
  -L "module-null-sink sink_name=spindl_test rate=44100 format=s16le channels=2 ${SPINDL_PULSE_SINK_OPTIONS-norewinds=1}" \\
  -L "module-native-protocol-unix socket=$dir/native auth-anonymous=1"
EOF
chmod +x "$dir/start-server"
export SPINDL_TEST_PULSE_START=$dir/start-server
if ! "$dir/start-server"; then
  echo "with-private-pulse: the private PulseAudio server did not start:" >&2
  cat "$dir/server.log" >&2 || true
  exit 1
fi

status=0
"$@" || status=$?
exit "$status"

#!/usr/bin/env bash
# The real window under a window manager: its frame, a held key, and an A-B
# repeat pass of 20 s:
# a virtual X server with openbox, the player over a disc of 20-second
# tracks (desktop_player), xdotool for the user's clicks and keys, and
# desktop_wm_client for what a window manager asks. The window asks for a
# fixed dialog's frame, with no minimize or maximize. Space held on the
# reverse search with the server's auto-repeat on, while the window thread is
# held back after each key event, is one search and one seek: the server
# sends no release until the key comes up. During the pass the
# window, once uncovered, is drawn again; it answers the window manager's
# ping; a click made during the pass runs only when the pass has reached B,
# on its button, wherever the pointer went meanwhile;
# and during the next pass the window manager's close ends the process within
# 100 ms. Prints the figures it measures: the ping's answer, the close, and
# the CPU the pass cost.
#
#   desktop-waits.sh PLAYER CLIENT
set -euo pipefail
player=$1
client=$2

support="$(dirname "$0")/../support"
source "$support/x-waits.sh"

work=$(mktemp -d)
wm_pid="" player_pid=""
cleanup() {
    local status=$?
    if [ "$status" -ne 0 ]; then
        if [ -s "$work/drawn.txt" ]; then cat "$work/drawn.txt" >&2; fi
        if [ -s "$work/player.err" ]; then echo "--- the player's errors:" >&2; cat "$work/player.err" >&2; fi
    fi
    for pid in "$player_pid" "$wm_pid"; do
        if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; fi
    done
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "desktop-waits: $*" >&2
    exit 1
}

log="$work/player.log"
logged() { grep -qF -- "$1" "$log"; }
# The line number of the first line at or after `from` that has `text`; empty if none.
line_of() { awk -v from="$2" -v text="$1" 'NR >= from && index($0, text) { print NR; exit }' "$log"; }
field() { sed -n "${1}p" "$log" | cut -d' ' -f"$2"; }

openbox --sm-disable >"$work/openbox.log" 2>&1 &
wm_pid=$!
"$client" wm || fail "openbox did not come up"

mkdir -m 700 "$work/runtime"
XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=xcb "$player" >"$log" 2>"$work/player.err" &
player_pid=$!

bash "$support/drive-player.sh" start-up
wait_for "the player's window" 100 logged "window "
window=$(awk '$1 == "window" { print $2; exit }' "$log")
shown() { [ -n "$(visible_window '^Spindle 2$')" ]; }
wait_for "the main window" 100 shown

centre() { awk -v name="$1" '$1 == "at" && $2 == name { print $3, $4; exit }' "$log"; }
click() {
    local x y
    read -r x y < <(centre "$1")
    xdotool mousemove --window "$window" "$x" "$y" click 1
}
point_at() {
    local x y
    read -r x y < <(centre "$1")
    xdotool mousemove --window "$window" "$x" "$y"
}

"$client" frame "$window" || fail "the window asks for more than a fixed dialog's frame"

# Space held on the reverse search (Shift+Tab from Play) for a second and a
# half, the server repeating the key every 25 ms after 100 ms.
"$client" repeat 100 40 || fail "the server's auto-repeat could not be set"
click Command1
wait_for "play" 100 logged 'play cdaudio -> 0'
xdotool key shift+Tab
held=$(($(wc -l <"$log") + 1))
xdotool keydown space
sleep 1.5
xdotool keyup space
searched() { [ -n "$(line_of 'seek cdaudio to 01:' "$held")" ] && [ -n "$(line_of 'play cdaudio -> 0' "$held")" ]; }
wait_for "the search's seek and play" 100 searched
count() { sed -n "${held},\$p" "$log" | grep -c -- "$1" || true; }
# Space is the key that came up last.
space=$(awk '$3 == "key" && $4 == "release" { code = $5 } END { print code }' "$log")
presses=$(count " key press $space\$")
releases=$(count " key release $space\$")
echo "Space held: $presses presses, $releases release; $(count 'seek cdaudio to') seek, $(count 'stop cdaudio ->') stop"
[ "$presses" -ge 3 ] || fail "the server did not repeat the held key"
[ "$releases" -eq 1 ] || fail "the server sent $releases releases for one hold"
[ "$(count 'seek cdaudio to')" -eq 1 ] || fail "one hold made more than one seek"
[ "$(count 'stop cdaudio ->')" -eq 1 ] || fail "one hold made more than one search"
click Command5
at_start() { [ -n "$(line_of 'seek cdaudio to 1 -> 0' "$held")" ]; }
wait_for "the stop at the start of track 1" 100 at_start

# A at the start of track 1, then the cell of track 2, then B: the pass
# plays track 1, 20 s.
click cmd_rep
wait_for "point A" 100 logged 'status cdaudio position -> 0 "01:00:00:00"'
click 'lbl1(1)'
wait_for "the seek to track 2" 100 logged 'seek cdaudio to 2 -> 0'
click cmd_rep
pass='play cdaudio from 01:00:00:00 to 02:00:00:00 -> 0'
wait_for "the pass" 100 logged "$pass"
start=$(line_of "$pass" 1)
passing() { [ -z "$(line_of '"stopped"' "$start")" ]; }

# Uncovered during the pass, the window is drawn again.
"$client" cover "$window" || fail "the cover did not come up"
drawn() { import -window root -depth 8 "$work/shot.ppm" && "$client" drawn "$window" "$work/shot.ppm" >"$work/drawn.txt"; }
wait_for "the uncovered window to be drawn" 50 drawn
cat "$work/drawn.txt"
passing || fail "the pass ended before the window was checked; the machine is too slow for this test"

"$client" ping "$window" || fail "the ping was not answered"
passing || fail "the pass ended before the ping was checked; the machine is too slow for this test"

# A click during the pass (mute) runs once the pass has reached B, on the
# button it was made on, though the pointer moved on to another meanwhile.
click Command10
point_at cmd_shuf
passing || fail "the pass ended before the click was made; the machine is too slow for this test"
wait_for "the click to run" 300 logged 'set cdaudio audio all off'
stopped=$(line_of '"stopped"' "$start")
muted=$(line_of 'set cdaudio audio all off' "$start")
[ "$stopped" -lt "$muted" ] || fail "the click ran before the pass reached B"
others=$(sed -n "$((start + 1)),${stopped}p" "$log" | grep -vc ' status cdaudio mode -> ' || true)
[ "$others" -eq 0 ] || fail "$others other commands were sent during the pass"
passed=$(( $(field "$stopped" 1) - $(field "$start" 1) ))
[ "$passed" -ge 19900 ] || fail "the pass lasted only $passed ms"
polls=$((stopped - start))
cpu=$(( $(field "$stopped" 2) - $(field "$start" 2) ))
echo "the pass lasted $passed ms with $polls polls; it cost $((cpu / 1000)) ms of CPU," \
     "$(awk -v c="$cpu" -v t="$passed" 'BEGIN { printf "%.3f", c / t / 10 }') % of a core"

# During the next pass the window manager closes the window.
next_pass() { [ -n "$(line_of "$pass" $((start + 1)))" ]; }
wait_for "the next pass" 100 next_pass
"$client" close "$window" "$player_pid" || fail "the close did not end the player within 100 ms"
wait "$player_pid" 2>/dev/null || true
player_pid=""

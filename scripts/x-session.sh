# What the scripts that run the player under a virtual X server share; source
# it. Each waits on a condition, checked every 0.1 s, with a bound that only
# guards against a hang.
#
#   wait_for WHAT TRIES COMMAND...  runs COMMAND until it succeeds; after TRIES
#                                   failed checks says it timed out and fails
#   start_x_server DIR              starts Xvfb (1024x768) on a free display,
#                                   its number written in DIR; sets DISPLAY and
#                                   xvfb_pid
#   visible_window NAME             the id of a visible window whose name
#                                   matches the regular expression NAME, or ""
#   close_startup_boxes             presses OK (Return) on the player's two
#                                   start-up boxes as they come up

wait_for() {
    local what=$1 tries=$2
    shift 2
    for _ in $(seq "$tries"); do
        if "$@"; then return 0; fi
        sleep 0.1
    done
    echo "${0##*/}: timed out waiting for $what" >&2
    return 1
}

start_x_server() {
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$1/display" 2>"$1/xvfb.log" &
    xvfb_pid=$!
    wait_for "the X server" 100 test -s "$1/display"
    export DISPLAY=":$(head -n1 "$1/display")"
}

visible_window() {
    xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n1 || true
}

close_startup_boxes() {
    local closed=""
    _new_box() { box=$(visible_window '^EMail - '); [ -n "$box" ] && [ "$box" != "$closed" ]; }
    _box_gone() { ! xdotool search --onlyvisible --name '^EMail - ' 2>/dev/null | grep -qx "$closed"; }
    for _ in 1 2; do
        wait_for "a start-up box" 100 _new_box
        xdotool windowfocus --sync "$box"
        xdotool key --clearmodifiers Return
        closed=$box
        wait_for "the box to close" 100 _box_gone
    done
}

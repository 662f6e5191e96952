# What the scripts that drive the player's real window share; source it.
#   wait_for WHAT TRIES COMMAND...  runs COMMAND every 0.1 s until it succeeds;
#                                   after TRIES failed checks says it timed out
#                                   and fails (the bound only stops a hang)
#   visible_window NAME             the id of a visible window whose name
#                                   matches the regular expression NAME, or ""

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

visible_window() {
  xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n1 || true
}

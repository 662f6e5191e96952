#!/usr/bin/env bash
# Checks that includes run one way: the program's logic (platform/, device/,
# ui/, transport/, modes/) includes no Qt header and nothing of bindings/, and
# device/ and platform/ include nothing of ui/, transport/ or modes/. The one
# arrow back: the error report in device/ is a member of the window (ui/Form1.h).
set -euo pipefail
cd "$(dirname "$0")/.."

status=0
complain() { echo "layers: $1"; status=1; }

while IFS= read -r hit; do complain "$hit (Qt or a binding in the program's logic)"; done < <(
  grep -rnE '^\s*#\s*include\s*[<"](Q[A-Za-z]|qt[a-z]*/|bindings/)' platform device ui transport modes || true)

while IFS= read -r hit; do
  case "$hit" in device/ErrorReport.cpp:*'"ui/Form1.h"'*) continue ;; esac
  complain "$hit (a lower layer includes a higher one)"
done < <(grep -rnE '^\s*#\s*include\s*"(ui|transport|modes)/' device platform || true)

[ "$status" -eq 0 ] && echo "layers: includes run one way"
exit "$status"

#!/usr/bin/env bash
# Checks that includes run one way:
#
#   app/, tools/, bench/ -> bindings/ -> modes/ -> transport/ -> ui/ -> device/ -> platform/
#   app/, tools/, bench/ -> drive/ -> platform/
#   app/, tools/, bench/ -> titles/ -> platform/
#
# bindings/ and drive/ are the two implementations of the platform's
# interfaces and include nothing of each other; the program's logic, the
# drive and the titles of the disc include no Qt. Inside drive/ the layers run one way too:
#
#   cdaudio/ (front end) -> mechanism/ -> audio/ | disc/ -> the CD format (drive/*.h)
#
# audio/ and disc/ stand side by side and include nothing of each other.
# With a folder as its argument it checks that tree instead of this one.
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"

status=0
complain() { echo "layers: $1"; status=1; }

# The top-level folders each folder may include, besides the standard library.
declare -A allowed=(
  [platform]="platform"
  [device]="device platform"
  [ui]="ui device platform"
  [transport]="transport ui device platform"
  [modes]="modes transport ui device platform"
  [bindings]="bindings modes transport ui device platform"
  [drive]="drive platform"
  [titles]="titles platform"
)

# The layers inside drive/, highest first; a file may include its own folder
# and any folder of a lower rank.
declare -A rank=([cdaudio]=3 [mechanism]=2 [audio]=1 [disc]=1 [.]=0)
drive_layer() { # drive/disc/sndfile/X.cpp -> disc; drive/CdFormat.h -> .
  local rest=${1#drive/}
  case "$rest" in */*) echo "${rest%%/*}" ;; *) echo . ;; esac
}

while IFS= read -r hit; do complain "$hit (Qt in the program's logic, the drive or the titles)"; done < <(
  grep -rnE '^\s*#\s*include\s*[<"](Q[A-Za-z]|qt[a-z]*/)' platform device ui transport modes drive titles || true)

for folder in "${!allowed[@]}"; do
  [ -d "$folder" ] || continue
  while IFS=: read -r file line text; do
    target=$(sed -E 's/^\s*#\s*include\s*"([^"]*)".*/\1/' <<<"$text")
    top=${target%%/*}
    [ "$top" = "$target" ] && continue # a header beside the file, not a path from the root
    case " ${allowed[$folder]} " in
      *" $top "*) ;;
      *) complain "$file:$line: $target ($folder/ may include only ${allowed[$folder]})"; continue ;;
    esac
    if [ "$folder" = drive ] && [ "$top" = drive ]; then
      from=$(drive_layer "$file")
      to=$(drive_layer "$target")
      if [ "$from" != "$to" ] && [ "${rank[$to]:-9}" -ge "${rank[$from]:-0}" ]; then
        complain "$file:$line: $target (drive/$from/ may include only the drive's lower layers)"
      fi
    fi
  done < <(grep -rnE '^\s*#\s*include\s*"' "$folder" || true)
done

[ "$status" -eq 0 ] && echo "layers: includes run one way"
exit "$status"

#!/usr/bin/env bash
# Installs the build into a temporary prefix, then checks the installed tree:
# every file in place, the binary stripped, the desktop entry and the
# AppStream metainfo valid.
set -u
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

cmake --install "$build" --prefix "$prefix" --strip >/dev/null || fail "cmake --install failed"

share=$prefix/share
expected=(
    bin/spindl
    share/applications/org.example.spindl.desktop
    share/metainfo/org.example.spindl.metainfo.xml
    share/man/man1/spindl.1
    share/icons/hicolor/scalable/apps/org.example.spindl.svg
)
# The optional modules, beside the binary's run path.
for module in sndfile pulse network; do
    found=$(find "$prefix" -path "*/spindl/libspindl-$module.so" | head -n1)
    [ -n "$found" ] || fail "missing the $module module under lib*/spindl"
    expected+=("${found#"$prefix"/}")
done
for size in 16 22 24 32 48 64 128 256; do
    expected+=("share/icons/hicolor/${size}x${size}/apps/org.example.spindl.png")
done
for file in "${expected[@]}"; do
    [ -s "$prefix/$file" ] || fail "missing $file"
done

for size in 16 22 24 32 48 64 128 256; do
    png=$share/icons/hicolor/${size}x${size}/apps/org.example.spindl.png
    read -r width height < <(od -An -tu1 -j16 -N8 "$png" |
        awk '{ print $1*16777216 + $2*65536 + $3*256 + $4, $5*16777216 + $6*65536 + $7*256 + $8 }')
    [ "$width" = "$size" ] && [ "$height" = "$size" ] || fail "$png is ${width}x${height}"
done

readelf -S "$prefix/bin/spindl" | grep -q '\.symtab' && fail "bin/spindl is not stripped"
"$prefix/bin/spindl" --version >/dev/null || fail "the installed binary does not run"
# A start loads no library beyond the window's: the sound client, the file
# library, libudev and Qt Network come with their modules.
needed=$(readelf -d "$prefix/bin/spindl" | grep NEEDED)
for library in libpulse libsndfile libudev libQt6Network libnettle; do
    [[ "$needed" == *"$library"* ]] && fail "bin/spindl needs $library itself, not through its module"
done

desktop-file-validate "$share/applications/org.example.spindl.desktop" || fail "desktop entry"
appstreamcli validate --no-net --explain "$share/metainfo/org.example.spindl.metainfo.xml" || fail "metainfo"
grep -q '^Icon=org.example.spindl$' "$share/applications/org.example.spindl.desktop" || fail "desktop entry names another icon"

# The manual names every option and variable the help names and every file
# the player installs (an icon by its folder pattern, a module by its name).
# Set in one long line, without hyphenation, in plain ASCII.
manual=$(groff -man -Tascii -rLL=4000n -rHY=0 -P-bcou "$share/man/man1/spindl.1" 2>/dev/null | tr -s ' \n' ' ')
help=$("$prefix/bin/spindl" --help)
for word in $(grep -oE -- '--[a-z-]+|SPINDL_[A-Z_]+' <<<"$help" | sort -u); do
    [[ "$manual" == *"$word"* ]] || fail "the manual does not name $word"
done
while IFS= read -r file; do
    file=${file#"$prefix"/}
    case "$file" in
        libexec/installed-tests/*) continue ;; # the tests' own package, spindl-tests
        share/icons/hicolor/*) named="share/icons/hicolor/*/apps/org.example.spindl.*" ;;
        lib*/spindl/*) named="spindl/ ${file##*/}" ;;
        *) named=$file ;;
    esac
    for part in $named; do
        [[ "$manual" == *"$part"* ]] || fail "the manual does not name $file"
    done
done < <(find "$prefix" -type f)
echo "install: ok"

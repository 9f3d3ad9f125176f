#!/usr/bin/env bash
# The Debian package as a player gets it: made by CPack from a finished build, unpacked into a
# scratch root, its desktop files checked by the desktop's own validators, and the game in it
# started from there, away from the build and source trees.
#   tests/package_test.sh BUILD_DIR APP_ID
set -euo pipefail
build=$(cd "$1" && pwd)
id=$2

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failed=0
fail() {
  echo "package test: $*" >&2
  failed=1
}

cpack --config "$build/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log" 2>&1 ||
  { cat "$scratch/cpack.log" >&2; echo "package test: cpack failed" >&2; exit 1; }
debs=("$scratch"/out/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { echo "package test: expected one .deb" >&2; exit 1; }
deb=${debs[0]}
root=$scratch/root
dpkg -x "$deb" "$root"

# dpkg-shlibdeps read the libraries off the binary; the font is opened by name, so it is
# named by hand.
depends=$(dpkg-deb -f "$deb" Depends)
for needed in libsdl2-2.0-0 libsqlite3-0 fonts-dejavu-core; do
  [[ ", $depends," == *", $needed"[\ ,]* ]] || fail "Depends lacks $needed: $depends"
done

desktop=$root/usr/share/applications/$id.desktop
metainfo=$root/usr/share/metainfo/$id.metainfo.xml
desktop-file-validate "$desktop" || fail "desktop-file-validate rejects $id.desktop"
appstreamcli validate --no-net "$metainfo" >"$scratch/appstream.log" 2>&1 ||
  { cat "$scratch/appstream.log" >&2; fail "appstreamcli rejects $id.metainfo.xml"; }
# What the entry names must be in the package: the binary on the PATH and the icon's name.
exec_name=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
[ -x "$root/usr/bin/$exec_name" ] || fail "Exec=$exec_name is not /usr/bin/$exec_name"
grep -qx "Icon=$id" "$desktop" || fail "the entry's Icon is not $id"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" ||
  fail "the metainfo does not launch $id.desktop"

# A PNG opens with its signature and an IHDR chunk holding width and height.
for side in 256 64; do
  icon=$root/usr/share/icons/hicolor/${side}x${side}/apps/$id.png
  if [ ! -f "$icon" ]; then
    fail "no ${side}x${side} icon"
    continue
  fi
  header=$(od -An -tx1 -N24 "$icon" | tr -d ' \n')
  want=$(printf '89504e470d0a1a0a0000000d49484452%08x%08x' "$side" "$side")
  [ "$header" = "$want" ] || fail "the ${side}x${side} icon is not a ${side}x${side} PNG: $header"
done

game=$root/usr/bin/raft
"$game" --headless --seconds 1 --data-dir "$scratch/data" >"$scratch/run.log" 2>&1 ||
  { cat "$scratch/run.log" >&2; fail "the installed game does not run headless"; }

# The installed game draws its charts with its own copy of the report script, not the source
# tree's: a stand-in copy leaves a mark.
printf 'import pathlib, sys\npathlib.Path(sys.argv[1], "installed-script").touch()\n' \
  >"$root/usr/share/raft/balance_report.py"
env -u RAFT_REPORT_SCRIPT "$game" --headless --autoplay idle --days 1 --seed 1 \
  --report "$scratch/report" >"$scratch/autoplay.log" 2>&1 ||
  { cat "$scratch/autoplay.log" >&2; fail "the installed game's autoplay failed"; }
[ -f "$scratch/report/installed-script" ] ||
  fail "the installed game did not run its installed report script"

exit "$failed"

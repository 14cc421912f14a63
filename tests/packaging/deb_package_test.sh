#!/usr/bin/env bash
# Builds the Debian package from the build tree, unpacks it into a temporary
# root with dpkg -x and runs what it installed (through EMULATOR, when given,
# for a package of another architecture).
#   deb_package_test.sh BUILD_DIR CPACK WITH_GUI [EMULATOR...]
set -euo pipefail
build="$1"
cpack="$2"
with_gui="$3"
emulator=("${@:4}")
source="$(cd "$(dirname "$0")/../.." && pwd)"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

"$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; exit 1; }
debs=("$work"/out/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { echo "expected one .deb, got: ${debs[*]}"; exit 1; }
deb="${debs[0]}"
echo "package: $(basename "$deb")"

fail() { echo "FAIL: $*"; status=1; }
status=0

# dpkg-shlibdeps found the C runtime library (and the calculator's C++
# runtime below: velmora-eval may have the C++ runtime linked in).
depends="$(dpkg-deb -f "$deb" Depends)"
echo "Depends: $depends"
[[ "$depends" == *libc6* ]] || fail "Depends lacks libc6"
[[ "$depends" == *libedit2* ]] || fail "Depends lacks libedit2 (velmora-eval's line editor)"

root="$work/root"
dpkg -x "$deb" "$root"

eval_bin="$root/usr/bin/velmora-eval"
[ -x "$eval_bin" ] || fail "usr/bin/velmora-eval is missing"
range="$("${emulator[@]}" "$eval_bin" "10^( (%1 - %2 - %4 - 33)/20 - lg(%3) )" 1 -90 433 20)" ||
  fail "velmora-eval exited with $?"
[ "$range" = "0.183447629266578" ] || fail "velmora-eval printed '$range'"

[ -f "$root/usr/share/man/man1/velmora-eval.1.gz" ] || fail "velmora-eval.1.gz is missing"

# The licence in Debian's machine-readable copyright format, and a changelog
# whose latest entry is the packaged version.
doc="$root/usr/share/doc/velmora"
if [ -f "$doc/copyright" ]; then
  /usr/bin/python3 "$source/tests/packaging/check_copyright.py" "$doc/copyright" "$source/LICENSE" ||
    fail "the copyright file does not check out"
else
  fail "usr/share/doc/velmora/copyright is missing"
fi
if [ -f "$doc/changelog.gz" ]; then
  zcat "$doc/changelog.gz" >"$work/changelog"
  changelog_version="$(dpkg-parsechangelog -l "$work/changelog" -S Version)" || changelog_version=""
  [ "$changelog_version" = "$(dpkg-deb -f "$deb" Version)" ] ||
    fail "the changelog's latest version is '$changelog_version'"
else
  fail "usr/share/doc/velmora/changelog.gz is missing"
fi

# Lintian's errors fail the test; its warnings are shown.
lintian --fail-on error --tag-display-limit 0 "$deb" || fail "lintian reports errors"

if [ "$with_gui" = ON ]; then
  [[ "$depends" == *libstdc++6* ]] || fail "Depends lacks libstdc++6"
  [[ "$depends" == *libqt6widgets6* ]] || fail "Depends lacks libqt6widgets6"
  [[ "$depends" == *qt6-qpa-plugins* ]] || fail "Depends lacks the Qt platform plugins"
  [[ "$(dpkg-deb -f "$deb" Recommends)" == *qt6-translations-l10n* ]] || fail "Recommends lacks Qt's translations"
  [[ "$(dpkg-deb -f "$deb" Recommends)" == *qt6-wayland* ]] || fail "Recommends lacks Qt's Wayland plugin"
  [ -x "$root/usr/bin/velmora" ] || fail "usr/bin/velmora is missing"
  [ -f "$root/usr/share/man/man1/velmora.1.gz" ] || fail "velmora.1.gz is missing"
  desktop="$root/usr/share/applications/velmora.desktop"
  if [ -f "$desktop" ]; then
    desktop-file-validate "$desktop" || fail "installed velmora.desktop does not validate"
  else
    fail "velmora.desktop is missing"
  fi
  # The icon the entry names, at every size of the hicolor theme, each PNG
  # as large as its directory says (width and height from the PNG header).
  icons="$root/usr/share/icons/hicolor"
  [ -f "$icons/scalable/apps/velmora.svg" ] || fail "the scalable icon is missing"
  for size in 16 32 48 64 128 256; do
    png="$icons/${size}x${size}/apps/velmora.png"
    if [ -f "$png" ]; then
      read -r w h < <(od -An -N8 -j16 -tu1 "$png" |
        awk '{ print $1*16777216 + $2*65536 + $3*256 + $4, $5*16777216 + $6*65536 + $7*256 + $8 }')
      [ "$w x $h" = "$size x $size" ] || fail "${size}x${size}/apps/velmora.png is $w x $h"
    else
      fail "${size}x${size}/apps/velmora.png is missing"
    fi
  done
  metainfo=("$root"/usr/share/metainfo/*.metainfo.xml)
  if [ -f "${metainfo[0]}" ]; then
    appstreamcli validate --no-net "${metainfo[0]}" || fail "installed metainfo does not validate"
    # Every binary the metainfo promises is in the package.
    for b in $(grep -o '<binary>[^<]*</binary>' "${metainfo[0]}" | sed 's/<[^>]*>//g'); do
      [ -x "$root/usr/bin/$b" ] || fail "metainfo provides $b, which the package lacks"
    done
    grep -q '<project_license>MIT</project_license>' "${metainfo[0]}" ||
      fail "the metainfo does not give the project licence as MIT"
  else
    fail "no metainfo under usr/share/metainfo"
  fi
fi
exit $status

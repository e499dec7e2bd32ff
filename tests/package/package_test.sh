#!/usr/bin/env bash
# Builds the .deb from a finished build tree and checks it as Debian and the
# desktops will: lintian on the package, and the validators on the menu entry
# and the software-centre page it installs. Skips (77) when a tool is absent.
#   package_test.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)

for tool in cpack dpkg-deb dpkg-shlibdeps file lintian appstreamcli desktop-file-validate; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is not installed"
    exit 77
  fi
done

work="$build/package-test"
rm -rf "$work"
mkdir -p "$work"
(cd "$build" && cpack -G DEB -B "$work" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; exit 1; }
debs=("$work"/ostrelo_*.deb)
[ "${#debs[@]}" -eq 1 ] && [ -f "${debs[0]}" ] || { echo "FAIL: no single .deb in $work"; exit 1; }
deb=${debs[0]}
echo "package: $(basename "$deb")"

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# What a desktop needs from the package.
listing=$(dpkg-deb --contents "$deb" | awk '{print $NF}')
for path in ./usr/bin/ostrelo ./usr/bin/ostrelo-batch ./usr/share/applications/ostrelo.desktop \
            ./usr/share/metainfo/example.ostrelo.Ostrelo.metainfo.xml \
            ./usr/share/doc/ostrelo/copyright ./usr/share/doc/ostrelo/changelog.gz; do
  grep -qxF "$path" <<<"$listing" || fail "the package lacks $path"
done
for size in 16 24 32 48 64 128 256; do
  path=./usr/share/icons/hicolor/${size}x${size}/apps/ostrelo.png
  grep -qxF "$path" <<<"$listing" || fail "the package lacks $path"
done

# The dependencies come from the libraries the programs link.
depends=$(dpkg-deb --field "$deb" Depends)
echo "Depends: $depends"
for library in libqt6widgets6 libqt6gui6 libqt6core6 libc6; do
  grep -q "$library" <<<"$depends" || fail "Depends does not name $library"
done

# Each file installed as the package installs it, then validated.
root="$work/root"
dpkg-deb --extract "$deb" "$root"
desktop_out=$(desktop-file-validate "$root/usr/share/applications/ostrelo.desktop" 2>&1) \
  || fail "desktop-file-validate failed"
[ -z "$desktop_out" ] || { echo "$desktop_out"; fail "desktop-file-validate has remarks"; }

appstream_out=$(appstreamcli validate --no-net --no-color \
                "$root/usr/share/metainfo/example.ostrelo.Ostrelo.metainfo.xml" 2>&1) \
  || { echo "$appstream_out"; fail "appstreamcli validate failed"; }
if grep -qE '^[EW]:' <<<"$appstream_out"; then
  echo "$appstream_out"
  fail "appstreamcli validate reports errors or warnings"
fi
for size in 16 24 32 48 64 128 256; do
  icon="$root/usr/share/icons/hicolor/${size}x${size}/apps/ostrelo.png"
  [ -f "$icon" ] && file -b "$icon" | grep -q "PNG image data, $size x $size" \
    || fail "$icon is not a $size x $size PNG"
done

# Errors fail the test; warnings are shown so they stay few.
lintian_out=$(lintian --tag-display-limit 0 "$deb" 2>&1 || true)
[ -z "$lintian_out" ] || echo "$lintian_out"
if grep -q '^E:' <<<"$lintian_out"; then fail "lintian reports errors"; fi

if ((failures)); then exit 1; fi
echo "package checks passed"

#!/usr/bin/env bash
# Fetches Debian 12's giflib source package through apt, with Debian's patches
# applied, into DIR (default build-web/giflib), for the web engine's animation
# export. Uses a private source list, so the system's apt setup is untouched.
set -euo pipefail
dir=${1:-build-web/giflib}
[ -f "$dir/source/egif_lib.c" ] && exit 0
mkdir -p "$dir/lists/partial"
dir=$(cd "$dir" && pwd)
echo "deb-src http://deb.debian.org/debian bookworm main" > "$dir/sources.list"
apt=(apt-get -q -o Dir::Etc::SourceList="$dir/sources.list" -o Dir::Etc::SourceParts=/dev/null
     -o Dir::State::Lists="$dir/lists" -o APT::Sandbox::User=root)
"${apt[@]}" update >/dev/null
(cd "$dir" && "${apt[@]}" source --download-only giflib >/dev/null)
rm -rf "$dir/source"
# apt checked the files against the signed index; the .dsc signature needs a keyring we do not install.
dpkg-source --no-check -x "$(ls "$dir"/giflib_*.dsc | head -1)" "$dir/source" >/dev/null

#!/usr/bin/env bash
# Builds the Debian package in build-release/ and checks what it holds.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)"
(cd build-release && cpack -G DEB >/dev/null)
deb=$(ls -t build-release/palette-flags_*.deb | head -n 1)
contents=$(dpkg-deb -c "$deb")
for f in ./usr/bin/palette-flags \
         ./usr/share/applications/org.paletteflags.PaletteFlags.desktop \
         ./usr/share/metainfo/org.paletteflags.PaletteFlags.metainfo.xml \
         ./usr/share/icons/hicolor/scalable/apps/org.paletteflags.PaletteFlags.svg; do
  grep -q " $f\$" <<<"$contents" || { echo "package lacks $f" >&2; exit 1; }
done
echo "Package: $deb"
dpkg-deb -f "$deb" Depends

# The packaged program starts and keeps running until it is stopped.
unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$deb" "$unpacked"
set +e
QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$unpacked" timeout 2 "$unpacked/usr/bin/palette-flags" </dev/null 2>/dev/null
status=$?
set -e
[ "$status" -eq 124 ] || { echo "the packaged program did not keep running (exit $status)" >&2; exit 1; }
echo "The packaged program starts."

#!/usr/bin/env bash
# Builds the Debian package in build-release/ and checks what it holds.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh package
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)"
(cd build-release && cpack -G DEB >/dev/null)
deb=$(ls -t build-release/palette-flags_*.deb | head -n 1)
contents=$(dpkg-deb -c "$deb")
doc=./usr/share/doc/palette-flags
expected=(./usr/bin/palette-flags
          ./usr/share/applications/org.paletteflags.PaletteFlags.desktop
          ./usr/share/metainfo/org.paletteflags.PaletteFlags.metainfo.xml
          ./usr/share/icons/hicolor/scalable/apps/org.paletteflags.PaletteFlags.svg
          ./usr/share/man/man1/palette-flags.1.gz
          ./usr/share/mime/packages/org.paletteflags.PaletteFlags.xml
          "$doc/copyright" "$doc/changelog.gz" "$doc/README.md")
examples=(examples/*.pal examples/*.txt examples/make-examples.py)
for f in "${examples[@]}"; do expected+=("$doc/$f"); done
if [ -f cli/CMakeLists.txt ]; then
  expected+=(./usr/bin/palette-flags-cli
             ./usr/share/man/man1/palette-flags-cli.1.gz
             ./usr/share/bash-completion/completions/palette-flags-cli)
fi
for f in "${expected[@]}"; do
  grep -q " $f\$" <<<"$contents" || { echo "package lacks $f" >&2; exit 1; }
done
echo "Package: $deb"
dpkg-deb -f "$deb" Depends

# Debian's own checks, with every tag shown; an error or a warning fails.
lintian --pedantic --display-info --fail-on error,warning "$deb" 2> >(grep -v 'root privileges' >&2)
echo "lintian: no error or warning."

# No address at a domain the project does not hold: the maintainer is a
# setting, and its default is plainly no address to write to.
maintainer=$(dpkg-deb -f "$deb" Maintainer)
case "$maintainer" in
  *@paletteflags.org*) echo "Maintainer: an invented domain ($maintainer)" >&2; exit 1 ;;
esac

unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$deb" "$unpacked"

# The copyright file in the machine-readable format, with the licence as it
# stands in LICENSE.
copyright="$unpacked/$doc/copyright"
head -n 1 "$copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
  { echo "copyright: not in the machine-readable format" >&2; exit 1; }
grep -qx "Copyright: $(sed -n 's/^Copyright (c) //p' LICENSE)" "$copyright" ||
  { echo "copyright: not the holder named in LICENSE" >&2; exit 1; }
diff <(sed -n '/^License: /,$p' "$copyright" | tail -n +2 | sed 's/^ //') \
     <(sed '1,/^Copyright (c)/d' LICENSE | sed '1{/^$/d}; s/^$/./') >/dev/null ||
  { echo "copyright: the licence text differs from LICENSE" >&2; exit 1; }

# The changelog: gzip -9n (no name, no time, best compression) of a Debian
# changelog whose newest entry is the package's version.
changelog="$unpacked/$doc/changelog.gz"
[ "$(od -An -tx1 -j3 -N6 "$changelog" | tr -d ' \n')" = 000000000002 ] ||
  { echo "changelog.gz: not compressed with gzip -9n" >&2; exit 1; }
gzip -dc "$changelog" >"$unpacked/changelog"
[ "$(dpkg-parsechangelog -l "$unpacked/changelog" -S Maintainer)" = "$maintainer" ] ||
  { echo "changelog: not signed by the package's maintainer" >&2; exit 1; }
if grep -rlI 'paletteflags\.org' "$unpacked"; then
  echo "the package names an address at a domain the project does not have" >&2
  exit 1
fi
[ "$(dpkg-parsechangelog -l "$unpacked/changelog" -S Version)" = "$(dpkg-deb -f "$deb" Version)" ] ||
  { echo "changelog: the newest entry is not the package's version" >&2; exit 1; }

# The examples as they are in the tree.
for f in "${examples[@]}"; do
  cmp -s "$f" "$unpacked/$doc/$f" || { echo "package's $f differs from the tree's" >&2; exit 1; }
done
echo "The package holds the copyright, the changelog and the examples."

# The packaged program starts and keeps running until it is stopped.
set +e
QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$unpacked" timeout 2 "$unpacked/usr/bin/palette-flags" </dev/null 2>/dev/null
status=$?
set -e
[ "$status" -eq 124 ] || { echo "the packaged program did not keep running (exit $status)" >&2; exit 1; }
echo "The packaged program starts."

#!/usr/bin/env bash
# Builds the Windows release in build-windows/: the programs of the windows
# preset (Release, static, stripped), then
#   palette-flags-VERSION-windows-x64.zip  both programs, a README for
#       Windows users, the full README, the licence and the examples;
#   palette-flags-VERSION-setup.exe        the same, installed by NSIS.
# VERSION is the project's, from CMake. Fails when a program asks for a DLL
# that is not Windows' own.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh windows

cmake --preset windows >/dev/null
cmake --build --preset windows -j "$(nproc)" --target palette-flags-win32 palette-flags-cli

out=build-windows
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$out/CMakeCache.txt")
[ -n "$version" ] || { echo "no project version in $out/CMakeCache.txt" >&2; exit 1; }
programs=("$out/app-win32/palette-flags.exe" "$out/cli/palette-flags-cli.exe")

# What every Windows has: a program that needs anything else is not static.
windows_dlls='^(advapi32|comctl32|comdlg32|gdi32|kernel32|msvcrt|ntdll|ole32|shell32|user32|uxtheme)\.dll$'
for program in "${programs[@]}"; do
  dlls=$(x86_64-w64-mingw32-objdump -p "$program" | sed -n 's/^\s*DLL Name: //p' | tr 'A-Z' 'a-z')
  [ -n "$dlls" ] || { echo "$program: no imports read" >&2; exit 1; }
  foreign=$(grep -Ev "$windows_dlls" <<<"$dlls" || true)
  [ -z "$foreign" ] || { echo "$program needs DLLs Windows does not have: $foreign" >&2; exit 1; }
done

# The release's files, as both downloads hold them. Texts get CR LF line
# ends, so that Notepad shows them as written.
stage="$out/release/palette-flags-$version"
rm -rf "$out/release"
mkdir -p "$stage/examples"
crlf() { sed 's/\r$//; s/$/\r/' "$1" >"$2"; }
cp "${programs[@]}" "$stage/"
crlf packaging/windows/README.txt "$stage/README.txt"
crlf README.md "$stage/README.md"
crlf LICENSE "$stage/LICENSE.txt"
# The palettes byte for byte; the batch files are texts.
cp examples/*.pal "$stage/examples/"
for f in examples/*.txt; do crlf "$f" "$stage/$f"; done
cp examples/make-examples.py "$stage/examples/"

zip="$PWD/$out/palette-flags-$version-windows-x64.zip"
rm -f "$zip"
(cd "$out/release" && TZ=UTC zip -q -X -r "$zip" "palette-flags-$version")

# The installer installs the folder's files, and its uninstaller removes
# those and nothing else: both lists are made from the folder.
files=()
while IFS= read -r f; do files+=("${f#./}"); done < <(cd "$stage" && find . -type f | LC_ALL=C sort)
dirs=()
while IFS= read -r d; do dirs+=("${d#./}"); done < <(cd "$stage" && find . -mindepth 1 -type d | LC_ALL=C sort -r)
nsis="$out/release/nsis"
mkdir -p "$nsis"
{
  for d in "${dirs[@]}"; do
    printf 'SetOutPath "$INSTDIR\\%s"\n' "${d//\//\\}"
    for f in "${files[@]}"; do
      [ "$(dirname "$f")" = "$d" ] && printf 'File "%s"\n' "$PWD/$stage/$f"
    done
  done
  printf 'SetOutPath "$INSTDIR"\n'
  for f in "${files[@]}"; do
    [ "$(dirname "$f")" = . ] && printf 'File "%s"\n' "$PWD/$stage/$f"
  done
} >"$nsis/install-files.nsh"
{
  for f in "${files[@]}"; do printf 'Delete "$INSTDIR\\%s"\n' "${f//\//\\}"; done
  for d in "${dirs[@]}"; do printf 'RMDir "$INSTDIR\\%s"\n' "${d//\//\\}"; done
} >"$nsis/uninstall-files.nsh"
cp "$stage/LICENSE.txt" "$nsis/"

publisher=$(sed -n 's/^Copyright (c) [0-9]* //p' LICENSE)
setup="$PWD/$out/palette-flags-$version-setup.exe"
makensis -V2 -INPUTCHARSET UTF8 \
  "-DVERSION=$version" "-DPUBLISHER=$publisher" "-DSTAGE=$PWD/$nsis" \
  "-DICON=$PWD/desktop/org.paletteflags.PaletteFlags.ico" "-DOUTFILE=$setup" \
  packaging/windows/palette-flags.nsi

echo "Zip: $zip"
echo "Installer: $setup"

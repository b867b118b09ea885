#!/usr/bin/env bash
# Builds the Windows release (scripts/package-windows.sh) and checks it under
# Wine, in a fresh Wine prefix of its own (build-windows/release-prefix):
# - the installer, silent, into Program Files and into a folder given with
#   /D=: every file in place, the Start-menu entry, the entry in installed
#   programs; PATH untouched unless asked for, and with /PATH the folder on
#   it; a PATH too long for the installer left as it was;
# - the installed window starts and closes, the installed command line marks
#   a copy of an example with the bytes expected and no other byte changed;
# - the uninstaller, run as installed programs run it, leaves the files and
#   the registry as they were before the install, PATH included, also when
#   PATH gained another entry after the install;
# - the zip's programs, unpacked elsewhere, run from another folder.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/package-windows.sh

out=build-windows
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$out/CMakeCache.txt")
zip="$PWD/$out/palette-flags-$version-windows-x64.zip"
setup="$PWD/$out/palette-flags-$version-setup.exe"
stage="$PWD/$out/release/palette-flags-$version"

# The release holds the programs as built and the palettes byte for byte.
for f in "$out/app-win32/palette-flags.exe" "$out/cli/palette-flags-cli.exe" examples/*.pal; do
  case $f in examples/*) copy="$stage/$f" ;; *) copy="$stage/$(basename "$f")" ;; esac
  cmp -s "$f" "$copy" || { echo "check-windows-release: the release's $(basename "$f") is not $f" >&2; exit 1; }
done

prefix="$PWD/$out/release-prefix"
export WINEPREFIX="$prefix"
# No desktop entries in the home folder for the Start-menu shortcut.
export WINEDLLOVERRIDES='mscoree,mshtml,winemenubuilder.exe='
wineserver=${WINESERVER:-/usr/lib/wine/wineserver64}
"$wineserver" -k 2>/dev/null || true  # one an earlier run left behind
rm -rf "$prefix" "$prefix.lock"
scratch=$(mktemp -d)
trap '"$wineserver" -k 2>/dev/null || true; rm -rf "$scratch"' EXIT

fail() {
  echo "check-windows-release: $*" >&2
  exit 1
}
wine_run="$PWD/cmake/wine-run.sh"
win() { bash "$wine_run" "$prefix" "$@"; }
# An installer or uninstaller that never ends (a box no one answers) fails
# the check in place of hanging it; the prefix's processes end with it.
bounded() { timeout --kill-after=10 300 "$@"; }
# C:\X\Y as this machine names it.
unix_path() {
  local p=${1#C:\\}
  echo "$prefix/drive_c/${p//\\//}"
}
# Z:\... for a name on this machine, as Windows programs are given it.
windows_path() {
  local p
  p=$(realpath -m "$1")
  echo "Z:${p//\//\\}"
}
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\PaletteFlags'
environment_key='HKLM\SYSTEM\CurrentControlSet\Control\Session Manager\Environment'
# The data of a registry value; fails when there is none.
reg_value() {
  local listing
  listing=$(win reg query "$1" /v "$2" 2>/dev/null) || return 1
  sed -n "s/^    $2    REG_[A-Z_]*    //Ip" <<<"$listing"
}
set_path() { win reg add "$environment_key" /v Path /t REG_EXPAND_SZ /d "$1" /f >/dev/null; }

# A registry export without the keys Wine writes afresh for its devices in
# each session (display adapters and monitors, network cards, and the times
# it saw them); an installer has nothing to do there.
without_wine_devices() {
  awk '/^\[/ { skip = $0 ~ /^\[HKEY_LOCAL_MACHINE\\(Hardware|System\\CurrentControlSet\\(Control\\(Class|DeviceClasses|Video)|Enum|Hardware Profiles))(\\|\])/ || $0 ~ /\\NetworkCards(\\|\])/ } !skip'
}
# Every file of the prefix's drive C: and both registry hives, as text. The
# uninstaller runs from a copy it leaves in the user's Temp folder, which is
# not compared.
snapshot() {
  (cd "$prefix/drive_c" && find . ! -path './users/*/Temp/*' | LC_ALL=C sort) >"$scratch/$1.files"
  for hive in HKLM HKCU; do
    win reg export "$hive" "$(windows_path "$scratch/$1.$hive.reg")" /y >/dev/null
    iconv -f UTF-16 -t UTF-8 "$scratch/$1.$hive.reg" | tr -d '\r' | without_wine_devices >"$scratch/$1.$hive"
  done
}
same_as_before() {
  snapshot after
  diff "$scratch/before.files" "$scratch/after.files" >&2 || fail "$1: the files differ from before the install"
  for hive in HKLM HKCU; do
    diff "$scratch/before.$hive" "$scratch/after.$hive" >&2 || fail "$1: $hive differs from before the install"
  done
}

# The marking in the first colour map of COPY is EXPECTED (hex) and every
# other byte is ORIGINAL's.
check_marked() {
  local original=$1 copy=$2 expected=$3 offset marking
  offset=$(grep -abo CMAP "$original" | head -n 1 | cut -d: -f1)
  marking=$(od -An -tx1 -j $((offset + 8)) -N3 "$copy" | tr -d ' \n')
  [ "$marking" = "$expected" ] || fail "$copy: marking $marking, expected $expected"
  [ "$(stat -c %s "$copy")" = "$(stat -c %s "$original")" ] || fail "$copy: its size changed"
  { cmp -l "$original" "$copy" || true; } | awk -v first=$((offset + 9)) -v last=$((offset + 11)) \
    '$1 < first || $1 > last { changed = 1 } END { exit changed }' || fail "$copy: bytes outside the marking changed"
}

# Installs with OPTIONS into FOLDER and checks what it wrote.
install_into() {
  local folder=$1
  shift
  bounded bash "$wine_run" "$prefix" "$setup" /S "$@" || fail "the installer failed or did not end (options $*)"
  local dir
  dir=$(unix_path "$folder")
  [ -d "$dir" ] || fail "nothing installed in $folder"
  diff -r --exclude=uninstall.exe "$stage" "$dir" >&2 || fail "$folder does not hold the release's files"
  [ -f "$dir/uninstall.exe" ] || fail "no uninstaller in $folder"
  [ -f "$prefix/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Palette flags.lnk" ] ||
    fail "no Start-menu entry"
  local name expected
  while IFS='|' read -r name expected; do
    [ "$(reg_value "$uninstall_key" "$name")" = "$expected" ] || fail "installed programs: $name is not $expected"
  done <<EOF
DisplayName|Palette flags
DisplayVersion|$version
Publisher|$(sed -n 's/^Copyright (c) [0-9]* //p' LICENSE)
UninstallString|"$folder\\uninstall.exe"
QuietUninstallString|"$folder\\uninstall.exe" /S
DisplayIcon|$folder\\palette-flags.exe,0
InstallLocation|$folder
EOF
  local size
  size=$(reg_value "$uninstall_key" EstimatedSize)
  [ $((size)) -ge $(($(du -sk "$dir" | cut -f1) / 2)) ] || fail "installed programs: EstimatedSize $size KB is too small"
}

# Uninstalls as installed programs do, with the command it was given, and
# waits for the uninstaller's copy it starts (every process of the prefix).
uninstall() {
  local quiet program
  quiet=$(reg_value "$uninstall_key" QuietUninstallString) || fail "no QuietUninstallString"
  program=$(sed -n 's/^"\(.*\)" \/S$/\1/p' <<<"$quiet")
  bounded bash "$wine_run" "$prefix" "$program" /S || fail "the uninstaller failed or did not end"
  bounded "$wineserver" -w || fail "the uninstaller's copy did not end"
}

win cmd /c exit
x86_64-w64-mingw32-g++-posix -std=c++20 -O2 -Wall -Wextra -Wpedantic -static -municode \
  -o "$scratch/start-and-close-window.exe" packaging/windows/start-and-close-window.cpp
path_before=$(reg_value "$environment_key" Path)
[ -n "$path_before" ] || fail "no PATH in the registry"
# Taken as the uninstall leaves the prefix, every process ended: a running
# session holds volatile keys of Wine's own (the display's) that a new one
# makes afresh.
bounded "$wineserver" -w || fail "Wine's processes did not end"
snapshot before

# By default: under Program Files, PATH as it was.
default_folder='C:\Program Files\Palette flags'
install_into "$default_folder"
[ "$(reg_value "$environment_key" Path)" = "$path_before" ] || fail "PATH changed without /PATH"
uninstall
same_as_before "the default install"
echo "Installed silently into $default_folder, PATH untouched; uninstalled without a trace."

# Into a folder of one's own, with the command line's folder on PATH.
folder='C:\Tools\PaletteFlags'
install_into "$folder" /PATH "/D=$folder"
[ "$(reg_value "$environment_key" Path)" = "$path_before;$folder" ] || fail "$folder is not at the end of PATH"
[ "$(reg_value "$uninstall_key" AddedToPath)" = 0x1 ] || fail "the install did not note that it changed PATH"
win "$scratch/start-and-close-window.exe" "$folder\\palette-flags.exe" "Palette flags" ||
  fail "the installed window did not start and close"
mkdir "$scratch/installed"
cp examples/plain.pal "$scratch/installed/"
(cd "$scratch/installed" &&
  win "$folder\\palette-flags-cli.exe" set --texture --flags specular,replacement --value 300 --no-journal plain.pal) ||
  fail "the installed command line failed"
check_marked examples/plain.pal "$scratch/installed/plain.pal" 5f312c
# Another program adds to PATH after ours: only our entry goes.
set_path "$path_before;$folder;C:\\Other"
uninstall
[ "$(reg_value "$environment_key" Path)" = "$path_before;C:\\Other" ] || fail "the uninstaller did not give PATH back"
set_path "$path_before"
same_as_before "the install with /PATH"
echo "Installed silently into $folder with /PATH; the window and the command line ran; uninstalled without a trace."

# A PATH the installer cannot read whole is left as it was; so are a folder
# it finds there already, empty, and its parent with a file of the user's.
long_path="$path_before;C:\\"
long_path+=$(printf "%$((1010 - ${#long_path}))s" '' | tr ' ' x)  # read whole, but no room for the folder
[ ${#long_path} -eq 1010 ] || fail "the long PATH is ${#long_path} characters"
set_path "$long_path"
mkdir -p "$(unix_path "$folder")"
echo mine >"$(unix_path 'C:\Tools\mine.txt')"
install_into "$folder" /PATH "/D=$folder"
[ "$(reg_value "$environment_key" Path)" = "$long_path" ] || fail "a PATH too long for the installer changed"
uninstall
[ "$(reg_value "$environment_key" Path)" = "$long_path" ] || fail "a PATH too long for the uninstaller changed"
[ -d "$(unix_path "$folder")" ] && [ -z "$(ls -A "$(unix_path "$folder")")" ] ||
  fail "the uninstaller took off the folder it was installed into, or left something there"
[ "$(cat "$(unix_path 'C:\Tools\mine.txt')")" = mine ] || fail "the uninstaller took a file it did not make"
set_path "$path_before"
rm -r "$(unix_path 'C:\Tools')"
same_as_before "the install with a long PATH"
echo "A PATH too long for the installer, a folder there before and a file of the user's stayed as they were."

# The zip: unpacked anywhere, its programs run from any other folder.
mkdir "$scratch/unpacked" "$scratch/elsewhere"
unzip -q "$zip" -d "$scratch/unpacked"
unpacked="$scratch/unpacked/palette-flags-$version"
diff -r "$stage" "$unpacked" >&2 || fail "the zip does not hold the release's files"
for text in README.txt README.md LICENSE.txt examples/texture-batch.txt; do
  ! grep -qv $'\r$' "$unpacked/$text" || fail "$text has lines that do not end in CR LF"
done
cli=$(windows_path "$unpacked/palette-flags-cli.exe")
cd "$scratch/elsewhere"
[ "$(win "$cli" --version)" = "palette-flags-cli $version" ] || fail "the zip's command line gave another version"
cp "$stage/examples/plain.pal" .
win "$cli" set --effect --flags additive,bloom --value 42 plain.pal >/dev/null || fail "the zip's set failed"
check_marked "$stage/examples/plain.pal" plain.pal 2dc02a
cp -r "$unpacked/examples" .
win "$cli" batch examples/texture-batch.txt >/dev/null || fail "the zip's batch of its example failed"
check_marked "$stage/examples/texture-1.pal" examples/texture-1.pal 5f100a
check_marked "$stage/examples/texture-2.pal" examples/texture-2.pal 5f302a
check_marked "$stage/examples/texture-3.pal" examples/texture-3.pal 5f612c
win "$scratch/start-and-close-window.exe" "$(windows_path "$unpacked/palette-flags.exe")" "Palette flags" ||
  fail "the zip's window did not start and close"
cd - >/dev/null
echo "The zip's programs ran from another folder: --version, set, its example batch, the window."

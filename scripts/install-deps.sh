#!/usr/bin/env bash
# Installs the Debian packages one command needs, when missing.
# Usage: scripts/install-deps.sh [--list] [run|test|package|windows|ci]
#   run      build and start the program
#   test     run adds GoogleTest, the desktop file validators and bash-completion
#   package  run adds the Debian packaging tools
#   windows  the cross build for Windows and Wine to test it: MinGW-w64,
#            GoogleTest's sources, the command line's header-only libraries,
#            the desktop file validators that configuring with tests asks for,
#            and NSIS, zip and unzip for the release's installer and zip
#   ci       everything: test, package and windows, clang, libFuzzer and clang-format
# With no set, ci. --list prints the set's packages and installs nothing.
set -euo pipefail

list=false
if [ "${1:-}" = "--list" ]; then
  list=true
  shift
fi
set_name="${1:-ci}"

# Configuring the tree looks up the command line's header-only libraries even
# when only the window is built, so running needs them too.
run=(g++ cmake make pkg-config qt6-base-dev fonts-dejavu-core libcli11-dev nlohmann-json3-dev)
test=("${run[@]}" libgtest-dev libgmock-dev desktop-file-utils appstream bash-completion)
package=("${run[@]}" dpkg-dev file lintian)
windows=(cmake make g++-mingw-w64-x86-64-posix wine64 libgtest-dev libcli11-dev nlohmann-json3-dev desktop-file-utils
  appstream nsis zip unzip)
ci=("${test[@]}" dpkg-dev file lintian clang clang-format libclang-rt-14-dev g++-mingw-w64-x86-64-posix wine64 nsis zip
  unzip)

case "$set_name" in
  run) packages=("${run[@]}") ;;
  test) packages=("${test[@]}") ;;
  package) packages=("${package[@]}") ;;
  windows) packages=("${windows[@]}") ;;
  ci) packages=("${ci[@]}") ;;
  *)
    echo "usage: $0 [--list] [run|test|package|windows|ci]" >&2
    exit 2
    ;;
esac

if $list; then
  printf '%s\n' "${packages[@]}"
  exit 0
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq </dev/null
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" </dev/null

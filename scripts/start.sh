#!/usr/bin/env bash
# Installs what Jorvabel needs (as root), builds it (the web front end included) and starts it on this display.
# Usage: scripts/start.sh [program options]; JORVABEL_BUILD_DIR picks the build folder.
set -euo pipefail
if [[ -z "${DISPLAY:-}" ]] || { command -v xdpyinfo >/dev/null && ! xdpyinfo >/dev/null 2>&1; }; then
  echo "jorvabel needs a graphical display: DISPLAY is not set or cannot be opened" >&2
  exit 1
fi
here="${BASH_SOURCE[0]%/*}"
[[ "$here" = "${BASH_SOURCE[0]}" ]] && here=.
root="$(cd "$here/.." && pwd)"
# As root (a fresh machine), install what building and running needs first
# (nothing is asked of apt when all of it is there).
if ((EUID == 0)); then
  bash "$root/scripts/install-deps.sh"
fi
build="${JORVABEL_BUILD_DIR:-$root/build}"
# A configured tree that builds the real front end is built as it is, with
# the generator it was made with: the build reconfigures itself when a CMake
# file changed. A new tree is made for Ninja where it is installed, whose
# check of a built tree takes a fraction of make's.
cache="$(grep -s -E '^(JORVABEL_WEB_BUILD|CMAKE_GENERATOR|CMAKE_MAKE_PROGRAM):' "$build/CMakeCache.txt" || true)"
if [[ $'\n'"$cache"$'\n' != *$'\nJORVABEL_WEB_BUILD:BOOL=ON\n'* ]]; then
  generator=()
  if [[ ! -e "$build/CMakeCache.txt" ]] && command -v ninja >/dev/null; then generator=(-G Ninja); fi
  cmake -S "$root" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DJORVABEL_WEB_BUILD=ON \
    -DJORVABEL_TEST_HOOKS=OFF >/dev/null
  cache="$(grep -E '^(CMAKE_GENERATOR|CMAKE_MAKE_PROGRAM):' "$build/CMakeCache.txt")"
fi
# Ninja is run itself (what `cmake --build` would run, less its own start).
ninja_program=""
if [[ $'\n'"$cache" =~ $'\n'CMAKE_MAKE_PROGRAM:[A-Z]+=([^$'\n']*) ]]; then ninja_program="${BASH_REMATCH[1]}"; fi
if [[ $'\n'"$cache"$'\n' = *$'\nCMAKE_GENERATOR:INTERNAL=Ninja\n'* && -x "$ninja_program" ]]; then
  "$ninja_program" -C "$build" jorvabel
else
  cmake --build "$build" -j"$(nproc)" --target jorvabel
fi
exec "$build/src/app/jorvabel" "$@"

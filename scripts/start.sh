#!/usr/bin/env bash
# Installs what Jorvabel needs (as root), builds it (the web front end included) and starts it on this display.
# Usage: scripts/start.sh [program options]; JORVABEL_BUILD_DIR picks the build folder.
set -euo pipefail
if [[ -z "${DISPLAY:-}" ]] || { command -v xdpyinfo >/dev/null && ! xdpyinfo >/dev/null 2>&1; }; then
  echo "jorvabel needs a graphical display: DISPLAY is not set or cannot be opened" >&2
  exit 1
fi
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# As root (a fresh machine), install what building and running needs first
# (nothing is asked of apt when all of it is there).
if [[ "$(id -u)" = 0 ]]; then
  bash "$root/scripts/install-deps.sh"
fi
build="${JORVABEL_BUILD_DIR:-$root/build}"
# A configured tree that builds the real front end is built as it is: the
# build reconfigures itself when a CMake file changed.
if ! grep -qs '^JORVABEL_WEB_BUILD:BOOL=ON$' "$build/CMakeCache.txt"; then
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DJORVABEL_WEB_BUILD=ON -DJORVABEL_TEST_HOOKS=OFF >/dev/null
fi
cmake --build "$build" -j"$(nproc)" --target jorvabel
exec "$build/src/app/jorvabel" "$@"

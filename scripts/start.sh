#!/usr/bin/env bash
# Installs what Jorvabel needs (as root), builds it (the web front end included) and starts it on this display.
# Usage: scripts/start.sh [program options]; JORVABEL_BUILD_DIR picks the build folder.
set -euo pipefail
if [[ -z "${DISPLAY:-}" ]] || { command -v xdpyinfo >/dev/null && ! xdpyinfo >/dev/null 2>&1; }; then
  echo "jorvabel needs a graphical display: DISPLAY is not set or cannot be opened" >&2
  exit 1
fi
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# As root (a fresh machine), install what the build needs first, as the
# test command does.
if [[ "$(id -u)" = 0 ]]; then
  bash "$root/scripts/install-deps.sh"
fi
build="${JORVABEL_BUILD_DIR:-$root/build}"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DJORVABEL_WEB_BUILD=ON -DJORVABEL_TEST_HOOKS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target jorvabel
exec "$build/src/app/jorvabel" "$@"

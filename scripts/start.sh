#!/usr/bin/env bash
# Installs what Jorvabel needs, builds everything, and starts what exists.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "$(id -u)" = 0 ]; then
  bash scripts/install-deps.sh
fi

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)"
if [ -f frontend/package-lock.json ]; then
  (cd frontend && npm ci && npm run build)
fi

# The desktop program is not built yet: open (or create and migrate) the
# user's history database with the store tool and show its settings.
data_dir="${XDG_DATA_HOME:-$HOME/.local/share}/com.jorvabel.app"
./build/tools/store-tool open "$data_dir/jorvabel.db"
./build/tools/store-tool settings-get "$data_dir/jorvabel.db" || true

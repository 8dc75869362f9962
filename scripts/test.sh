#!/usr/bin/env bash
# Installs what Jorvabel needs, builds it, and runs every test suite:
# the unit, command-line and front-end suites in a normal build, then the
# unit suites again under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "$(id -u)" = 0 ]; then
  bash scripts/install-deps.sh
fi

jobs=$(nproc)

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs" -E '^frontend_'
# The front-end suites share one build of the pages and one browser, so they run one at a time.
if ctest --test-dir build -N -L frontend | grep -q 'Total Tests: [1-9]'; then
  ctest --test-dir build --output-on-failure -L frontend
fi

cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DJORVABEL_SANITIZE=ON \
  -DJORVABEL_FRONTEND=OFF -DJORVABEL_BENCH=OFF
cmake --build build-sanitize -j"$jobs"
ctest --test-dir build-sanitize --output-on-failure -j"$jobs" -L 'unit|cli'

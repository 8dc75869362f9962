#!/usr/bin/env bash
# Installs what Jorvabel needs, builds it, and runs every test suite: the
# unit, command-line and front-end suites in a normal build, then the unit
# and command-line suites again under AddressSanitizer and
# UndefinedBehaviorSanitizer. Ends with one line counting both runs.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "$(id -u)" = 0 ]; then
  bash scripts/install-deps.sh
fi

jobs=$(nproc)
passed=0
failed=0
status=0

# run_ctest BUILD_DIR [CTEST ARGS...]: runs ctest, adds its counts to the totals.
run_ctest() {
  local dir="$1"
  shift
  local log
  log=$(mktemp)
  ctest --test-dir "$dir" --output-on-failure -j"$jobs" "$@" 2>&1 | tee "$log" || status=1
  local line total bad
  line=$(grep -E 'tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -n 1 || true)
  rm -f "$log"
  if [ -z "$line" ]; then
    status=1
    return
  fi
  bad=$(sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\1/' <<<"$line")
  total=$(sed -E 's/.* failed out of ([0-9]+).*/\1/' <<<"$line")
  passed=$((passed + total - bad))
  failed=$((failed + bad))
}

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$jobs"
run_ctest build

cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DJORVABEL_SANITIZE=ON \
  -DJORVABEL_FRONTEND=OFF -DJORVABEL_BENCH=OFF -DJORVABEL_WEB_BUILD=OFF
cmake --build build-sanitize -j"$jobs"
run_ctest build-sanitize -L 'unit|cli'

echo "total: $passed passed, $failed failed"
if [ "$failed" -ne 0 ]; then status=1; fi
exit "$status"

#!/usr/bin/env bash
# Measures how long the user waits in the panels (ui_latency.py) at each
# history size and prints the Markdown sections to stdout.
#
#   bench/ui_latency/run.sh BUILD [SIZE...]     default sizes: 1000 100000
#
# BUILD is a configured build folder holding jorvabel (with its front end),
# store_bench and the X11 test helpers (`cmake --build BUILD --target
# ui_latency` builds them all). Each size's history is generated once by
# store_bench into BENCH_DIR (default ${TMPDIR:-/tmp}/jorvabel-bench, shared
# with bench/run.sh) and copied for every run. UI_LATENCY_RUNS (default 50)
# runs of each measurement. Needs Xvfb and openbox. Not part of the test suite.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
[ $# -ge 1 ] || { echo "usage: run.sh BUILD [SIZE...]" >&2; exit 2; }
build=$(cd "$1" && pwd)
shift
sizes=("$@")
if [ ${#sizes[@]} -eq 0 ]; then sizes=(1000 100000); fi
for size in "${sizes[@]}"; do
  [[ "$size" =~ ^[1-9][0-9]*$ ]] || { echo "run.sh: not a size: $size" >&2; exit 2; }
done
work=${BENCH_DIR:-${TMPDIR:-/tmp}/jorvabel-bench}
runs=${UI_LATENCY_RUNS:-50}

cmake --build "$build" --target ui_latency >&2
bench="$build/bench/store_bench"
mkdir -p "$work"
generator=$("$bench" generator-version)
for size in "${sizes[@]}"; do
  template="$work/history-$size-g$generator.db"
  if [ ! -f "$template.info" ]; then
    echo "run.sh: generating $size clips into $template" >&2
    "$bench" generate --size "$size" --out "$template" >&2
  fi
  python3 "$here/ui_latency.py" --build "$build" --history "$template" --runs "$runs" \
    --work "$work/ui-latency-$size"
done

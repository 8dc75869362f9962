#!/usr/bin/env bash
# Installs what Jorvabel needs, builds it, and runs every test suite: the
# unit, command-line and front-end suites in a normal build, then the unit
# and command-line suites again and the fuzz targets (libFuzzer) in one clang
# tree under AddressSanitizer and UndefinedBehaviorSanitizer, then the unit
# suites under ThreadSanitizer (the lock, runtime and main-loop code runs on
# several threads). Ends with one line counting all three runs.
set -euo pipefail
cd "$(dirname "$0")/.."

# phase NAME: a line with the time since the start, so a log shows where a
# run spends its minutes.
started=$SECONDS
phase() {
  printf '=== %s (%dm%02ds into the run)\n' "$1" $(((SECONDS - started) / 60)) $(((SECONDS - started) % 60))
}

# wait_status FILE: waits until FILE holds an exit status and answers it
# (FILE is written once a background build ends, whatever its outcome).
wait_status() {
  until [ -s "$1" ]; do sleep 1; done
  return "$(cat "$1")"
}

phase "dependencies"
if [ "$(id -u)" = 0 ]; then
  bash scripts/install-deps.sh --tests
fi

jobs=$(nproc)
passed=0
failed=0
status=0
failed_names=()
failed_output=""

# run_ctest BUILD_DIR [CTEST ARGS...]: runs ctest, adds its counts to the totals.
run_ctest() {
  local dir="$1"
  shift
  local log
  log=$(mktemp)
  ctest --test-dir "$dir" --output-on-failure -j"$jobs" "$@" 2>&1 | tee "$log" || status=1
  local line total bad
  line=$(grep -E 'tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -n 1 || true)
  # ctest lists what failed after its summary; keep the names for the last
  # lines, which are what a reader of a long log sees first.
  local name
  while read -r name; do
    failed_names+=("$dir: $name")
  done < <(sed -n '/The following tests FAILED:/,$p' "$log" | grep -E '^[[:space:]]+[0-9]+ - ' || true)
  # The last lines each failed test printed (--output-on-failure puts them
  # right after its result line), kept for the end of the run too.
  local tails
  tails=$(awk -v build="$dir" '
    /^ *[0-9]+\/[0-9]+ Test +#[0-9]+: / {
      flush()
      # A failed result is marked "***" ("***Failed", "***Exception: ...",
      # "***Timeout", "***Not Run"); a passing test whose name holds
      # "Failed" (FailedMigration...) is no failure.
      if ($0 ~ /\*\*\*(Failed|Exception|Timeout|Not Run)/) { name = $0; n = 0; keep = 1 } else keep = 0
      next
    }
    /^ *Start +[0-9]+: / || /^[0-9]+% tests passed/ { flush(); keep = 0; next }
    keep { lines[n++ % 30] = $0 }
    function flush(   i, from) {
      if (name == "") return
      print "--- last lines of " build ": " name
      from = n > 30 ? n - 30 : 0
      for (i = from; i < n; i++) print lines[i % 30]
      name = ""
    }
    END { flush() }' "$log")
  if [ -n "$tails" ]; then failed_output+="$tails"$'\n'; fi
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

# ccache, where installed, serves a later run's compilations from this one's,
# also from another checkout of the same sources (paths below the source
# folder are hashed relative to it).
launcher=()
if command -v ccache >/dev/null 2>&1; then
  export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi

# Ninja where installed (install-deps.sh --tests brings it): it starts the
# next compilation sooner than make and keeps every core busy. A build folder
# made earlier with another generator keeps its own.
generator=()
if command -v ninja >/dev/null 2>&1; then
  generator=(-G Ninja)
fi
# generator_for DIR: the generator arguments for a build folder.
generator_for() {
  if [ -f "$1/CMakeCache.txt" ] && ! grep -q '^CMAKE_GENERATOR:INTERNAL=Ninja$' "$1/CMakeCache.txt"; then
    return
  fi
  printf '%s\n' "${generator[@]}"
}

# Line tables only (-g1): backtraces keep their file and line, and the
# optimised build compiles about 40% faster than with full debug information.
phase "normal build"
mapfile -t gen < <(generator_for build)
cmake "${gen[@]}" -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DJORVABEL_TEST_HOOKS=ON \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" \
  "${launcher[@]}"
cmake --build build -j"$jobs"

# The two sanitizer trees below are configured now and built while the
# normal tests run: those wait on programs, displays and browsers for much
# of their time, and the compilers take what CPU they leave. The compilers
# run at the idle scheduling class (nice 19 where chrt is missing), so a
# test never waits for them.
idle=(nice -n 19)
if command -v chrt >/dev/null 2>&1 && chrt --idle 0 true 2>/dev/null; then
  idle=(chrt --idle 0)
fi

# AddressSanitizer and UndefinedBehaviorSanitizer (clang 19 on libstdc++), one
# tree for the unit and command-line suites and the fuzz targets (label
# "fuzz"): each target runs over its seeds and then for a bounded time, and
# the line fuzzer drives this tree's jorvabel-headless. Only what these run
# is built here (unit_tests includes store-tool, fuzz_targets
# jorvabel-headless): the desktop program and the Xvfb tests run in the
# normal build, and a two-core machine has no time to compile them twice.
# -O1 with line tables is what fuzzing wants and keeps the suites fast;
# assertions stay on (no NDEBUG). Any finding fails its test. --fresh: a
# build-sanitize left by an earlier GCC configuration is configured anew
# (its cache would keep GCC); objects whose flags did not change stay built.
phase "configure the sanitizer trees"
mapfile -t gen < <(generator_for build-sanitize)
cmake --fresh "${gen[@]}" -S . -B build-sanitize -DCMAKE_C_COMPILER=clang-19 -DCMAKE_CXX_COMPILER=clang++-19 \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1" \
  -DJORVABEL_SANITIZE=ON -DJORVABEL_FUZZ=ON -DJORVABEL_TEST_HOOKS=ON \
  -DJORVABEL_FRONTEND=OFF -DJORVABEL_BENCH=OFF -DJORVABEL_WEB_BUILD=OFF "${launcher[@]}"

# ThreadSanitizer: the unit suites alone (what they need is all it builds);
# a reported race fails the test that met it. -O1 with line tables, as in
# the sanitize tree: a report keeps its files and lines, the tree compiles
# in less time than at -O0 with full debug information and its tests run
# faster; assertions stay on (no NDEBUG).
mapfile -t gen < <(generator_for build-tsan)
cmake "${gen[@]}" -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1" -DJORVABEL_TSAN=ON -DJORVABEL_TEST_HOOKS=ON \
  -DJORVABEL_FRONTEND=OFF -DJORVABEL_BENCH=OFF -DJORVABEL_WEB_BUILD=OFF "${launcher[@]}"

# One background job builds the sanitize tree, then the TSan tree; each
# build's output goes to its own log, printed here once it is done, and its
# exit status to a file of its own. Each job is a process group of its own
# (set -m), so that a run that ends early stops it whole.
work=$(mktemp -d)
background=()
# A run that ends early stops the builds it left, by their process groups.
finish() {
  local pid
  for pid in "${background[@]}"; do
    kill -- "-$pid" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap finish EXIT
# background_build NAME AFTER DIR TARGET...: builds the targets of DIR in
# the background, once the build AFTER (when not empty) has ended; the
# output goes to NAME's log, the exit status to NAME's status file.
background_build() {
  local name="$1" after="$2" dir="$3"
  shift 3
  (
    set +e
    if [ -n "$after" ]; then wait_status "$work/$after.status"; fi
    phase "$name build (beside the tests)"
    "${idle[@]}" cmake --build "$dir" -j"$jobs" --target "$@"
    echo "$?" >"$work/$name.status"
    phase "$name build done"
  ) >"$work/$name.log" 2>&1 </dev/null &
  background+=("$!")
}
set -m
background_build sanitize "" build-sanitize unit_tests fuzz_targets
sanitize_build=${background[-1]}
# After the sanitize tree: both at once would only share the same cores.
background_build tsan sanitize build-tsan unit_tests
tsan_build=${background[-1]}
set +m

phase "normal tests"
run_ctest build

# built NAME PID: waits for the background build NAME (its job PID), prints
# its log; fails the run when the build failed.
built() {
  phase "waiting for the $1 build"
  local code=0
  wait "$2" || code=$?
  local pid left=()
  for pid in "${background[@]}"; do
    if [ "$pid" != "$2" ]; then left+=("$pid"); fi
  done
  background=("${left[@]}")
  cat "$work/$1.log"
  if [ "$code" -ne 0 ] || [ "$(cat "$work/$1.status" 2>/dev/null)" != 0 ]; then
    echo "the $1 build failed" >&2
    exit 1
  fi
}

built sanitize "$sanitize_build"
phase "sanitize tests"
run_ctest build-sanitize -L 'unit|cli|fuzz'

built tsan "$tsan_build"
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1"
phase "tsan tests"
run_ctest build-tsan -L unit
unset TSAN_OPTIONS

phase "end"
printf '%s' "$failed_output"
for name in "${failed_names[@]}"; do
  echo "failed in $name"
done
echo "total: $passed passed, $failed failed"
if [ "$failed" -ne 0 ]; then status=1; fi
exit "$status"

#!/usr/bin/env bash
# run_target.sh TARGET SECONDS WORK SEED_DIR...: runs a libFuzzer target over
# its seeds and then for SECONDS seconds (JORVABEL_FUZZ_SECONDS, when set,
# instead), keeping the new inputs it finds in WORK/corpus and a failing
# input in WORK. Ends with the target's status:
# any finding fails. The last lines are libFuzzer's final counts (executions,
# coverage).
set -euo pipefail
target="$1"
seconds="${JORVABEL_FUZZ_SECONDS:-$2}"
work="$3"
shift 3
mkdir -p "$work/corpus"
seeds=()
for dir in "$@"; do
  if [ -d "$dir" ]; then seeds+=("$dir"); fi
done
cd "$work"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
exec "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
  -print_final_stats=1 -artifact_prefix="$work/" "$work/corpus" "${seeds[@]}"

#!/usr/bin/env bash
# Builds store_bench in Release, measures the history store at each size and
# writes the report (Markdown) to stdout and to docs/benchmarks.md.
#
#   bench/run.sh [SIZE...]        default: 10000 100000 1000000
#
# Each size's history is generated once into BENCH_DIR (default
# ${TMPDIR:-/tmp}/jorvabel-bench) and reused by later runs; every run measures
# on a fresh copy, since the capture measurement adds clips.
# BENCH_SECONDS (per operation and side, default 1), BENCH_CAPTURES (new clips
# per side, default 2000) and BENCH_MIN_RUNS (default 5; 3 from a million
# clips on, where one facets call scans for many seconds) tune the run.
# Not part of the test suite.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${BENCH_BUILD_DIR:-$root/build-bench}
work=${BENCH_DIR:-${TMPDIR:-/tmp}/jorvabel-bench}
seconds=${BENCH_SECONDS:-1}
captures=${BENCH_CAPTURES:-2000}
sizes=("$@")
if [ ${#sizes[@]} -eq 0 ]; then sizes=(10000 100000 1000000); fi
for size in "${sizes[@]}"; do
  [[ "$size" =~ ^[1-9][0-9]*$ ]] || { echo "run.sh: not a size: $size" >&2; exit 2; }
done

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DJORVABEL_FRONTEND=OFF -DJORVABEL_BENCH=ON >&2
cmake --build "$build" --target store_bench -j"$(nproc)" >&2
bench="$build/bench/store_bench"

mkdir -p "$work"
generator=$("$bench" generator-version)
started=$(date +%s)
tsvs=()
sections=""
last=${sizes[${#sizes[@]}-1]}
for size in "${sizes[@]}"; do
  template="$work/history-$size-g$generator.db"
  if [ ! -f "$template.info" ]; then
    echo "run.sh: generating $size clips into $template" >&2
    "$bench" generate --size "$size" --out "$template"
  fi
  copy="$work/measure-$size.db"
  rm -f "$copy" "$copy-wal" "$copy-shm" "$work/measure-$size.db.lock"
  cp "$template" "$copy"
  plans=()
  if [ "$size" = "$last" ]; then plans=(--plans); fi
  min_runs=${BENCH_MIN_RUNS:-$(( size >= 1000000 ? 3 : 5 ))}
  echo "run.sh: measuring $size clips" >&2
  "$bench" measure --db "$copy" --size "$size" --info "$template.info" --seconds "$seconds" \
    --captures "$captures" --min-runs "$min_runs" --tsv "$work/measure-$size.tsv" "${plans[@]}" \
    > "$work/measure-$size.md"
  rm -f "$copy" "$copy-wal" "$copy-shm" "$work/measure-$size.db.lock"
  # A version-4 history made from this one, migrated and aligned by its first
  # open (up to 100,000 clips: beyond, the migration alone takes many minutes).
  if [ "$size" -le 100000 ]; then
    echo "run.sh: migrating a version-4 history of $size clips" >&2
    { echo; "$bench" migrated --from "$template" --schema "$root/tests/data/schema/v4.sql" \
        --out "$work/migrated-$size.db"; } >> "$work/measure-$size.md"
  fi
  tsvs+=("$work/measure-$size.tsv")
  sections+="$(cat "$work/measure-$size.md")"$'\n\n'
done
elapsed=$(( $(date +%s) - started ))

cpu=$(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//')
memory=$(awk '/MemTotal/ {printf "%.1f GiB", $2 / 1048576}' /proc/meminfo)
compiler=$(grep -m1 '^CMAKE_CXX_COMPILER:' "$build/CMakeCache.txt" | cut -d= -f2-)
compiler_version=$("${compiler:-c++}" --version | head -1)

report=$(cat <<MD
# History store benchmarks

Made by \`bench/run.sh ${sizes[*]}\` on $(date -u +%Y-%m-%d) in ${elapsed} s.
Machine: ${cpu}, $(nproc) cores, ${memory} memory; $(uname -sr); ${compiler_version}, Release build; SQLite $("$bench" sqlite-version).

## What is measured

- **ours**: the store's own operation (\`Database::query_history\`, \`history_facets\`, \`clip_page\`,
  \`cleanup_candidate_ids\`, \`Database::open\`, \`HistoryService::capture\`) on the store's connection, with
  its own query plans (src/storage/database/history_plans.cpp) and the indexes they use.
- **bare**: the reference statements, verbatim (the ones the store ran before these plans, and still runs
  where the added indexes or the full-text rowid invariant cannot be relied on), on a second connection to the
  same file, through the sqlite3 C API: prepared, bound, stepped, every column of every row read, nothing
  decoded into records. Both connections keep a 64 MiB page cache (\`PRAGMA cache_size = -65536\`, as
  \`Database::open\` sets it), so the ratio compares the statements, not the caches. The bare statements run
  on the same file, so they may use the added indexes too where SQLite's planner finds them useful.
- **ours / bare**: the store's operation against the reference statements, measured in the same run,
  alternating; **bold** where the store took more than 1.5 times as long. **load** (and "@" in the overview) is
  the machine's 1-minute load average when the operation's runs ended: other sessions build and test on the
  same eight cores, so absolute figures swing with it while the ratios hold.
- Runs alternate ours/bare (and which goes first), after one warm-up each; at least 5 runs (3 from a
  million clips on), more until each side has spent ${seconds} s (at most 400). Figures are medians, with the 95th percentile
  (nearest rank, so the maximum for small run counts).
- Each history is generated by a seeded, deterministic generator (74% text from single words to 16 KB
  documents, code and logs; 12% links; 3% colours; 4% images with a 2 to 192 KB PNG-sized blob; 7% file
  lists; twenty source applications; a year of capture times; about 2% favourites and 8% clips used again
  later) and bulk-loaded with the capture SQL itself in transactions of 10,000 clips (not through
  \`HistoryService\`). Capture is then measured through \`HistoryService::capture\`: ${captures} new clips
  per side, one transaction each, WAL with SQLite's default synchronous setting, so every capture
  waits for a sync of the log. Duplicates met in the stream are captured (refreshed) up to 40 per side
  and timed apart. Five untimed captures per side come first: the first insert after the bulk load merges
  the full-text segments the load left behind, an artefact of the load.
- Searches (count and first page of 10, one \`query_history\` call): "xylophonist" (a rare word), "kumquat"
  (about 1% of clips), "the" (most texts), "ophoni" (part of a word), "zzqqxxnotfound" (no match), "kumquat
  the" (two terms) and "ku" (a term of two letters: LIKE, as the field holds it while a word is typed).
  Facets without a filter and while searching "kumquat". Retention "nothing due" is
  \`cleanup_candidate_ids\` with no limit and a cutoff before every clip, as after each capture with the
  settings "Unlimited" and a retention that has not come due.
- The first open of each (freshly copied) history checks the full-text rowid invariant and creates the added
  indexes; it is timed once, with the time to the first page, and the second open is timed to show it does no
  work for them.
- Other processes on the machine were not stopped (eight sessions build and test on it): the alternation keeps
  the comparison fair, not the absolute figures free of noise. The largest history (6.5 GB) does not stay in
  the page cache under that load, so its figures include reads from disk.

## Overview

Median per operation, and in brackets ours / the reference statements.

$("$bench" overview "${tsvs[@]}")

## How the store answers

- **The full-text rowid invariant.** Each full-text row's rowid is its clip's rowid (and its clip_id the
  clip's id, its text free of NUL). Every writer keeps it: a capture inserts the row with the clip's rowid,
  a refresh and every delete address the row by rowid. \`Database::open\` checks it once on a database it has
  not prepared (counts and a join of the two tables by rowid), rebuilds the full-text table from clips in one
  transaction where it does not hold, and creates the added indexes in that same transaction, last: their
  presence records that the check was made, so later opens do nothing for it. Where it cannot be made (an
  unknown full-text layout, a failing write), the store keeps the reference statements.
- **Searches**: all terms of three or more characters go into one FTS5 MATCH ("a" AND "b"), joined to clips by
  rowid, so the full-text index answers "which clips" without reading its stored text. With no other
  condition the count comes from the full-text index alone. The count of matches then decides the page: fetch
  the matches and sort them (few matches), keep them aside and walk the order index until the page is full
  (many), or walk the order index asking the full-text index about each entry (most clips match). With no
  other condition the matches, while few enough to keep, are read once: their number is the total and the
  order-index walk checks them, so the MATCH runs once instead of twice (a single three-character term, such
  as "the", is counted at once: most clips hold the commonest trigrams).
  Short terms are LIKE over the full-text table's stored row of each clip, looked up by rowid while the order
  index is walked; their count still reads every stored text (a LIKE cannot use the trigram index). No index
  answers that count exactly: the trigram index holds no term shorter than three characters, a term of one or
  two characters at the end of a column (or a column that short) leaves no trigram that begins with it, and the
  trigram index folds case beyond ASCII (the Kelvin sign is a "k" to it, never to LIKE), so candidates found
  through it would still each need their text read and checked. At a million clips reading the text of the
  30,047 clips whose trigrams begin with "ku" alone takes 0.24-0.43 s; the full count about 1.4 s with the file
  in the page cache.
- **Facets**: the type counts read the type index (text as the difference from the table's row count); the
  source list skips through the source index (one recursive statement: one seek per distinct source_id, one
  per distinct name of it, one for each pair's newest use), never stepping over a source's clips; availability
  is one seek per source. While searching, type counts and availability come from one pass over the matches,
  grouped by (type, source).
- **Retention** reads non-favourites from the two partial indexes (by last use, and in the history order).
  With both rules, the clips beyond the limit are listed by the reference statement and the age rule is asked
  only of the newest \`keep\` ones (every other non-favourite is listed already), so no clip is read twice; the
  ids are sorted on keys of their first sixteen bytes.
- **Capture of a duplicate** refreshes the full-text row by rowid (the reference statement scans the whole
  full-text table for the clip_id).
- Added indexes (never a new schema version: the schema checks name only tables and columns):
  idx_clips_source (source_id, source_name, last_used_at), idx_clips_type (content_type),
  idx_clips_unstarred_used (last_used_at) and idx_clips_unstarred_order (sort_at DESC, id DESC) where
  favorited_at IS NULL, idx_clips_starred_order (favorited_at DESC, id DESC) where favorited_at IS NOT NULL.
- The differential test (tests/unit/storage/database/differential_slow_test.cpp) holds every plan to the reference statements, kept
  verbatim in the test, on generated histories: fresh, migrated from versions 4 to 9, after deletes, retention
  and clearing, with a full-text table out of step, and in memory.

## Figures per size

${sections}
MD
)

# The panels' latency and memory sections (bench/ui_latency) are measured
# apart: kept as they stand.
panels=$(sed -n '/^## The panels as the user feels them/,$p' "$root/docs/benchmarks.md" 2>/dev/null || true)
if [ -n "$panels" ]; then report+=$'\n\n'"$panels"; fi
printf '%s\n' "$report"
printf '%s\n' "$report" > "$root/docs/benchmarks.md"

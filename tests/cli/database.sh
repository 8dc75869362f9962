#!/usr/bin/env bash
# The database core from the command line: creating a database with its
# directories and lock file, the lock keeping a second open away, and clip
# capture with de-duplication and all-or-nothing failure.
set -euo pipefail

TOOL="$1"
WORK="$(mktemp -d)"
HOLDER=""
cleanup() {
  if [[ -n "$HOLDER" ]]; then kill "$HOLDER" 2>/dev/null || true; wait "$HOLDER" 2>/dev/null || true; fi
  rm -rf "$WORK"
}
trap cleanup EXIT

source "$(dirname "$0")/lib/assert.bash"
q() { sqlite3 "$1" "$2"; }

# --- open creates the directories, the schema, WAL and the lock file ---------
DB="$WORK/x/a/b/jorvabel.db"
check "open prints ok" "ok" "$("$TOOL" open "$DB")"
check "user_version" "10" "$(q "$DB" 'PRAGMA user_version')"
check "journal_mode" "wal" "$(q "$DB" 'PRAGMA journal_mode')"
check "min_compatible_version" "10" "$(q "$DB" "SELECT value FROM db_meta WHERE key = 'min_compatible_version'")"
check "tables" "clip_flavors clips clips_fts db_meta settings" \
  "$(q "$DB" "SELECT group_concat(name, ' ') FROM (SELECT name FROM sqlite_schema WHERE type = 'table' AND name IN ('clips', 'clip_flavors', 'clips_fts', 'settings', 'db_meta') ORDER BY name)")"
check "indexes" "idx_clips_hash_created idx_clips_order idx_clips_source idx_clips_starred_order idx_clips_type idx_clips_unstarred_order idx_clips_unstarred_used" \
  "$(q "$DB" "SELECT group_concat(name, ' ') FROM (SELECT name FROM sqlite_schema WHERE type = 'index' AND name LIKE 'idx_%' ORDER BY name)")"
check "lock file beside the database" "yes" "$([[ -f "$WORK/x/a/b/jorvabel.db.lock" ]] && echo yes || echo no)"
check "no backup directory for a new file" "no" "$([[ -e "$WORK/x/a/b/jorvabel.backups" ]] && echo yes || echo no)"

# --- a held database refuses a second open until the holder ends ------------
start_holder() {
  : >"$WORK/hold.out"
  "$TOOL" hold "$DB" 30 >"$WORK/hold.out" 2>/dev/null &
  HOLDER=$!
}
start_holder
deadline=$((SECONDS + 30))
status=0
while :; do
  out="$("$TOOL" open "$DB" 2>/dev/null)" && status=0 || status=$?
  [[ "$out" == "DATABASE_IN_USE" ]] && break
  # A probe that caught the lock just as the holder started makes the holder
  # fail (it prints its error and exits); start it again.
  if [[ -s "$WORK/hold.out" ]]; then
    wait "$HOLDER" 2>/dev/null || true
    start_holder
  fi
  if ((SECONDS >= deadline)); then break; fi
done
check "open while held" "DATABASE_IN_USE" "$out"
check "open while held exits 1" "1" "$status"
kill "$HOLDER" 2>/dev/null || true
wait "$HOLDER" 2>/dev/null || true
HOLDER=""
check "open after the holder ended" "ok" "$("$TOOL" open "$DB")"

# --- capturing the same content twice refreshes one clip ---------------------
HELLO_B64="aGVsbG8="  # "hello"
first="$(printf '%s' '{"content_type":"text","preview":"hello","plain_text":"hello",
  "flavors":[{"format":"text/plain","data":"'"$HELLO_B64"'"}],"metadata":{"char_count":5},
  "source_app":{"id":"com.example.editor","name":"Editor"},"captured_at":"2025-01-01T08:00:00+08:00"}' | "$TOOL" capture "$DB")"
second="$(printf '%s' '{"content_type":"text","preview":"hello again","plain_text":"hello",
  "flavors":[{"format":"text/plain","data":"'"$HELLO_B64"'"}],"source_app":null,
  "captured_at":"2025-02-01T00:00:00.5Z"}' | "$TOOL" capture "$DB")"
check "same hash gives the same id" "$first" "$second"
check "one clip row" "1" "$(q "$DB" 'SELECT count(*) FROM clips')"
check "one full-text row" "1" "$(q "$DB" 'SELECT count(*) FROM clips_fts')"
check "refreshed row" "2025-01-01T00:00:00.000000Z|2025-02-01T00:00:00.500000Z|2025-02-01T00:00:00.500000Z|||hello" \
  "$(q "$DB" "SELECT created_at || '|' || last_used_at || '|' || sort_at || '|' || ifnull(source_id, '') || '|' || ifnull(source_name, '') || '|' || preview FROM clips")"
check "full-text source cleared" "NULL" "$(q "$DB" "SELECT ifnull(source_name, 'NULL') FROM clips_fts")"
expected_hash="$(printf 'text/plainhello' | sha256sum | cut -d' ' -f1)"
check "default content hash" "$expected_hash" "$(q "$DB" 'SELECT content_hash FROM clips')"
check "get" \
  '{"clip":{"is_favorite":false,"id":"'"$first"'","content_type":"text","preview":"hello","source_app":null,"created_at":"2025-01-01T00:00:00Z","last_used_at":"2025-02-01T00:00:00.500Z","byte_size":5,"metadata":{"char_count":5},"plain_text":"hello","flavors":[{"format":"text/plain","byte_size":5}]},"flavors":[{"format":"text/plain","data":"'"$HELLO_B64"'"}]}' \
  "$("$TOOL" get "$DB" "$first")"
check "get unknown id" "NOT_FOUND" "$("$TOOL" get "$DB" 01890000-0000-7000-8000-000000000000 2>/dev/null || true)"

# --- a capture that fails inside its transaction stores nothing --------------
FRESH="$WORK/fresh.db"
"$TOOL" open "$FRESH" >/dev/null
out="$(printf '%s' '{"content_type":"text","preview":"twice","plain_text":"twice",
  "flavors":[{"format":"text/plain","data":"dHdpY2U="},{"format":"text/plain","data":"dHdpY2U="}]}' \
  | "$TOOL" capture "$FRESH" 2>/dev/null)" && status=0 || status=$?
check "same format twice" "STORAGE_ERROR/1" "$out/$status"
check "nothing stored" "0 0 0" \
  "$(q "$FRESH" "SELECT (SELECT count(*) FROM clips) || ' ' || (SELECT count(*) FROM clip_flavors) || ' ' || (SELECT count(*) FROM clips_fts)")"
next="$(printf '%s' '{"content_type":"link","preview":"x","plain_text":null,"flavors":[{"format":"text/plain","data":"eA=="}]}' \
  | "$TOOL" capture "$FRESH")"
check "next capture stored" "1 1 1" \
  "$(q "$FRESH" "SELECT (SELECT count(*) FROM clips WHERE id = '$next') || ' ' || (SELECT count(*) FROM clip_flavors) || ' ' || (SELECT count(*) FROM clips_fts)")"

# --- bad input is a validation error -----------------------------------------
for input in 'not json' '{"content_type":"code","preview":"x","flavors":[]}' \
  '{"content_type":"text","preview":"x","flavors":[{"format":"a","data":"***"}]}' \
  '{"content_type":"text","flavors":[]}' '{"content_type":"text","preview":"x","flavors":[],"extra":1}'; do
  out="$(printf '%s' "$input" | "$TOOL" capture "$FRESH" 2>/dev/null)" && status=0 || status=$?
  check "capture refuses: $input" "VALIDATION_ERROR/1" "$out/$status"
done

finish

#!/usr/bin/env bash
# store-tool open on databases of schema versions 4 to 9, each built from its
# SQL fixture with the sqlite3 command-line tool: the database ends at
# version 10 with its clips, and exactly one backup of the old file is left
# beside it, owner-only, in rollback-journal mode, at the old version and
# passing the quick check.
set -uo pipefail

TOOL="$1"
SCHEMAS="$(cd "$(dirname "$0")/../data/schema" && pwd)"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
source "$(dirname "$0")/lib/assert.bash"

q() { sqlite3 -readonly "$1" "$2"; }

uuid_v7='[0-9a-f]{8}-[0-9a-f]{4}-7[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}'

for version in 4 5 6 7 8 9; do
  dir="$tmp/v$version"
  mkdir -p "$dir"
  db="$dir/jorvabel.db"
  sqlite3 "$db" <"$SCHEMAS/v$version.sql"
  # Versions 8 and 9 as the program that wrote them left them: in WAL.
  if ((version >= 8)); then sqlite3 "$db" 'PRAGMA journal_mode = WAL;' >/dev/null; fi
  clips="$(q "$db" 'SELECT count(*) FROM clips')"

  out="$("$TOOL" open "$db" 2>/dev/null)" && status=0 || status=$?
  check "v$version open" "ok/0" "$out/$status"
  check "v$version user_version" "10" "$(q "$db" 'PRAGMA user_version')"
  check "v$version db_meta" "min_compatible_version|10" "$(q "$db" 'SELECT key, value FROM db_meta')"
  check "v$version clips kept" "$clips" "$(q "$db" 'SELECT count(*) FROM clips')"

  names="$(ls -A "$dir/jorvabel.backups" 2>/dev/null)"
  check "v$version one backup" "1" "$(printf '%s' "$names" | grep -c .)"
  if [[ "$names" =~ ^${uuid_v7}-v${version}\.sqlite$ ]]; then
    pass
    backup="$dir/jorvabel.backups/$names"
    check "v$version backup mode" "600" "$(stat -c %a "$backup")"
    check "v$version backup journal mode" "delete" "$(q "$backup" 'PRAGMA journal_mode')"
    check "v$version backup user_version" "$version" "$(q "$backup" 'PRAGMA user_version')"
    check "v$version backup quick_check" "ok" "$(q "$backup" 'PRAGMA quick_check')"
    check "v$version backup clips" "$clips" "$(q "$backup" 'SELECT count(*) FROM clips')"
  else
    fail "$(printf 'v%s backup name: %q' "$version" "$names")"
  fi
done

finish

#!/usr/bin/env bash
# The settings commands of store-tool against a real database file: what the
# first write stores, the time form of an update check, the version check,
# and a stored row that is not JSON.
set -euo pipefail

tool="$1"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

source "$(dirname "$0")/lib/assert.bash"

# The stored settings row of DB, exactly as it stands in the table.
row() { sqlite3 "$1" "SELECT value_json FROM settings WHERE key = 'app'"; }
rows() { sqlite3 "$1" "SELECT count(*) FROM settings"; }

default_en='{"retention_days":30,"history_limit":500,"move_used_to_top":true,"restore_browse_position":false,"preserve_search_conditions":false,"trim_whitespace":false,"file_preview_enabled":false,"launch_at_login":false,"hotkey":"Control+Command+C","theme":"system","language":"en","tray_click_action":"recent","check_updates":true,"last_update_check":null,"skipped_update_version":null}'
default_system="${default_en/\"language\":\"en\"/\"language\":\"system\"}"

# A fresh database: reading gives the default record and stores nothing; the
# first write stores the default record with its change.
db="$tmp/fresh/jorvabel.db"
expect "settings-get on a fresh database" 0 "$default_system" -- "$tool" settings-get "$db"
[[ "$(rows "$db")" == 0 ]] || fail "settings-get wrote a row"
expect "settings-set-language en" 0 en -- "$tool" settings-set-language "$db" en
[[ "$(row "$db")" == "$default_en" ]] || fail "stored row after set-language: $(row "$db")"
expect "settings-set-language with an unknown tag" 1 VALIDATION_ERROR -- "$tool" settings-set-language "$db" zh-cn
[[ "$(row "$db")" == "$default_en" ]] || fail "unknown language changed the row"

# An update check stores RFC 3339 UTC with "+00:00" (never "Z"), and prints
# exactly what it stored.
printed="$("$tool" settings-record-check "$db")"
stored="$(sqlite3 "$db" "SELECT json_extract(value_json, '$.last_update_check') FROM settings WHERE key = 'app'")"
[[ "$printed" == "$stored" ]] || fail "record-check printed $printed but stored $stored"
[[ "$stored" =~ ^[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}(\.([0-9]{3}|[0-9]{6}|[0-9]{9}))?\+00:00$ ]] \
  || fail "last_update_check not in the +00:00 form: $stored"

# Versions to skip: at most 80 bytes.
expect "skip an 80-byte version" 0 ok -- "$tool" settings-skip "$db" "$(printf '1%.0s' {1..80})"
before="$(row "$db")"
expect "skip an 81-byte version" 1 VALIDATION_ERROR -- "$tool" settings-skip "$db" "$(printf '1%.0s' {1..81})"
[[ "$(row "$db")" == "$before" ]] || fail "a refused version changed the row"

# A row that is not JSON: reads and writes fail with STORAGE_ERROR and the
# text stays exactly as it was (it is never replaced by defaults).
sqlite3 "$db" "UPDATE settings SET value_json = '{not json' WHERE key = 'app'"
expect "settings-get on an unreadable row" 1 STORAGE_ERROR -- "$tool" settings-get "$db"
expect "settings-set-language on an unreadable row" 1 STORAGE_ERROR -- "$tool" settings-set-language "$db" en
[[ "$(row "$db")" == '{not json' ]] || fail "unreadable row changed to: $(row "$db")"

finish

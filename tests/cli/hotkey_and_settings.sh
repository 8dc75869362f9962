#!/usr/bin/env bash
# store-tool hotkey and settings-normalize: exact output and exit status.
set -euo pipefail

tool="$1"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

source "$(dirname "$0")/lib/assert.bash"

# Feeds $1 on standard input to settings-normalize.
normalize() { printf '%s' "$1" | "$tool" settings-normalize; }

while IFS='|' read -r chord want; do
  if [[ "$want" == ok ]]; then status=0; else status=1; fi
  expect "hotkey '$chord'" "$status" "$want" -- "$tool" hotkey "$chord"
done <<'CASES'
Control+Command+C|ok
Control+c|ok
C|ok
Command|HOTKEY_MISSING_MODIFIER
Ctrl+C|HOTKEY_DUPLICATE_MODIFIER
Control+F13|HOTKEY_UNSUPPORTED_KEY
 Control+C|HOTKEY_INVALID_FORMAT
CASES

expect "settings-normalize orders keys and writes enum object as text" 0 \
  '{"retention_days":30,"history_limit":500,"move_used_to_top":true,"restore_browse_position":false,"preserve_search_conditions":false,"trim_whitespace":false,"file_preview_enabled":false,"launch_at_login":false,"hotkey":"x","theme":"dark","language":"en","tray_click_action":"recent","check_updates":true,"last_update_check":null,"skipped_update_version":null,"alpha":{"a":2,"b":1},"zeta":1}' \
  -- normalize '{"launch_at_login":false,"hotkey":"x","theme":{"dark":null},"language":"en","check_updates":true,"zeta":1,"alpha":{"b":1,"a":2}}'

base='"launch_at_login":false,"theme":"dark","language":"en","check_updates":true'
while IFS='|' read -r name record; do
  expect "settings-normalize refuses $name" 1 STORAGE_ERROR -- normalize "$record"
done <<CASES
repeated hotkey|{$base,"hotkey":"x","hotkey":"y"}
fractional history_limit|{$base,"hotkey":"x","history_limit":500.0}
capitalised theme|{"launch_at_login":false,"hotkey":"x","theme":"Dark","language":"en","check_updates":true}
empty object|{}
CASES

finish

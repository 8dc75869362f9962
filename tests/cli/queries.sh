#!/usr/bin/env bash
# store-tool query, facets, clip-page and candidates over a database of 25
# clips captured through store-tool capture: exact output and exit status.
set -euo pipefail

tool="$1"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
db="$tmp/data/jorvabel.db"

source "$(dirname "$0")/lib/assert.bash"

# Clip i (1..25): text "clip i", captured at 10:<i>:00.5 UTC, so clip 25 is
# the newest. Odd clips come from an editor, even ones from a browser; every
# fifth is a link.
ids=()
summaries=()
for i in $(seq 1 25); do
  text="clip $i"
  minute=$(printf '%02d' "$i")
  if ((i % 2)); then source='{"id":"com.example.editor","name":"Editor"}'; else source='{"id":"org.example.browser","name":"Browser"}'; fi
  if ((i % 5)); then type=text; else type=link; fi
  data=$(printf '%s' "$text" | base64)
  clip=$(printf '{"content_type":"%s","preview":"%s","plain_text":"%s","flavors":[{"format":"text/plain","data":"%s"}],"metadata":{"char_count":%d},"source_app":%s,"captured_at":"2026-01-01T10:%s:00.5Z"}' \
    "$type" "$text" "$text" "$data" "${#text}" "$source" "$minute")
  id=$(printf '%s' "$clip" | "$tool" capture "$db")
  ids[i]="$id"
  # The model's ClipSummary form: times on the wire with three fraction
  # digits on a whole millisecond.
  summaries[i]=$(printf '{"is_favorite":false,"id":"%s","content_type":"%s","preview":"%s","source_app":%s,"created_at":"2026-01-01T10:%s:00.500Z","last_used_at":"2026-01-01T10:%s:00.500Z","byte_size":%d,"metadata":{"char_count":%d}}' \
    "$id" "$type" "$text" "$source" "$minute" "$minute" "${#text}" "${#text}")
done

# items FROM TO: the summaries of clips FROM down to TO, comma-separated.
items() {
  local out="" i
  for ((i = $1; i >= $2; i--)); do out+="${out:+,}${summaries[i]}"; done
  printf '%s' "$out"
}

page1="{\"items\":[$(items 25 16)],\"page\":1,\"page_size\":10,\"total\":25,\"total_pages\":3}"
page2="{\"items\":[$(items 15 6)],\"page\":2,\"page_size\":10,\"total\":25,\"total_pages\":3}"
expect "first page of ten" 0 "$page1" -- "$tool" query "$db" '{"page_size":10}'
expect "positional array form" 0 "$page2" -- "$tool" query "$db" '[false,"",2,10]'
expect "page beyond the last" 0 '{"items":[],"page":4,"page_size":10,"total":25,"total_pages":3}' -- \
  "$tool" query "$db" '{"page":4}'
expect "search, type and source filters" 0 "{\"items\":[$(items 15 15)],\"page\":1,\"page_size\":10,\"total\":1,\"total_pages\":1}" -- \
  "$tool" query "$db" '{"query":"clip 1","content_type":"link","source_id":"com.example.editor"}'

long=$(printf 'a%.0s' $(seq 1 257))
expect "page 0" 1 VALIDATION_ERROR -- "$tool" query "$db" '{"page":0}'
expect "page_size 101" 1 VALIDATION_ERROR -- "$tool" query "$db" '{"page_size":101}'
expect "query of 257 characters" 1 VALIDATION_ERROR -- "$tool" query "$db" "{\"query\":\"$long\"}"
expect "query of 256 characters" 0 '{"items":[],"page":1,"page_size":10,"total":0,"total_pages":0}' -- \
  "$tool" query "$db" "{\"query\":\"${long:1}\"}"
expect "unreadable query argument" 1 VALIDATION_ERROR -- "$tool" query "$db" '{"page":null}'

expect "facets with a type filter" 0 \
  '{"type_total":8,"type_counts":{"link":2,"text":6},"sources":[{"id":"com.example.editor","name":"Editor","available":true},{"id":"org.example.browser","name":"Browser","available":true}]}' -- \
  "$tool" facets "$db" '{"content_type":"link","query":"clip 2"}'
expect "facets narrowed by source" 0 \
  '{"type_total":13,"type_counts":{"link":3,"text":10},"sources":[{"id":"org.example.browser","name":"Browser","available":false}]}' -- \
  "$tool" facets "$db" '{"source_id":"com.example.editor","content_type":"color"}' ' BROW '

expect "clip-page of the eleventh-newest" 0 2 -- "$tool" clip-page "$db" "${ids[15]}" 10
expect "clip-page of the newest" 0 1 -- "$tool" clip-page "$db" "${ids[25]}" 10
expect "clip-page of an unknown id" 1 NOT_FOUND -- "$tool" clip-page "$db" 0190a1b2-0000-7000-8000-000000000000 10
expect "clip-page size 0" 1 VALIDATION_ERROR -- "$tool" clip-page "$db" "${ids[25]}" 0

sorted_oldest=$(printf '%s\n' "${ids[1]}" "${ids[2]}" "${ids[3]}" | sort | sed 's/.*/"&"/' | paste -sd, -)
expect "candidates without cutoff or limit" 0 '[]' -- "$tool" candidates "$db" - -
expect "candidates beyond the newest 22" 0 "[$sorted_oldest]" -- "$tool" candidates "$db" - 22
expect "candidates older than 10:04" 0 "[$sorted_oldest]" -- "$tool" candidates "$db" 2026-01-01T10:04:00Z -
expect "candidates by both, each once" 0 "[$sorted_oldest]" -- "$tool" candidates "$db" 2026-01-01T10:03:00Z 22
expect "candidates with a bad cutoff" 1 VALIDATION_ERROR -- "$tool" candidates "$db" yesterday -

finish

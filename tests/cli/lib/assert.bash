# Checks shared by the store-tool command-line scripts. Source it after
# `set -euo pipefail` (or `set -uo pipefail`) with `tmp` naming a scratch
# directory the script owns; end the script with `finish`, whose exit status
# fails the test when any check failed.

passes=0
failures=0

# pass: counts a check the script decided on itself.
pass() { passes=$((passes + 1)); }

# fail MESSAGE: counts a failed check and says which.
fail() {
  printf 'FAIL %s\n' "$1" >&2
  failures=$((failures + 1))
}

# check NAME WANT GOT: GOT must be exactly WANT.
check() {
  local name="$1" want="$2" got="$3"
  if [[ "$got" == "$want" ]]; then
    pass
  else
    fail "$(printf '%s: got %q, want %q' "$name" "$got" "$want")"
  fi
}

# expect NAME WANT_STATUS WANT_LINE -- COMMAND...
# COMMAND must exit with WANT_STATUS, its standard output being exactly
# WANT_LINE and one newline (standard error is not looked at).
expect() {
  local name="$1" want_status="$2" want_out="$3"
  shift 4
  local status=0
  "$@" >"$tmp/out" 2>/dev/null || status=$?
  printf '%s\n' "$want_out" >"$tmp/want"
  if [[ "$status" == "$want_status" ]] && cmp -s "$tmp/out" "$tmp/want"; then
    pass
  else
    fail "$(printf '%s: status %s (want %s), stdout %q (want %q)' \
      "$name" "$status" "$want_status" "$(cat "$tmp/out")" "$want_out")"
  fi
}

# finish: prints the tally; non-zero when any check failed.
finish() {
  echo "$passes passed, $failures failed"
  ((failures == 0))
}

#!/usr/bin/env bash
# Xvfb for the X11 tests, on a display number it picks itself (-displayfd).
#   xvfb.sh start STATE [ARG...]   start it (ARGs go to Xvfb); STATE records its display and process id
#   xvfb.sh stop STATE    stop that process by its id
#   xvfb.sh run STATE CMD...   run CMD with DISPLAY set from STATE
# Fails (never skips) when Xvfb cannot be started.
set -euo pipefail
action=$1 state=$2
shift 2
case "$action" in
  start)
    command -v Xvfb >/dev/null || { echo "Xvfb is not installed" >&2; exit 1; }
    rm -f "$state"
    fifo=$(mktemp -u) && mkfifo "$fifo"
    Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp "$@" 3>"$fifo" >/dev/null 2>&1 &
    pid=$!
    display=""
    if ! read -r -t 10 display <"$fifo" || [ -z "$display" ]; then
      kill "$pid" 2>/dev/null || true
      rm -f "$fifo"
      echo "Xvfb did not start" >&2
      exit 1
    fi
    rm -f "$fifo"
    printf '%s %s\n' "$display" "$pid" >"$state"
    echo "Xvfb :$display (pid $pid)"
    ;;
  stop)
    [ -f "$state" ] || exit 0
    read -r _ pid <"$state"
    kill "$pid" 2>/dev/null || true
    rm -f "$state"
    ;;
  run)
    [ -f "$state" ] || { echo "no Xvfb running (fixture setup failed)" >&2; exit 1; }
    read -r display _ <"$state"
    DISPLAY=":$display" exec "$@"
    ;;
  *) echo "usage: xvfb.sh start|stop|run STATE [CMD...]" >&2; exit 2 ;;
esac

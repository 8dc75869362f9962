#!/usr/bin/env bash
# The desktop of the end-to-end journeys: Xvfb (through ../x11/xvfb.sh, on a
# display it picks itself) with openbox on it, so focus and the active
# window behave as on a user's desktop.
#   desktop.sh start STATE        start both; STATE records the display and both process ids
#   desktop.sh stop STATE         stop both by process id
#   desktop.sh run STATE CMD...   run CMD with DISPLAY set from STATE
# Fails (never skips) when either cannot start.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
xvfb="$here/../x11/xvfb.sh"
action=$1 state=$2
shift 2
case "$action" in
  start)
    command -v openbox >/dev/null || { echo "openbox is not installed" >&2; exit 1; }
    bash "$xvfb" start "$state"
    read -r display _ <"$state"
    DISPLAY=":$display" openbox --sm-disable >/dev/null 2>&1 &
    echo "$!" >"$state.wm"
    # openbox is up once it names its check window on the root window.
    deadline=$((SECONDS + 15))
    until DISPLAY=":$display" xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
      if [ "$SECONDS" -ge "$deadline" ] || ! kill -0 "$(cat "$state.wm")" 2>/dev/null; then
        echo "openbox did not start on :$display" >&2
        kill "$(cat "$state.wm")" 2>/dev/null || true
        bash "$xvfb" stop "$state"
        exit 1
      fi
      sleep 0.05
    done
    echo "openbox on :$display (pid $(cat "$state.wm"))"
    ;;
  stop)
    if [ -f "$state.wm" ]; then
      kill "$(cat "$state.wm")" 2>/dev/null || true
      rm -f "$state.wm"
    fi
    bash "$xvfb" stop "$state"
    ;;
  run)
    exec bash "$xvfb" run "$state" "$@"
    ;;
  *) echo "usage: desktop.sh start|stop|run STATE [CMD...]" >&2; exit 2 ;;
esac

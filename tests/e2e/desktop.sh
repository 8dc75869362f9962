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
    # -noreset: the display's first client (the check below) leaving would
    # reset the server, and openbox connecting meanwhile fails to open it.
    bash "$xvfb" start "$state" -noreset
    read -r display _ <"$state"
    # openbox starts once a client gets an answer on the display: one started
    # right as Xvfb named it was seen failing to open it while other X servers
    # were starting.
    deadline=$((SECONDS + 30))
    until DISPLAY=":$display" xprop -root >/dev/null 2>&1; do
      if [ "$SECONDS" -ge "$deadline" ]; then
        echo "display :$display does not answer" >&2
        bash "$xvfb" stop "$state"
        exit 1
      fi
      sleep 0.05
    done
    # openbox writes its messages to a log under its HOME, not to its standard
    # error, and truncates that log as it starts: folders of its own keep its
    # words apart from another's (the other desktops, the X11 tests).
    home="$state.home"
    rm -rf "$home"
    mkdir -p "$home/home" "$home/config" "$home/cache" "$home/data" "$home/state" "$home/run"
    chmod 700 "$home/run"
    DISPLAY=":$display" HOME="$home/home" XDG_CONFIG_HOME="$home/config" XDG_CACHE_HOME="$home/cache" \
      XDG_DATA_HOME="$home/data" XDG_STATE_HOME="$home/state" XDG_RUNTIME_DIR="$home/run" \
      openbox --sm-disable >/dev/null 2>&1 &
    echo "$!" >"$state.wm"
    # openbox is up once it names its check window on the root window.
    deadline=$((SECONDS + 30))
    until DISPLAY=":$display" xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
      if [ "$SECONDS" -ge "$deadline" ] || ! kill -0 "$(cat "$state.wm")" 2>/dev/null; then
        echo "openbox did not start on :$display" >&2
        cat "$home/cache/openbox/openbox.log" >&2 2>/dev/null || true
        kill "$(cat "$state.wm")" 2>/dev/null || true
        rm -f "$state.wm"
        rm -rf "$home"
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
    rm -rf "$state.home"
    bash "$xvfb" stop "$state"
    ;;
  run)
    exec bash "$xvfb" run "$state" "$@"
    ;;
  *) echo "usage: desktop.sh start|stop|run STATE [CMD...]" >&2; exit 2 ;;
esac

#!/bin/sh
# Runs a command on the current X display under the openbox window manager:
# starts it, waits until it has taken the display, runs the command with
# BRELO_WINDOW_MANAGER=openbox and ends the window manager again. The
# command's exit code is returned; 1 when the window manager did not start.
#   with-openbox.sh <command> [<argument>...]
# openbox has taken the display once its check window is named on the root
# window (_NET_SUPPORTING_WM_CHECK) and that window says it is openbox's.
# A busy machine may take a while: the wait ends as soon as it has, and
# SCREEN_CEILING (seconds, 30 unless set, as for every wait of the screen
# tests) is only the generous ceiling; a window manager that ended before
# then is started again.
set -u
if ! command -v openbox >/dev/null 2>&1; then
    echo "openbox is not installed" >&2
    exit 1
fi
log=$(mktemp)
wm=""
trap '[ -n "$wm" ] && kill "$wm" 2>/dev/null; rm -f "$log"' EXIT

wm_ready() {
    check=$(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null) || return 1
    case "$check" in *"window id # "*) ;; *) return 1 ;; esac
    xprop -id "${check##*# }" _NET_WM_NAME 2>/dev/null | grep -q '"Openbox"'
}
wm_start() {
    openbox --sm-disable >>"$log" 2>&1 &
    wm=$!
}

wm_start
ceiling=${SCREEN_CEILING:-30}
end=$(($(date +%s) + ceiling))
until wm_ready; do
    if [ "$(date +%s)" -ge "$end" ]; then
        echo "openbox did not take the display within $ceiling s; its output:" >&2
        cat "$log" >&2
        exit 1
    fi
    if ! kill -0 "$wm" 2>/dev/null; then
        wait "$wm"
        echo "openbox ended (status $?) before it took the display; started again" >&2
        wm_start
    fi
    sleep 0.1
done
BRELO_WINDOW_MANAGER=openbox "$@"
rc=$?
kill "$wm" 2>/dev/null
wait "$wm" 2>/dev/null
wm=""
exit $rc

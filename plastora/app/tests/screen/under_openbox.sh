#!/bin/sh
# Runs a command on the current X display with openbox as its window
# manager: starts openbox, waits until it manages the screen, runs the
# command and ends openbox again. The command's exit code is the result.
set -u
if ! command -v openbox >/dev/null 2>&1; then
  echo "openbox is not installed" >&2
  exit 1
fi
openbox --sm-disable >/dev/null 2>&1 &
wm=$!
# The window manager announces itself on the root window; a busy machine
# may take a while (up to 30 s).
up=""
end=$(($(date +%s) + 30))
while [ "$(date +%s)" -lt "$end" ]; do
  if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then up=1; break; fi
  sleep 0.05
done
if [ -z "$up" ]; then
  echo "openbox did not start" >&2
  kill "$wm" 2>/dev/null
  exit 1
fi
BRELO_WINDOW_MANAGER=openbox "$@"
rc=$?
kill "$wm" 2>/dev/null
wait "$wm" 2>/dev/null
exit $rc

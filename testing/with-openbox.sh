#!/bin/sh
# Runs a command on the current X display under the openbox window manager:
# starts it, waits until it has taken the display, runs the command and ends
# the window manager again. The command's exit code is returned.
openbox --sm-disable >/dev/null 2>&1 &
wm=$!
# A busy machine may take a while: up to 30 s.
end=$(($(date +%s) + 30))
while [ "$(date +%s)" -lt "$end" ]; do
    if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then break; fi
    sleep 0.1
done
"$@"
rc=$?
kill "$wm" 2>/dev/null
wait "$wm" 2>/dev/null
exit $rc

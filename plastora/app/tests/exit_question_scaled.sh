#!/usr/bin/env bash
# The exit question at a scale factor of 1.5, as the screen shows it: the
# built program on a copy of the demo project, driven with xdotool, one
# change made to the design, then File > Exit. The question box, read by
# import -window root from this process, must be drawn (neither black nor
# blank) and lie on the screen; Cancel (Escape) keeps the program running.
# What the answers do is the business of exit_under_xvfb.sh.
#   exit_question_scaled.sh <program folder> <source folder> <artifacts folder>
# Runs under xvfb-run (DISPLAY set) on a 1280x1024 screen with
# QT_SCALE_FACTOR=1.5: the places below are those of that screen and scale.
set -u
. "$(dirname "$0")/first_start_env.sh" "$1" "$2" "$3"

(cd "$WORK" && exec "$BIN/Plastora" "$DEMO/Demo.cbp" >> "$WORK/out.log" 2>&1) &
PID=$!
FRAME=$(wait_window 'Demo.cbp - ' 120) || { fail "the frame did not appear"; exit "$FAILS"; }
sleep 2
# The name field moved three steps.
xdotool mousemove 440 545 click 1
sleep 0.5
xdotool key Right Right Right
sleep 0.5
xdotool mousemove 50 20 click 1   # File
sleep 1.5
xdotool mousemove 50 794 click 1  # Exit
if wait_windows Plastora 2; then
    sleep 1
    QUESTION=$(xdotool search --onlyvisible --class Plastora 2>/dev/null | while read -r w; do
        case "$(window_rect "$w")" in 1x1+*|3x3+*|"") continue ;; esac
        [ "$w" != "$FRAME" ] && echo "$w"; done | head -1)
    check_window "$QUESTION" "$ART/exit_question_scaled.png"
    xdotool key Escape
    sleep 1
    kill -0 "$PID" 2>/dev/null || fail "Cancel at the exit question ended the program"
else
    import -window root "$ART/exit_question_scaled_missing.png"
    fail "no exit question on the screen"
fi

[ "$FAILS" -eq 0 ] && echo "all passed"
exit "$FAILS"

#!/usr/bin/env bash
# Questions of the message-box service on a real X display, asked from a
# modal dialog and answered from outside with xdotool as a user answers
# them (run it plainly and under testing/with-openbox.sh):
#  - each box shows, drawn on the screen, and waits: nothing is answered
#    before a key or a click;
#  - Escape on OK/Cancel answers Cancel, Enter on Yes/No its default Yes;
#  - a box ended by the program, not by the user, answers No.
#   box_answers.sh <probe program> <source folder> <artifacts folder>
set -u
. "$2/testing/screen.sh"
screen_test_begin "$@"
PROBE=$BIN
LOG=$WORK/probe.log
"$PROBE" > "$LOG" 2>"$WORK/err.log" &
PID=$!
PIDS="$PIDS $PID"

placed() { grep -q '^place quit' "$LOG"; }
wait_for placed && DIALOG=$(wait_window '^Probe Dialog$') ||
    { fail "the probe's dialog did not come up"; cat "$WORK/err.log"; exit 1; }
# Where the button <name> is on the screen now: the dialog's place as the X
# server has it (a window manager may move it at any time after it shows)
# and the button's place in it.
at() {
    local r x y
    r=$(window_rect "$DIALOG")
    x=${r#*+}; y=${x#*+}; x=${x%+*}
    read -r dx dy <<< "$(grep "^place $1 " "$LOG" | tail -1 | cut -d' ' -f3-4)"
    echo "$((x + dx)) $((y + dy))"
}
answers() { grep -c '^answer' "$LOG"; }
last_answer() { grep '^answer' "$LOG" | tail -1 | cut -d' ' -f2; }
answered() { [ "$(answers)" -ge "$1" ]; }
wait_answers() { wait_for answered "$1"; }  # <count>
box_gone() { [ -z "$(window_id '^Question$')" ]; }
# <button> <picture> <key or "none"> <expected answer id> <answers so far>
ask() {
    local button=$1 picture=$2 key=$3 want=$4 before=$5 box
    # The box of the last question is gone before the next button is clicked.
    wait_for box_gone || true
    read -r x y <<< "$(at "$button")"
    xdotool mousemove "$x" "$y" click 1
    if [ "$key" = none ]; then
        wait_answers $((before + 1)) || { fail "$button: the ended box gave no answer"; return; }
    else
        box=$(wait_window '^Question$') || { fail "$button: no box came up"; return; }
        check_window "$box" "$ART/$picture"
        # The box waits for its answer.
        sleep 1
        [ "$(answers)" -eq "$before" ] || fail "$button: the box answered $(last_answer) by itself"
        xdotool windowfocus "$box" 2>/dev/null
        xdotool key "$key"
        wait_answers $((before + 1)) || { fail "$button: $key gave no answer"; return; }
    fi
    [ "$(last_answer)" = "$want" ] || fail "$button: answered $(last_answer), not $want"
}

ask okcancel box_okcancel.png Escape 2 0
ask yesno box_yesno.png Return 6 1
ask ended unused.png none 7 2

read -r x y <<< "$(at quit)"
xdotool mousemove "$x" "$y" click 1
probe_ended() { ! kill -0 "$PID" 2>/dev/null; }
wait_for probe_ended || fail "the probe did not end"
[ "$FAILS" -eq 0 ] && echo "all passed"
exit "$FAILS"

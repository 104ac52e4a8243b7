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

for _ in $(seq 1 80); do grep -q '^button quit' "$LOG" && break; sleep 0.25; done
grep -q '^button quit' "$LOG" || { fail "the probe's dialog did not come up"; cat "$WORK/err.log"; exit 1; }
at() { grep "^button $1 " "$LOG" | tail -1 | cut -d' ' -f3-4; }
answers() { grep -c '^answer' "$LOG"; }
last_answer() { grep '^answer' "$LOG" | tail -1 | cut -d' ' -f2; }
wait_answers() {  # <count>
    for _ in $(seq 1 40); do [ "$(answers)" -ge "$1" ] && return 0; sleep 0.25; done
    return 1
}

# <button> <picture> <key or "none"> <expected answer id> <answers so far>
ask() {
    local button=$1 picture=$2 key=$3 want=$4 before=$5 box
    read -r x y <<< "$(at "$button")"
    xdotool mousemove "$x" "$y" click 1
    if [ "$key" = none ]; then
        wait_answers $((before + 1)) || { fail "$button: the ended box gave no answer"; return; }
    else
        box=$(wait_window '^Question$' 40) || { fail "$button: no box came up"; return; }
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
for _ in $(seq 1 40); do kill -0 "$PID" 2>/dev/null || break; sleep 0.25; done
kill -0 "$PID" 2>/dev/null && fail "the probe did not end"
[ "$FAILS" -eq 0 ] && echo "all passed"
exit "$FAILS"

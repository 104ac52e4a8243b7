# Sourced by the tests that drive the built program on a virtual display:
# a work folder of their own (removed at the end, with the program they
# started as PID), a fresh home and settings root with the demo copy and
# the virtual printers exactly as run.sh's first start writes them, and the
# screen helpers of testing/screen.sh.
#   . first_start_env.sh <program folder> <source folder> <artifacts folder>
. "$2/testing/screen.sh"
screen_test_begin "$1" "$2" "$3"
PID=
trap '[ -n "$PID" ] && kill "$PID" 2>/dev/null; for p in $PIDS; do kill "$p" 2>/dev/null; done; rm -rf "$WORK"' EXIT
export XDG_CONFIG_HOME=$WORK/home/.config
DEMO=$HOME/Documents/Brelo/Demo
first_start
[ -f "$DEMO/Demo.cbp" ] && grep -q '^\[Printer1\]' "$BRELO_ROOT/printers.ini" ||
  { echo "FAIL: the first start wrote no demo or printer configuration"; exit 1; }

# The program started as PID ended (a sanitizer build checks for leaks at
# exit: twice the screen ceiling), and with status 0: a leak or any other
# fault the program or its sanitizer reports at exit fails the test (its
# output is WORK/out.log).
pid_gone() { ! kill -0 "$PID" 2>/dev/null; }
ended() {
    wait_for -t $((SCREEN_CEILING * 2)) pid_gone || return 1
    wait "$PID"
    local rc=$?
    PID=
    [ "$rc" -eq 0 ] || { fail "the program ended with status $rc"; tail -n 40 "$WORK/out.log"; }
    return 0
}
# A box of the program over its frame (the window of the program that is
# not the frame), once it shows: its window id.
program_box() {
    local frame w
    frame=$(xdotool search --onlyvisible --name ' - ' 2>/dev/null | head -1)
    for w in $(xdotool search --onlyvisible --class Plastora 2>/dev/null); do
        case "$(window_rect "$w")" in 1x1+*|3x3+*|"") continue ;; esac
        [ "$w" != "$frame" ] && { echo "$w"; return 0; }
    done
    return 1
}
box_gone() { [ "$(program_box)" != "$1" ]; }
# Answers the box that comes up (the exit question) with a key, as a user
# does once it shows, and presses again while the same box stays.
answer_box() {
    local box
    box=$(wait_for program_box) || { fail "no question came up for $1"; return 1; }
    local end=$((SECONDS + SCREEN_CEILING))
    while [ "$SECONDS" -lt "$end" ]; do
        xdotool key "$1"
        wait_for -t 3 box_gone "$box" && return 0
        pid_gone && return 0
    done
    fail "the box stayed after $1"
}
# File > Exit on the frame at the screen's top left; the argument is the
# height of a window manager's title bar (none: 0).
file_exit() {
    local top=${1:-0}
    xdotool mousemove 33 $((13 + top)) click 1  # File
    sleep 1.5
    xdotool mousemove 34 $((529 + top)) click 1  # Exit
    sleep 1.5
}
# A change of the design: a click into the card, everything selected and
# moved three steps (a save of an unchanged design writes the file as it
# was).
change_design() {
    xdotool mousemove 500 520 click 1
    sleep 0.5
    xdotool key ctrl+a
    sleep 0.3
    xdotool key Right Right Right
    sleep 0.5
}

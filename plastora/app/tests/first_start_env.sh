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

# The program started as PID ended (within 30 s: a sanitizer build checks
# for leaks at exit), and with status 0: a leak or any other fault the
# program or its sanitizer reports at exit fails the test (its output is
# WORK/out.log).
ended() {
    for _ in $(seq 1 120); do
        if ! kill -0 "$PID" 2>/dev/null; then
            wait "$PID"
            local rc=$?
            PID=
            [ "$rc" -eq 0 ] || { fail "the program ended with status $rc"; tail -n 40 "$WORK/out.log"; }
            return 0
        fi
        sleep 0.25
    done
    return 1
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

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

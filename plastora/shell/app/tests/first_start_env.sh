# Sourced by the tests that drive the built program on a virtual display:
# a work folder of their own (removed at the end, with the program they
# started as PID), a fresh home and settings root with the demo copy and
# the virtual printers exactly as run.sh's first start writes them.
#   . first_start_env.sh <program folder> <source folder> <artifacts folder>
BIN=$1
SRC=$2
ART=$3
mkdir -p "$ART"
WORK=$(mktemp -d)
PID=
trap '[ -n "$PID" ] && kill "$PID" 2>/dev/null; rm -rf "$WORK"' EXIT
export HOME=$WORK/home BRELO_ROOT=$WORK/root XDG_CONFIG_HOME=$WORK/home/.config QT_QPA_PLATFORM=xcb
DEMO=$HOME/Documents/Brelo/Demo
mkdir -p "$HOME" "$BRELO_ROOT"
"$SRC/scripts/first-start.sh" "$BIN/../demo" > /dev/null
[ -f "$DEMO/Demo.cbp" ] && grep -q '^\[Printer1\]' "$BRELO_ROOT/printers.ini" ||
  { echo "FAIL: the first start wrote no demo or printer configuration"; exit 1; }
FAILS=0
fail() { echo "FAIL: $*"; FAILS=$((FAILS + 1)); }

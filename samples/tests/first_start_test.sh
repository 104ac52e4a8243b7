#!/usr/bin/env bash
# A new user's first start, through the built programs on a virtual X
# display: an empty home folder gets what run.sh writes (the same script),
# Plastora opens the demo project, and cards are issued with mouse clicks:
#   1. Home > Print on the design's printer (the family driver's queue);
#   2. Database > Print Records of record 1 on the preselected BRELO-P;
#   3. Database > Print Records of record 2 on the BRELO-S, chosen in the
#      printer selection.
# The pictures and cards.log must land in ~/Documents/Brelo/Cards, the
# folder the README names. Screenshots go to build/artifacts/first-start.
#   first_start_test.sh <source folder> <build folder>
set -uo pipefail
SRC=$1
BUILD=$2
SHOTS="$BUILD/artifacts/first-start"
mkdir -p "$SHOTS"
rm -f "$SHOTS"/*.png

HOME_DIR=$(mktemp -d)
PID=
cleanup() {
  [ -n "$PID" ] && kill "$PID" 2>/dev/null && wait "$PID" 2>/dev/null
  rm -rf "$HOME_DIR"
}
trap cleanup EXIT
export HOME="$HOME_DIR"
unset BRELO_ROOT XDG_CONFIG_HOME XDG_STATE_HOME BRELO_DEBUG_OUTPUT
CARDS="$HOME/Documents/Brelo/Cards"
FAILED=0
fail() { echo "FAILED: $*"; FAILED=1; }
shot() { import -window root "$SHOTS/$1.png" 2>/dev/null; }

# The window of that exact title, once it is shown (waits up to 20 s).
window() {
  local id
  for _ in $(seq 100); do
    id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.2
  done
  return 1
}
# Clicks at a point of a window, given relative to its top-left corner.
click_in() {
  local x y
  eval "$(xdotool getwindowgeometry --shell "$1")"
  xdotool mousemove $((X + $2)) $((Y + $3)) click 1
}
# Waits until the file holds `n` lines (up to 30 s).
wait_lines() {
  for _ in $(seq 150); do
    [ -f "$1" ] && [ "$(wc -l < "$1")" -ge "$2" ] && return 0
    sleep 0.2
  done
  return 1
}
# A picture of many colours: the card was drawn, not left blank.
colourful() { [ "$(convert "$1" -format '%k' info: 2>/dev/null || echo 0)" -gt 200 ]; }
# The record's photo on the front (its place in the design, 1012 x 636).
has_photo() { [ "$(convert "$1" -crop 170x220+795+185 -format '%k' info: 2>/dev/null || echo 0)" -gt 50 ]; }

"$SRC/scripts/first-start.sh" "$BUILD/demo" || { echo "FAILED: first-start.sh"; exit 1; }
grep -q "^Output=$CARDS\$" "$HOME/.config/brelo/printers.ini" || fail "printers.ini names no card folder $CARDS"

"$BUILD/bin/Plastora" "$HOME/Documents/Brelo/Demo/Demo.cbp" > "$SHOTS/plastora.log" 2>&1 &
PID=$!
FRAME=$(window "Demo.cbp - Brelo Plastora") || { echo "FAILED: no main window"; exit 1; }
sleep 2
shot 1-design

# 1. Home > Print: the ribbon's Print button, then OK in the print dialog.
click_in "$FRAME" 175 75
PRINT=$(window "Print Setup") || fail "no print dialog"
shot 2-print-dialog
[ -n "${PRINT:-}" ] && xdotool key Return
wait_lines "$CARDS/cards.log" 1 || fail "Home > Print wrote no line to cards.log"
grep -q "^queue=BRELO-P Virtual job=1 pages=2 .*outcome=printed" "$CARDS/cards.log" ||
  fail "Home > Print: $(cat "$CARDS/cards.log" 2>/dev/null)"
for page in 1 2; do
  f="$CARDS/BRELO-P_Virtual-job1-page$page-3i.png"
  [ -f "$f" ] && colourful "$f" || fail "Home > Print: no colour panel of page $page"
done
has_photo "$CARDS/BRELO-P_Virtual-job1-page1-3i.png" || fail "Home > Print: no photo on the front"

# 2. Database > Print Records of the first record on the BRELO-P.
click_in "$FRAME" 424 14
sleep 1
click_in "$FRAME" 14 242
sleep 0.5
click_in "$FRAME" 399 75
SEL=$(window "Select Printer") || fail "no printer selection"
shot 3-select-printer
[ -n "${SEL:-}" ] && xdotool key Return
RUN=$(window "BRELO-P Virtual USB") || fail "no run window of the BRELO-P"
shot 4-run-window
[ -n "${RUN:-}" ] && click_in "$RUN" 146 264
wait_lines "$CARDS/cards.log" 2 || fail "Print Records on the BRELO-P wrote no card"
line=$(grep "^device=BRELO-P Virtual USB " "$CARDS/cards.log")
case "$line" in
  *"values=Name=Ada Lindqvist|Department=Engineering|CardNo=10040017|Photo="*"tracks=|10040017||"*"outcome=delivered"*) ;;
  *) fail "Print Records on the BRELO-P: $line" ;;
esac
for side in 0 1; do
  f="$CARDS/BRELO-P Virtual USB-job1-side$side.png"
  [ -f "$f" ] && colourful "$f" || fail "Print Records on the BRELO-P: no picture of side $side"
done
has_photo "$CARDS/BRELO-P Virtual USB-job1-side0.png" || fail "Print Records on the BRELO-P: no photo on the card"
shot 5-printed

# 3. Print Records of the second record on the BRELO-S.
[ -n "${RUN:-}" ] && xdotool windowunmap "$RUN" 2>/dev/null
click_in "$FRAME" 14 295
sleep 0.5
click_in "$FRAME" 399 75
SEL=$(window "Select Printer") || fail "no printer selection"
if [ -n "${SEL:-}" ]; then
  xdotool key Down
  sleep 0.3
  shot 6-select-brelo-s
  xdotool key Return
fi
RUN=$(window "BRELO-S Virtual USB") || fail "no run window of the BRELO-S"
[ -n "${RUN:-}" ] && click_in "$RUN" 146 264
wait_lines "$CARDS/cards.log" 3 || fail "Print Records on the BRELO-S wrote no card"
line=$(grep "^device=BRELO-S Virtual USB " "$CARDS/cards.log")
case "$line" in
  *"values=Name=Bruno Okafor|"*"tracks=|10040034||"*"outcome=delivered"*) ;;
  *) fail "Print Records on the BRELO-S: $line" ;;
esac
for side in 0 1; do
  f="$CARDS/BRELO-S Virtual USB-job1-side$side.png"
  [ -f "$f" ] && colourful "$f" || fail "Print Records on the BRELO-S: no picture of side $side"
done
has_photo "$CARDS/BRELO-S Virtual USB-job1-side0.png" || fail "Print Records on the BRELO-S: no photo on the card"
shot 7-printed

cp "$CARDS"/*.png "$CARDS/cards.log" "$SHOTS/" 2>/dev/null
[ "$FAILED" = 0 ] && echo "first start: every card issued"
exit "$FAILED"

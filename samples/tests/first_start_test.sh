#!/usr/bin/env bash
# A new user's first start, through the built programs on a virtual X
# display: an empty home folder gets what run.sh writes (the same script),
# Plastora opens the demo project, and cards are issued with mouse clicks:
#   0. File > Print Setup to the BRELO-S and back to the BRELO-P, which
#      writes nothing before Save and leaves the design whole;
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
. "$SRC/samples/tests/xdo.sh"
fresh_home "$BUILD" first-start
CARDS="$HOME/Documents/Brelo/Cards"
# Where the frame (1280 x 1024 at 0,0) shows what is clicked; when the ribbon's
# layout changes these follow it (the screenshots show where things are).
HOME_PRINT="141 41"        # Home tab, Project group: Print
DATABASE_TAB="424 14"      # the Database tab
PRINT_RECORDS="432 41"     # Database tab, Print group: Print Records
ROW_HEADER_X=14            # the record grid's row headers; rows 1 and 2 at y 242 and 295
RUN_PRINT="146 264"        # the run window's Print button
FILE_TAB="33 14"           # the File tab (the backstage)
PRINT_SETUP="64 359"       # the backstage's Print Setup entry
FRONT_PREVIEW="390x240+474+180"  # the backstage's Page 1 Front preview
FAILED=0
# The record's photo on the front (its place in the design, 1012 x 636).
has_photo() { [ "$(convert "$1" -crop 170x220+795+185 -format '%k' info: 2>/dev/null || echo 0)" -gt 50 ]; }

"$SRC/scripts/first-start.sh" "$BUILD/demo" || { echo "FAILED: first-start.sh"; exit 1; }
grep -q "^Output=$CARDS\$" "$HOME/.config/brelo/printers.ini" || fail "printers.ini names no card folder $CARDS"

"$BUILD/bin/Plastora" "$HOME/Documents/Brelo/Demo/Demo.cbp" > "$SHOTS/plastora.log" 2>&1 &
PID=$!
FRAME=$(window "Demo.cbp - Brelo Plastora") || { echo "FAILED: no main window"; exit 1; }
sleep 2
shot 1-design

# 0. File > Print Setup with the other printer chosen (the BRELO-S), then
# with the BRELO-P again: the design stays whole (its front preview drawn)
# and no file of the project is written before Save; the print below
# still prints both pages.
DEMO="$HOME/Documents/Brelo/Demo"
project_sums() { md5sum "$DEMO/Demo.cbd" "$DEMO/Demo.cbp" "$DEMO/Demo.db"; }
SUMS=$(project_sums)
print_setup() {  # <key that moves to the printer> <shot>
  local setup
  click_in "$FRAME" $FILE_TAB
  sleep 1
  click_in "$FRAME" $PRINT_SETUP
  setup=$(window "Print Setup") || { fail "no print set-up dialog"; return; }
  xdotool windowfocus --sync "$setup" key alt+n
  sleep 0.3
  xdotool key "$1"
  sleep 0.3
  shot "$2"
  xdotool key Return
  sleep 1.5
  [ "$(project_sums)" = "$SUMS" ] || fail "Print Setup ($2) wrote a project file before Save"
  click_in "$FRAME" $FILE_TAB
  sleep 1
  shot "$2-preview"
  [ "$(colours_in "$SHOTS/$2-preview.png" $FRONT_PREVIEW)" -gt 50 ] || fail "Print Setup ($2): the front preview is blank"
  xdotool key Escape
  sleep 0.5
}
print_setup Down 0-setup-brelo-s
print_setup Up 0-setup-brelo-p

# 1. Home > Print: the ribbon's Print button, then OK in the print dialog.
click_in "$FRAME" $HOME_PRINT
PRINT=$(window "Print Setup") || fail "no print dialog"
shot 2-print-dialog
[ -n "${PRINT:-}" ] && xdotool key Return
wait_lines "$CARDS/cards.log" 1 || fail "Home > Print wrote no line to cards.log"
grep -q "^queue=BRELO-P Virtual job=1 pages=2 .*outcome=printed" "$CARDS/cards.log" ||
  fail "Home > Print: $(cat "$CARDS/cards.log" 2>/dev/null)"
for page in 1 2; do
  f="$CARDS/BRELO-P_Virtual-job1-page$page-3i.png"
  wait_colourful "$f" || fail "Home > Print: no colour panel of page $page"
done
has_photo "$CARDS/BRELO-P_Virtual-job1-page1-3i.png" || fail "Home > Print: no photo on the front"
[ "$(project_sums)" = "$SUMS" ] || fail "Home > Print wrote a project file"

# Database > Print Records of one record: its row is clicked, the printer
# chosen (`down` steps in the selection list from the preselected BRELO-P),
# the run window's Print clicked; the card must come out with the record's
# values, its photo and its card number on track 2.
#   print_records <row y> <down> <device> <cards.log lines> <values> <card no> <shot>
print_records() {
  local y=$1 down=$2 device=$3 lines=$4 values=$5 cardno=$6 name=$7 sel run line f side
  click_in "$FRAME" $ROW_HEADER_X "$y"
  sleep 0.5
  click_in "$FRAME" $PRINT_RECORDS
  sel=$(window "Select Printer") || fail "no printer selection"
  if [ -n "${sel:-}" ]; then
    for _ in $(seq "$down"); do xdotool key Down; sleep 0.3; done
    shot "$name-select"
    xdotool key Return
  fi
  run=$(window "$device") || { fail "no run window of $device"; return; }
  shot "$name-run-window"
  click_in "$run" $RUN_PRINT
  wait_lines "$CARDS/cards.log" "$lines" || fail "Print Records on $device wrote no card"
  line=$(grep "^device=$device " "$CARDS/cards.log")
  case "$line" in
    *"values=$values"*"tracks=|$cardno||"*"outcome=delivered"*) ;;
    *) fail "Print Records on $device: $line" ;;
  esac
  for side in 0 1; do
    f="$CARDS/${device// /_}-job1-side$side.png"
    wait_colourful "$f" || fail "Print Records on $device: no picture of side $side"
  done
  has_photo "$CARDS/${device// /_}-job1-side0.png" || fail "Print Records on $device: no photo on the card"
  shot "$name-printed"
  xdotool windowunmap "$run" 2>/dev/null
}

# 2. The first record on the BRELO-P, 3. the second on the BRELO-S.
click_in "$FRAME" $DATABASE_TAB
sleep 1
print_records 242 0 "BRELO-P Virtual USB" 2 "Name=Ada Lindqvist|Department=Engineering|CardNo=10040017|Photo=" \
  10040017 3-brelo-p
print_records 295 1 "BRELO-S Virtual USB" 3 "Name=Bruno Okafor|Department=Sales|CardNo=10040034|Photo=" \
  10040034 4-brelo-s

cp "$CARDS"/*.png "$CARDS/cards.log" "$SHOTS/" 2>/dev/null
[ "$FAILED" = 0 ] && echo "first start: every card issued"
exit "$FAILED"

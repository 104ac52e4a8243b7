#!/usr/bin/env bash
# What a user meets on the way, through the built program's own windows on
# a virtual X display, on the demo project of a first start:
#   1. Add Data Field on the selected title: the property pane's Data Field
#      row shows the field at once and the card table has its column;
#   2. Add Card: the Photo row's file dialog opens in the project folder and
#      Capture is offered once a picture is chosen;
#   3. record 1 marked printed, then Database > Edit Record on it and
#      Modify & Print: the first record not printed yet (record 2) comes out
#      (cards.log) and is marked in the card table (sqlite3);
#   4. File > Database > TXT, CSV: the file dialog opens in the project
#      folder (a bare file name typed there is found), and the import's
#      percentage is dark on its grey and pink bar;
#   5. a design opened alone: its greyed Database tab shows no white text.
# The program is started from another folder than the project's. The
# screenshots go to build/artifacts/on-the-way.
#   on_the_way_test.sh <source folder> <build folder>
set -uo pipefail
SRC=$1
BUILD=$2
. "$SRC/samples/tests/xdo.sh"
fresh_home "$BUILD" on-the-way
DEMO="$HOME/Documents/Brelo/Demo"
CARDS="$HOME/Documents/Brelo/Cards"
# Where the frame (1280 x 1024 at 0,0) and its dialogs show what is clicked.
TITLE_TEXT="595 342"
INSERT_ITEM="640 510"       # in the title's context menu
INSERT_TO_SUBMENU="760 512"
ADD_DATA_FIELD="805 643"
PANE_DATA_FIELD="110x14+1175+781"  # the Data Field row's value in the pane
DATABASE_TAB="424 14"
DATABASE_TAB_TEXT="70x16+390+6"
ADD_RECORD="1020 41"
PHOTO_BUTTON="351 123"      # the Photo row's "..." in the Add Card dialog
ROW1_HEADER="14 242"
MARK_PRINTED="553 70"
EDIT_RECORD="1010 66"
MODIFY_PRINT="481 246"      # in the Edit Card dialog
RUN_PRINT="146 264"         # the run window's Print button
FILE_TAB="30 14"
BACKSTAGE_DATABASE="55 427"
IMPORT_TEXT="518 386"
TEXT_BINDING_LOAD="614 403" # in the Import Text dialog
TEXT_IMPORT="736 403"
TEXT_PROGRESS="330x12+100+396"
FAILED=0
# Types a bare file name into the shown file dialog of that title and takes
# it; a Return that only closed the name completer's list is given again.
# False when the dialog is still open after 30 s.
choose_name() {
  xdotool type --delay 20 "$2"
  sleep 0.3
  xdotool key Return
  local gone=0
  for i in $(seq 150); do
    if no_window "$1"; then
      gone=$((gone + 1))
      [ "$gone" -ge 3 ] && return 0
    else
      gone=0
      [ $((i % 10)) = 0 ] && xdotool key Return
    fi
    sleep 0.2
  done
  return 1
}
# The share of dark pixels in a part of a screenshot, in thousandths.
dark_in() { convert "$1" -crop "$2" +repage -colorspace Gray -threshold 35% -format '%[fx:int(1000*(1-mean))]' info: 2>/dev/null || echo 0; }
# Pixels of nearly pure white in a part of a screenshot.
white_in() { convert "$1" -crop "$2" +repage -colorspace Gray -threshold 96% -format '%[fx:int(w*h*mean)]' info: 2>/dev/null || echo 0; }

"$SRC/scripts/first-start.sh" "$BUILD/demo" || { echo "FAILED: first-start.sh"; exit 1; }
cp "$DEMO/Demo.cbd" "$HOME/Documents/Alone.cbd"
printf 'Name,Department,CardNo\r\nZoe,Legal,20000001\r\n' > "$DEMO/staff.csv"
convert -size 60x80 xc:orange "$DEMO/face.png"
printf '\xEF\xBB\xBFName\r\nDepartment\r\nCardNo\r\n' > "$DEMO/Demo.Text.bnd"
cd "$HOME"
"$BUILD/bin/Plastora" "$DEMO/Demo.cbp" > "$SHOTS/plastora.log" 2>&1 &
PID=$!
FRAME=$(window "Demo.cbp - Brelo Plastora") || { echo "FAILED: no main window"; exit 1; }
sleep 2

# 1. Add Data Field: the pane's row and the card table follow.
click_in "$FRAME" $TITLE_TEXT
sleep 0.5
shot 1-title-selected
xdotool mousemove $TITLE_TEXT click 3
sleep 0.7
xdotool mousemove $INSERT_ITEM
sleep 0.7
xdotool mousemove $INSERT_TO_SUBMENU
sleep 0.3
xdotool mousemove $ADD_DATA_FIELD click 1
window "Add New Field" >/dev/null || fail "no Add New Field dialog"
xdotool type --delay 30 "TITLE"
xdotool key Return
wait_gone "Add New Field" || fail "Add New Field stayed open"
wait_for 'sql "SELECT name FROM pragma_table_info('"'"'Demo_tbl'"'"');" | grep -qx TITLE' ||
  fail "the card table has no TITLE column"
sleep 0.5
shot 1-field-added
[ "$(dark_in "$SHOTS/1-field-added.png" $PANE_DATA_FIELD)" -gt 0 ] || fail "the pane's Data Field row is empty after Add Data Field"
[ "$(dark_in "$SHOTS/1-title-selected.png" $PANE_DATA_FIELD)" -eq 0 ] || fail "the Data Field row was not empty before"

# 2. Add Card: the Photo row's "..." opens in the project folder (a bare
#    name typed there is found); once the picture is chosen the capture
#    buttons are offered.
click_in "$FRAME" $DATABASE_TAB
sleep 1
click_in "$FRAME" $ADD_RECORD
ADD=$(window "Add Card") || fail "no Add Card dialog"
if [ -n "${ADD:-}" ]; then
  sleep 0.5
  shot 2-add-card
  eval "$(xdotool getwindowgeometry --shell "$ADD")"
  capture="120x12+$((X + 421))+$((Y + 42))"
  [ "$(dark_in "$SHOTS/2-add-card.png" "$capture")" -eq 0 ] || fail "Capture was offered before a picture"
  click_in "$ADD" $PHOTO_BUTTON
  window "Open" >/dev/null || fail "no picture file dialog"
  sleep 0.5
  choose_name "Open" "face.png" || fail "the picture was not found in the project folder"
  sleep 0.5
  shot 2-picture-chosen
  [ "$(dark_in "$SHOTS/2-picture-chosen.png" "$capture")" -gt 0 ] || fail "Capture is greyed after a picture was chosen"
  xdotool key Escape
  wait_gone "Add Card" || fail "Add Card stayed open"
fi

# 3. Modify & Print on a printed record prints the next one not printed.
click_in "$FRAME" $DATABASE_TAB
sleep 1
click_in "$FRAME" $ROW1_HEADER
sleep 0.5
click_in "$FRAME" $MARK_PRINTED
window "INFO" >/dev/null || fail "no question before marking"
xdotool key Return
wait_for '[ "$(sql "SELECT PRTMARK FROM Demo_tbl WHERE INDEX_ = 1;")" = "*" ]' || fail "record 1 was not marked printed"
sleep 0.5
click_in "$FRAME" $ROW1_HEADER
sleep 0.5
click_in "$FRAME" $EDIT_RECORD
EDIT=$(window "Edit Card") || fail "no Edit Card dialog"
if [ -n "${EDIT:-}" ]; then
  sleep 0.5
  click_in "$EDIT" $MODIFY_PRINT
  SEL=$(window "Select Printer") || fail "Modify & Print on a printed record: no printer selection"
  sleep 0.5
  shot 3-select-printer
  if [ -n "${SEL:-}" ]; then
    xdotool key Return
    window "Print & Continue" >/dev/null || fail "no Print & Continue"
    sleep 0.5
    xdotool key Return
    RUN=$(window "BRELO-P Virtual USB") || fail "no run window"
    sleep 1
    shot 3-run-window
    [ -n "${RUN:-}" ] && click_in "$RUN" $RUN_PRINT
    wait_lines "$CARDS/cards.log" 1 || fail "Modify & Print wrote no card"
    grep -q "values=Name=Bruno Okafor|.*outcome=delivered" "$CARDS/cards.log" ||
      fail "Modify & Print: $(cat "$CARDS/cards.log" 2>/dev/null)"
    wait_for '[ "$(sql "SELECT group_concat(INDEX_ || PRTMARK) FROM Demo_tbl WHERE PRTMARK = '"'"'*'"'"';")" = "1*,2*" ]' ||
      fail "card table marks: $(sql "SELECT INDEX_, PRTMARK FROM Demo_tbl;" | tr '\n' ' ')"
    [ -n "${RUN:-}" ] && xdotool windowclose "$RUN" 2>/dev/null
  fi
  sleep 0.5
  xdotool key Escape
fi
sleep 1

# 4. The CSV dialog opens in the project folder; the import's percentage
#    reads dark.
click_in "$FRAME" $FILE_TAB
sleep 1.5
click_in "$FRAME" $BACKSTAGE_DATABASE
sleep 1.5
click_in "$FRAME" $IMPORT_TEXT
sleep 1.5
shot 4-csv-dialog
window "Open" >/dev/null || fail "no CSV file dialog"
choose_name "Open" "staff.csv" || fail "the CSV was not found in the project folder"
TX=$(window "Import Text") || fail "no Import Text dialog"
if [ -n "${TX:-}" ]; then
  sleep 0.5
  click_in "$TX" $TEXT_BINDING_LOAD
  sleep 1
  click_in "$TX" $TEXT_IMPORT
  window "INFO" >/dev/null && xdotool key Return  # the number of records to import
  wait_for '[ "$(sql "SELECT count(*) FROM Demo_tbl WHERE CardNo = '"'"'20000001'"'"';")" = 1 ]' || fail "the CSV was not imported"
  sleep 0.5
  shot 4-imported
  eval "$(xdotool getwindowgeometry --shell "$TX")"
  crop="${TEXT_PROGRESS%%+*}+$((X + $(echo "$TEXT_PROGRESS" | cut -d+ -f2)))+$((Y + $(echo "$TEXT_PROGRESS" | cut -d+ -f3)))"
  [ "$(dark_in "$SHOTS/4-imported.png" "$crop")" -gt 0 ] || fail "the import's percentage is not dark"
  [ "$(white_in "$SHOTS/4-imported.png" "$crop")" -eq 0 ] || fail "the import's percentage shows white"
  xdotool key Return  # imported
fi
kill "$PID" 2>/dev/null && wait "$PID" 2>/dev/null

# 5. A design alone: the Database tab is greyed.
"$BUILD/bin/Plastora" "$HOME/Documents/Alone.cbd" > "$SHOTS/plastora-alone.log" 2>&1 &
PID=$!
window "INFO" >/dev/null && xdotool key Return  # the design is opened alone
ALONE=$(window "Alone.cbd - Brelo Plastora") || fail "no window for the design alone"
sleep 1.5
shot 5-design-alone
[ "$(white_in "$SHOTS/5-design-alone.png" $DATABASE_TAB_TEXT)" -eq 0 ] || fail "the design's Database tab looks enabled"

[ "$FAILED" = 0 ] && echo "on the way: all passed"
exit "$FAILED"

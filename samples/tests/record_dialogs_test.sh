#!/usr/bin/env bash
# Records through the built program's own dialogs on a virtual X display,
# as a user clicks them on the demo project of a first start:
#   1. File > Database > EXCEL on a workbook, then Cancel: the project file
#      keeps every byte (its column widths 0|0|... included);
#   2. File > Database > TXT, CSV on a file with quoted fields (commas and
#      doubled quotes inside), bound by Binding Load and imported: every
#      value lands in its own column of the card table (read by sqlite3);
#   3. Database > Edit Record on record 1, Modify & Print, the printer
#      confirmed, Print & Continue, then Print in the run window, which
#      opens over the still open Edit Card dialog: the card comes out.
# Screenshots go to build/artifacts/record-dialogs.
#   record_dialogs_test.sh <source folder> <build folder>
set -uo pipefail
SRC=$1
BUILD=$2
. "$SRC/samples/tests/xdo.sh"
fresh_home "$BUILD" record-dialogs
DEMO="$HOME/Documents/Brelo/Demo"
CARDS="$HOME/Documents/Brelo/Cards"
# Where the frame (1280 x 1024 at 0,0) and its dialogs show what is clicked
# (the screenshots show where things are).
FILE_TAB="30 14"
BACKSTAGE_DATABASE="55 427"
BACKSTAGE_BACK="26 155"
IMPORT_EXCEL="518 312"
IMPORT_TEXT="518 386"
EXCEL_CANCEL="820 427"     # in the Import Excel dialog
TEXT_BINDING_LOAD="614 403" # in the Import Text dialog
TEXT_IMPORT="736 403"
DATABASE_TAB="424 14"
ROW1_HEADER="14 242"
EDIT_RECORD="1010 66"
MODIFY_PRINT="481 246"     # in the Edit Card dialog
RUN_PRINT="146 264"        # the run window's Print button
FAILED=0
# Types a path into the open file dialog and takes it.
choose_file() {
  sleep 1.5
  xdotool type --delay 20 "$1"
  xdotool key Return
}

"$SRC/scripts/first-start.sh" "$BUILD/demo" || { echo "FAILED: first-start.sh"; exit 1; }
"$BUILD/bin/Plastora" "$DEMO/Demo.cbp" > "$SHOTS/plastora.log" 2>&1 &
PID=$!
FRAME=$(window "Demo.cbp - Brelo Plastora") || { echo "FAILED: no main window"; exit 1; }
sleep 2
cp "$DEMO/Demo.cbp" "$HOME/before.cbp"
records=$(sql "SELECT count(*) FROM Demo_tbl;")

# 1. A cancelled Import Excel writes nothing.
/usr/bin/python3 - "$HOME/staff.xlsx" <<'PY'
import sys, openpyxl
wb = openpyxl.Workbook(); ws = wb.active
ws.append(['Name', 'Department', 'CardNo']); ws.append(['Zoe', 'Legal', '1'])
wb.save(sys.argv[1])
PY
click_in "$FRAME" $FILE_TAB
sleep 1.5
click_in "$FRAME" $BACKSTAGE_DATABASE
sleep 1.5
click_in "$FRAME" $IMPORT_EXCEL
choose_file "$HOME/staff.xlsx"
XL=$(window "Import Excel") || fail "no Import Excel dialog"
sleep 1
shot 1-import-excel
[ -n "${XL:-}" ] && click_in "$XL" $EXCEL_CANCEL
sleep 1.5
cmp -s "$HOME/before.cbp" "$DEMO/Demo.cbp" || fail "a cancelled Import Excel changed the project file"
[ "$(sql "SELECT count(*) FROM Demo_tbl;")" = "$records" ] || fail "a cancelled Import Excel changed the card table"

# 2. Quoted CSV fields keep their columns.
printf 'Name,Department,CardNo\r\n"Okafor, Bruno","Human ""People"" Resources",20000001\r\nZoe,"Finance, Legal",20000002\r\n' \
  > "$HOME/staff.csv"
printf '\xEF\xBB\xBFName\r\nDepartment\r\nCardNo\r\n' > "$DEMO/Demo.Text.bnd"
click_in "$FRAME" $IMPORT_TEXT
choose_file "$HOME/staff.csv"
TX=$(window "Import Text") || fail "no Import Text dialog"
sleep 1
shot 2-import-text
if [ -n "${TX:-}" ]; then
  click_in "$TX" $TEXT_BINDING_LOAD
  sleep 1
  click_in "$TX" $TEXT_IMPORT
  sleep 1.5
  xdotool key Return   # the number of records to import
  sleep 1.5
  xdotool key Return   # imported
  sleep 1
fi
got=$(sql "SELECT Name || '|' || Department || '|' || CardNo FROM Demo_tbl WHERE CardNo LIKE '2000000_' ORDER BY CardNo;")
want=$'Okafor, Bruno|Human "People" Resources|20000001\nZoe|Finance, Legal|20000002'
[ "$got" = "$want" ] || fail "quoted CSV fields imported as: $got"
click_in "$FRAME" $BACKSTAGE_BACK
sleep 1.5

# 3. Modify & Print from the Edit Card dialog, confirmed in the run window.
click_in "$FRAME" $DATABASE_TAB
sleep 1
click_in "$FRAME" $ROW1_HEADER
sleep 0.5
click_in "$FRAME" $EDIT_RECORD
EDIT=$(window "Edit Card") || fail "no Edit Card dialog"
sleep 1
shot 3-edit-card
if [ -n "${EDIT:-}" ]; then
  click_in "$EDIT" $MODIFY_PRINT
  window "Select Printer" >/dev/null || fail "no printer selection"
  sleep 0.5
  xdotool key Return
  window "Print & Continue" >/dev/null || fail "no Print & Continue"
  sleep 1
  xdotool key Return
  RUN=$(window "BRELO-P Virtual USB") || fail "no run window"
  sleep 1
  shot 3-run-window
  [ -n "${RUN:-}" ] && click_in "$RUN" $RUN_PRINT
  wait_lines "$CARDS/cards.log" 1 || fail "Modify & Print: the run window's Print wrote no card"
  grep -q "^device=BRELO-P Virtual USB .*values=Name=Ada Lindqvist|.*outcome=delivered" "$CARDS/cards.log" ||
    fail "Modify & Print: $(cat "$CARDS/cards.log" 2>/dev/null)"
  shot 3-printed
fi

[ "$FAILED" = 0 ] && echo "record dialogs: all passed"
exit "$FAILED"

#!/usr/bin/env bash
# Import Excel through the built program on a virtual X display, as a user
# clicks it on the demo project of a first start, over an .xls written by
# Gnumeric's ssconvert: its first sheet "Old" hidden, the sheet it opens on
# ("Staff") holding formula cells with texts and numbers as results. The
# window opens on Staff, Binding Load and Import write its rows into the
# card table with the formulas' stored results (read back by sqlite3), and
# the records that were there stay as they were. Screenshots go to
# build/artifacts/import-workbook (…-x1.5 with QT_SCALE_FACTOR=1.5; the
# points clicked scale with it).
#   import_workbook_test.sh <source folder> <build folder>
set -uo pipefail
SRC=$1
BUILD=$2
command -v ssconvert > /dev/null ||
  { echo "SKIPPED: Gnumeric's ssconvert is not installed (scripts/install-deps.sh installs it)"; exit 77; }
. "$SRC/samples/tests/xdo.sh"
SCALE=${QT_SCALE_FACTOR:-1}
fresh_home "$BUILD" "import-workbook$([ "$SCALE" = 1 ] || echo "-x$SCALE")"
DEMO="$HOME/Documents/Brelo/Demo"
# Where the frame (at 0,0) and the Import Excel dialog show what is
# clicked, at 100 % (the screenshots show where things are).
FILE_TAB="30 14"
BACKSTAGE_DATABASE="55 427"
IMPORT_EXCEL="518 312"
SHEET_LIST="155 19"        # in the Import Excel dialog
BINDING_LOAD="615 427"
IMPORT="736 427"
FAILED=0
# Clicks a point given at 100 %, moved as the windows scale.
click_at() { click_in "$1" "$(awk -v v="$2" -v s="$SCALE" 'BEGIN {printf "%d", v * s}')" \
                             "$(awk -v v="$3" -v s="$SCALE" 'BEGIN {printf "%d", v * s}')"; }
# Clicks until the screen shows the change (a window still laying itself
# out may miss a click; up to 5 clicks, 4 s each).
click_seen() {
  local seen=1
  shot before
  for _ in 1 2 3 4 5; do
    click_at "$@"
    for _ in $(seq 20); do
      shot after
      changed_in "$SHOTS/before.png" "$SHOTS/after.png" "$(xdotool getdisplaygeometry | tr ' ' x)+0+0" &&
        { seen=0; break 2; }
      sleep 0.2
    done
  done
  rm -f "$SHOTS/before.png" "$SHOTS/after.png"
  return $seen
}
# The id of a message box over the frame and the dialog, once one shows
# (up to 20 s): a window of the program that is neither of them.
wait_box() {
  local w
  for _ in $(seq 100); do
    for w in $(xdotool search --onlyvisible --pid "$PID" 2>/dev/null); do
      [ "$w" = "$FRAME" ] || [ "$w" = "$XL" ] || [ -z "$(xdotool getwindowname "$w" 2>/dev/null)" ] ||
        { echo "$w"; return 0; }
    done
    sleep 0.2
  done
  return 1
}
# Answers the box with Return and waits until it is gone.
answer_box() {
  xdotool key Return
  for _ in $(seq 100); do
    xdotool getwindowname "$1" > /dev/null 2>&1 && xdotool search --onlyvisible --pid "$PID" 2>/dev/null |
      grep -qx "$1" || return 0
    sleep 0.2
  done
  return 1
}

"$SRC/scripts/first-start.sh" "$BUILD/demo" || { echo "FAILED: first-start.sh"; exit 1; }
/usr/bin/python3 - "$HOME" <<'PY' || { echo "FAILED: the workbook was not written"; exit 1; }
import subprocess, sys, openpyxl
home = sys.argv[1]
wb = openpyxl.Workbook()
old = wb.active; old.title = 'Old'; old.sheet_state = 'hidden'
old.append(['Name', 'Department', 'CardNo']); old.append(['Hidden Person', 'Nowhere', '1'])
staff = wb.create_sheet('Staff')
staff.append(['Name', 'Department', 'CardNo'])
staff.append(['Formula Kim', '=UPPER("legal")', '=30000000+ROW()'])
staff.append(['="Formula "&"Lee"', '=B2&" 2"', '=C2+1'])
wb.active = 1
wb.save(home + '/staff.xlsx')
subprocess.run(['ssconvert', home + '/staff.xlsx', home + '/staff.xls'], check=True,
               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
PY
printf '\xEF\xBB\xBFName\r\nDepartment\r\nCardNo\r\n' > "$DEMO/Demo.Excel.bnd"
records=$(sql "SELECT count(*) FROM Demo_tbl;")
before=$(sql "SELECT group_concat(INDEX_ || '|' || Name || '|' || Department || '|' || CardNo || '|' || PRTMARK, ';') FROM Demo_tbl;")
"$BUILD/bin/Plastora" "$DEMO/Demo.cbp" > "$SHOTS/plastora.log" 2>&1 &
PID=$!
FRAME=$(window "Demo.cbp - Brelo Plastora") || { echo "FAILED: no main window"; exit 1; }

click_seen "$FRAME" $FILE_TAB || fail "the File tab shows nothing"
click_seen "$FRAME" $BACKSTAGE_DATABASE || fail "the backstage shows no Database page"
click_at "$FRAME" $IMPORT_EXCEL
# The file dialog: the first window of the program besides the frame.
for _ in $(seq 100); do [ -n "$(other_windows "$PID" "$FRAME")" ] && break; sleep 0.2; done
[ -n "$(other_windows "$PID" "$FRAME")" ] || fail "no file dialog"
sleep 0.5  # its edit field takes the keys once it has the focus
xdotool type --delay 20 "$HOME/staff.xls"
xdotool key Return
XL=$(window "Import Excel") || fail "no Import Excel dialog"
if [ -n "${XL:-}" ]; then
  sleep 1  # the grids paint
  shot 1-import-excel-opens-on-staff
  # The sheet list, dropped down: the hidden sheet marked as such.
  click_seen "$XL" $SHEET_LIST || fail "the sheet list does not drop down"
  shot 1-sheet-list
  xdotool key Escape
  click_seen "$XL" $BINDING_LOAD || fail "Binding Load changed nothing"
  shot 2-bindings-loaded
  click_at "$XL" $IMPORT
  if BOX=$(wait_box); then
    shot 3-records-to-import
    answer_box "$BOX" || fail "the question before the import stayed open"
    if BOX=$(wait_box); then
      shot 4-imported
      answer_box "$BOX" || fail "the word that the import is complete stayed open"
    else
      fail "no word that the import is complete"
    fi
  else
    fail "no question before the import"
  fi
  wait_gone "Import Excel" || fail "the Import Excel dialog stayed open"
fi

got=$(sql "SELECT group_concat(Name || '|' || Department || '|' || CardNo || '|' || PRTMARK, ';') FROM Demo_tbl WHERE INDEX_ > (SELECT max(INDEX_) - 2 FROM Demo_tbl);")
want="Formula Kim|LEGAL|30000002.000000|;Formula Lee|LEGAL 2|30000003.000000|"
[ "$got" = "$want" ] || fail "the Staff rows imported as: $got"
[ "$(sql "SELECT count(*) FROM Demo_tbl;")" = "$((records + 2))" ] || fail "not two records more than $records"
[ "$(sql "SELECT count(*) FROM Demo_tbl WHERE Name = 'Hidden Person';")" = 0 ] || fail "the hidden sheet was imported"
after=$(sql "SELECT group_concat(INDEX_ || '|' || Name || '|' || Department || '|' || CardNo || '|' || PRTMARK, ';') FROM Demo_tbl WHERE INDEX_ <= (SELECT max(INDEX_) - 2 FROM Demo_tbl);")
[ "$after" = "$before" ] || fail "the records that were there changed"

[ "$FAILED" = 0 ] && echo "import workbook: all passed"
exit "$FAILED"

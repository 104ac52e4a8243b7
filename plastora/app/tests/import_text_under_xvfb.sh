#!/usr/bin/env bash
# The built program on a virtual X display, driven with xdotool through the
# backstage's "TXT, CSV" import on the demo project:
#  1. a CSV whose values hold NUL characters: the window says which rows
#     lost them, the preview shows the values without them, and the card
#     table gets them so (read back with sqlite3);
#  2. a CSV with a value of 10 MB (written by Python's csv module): the
#     window shows at once and the card table gets the value whole.
# The records the demo had stay as they were. Screens of each step go to
# the artifacts folder.
#   import_text_under_xvfb.sh <program folder> <source folder> <artifacts folder>
# Runs under xvfb-run (DISPLAY set) on a 1280x1024 screen: the places in
# the main window below are those of that screen.
set -u
. "$(dirname "$0")/first_start_env.sh" "$1" "$2" "$3"

FILE_TAB="33 14"       # the main window's File tab
DATABASE_PAGE="55 427" # the backstage's Database page
TXT_CSV="518 386"      # its "TXT, CSV" button
DB=$DEMO/Demo.db
shot() { import -window root "$ART/$1.png"; }
rows() { sqlite3 "$DB" "SELECT INDEX_, Name, hex(Name), Department FROM Demo_tbl WHERE INDEX_ > 8 ORDER BY INDEX_;"; }

printf 'Name,Department\r\nJa\0ne,Oslo\r\nBob,Rome\r\nCy,Pa\0\0ris\r\n' > "$WORK/nul.csv"
/usr/bin/python3 - "$WORK/long.csv" <<'PY'
import csv, sys
with open(sys.argv[1], 'w', newline='') as f:
    w = csv.writer(f)
    w.writerow(['Name', 'Department'])
    w.writerow(['x' * 10000000, 'Oslo'])
    w.writerow(['Bob', 'Rome'])
PY
# Name and Department bound, the other rows of the binding grid left as they are.
printf '\xEF\xBB\xBFName\r\nDepartment\r\nNULL\r\nNULL\r\nNULL\r\nNULL\r\nNULL\r\nNULL\r\nNULL\r\n' > "$DEMO/Demo.Text.bnd"
BEFORE=$(sqlite3 "$DB" "SELECT * FROM Demo_tbl ORDER BY INDEX_;")
[ "$(sqlite3 "$DB" "SELECT max(INDEX_) FROM Demo_tbl;")" = 8 ] || fail "the demo does not hold records 1 to 8"

(cd "$WORK" && exec "$BIN/Plastora" "$DEMO/Demo.cbp" >> "$WORK/out.log" 2>&1) &
PID=$!
MAIN=$(wait_window 'Demo.cbp - ') || { fail "no main window"; exit 1; }
sleep 1

# open_text <file> [again]: the backstage's text import with <file>
# chosen; "again" when the backstage still shows its Database page.
open_text() {
    if [ "${2:-}" != again ]; then
        click_in "$MAIN" $FILE_TAB
        sleep 1
        click_in "$MAIN" $DATABASE_PAGE
        sleep 1
    fi
    click_in "$MAIN" $TXT_CSV
    local open
    open=$(wait_window '^Open$') || { fail "no file dialog for $1"; return 1; }
    xdotool windowfocus --sync "$open" type --delay 10 "$1"
    xdotool key Return
}
# import_all <picture name>: Binding Load, Import, the count confirmed,
# the notice closed.
import_all() {
    local dlg box
    dlg=$(wait_window '^Import Text$') || { fail "no Import Text window"; return 1; }
    click_dlu "$dlg" 410 269 580 284
    sleep 1
    click_dlu "$dlg" 491 269 580 284
    box=$(wait_window '^INFO$') || { fail "no confirmation"; return 1; }
    shot "$1_confirm"
    local confirm=$box
    xdotool windowfocus --sync "$box" key Return
    # The notice is a box of its own once the records are written.
    for _ in $(seq 1 120); do
        box=$(window_id '^INFO$')
        [ -n "$box" ] && [ "$box" != "$confirm" ] && break
        box=""
        sleep 0.25
    done
    [ -n "$box" ] || { fail "no notice after the import"; return 1; }
    shot "$1_done"
    xdotool windowfocus --sync "$box" key Return
    for _ in $(seq 1 60); do
        [ -z "$(window_id '^Import Text$')" ] && return 0
        sleep 0.25
    done
    fail "the Import Text window stayed open"
}

# 1. NUL characters.
open_text "$WORK/nul.csv"
BOX=$(wait_window '^INFO$') || fail "no message about the NUL characters"
if [ -n "${BOX:-}" ]; then
    check_window "$BOX" "$ART/import_text_nul_message.png"
    xdotool windowfocus --sync "$BOX" key Return
fi
DLG=$(wait_window '^Import Text$') || { fail "no Import Text window for the NUL file"; exit 1; }
sleep 0.5
check_window "$DLG" "$ART/import_text_nul.png"
import_all import_text_nul
[ "$(rows)" = "$(printf '9|Jane|4A616E65|Oslo\n10|Bob|426F62|Rome\n11|Cy|4379|Paris')" ] ||
    fail "the card table got other values: $(rows)"

# 2. A value of 10 MB: the window is there within the wait's bound and
# is drawn; the value goes in whole.
open_text "$WORK/long.csv" again
DLG=$(wait_window '^Import Text$') || { fail "no Import Text window for the 10 MB value"; exit 1; }
sleep 0.5
check_window "$DLG" "$ART/import_text_long.png"
import_all import_text_long
[ "$(sqlite3 "$DB" "SELECT INDEX_, length(Name), Department FROM Demo_tbl WHERE INDEX_ > 11 ORDER BY INDEX_;")" = \
  "$(printf '12|10000000|Oslo\n13|3|Rome')" ] || fail "the 10 MB value did not go in whole"

[ "$(sqlite3 "$DB" "SELECT * FROM Demo_tbl WHERE INDEX_ <= 8 ORDER BY INDEX_;")" = "$BEFORE" ] ||
    fail "the demo's own records changed"
shot import_text_end
[ "$FAILS" = 0 ] && echo "import text: NUL characters left out and named, a 10 MB value shown at once and stored whole"
exit "$FAILS"

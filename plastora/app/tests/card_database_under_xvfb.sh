#!/usr/bin/env bash
# The built program on a virtual X display under a window manager, driven
# with xdotool as a user drives it, on the demo project of a first start
# whose card table names the column of the design field Name FullName:
#  1. Database > Match Fields, Name bound to FullName, Match Fields: the
#     project file binds Name to FullName and the grid shows the names;
#  2. File > Exit (Yes: save), started again: the binding is still in the
#     project file, no column was added, the names are on the grid;
#  3. File > Exit, the card database cut short, started again: after the
#     backup question of the unsaved run, the box tells the card database
#     cannot be used with SQLite's reason and its backup copy; OK, the
#     Backup dialog's "Backup Folder" for the database, OK: the records are
#     back.
# Screens go to the artifacts folder.
#   card_database_under_xvfb.sh <program folder> <source folder> <artifacts folder>
# Runs under xvfb-run and testing/with-openbox.sh on a 1280x1024 screen:
# the places below are those of that screen with the window manager's
# title bars.
set -u
. "$(dirname "$0")/first_start_env.sh" "$1" "$2" "$3"
shot() { import -window root "$ART/$1.png"; }
titles() { xdotool search --onlyvisible --name '.' 2>/dev/null | while read -r w; do xdotool getwindowname "$w"; done; }
cbp() { iconv -f UTF-16 -t UTF-8 "$DEMO/Demo.cbp" | tr -d '\r' | grep "^$1=" | cut -d= -f2-; }
sql() { sqlite3 "$DEMO/Demo.db" "$1"; }
# Clicks at a point given relative to the client area of a window.
click_in() {
    local X Y WIDTH HEIGHT SCREEN WINDOW
    eval "$(xdotool getwindowgeometry --shell "$1")"
    xdotool mousemove $((X + $2)) $((Y + $3)) click "${4:-1}"
}
start() {
    (cd "$WORK" && exec "$BIN/Plastora" "$DEMO/Demo.cbp" >> "$WORK/out.log" 2>&1) &
    PID=$!
}
frame() { wait_window 'Demo.cbp - ' 120; }
database_tab() {
    xdotool mousemove 424 33 click 1
    sleep 2
}

sql "ALTER TABLE Demo_tbl RENAME COLUMN Name TO FullName;"
NAMES=$(sql "SELECT group_concat(FullName, '|') FROM Demo_tbl ORDER BY INDEX_;")

# 1. Match Fields.
start
FRAME=$(frame) || { fail "the frame did not appear"; exit 1; }
sleep 2
database_tab
xdotool mousemove 184 94 click 1  # Match Fields
MATCH=$(wait_window '^Manage field list$') || { fail "Match Fields opened no dialog"; shot match_missing; exit 1; }
sleep 1
click_in "$MATCH" 69 39                # the DB Field cell of Name
sleep 0.7
xdotool mousemove 0 0
click_in "$MATCH" 312 82              # FullName in the column list, twice
xdotool click --repeat 2 --delay 80 1
sleep 1
check_window "$MATCH" "$ART/match_fields_chosen.png"
click_in "$MATCH" 255 290              # Match Fields
wait_for eval '! titles | grep -q "^Manage field list\$"' || fail "the Match Fields dialog stayed open"
wait_for eval '[ "$(cbp TBL_Fields)" = "FullName|Department|CardNo|Photo|Stored|UID" ]' ||
    fail "Match Fields wrote TBL_Fields=$(cbp TBL_Fields)"
shot matched
COLUMNS=$(sql "SELECT group_concat(name) FROM pragma_table_info('Demo_tbl');")

# 2. Exit (saved) and a new start.
file_exit 20
answer_box alt+y
ended || { fail "Exit left the program running"; kill "$PID"; }
start
frame > /dev/null || fail "the frame did not appear again"
sleep 2
database_tab
shot reopened
[ "$(cbp TBL_Fields)" = "FullName|Department|CardNo|Photo|Stored|UID" ] ||
    fail "the reopen wrote TBL_Fields=$(cbp TBL_Fields)"
[ "$(sql "SELECT group_concat(name) FROM pragma_table_info('Demo_tbl');")" = "$COLUMNS" ] ||
    fail "the reopen changed the card table's columns"
[ "$(sql "SELECT group_concat(FullName, '|') FROM Demo_tbl ORDER BY INDEX_;")" = "$NAMES" ] ||
    fail "the names changed"

# 3. The card database cut short.
file_exit 20
ended || { fail "the second Exit left the program running"; kill "$PID"; }
truncate -s 20000 "$DEMO/Demo.db"
start
# In turn: the question of the unsaved run (an information box with OK),
# its Backup dialog (the files kept), the open's backup refresh that could
# not copy the damaged file (an error box), then the box of the damaged card
# database (information, OK and Cancel).
TOLD=""
INFOS=0
for _ in $(seq 1 12); do
    sleep 2
    T=$(titles)
    if grep -qx 'Backup' <<< "$T" || grep -qx 'ERROR' <<< "$T"; then
        xdotool key Return
    elif grep -qx 'INFO' <<< "$T"; then
        INFOS=$((INFOS + 1))
        if [ "$INFOS" -eq 2 ]; then
            check_window "$(window_id '^INFO$')" "$ART/damaged_card_database.png"
            TOLD=1
            xdotool key Return
            break
        fi
        xdotool key Return
    fi
done
[ -n "$TOLD" ] || fail "no box told the damaged card database"
BACKUP=$(wait_window '^Backup$') || { fail "OK opened no Backup dialog"; shot backup_missing; }
if [ -n "${BACKUP:-}" ]; then
    sleep 1
    check_window "$BACKUP" "$ART/backup_dialog.png"
    click_in "$BACKUP" 28 178              # DB File: Backup Folder
    sleep 0.5
    click_in "$BACKUP" 326 215             # OK
    sleep 3
fi
wait_for eval '[ "$(sql "SELECT group_concat(FullName, '"'|'"') FROM Demo_tbl ORDER BY INDEX_;" 2>/dev/null)" = "$NAMES" ]' ||
    fail "the records did not come back"
database_tab
shot restored
ls "$DEMO/Backup" | grep -q '^Demo\.[0-9-]*\.db$' || fail "the damaged file was not kept beside the backups"
kill "$PID" 2>/dev/null

[ "$FAILS" -eq 0 ] && echo "all passed"
exit "$FAILS"

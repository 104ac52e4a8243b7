#!/usr/bin/env bash
# The built program on a virtual X display, driven with xdotool, on the
# demo project of a first start:
#  1. cards sent and never confirmed: the card database as a program killed
#     between a card's delivery and its print mark leaves it (the trace of
#     the send in PRTINFO, no mark): the open asks once for each card; Yes
#     marks it, No keeps its mark (read with sqlite3); asked no more after.
#  2. the project folder seen read-only (a read-only bind mount; skipped
#     where none can be made): one box at the open, one at Ctrl+S, one at
#     File > Exit (answered No: the program ends); no file changes;
#  3. a full disk at Ctrl+S (a small tmpfs): one failure box with its cause;
#  4. a design cut short: one box at the open, the good backup copy kept.
# Screens of the boxes are kept in the artifacts folder.
#   project_faults_under_xvfb.sh <program folder> <source folder> <artifacts folder>
# Runs under xvfb-run on a 1280x1024 screen (the File menu's places).
set -u
. "$(dirname "$0")/first_start_env.sh" "$1" "$2" "$3"
MOUNTED=
trap '[ -n "$PID" ] && kill "$PID" 2>/dev/null; [ -n "$MOUNTED" ] && umount -l "$MOUNTED"; rm -rf "$WORK"' EXIT
sums() { (cd "$DEMO" && md5sum Demo.cbd Demo.cbp Demo.db Backup/Demo.cbd Backup/Demo.cbp Backup/Demo.db; ls); }
box() { xdotool search --onlyvisible --name '^(INFO|ERROR)$' 2>/dev/null | head -1; }
# Waits for the next box, keeps its picture, counts it (BOX is its id).
SEEN=0
BOX=
next_box() {
    BOX=$(wait_window '^(INFO|ERROR)$' 60) || { fail "no box for $1"; return 1; }
    sleep 0.5
    check_window "$BOX" "$ART/$1.png"
    SEEN=$((SEEN + 1))
}
# Answers the box with a key and waits until it is gone.
answer() {
    xdotool key "$1"
    for _ in $(seq 1 40); do
        [ "$(box)" != "$BOX" ] && return 0
        sleep 0.25
    done
    fail "the box stayed after $1"
}
no_more_box() {
    sleep 1.5
    [ -z "$(box)" ] || { fail "another box after $1: $(xdotool getwindowname "$(box)")"; xdotool key Escape; }
}
start() {
    (cd "$WORK" && exec "$BIN/Plastora" "$DEMO/Demo.cbp" >> "$WORK/out.log" 2>&1) &
    PID=$!
}
frame_up() { wait_window 'Demo.cbp - ' 80 > /dev/null || fail "the frame did not appear"; sleep 1.5; }
mark() { sqlite3 "$DEMO/Demo.db" "SELECT INDEX_ || ':' || PRTMARK || ':' || PRTINFO FROM Demo_tbl WHERE INDEX_ IN (2, 3);"; }

# 0. Killed between a card's delivery and its print mark: a peer takes the
# card database's write lock once the record holds the trace of the send
# (before the card goes), so the mark waits; the program is killed as soon
# as the card log has the delivered card.
start
frame_up
xdotool mousemove 424 14 click 1  # the Database tab
sleep 2
xdotool mousemove 419 70 click 1  # Print Records
SEL=$(wait_window '^Select Printer$' 40) || fail "no printer choice"
click_in "$SEL" 228 117  # Confirm
RUN=$(wait_window '^BRELO-P Virtual USB$' 40) || fail "no print run window"
python3 - "$DEMO/Demo.db" "$WORK/locked" <<'PY' &
import sqlite3, sys, time
db, flag = sys.argv[1], sys.argv[2]
c = sqlite3.connect(db, timeout=30, isolation_level=None)
for _ in range(1200):
    try:
        if c.execute("SELECT count(*) FROM Demo_tbl WHERE PRTINFO LIKE '[SENT %'").fetchone()[0]:
            break
    except sqlite3.OperationalError:
        pass
    time.sleep(0.02)
c.execute("BEGIN IMMEDIATE")
open(flag, "w").close()
time.sleep(120)
PY
PEER=$!
PIDS="$PIDS $PEER"
click_in "$RUN" 146 264  # Print
CARDS=$HOME/Documents/Brelo/Cards/cards.log
for _ in $(seq 1 120); do
    grep -q 'outcome=delivered' "$CARDS" 2>/dev/null && break
    sleep 0.25
done
kill -9 "$PID"
wait "$PID" 2>/dev/null
PID=
kill "$PEER"
wait "$PEER" 2>/dev/null
[ "$(grep -c 'outcome=delivered' "$CARDS" 2>/dev/null)" = 1 ] || fail "no card delivered before the kill"
[ -f "$WORK/locked" ] || fail "the record held no trace before the card was delivered"
[ "$(sqlite3 "$DEMO/Demo.db" "SELECT PRTMARK FROM Demo_tbl WHERE INDEX_ = 1;")" = "" ] ||
    fail "the mark was written before the kill"
# The next open: the interrupted run's notice and its backup dialog (files
# kept), then the question; Yes marks the card.
start
next_box killed_run_notice && answer Return
BACKUP=$(wait_window '^Backup$' 40) || fail "no backup dialog"
check_window "$BACKUP" "$ART/killed_run_backup_dialog.png"
xdotool key Return  # keep the files
next_box killed_card_question && answer alt+y
frame_up
[ "$(sqlite3 "$DEMO/Demo.db" "SELECT PRTMARK || ':' || PRTINFO FROM Demo_tbl WHERE INDEX_ = 1;")" = "*:" ] ||
    fail "Yes wrote: $(sqlite3 "$DEMO/Demo.db" "SELECT PRTMARK || ':' || PRTINFO FROM Demo_tbl WHERE INDEX_ = 1;")"
file_exit
next_box exit_question_after_the_kill && answer alt+y
ended || { fail "Exit did not end the program"; kill "$PID"; }
SEEN=0

# 1. Two cards sent, never confirmed.
sqlite3 "$DEMO/Demo.db" "UPDATE Demo_tbl SET PRTINFO = '[SENT 2026-12-29 13:05:12 BRELO-P Virtual]' || char(10)
    WHERE INDEX_ IN (2, 3);"
start
next_box sent_card_question && answer alt+y
next_box sent_card_question_2 && answer alt+n
no_more_box "the two questions"
frame_up
[ "$SEEN" -eq 2 ] || fail "$SEEN boxes for two cards"
[ "$(mark | tr '\n' ' ')" = "2:*: 3:: " ] || fail "the answers wrote: $(mark | tr '\n' ' ')"
file_exit
next_box exit_question_after_marks && answer alt+y
ended || { fail "Exit did not end the program"; kill "$PID"; }
start
frame_up
[ -z "$(box)" ] || fail "asked again after the answers"
file_exit
ended || { fail "the second Exit did not end the program"; kill "$PID"; }

# 2. A read-only project folder.
if mount --bind "$DEMO" "$DEMO" 2>/dev/null; then
    MOUNTED=$DEMO
    if mount -o remount,ro,bind "$DEMO" 2>/dev/null; then
        BEFORE=$(sums)
        SEEN=0
        start
        next_box read_only_open && answer Return
        no_more_box "the read-only notice"
        frame_up
        change_design
        xdotool key ctrl+s
        next_box read_only_save && answer Escape
        no_more_box "Ctrl+S"
        file_exit
        next_box read_only_exit && answer alt+n
        ended || { fail "No at the read-only exit question left the program running"; kill "$PID"; }
        [ "$SEEN" -eq 3 ] || fail "$SEEN boxes on the read-only project (3 expected)"
        [ "$(sums)" = "$BEFORE" ] || fail "files of the read-only project changed"
    else
        echo "skipped: the read-only remount is not allowed here"
    fi
    umount -l "$DEMO"
    MOUNTED=
else
    echo "skipped: no bind mount can be made here"
fi

# 3. A full disk at Ctrl+S (a small tmpfs holding a copy of the project;
# skipped where none can be mounted): after the save question, one box
# with the design's path and the system's cause.
SMALL=$WORK/small
mkdir -p "$SMALL"
if mount -t tmpfs -o size=8m tmpfs "$SMALL" 2>/dev/null; then
    MOUNTED=$SMALL
    cp -r "$DEMO" "$SMALL/Demo"
    DEMO_SAVED=$DEMO
    DEMO=$SMALL/Demo
    SEEN=0
    start
    frame_up
    cat /dev/zero > "$SMALL/filler" 2>/dev/null
    change_design
    xdotool key ctrl+s
    next_box full_disk_question && answer alt+y
    next_box full_disk_failure
    xwd_text=$(xdotool getwindowname "$BOX")
    [ "$xwd_text" = "ERROR" ] || fail "the failure box is titled $xwd_text"
    answer Return
    no_more_box "the full disk's failure"
    [ "$SEEN" -eq 2 ] || fail "$SEEN boxes at Ctrl+S on a full disk (2 expected)"
    kill "$PID"
    wait "$PID" 2>/dev/null
    PID=
    DEMO=$DEMO_SAVED
    umount -l "$SMALL"
    MOUNTED=
else
    echo "skipped: no tmpfs can be mounted here"
fi

# 4. A damaged design (cut short) of a project saved properly: the open
# fails with one box.
start
frame_up
change_design
file_exit
next_box save_before_the_damage && answer alt+y
ended || { fail "Exit did not end the program"; kill "$PID"; }
head -c 30000 "$DEMO/Demo.cbd" > "$WORK/cut.cbd" && cp "$WORK/cut.cbd" "$DEMO/Demo.cbd"
SEEN=0
start
next_box damaged_design && answer Return
no_more_box "the damaged design"
[ "$SEEN" -eq 1 ] || fail "$SEEN boxes for a damaged design"
ls "$DEMO/Backup" | grep -Eq '^Demo\.[0-9]{8}-[0-9]{6}\.cbd$' || fail "the good backup copy was not kept"
kill "$PID"
wait "$PID" 2>/dev/null
PID=

[ "$FAILS" -eq 0 ] && echo "all passed"
exit "$FAILS"

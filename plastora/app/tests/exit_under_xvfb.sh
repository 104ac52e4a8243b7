#!/usr/bin/env bash
# The built program on a virtual X display, driven with xdotool as a user
# drives it, on a copy of the demo project:
#  1. open, show the print queue window, File > Exit: the process ends, and
#     no file of the project changed;
#  2. open again: nothing is asked, no file changes; a change to the design,
#     File > Exit, Cancel at the question: the program stays and no file
#     changes; File > Exit, No: the process ends and the design file is as
#     it was;
#  3. open, change, File > Exit, Yes: the process ends with the design saved
#     and its backup copy refreshed.
# Screens of the question boxes are kept in build/artifacts.
#   exit_under_xvfb.sh <program folder> <source folder> <artifacts folder>
# Runs under xvfb-run (DISPLAY set) on a 1280x1024 screen: the ribbon's
# places below are those of that screen.
set -u
. "$(dirname "$0")/first_start_env.sh" "$1" "$2" "$3"
sums() { (cd "$DEMO" && md5sum Demo.cbd Demo.cbp Demo.db Backup/Demo.cbd Backup/Demo.cbp Backup/Demo.db); }
windows() { xdotool search --onlyvisible --name '.' 2>/dev/null | while read -r w; do xdotool getwindowname "$w"; done; }
shot() { import -window root "$ART/$1.png"; }

start() {
    (cd "$WORK" && exec "$BIN/Plastora" "$DEMO/Demo.cbp" >> "$WORK/out.log" 2>&1) &
    PID=$!
    for _ in $(seq 1 60); do
        xdotool search --onlyvisible --name 'Demo.cbp - ' >/dev/null 2>&1 && break
        sleep 0.5
    done
    xdotool search --onlyvisible --name 'Demo.cbp - ' >/dev/null 2>&1 || fail "the frame did not appear"
    sleep 2
}

# 1. The queue window open at exit.
start
OPENED=$(sums)
xdotool mousemove 424 14 click 1  # the Database tab
sleep 1.5
xdotool mousemove 457 73 click 1  # Print Queue
sleep 1.5
windows | grep -q 'Card Printer(Demo.cbp)' || fail "the print queue window did not open"
shot exit_queue_open
file_exit
ended || { fail "exit with the queue window open left the process running"; shot exit_queue_left; kill "$PID"; }
[ "$(sums)" = "$OPENED" ] || fail "files changed by open and exit: $(diff <(echo "$OPENED") <(sums))"

# 2. Opened again: silent; Cancel keeps the program, No keeps the file.
start
[ "$(windows | grep -vc 'Demo.cbp - ')" -eq 0 ] || fail "the second open showed: $(windows)"
[ "$(sums)" = "$OPENED" ] || fail "the second open changed files"
change_design
file_exit
shot exit_question
# The question is drawn on the screen, not left black.
QUESTION=$(wait_for program_box)
if [ -n "$QUESTION" ]; then check_window "$QUESTION" "$ART/exit_question_box.png"; else fail "no exit question on the screen"; fi
xdotool key Escape
wait_for box_gone "$QUESTION" || fail "Escape left the exit question up"
kill -0 "$PID" 2>/dev/null || fail "Cancel at the exit question ended the program"
[ "$(sums)" = "$OPENED" ] || fail "Cancel at the exit question changed files"
file_exit
answer_box alt+n
ended || { fail "No at the exit question left the program running"; kill "$PID"; }
DESIGN=$(cd "$DEMO" && md5sum Demo.cbd)
[ "$DESIGN" = "$(echo "$OPENED" | head -1)" ] || fail "No at the exit question changed the design file"

# 3. Yes saves.
start
change_design
file_exit
answer_box alt+y
ended || { fail "Yes at the exit question left the program running"; kill "$PID"; }
[ "$(cd "$DEMO" && md5sum Demo.cbd)" != "$(echo "$OPENED" | head -1)" ] || fail "Yes did not save the design"
cmp -s "$DEMO/Demo.cbd" "$DEMO/Backup/Demo.cbd" || fail "Yes did not refresh the design's backup copy"

[ "$FAILS" -eq 0 ] && echo "all passed"
exit "$FAILS"

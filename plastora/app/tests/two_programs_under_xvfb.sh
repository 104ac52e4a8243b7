#!/usr/bin/env bash
# Two copies of the built program on one project, on a virtual X display:
#  1. the first opens the demo project and holds its lock;
#  2. a second started on the same project says that it is open elsewhere
#     and opens nothing: no file of the project changes and the lock stays
#     the first one's;
#  3. the first killed (a crash), a third start opens the project.
# A screen of the second program's message is kept in build/artifacts.
#   two_programs_under_xvfb.sh <program folder> <source folder> <artifacts folder>
set -u
. "$(dirname "$0")/first_start_env.sh" "$1" "$2" "$3"
PIDS=()
trap 'for p in "${PIDS[@]}"; do kill -9 "$p" 2>/dev/null; done; rm -rf "$WORK"' EXIT
sums() { (cd "$DEMO" && md5sum Demo.cbd Demo.cbp Demo.db Backup/Demo.cbd Backup/Demo.cbp Backup/Demo.db); }
start() {  # start <log name>; sets PID
    (cd "$WORK" && exec "$BIN/Plastora" "$DEMO/Demo.cbp" >> "$WORK/$1.log" 2>&1) &
    PID=$!
    PIDS+=("$PID")
}
frame_of() {  # frame_of <pid>: the program's frame shows the project
    for _ in $(seq 1 60); do
        for w in $(xdotool search --onlyvisible --pid "$1" --name 'Demo.cbp - ' 2>/dev/null); do return 0; done
        sleep 0.5
    done
    return 1
}
lock_holder() { cat "$DEMO/Demo.lock" 2>/dev/null; }
# The frame's title names the file before the project is opened: the lock
# is taken a while later.
lock_names() { [ "$(lock_holder)" = "$1" ]; }

# 1. The first program.
start first
FIRST=$PID
frame_of "$FIRST" || fail "the first program did not open the project"
wait_for lock_names "$FIRST" || fail "the lock does not name the first program ($(lock_holder))"
sleep 2
OPENED=$(sums)

# 2. The second one on the same project.
start second
SECOND=$PID
BOX=""
for _ in $(seq 1 60); do
    # Its frame and the message on it (the frame's title names the file
    # it was started with even though nothing was opened).
    for w in $(xdotool search --onlyvisible --pid "$SECOND" --name '.' 2>/dev/null); do
        xdotool getwindowname "$w" | grep -q 'Demo.cbp - ' || BOX=$w
    done
    [ -n "$BOX" ] && break
    sleep 0.5
done
sleep 2
[ -n "$BOX" ] || fail "the second program showed nothing"
import -window root "$ART/two_programs_second.png"
kill -0 "$SECOND" 2>/dev/null || fail "the second program ended instead of telling"
[ "$(sums)" = "$OPENED" ] || fail "files changed by the second program: $(diff <(echo "$OPENED") <(sums))"
[ "$(lock_holder)" = "$FIRST" ] || fail "the second program took the lock"
kill -9 "$SECOND"

# 3. The first one crashes; the project opens again.
kill -9 "$FIRST"
wait "$FIRST" 2>/dev/null
start third
THIRD=$PID
frame_of "$THIRD" || fail "the project did not open after the first program crashed"
wait_for lock_names "$THIRD" || fail "the lock does not name the third program ($(lock_holder))"

[ "$FAILS" -eq 0 ] && echo "two programs on one project: ok"
exit "$FAILS"

#!/usr/bin/env bash
# The commands of the README's "Trying each program" section, run as they
# are written there, on an empty home folder: the set-up script and the
# command clients end without an error, every program shows its window
# and no box at start, a background helper keeps running, and the clients
# print what they are there to show (the print server's lines: a job of
# the queue they add completes), and nothing lands in the source folder.
#   readme_commands_test.sh <source folder> <build folder>
set -uo pipefail
SRC=$1
BUILD=$2
SHOTS="$BUILD/artifacts/readme-commands"
FAILED=0
. "$SRC/samples/tests/xdo.sh"
fresh_home

# The section's indented command lines, their comments left off.
mapfile -t COMMANDS < <(awk '/^## Trying each program/{on=1; next} /^## /{on=0} on && /^    [^ ]/' "$SRC/README.md" |
  sed -e 's/^    //' -e 's/[[:space:]]\{2,\}#.*$//')
[ "${#COMMANDS[@]}" -ge 7 ] || { echo "FAILED: the README lists ${#COMMANDS[@]} commands"; exit 1; }

# They run from the source folder, as the README says. A build elsewhere
# is reached from a folder of their own that holds the source folder's
# scripts and that build as the source folder would.
if [ "$(cd "$SRC/build" 2>/dev/null && pwd -P)" = "$(cd "$BUILD" && pwd -P)" ]; then
  WORK="$SRC"
else
  WORK="$HOME_DIR/work"
  mkdir -p "$WORK"
  ln -s "$(cd "$BUILD" && pwd -P)" "$WORK/build"
  ln -s "$SRC/scripts" "$WORK/scripts"
  ln -s "$SRC/resources" "$WORK/resources"
fi
cd "$WORK" || exit 1
# What the commands write into the folder they run in is found by its time.
MARK="$HOME_DIR/before-the-commands"
touch "$MARK"
n=0
ran=0
for c in "${COMMANDS[@]}"; do
  n=$((n + 1))
  name=$(basename "${c%% *}")
  log="$SHOTS/$n-$name.log"
  case "$c" in
    *'&')
      # A helper in the background: it keeps running. Given time to start:
      # until it says something (a silent one, 20 s).
      bash -c "exec ${c%&}" > "$log" 2>&1 &
      pid=$!
      PIDS+=("$pid")
      for _ in $(seq 100); do [ -s "$log" ] && break; sleep 0.2; done
      kill -0 "$pid" 2>/dev/null || fail "$c: ended at once ($(cat "$log"))"
      ;;
    *)
      # A command that ends by itself must succeed; one that keeps running
      # is a program with a window, which must show no box.
      bash -c "exec $c" > "$log" 2>&1 &
      pid=$!
      for _ in $(seq 15); do kill -0 "$pid" 2>/dev/null || break; sleep 0.2; done
      if ! kill -0 "$pid" 2>/dev/null; then
        wait "$pid" || fail "$c: exit status $? ($(cat "$log"))"
      else
        PIDS+=("$pid")
        if win=$(process_window "$pid"); then
          sleep 2
          shot "$n-$name"
          boxes=$(other_windows "$pid" "$win")
          [ -z "$boxes" ] || fail "$c: a box came up ($(echo "$boxes" | tr '\n' ' '))"
        else
          fail "$c shows no window ($(cat "$log"))"
        fi
        kill "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
      fi
      ;;
  esac
  ran=$((ran + 1))
done
# What the commands are there to show.
grep -q '^version: 1001500$' "$SHOTS"/*-LumarkCmd.log || fail "LumarkCmd version: $(cat "$SHOTS"/*-LumarkCmd.log)"
[ -s "$HOME/.config/brelo/markezd.log" ] || fail "the laser log $HOME/.config/brelo/markezd.log is empty"
grep -q ' points$' "$SHOTS"/*-WendrixOutline.log || fail "WendrixOutline: $(cat "$SHOTS"/*-WendrixOutline.log)"
[ -s "$(ls "$SHOTS"/*-DobrinMessage.log)" ] || fail "DobrinMessage printed nothing"
[ -f "$BUILD/bin/firmware/hopper-1.3.1.bin" ] || fail "the sample firmware image the README names is missing"
# The self-test job the lp line sent through the queue the lpadmin line
# added completes on the print server the README starts.
job=$(sed -n 's/^request id is \(BreloCard-[0-9]*\).*/\1/p' "$SHOTS"/*-printf.log)
if [ -z "$job" ]; then
  fail "the lp line: $(cat "$SHOTS"/*-printf.log)"
else
  done_job=""
  for _ in $(seq 150); do
    lpstat -W completed -o BreloCard 2>/dev/null | grep -q "^$job " && { done_job=1; break; }
    sleep 0.2
  done
  [ -n "$done_job" ] || fail "$job did not complete ($(lpstat -o BreloCard 2>&1))"
fi
# Kordel's monthly log is with the trace files; nothing was written into
# the folder the commands ran in.
ls "$HOME"/.local/state/brelo/*-Kordel.log > /dev/null 2>&1 || fail "Kordel's log is not in ~/.local/state/brelo"
written=$(find "$WORK/" -mindepth 1 -newer "$MARK" \( -type f -o -type d \) -not -path "$WORK/build*" \
  -not -path "*/.git" -not -path "*/.git/*" 2>/dev/null)
[ -z "$written" ] || fail "the commands wrote into $WORK: $written"
[ "$FAILED" = 0 ] && echo "README: $ran commands ran as written"
exit "$FAILED"

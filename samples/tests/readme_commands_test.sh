#!/usr/bin/env bash
# The commands of the README's "Trying each program" section, run as they
# are written there, on an empty home folder: the set-up script and the
# command clients end without an error, every program shows its window
# and no box at start, a background helper keeps running, and the clients
# print what they are there to show. The print server's two lines are run
# by toskel_tests against a cupsd of its own.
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

# They run in a folder of their own that reaches the source folder's build
# and scripts as the source folder does: what a program writes into its
# current folder (Kordel's monthly log) stays out of the source tree.
WORK="$HOME_DIR/work"
mkdir -p "$WORK"
ln -s "$(cd "$BUILD" && pwd -P)" "$WORK/build"
ln -s "$SRC/scripts" "$WORK/scripts"
cd "$WORK" || exit 1
n=0
ran=0
for c in "${COMMANDS[@]}"; do
  n=$((n + 1))
  name=$(basename "${c%% *}")
  log="$SHOTS/$n-$name.log"
  case "$c" in
    lpadmin*|*'| lp '*)
      # The print server's lines: toskel_tests runs them against a cupsd of its own.
      continue
      ;;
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
[ "$FAILED" = 0 ] && echo "README: $ran commands ran as written"
exit "$FAILED"

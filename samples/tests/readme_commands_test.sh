#!/usr/bin/env bash
# The commands of the README's "Trying each program" section, run as they
# are written there, from the source folder on an empty home folder: the
# set-up script ends without an error, every program shows its window (a
# background helper keeps running) and none shows an error box at start.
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
  sed -e 's/^    //' -e 's/[[:space:]]*#.*$//')
[ "${#COMMANDS[@]}" -ge 7 ] || { echo "FAILED: the README lists ${#COMMANDS[@]} commands"; exit 1; }
# The build folder the README names is this build's.
[ "$(cd "$SRC/build" 2>/dev/null && pwd -P)" = "$(cd "$BUILD" && pwd -P)" ] ||
  { echo "FAILED: the README's commands run in $SRC/build, the build is $BUILD"; exit 1; }

cd "$SRC" || exit 1
n=0
for c in "${COMMANDS[@]}"; do
  n=$((n + 1))
  name=$(basename "${c%% *}")
  log="$SHOTS/$n-$name.log"
  case "$c" in
    *'&')
      bash -c "exec ${c%&}" > "$log" 2>&1 &
      pid=$!
      PIDS+=("$pid")
      sleep 2
      kill -0 "$pid" 2>/dev/null || fail "$c: ended at once ($(cat "$log"))"
      ;;
    build/bin/*)
      bash -c "exec $c" > "$log" 2>&1 &
      pid=$!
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
      ;;
    *)
      bash -c "$c" > "$log" 2>&1 || fail "$c: $(cat "$log")"
      ;;
  esac
done
[ -f "$BUILD/bin/firmware/hopper-1.3.1.bin" ] || fail "the sample firmware image the README names is missing"
[ "$FAILED" = 0 ] && echo "README: ${#COMMANDS[@]} commands ran as written"
exit "$FAILED"

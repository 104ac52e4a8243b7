# Helpers of the tests that drive the built programs on a virtual X display
# with xdotool and read what they show (sourced, not run). Each test sets
# SHOTS (the folder of its screenshots) and FAILED=0 before using them.

fail() { echo "FAILED: $*"; FAILED=1; }

# An empty home folder for the test's programs, and SHOTS emptied of an
# earlier run's pictures and logs. At exit the program started last (PID)
# and the programs whose ids were added to PIDS are ended and the home
# folder is removed.
#   fresh_home [<build folder> <name>]   SHOTS = <build folder>/artifacts/<name>
fresh_home() {
  [ $# -ge 2 ] && SHOTS="$1/artifacts/$2"
  mkdir -p "$SHOTS"
  rm -f "$SHOTS"/*.png "$SHOTS"/*.log
  HOME_DIR=$(mktemp -d)
  PID=
  PIDS=()
  trap end_programs EXIT
  export HOME="$HOME_DIR"
  unset BRELO_ROOT XDG_CONFIG_HOME XDG_STATE_HOME BRELO_DEBUG_OUTPUT
}
end_programs() {
  local p
  for p in $PID "${PIDS[@]}"; do kill "$p" 2>/dev/null && wait "$p" 2>/dev/null; done
  rm -rf "$HOME_DIR"
}
shot() { import -window root "$SHOTS/$1.png" 2>/dev/null; }

# The first shown window xdotool finds with these search options, once it
# is shown (waits up to 20 s).
find_window() {
  local id
  for _ in $(seq 100); do
    id=$(xdotool search --onlyvisible "$@" 2>/dev/null | head -1)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.2
  done
  return 1
}
# The window of that exact title; the first window of a process.
window() { find_window --name "^$1\$"; }
process_window() { find_window --pid "$1"; }
# Clicks at a point of a window, given relative to its top-left corner.
click_in() {
  local X Y
  eval "$(xdotool getwindowgeometry --shell "$1")"
  xdotool mousemove $((X + $2)) $((Y + $3)) click 1
}
# The titles of the shown windows of a process other than `main` (message
# boxes and dialogs), one a line.
other_windows() {
  local w
  for w in $(xdotool search --onlyvisible --pid "$1" 2>/dev/null); do
    [ "$w" = "$2" ] || xdotool getwindowname "$w"
  done
}
# Waits until the shell condition holds, up to 30 s by the clock (a busy
# machine is slow, not wrong).
wait_for() {
  local end=$((SECONDS + 30))
  until eval "$1"; do
    [ "$SECONDS" -ge "$end" ] && return 1
    sleep 0.2
  done
}
has_lines() { [ -f "$1" ] && [ "$(wc -l < "$1")" -ge "$2" ]; }
# Waits until the file holds `n` lines.
wait_lines() { wait_for "has_lines $(printf %q "$1") $2"; }
no_window() { [ -z "$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null)" ]; }
# Waits until the window of that title is gone.
wait_gone() { wait_for "no_window $(printf %q "$1")"; }
# The demo project's card table (the test sets DEMO).
sql() { sqlite3 "$DEMO/Demo.db" "$1"; }
# A picture of many colours: the card was drawn, not left blank.
colourful() { [ "$(convert "$1" -format '%k' info: 2>/dev/null || echo 0)" -gt 200 ]; }
# Waits up to 10 s for a colourful picture: the virtual printer writes its
# pictures on threads of its own, after the card's line in cards.log.
wait_colourful() {
  for _ in $(seq 50); do
    [ -f "$1" ] && colourful "$1" && return 0
    sleep 0.2
  done
  return 1
}
# Colours in a part of a screenshot: <picture> <width>x<height>+<x>+<y>.
colours_in() { convert "$1" -crop "$2" +repage -format '%k' info: 2>/dev/null || echo 0; }
# True when a part of two screenshots differs: <before> <after> <geometry>.
changed_in() {
  local a b
  a=$(convert "$1" -crop "$3" +repage -format '%#' info: 2>/dev/null)
  b=$(convert "$2" -crop "$3" +repage -format '%#' info: 2>/dev/null)
  [ -n "$a" ] && [ -n "$b" ] && [ "$a" != "$b" ]
}


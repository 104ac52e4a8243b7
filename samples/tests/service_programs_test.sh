#!/usr/bin/env bash
# The service programs on a new user's first start, through the built
# programs on a virtual X display: an empty home folder gets what run.sh
# writes (scripts/first-start.sh), then each program is started on it and
# its main page is used with clicks:
#   Travik   lists the virtual BRELO-P, connects (the printer's picture and
#            its modules' states appear), moves a card on its Move page,
#            lists the contact-chip reader on its IC page and prints the
#            test card on its Print page (a picture and a cards.log line
#            in ~/Documents/Brelo/Cards);
#   Tolvane  connects to it, shows the four module panels and moves a card;
#   Fermolt  lists it and updates the input hopper's firmware (the version
#            shown changes to the image's);
#   Pendor   finds the five stand-in modules BreloModules starts from the
#            written modules.ini; on every page one action is clicked and
#            the module's answer is read from Pendor's packet trace;
#   then Travik and Tolvane watch the printer vanish and show it gone.
# No action may bring up an error box. Screenshots and logs go to
# build/artifacts/service-programs.
#   service_programs_test.sh <source folder> <build folder>
set -uo pipefail
SRC=$1
BUILD=$2
BIN="$BUILD/bin"
SHOTS="$BUILD/artifacts/service-programs"
FAILED=0
. "$SRC/samples/tests/xdo.sh"
fresh_home

# Starts a program of build/bin with the debug channel on; sets PID and WIN.
start() {
  local name=$1
  shift
  BRELO_DEBUG_OUTPUT=1 "$BIN/$name" "$@" > "$SHOTS/$name.log" 2>&1 &
  PID=$!
  PIDS+=("$PID")
  WIN=$(process_window "$PID") || { fail "$name shows no window"; return 1; }
  sleep 2
}
stop() { kill "$PID" 2>/dev/null; wait "$PID" 2>/dev/null; }
# Fails when the program shows a box or dialog besides its window (closed).
no_box() {
  local boxes
  boxes=$(other_windows "$PID" "$WIN")
  [ -z "$boxes" ] && return 0
  fail "$1: a box came up ($(echo "$boxes" | tr '\n' ' '))"
  shot "box-$(echo "$1" | tr ' /' '__')"
  xdotool key Escape
  sleep 0.5
}
# Absolute crop geometry of a part of the window: <width> <height> <x> <y>.
part() {
  local X Y
  eval "$(xdotool getwindowgeometry --shell "$WIN")"
  echo "$1x$2+$((X + $3))+$((Y + $4))"
}
# Waits up to 20 s until every given part of the screen is blank (a few
# colours at most): wait_blank <name> <geometry>...
wait_blank() {
  local name=$1 g blank
  shift
  for _ in $(seq 40); do
    shot "$name"
    blank=1
    for g in "$@"; do [ "$(colours_in "$SHOTS/$name.png" "$g")" -le 4 ] || blank=0; done
    [ "$blank" = 1 ] && return 0
    sleep 0.5
  done
  return 1
}
# Waits up to 20 s until a part of the screen differs from the picture `before`.
wait_change() {
  local before=$1 geometry=$2 name=$3
  for _ in $(seq 40); do
    shot "$name"
    changed_in "$SHOTS/$before.png" "$SHOTS/$name.png" "$geometry" && return 0
    sleep 0.5
  done
  return 1
}

"$SRC/scripts/first-start.sh" "$BUILD/demo" > /dev/null || { echo "FAILED: first-start.sh"; exit 1; }
ROOT="$HOME/.config/brelo"
[ -f "$ROOT/printers.ini" ] && [ -f "$ROOT/modules.ini" ] || { echo "FAILED: no printers.ini or modules.ini"; exit 1; }

# ---- Travik (993 x 710): places in its window.
TRAVIK_DEVICE="240 18 14 16"       # the device list's shown entry
TRAVIK_CONNECT="385 22"
TRAVIK_PICTURE="960 130 11 51"     # the printer's picture above the pages
TRAVIK_CARD_MOVE="71 263"          # Move page: Card Move (from the input hopper to the printer)
TRAVIK_STATUS="240 370 740 325"    # Device Status
TRAVIK_IC_TAB="187 204"
TRAVIK_IC_READER="240 18 326 228"  # IC page: the reader list's shown entry
TRAVIK_PRINT_TAB="228 204"
TRAVIK_PRINT_MAKE="537 267"        # Print page: Make Print Data
TRAVIK_PRINT_TRANSFER="537 327"
TRAVIK_PRINT_START="537 393"
if start Travik; then
  xdotool getwindowname "$WIN" | grep -q '^Travik v' || fail "Travik: title $(xdotool getwindowname "$WIN")"
  shot travik-1-start
  [ "$(colours_in "$SHOTS/travik-1-start.png" "$(part $TRAVIK_DEVICE)")" -gt 4 ] || fail "Travik lists no printer"
  click_in "$WIN" $TRAVIK_CONNECT
  wait_change travik-1-start "$(part $TRAVIK_PICTURE)" travik-2-connected || fail "Travik: Connect shows no printer"
  [ "$(colours_in "$SHOTS/travik-2-connected.png" "$(part $TRAVIK_PICTURE)")" -gt 8 ] ||
    fail "Travik: the printer's picture is blank"
  no_box "Travik Connect"
  sleep 1
  shot travik-2-connected
  click_in "$WIN" $TRAVIK_CARD_MOVE
  wait_change travik-2-connected "$(part $TRAVIK_STATUS)" travik-3-card-moved || fail "Travik: Card Move changed nothing"
  sleep 1
  no_box "Travik Card Move"
  shot travik-3-card-moved
  # IC page: the flipper's contact-chip reader is listed.
  click_in "$WIN" $TRAVIK_IC_TAB
  sleep 1
  shot travik-4-ic
  [ "$(colours_in "$SHOTS/travik-4-ic.png" "$(part $TRAVIK_IC_READER)")" -gt 4 ] || fail "Travik: the IC page lists no reader"
  # Print page: the built-in test card, made, sent and printed on the card
  # the Move page put into the printer, lands in the cards folder with its
  # line in cards.log.
  click_in "$WIN" $TRAVIK_PRINT_TAB
  sleep 1
  click_in "$WIN" $TRAVIK_PRINT_MAKE
  sleep 1
  click_in "$WIN" $TRAVIK_PRINT_TRANSFER
  sleep 1
  click_in "$WIN" $TRAVIK_PRINT_START
  CARDS="$HOME/Documents/Brelo/Cards"
  wait_lines "$CARDS/cards.log" 1 && grep -q "^device=BRELO-P Virtual USB print=.* outcome=printed$" "$CARDS/cards.log" ||
    fail "Travik Print: no line in cards.log ($(cat "$CARDS/cards.log" 2>/dev/null))"
  PICTURE=$(ls "$CARDS"/BRELO-P_Virtual_USB-print*-page*.png 2>/dev/null | head -1)
  [ -n "$PICTURE" ] && colourful "$PICTURE" || fail "Travik Print: no card picture in $CARDS ($(ls "$CARDS"))"
  no_box "Travik Print"
  shot travik-5-printed
  stop
fi

# ---- Tolvane (1146 x 810): it connects to the first printer by itself.
TOLVANE_INPUT="260 220 28 134"     # the input hopper's status panel
TOLVANE_PRINTER="260 220 304 134"  # the printer's status panel
TOLVANE_CARD_MOVE="657 80"         # MOVE: Card Move (from the left side to the printer)
if start Tolvane; then
  xdotool getwindowname "$WIN" | grep -q '^Tolvane' || fail "Tolvane: title $(xdotool getwindowname "$WIN")"
  shot tolvane-1-start
  [ "$(colours_in "$SHOTS/tolvane-1-start.png" "$(part $TOLVANE_INPUT)")" -gt 4 ] ||
    fail "Tolvane shows no module state"
  no_box "Tolvane start"
  click_in "$WIN" $TOLVANE_CARD_MOVE
  wait_change tolvane-1-start "$(part $TOLVANE_PRINTER)" tolvane-2-card-moved ||
    fail "Tolvane: Card Move changed nothing on the printer's panel"
  sleep 1
  no_box "Tolvane Card Move"
  shot tolvane-2-card-moved
  stop
fi

# ---- Fermolt (499 x 358): the sample input-hopper image of another version.
IMAGE="$BIN/firmware/hopper-1.3.1.bin"   # the sample image the build writes
FERMOLT_DEVICE="250 18 66 13"
FERMOLT_FILE="261 109"             # Input Hopper tab: Binary File
FERMOLT_UPDATE="68 323"
FERMOLT_VERSION="90 30 18 127"     # the module's version in large letters
if start Fermolt; then
  xdotool getwindowname "$WIN" | grep -q 'Firmware Downloader' || fail "Fermolt: title $(xdotool getwindowname "$WIN")"
  shot fermolt-1-start
  [ "$(colours_in "$SHOTS/fermolt-1-start.png" "$(part $FERMOLT_DEVICE)")" -gt 4 ] || fail "Fermolt lists no printer"
  click_in "$WIN" $FERMOLT_FILE
  sleep 0.3
  xdotool type --delay 5 "$IMAGE"
  sleep 0.3
  click_in "$WIN" $FERMOLT_UPDATE
  sleep 1
  # "Do you still want to Continue?": Yes.
  if [ -n "$(other_windows "$PID" "$WIN")" ]; then xdotool key Return; else fail "Fermolt: Update asked nothing"; fi
  wait_change fermolt-1-start "$(part $FERMOLT_VERSION)" fermolt-2-updated || fail "Fermolt: the version did not change"
  sleep 1
  no_box "Fermolt Update"
  shot fermolt-2-updated
  stop
fi

# ---- Pendor (1063 x 660) on the stand-in modules of modules.ini.
"$BIN/BreloModules" > "$SHOTS/BreloModules.log" 2>&1 &
PIDS+=("$!")
wait_lines "$SHOTS/BreloModules.log" 5 || fail "BreloModules started no modules: $(cat "$SHOTS/BreloModules.log")"
PLOG="$SHOTS/Pendor.log"
# Waits up to 10 s for a reply of the module on COM<port> to <command> that
# came after line <mark> of Pendor's packet trace and was not refused.
answered() {
  local port=$1 command=$2 mark=$3 b='[0-9A-F]{2}'
  for _ in $(seq 50); do
    tail -n +$((mark + 1)) "$PLOG" |
      grep -Eq "^COM$port Recv [0-9]+: 53 $b $b [02468ACE][0-9A-F] $b $b $command " && return 0
    sleep 0.2
  done
  return 1
}
mark() { wc -l < "$PLOG"; }
# Clicks at a place of Pendor's window and checks the module's replies:
#   act <name> <x> <y> <port> <command>...
act() {
  local name=$1 x=$2 y=$3 port=$4 m c
  shift 4
  m=$(mark)
  click_in "$WIN" "$x" "$y"
  for c in "$@"; do answered "$port" "$c" "$m" || fail "Pendor $name: no answer to command $c on COM$port"; done
  sleep 0.5
  no_box "Pendor $name"
}
TAB_Y=37; PAGE_TAB_Y=64
if start Pendor; then
  xdotool getwindowname "$WIN" | grep -q '^BRELOP Test v' || fail "Pendor: title $(xdotool getwindowname "$WIN")"
  # A module's tab answers on its own port: the five tabs are the five modules.
  shot pendor-1-start
  # Input hopper: setup page (Get Config), test page (Get Status, one card out).
  act "Dispenser tab" 73 $TAB_Y 11
  act "Dispenser Get Config" 80 106 11 03 41
  act "Dispenser Test" 162 $PAGE_TAB_Y 11
  act "Dispenser Get Status" 565 248 11 02
  act "Dispenser Auto Card-Out" 266 117 11 31
  shot pendor-2-dispenser
  # Multi-input hopper: setup, test (its status and hopper 1's), diagnosis.
  act "Multi Dispenser tab" 223 $TAB_Y 12
  act "Multi Dispenser Setup" 34 $PAGE_TAB_Y 12
  act "Multi Dispenser Get Config" 80 106 12 03 41
  act "Multi Dispenser Test" 83 $PAGE_TAB_Y 12
  act "Multi Dispenser Get Status" 700 248 12 02
  act "Multi Dispenser Hopper1 Get Status" 233 206 12 02
  shot pendor-3-multi-test
  act "Multi Dispenser Diagnostic" 143 $PAGE_TAB_Y 12 02
  shot pendor-4-multi-diagnosis
  # Laminator: setup (Get Config), test (Status, Card-In).
  act "Laminator tab" 372 $TAB_Y 13
  act "Laminator Get Config" 71 98 13 03 05 41
  shot pendor-5-laminator-setup
  act "Laminator Test" 160 $PAGE_TAB_Y 13
  act "Laminator Status" 565 248 13 02
  act "Laminator Card-In" 278 114 13 32
  shot pendor-6-laminator-test
  # Flipper: setup (Get Config), test (Get Status, Flipper Card-In).
  act "Flipper tab" 500 $TAB_Y 14
  act "Flipper Setup" 53 $PAGE_TAB_Y 14
  act "Flipper Get Config" 80 106 14 03 41
  act "Flipper Test" 138 $PAGE_TAB_Y 14
  act "Flipper Get Status" 789 286 14 02
  act "Flipper Card-In" 462 116 14 32
  shot pendor-7-flipper-test
  # Output hopper: setup (Get Config), test (Status, Card-in to Stacker).
  act "Stacker tab" 622 $TAB_Y 15
  act "Stacker Setup" 55 $PAGE_TAB_Y 15
  act "Stacker Get Config" 80 106 15 03 41
  act "Stacker Test" 143 $PAGE_TAB_Y 15
  act "Stacker Status" 565 248 15 02
  act "Stacker Card-in" 266 117 15 32
  shot pendor-8-stacker-test
  stop
fi

# ---- A printer that vanishes while Travik and Tolvane watch it: the
# device is scheduled to stop answering a few calls after it was opened
# (the stand-in's DeviceVanishes fault), on the first-start printer.
sed -i '/^\[Printer1\]$/a Faults=DeviceVanishes:40:1' "$ROOT/printers.ini"
if start Travik; then
  click_in "$WIN" $TRAVIK_CONNECT
  wait_change travik-1-start "$(part $TRAVIK_PICTURE)" travik-6-connected || fail "Travik: Connect shows no printer"
  # Disconnected by itself: the printer's picture and Device Status go blank.
  wait_blank travik-7-vanished "$(part $TRAVIK_PICTURE)" "$(part $TRAVIK_STATUS)" ||
    fail "Travik still shows the printer that vanished"
  no_box "Travik vanished printer"
  stop
fi
if start Tolvane; then
  wait_blank tolvane-3-vanished "$(part $TOLVANE_INPUT)" "$(part $TOLVANE_PRINTER)" ||
    fail "Tolvane still shows the panels of the printer that vanished"
  no_box "Tolvane vanished printer"
  stop
fi

[ "$FAILED" = 0 ] && echo "service programs: each found its printer or modules and answered"
exit "$FAILED"

#!/usr/bin/env bash
# Pendor's windows as the screen shows them: the program runs untouched in
# its own process, finds printer modules on pseudo-terminals (BreloModules)
# and is driven with xdotool keys (a key does not depend on where a control
# lies at the scale under test); every picture is read by import -window
# root and must be drawn (neither black nor blank) and lie on the screen.
# Each walk starts Pendor afresh, so its keys start from the first focus
# (the row of module tabs). Run plainly and with QT_SCALE_FACTOR=1.5.
#   pendor_from_outside.sh <program folder> <source folder> <artifacts folder>
set -u
. "$2/testing/screen.sh"
screen_test_begin "$@"

MODULES_PID=""
modules() {  # <modules.ini text>: the modules Pendor will find
    [ -n "$MODULES_PID" ] && { kill "$MODULES_PID" 2>/dev/null; wait "$MODULES_PID" 2>/dev/null; }
    printf '%s\n' "$1" > "$BRELO_ROOT/modules.ini"
    # The log is there before the stand-in writes to it, so the wait below
    # reads an empty log rather than none.
    : > "$WORK/modules.log"
    "$BIN/BreloModules" >> "$WORK/modules.log" 2>&1 &
    MODULES_PID=$!
    PIDS="$PIDS $MODULES_PID"
    wait_for modules_listed "$2" || fail "BreloModules did not list its modules: $(cat "$WORK/modules.log")"
}
modules_listed() { [ "$(grep -c '^COM' "$WORK/modules.log")" -ge "$1" ]; }

# Pendor, after its discovery and its first page's reads.
start() { start_program Pendor '^BRELOP Test v' 2; }
stop() { stop_program; }

# Keys to a window: without a window manager nobody gives it the focus.
keys() {  # <window id> <key>...
    local id=$1
    shift
    xdotool windowfocus --sync "$id" 2>/dev/null
    for k in "$@"; do
        xdotool key "$k"
        sleep 0.15
    done
}

# The first window of Pendor on the screen that is none of those given.
other_window() {  # <window id>...
    local id
    for id in $(xdotool search --onlyvisible --class Pendor 2>/dev/null); do
        case "$(window_rect "$id")" in 1x1+*|3x3+*|"") continue ;; esac
        case " $* " in *" $id "*) continue ;; esac
        echo "$id"
        return 0
    done
}

# The window named <title regex>, checked as <name>_<n>.png with every
# other window of Pendor then on the screen.
shows() {  # <title regex> <name>
    if wait_window "$1" > /dev/null; then
        sleep 0.5
        check_program_windows Pendor "$ART/$2" > /dev/null
    else
        fail "Pendor: \"$1\" did not come up ($2)"
    fi
}

# The next window Pendor opens over the ones it shows, checked likewise.
opens() {  # <window count before> <name>
    if wait_windows Pendor $(($1 + 1)); then
        sleep 0.5
        check_program_windows Pendor "$ART/$2" > /dev/null
    else
        fail "Pendor: no window opened ($2)"
    fi
}

# No module on any port: the main window alone, and what it says.
if start; then
    check_program_windows Pendor "$ART/pendor_no_modules" > /dev/null
    stop
fi

modules "[Input hopper]
Type=1
Port=4
Version=IH V1.02
Serial=AB12CD34EF56GH78
Status=28 00 00 02 00 00 00 01
CardIn=1
[Laminator]
Type=5
Index=1
Port=6
Version=LM V2.00
LaminInfo=A LAMINATOR
Status=A1 20 00 21 00 00 00 00" 2

# The input hopper's setup page, and the Device menu.
if start; then
    check_program_windows Pendor "$ART/pendor_setup" > /dev/null
    click_in "$MAIN" 27 8
    opens 1 pendor_device_menu
    keys "$MAIN" Escape
    stop
fi

# The firmware download page from the setup page's last button (the module
# tabs, the page tabs, then Get Config ... Firmware Download), its file
# dialog, and the box its Download gives without a file.
if start; then
    keys "$MAIN" Tab Tab Tab Tab Tab Tab Tab space
    shows '^Firmware Download$' pendor_firmware
    FIRM=$(window_id '^Firmware Download$')
    if [ -n "$FIRM" ]; then
        # Browse (after the path): the file dialog for the image.
        keys "$FIRM" Tab space
        opens 2 pendor_firmware_browse
        keys "$(other_window "$MAIN" "$FIRM")" Escape
        sleep 0.5
        # Download (after Browse).
        keys "$FIRM" Tab space
        opens 2 pendor_firmware_message
        keys "$(other_window "$MAIN" "$FIRM")" Return
        sleep 0.5
        keys "$FIRM" Escape
    fi
    stop
fi

# The input hopper's test page (Tab to the page tabs, Right).
if start; then
    keys "$MAIN" Tab Right
    sleep 1
    check_program_windows Pendor "$ART/pendor_hopper_test" > /dev/null
    stop
fi

# A later module's setup and test pages: the module tabs, Right <n>
# times, then the page tabs.
later_module() {  # <n> <setup picture name> <test picture name>
    start || return
    for _ in $(seq "$1"); do keys "$MAIN" Right; done
    shift
    sleep 1.5
    check_program_windows Pendor "$ART/$1" > /dev/null
    keys "$MAIN" Tab Right
    sleep 1
    check_program_windows Pendor "$ART/$2" > /dev/null
    stop
}

later_module 1 pendor_laminator_setup pendor_laminator_test

modules "[Multi hopper]
Type=2
Port=5
Version=MH V1.00
Status=08 20 00 74 00 00 08 00
Hopper1=30 01 00 00 00 00 00 00
Hopper2=02 01 00 00 00 00 00 00
Hopper3=84 01 00 02 00 00 00 00
[Flipper]
Type=6
Port=7
Version=FL V1.00
Status=45 20 02 03 00 00 00 00
[Output hopper]
Type=7
Port=8
Version=OH V1.00
Status=82 00 00 06 00 00 00 00" 3

# The multi-input hopper's three pages, the Diagnostic page's hopper list
# dropped down (the page tabs, Dispense, the list), and the flipper's and
# the output hopper's pages.
if start; then
    check_program_windows Pendor "$ART/pendor_multi_setup" > /dev/null
    keys "$MAIN" Tab Right
    sleep 1
    check_program_windows Pendor "$ART/pendor_multi_test" > /dev/null
    keys "$MAIN" Right
    sleep 1.5
    check_program_windows Pendor "$ART/pendor_multi_diag" > /dev/null
    keys "$MAIN" Tab Tab alt+Down
    opens 1 pendor_multi_diag_list
    keys "$MAIN" Escape
    stop
fi
later_module 1 pendor_flipper_setup pendor_flipper_test
later_module 2 pendor_stacker_setup pendor_stacker_test

[ "$FAILS" -eq 0 ] && echo "all passed"
exit "$FAILS"

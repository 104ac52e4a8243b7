#!/usr/bin/env bash
# The service programs' windows as the screen shows them, each program run
# untouched in its own process and driven with xdotool, each picture read by
# import -window root: every window the program shows must be drawn there
# (neither black nor blank). Run plainly, under testing/with-openbox.sh and
# with QT_SCALE_FACTOR=1.5.
#  - Kordel at start: its main window and the box about the smart-card
#    service;
#  - Travik: the main window, the "Already Preempted !!!" box after Connect
#    and Request twice, the printer list's drop-down;
#  - Pendor: the main window and its Device menu.
#   windows_from_outside.sh <program folder> <source folder> <artifacts folder>
set -u
. "$2/testing/screen.sh"
screen_test_begin "$@"
first_start

start() { start_program "$@"; }
stop() { stop_program; }

# Kordel: the box comes up over the main window at start. It is the box
# about a smart-card service that does not answer: Kordel is pointed at a
# service socket nobody serves, whatever service other tests run meanwhile.
export PCSCLITE_CSOCK_NAME="$WORK/no-pcscd.comm"
if start Kordel '^Kordel$'; then
    wait_windows Kordel 2 || fail "Kordel: the box at start did not come up"
    check_program_windows Kordel "$ART/kordel_start" > /dev/null
    stop
fi
unset PCSCLITE_CSOCK_NAME

# Travik.
if start Travik '^Travik v'; then
    check_program_windows Travik "$ART/travik_main" > /dev/null
    # Travik's window is 662 x 473 dialog units.
    click_dlu "$MAIN" 257 15 662 473   # Connect
    sleep 1.5
    click_dlu "$MAIN" 320 19 662 473   # Request
    sleep 1
    click_dlu "$MAIN" 320 19 662 473   # Request again
    if wait_windows Travik 2; then
        check_program_windows Travik "$ART/travik_preempted" > /dev/null
        xdotool key Return
    else
        fail "Travik: no \"Already Preempted !!!\" box"
    fi
    sleep 1
    click_dlu "$MAIN" 92 14 662 473   # the printer list
    if wait_windows Travik 2; then
        check_program_windows Travik "$ART/travik_dropdown" > /dev/null
    else
        fail "Travik: the printer list did not drop down"
    fi
    xdotool key Escape
    stop
fi

# Pendor.
if start Pendor '^BRELOP Test v'; then
    check_program_windows Pendor "$ART/pendor_main" > /dev/null
    click_in "$MAIN" 27 8     # Device
    if wait_windows Pendor 2; then
        check_program_windows Pendor "$ART/pendor_device_menu" > /dev/null
    else
        fail "Pendor: the Device menu did not open"
    fi
    xdotool key Escape
    stop
fi

[ "$FAILS" -eq 0 ] && echo "all passed"
exit "$FAILS"

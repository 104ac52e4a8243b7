#!/usr/bin/env bash
# Sentrel with a real notification area (trayer) on a virtual X display,
# driven with xdotool as a user drives it:
#  1. the icon goes into the notification area; a right click on it opens
#     the menu, drawn on the screen, and its Display submenu opens on the
#     screen too;
#  2. the notification area ends: the window that stands in for it comes
#     back, its Menu button opens the same menu;
#  3. Close Sentrel in that menu ends the program with status 0.
#   tray_under_xvfb.sh <program folder> <source folder> <artifacts folder>
set -u
. "$2/testing/screen.sh"
. "$2/tools/sentrel/tests/sentrel_windows.sh"
screen_test_begin "$@"
first_start

trayer --edge bottom --align right --widthtype request --height 32 --SetDockType true > "$WORK/trayer.log" 2>&1 &
TRAY=$!
PIDS="$PIDS $TRAY"
panel_up() { xprop -root 2>/dev/null | grep -q . && xwininfo -root -tree | grep -q '"panel"'; }
wait_for panel_up
(cd "$WORK" && exec "$BIN/Sentrel" > "$WORK/sentrel.log" 2>&1) &
PID=$!
PIDS="$PIDS $PID"

# The panel's rectangle, as WxH+X+Y.
panel_rect() { xwininfo -root -tree | awk '/"panel": \("panel"/ {print $(NF-1)}' | head -1; }

# 1. The icon in the notification area (the panel grows by the icon).
icon_embedded() {
    local r
    r=$(panel_rect)
    [ -n "$r" ] && [ "${r%%x*}" -ge 16 ] && xwininfo -root -tree | grep -A4 '"panel"' | grep -q '"Sentrel"'
}
wait_for icon_embedded || fail "the icon did not go into the notification area"
r=$(panel_rect)
pw=${r%%x*}; ph=${r#*x}; ph=${ph%%+*}; px=${r#*+}; py=${px#*+}; px=${px%%+*}
before=$(sentrel_windows)
if menu=$(click_until_new_window "$before" $((px + pw / 2)) $((py + ph / 2)) click 3); then
    check_window "$menu" "$ART/sentrel_tray_icon_menu.png"
    # The Display submenu (the second item, below the title) opens beside
    # the menu, wholly on the screen although the icon sits in its corner.
    r=$(window_rect "$menu")
    mw=${r%%x*}; mh=${r#*x}; mh=${mh%%+*}; mx=${r#*+}; my=${mx#*+}; mx=${mx%%+*}
    before=$(sentrel_windows)
    xdotool mousemove $((mx + mw / 3)) $((my + mh * 3 / 10))
    if sub=$(wait_new_window "$before"); then
        check_window "$sub" "$ART/sentrel_tray_display_menu.png"
    else
        fail "the Display item opened no submenu"
    fi
    xdotool key Escape
    sleep 0.2
    xdotool key Escape
else
    fail "a right click on the icon opened no menu"
fi
sleep 0.5

# 2. The notification area ends: the window is back.
kill "$TRAY"; wait "$TRAY" 2>/dev/null
before=$(sentrel_windows)
# The window that stands in for the icon, when it is up.
fallback_window() {
    local w
    for w in $(sentrel_windows); do
        [ "$(xdotool getwindowname "$w")" = "Sentrel" ] && [ "$(window_rect "$w" | cut -dx -f1)" -ge 200 ] &&
            { echo "$w"; return 0; }
    done
    return 1
}
fallback=$(wait_for fallback_window) || fallback=""
if [ -z "$fallback" ]; then
    fail "without the notification area no window came back"
else
    sleep 0.5
    check_window "$fallback" "$ART/sentrel_tray_gone_window.png"
    # The Menu button sits at the window's lower right.
    before=$(sentrel_windows)
    # Close Sentrel; the menu is opened again where a click closed it
    # without ending the program.
    close_from_menu() {
        sentrel_windows | grep -qx "$menu" ||
            menu=$(click_at_until_new_window "$(sentrel_windows)" "corner_point $fallback 40 20" click 1) || return 1
        click_last_item "$menu"
    }
    if menu=$(click_at_until_new_window "$before" "corner_point $fallback 40 20" click 1); then
        check_window "$menu" "$ART/sentrel_window_menu.png"
        # 3. Close Sentrel ends the program.
        until_ended "$PID" close_from_menu
    else
        fail "the window's Menu button opened no menu"
    fi
fi
rc=""
ended() { process_ended "$PID"; }
if wait_for ended; then wait "$PID"; rc=$?; fi
if [ -z "$rc" ]; then fail "Close Sentrel did not end the program"; else
    [ "$rc" -eq 0 ] || fail "Sentrel ended with status $rc"
fi
[ "$FAILS" -eq 0 ] && echo "all passed"
exit "$FAILS"

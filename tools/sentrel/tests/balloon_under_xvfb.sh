#!/usr/bin/env bash
# The balloon beside a real notification area, driven with xdotool under
# openbox as a user drives it, on the first-start configuration with the
# printers' states published (a program has used the printer library):
#  1. the notification area (the README's trayer line) starts before
#     Sentrel: Display > Always on the icon's menu; the balloon stays in the
#     screen, clear of the panel and the icon; a right click on the icon
#     still opens the menu, and Close Sentrel ends it with status 0;
#  2. the notification area starts after Sentrel: Always through the
#     window that stands in for it; when the panel comes the balloon moves
#     up out of its way; the icon's menu ends Sentrel with status 0;
#  3. without a notification area, the window's title-bar close box ends
#     Sentrel with status 0.
# Runs under testing/with-openbox.sh, which starts the window manager.
#   balloon_under_xvfb.sh <program folder> <source folder> <artifacts folder> <library host>
set -u
. "$2/testing/screen.sh"
. "$2/tools/sentrel/tests/sentrel_windows.sh"
screen_test_begin "$1" "$2" "$3"
HOST=$4
first_start
# A program that used the printer library leaves the printers' states.
"$HOST" "$BIN/BreloCommP.so" P "$BIN/../demo/Demo.cbd" > "$WORK/host.log" 2>&1 || fail "the library host: $(cat "$WORK/host.log")"

# The rectangle WxH+X+Y split into R_W R_H R_X R_Y.
split_rect() { R_W=${1%%x*}; R_H=${1#*x}; R_H=${R_H%%+*}; R_X=${1#*+}; R_Y=${R_X#*+}; R_X=${R_X%%+*}; }
# True when two rectangles WxH+X+Y share a pixel.
overlap() {
    echo "$1 $2" | awk '{split($1, a, /[x+]/); split($2, b, /[x+]/)
        exit !(a[3] < b[3] + b[1] && b[3] < a[3] + a[1] && a[4] < b[4] + b[2] && b[4] < a[4] + a[2])}'
}
# A line of xwininfo's tree as WxH+X+Y in root coordinates.
abs_rect() { awk '{split($(NF-1), g, "+"); split($NF, a, "+"); print g[1] "+" a[2] "+" a[3]}'; }
panel_rect() { xwininfo -root -tree | grep '"panel": ("panel"' | head -1 | abs_rect; }
# The icon's rectangle: the window of Sentrel's inside the panel.
icon_rect() {
    xwininfo -root -tree | awk '
        /"panel": \("panel"/ {match($0, /^ */); depth = RLENGTH; on = 1; next}
        on {match($0, /^ */); if (RLENGTH <= depth) exit; if (/"Sentrel"/) {print; exit}}' | abs_rect
}
# The balloon: the Sentrel window with the balloon's width.
balloon_rect() {
    local s=${QT_SCALE_FACTOR:-1} w r
    for w in $(sentrel_windows); do
        r=$(window_rect "$w")
        # (Scaled, the device pixels may round a pixel either way.)
        awk -v w="${r%%x*}" -v s="$s" 'BEGIN {d = w - 246 * s; exit !(d > -2 && d < 2)}' && { echo "$r"; return 0; }
    done
    return 1
}
# Opens the menu by a click at the point the command prints, then chooses
# Display > Always.
menu_always() {  # <point command> <button> <name>
    local before menu sub
    before=$(sentrel_windows)
    menu=$(click_at_until_new_window "$before" "$1" click "$2") || { fail "$3: no menu opened"; return 1; }
    split_rect "$(window_rect "$menu")"
    before=$(sentrel_windows)
    xdotool mousemove $((R_X + R_W / 3)) $((R_Y + R_H * 3 / 10))
    sub=$(wait_new_window "$before") || { fail "$3: the Display item opened no submenu"; return 1; }
    split_rect "$(window_rect "$sub")"
    xdotool mousemove $((R_X + R_W / 3)) $((R_Y + R_H * 5 / 6)) click 1
}
balloon_at_full_height() {
    local b
    b=$(balloon_rect) && split_rect "$b" &&
        [ "$R_H" -ge "$(awk -v s="${QT_SCALE_FACTOR:-1}" 'BEGIN {printf "%d", 180 * s - 2}')" ]
}
balloon_clear_of() { ! overlap "$(balloon_rect)" "$1"; }
# Waits for the balloon at its full height and checks it against the panel
# and the icon; its picture goes to <name>.png.
check_balloon() {
    local b p i
    wait_for balloon_at_full_height || { fail "$1: the balloon did not come up"; return 1; }
    p=$(panel_rect)
    # It moves when the panel comes: wait until it has.
    wait_for balloon_clear_of "$p" || true
    b=$(balloon_rect)
    i=$(icon_rect)
    echo "$1: balloon $b, panel $p, icon $i"
    off_screen "$b" && fail "$1: the balloon ($b) runs off the screen"
    overlap "$b" "$p" && fail "$1: the balloon ($b) covers the notification area ($p)"
    [ -n "$i" ] && overlap "$b" "$i" && fail "$1: the balloon ($b) covers the icon ($i)"
    for w in $(sentrel_windows); do [ "$(window_rect "$w")" = "$b" ] && check_window "$w" "$ART/$1.png"; done
    import -window root "$ART/$1.screen.png" 2>/dev/null
}
# A right click on the icon opens the menu; its last item, Close Sentrel,
# ends the program with status 0.
close_from_icon() {
    local before i
    i=$(icon_rect)
    [ -n "$i" ] || { fail "$1: the icon is not in the notification area"; return 1; }
    split_rect "$i"
    ICON_X=$((R_X + R_W / 2))
    ICON_Y=$((R_Y + R_H / 2))
    before=$(sentrel_windows)
    MENU=$(click_until_new_window "$before" "$ICON_X" "$ICON_Y" click 3) ||
        { fail "$1: a right click on the icon opened no menu"; return 1; }
    check_window "$MENU" "$ART/$1-menu.png"
    until_ended "$PID" close_from_icon_menu
}
# Close Sentrel; the menu is opened again where a click closed it without
# ending the program.
close_from_icon_menu() {
    sentrel_windows | grep -qx "$MENU" ||
        MENU=$(click_until_new_window "$(sentrel_windows)" "$ICON_X" "$ICON_Y" click 3) || return 1
    click_last_item "$MENU"
}
# Waits for Sentrel (PID) to end; fails unless its status is 0.
expect_end() {
    local rc=""
    if wait_for sentrel_ended; then wait "$PID"; rc=$?; fi
    if [ -z "$rc" ]; then fail "$1: Sentrel did not end"; kill "$PID" 2>/dev/null; wait "$PID" 2>/dev/null
    else [ "$rc" -eq 0 ] || fail "$1: Sentrel ended with status $rc"; fi
}
start_sentrel() {
    (cd "$WORK" && exec "$BIN/Sentrel" >> "$WORK/sentrel.log" 2>&1) &
    PID=$!
    PIDS="$PIDS $PID"
}
start_trayer() {
    # The README's line.
    trayer --edge bottom --align right > "$WORK/trayer.log" 2>&1 &
    TRAY=$!
    PIDS="$PIDS $TRAY"
    wait_for have_panel || fail "trayer showed no panel"
}
stop_trayer() { kill "$TRAY" 2>/dev/null; wait "$TRAY" 2>/dev/null; }
# The window that stands in for the notification area.
fallback_window_now() {
    local w
    for w in $(sentrel_windows); do
        [ "$(xdotool getwindowname "$w")" = "Sentrel" ] && [ "$(window_rect "$w" | cut -dx -f1)" -ge 200 ] && {
            echo "$w"; return 0; }
    done
    return 1
}
fallback_window() { wait_for fallback_window_now; }
sentrel_ended() { process_ended "$PID"; }
have_panel() { [ -n "$(panel_rect)" ]; }
have_icon() { [ -n "$(icon_rect)" ]; }

# 1. The notification area first.
start_trayer
start_sentrel
wait_for have_icon || true
i=$(icon_rect)
if [ -z "$i" ]; then fail "trayer first: the icon did not go into the notification area"; else
    split_rect "$i"
    menu_always "fixed_point $((R_X + R_W / 2)) $((R_Y + R_H / 2))" 3 "trayer first"
    check_balloon sentrel_balloon_trayer_first
    close_from_icon sentrel_balloon_trayer_first
fi
expect_end "trayer first"
stop_trayer

# 2. The notification area after Sentrel.
start_sentrel
if win=$(fallback_window); then
    # Its Menu button, at the window's lower right.
    menu_always "corner_point $win 40 20" 1 "trayer after"
    start_trayer
    wait_for have_icon || true
    check_balloon sentrel_balloon_trayer_after
    close_from_icon sentrel_balloon_trayer_after
else
    fail "trayer after: no window stood in for the notification area"
fi
expect_end "trayer after"
stop_trayer

# 3. No notification area: the window's close box.
start_sentrel
if win=$(fallback_window); then
    check_window "$win" "$ART/sentrel_fallback_window.png"
    # The close box sits at the right end of the title bar above the window.
    split_rect "$(window_rect "$win")"
    top=$(xprop -id "$win" _NET_FRAME_EXTENTS | awk -F', ' '{print $3}')
    [ -n "$top" ] && [ "$top" -gt 4 ] || fail "the window has no title bar (frame extents: $top)"
    import -window root "$ART/sentrel_fallback_window.screen.png" 2>/dev/null
    xdotool mousemove $((R_X + R_W - 10)) $((R_Y - top / 2)) click 1
    expect_end "the window's close box"
else
    fail "no notification area: no window stood in for it"
    kill "$PID" 2>/dev/null
fi
[ "$FAILS" -eq 0 ] && echo "all passed"
exit "$FAILS"

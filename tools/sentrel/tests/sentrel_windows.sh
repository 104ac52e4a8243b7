# Shell helpers for the tests that drive Sentrel's windows on a virtual X
# display; source it after testing/screen.sh.
#   sentrel_windows            Sentrel's windows now on the screen (more than
#                              Qt's 1x1 and 3x3 helpers), one id a line
#   new_window <ids>           the first of them not in the list
#   wait_new_window <ids> [s]  waits for one not in the list (up to <s>
#                              seconds, the screen ceiling unless given)
#   click_until_new_window <ids> <x> <y> <xdotool words...>
#                              clicks until a new window opens
#   click_at_until_new_window <ids> <point command> <xdotool words...>
#                              the same at a point found again for each click
#   corner_point <id> <dx> <dy>
#                              a point measured from the window's lower right
#   click_last_item <id>       clicks the last item of the menu window
#   until_ended <pid> <command...>
#                              runs the command until the process has ended
sentrel_windows() {
    for w in $(xdotool search --onlyvisible --class Sentrel 2>/dev/null); do
        case "$(window_rect "$w")" in 1x1+*|3x3+*|"") ;; *) echo "$w" ;; esac
    done
}
new_window() {
    local w
    for w in $(sentrel_windows); do
        echo "$1" | grep -qx "$w" || { echo "$w"; return 0; }
    done
    return 1
}
wait_new_window() { wait_for -t "${2:-$SCREEN_CEILING}" new_window "$1"; }
# As a user clicks again when the first click came too early for the
# program: a new window is waited for a while after each click, and again
# before each further click. The point command prints "<x> <y>" afresh for
# each click, so a click follows a window that was still being moved.
click_at_until_new_window() {
    local before=$1 point=$2 end=$((SECONDS + SCREEN_CEILING)) xy
    shift 2
    while :; do
        xy=$($point) && xdotool mousemove "${xy% *}" "${xy#* }" "$@"
        wait_new_window "$before" 3 && return 0
        [ "$SECONDS" -ge "$end" ] && return 1
    done
}
fixed_point() { echo "$1 $2"; }
click_until_new_window() {
    local before=$1 x=$2 y=$3
    shift 3
    click_at_until_new_window "$before" "fixed_point $x $y" "$@"
}
# The point <dx> <dy> pixels (times the scale factor) left of and above the
# lower right corner of window <id>.
corner_point() {
    local rect w h x y s=${QT_SCALE_FACTOR:-1}
    rect=$(window_rect "$1")
    [ -n "$rect" ] || return 1
    w=${rect%%x*}; h=${rect#*x}; h=${h%%+*}
    x=${rect#*+}; y=${x#*+}; x=${x%%+*}
    echo "$((x + w - $(awk -v d="$2" -v s="$s" 'BEGIN {printf "%d", d * s}'))) $((y + h - $(awk -v d="$3" -v s="$s" 'BEGIN {printf "%d", d * s}')))"
}
# Clicks the last item of the menu window <id> (Close Sentrel).
click_last_item() {
    local rect w h x y
    rect=$(window_rect "$1")
    [ -n "$rect" ] || return 1
    w=${rect%%x*}; h=${rect#*x}; h=${h%%+*}
    x=${rect#*+}; y=${x#*+}; x=${x%%+*}
    xdotool mousemove $((x + w / 3)) $((y + h - 10)) click 1
}
process_ended() { ! kill -0 "$1" 2>/dev/null; }
# As a user tries again when a click came too early for the program: the
# command (a click that ends the program) runs, the end of the process is
# waited for a while, and again until it has ended (0) or the ceiling
# passed (1).
until_ended() {
    local pid=$1 end=$((SECONDS + SCREEN_CEILING))
    shift
    while :; do
        "$@"
        wait_for -t 3 process_ended "$pid" && return 0
        [ "$SECONDS" -ge "$end" ] && return 1
    done
}

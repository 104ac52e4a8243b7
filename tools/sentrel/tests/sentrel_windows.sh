# Shell helpers for the tests that drive Sentrel's windows on a virtual X
# display; source it after testing/screen.sh.
#   sentrel_windows            Sentrel's windows now on the screen (more than
#                              Qt's 1x1 and 3x3 helpers), one id a line
#   new_window <ids>           the first of them not in the list
#   wait_new_window <ids> [s]  waits for one not in the list (up to <s>
#                              seconds, the screen ceiling unless given)
#   click_until_new_window <ids> <x> <y> <xdotool words...>
#                              clicks until a new window opens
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
# before each further click.
click_until_new_window() {
    local before=$1 end=$((SECONDS + SCREEN_CEILING)) x=$2 y=$3
    shift 3
    while :; do
        xdotool mousemove "$x" "$y" "$@"
        wait_new_window "$before" 3 && return 0
        [ "$SECONDS" -ge "$end" ] && return 1
    done
}

# Shell helpers for the tests that drive Sentrel's windows on a virtual X
# display; source it after testing/screen.sh.
#   sentrel_windows            Sentrel's windows now on the screen (more than
#                              Qt's 1x1 and 3x3 helpers), one id a line
#   wait_new_window <ids>      waits for a window of Sentrel's not in the list
sentrel_windows() {
    for w in $(xdotool search --onlyvisible --class Sentrel 2>/dev/null); do
        case "$(window_rect "$w")" in 1x1+*|3x3+*|"") ;; *) echo "$w" ;; esac
    done
}
wait_new_window() {
    local before=$1 w
    for _ in $(seq 1 40); do
        for w in $(sentrel_windows); do
            echo "$before" | grep -qx "$w" || { echo "$w"; return 0; }
        done
        sleep 0.25
    done
    return 1
}

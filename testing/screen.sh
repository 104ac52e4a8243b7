# Shell helpers for tests that look at windows as the screen shows them:
# the picture is read by a process of its own (ImageMagick's import reads
# the X server's picture of the whole screen) while the program under test
# runs its own event loop. Source it; FAILS counts the failures.
#   window_id <title regex>              first visible window with that title
#   wait_for <command...>                runs the command until it succeeds
#   wait_window <title regex> [tries]    waits until it shows
#   check_window <id> <picture path>     keeps the window's part of the screen
#                                        and fails when it is black or blank
# Every wait ends as soon as its condition holds; SCREEN_CEILING (seconds,
# 30 unless set) is only the generous ceiling a busy machine may need. A
# count of tries given to a wait (0.25 s each) can raise it, never lower it.
FAILS=${FAILS:-0}
SCREEN_CEILING=${SCREEN_CEILING:-30}
fail() { echo "FAIL: $*"; FAILS=$((FAILS + 1)); }

# The ceiling in seconds for a wait given <tries> of 0.25 s (or none).
ceiling_for() {
    local tries=${1:-0}
    [ $((tries / 4)) -gt "$SCREEN_CEILING" ] && echo $((tries / 4)) || echo "$SCREEN_CEILING"
}

# wait_for [-t <seconds>] <command...>: runs the command every 0.1 s until it
# succeeds (0) or the ceiling passes (1).
wait_for() {
    local limit=$SCREEN_CEILING
    if [ "${1:-}" = -t ]; then limit=$2; shift 2; fi
    local end=$((SECONDS + limit))
    while :; do
        "$@" && return 0
        [ "$SECONDS" -ge "$end" ] && return 1
        sleep 0.1
    done
}

# screen_test_begin <program or program folder> <source folder> <artifacts folder>
# sets BIN, SRC and ART, makes the artifacts folder and a fresh home and
# settings root in WORK; at the end every process listed in PIDS is ended
# and WORK removed.
screen_test_begin() {
    BIN=$1
    SRC=$2
    ART=$3
    mkdir -p "$ART"
    WORK=$(mktemp -d)
    PIDS=""
    trap 'for p in $PIDS; do kill "$p" 2>/dev/null; done; rm -rf "$WORK"' EXIT
    export HOME=$WORK/home BRELO_ROOT=$WORK/root QT_QPA_PLATFORM=xcb
    mkdir -p "$HOME" "$BRELO_ROOT"
}

# The settings and the demo project a user's first start writes.
first_start() { "$SRC/scripts/first-start.sh" "$BIN/../demo" > /dev/null; }

window_id() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1; }

wait_window() {
    local end id
    end=$((SECONDS + $(ceiling_for "${2:-}")))
    while :; do
        id=$(window_id "$1")
        [ -n "$id" ] && { echo "$id"; return 0; }
        [ "$SECONDS" -ge "$end" ] && return 1
        sleep 0.1
    done
}

# The window's outer rectangle on the screen (WxH+X+Y), from the X server.
window_rect() {
    xwininfo -id "$1" 2>/dev/null | awk '
        /Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4}
        /Width:/ {w=$2} /Height:/ {h=$2}
        END {if (w > 0 && h > 0) printf "%dx%d+%d+%d\n", w, h, x, y}'
}

# The screen's size (WxH), from the X server.
screen_size() { xwininfo -root 2>/dev/null | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {printf "%dx%d\n", w, h}'; }

# True when the rectangle WxH+X+Y is not wholly on the screen.
off_screen() {
    local size
    size=$(screen_size)
    echo "$1 $size" | awk '{
        split($1, r, /[x+]/); split($2, s, /x/)
        exit !(r[3] < 0 || r[4] < 0 || r[3] + r[1] > s[1] || r[4] + r[2] > s[2])}'
}

# One look at the window as check_window takes it: 0 when it is drawn,
# else what is wrong in LOOK_FAULT, and 2 when the window is gone (it does
# not come back), 1 otherwise.
look_at_window() {
    local id=$1 out=$2 rect full stats mean spread
    rect=$(window_rect "$id")
    [ -n "$rect" ] || { LOOK_FAULT="window $id is gone"; return 2; }
    off_screen "$rect" && { LOOK_FAULT="the window ($rect) runs off the screen ($(screen_size))"; return 1; }
    full="${out%.png}.screen.png"
    import -window root "$full" 2>/dev/null || { LOOK_FAULT="import -window root failed"; return 1; }
    convert "$full" -crop "$rect" +repage "$out" || { LOOK_FAULT="no picture"; rm -f "$full"; return 1; }
    rm -f "$full"
    # Mean and spread of the grey values, 0..1: black has a mean near 0, a
    # blank window (one colour) no spread.
    stats=$(convert "$out" -colorspace Gray -format "%[fx:mean] %[fx:standard_deviation]" info:)
    mean=${stats% *}
    spread=${stats#* }
    if awk -v m="$mean" 'BEGIN {exit !(m < 0.08)}'; then
        LOOK_FAULT="the window ($rect) is black on the screen (mean $mean)"
        return 1
    fi
    if awk -v s="$spread" 'BEGIN {exit !(s < 0.01)}'; then
        LOOK_FAULT="the window ($rect) is blank on the screen (spread $spread)"
        return 1
    fi
    return 0
}

# The X server may draw a window some time after it is mapped, and a window
# manager may still be placing it: the window is looked at again until it
# is drawn, and fails only when it is not by the ceiling.
check_window() {
    local end=$((SECONDS + SCREEN_CEILING))
    local rc
    LOOK_FAULT=""
    while :; do
        look_at_window "$1" "$2" && return 0
        rc=$?
        if [ "$rc" -eq 2 ] || [ "$SECONDS" -ge "$end" ]; then
            fail "$(basename "$2"): $LOOK_FAULT"
            return 1
        fi
        sleep 0.2
    done
}

# Every visible window of a program (its X class), each checked as
# check_window does; the pictures are <prefix>_<n>.png.
check_program_windows() {
    local class=$1 prefix=$2 n=0 id
    for id in $(xdotool search --onlyvisible --class "$class" 2>/dev/null); do
        [ -n "$(window_rect "$id")" ] || continue
        # The 1x1 and input-only helper windows Qt makes are not shown.
        case "$(window_rect "$id")" in 1x1+*|3x3+*) continue ;; esac
        n=$((n + 1))
        check_window "$id" "${prefix}_$n.png"
    done
    [ "$n" -gt 0 ] || fail "$(basename "$prefix"): no window of $class on the screen"
    echo "$n"
}

# Clicks at a point given in the window's own (unscaled) pixels from its
# top left corner: the point moves with QT_SCALE_FACTOR as the window does.
click_in() {
    local id=$1 x=$2 y=$3 rect ox oy scale=${QT_SCALE_FACTOR:-1}
    rect=$(window_rect "$id")
    ox=${rect#*+}; oy=${ox#*+}; ox=${ox%+*}
    xdotool mousemove "$(awk -v o="$ox" -v v="$x" -v s="$scale" 'BEGIN {printf "%d", o + v * s}')" \
        "$(awk -v o="$oy" -v v="$y" -v s="$scale" 'BEGIN {printf "%d", o + v * s}')" click 1
}

# Clicks at a point given in dialog units of a window whose client area is
# <cx> x <cy> dialog units: the point follows the window's font, also when
# the window was made smaller to fit the screen.
click_dlu() {
    local id=$1 x=$2 y=$3 cx=$4 cy=$5 rect w h ox oy
    rect=$(window_rect "$id")
    w=${rect%%x*}; h=${rect#*x}; h=${h%%+*}
    ox=${rect#*+}; oy=${ox#*+}; ox=${ox%+*}
    xdotool mousemove "$(awk -v o="$ox" -v v="$x" -v n="$w" -v c="$cx" 'BEGIN {printf "%d", o + v * n / c}')" \
        "$(awk -v o="$oy" -v v="$y" -v n="$h" -v c="$cy" 'BEGIN {printf "%d", o + v * n / c}')" click 1
}

# Waits until the program (its X class) shows at least <count> windows.
windows_shown() {
    [ "$(xdotool search --onlyvisible --class "$1" 2>/dev/null | while read -r w; do window_rect "$w"; done |
        grep -vc '^1x1+\|^3x3+')" -ge "$2" ]
}
wait_windows() { wait_for -t "$(ceiling_for "${3:-}")" windows_shown "$1" "$2"; }

# start_program <program> <title regex> [settle seconds]: starts the
# program from the work folder (its output in WORK/<program>.log), adds it
# to PIDS and waits for its main window: PID and MAIN are set. Fails (and
# returns 1) when the window does not come up, at once when the program
# ended before it did (with its status and the end of its output).
start_program() {
    (cd "$WORK" && exec "$BIN/$1" >> "$WORK/$1.log" 2>&1) &
    PID=$!
    PIDS="$PIDS $PID"
    local end rc
    end=$((SECONDS + $(ceiling_for 80)))
    while :; do
        MAIN=$(window_id "$2")
        [ -n "$MAIN" ] && break
        if ! kill -0 "$PID" 2>/dev/null; then
            wait "$PID" 2>/dev/null
            rc=$?
            fail "$1 ended (status $rc) before its main window came up: $(tail -n 5 "$WORK/$1.log")"
            return 1
        fi
        [ "$SECONDS" -ge "$end" ] && { fail "$1: its main window did not come up"; return 1; }
        sleep 0.1
    done
    sleep "${3:-1}"
}
# Ends the program start_program started last.
stop_program() {
    kill "$PID" 2>/dev/null
    wait "$PID" 2>/dev/null
}

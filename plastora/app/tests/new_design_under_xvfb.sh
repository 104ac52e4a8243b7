#!/usr/bin/env bash
# The built program on a virtual X display, started with no file and the
# template wizard cancelled, driven with xdotool: the new design offers
# page 1 (front and back), a rectangle drawn with the tool shows on the
# card, and the design saved with Ctrl+S marks page 1 as printed in its
# printer set-up.
#   new_design_under_xvfb.sh <program folder> <source folder> <artifacts folder>
# Runs under xvfb-run (DISPLAY set) on a 1280x1024 screen: the places below
# are those of that screen.
set -u
. "$(dirname "$0")/first_start_env.sh" "$1" "$2" "$3"

RECT_TOOL="546 45"     # Home tab, Layout group: the rectangle
DRAW_FROM="300 420"    # the drag on the card
DRAW_TO="620 570"
CARD="900x560+40+280"  # the card on the screen
shot() { import -window root "$ART/$1.png"; }
window() {
    for _ in $(seq 1 100); do
        w=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1)
        [ -n "$w" ] && { echo "$w"; return 0; }
        sleep 0.2
    done
    return 1
}
# Pixels of the rectangle's fill colour (the tool's default) in the card.
filled() {
    convert "$ART/$1.png" -crop "$CARD" +repage -fill black +opaque "rgb(199,217,255)" -fill white -opaque "rgb(199,217,255)" \
        -format '%[fx:int(mean*w*h)]' info: 2>/dev/null || echo 0
}

(cd "$WORK" && exec "$BIN/Plastora" >> "$WORK/out.log" 2>&1) &
PID=$!
WIZARD=$(window '^New Design$') || { fail "no template wizard"; exit 1; }
xdotool windowfocus --sync "$WIZARD" key Escape
sleep 1.5
MAIN=$(window 'Brelo Plastora$') || { fail "no main window"; exit 1; }
shot new_design_started
xdotool mousemove $RECT_TOOL click 1
sleep 0.5
set -- $DRAW_FROM
xdotool mousemove "$1" "$2" mousedown 1
sleep 0.2
set -- $DRAW_TO
xdotool mousemove $(( $1 - 100 )) $(( $2 - 50 ))
sleep 0.2
xdotool mousemove "$1" "$2"
sleep 0.2
xdotool mouseup 1
sleep 1.5
shot new_design_drawn
[ "$(filled new_design_drawn)" -gt 20000 ] || fail "the rectangle is not drawn on the card"

# Saved (Ctrl+S makes a project of it, named in the New Project dialog):
# the printer set-up marks page 1 printed (dwPrtUse, byte 360 of the set-up
# frame, which starts at byte 29).
xdotool windowfocus --sync "$MAIN" key ctrl+s
SAVE=$(window '^New Project$') || fail "no New Project dialog"
if [ -n "${SAVE:-}" ]; then
    xdotool windowfocus --sync "$SAVE" key ctrl+a
    xdotool type --delay 20 "NewCard"
    xdotool key Return
    for _ in $(seq 1 50); do
        CBD=$(find "$HOME" -name NewCard.cbd 2>/dev/null | head -1)
        [ -n "$CBD" ] && [ -s "$CBD" ] && break
        sleep 0.2
    done
    sleep 0.5
    if [ -z "$CBD" ]; then
        fail "no design file saved"
    else
        use=$(od -An -tu4 -j389 -N4 "$CBD" 2>/dev/null | tr -d ' ')
        [ "$use" = 1 ] || fail "the saved design marks page 1 unprinted (dwPrtUse $use)"
    fi
fi
shot new_design_saved
[ "$FAILS" = 0 ] && echo "new design: drawn and saved with page 1 printed"
exit "$FAILS"

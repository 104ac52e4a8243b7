#!/usr/bin/env bash
# The built program on a virtual X display, driven with xdotool, looking at
# its card previews as the screen shows them:
#  - File > Print with the portrait StudentCard template (at 100 % and at
#    QT_SCALE_FACTOR=1.5): the card stands upright in the middle of its box;
#  - a project whose design is damaged, opened over that template: after
#    the failure box the title no longer names the template;
#  - a demo record without a photo: the record pane's card shows no picture
#    where the design has its sample portrait, and the card printed on the
#    virtual printer (Print Records) has none either;
#  - a data field added to the demo's title: the pane's first tab then
#    shows the front;
#  - the demo without records: the pane's first tab shows the front, and a
#    blank card once every element of the design is deleted.
#   previews_under_xvfb.sh <program folder> <source folder> <artifacts folder>
# Runs under xvfb-run (DISPLAY set) on a 1280x1024 screen.
set -u
. "$(dirname "$0")/first_start_env.sh" "$1" "$2" "$3"

GREEN="rgb(46,139,87)"   # the StudentCard band
BLUE="rgb(31,95,168)"    # the demo card's band
CARDS=$HOME/Documents/Brelo/Cards

shot() { import -window root "$ART/$1.png"; }
# Bounding box (WxH+X+Y) of the pixels of a colour in a region of a picture.
bbox() {
    convert "$1" -crop "$3" +repage -fuzz 4% -fill "#FF00FF" -opaque "$2" -fuzz 0 -fill white +opaque "#FF00FF" -fill black -opaque "#FF00FF" \
        -format '%@' info: 2>/dev/null
}
# Share of the pixels of a region (WxH+X+Y) that are not white.
inked() {
    convert "$1" -crop "$2" +repage -fuzz 3% -fill black +opaque white -fuzz 0 -fill white +opaque black -negate \
        -format '%[fx:mean]' info: 2>/dev/null || echo 1
}
waits_for() {  # waits_for <tries of 0.25 s> <command...>
    local n=$1
    shift
    while [ "$n" -gt 0 ]; do
        "$@" && return 0
        sleep 0.25
        n=$((n - 1))
    done
    return 1
}
gone() { [ -z "$(window_id "$1")" ]; }
# start <file> <title regex>: Plastora on a file; PID and MAIN are set.
start() {
    (cd "$WORK" && exec "$BIN/Plastora" "$1" >> "$WORK/out.log" 2>&1) &
    PID=$!
    MAIN=$(wait_window "$2" 80) || { fail "Plastora on $1: its main window did not come up"; return 1; }
    sleep 1
}
stop() {
    kill "$PID" 2>/dev/null
    wait "$PID" 2>/dev/null
    PID=
}

# --- the portrait card on the print page, at 100 % and 150 % --------------
cp -r "$BIN/Templates/StudentCard" "$WORK/StudentCard"
for scale in 1 1.5; do
    export QT_SCALE_FACTOR=$scale
    start "$WORK/StudentCard/StudentCard.cbp" 'StudentCard.cbp - Brelo Plastora$' || exit 1
    click_in "$MAIN" 33 14   # File
    name=print_page_portrait_$scale
    # The page's previews, right of the page's commands and under the ribbon.
    area=$(awk -v s="$scale" 'BEGIN {printf "%dx%d+%d+%d", 1280 - 460 * s, 1024 - 140 * s, 460 * s, 140 * s}')
    # The print page is up once its first box shows the band.
    found() { shot "$name" && [ -n "$(bbox "$ART/$name.png" "$GREEN" "$area" | grep -v '^0x0')" ]; }
    waits_for 40 found || fail "$name: no card on the print page"
    sleep 0.5
    shot "$name"
    # Column one of the boxes: their light blue frames.
    box=$(bbox "$ART/$name.png" "rgb(222,236,255)" "$area")
    band=$(bbox "$ART/$name.png" "$GREEN" "$area")
    echo "$name: boxes $box, band $band"
    read -r bw bx gw gx <<< "$(echo "$box $band" | awk '{split($1, a, /[x+]/); split($2, b, /[x+]/); print a[1], a[3], b[1], b[3]}')"
    if [ -n "${bw:-}" ] && [ -n "${gw:-}" ] && [ "$bw" -gt 0 ]; then
        # Upright: the band is the width of a card standing at the box's
        # height (about 4/10 of the box), centred in the box.
        awk -v bw="$bw" -v bx="$bx" -v gw="$gw" -v gx="$gx" 'BEGIN {
            c = gx + gw / 2 - (bx + bw / 2); if (c < 0) c = -c
            exit !(gw < 0.5 * bw && gw > 0.3 * bw && c < 0.05 * bw)}' ||
            fail "$name: the portrait card is not upright in the middle of its box (boxes $box, band $band)"
    fi
    stop
done
unset QT_SCALE_FACTOR

# --- a damaged project opened over the template ---------------------------
BROKEN=$WORK/Broken
mkdir -p "$BROKEN"
cp "$DEMO"/Demo.* "$BROKEN/"
python3 -c "import sys; p = sys.argv[1]; b = open(p, 'rb').read(); open(p, 'wb').write(b[:len(b) // 2])" "$BROKEN/Demo.cbd"
start "$WORK/StudentCard/StudentCard.cbp" 'StudentCard.cbp - Brelo Plastora$' || exit 1
xdotool windowfocus --sync "$MAIN" key ctrl+o
OPEN=$(wait_window '^Open$') || fail "no Open dialog"
if [ -n "${OPEN:-}" ]; then
    xdotool windowfocus --sync "$OPEN" key ctrl+a
    xdotool type --delay 10 "$BROKEN/Demo.cbp"
    xdotool key Return
    ERR=$(wait_window '^ERROR$') || fail "the damaged design is not told"
    shot failed_open_box
    [ -n "${ERR:-}" ] && xdotool windowfocus --sync "$ERR" key Return
    waits_for 40 gone '^ERROR$' || fail "the failure box stays"
    sleep 0.5
    shot failed_open_after
    title=$(xdotool getwindowname "$MAIN" 2>/dev/null)
    [ "$title" = "Brelo Plastora" ] || fail "after the failed open the title is \"$title\""
fi
stop

# --- a record without a photo: the pane and the printed card --------------
# (a copy of the untouched demo first, for the last part: a program ended
# by a signal leaves its project to be restored at the next open)
EMPTY=$WORK/Empty
FIELD=$WORK/Field
mkdir -p "$EMPTY" "$FIELD"
cp "$DEMO"/Demo.* "$EMPTY/"
cp "$DEMO"/Demo.* "$FIELD/"
sqlite3 "$DEMO/Demo.db" "UPDATE Demo_tbl SET Photo = NULL WHERE INDEX_ = 1;"
# The design's photo frame in card dots, inside its edges.
PHOTO="120x170+820+210"
start "$DEMO/Demo.cbp" 'Demo.cbp - Brelo Plastora$' || exit 1
# The Database tab clicked until the record pane shows the demo's front:
# its band right of where the design view's card ends.
pane() {
    click_in "$MAIN" 424 14
    sleep 0.25
    shot "$1" && [ -n "$(bbox "$ART/$1.png" "$BLUE" "260x240+1012+160" | grep -v '^0x0')" ]
}
waits_for 40 pane pane_no_photo || fail "the record pane shows no card"
sleep 1
shot pane_no_photo
# The pane's card: as wide as its band, in the card's proportion.
band=$(bbox "$ART/pane_no_photo.png" "$BLUE" "380x500+900+150")
read -r cw cx cy <<< "$(echo "$band" | awk '{split($1, b, /[x+]/); print b[1], b[3] + 900, b[4] + 150}')"
if [ -n "${cw:-}" ] && [ "$cw" -gt 100 ]; then
    region=$(awk -v w="$cw" -v x="$cx" -v y="$cy" 'BEGIN {s = w / 1012;
        printf "%dx%d+%d+%d", 120 * s, 170 * s, x + 820 * s, y + 210 * s}')
    ink=$(inked "$ART/pane_no_photo.png" "$region")
    echo "pane: card band $band, photo frame $region inked $ink"
    awk -v i="$ink" 'BEGIN {exit !(i < 0.02)}' || fail "the pane shows a picture for a record without one ($ink inked)"
else
    fail "no card band in the pane ($band)"
fi
click_in "$MAIN" 418 73   # Print Records
SEL=$(wait_window '^Select Printer$') || fail "no printer choice"
[ -n "${SEL:-}" ] && xdotool windowfocus --sync "$SEL" key Return
RUN=$(wait_window '^BRELO-P Virtual USB$') || fail "no print run window"
if [ -n "${RUN:-}" ]; then
    shot print_run
    click_in "$RUN" 145 263   # Print
    printed() { ls "$CARDS"/*-side0.png > /dev/null 2>&1; }
    waits_for 120 printed || fail "no card printed"
    sleep 0.5
    card=$(ls "$CARDS"/*-side0.png 2>/dev/null | head -1)
    if [ -n "$card" ]; then
        cp "$card" "$ART/printed_no_photo.png"
        ink=$(inked "$card" "$PHOTO")
        echo "printed card: photo frame inked $ink"
        awk -v i="$ink" 'BEGIN {exit !(i < 0.02)}' || fail "the printed card has a picture ($ink inked)"
        name=$(inked "$card" "400x60+200+220")
        awk -v i="$name" 'BEGIN {exit !(i > 0.05)}' || fail "the printed card has no name ($name inked)"
    fi
fi
stop

# --- a field added to the design: the pane's first tab shows the front ---
start "$FIELD/Demo.cbp" 'Demo.cbp - Brelo Plastora$' || exit 1
click_in "$MAIN" 596 342   # the title text on the card
sleep 0.5
click_in "$MAIN" 596 342
xdotool click 3
sleep 1
xdotool mousemove 641 510   # Insert
sleep 0.5
xdotool mousemove 700 510 mousemove 808 643 click 1   # Add Data Field...
ADD=$(wait_window '^Add New Field$') || fail "no Add New Field dialog"
if [ -n "${ADD:-}" ]; then
    xdotool windowfocus --sync "$ADD"
    xdotool type --delay 20 "Title"
    xdotool key Return
    waits_for 40 gone '^Add New Field$' || fail "the Add New Field dialog stays"
    waits_for 40 pane pane_after_add_field || fail "after Add New Field the pane's first tab shows no front"
fi
stop

# --- no records: the pane's first tab shows the design's front ------------
sqlite3 "$EMPTY/Demo.db" "DELETE FROM Demo_tbl;"
start "$EMPTY/Demo.cbp" 'Demo.cbp - Brelo Plastora$' || exit 1
# The back has no band: a back under the first tab never shows it.
waits_for 40 pane pane_no_records || fail "no records: the pane's first tab shows no front"
# Every element of the design deleted: the first tab shows a blank card.
click_in "$MAIN" 97 14   # the Home tab: the design
sleep 1
click_in "$MAIN" 500 880   # the card, below its elements
xdotool key ctrl+a Delete
sleep 0.5
shot design_deleted
blank() {
    click_in "$MAIN" 424 14
    sleep 0.25
    shot "$1" && awk -v i="$(inked "$ART/$1.png" "330x200+930+180")" 'BEGIN {exit !(i < 0.01)}'
}
waits_for 40 blank pane_nothing_left ||
    fail "no records, no elements: the pane's first tab shows something ($(inked "$ART/pane_nothing_left.png" "330x200+930+180") inked)"
stop

[ "$FAILS" = 0 ] && echo "previews: portrait upright at 100 % and 150 %, fresh title after a failed open, no picture where the record has none, the front without records"
exit "$FAILS"

// The six status panels (input, multi-input and stacker hoppers, flipper,
// laminator and printer, the last two over the ribbon unit's common part):
// each one's template, section layout and painting, status update and the
// raw commands of its buttons.
#include "Panels.h"

#include <QFontMetrics>
#include <QLineEdit>
#include <QPainter>
#include <QPolygon>
#include <QStyle>
#include <algorithm>

#include "platform/Clock.h"
#include "platform/FormatQt.h"
#include "platform/MessageBox.h"

namespace tolvane {

using namespace brelo;

namespace {

// A rectangle from its edges, right and bottom exclusive.
QRect Edges(int l, int t, int r, int b) { return QRect(l, t, std::max(0, r - l), std::max(0, b - t)); }
// Positive dx and dy shrink the rectangle on both sides, so the size drops by twice the amount:
// 100 by 60 deflated by 5, 5 gives 90 by 50. Nothing stops the result from becoming empty when the
// rectangle is smaller than that.
QRect Deflate(const QRect& r, int dx, int dy) { return r.adjusted(dx, dy, -dx, -dy); }

// Builds the dialog template the panels share. The controls come in by value, so the list can be
// extended and then moved into the template. The positions and sizes in it are mere placeholders
// for the section controls; LayoutSections gives them their real places through Place.
DialogTemplate Panel(int id, std::vector<ControlTemplate> controls) {
    DialogTemplate t;
    t.id = id;
    t.fontName = u"Consolas";
    t.fontPoints = 8;
    t.cx = 222;
    t.cy = 300;
    // The STATUS box goes in front of the panel's own controls, so a constructor lists just its
    // sections and the box stays the first entry.
    controls.insert(controls.begin(), {Ctl::GroupBox, IDC_STATUS_BOX, u"STATUS", 0, 0, 10, 10});
    t.controls = std::move(controls);
    return t;
}

ControlTemplate Box(int id, const char16_t* text) { return {Ctl::GroupBox, id, text, 0, 0, 10, 10}; }
ControlTemplate Label(int id, const char16_t* text) { return {Ctl::Static, id, text, 0, 0, 10, 8, CTL_CENTER}; }
// The style is 0 for an ordinary button; the laminator passes CTL_HIDDEN for its right-hand winder
// button, which exists in the template but is not shown.
ControlTemplate Push(int id, const char16_t* text, std::uint32_t style = 0) {
    return {Ctl::Button, id, text, 0, 0, 10, 10, style};
}

void DeviceOperationFailed() { MessageBox(u"Device Operation Failed", u"Tolvane", MB_OK); }

// The line is 5 pixels thick and centred on y, so it reaches about two pixels to either side. The
// pen stays set in the painter afterwards, which is why callers choose their own pen before they
// draw outlines.
void Track(QPainter& p, const QRect& area, int y, const QColor& colour) {
    p.setPen(QPen(colour, 5));
    p.drawLine(area.left(), y, area.right(), y);
}

// Three upright sensor blocks on a belt in the CARD CONVEYER box `box`, at
// left + m + steps[i] * step of the box's drawing area. The blocks are 45
// pixels high; they keep to the box below its title and above the arrow
// buttons (the area's bottom), a box too low for them getting them lower.
void ConveyerRow(QPainter& p, const QRect& box, const int steps[3], const bool lamps[3], bool cardBar) {
    // The box shrinks by 15 on each side, then gives up 20 more at the top for the title and 15
    // more at the bottom. The area thus ends 30 pixels above the box's lower edge, which is where
    // the layout code puts the top of the arrow buttons.
    const QRect area = Deflate(box, 15, 15).adjusted(0, 20, 0, -15);
    const int roomTop = box.top() + 15, roomBottom = area.bottom();
    // Scale for the block height: 1.0 with 45 pixels of room or more, less below that, and 0 when
    // there is none. With 30 pixels of room k is 0.667, and v(22) and v(23) both round to 15, so
    // the block fills the room exactly.
    const double k = std::clamp((roomBottom - roomTop) / 45.0, 0.0, 1.0);
    const auto v = [k](int px) { return static_cast<int>(px * k + 0.5); };
    // The belt lies 14 pixels above the area's centre unless the blocks would then leave the room.
    // The inner std::max matters when the room is negative: the upper bound would fall below the
    // lower one, and std::clamp is undefined for such bounds.
    const int y = std::clamp(area.center().y() - 14, roomTop + v(22), std::max(roomTop + v(22), roomBottom - v(23)));
    Track(p, area, y, Qt::black);
    // One twentieth of the width is margin on each side and the rest is split into 15 steps. For a
    // width of 200, m is 10 and step is 12, so steps 0, 3, 14 put the blocks at 10, 46 and 178;
    // the last one, 18 wide, ends at 196, inside the area.
    const int m = area.width() / 20;
    const int step = (area.width() - 2 * m) / 15;
    int x[3];
    for (int i = 0; i < 3; ++i) {
        x[i] = area.left() + m + steps[i] * step;
        SensorBlock(p, Edges(x[i], y - v(22), x[i] + 18, y + v(23)), lamps[i], true);
    }
    // The card is a black bar resting on the belt between the second and third block, leaving a
    // fifth of the gap free at either end. With the blocks at 46 and 178 the gap is 114, and the
    // bar runs from 22 to 91 pixels after the second block.
    if (cardBar) {
        const int gap = x[2] - (x[1] + 18);
        p.setPen(Qt::black);
        p.setBrush(Qt::black);
        p.drawRect(Edges(x[1] + 18 + gap / 5, y - v(10), x[1] + 18 + gap * 4 / 5, y));
    }
}

// Title-row layout of the three-column ETC boxes: labels 15 high, 20 above
// the interior's top.
struct Columns {
    // The area under the title row, the width c common to the three columns, and the left edge of
    // each column. Layout code puts the labels 20 above area.top(), and painting code puts the
    // pictures from area.top() down.
    QRect area;
    int c = 0;
    int x[3] = {0, 0, 0};
};
// Splits the width into three equal columns with gaps of 5 and 10 pixels between them. For an
// interior 195 wide, c is 60 and the columns start at 0, 65 and 135, the last one ending at 195.
// Layout and painting both call this, which keeps each label above its picture.
Columns ThreeColumns(const QRect& interior) {
    Columns k;
    k.area = interior.adjusted(0, 20, 0, 0);
    k.c = (k.area.width() - 15) / 3;
    k.x[0] = k.area.left();
    k.x[1] = k.area.left() + k.c + 5;
    k.x[2] = k.area.left() + 2 * k.c + 15;
    return k;
}

// The border is centred on the edge of r, so a 5 pixel pen covers about two and a half pixels
// inside it. Lamps drawn into such a square are therefore inset by 3 pixels, or they would paint
// over the frame.
void WhiteSquare(QPainter& p, const QRect& r, int penWidth = 1) {
    p.setPen(QPen(kGrey, penWidth));
    p.setBrush(Qt::white);
    p.drawRect(r);
}

}  // namespace

// ---------------------------------------------------------------- input hopper

CInputDlg::CInputDlg(HWND owner, WorkerPool* pool, QWidget* parent)
    : CBackDlg(PanelKind::Input,
               Panel(IDD_INPUT, {Box(1008, u"ETC"), Box(1009, u"CARD QUANTITY"), Box(1010, u"CARD CONVEYER"),
                                 Label(1011, u"CARTRIDGE LOCK"), Label(1012, u"CARTRIDGE CONTACT"),
                                 Label(1013, u"CARD EMPTY"), Label(1014, u"NEAR EMPTY")}),
               owner, pool, parent) {}

// The sections start at y 247 and leave 5 pixels at the bottom, hence the 252. The rest is cut
// into ninths, three for each box: with a height of 612, u is 40 and the boxes start at 247, 367
// and 487, the last ending at 607. Pixels lost in the division stay free at the bottom.
void CInputDlg::LayoutSections() {
    const int wr = width_ - 10;
    const int u = (height_ - 252) / 9;
    Place(1008, 5, 247, wr, 3 * u);
    Place(1009, 5, 247 + 3 * u, wr, 3 * u);
    Place(1010, 5, 247 + 6 * u, wr, 3 * u);
    // The first 20 pixels of the interior are the title row: the labels, 15 high, go at e.top() -
    // 20, and PaintSections applies the same shift before it draws. Change the 20 in both methods
    // or the pictures run into the labels.
    const QRect e = Interior(1008).adjusted(0, 20, 0, 0);
    const int half = e.width() / 2;
    Place(1011, e.left(), e.top() - 20, half, 15);
    Place(1012, e.width() / 2 + 10, e.top() - 20, half, 15);
    const QRect q = Interior(1009).adjusted(0, 20, 0, 0);
    // Two columns with 5 pixels between them and about 5 left over at the right: an interior 190
    // wide gives a = 90, with the second column from 95 to 185.
    const int a = (q.width() - 10) / 2;
    Place(1013, q.left(), q.top() - 20, a, 15);
    Place(1014, q.left() + a + 5, q.top() - 20, a, 15);
}

// Draws from the same Interior rectangles and divisions that LayoutSections uses, so the two have
// to change together. The state shown comes from the Lamp flags alone, and nothing here alters the
// panel.
void CInputDlg::PaintSections(QPainter& p) const {
    // ETC: cartridge lock and cartridge contact.
    const QRect e = Interior(1008).adjusted(0, 20, 0, 0);
    const int half = e.width() / 2;
    LockPictogram(p, Edges(e.left(), e.top(), e.left() + half, e.bottom()), Lamp(kInCartridgeLock));
    const QRect b = Squared(Edges(e.left() + half, e.top(), e.left() + 2 * half, e.bottom()));
    // The cartridge body takes the upper four fifths of the square and loses a fifth of its height
    // on either side, which leaves room below for the contact bar. A square of 100 gives a body
    // about 60 wide and 80 high.
    QRect body = Edges(b.left(), b.top(), b.right(), b.top() + b.height() * 4 / 5);
    body = Deflate(body, b.height() / 5, 0);
    p.setPen(kGrey);
    p.setBrush(kGrey);
    p.drawRect(body);
    p.setPen(Qt::black);
    p.setBrush(Qt::white);
    // The white window is inset by a quarter of the body's height at the sides and an eighth at
    // top and bottom: in a body 60 by 80 it is 20 by 60.
    p.drawRect(Deflate(body, body.height() / 4, body.height() / 8));
    // The contact bar is 15 pixels high, starts 5 below the body and is a little narrower than it.
    // Its height is fixed while the body scales with the box.
    const QRect bar = Deflate(body, body.height() / 8, 0);
    FillLamp(p, Edges(bar.left(), body.bottom() + 5, bar.right(), body.bottom() + 20), Lamp(kInCartridgeContact));

    // CARD QUANTITY: empty and near empty.
    const QRect q = Interior(1009).adjusted(0, 20, 0, 0);
    const int a = (q.width() - 10) / 2;
    const QRect pe = Deflate(Squared(Edges(q.left(), q.top(), q.left() + a, q.bottom())), 5, 5);
    WhiteSquare(p, pe, 5);
    FillLamp(p, Deflate(pe, 3, 3), Lamp(kInCardEmpty), true);
    const QRect n = Deflate(Squared(Edges(q.left() + a + 5, q.top(), q.left() + 2 * a + 5, q.bottom())), 5, 5);
    WhiteSquare(p, n, 5);
    const int h = n.height();
    // The bar is about a sixth of the square's height. Halving and doubling drops an odd pixel
    // from the space around it, which then goes to the bar: h = 60 gives 10, h = 61 gives 11. Its
    // top is set from the lower edge, so the lamp lies at the foot of the square.
    const int barH = h - 2 * ((h - h / 6) / 2);
    const int top = n.bottom() - h / 6 - 3;
    FillLamp(p, Edges(n.left() + 3, top, n.right() - 3, top + barH), Lamp(kInNearEmpty));

    // CARD CONVEYER: hooks and the card-out sensor.
    const QRect v = Deflate(ItemRect(1010), 15, 15).adjusted(0, 5, 0, 0);
    const int y = v.center().y() - 14;
    Track(p, v, y, QColor(50, 50, 50));
    const int m = v.width() / 20;
    const int step = (v.width() - 2 * m) / 15;
    p.setPen(Qt::black);
    p.setBrush(Qt::black);
    // The hook is an 18 pixel wide post from the area's top down to the belt, with a triangle of
    // the same width pointing to the right at its upper end.
    const int br = v.left() + m + 18;
    p.drawRect(Edges(v.left() + m, v.top(), br, y));
    p.drawPolygon(QPolygon({QPoint(br, v.top()), QPoint(br + 18, v.top() + 18), QPoint(br, v.top() + 18)}));
    // The first two sensors hang under the belt, from 5 to 50 pixels below it. The third, at step
    // 14, straddles the belt instead, from 22 above to 23 below.
    SensorBlock(p, Edges(v.left() + m, y + 5, v.left() + m + 18, y + 50), Lamp(kInConveyer1), true);
    SensorBlock(p, Edges(v.left() + m + 7 * step, y + 5, v.left() + m + 7 * step + 18, y + 50), Lamp(kInConveyer2),
                true);
    SensorBlock(p, Edges(v.left() + m + 14 * step, y - 22, v.left() + m + 14 * step + 18, y + 23),
                Lamp(kInConveyer3), true);
}

// ---------------------------------------------------------------- multi-input hopper

CMultiInputDlg::CMultiInputDlg(HWND owner, WorkerPool* pool, QWidget* parent)
    : CBackDlg(PanelKind::MultiInput,
               Panel(IDD_MULTIINPUT,
                     {Box(1040, u"CONNECTION 1"), Label(1041, u"CARD EMPTY"), Label(1042, u"SHIFT (A)"),
                      Label(1043, u"CARD IN (A)"), Box(1044, u"CONNECTION 2"), Label(1045, u"CARD EMPTY"),
                      Label(1046, u"SHIFT (B)"), Label(1047, u"CARD IN (B)"), Box(1048, u"CONNECTION 3"),
                      Label(1049, u"CARD EMPTY"), Label(1050, u"SHIFT (C)"), Label(1051, u"CARD IN (C)"),
                      Box(1052, u"CONNECTION 4"), Label(1053, u"CARD EMPTY"), Label(1054, u"SHIFT (D)"),
                      Label(1055, u"CARD IN (D)")}),
               owner, pool, parent) {}

// Relies on the numbering in the template: each connection has four consecutive ids, the box first
// and its three labels after it. For k = 2 the box is 1048 and the labels are 1049 to 1051. The
// box ids are left out of the list.
std::vector<int> CMultiInputDlg::LabelIds() const {
    std::vector<int> ids;
    for (int k = 0; k < 4; ++k)
        for (int j = 1; j <= 3; ++j) ids.push_back(1040 + 4 * k + j);
    return ids;
}

// Four equal boxes of two eighths each. With a height of 652, u is 50 and the boxes, 100 high,
// start at 247, 347, 447 and 547, ending 5 pixels above the bottom. Box and label ids follow from
// k and j, as in LabelIds.
void CMultiInputDlg::LayoutSections() {
    const int u = (height_ - 252) / 8;
    for (int k = 0; k < 4; ++k) {
        const int box = 1040 + 4 * k;
        Place(box, 5, 247 + 2 * u * k, width_ - 10, 2 * u);
        const Columns c = ThreeColumns(Interior(box));
        for (int j = 0; j < 3; ++j) Place(box + 1 + j, c.x[j], c.area.top() - 20, c.c, 15);
    }
}

void CMultiInputDlg::PaintSections(QPainter& p) const {
    // Each connection reads its own group of four lamps: for the third one, k = 2, the shift lamp
    // is 4 * 2 + 1 = 9. The order of the MultiLamp values and the order of the boxes in the
    // template therefore have to agree.
    for (int k = 0; k < 4; ++k) {
        const Columns c = ThreeColumns(Interior(1040 + 4 * k));
        const auto cell = [&](int j) { return Edges(c.x[j], c.area.top(), c.x[j] + c.c, c.area.bottom()); };
        const QRect empty = Deflate(Squared(cell(0)), 5, 5);
        WhiteSquare(p, empty);
        FillLamp(p, Deflate(empty, 3, 3), Lamp(4 * k + kMuEmpty), true);
        const QRect shift = Deflate(cell(1), 5, 5);
        p.setPen(Qt::black);
        p.setBrush(Qt::black);
        p.drawRect(Edges(shift.left(), shift.center().y() - 2, shift.right(), shift.center().y() + 2));
        const QRect housing = Edges(shift.center().x() - 9, shift.top(), shift.center().x() + 9, shift.bottom());
        p.setPen(kGrey);
        p.setBrush(kGrey);
        p.drawRect(housing);
        // One flag lights both ends of the housing; the middle third stays grey, so the lit parts
        // read as a pair of sensors on either side of the bar.
        const int third = housing.height() / 3;
        FillLamp(p, Edges(housing.left(), housing.top(), housing.right(), housing.top() + third),
                 Lamp(4 * k + kMuShift));
        FillLamp(p, Edges(housing.left(), housing.bottom() - third, housing.right(), housing.bottom()),
                 Lamp(4 * k + kMuShift));
        const QRect in = Deflate(cell(2), 5, 5);
        // The two card-in lamps take the top and bottom thirds of the cell and reach further to
        // the right of its centre than to the left. In a cell 60 wide, t3 is 20 and they run from
        // 10 left of the centre to 20 right of it.
        const int t3 = in.width() / 3, h3 = in.height() / 3;
        const int cx = in.center().x();
        FillLamp(p, Edges(cx - t3 / 2, in.top(), cx + t3, in.top() + h3), Lamp(4 * k + kMuIn1));
        FillLamp(p, Edges(cx - t3 / 2, in.bottom() - h3, cx + t3, in.bottom()), Lamp(4 * k + kMuIn2));
    }
}

// ---------------------------------------------------------------- output hopper

CStackerDlg::CStackerDlg(HWND owner, WorkerPool* pool, QWidget* parent)
    : CBackDlg(PanelKind::Stacker,
               Panel(IDD_STACKER, {Box(1008, u"ETC"), Label(1011, u"CARTRIDGE LOCK"),
                                   Label(1012, u"CARTRIDGE CONTACT"), Box(1009, u"CARD QUANTITY"),
                                   Label(1017, u"INSERT ENABLE"), Label(1013, u"CARD FULL"),
                                   Box(1010, u"CARD CONVEYER")}),
               owner, pool, parent) {}

// Same division as the input hopper: ninths of the space below y 247, three for each box. The
// control ids are also largely the same, but the label 1013 stands for CARD FULL here and for CARD
// EMPTY there.
void CStackerDlg::LayoutSections() {
    const int row = (height_ - 252) / 9;
    Place(1008, 5, 247, width_ - 10, 3 * row);
    Place(1009, 5, 247 + 3 * row, width_ - 10, 3 * row);
    Place(1010, 5, 247 + 6 * row, width_ - 10, 3 * row);
    const QRect e = Interior(1008).adjusted(0, 20, 0, 0);
    const int half = e.width() / 2;
    Place(1011, e.left(), e.top() - 20, half, 15);
    Place(1012, half + 10, e.top() - 20, half, 15);
    const QRect q = Interior(1009).adjusted(0, 20, 0, 0);
    const int c = (q.width() - 10) / 2;
    Place(1017, q.left(), q.top() - 20, c, 15);
    Place(1013, q.left() + c + 5, q.top() - 20, c, 15);
}

void CStackerDlg::PaintSections(QPainter& p) const {
    const QRect e = Interior(1008).adjusted(0, 20, 0, 0);
    const int half = e.width() / 2;
    LockPictogram(p, Edges(e.left(), e.top(), e.left() + half, e.bottom()), Lamp(kStCartridgeLock));
    const QRect cell = Squared(Edges(e.left() + half, e.top(), e.right(), e.bottom()));
    QRect cart = Edges(cell.left(), cell.top(), cell.right(), cell.top() + cell.height() * 4 / 5);
    cart = Deflate(cart, cell.height() / 5, 0);
    p.setPen(kGrey);
    p.setBrush(kGrey);
    p.drawRect(cart);
    p.setPen(Qt::black);
    p.setBrush(Qt::white);
    p.drawRect(Deflate(cart, cart.height() / 4, cart.height() / 8));
    const QRect bar = Deflate(cart, cart.height() / 8, 0);
    FillLamp(p, Edges(bar.left(), cart.bottom() + 5, bar.right(), cart.bottom() + 20), Lamp(kStCartridgeContact));

    const QRect q = Interior(1009).adjusted(0, 20, 0, 0);
    const int c = (q.width() - 10) / 2;
    const QRect left = Squared(Edges(q.left(), q.top(), q.left() + c, q.bottom()));
    // The insert picture is drawn on a grid of tenths. In a square of 100 the grey piece covers 0
    // to 30 across and 40 to 60 down, the dark plate 40 to 60 across and 10 to 90 down. The sensor
    // starts at 70 and is centred on the middle row, but keeps its fixed size of 18 by 45.
    const int u = left.width() / 10;
    p.setPen(kGrey);
    p.setBrush(kGrey);
    p.drawRect(Edges(left.left(), left.top() + 4 * u, left.left() + 3 * u, left.top() + 6 * u));
    p.setPen(kDarkGrey);
    p.setBrush(kDarkGrey);
    p.drawRect(Edges(left.left() + 4 * u, left.top() + u, left.left() + 6 * u, left.top() + 9 * u));
    SensorBlock(p, Edges(left.left() + 7 * u, left.top() + 5 * u - 22, left.left() + 7 * u + 18, left.top() + 5 * u + 23),
                Lamp(kStInsertEnable), true);
    const QRect hopper = Deflate(Squared(Edges(q.left() + c + 5, q.top(), q.left() + 2 * c + 5, q.bottom())), 5, 5);
    WhiteSquare(p, hopper, 5);
    // The fill covers five sixths of the height inside the frame, measured from the bottom: a
    // hopper 66 high has 60 inside its 3 pixel insets and gets a bar of 50, leaving a white strip
    // above it.
    const int fullH = (hopper.height() - 6) * 5 / 6;
    FillLamp(p, Edges(hopper.left() + 3, hopper.bottom() - 3 - fullH, hopper.right() - 3, hopper.bottom() - 3),
             Lamp(kStCardFull));

    const QRect v = Deflate(ItemRect(1010), 15, 15).adjusted(0, 5, 0, 0);
    const int m = v.width() / 20;
    const int y = v.center().y() - 14;
    Track(p, v, y, QColor(50, 50, 50));
    SensorBlock(p, Edges(v.left() + m, y - 22, v.left() + m + 18, y + 23), Lamp(kStIn), true);
    // The standby sensor lies flat, 45 by 18, under the belt, while the entry sensor before it
    // stands upright across the belt.
    SensorBlock(p, Edges(v.left() + 5 * m, y + 18, v.left() + 5 * m + 45, y + 36), Lamp(kStStandby), false);
    const QRect platform = Edges(v.left() + 12 * m, y, v.left() + 20 * m, y + m);
    p.setPen(QPen(QColor(80, 80, 80), 3));
    p.setBrush(Qt::white);
    p.drawRect(platform);
    // The disc is at most half as wide as the platform and no deeper than the space below it. With
    // a platform 80 wide and 30 pixels of space, d is 30. The lower limit of 2 covers a box with
    // no space left, where the difference would be zero or negative.
    const int d = std::max(2, std::min(platform.width() / 2, v.bottom() - platform.bottom()));
    const QRect disc = Edges(platform.center().x() - d / 2, platform.bottom(), platform.center().x() - d / 2 + d,
                             platform.bottom() + d);
    p.drawEllipse(disc);
    // The lamp has half the disc's diameter and sits at the middle of its upper half, directly
    // under the platform.
    FillLamp(p, Edges(disc.center().x() - d / 4, disc.top(), disc.center().x() - d / 4 + d / 2, disc.top() + d / 2),
             Lamp(kStLiftedUp), true);
}

// ---------------------------------------------------------------- flipper

CFlipperDlg::CFlipperDlg(HWND owner, WorkerPool* pool, QWidget* parent)
    : CBackDlg(PanelKind::Flipper,
               Panel(IDD_FLIPPER, {Box(1008, u"ETC"), Label(1014, u"OPEN LOCK"), Label(1011, u"CARTRIDGE LOCK"),
                                   Label(1013, u"CARD FULL"), Box(1020, u"SCANNER"), Push(1021, u"\u25B2"),
                                   Push(1022, u"\u25BC"), Box(1015, u"CONTROL"), Push(1018, u"\u2195"),
                                   Push(1019, u"\u2194"), Box(1010, u"CARD CONVEYER"), Push(1016, u"\u25C0"),
                                   Push(1025, u"\u25A0"), Push(1017, u"\u25B6")}),
               owner, pool, parent) {}

// The direction flags are not read from the device: they record the commands this panel has sent,
// so a new setup starts with both off and the stop button disabled. fitted_ and suspended_ are
// kept, and the scanner box and its down button are brought into line with them.
void CFlipperDlg::Setup(int left, int top, int right, int bottom, ModuleType address, std::uint16_t placeholder) {
    CBackDlg::Setup(left, top, right, bottom, address, placeholder);
    backward_ = forward_ = false;
    EnableDlgItem(IDC_STOP, false);
    SetDlgItemText(IDC_SCANNER_BOX, fitted_ ? "MOVE SCANNER" : "MOVE ERROR");
    EnableDlgItem(IDC_DOWN, fitted_ && !suspended_);
}

// Four boxes of two eighths each. The arrow buttons are a sixth of the width, 60 at most; with a
// width of 310 they are 50 wide at 55, 130 and 205, evenly spaced. Their top, 30 above the last
// box's lower edge, is the limit ConveyerRow draws down to.
void CFlipperDlg::LayoutSections() {
    const int row = (height_ - 252) / 8;
    const int column = (width_ - 10) / 6;
    const int bw = std::min(column, 60);
    Place(1008, 5, 247, width_ - 10, 2 * row);
    Place(1020, 5, 247 + 2 * row, width_ - 10, 2 * row);
    Place(1015, 5, 247 + 4 * row, width_ - 10, 2 * row);
    Place(1010, 5, 247 + 6 * row, width_ - 10, 2 * row);
    const int by = 247 + 8 * row - 30;
    Place(IDC_LEFT, 5 + column, by, bw, 20);
    Place(IDC_STOP, 5 + 2 * column + bw / 2, by, bw, 20);
    Place(IDC_RIGHT, 5 + 4 * column, by, bw, 20);
    const Columns c = ThreeColumns(Interior(1008));
    Place(1014, c.x[0], c.area.top() - 20, c.c, 15);
    Place(1011, c.x[1], c.area.top() - 20, c.c, 15);
    Place(1013, c.x[2], c.area.top() - 20, c.c, 15);
    // The scanner and control boxes each get two buttons stacked at the right edge, 20 wide with 5
    // pixels left beside them. The tuple gives the box, then the upper button, then the lower one.
    for (auto [box, up, down] : {std::tuple{1020, IDC_UP, IDC_DOWN}, std::tuple{1015, IDC_VERTICAL, IDC_HORIZONTAL}}) {
        const QRect in = Interior(box).adjusted(0, 5, 0, 0);
        const int half = in.height() / 2;
        Place(up, in.right() + 1 - 25, in.top(), 20, half);
        Place(down, in.right() + 1 - 25, in.top() + 5 + half, 20, half);
    }
}

void CFlipperDlg::PaintSections(QPainter& p) const {
    // ETC: case open, cartridge lock, cartridge full.
    const Columns c = ThreeColumns(Interior(1008));
    const auto cell = [&](int j) {
        return Squared(Deflate(Edges(c.x[j], c.area.top(), c.x[j] + c.c, c.area.bottom()), 5, 5));
    };
    QRect open = cell(0);
    open = Deflate(open, open.width() / 4, 0);
    // The height is made even so that half of it is an exact width, which gives an upright shape
    // twice as high as it is wide.
    if (open.height() % 2) open.setHeight(open.height() + 1);
    open.setWidth(open.height() / 2);
    WhiteSquare(p, open);
    // Two square lamps, three tenths of the height each, start at one tenth and six tenths. A
    // height of 64 gives u = 6 with 4 pixels over, and half of those are added to ly to keep the
    // pair centred. Both lamps show the one case-open flag.
    const int u = open.height() / 10;
    const int lx = open.center().x() - 3 * u / 2;
    const int ly = open.top() + u + (open.height() - 10 * u) / 2;
    FillLamp(p, QRect(lx, ly, 3 * u, 3 * u), Lamp(kFlCaseOpen), false, true);
    FillLamp(p, QRect(lx, ly + 5 * u, 3 * u, 3 * u), Lamp(kFlCaseOpen), false, true);
    LockPictogram(p, cell(1), Lamp(kFlCartridgeLock));
    const QRect full = cell(2);
    WhiteSquare(p, full);
    // The square is cut into nine strips and the second, fourth, sixth and eighth are lit together
    // by one flag, like cards standing side by side. off centres the strips when the width is not
    // a multiple of nine.
    const int v = full.width() / 9;
    const int off = full.left() + (full.width() - 9 * v) / 2;
    for (int k : {1, 3, 5, 7}) FillLamp(p, QRect(off + k * v, full.top(), v, full.height()), Lamp(kFlCartridgeFull), false, true);

    // SCANNER.
    const QRect s = Squared(Interior(1020).adjusted(0, 5, 0, 0));
    const int su = s.width() / 8;
    const int cx = s.center().x();
    p.setPen(Qt::black);
    p.setBrush(Qt::black);
    p.drawRect(Edges(cx - su / 2, s.top(), cx, s.bottom()));
    // Without a scanner just the black rail remains; the in and out lamps are not drawn at all.
    // With one, the out block sits at a quarter of the height and the in block at three quarters,
    // each with its outer thirds as lamps and a grey middle.
    if (fitted_) {
        const auto block = [&](int top, bool on) {
            const QRect b(cx + su, top, 45, 18);
            p.setPen(kGrey);
            p.setBrush(kGrey);
            p.drawRect(b);
            FillLamp(p, QRect(b.left(), b.top(), 15, 18), on, false, true);
            FillLamp(p, QRect(b.left() + 30, b.top(), 15, 18), on, false, true);
        };
        block(s.top() + s.height() / 4 - 9, Lamp(kFlScannerOut));
        block(s.top() + 3 * (s.height() / 4) - 9, Lamp(kFlScannerIn));
    }

    // CONTROL.
    QRect q = Interior(1015).adjusted(0, 5, 0, 0);
    // The circle is as large as the section allows; a narrow section gives up 5 more pixels on
    // each side, since the sensor blocks below are centred on the circle's edge and stick out
    // beyond it.
    if (q.width() < 200) q = Deflate(q, 5, 5);
    q = Squared(q);
    p.setPen(kGrey);
    p.setBrush(Qt::white);
    p.drawEllipse(q);
    p.setPen(Qt::black);
    p.setBrush(Qt::black);
    p.drawEllipse(Deflate(q, q.width() / 3, q.width() / 3));
    // The blocks straddle the outline, the vertical sensor at the top and the horizontal one at
    // the right. The offsets 22 and 9 are half of the block's 45 by 18.
    SensorBlock(p, QRect(q.center().x() - 22, q.top() - 9, 45, 18), Lamp(kFlVertical), false);
    SensorBlock(p, QRect(q.right() - 22, q.center().y() - 9, 45, 18), Lamp(kFlHorizontal), false);

    // CARD CONVEYER.
    const int steps[3] = {0, 7, 14};
    const bool lamps[3] = {Lamp(kFlLeft), Lamp(kFlCentre), Lamp(kFlRight)};
    ConveyerRow(p, ItemRect(1010), steps, lamps, false);
}

// fitted_ is taken from the word before the base class handles it, so a repaint that follows
// already draws the scanner section for the new state. While the panel is suspended the down
// button is left alone; EnableControls sets it from fitted_ when the panel is released.
void CFlipperDlg::UpdateStatus(std::uint8_t state, ModuleStatusWord word) {
    fitted_ = ScannerFitted(word);
    SetDlgItemText(IDC_SCANNER_BOX, fitted_ ? "MOVE SCANNER" : "MOVE ERROR");
    if (!suspended_) EnableDlgItem(IDC_DOWN, fitted_);
    CBackDlg::UpdateStatus(state, word);
}

// suspended_ remembers the state for Setup and UpdateStatus, which would otherwise switch the down
// button on again during a sequence. On release the conveyor buttons are not simply all enabled
// but follow the direction flags, so a belt that was running still offers just its stop button.
void CFlipperDlg::EnableControls(bool enable) {
    EnableDlgItem(IDC_UP, enable);
    EnableDlgItem(IDC_VERTICAL, enable);
    EnableDlgItem(IDC_HORIZONTAL, enable);
    EnableDlgItem(IDC_DOWN, enable && fitted_);
    suspended_ = !enable;
    if (enable) {
        UpdateConveyerButtons();
    } else {
        for (int id : {IDC_LEFT, IDC_STOP, IDC_RIGHT}) EnableDlgItem(id, false);
    }
}

bool CFlipperDlg::OnCommand(int id, int code) {
    if (code != BN_CLICKED) return false;
    switch (id) {
    case IDC_UP: OnBnClickedScannerUp(); return true;
    case IDC_DOWN: OnBnClickedScannerDown(); return true;
    case IDC_VERTICAL: OnBnClickedVertical(); return true;
    case IDC_HORIZONTAL: OnBnClickedHorizontal(); return true;
    case IDC_LEFT: SendConveyerCommand(0x02); return true;
    case IDC_RIGHT: SendConveyerCommand(0x04); return true;
    // One sub-command both starts and stops its direction. After a start with 0x02 backward_ is
    // set, so the stop button sends 0x02 again and the flag goes back to false.
    case IDC_STOP: SendConveyerCommand(StopSubCommand(backward_, 0x02, forward_, 0x04)); return true;
    default: return false;
    }
}

// Turning keeps no state in the panel, so unlike the conveyor commands there is no flag to flip
// and no button to update after the send.
void CFlipperDlg::OnBnClickedVertical() { SendRelay(WM_PANEL_COMMAND, FlipperTurn(address_, placeholder_, true)); }
void CFlipperDlg::OnBnClickedHorizontal() { SendRelay(WM_PANEL_COMMAND, FlipperTurn(address_, placeholder_, false)); }

// A result of zero means success, and the direction's flag flips just then. After a failure the
// flags stay as they were, so the buttons keep matching the last accepted command. Any other
// sub-command, such as the 0 from StopSubCommand, changes neither flag.
void CFlipperDlg::SendConveyerCommand(std::uint8_t sub) {
    if (SendRelay(WM_PANEL_COMMAND, FlipperConveyer(address_, placeholder_, sub)) != 0) {
        DeviceOperationFailed();
    } else if (sub == 0x02) {
        backward_ = !backward_;
    } else if (sub == 0x04) {
        forward_ = !forward_;
    }
    UpdateConveyerButtons();
}

// Derives the three buttons from the flags alone: with both false the two directions are enabled
// and stop is not; once backward_ or forward_ is set it is the other way round.
void CFlipperDlg::UpdateConveyerButtons() {
    const MotorButtons b = ConveyorButtons(backward_, forward_);
    EnableDlgItem(IDC_LEFT, b.left);
    EnableDlgItem(IDC_STOP, b.stop);
    EnableDlgItem(IDC_RIGHT, b.right);
}

// Without a scanner the same button moves the error tray, so the user has to confirm first, and
// any answer but Yes sends nothing. fitted_ also selects the steps in FlipperScannerUp. This
// sequence reports a failure, while the one for moving down passes false and ends silently.
void CFlipperDlg::OnBnClickedScannerUp() {
    if (!fitted_ && MessageBox(u"Do you have an error card tray?", u"Tolvane", MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    RunSequence(FlipperScannerUp(address_, placeholder_, fitted_), true);
}

void CFlipperDlg::OnBnClickedScannerDown() { RunSequence(FlipperScannerDown(address_, placeholder_), false); }

// Runs the steps one after another on the pool, because the wait and the device commands would
// otherwise hold up the window. Without a pool nothing is sent. The owner window is told to
// suspend the panels before the first step and to resume them after the last.
void CFlipperDlg::RunSequence(std::vector<PanelCommand> steps, bool report) {
    // The worker holds its own copies and never touches the panel, which may
    // be gone before it ends.
    const HWND owner = owner_;
    auto work = [owner, steps = std::move(steps), report]() {
        brelo::SendMessage(owner, WM_PANELS_SUSPEND);
        brelo::Sleep(1000);
        std::int32_t result = 0;
        for (const PanelCommand& step : steps) {
            // The step is const and its command is also the reply buffer, so a local copy is sent
            // and its first 32-bit value is read back as the result. The send has to be complete
            // before that read, and cmd and step.desc have to live until then, as their addresses
            // travel in the message.
            ModuleCommand cmd = step.cmd;
            brelo::SendMessage(owner, WM_PANEL_COMMAND, reinterpret_cast<WPARAM>(cmd.data()),
                               reinterpret_cast<LPARAM>(&step.desc));
            result = cmd.GetInt32(0);
            // The first failing step ends the sequence, since later steps build on it; the break
            // leaves just the loop, so the resume message below is still sent.
            if (result != 0) break;
        }
        // Resuming comes before the failure message, so the panels are released without waiting
        // for the user to close the box.
        brelo::SendMessage(owner, WM_PANELS_RESUME);
        if (report && result != 0) DeviceOperationFailed();
    };
    if (pool_) pool_->Start(std::move(work));
}

// ---------------------------------------------------------------- laminator

CLaminatorDlg::CLaminatorDlg(HWND owner, WorkerPool* pool, QWidget* parent)
    : CRibbonUnitDlg(PanelKind::Laminator,
               Panel(IDD_LAMINATOR,
                     {Box(1008, u"ETC"), Label(1019, u"PAN"), Label(1011, u"CARTRIDGE LOCK"), Label(1020, u"KEY LOCK"),
                      Push(1021, u"\u25B6"), Box(1024, u"HEADER POSITION"), Push(1022, u"\u25B2"),
                      Push(1023, u"\u25BC"), Box(1018, u"RIBBON WINDER"), Push(1028, u"\u25C0"),
                      Push(1029, u"\u25A0"), Push(1025, u"\u25B6", CTL_HIDDEN), Box(1010, u"CARD CONVEYER"),
                      Push(1016, u"\u25C0"), Push(1026, u"\u25A0"), Push(1017, u"\u25B6")}),
               owner, pool, parent) {}

// The flags mirror commands sent from this panel, so they start as not running. The button texts
// and states are set to match: the PAN button shows the start triangle, and the two stop buttons
// are off because there is nothing to stop.
void CLaminatorDlg::Setup(int left, int top, int right, int bottom, ModuleType address, std::uint16_t placeholder) {
    CBackDlg::Setup(left, top, right, bottom, address, placeholder);
    pan_ = winder_ = backward_ = forward_ = false;
    SetDlgItemText(IDC_PAN, QString::fromUtf16(u"\u25B6"));
    EnableDlgItem(IDC_WINDER_STOP, false);
    EnableDlgItem(IDC_STOP, false);
}

// Lays out the parts common to the laminator and the printer. Boxes and labels have the same ids
// in both templates, but some buttons do not: the conveyor's stop is 1026 in one and 1025 in the
// other. The button ids therefore come in through b.
void CRibbonUnitDlg::LayoutUnit(const UnitButtons& b) {
    const int row = (height_ - 252) / 8;
    const int column = (width_ - 10) / 6;
    const int bw = std::min(column, 60);
    Place(1008, 5, 247, width_ - 10, 2 * row);
    Place(1024, 5, 247 + 2 * row, width_ - 10, 2 * row);
    Place(1018, 5, 247 + 4 * row, width_ - 10, 2 * row);
    Place(1010, 5, 247 + 6 * row, width_ - 10, 2 * row);
    // The same arrow row is placed twice, 30 pixels above the lower edge of the winder box and of
    // the conveyor box. With a height of 652, row is 50 and the two rows lie at y 517 and 617.
    for (auto [y, l, s, r] : {std::tuple{247 + 6 * row - 30, b.winderLeft, b.winderStop, b.winderRight},
                              std::tuple{247 + 8 * row - 30, b.left, b.stop, b.right}}) {
        Place(l, 5 + column, y, bw, 20);
        Place(s, 5 + 2 * column + bw / 2, y, bw, 20);
        Place(r, 5 + 4 * column, y, bw, 20);
    }
    const Columns c = ThreeColumns(Interior(1008));
    Place(1019, c.x[0], c.area.top() - 20, c.c, 15);
    Place(1011, c.x[1], c.area.top() - 20, c.c, 15);
    Place(1020, c.x[2], c.area.top() - 20, c.c, 15);
    // The picture gives up 20 pixels at the bottom for the PAN button under it. PaintPan computes
    // the same rectangle, so the button stays centred below the square just as long as both
    // expressions agree.
    const QRect pan = Squared(Edges(c.x[0], c.area.top(), c.x[0] + c.c, c.area.bottom() - 20));
    const int pbw = std::min(c.area.width() / 6, 60);
    Place(b.pan, pan.center().x() - pbw / 2, pan.bottom() + 5, pbw, 20);
    const QRect in = Interior(1024).adjusted(0, 5, 0, 0);
    const int half = in.height() / 2;
    Place(b.headUp, in.right() + 1 - 25, in.top(), 20, half);
    Place(b.headDown, in.right() + 1 - 25, in.top() + 5 + half, 20, half);
}

// Draws the PAN picture at the place LayoutUnit assumed. It has no lamp: whether PAN runs is shown
// by the button's symbol alone.
void CRibbonUnitDlg::PaintPan(QPainter& p, const QRect& etcInterior) {
    const Columns c = ThreeColumns(etcInterior);
    const QRect pan = Squared(Edges(c.x[0], c.area.top(), c.x[0] + c.c, c.area.bottom() - 20));
    WhiteSquare(p, pan);
    p.setPen(kGrey);
    p.setBrush(kGrey);
    p.drawRect(Deflate(pan, pan.width() / 4, pan.width() / 4));
}

// The wheel is moved to a quarter of the section's width, which leaves room on its right for the
// head. Qt counts pie angles in sixteenths of a degree, anticlockwise from the right, so 90 * 16
// with a span of 180 * 16 whitens the left half. Both rectangles are returned because the callers
// place the lamp and the head relative to them.
CRibbonUnitDlg::Wheel CRibbonUnitDlg::PaintHeadWheel(QPainter& p, const QRect& in) {
    QRect wheel = Squared(in);
    wheel.moveLeft(in.left() + in.width() / 4);
    p.setPen(kGrey);
    p.setBrush(kGrey);
    p.drawEllipse(wheel);
    p.setBrush(Qt::white);
    p.drawPie(wheel, 90 * 16, 180 * 16);
    const QRect black = Deflate(wheel, wheel.width() / 3, wheel.width() / 3);
    p.setPen(Qt::black);
    p.setBrush(Qt::black);
    p.drawEllipse(black);
    return {wheel, black};
}

// The winder area has four quarters: reels in 0 and 3, the sensor bars in 1, and in 2 the
// laminator's film marks or the printer's B and G values. In an area 200 wide, quarter 1 spans 50
// to 100 before it is squared.
QRect CRibbonUnitDlg::WinderCell(const QRect& wa, int k) {
    const int q = wa.width() / 4;
    return Squared(Edges(wa.left() + k * q, wa.top(), wa.left() + (k + 1) * q, wa.bottom()));
}

QRect CRibbonUnitDlg::PaintReels(QPainter& p, const QRect& wa) {
    const auto cell = [&](int k) { return WinderCell(wa, k); };
    for (int k : {0, 3}) {
        const QRect reel = cell(k);
        p.setPen(kGrey);
        p.setBrush(kGrey);
        p.drawEllipse(reel);
        p.setBrush(Qt::white);
        p.drawEllipse(Deflate(reel, reel.width() / 4, reel.width() / 4));
    }
    p.setPen(QPen(kGrey, 3));
    // The ribbon runs between the centres of the two reels, 3 pixels above their lower edge.
    p.drawLine(cell(0).center().x(), cell(0).bottom() - 3, cell(3).center().x(), cell(3).bottom() - 3);
    // Hands back the second quarter, slightly inset, as the place for the caller's sensor bars.
    return Deflate(cell(1), 3, 5);
}

void CLaminatorDlg::LayoutSections() {
    // The ids are positional: PAN, head up and down, then left, stop and right of the winder, then
    // left, stop and right of the conveyor. Two swapped entries would put a button in the other's
    // place without any error.
    LayoutUnit({IDC_PAN, IDC_HEAD_UP, IDC_HEAD_DOWN, IDC_WINDER_LEFT, IDC_WINDER_STOP, IDC_WINDER_RIGHT, IDC_LEFT,
                IDC_STOP, IDC_RIGHT});
}

void CLaminatorDlg::PaintSections(QPainter& p) const {
    const Columns c = ThreeColumns(Interior(1008));
    PaintPan(p, Interior(1008));
    LockPictogram(p, Squared(Deflate(Edges(c.x[1], c.area.top(), c.x[1] + c.c, c.area.bottom()), 5, 5)),
                  Lamp(kLaCartridgeLock));
    const QRect key = Squared(Deflate(Edges(c.x[2], c.area.top(), c.x[2] + c.c, c.area.bottom()), 5, 5));
    // The key is made of three overlapping shapes in the lamp's colour. For a square of 80, q4 is
    // 20: a half disc on the left of the band from 20 to 60 down, a square from 20 to 60 in the
    // middle, and a circle from 40 to 80 on the right.
    const int q4 = key.height() / 4;
    p.setPen(LampColour(Lamp(kLaKeyLock)));
    p.setBrush(LampColour(Lamp(kLaKeyLock)));
    p.drawPie(Edges(key.left(), key.top() + q4, key.left() + 4 * q4, key.bottom() - q4), 90 * 16, 180 * 16);
    p.drawRect(Deflate(key, q4, q4));
    p.drawEllipse(Edges(key.left() + 2 * q4, key.top() + q4, key.right(), key.bottom() - q4));

    // HEADER POSITION.
    const QRect in = Interior(1024).adjusted(0, 5, 0, 0);
    const auto [wheel, black] = PaintHeadWheel(p, in);
    // The lamp has the size of the black hub and overlaps it, shifted 15 pixels to the left and 5
    // up.
    FillLamp(p, QRect(black.left() - 15, black.bottom() - 5 - black.height(), black.width(), black.height()),
             Lamp(kLaHeadLift), true);
    // Width of the head beside the wheel, at least 2 so that w20 / 2 is not zero and the tip of
    // the polygon keeps its point.
    const int w20 = std::max(2, in.width() / 20);
    const int bx = wheel.right() + w20;
    p.setPen(kGrey);
    p.setBrush(kGrey);
    p.drawPolygon(QPolygon({QPoint(bx, in.top()), QPoint(bx + w20, in.top()), QPoint(bx + w20, in.bottom() - w20 / 2),
                            QPoint(bx + w20 / 2, in.bottom()), QPoint(bx, in.bottom() - w20 / 2)}));

    // RIBBON WINDER.
    const QRect wa = Interior(1018).adjusted(0, 5, 0, -15);
    const QRect enc = PaintReels(p, wa);
    int b = 45;
    // A narrower cell rounds the bar's width up to a multiple of three, so that the lamp, the grey
    // middle and the second lamp are exact thirds: 40 becomes 42, with lamps at 0 and 28, each 14
    // wide.
    if (enc.width() < 45) b = (enc.width() + 2) / 3 * 3;
    const int eu = enc.height() / 10;
    // Positions are in tenths of the cell's height: encoder B takes the top four, encoder A the
    // bottom four, with two left free between them. Each flag lights both ends of its bar.
    for (auto [top, bottom, on] : {std::tuple{0, 4, Lamp(kLaEncoderB)}, std::tuple{6, 10, Lamp(kLaEncoderA)}}) {
        const QRect bar = Edges(enc.left(), enc.top() + top * eu, enc.left() + b, enc.top() + bottom * eu);
        p.setPen(kGrey);
        p.setBrush(kGrey);
        p.drawRect(bar);
        FillLamp(p, QRect(bar.left(), bar.top(), b / 3, bar.height()), on);
        FillLamp(p, QRect(bar.left() + 2 * b / 3, bar.top(), b / 3, bar.height()), on);
    }
    const QRect mark = Deflate(WinderCell(wa, 2), 10, 10).adjusted(0, -5, 0, 0);
    p.setPen(QPen(kGrey, 3));
    p.drawLine(mark.topLeft(), mark.topRight());
    p.drawLine(mark.bottomLeft(), mark.bottomRight());
    // The film mark lamps lie right of the middle, from two to four fifths of the width, in the
    // second and fourth sixth of the height. With a height of 60, B covers 10 to 20 and A 30 to
    // 40.
    const int x0 = mark.left() + mark.width() * 2 / 5, x1 = mark.left() + mark.width() * 4 / 5;
    const int h6 = mark.height() / 6;
    FillLamp(p, Edges(x0, mark.top() + h6, x1, mark.top() + 2 * h6), Lamp(kLaFilmMarkB));
    FillLamp(p, Edges(x0, mark.top() + 3 * h6, x1, mark.top() + 4 * h6), Lamp(kLaFilmMarkA));

    // CARD CONVEYER.
    const int steps[3] = {0, 3, 14};
    const bool lamps[3] = {Lamp(kLaIn), Lamp(kLaCentre), Lamp(kLaOut)};
    ConveyerRow(p, ItemRect(1010), steps, lamps, true);
}

// PAN and the head buttons follow the argument directly. The motor buttons come back by their
// flags, so a running winder offers just its stop button again. The hidden right-hand winder
// button is not touched.
void CLaminatorDlg::EnableControls(bool enable) {
    for (int id : {IDC_PAN, IDC_HEAD_UP, IDC_HEAD_DOWN}) EnableDlgItem(id, enable);
    if (enable) {
        UpdateButtons();
    } else {
        for (int id : {IDC_WINDER_LEFT, IDC_WINDER_STOP, IDC_LEFT, IDC_STOP, IDC_RIGHT}) EnableDlgItem(id, false);
    }
}

bool CLaminatorDlg::OnCommand(int id, int code) {
    if (code != BN_CLICKED) return false;
    switch (id) {
    case IDC_PAN: OnBnClickedPan(); return true;
    case IDC_HEAD_UP: OnBnClickedHead(true); return true;
    case IDC_HEAD_DOWN: OnBnClickedHead(false); return true;
    // Start and stop of the winder are the same toggling command, so both buttons share one
    // handler and the enable states alone decide which of them can be clicked.
    case IDC_WINDER_LEFT:
    case IDC_WINDER_STOP: ToggleWinder(); return true;
    case IDC_WINDER_RIGHT: return true;  // hidden, does nothing
    case IDC_LEFT: SendConveyerCommand(0x08); return true;
    case IDC_RIGHT: SendConveyerCommand(0x04); return true;
    case IDC_STOP: SendConveyerCommand(StopSubCommand(backward_, 0x08, forward_, 0x04)); return true;
    default: return false;
    }
}

// pan_ goes into the command as it was before the press and flips after success, so the button's
// symbol changes from triangle to square and back just when the device accepted the command. The
// other laminator commands pass pan_ too, so a wrong value here would also affect them.
void CLaminatorDlg::OnBnClickedPan() {
    if (SendRelay(WM_PANEL_COMMAND, LaminatorCommand(address_, placeholder_, 0x80, pan_)) != 0) {
        MessageBox(u"Pan Operation Failed", u"Tolvane", MB_OK);
        return;
    }
    pan_ = !pan_;
    SetDlgItemText(IDC_PAN, QString::fromUtf16(pan_ ? u"\u25A0" : u"\u25B6"));
}

// The head has no running state in the panel: both buttons stay available and no flag changes
// after the send.
void CLaminatorDlg::OnBnClickedHead(bool up) {
    SendRelay(WM_PANEL_COMMAND, LaminatorCommand(address_, placeholder_, up ? 0x20 : 0x10, pan_));
}

// winder_ flips on success and stays put on failure; the buttons are set again in either case.
void CLaminatorDlg::ToggleWinder() {
    if (SendRelay(WM_PANEL_COMMAND, LaminatorCommand(address_, placeholder_, 0x40, pan_)) != 0) DeviceOperationFailed();
    else winder_ = !winder_;
    UpdateButtons();
}

// Works like the flipper's method of the same name, but backward is 0x08 here, not 0x02. Sending a
// direction a second time stops it, which is why success flips the flag and does not simply set
// it.
void CLaminatorDlg::SendConveyerCommand(std::uint8_t sub) {
    if (SendRelay(WM_PANEL_COMMAND, LaminatorCommand(address_, placeholder_, sub, pan_)) != 0) {
        DeviceOperationFailed();
    } else if (sub == 0x08) {
        backward_ = !backward_;
    } else if (sub == 0x04) {
        forward_ = !forward_;
    }
    UpdateButtons();
}

// Sets the winder and conveyor buttons together, so either command can call it without disturbing
// the other motor's buttons. The right-hand winder button is left out because the laminator's
// winder has one direction here.
void CLaminatorDlg::UpdateButtons() {
    const MotorButtons w = SingleMotorButtons(winder_);
    EnableDlgItem(IDC_WINDER_LEFT, w.left);
    EnableDlgItem(IDC_WINDER_STOP, w.stop);
    const MotorButtons c = ConveyorButtons(backward_, forward_);
    EnableDlgItem(IDC_LEFT, c.left);
    EnableDlgItem(IDC_STOP, c.stop);
    EnableDlgItem(IDC_RIGHT, c.right);
}

// ---------------------------------------------------------------- printer unit

CPrintDlg::CPrintDlg(HWND owner, WorkerPool* pool, QWidget* parent)
    : CRibbonUnitDlg(PanelKind::Printer,
               Panel(IDD_PRINT,
                     {Box(1008, u"ETC"), Label(1019, u"PAN"), Label(1011, u"CARTRIDGE LOCK"), Label(1020, u"KEY LOCK"),
                      Push(1021, u"\u25B6"), Box(1024, u"HEADER POSITION"), Push(1022, u"\u25B2"),
                      Push(1023, u"\u25BC"), Box(1018, u"RIBBON WINDER"), Label(1012, u"B"),
                      {Ctl::Edit, 1027, u"", 0, 0, 10, 10, CTL_READONLY}, Label(1013, u"G"),
                      {Ctl::Edit, 1028, u"", 0, 0, 10, 10, CTL_READONLY}, Push(1026, u"\u25C0"),
                      Push(1029, u"\u25A0"), Push(1034, u"\u25B6"), Box(1010, u"CARD CONVEYER"),
                      Push(1016, u"\u25C0"), Push(1025, u"\u25A0"), Push(1017, u"\u25B6")}),
               owner, pool, parent) {}

void CPrintDlg::Setup(int left, int top, int right, int bottom, ModuleType address, std::uint16_t placeholder) {
    // The value font is prepared ahead of the base Setup because LayoutSections measures the B and
    // G boxes with it; a layout run before this would size them for another font. The pixel size
    // replaces the 8 points given first.
    valueFont_ = DialogFont(u"Consolas", 8);
    valueFont_.setPixelSize(ValueFontSize(Design(right - left)));
    CBackDlg::Setup(left, top, right, bottom, address, placeholder);
    for (int id : {IDC_B, IDC_G})
        if (QWidget* e = GetDlgItem(id)) e->setFont(Shown(valueFont_));
    EnableDlgItem(IDC_WINDER_STOP, false);
    EnableDlgItem(IDC_STOP, false);
    ribbonType_ = ribbonRemain_ = 0;
    winder_ = conveyer_ = false;
    b_ = g_ = 0;
}

void CPrintDlg::LayoutSections() {
    LayoutUnit({IDC_FAN, IDC_HEAD_UP, IDC_HEAD_DOWN, IDC_WINDER_LEFT, IDC_WINDER_STOP, IDC_WINDER_RIGHT, IDC_LEFT,
                IDC_STOP, IDC_RIGHT});
    // The "B" and "G" rows beside the encoder bars.
    const QRect wa = Interior(1018).adjusted(0, 5, 0, -15);
    const int q = wa.width() / 4;
    // This is the third quarter of the winder area, the same cell as WinderCell(wa, 2), inset like
    // the one PaintReels returns. The rows thus start level with the sensor bars.
    const QRect cell = Deflate(Squared(Edges(wa.left() + 2 * q, wa.top(), wa.left() + 3 * q, wa.bottom())), 3, 5);
    // Each row at least as high as its letter, the second below the first,
    // when the cell is too small for them.
    // (Widgets' metrics are the screen's: in the panel's own pixels they are
    // divided by its scale.)
    const QWidget* letter = GetDlgItem(1012);
    const QFontMetrics fm = letter ? letter->fontMetrics() : QFontMetrics(QFont());
    // The value boxes are at least as large as a three-digit value in their
    // font with the frame around it; a row wider than the cell stays centred
    // on it.
    const QFontMetrics vm(valueFont_);
    int frame = 2;
    if (const QWidget* box = GetDlgItem(IDC_B))
        frame = Design(box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, box));
    // Three digits, 4 pixels of slack and the frame on both sides: if "000" measures 21 and the
    // frame is 2, the box is at least 29 wide.
    const int boxW = vm.horizontalAdvance(QStringLiteral("000")) + 4 + 2 * frame;
    const int boxH = vm.height() + 2 + 2 * frame;
    // The largest of three needs wins: 40 percent of the cell, the letter with 2 pixels to spare,
    // or the value box. For a cell 50 high, a letter of 13 and a value font of 15 with a frame of
    // 2, these are 20, 15 and 21, so bh is 21.
    const int bh = std::max({cell.height() * 4 / 10, Design(fm.height()) + 2, boxH});
    // Rows that run below the cell move up, into the winder's area above it
    // and, when that is not enough, up to the top of the box's interior:
    // never onto the arrow buttons below the area.
    int by = cell.top();
    int gy = std::max(by + cell.height() * 6 / 10, by + bh + 1);
    // With a cell from 0 to 49 and bh = 21, gy is 30 and the row would end at 51, one past the
    // cell; both rows then move up by 1, to -1 and 29. Moving them by the same amount keeps their
    // distance. The std::max prevents a downward move when there is no room above.
    if (gy + bh > cell.bottom() + 1) {
        const int room = gy + bh > wa.bottom() + 1 ? Interior(1018).top() : wa.top();
        const int up = std::max(0, std::min(gy + bh - cell.bottom() - 1, cell.top() - room));
        by -= up;
        gy -= up;
    }
    const int lw = std::max(cell.width() / 3, Design(fm.horizontalAdvance(QStringLiteral("W"))) + 2);
    const int vw = std::max(cell.width() - lw, boxW);
    // Normally the row starts at the cell's left edge. In a cell from 0 to 39 with lw = 13 and vw
    // = 29, the row is 42 wide and starts at 19 - 21 = -2 instead, sticking out evenly on both
    // sides.
    const int x = std::min(cell.left(), cell.center().x() - (lw + vw) / 2);
    Place(1012, x, by, lw, bh);
    Place(IDC_B, x + lw, by, vw, bh);
    Place(1013, x, gy, lw, bh);
    Place(IDC_G, x + lw, gy, vw, bh);
}

void CPrintDlg::PaintSections(QPainter& p) const {
    // ETC: PAN, padlock, key lock.
    const Columns c = ThreeColumns(Interior(1008));
    PaintPan(p, Interior(1008));
    const QRect lock = Squared(Deflate(Edges(c.x[1], c.area.top(), c.x[1] + c.c, c.area.bottom()), 5, 5));
    const QColor lc = LampColour(Lamp(kPrCartridgeLock));
    // This panel draws the cartridge lock as a padlock of its own: a half-circle arc as the
    // shackle, a filled body over its lower part and a white keyhole. LockPictogram is used for
    // the key lock here, whereas the other panels use it for the cartridge lock.
    p.setPen(QPen(lc, std::max(2, lock.width() / 10)));
    p.setBrush(Qt::NoBrush);
    p.drawArc(Edges(lock.left() + lock.width() / 4, lock.top(), lock.right() - lock.width() / 4,
                    lock.top() + lock.height() / 2),
              0, 180 * 16);
    p.setPen(lc);
    p.setBrush(lc);
    const QRect body = Edges(lock.left() + lock.width() / 6, lock.top() + lock.height() / 4 + 2,
                             lock.right() - lock.width() / 6, lock.bottom());
    p.drawRect(body);
    p.setPen(Qt::white);
    p.setBrush(Qt::white);
    p.drawEllipse(QRect(body.center().x() - 3, body.center().y() - 4, 6, 8));
    LockPictogram(p, Squared(Deflate(Edges(c.x[2], c.area.top(), c.x[2] + c.c, c.area.bottom()), 5, 5)),
                  Lamp(kPrKeyLock));

    // HEADER POSITION: cam and head.
    const QRect head = Interior(1024).adjusted(0, 5, 0, 0);
    const auto [cam, black] = PaintHeadWheel(p, head);
    FillLamp(p, QRect(black.left() - 15, black.bottom() - 5 - black.width(), black.width(), black.width()),
             Lamp(kPrHead), true);
    const int w20 = std::max(2, head.width() / 20);
    const int hx = cam.right() + w20;
    p.setPen(kGrey);
    p.setBrush(kGrey);
    p.drawPolygon(QPolygon({QPoint(hx, head.top()), QPoint(hx + w20, head.top()),
                            QPoint(hx + w20, head.bottom() - w20), QPoint(hx + w20 / 2, head.bottom()),
                            QPoint(hx, head.bottom() - w20), QPoint(hx, head.top())}));

    // RIBBON WINDER: reels and the two sensor bars.
    const QRect enc = PaintReels(p, Interior(1018).adjusted(0, 5, 0, -15));
    // Same rule as in the laminator: 45, or the cell's width rounded up to a multiple of three, so
    // the lit ends are exact thirds of the bar.
    int v = 45;
    if (enc.width() < 45) v = (enc.width() + 2) / 3 * 3;
    const int bh = enc.height() * 4 / 10;
    // The bars are 40 percent of the cell's height, at its top and 60 percent down. LayoutSections
    // starts the B and G rows from the same fractions, so a change here moves the bars away from
    // their values.
    for (auto [top, on] : {std::pair{enc.top(), Lamp(kPrWinderUpper)},
                           std::pair{enc.top() + enc.height() * 6 / 10, Lamp(kPrWinderLower)}}) {
        const QRect bar(enc.left(), top, v, bh);
        p.setPen(kGrey);
        p.setBrush(kGrey);
        p.drawRect(bar);
        FillLamp(p, QRect(bar.left(), top, v / 3, bh), on);
        FillLamp(p, QRect(bar.left() + 2 * v / 3, top, v / 3, bh), on);
    }

    // CARD CONVEYER.
    const int steps[3] = {0, 3, 14};
    const bool lamps[3] = {Lamp(kPrConveyer1), Lamp(kPrConveyer2), Lamp(kPrConveyer3)};
    ConveyerRow(p, ItemRect(1010), steps, lamps, true);
}

// The lamps and the two values come from the monitoring buffer, while the state byte and the word
// feed the status lines. The ribbon data is handed on as well, which gives the printer its
// additional lines.
void CPrintDlg::UpdatePrinterStatus(const std::uint8_t* buffer, std::int32_t length, std::uint8_t state,
                                    ModuleStatusWord word, std::int32_t ribbonType, std::int32_t ribbonRemain) {
    // A null buffer counts as empty whatever its length, and the length is limited to 0 to 128
    // before the conversion: -5 becomes 0 and 500 becomes 128. Without the lower limit a negative
    // length would turn into a huge size_t.
    const std::size_t n = buffer == nullptr ? 0 : static_cast<std::size_t>(std::clamp(length, 0, 128));
    const PrinterMonitor m = PrinterMonitorOf(buffer, n);
    lamps_ = m.lamps;
    b_ = m.b;
    g_ = m.g;
    ribbonType_ = ribbonType;
    ribbonRemain_ = ribbonRemain;
    DrawStatus(state, word, RibbonInfo{ribbonType_, ribbonRemain_});
    SetDlgItemText(IDC_B, QFormat("%d", b_));
    SetDlgItemText(IDC_G, QFormat("%d", g_));
    // The lamps are painted in PaintSections and not shown by controls, so the new flags appear
    // just after a repaint.
    Redraw();
}

// Same scheme as the laminator's, but the winder's right-hand button is in use here and is
// switched with the rest.
void CPrintDlg::EnableControls(bool enable) {
    for (int id : {IDC_FAN, IDC_HEAD_UP, IDC_HEAD_DOWN}) EnableDlgItem(id, enable);
    if (enable) {
        UpdateMotorButtons();
    } else {
        for (int id : {IDC_WINDER_LEFT, IDC_WINDER_STOP, IDC_WINDER_RIGHT, IDC_LEFT, IDC_STOP, IDC_RIGHT})
            EnableDlgItem(id, false);
    }
}

// Each motor has a single running flag, with no record of its direction: while it is set, both
// directions are off and stop is on. That is enough, because Press hands the stop button to
// PrinterCommand as a control of its own.
void CPrintDlg::UpdateMotorButtons() {
    const MotorButtons c = SingleMotorButtons(conveyer_);
    EnableDlgItem(IDC_LEFT, c.left);
    EnableDlgItem(IDC_STOP, c.stop);
    EnableDlgItem(IDC_RIGHT, c.right);
    const MotorButtons w = SingleMotorButtons(winder_);
    EnableDlgItem(IDC_WINDER_LEFT, w.left);
    EnableDlgItem(IDC_WINDER_STOP, w.stop);
    EnableDlgItem(IDC_WINDER_RIGHT, w.right);
}

bool CPrintDlg::OnCommand(int id, int code) {
    if (code != BN_CLICKED) return false;
    switch (id) {
    case IDC_FAN: Press(PrinterControl::Fan); return true;
    case IDC_HEAD_UP: Press(PrinterControl::HeadUp); return true;
    case IDC_HEAD_DOWN: Press(PrinterControl::HeadDown); return true;
    case IDC_WINDER_LEFT: Press(PrinterControl::WinderLeft); return true;
    case IDC_WINDER_STOP: Press(PrinterControl::WinderStop); return true;
    case IDC_WINDER_RIGHT: Press(PrinterControl::WinderRight); return true;
    case IDC_LEFT: Press(PrinterControl::ConveyerLeft); return true;
    case IDC_STOP: Press(PrinterControl::ConveyerStop); return true;
    case IDC_RIGHT: Press(PrinterControl::ConveyerRight); return true;
    default: return false;
    }
}

// The command is built from the running flags as they are before the press; the matching flag
// flips afterwards, and just on success. A press on winder left sets winder_, the buttons then
// leave stop alone enabled, and pressing that clears the flag again.
void CPrintDlg::Press(PrinterControl control) {
    const PanelCommand c = PrinterCommand(address_, control, winder_, conveyer_);
    const std::int32_t result = SendRelay(WM_PANEL_COMMAND_DIRECT, c);
    switch (control) {
    // The fan and the head have no flag and no dependent buttons, so these cases return at once
    // without the update at the end. The fan case first holds the calling thread for 100
    // milliseconds.
    case PrinterControl::Fan: brelo::Sleep(100); return;
    case PrinterControl::HeadUp:
    case PrinterControl::HeadDown: return;
    case PrinterControl::WinderLeft:
    case PrinterControl::WinderStop:
    case PrinterControl::WinderRight:
        if (result != 0) DeviceOperationFailed();
        else winder_ = !winder_;
        break;
    // Stands for the three conveyor controls. A control added to PrinterControl without a case of
    // its own would land here and flip conveyer_.
    default:
        if (result != 0) DeviceOperationFailed();
        else conveyer_ = !conveyer_;
        break;
    }
    UpdateMotorButtons();
}

// Creates the panel that fits a module address; the caller owns it. The result is null for
// addresses without a panel, printer sub-units among them, so it has to be checked before use. A
// new PanelKind needs a case here.
std::unique_ptr<CBackDlg> MakePanel(ModuleType address, HWND owner, WorkerPool* pool, QWidget* parent) {
    const auto kind = PanelKindOf(address);
    if (!kind) return nullptr;
    switch (*kind) {
    case PanelKind::Input: return std::make_unique<CInputDlg>(owner, pool, parent);
    case PanelKind::MultiInput: return std::make_unique<CMultiInputDlg>(owner, pool, parent);
    case PanelKind::Printer: return std::make_unique<CPrintDlg>(owner, pool, parent);
    case PanelKind::Laminator: return std::make_unique<CLaminatorDlg>(owner, pool, parent);
    case PanelKind::Flipper: return std::make_unique<CFlipperDlg>(owner, pool, parent);
    case PanelKind::Stacker: return std::make_unique<CStackerDlg>(owner, pool, parent);
    }
    // Reached just when the kind holds none of the values listed above.
    return nullptr;
}

}  // namespace tolvane

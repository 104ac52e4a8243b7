// The laminator test page.
#include <QPainter>

#include "ModulePages.h"
#include "PendorIds.h"
#include "PendorIni.h"
#include "platform/MessageBox.h"

namespace pendor {

using namespace brelo;

namespace {

// The laminator page gives CWorkerTestPage its spec, its dialog template and its drawing, and adds
// the laminator's own commands. Card movements run on a worker through StartCardIn, StartCardOut
// or StartWorker, while the pan, head and winder requests go out directly from the click. Both
// routes use the same m_Qelm link. SetDrawFlags splits a status word into m_draw, and Paint draws
// the picture from those flags alone, without asking the module.
enum : int {
    IDC_LT_CARDIN = 122, IDC_LT_CARDOUT = 123, IDC_LT_LAMINATING = 125, IDC_LT_AUTO = 126,
    IDC_LT_ECHO = 158, IDC_LT_REALECHO = 190, IDC_LT_ECHOBOX = 259, IDC_LT_ECHOFRAME = 396,
    IDC_LT_STATUS = 170, IDC_LT_REALSTATUS = 195, IDC_LT_STATUSBOX = 264, IDC_LT_STATUSFRAME = 401,
    IDC_LT_GRP_ETC = 713, IDC_LT_GRP_HEADER = 714, IDC_LT_GRP_WINDER = 715, IDC_LT_GRP_CONVEYOR = 716,
    IDC_LT_JOGLEFT = 719, IDC_LT_JOGRIGHT = 720, IDC_LT_PAN = 721, IDC_LT_HEADUP = 722, IDC_LT_HEADDOWN = 723,
    IDC_LT_WINDER = 724, IDC_LT_CANVAS = 725,
};

// Each row is a status bit, a control id and a caption. The row order is the display order, ten to
// a column. The length 20 is repeated in LaminatorSpec and in the template loop, so all three must
// change together.
const Indicator kIndicators[20] = {
    {0, 342, u"Card In"},        {1, 343, u"Card Move"},         {2, 354, u"Card Out"},
    {3, 356, u"Head Up"},        {4, 357, u"Head Down"},         {5, 358, u"Heating"},
    {6, 359, u"Laminating"},     {16, 360, u"Waiting"},          {17, 347, u"On Command"},
    {20, 361, u"Case Open (S)"}, {21, 362, u"Cartridge Lock (S)"}, {22, 344, u"Card Out (S)"},
    {24, 348, u"Card Center A (S)"}, {25, 346, u"Card In (S)"},  {26, 349, u"Head Up-Down (S)"},
    {27, 350, u"Case Open (S)"}, {28, 351, u"Film Mark B (S)"},  {29, 352, u"Film Mark A (S)"},
    {30, 353, u"Encoder B (S)"}, {31, 355, u"Encoder A (S)"}};

// Drawing flags.
enum { kCartridgeLock, kKeyLock, kHead, kEncoderB, kEncoderA, kMarkB, kMarkA, kConvIn, kConvCentre, kConvOut };

// The values are positional and have to follow the field order of WorkerTestSpec. The spec is
// built on the first call and stays valid until the program ends.
const WorkerTestSpec& LaminatorSpec() {
    static const WorkerTestSpec s{u"LAMINATOR STATUS", u"LAMINATOR_BUTTON", kIndicators, 20,
                                  IDC_LT_ECHO, IDC_LT_REALECHO, IDC_LT_ECHOBOX, IDC_LT_STATUS, IDC_LT_REALSTATUS,
                                  IDC_LT_STATUSBOX, IDC_LT_JOGLEFT, IDC_LT_JOGRIGHT, IDC_LT_CANVAS, 1,
                                  {IDC_LT_CARDIN, IDC_LT_CARDOUT, IDC_LT_LAMINATING, IDC_LT_AUTO, IDC_LT_ECHO,
                                   IDC_LT_STATUS, IDC_LT_REALECHO, IDC_LT_REALSTATUS, IDC_LT_JOGLEFT, IDC_LT_JOGRIGHT,
                                   IDC_LT_WINDER, IDC_LT_PAN, IDC_LT_HEADUP, IDC_LT_HEADDOWN}};
    return s;
}

DialogTemplate LaminatorTestTemplate() {
    DialogTemplate t;
    t.id = IDD_DLG_LAMINATOR_TEST;
    t.cx = kPageCx;
    t.cy = kPageCy;
    t.style = DLG_CHILD;
    auto& c = t.controls;
    c.push_back({Ctl::GroupBox, IDC_STATIC, u"Laminator Status", 4, 4, 150, 254});
    // Fills two columns of ten, top to bottom. Indicator 13 goes to column 1, row 3, at x = 8 + 73
    // = 81 and y = 14 + 72 = 86.
    for (int i = 0; i < 20; ++i)
        c.push_back({Ctl::Custom, kIndicators[i].id, kIndicators[i].caption, 8 + (i / 10) * 73, 14 + (i % 10) * 24, 70, 20});
    c.push_back({Ctl::Button, 345, u"Card Center B", 8, 240, 70, 14, CTL_HIDDEN});
    c.push_back({Ctl::GroupBox, IDC_STATIC, u"Laminator Test", 158, 4, 178, 30});
    c.push_back({Ctl::Button, IDC_LT_CARDIN, u"Card-In", 162, 14, 34, 14});
    c.push_back({Ctl::Button, IDC_LT_CARDOUT, u"Card-Out", 197, 14, 38, 14});
    c.push_back({Ctl::Button, IDC_LT_LAMINATING, u"Laminating", 236, 14, 40, 14});
    c.push_back({Ctl::Button, IDC_LT_AUTO, u"Auto Laminating", 277, 14, 57, 14});
    // The canvas covers the same area as the four group boxes together, from 36 to 258. Those
    // boxes have ids of their own because Paint takes its positions from them.
    c.push_back({Ctl::Custom, IDC_LT_CANVAS, u"", 158, 36, 178, 222});
    c.push_back({Ctl::GroupBox, IDC_LT_GRP_ETC, u"ETC", 158, 36, 178, 54});
    c.push_back({Ctl::Static, IDC_STATIC, u"PAN", 162, 46, 56, 8, CTL_CENTER});
    c.push_back({Ctl::Static, IDC_STATIC, u"CARTRIDGE LOCK", 210, 46, 74, 8, CTL_CENTER});
    c.push_back({Ctl::Static, IDC_STATIC, u"KEY LOCK", 276, 46, 56, 8, CTL_CENTER});
    c.push_back({Ctl::Button, IDC_LT_PAN, u"\u25B6", 162, 74, 16, 12});
    c.push_back({Ctl::GroupBox, IDC_LT_GRP_HEADER, u"HEADER POSITION", 158, 92, 88, 70});
    c.push_back({Ctl::Button, IDC_LT_HEADUP, u"\u25B2", 226, 118, 16, 12});
    c.push_back({Ctl::Button, IDC_LT_HEADDOWN, u"\u25BC", 226, 132, 16, 12});
    c.push_back({Ctl::GroupBox, IDC_LT_GRP_WINDER, u"RIBBON WINDER", 248, 92, 88, 70});
    c.push_back({Ctl::Button, IDC_LT_WINDER, u"\u25B6", 316, 146, 16, 12});
    c.push_back({Ctl::GroupBox, IDC_LT_GRP_CONVEYOR, u"CARD CONVEYER", 158, 164, 178, 94});
    c.push_back({Ctl::Button, IDC_LT_JOGLEFT, u"\u25C0", 162, 242, 20, 12});
    c.push_back({Ctl::Button, IDC_LT_JOGRIGHT, u"\u25B6", 312, 242, 20, 12});
    c.push_back({Ctl::GroupBox, IDC_STATIC, u"Get Echo", 340, 4, 136, 84});
    c.push_back({Ctl::Button, IDC_LT_ECHO, u"Echo", 346, 15, 50, 14});
    c.push_back({Ctl::CheckBox, IDC_LT_REALECHO, u"Real Time Check", 400, 17, 72, 10});
    c.push_back({Ctl::Edit, IDC_LT_ECHOBOX, u"", 346, 33, 124, 12, CTL_READONLY | CTL_HIDDEN});
    c.push_back({Ctl::Picture, IDC_LT_ECHOFRAME, u"", 346, 33, 124, 51, CTL_ETCHED});
    c.push_back({Ctl::GroupBox, IDC_STATIC, u"Get Status", 340, 92, 136, 166});
    c.push_back({Ctl::Button, IDC_LT_STATUS, u"Status", 346, 103, 50, 14});
    c.push_back({Ctl::CheckBox, IDC_LT_REALSTATUS, u"Real Time Check", 400, 105, 72, 10});
    c.push_back({Ctl::Edit, IDC_LT_STATUSBOX, u"", 346, 121, 124, 12, CTL_READONLY});
    c.push_back({Ctl::Picture, IDC_LT_STATUSFRAME, u"", 346, 137, 124, 117, CTL_ETCHED});
    return t;
}

const QColor kOn(62, 246, 70), kOff(62, 113, 64), kGrey(128, 128, 128), kLight(200, 200, 200), kDark(100, 100, 100);

// Pen and brush share one colour and stay set on the painter, so drawing that follows directly
// must set its own.
void Cell(QPainter& p, const QRect& r, bool on) {
    p.setPen(on ? kOn : kOff);
    p.setBrush(on ? kOn : kOff);
    p.drawRect(r);
}

// Draws a true circle, centred in r, with the shorter side as its diameter: a 40 by 20 rectangle
// gives a circle 20 across.
void Circle(QPainter& p, const QRect& r, const QColor& pen, const QColor& fill) {
    const int d = std::min(r.width(), r.height());
    p.setPen(pen);
    p.setBrush(fill);
    p.drawEllipse(QRect(r.center().x() - d / 2, r.center().y() - d / 2, d, d));
}

}  // namespace

CDlgLaminator_Test::CDlgLaminator_Test(QWidget* parent)
    : CWorkerTestPage(LaminatorSpec(), LaminatorTestTemplate(), parent,
                      u"[Laminator %X] Open Failed... (code:%08X)") {}

namespace {
// Pairs each settings key with the button it governs. The key text is looked up exactly as spelled
// here, so changing a spelling changes which entry is read. An id of 0 marks a key with no button
// on this page.
const struct {
    const char16_t* key;
    int id;
} kButtonKeys[] = {{u"CARDIN", IDC_LT_CARDIN},       {u"CARDOUT", IDC_LT_CARDOUT},
                   {u"LAMINATINGWITHCARDIN", 0},     {u"LAMINATING", IDC_LT_LAMINATING},
                   {u"FUCTION TEST", IDC_LT_AUTO},   {u"ECHO", IDC_LT_ECHO},
                   {u"REALTIMEECHO", IDC_LT_REALECHO}, {u"STATUS", IDC_LT_STATUS},
                   {u"REALTIMESTATUS", IDC_LT_REALSTATUS}};
}  // namespace

bool CDlgLaminator_Test::OnInitDialog() {
    // The base class sets up first, so the settings applied below have the last word on these
    // buttons.
    CWorkerTestPage::OnInitDialog();
    for (const auto& k : kButtonKeys)
        if (k.id) EnableDlgItem(k.id, PendorButtonEnabled(u"LAMINATOR_BUTTON", k.key));
    return true;
}

// Asks the module for a fresh status instead of relying on the last one drawn. It reports a failed
// request and an absent card separately, and returns true only when bit 24, the Card Center A
// sensor, is set.
bool CDlgLaminator_Test::CheckCardForLaminating() {
    CPacket status;
    if (m_Qelm.GetStatus(status) != QLM_OK) {
        MessageBox(u"Get Sensor Error", u"", MB_OK, widget());
        return false;
    }
    if (!(StatusWordOf(status.Payload(), status.PayloadLength()) & (1u << 24))) {
        MessageBox(u"Put the Card", u"", MB_OK, widget());
        return false;
    }
    return true;
}

void CDlgLaminator_Test::OnBnClickedCardIn() {
    StartCardIn();
}

void CDlgLaminator_Test::OnBnClickedCardOut() {
    StartCardOut();
}

void CDlgLaminator_Test::OnBnClickedLaminating() {
    // The check comes before SuspendRealTime, so a refused start leaves the real-time requests as
    // they were.
    if (!CheckCardForLaminating()) return;
    SuspendRealTime();
    // Set before the worker starts, because the worker reads it.
    m_nLaminateMode = 1;
    StartWorker([this] {
        const std::int32_t r = m_Qelm.CardLaminate(m_bStatusLive, GetSafeHwnd(), m_nLaminateMode);
        if (r != QLM_OK) Fail(u"Failed. (%08X)", r);
    });
}

// Runs insert, laminate and eject as one job on the worker. It needs no card check beforehand,
// since its first step brings the card in.
void CDlgLaminator_Test::OnBnClickedAutoLaminating() {
    SuspendRealTime();
    m_nLaminateMode = 1;
    StartWorker([this] {
        const HWND page = GetSafeHwnd();
        std::int32_t r = m_Qelm.Insert(m_bStatusLive, page, CardInParameter());
        // Each failed step ends the job with its own message. After a failed insert neither
        // laminating nor eject is tried, and after failed laminating the card is not ejected.
        if (r != QLM_OK) return Fail(u"Card in Failed. (%08X)", r);
        r = m_Qelm.CardLaminate(m_bStatusLive, page, 1);
        if (r != QLM_OK) return Fail(u"Laminating Failed. (%08X)", r);
        r = m_Qelm.Eject(m_bStatusLive, page, CardOutParameter());
        if (r != QLM_OK) Fail(u"Failed. (%08X)", r);
    });
}

// CardFlip serves several functions here, selected by a single bit in its argument: 0x80 for the
// pan, 0x20 and 0x10 for head up and down, and 0x40 for the winder below. These three run on the
// window thread and show no message on failure.
void CDlgLaminator_Test::OnBnClickedPan() { m_Qelm.CardFlip(0x80); }
void CDlgLaminator_Test::OnBnClickedHeadUp() { m_Qelm.CardFlip(0x20); }
void CDlgLaminator_Test::OnBnClickedHeadDown() { m_Qelm.CardFlip(0x10); }

// The same request is sent for both on and off, so the page keeps track of the state itself in
// m_bWinder.
void CDlgLaminator_Test::OnBnClickedRibbonWinder() {
    m_bWinder = !m_bWinder;
    const std::int32_t r = m_Qelm.CardFlip(0x40);
    // The four card buttons are disabled only when the winder was switched on and the request
    // succeeded. After a failed request or a switch-off they are enabled.
    const bool lock = m_bWinder && r == QLM_OK;
    for (int id : {IDC_LT_CARDIN, IDC_LT_CARDOUT, IDC_LT_LAMINATING, IDC_LT_AUTO}) EnableDlgItem(id, !lock);
}

// The bit numbers are those of the kIndicators table: bit 25, Card In (S), becomes the conveyor's
// entry lamp. The lower bits for running operations have no picture and appear only as indicators.
void CDlgLaminator_Test::SetDrawFlags(std::uint32_t w) {
    auto bit = [w](int k) { return ((w >> k) & 1u) != 0; };
    m_draw[kKeyLock] = bit(21);
    m_draw[kConvOut] = bit(22);
    m_draw[kConvCentre] = bit(24);
    m_draw[kConvIn] = bit(25);
    m_draw[kHead] = bit(26);
    m_draw[kCartridgeLock] = bit(27);
    m_draw[kMarkB] = bit(28);
    m_draw[kMarkA] = bit(29);
    m_draw[kEncoderB] = bit(30);
    m_draw[kEncoderA] = bit(31);
}

// Handles the laminator's own buttons and passes everything else, including echo, status and the
// check boxes, to the base class.
bool CDlgLaminator_Test::OnCommand(int id, int code) {
    if (code == BN_CLICKED) {
        switch (id) {
        case IDC_LT_CARDIN: OnBnClickedCardIn(); return true;
        case IDC_LT_CARDOUT: OnBnClickedCardOut(); return true;
        case IDC_LT_LAMINATING: OnBnClickedLaminating(); return true;
        case IDC_LT_AUTO: OnBnClickedAutoLaminating(); return true;
        case IDC_LT_PAN: OnBnClickedPan(); return true;
        case IDC_LT_HEADUP: OnBnClickedHeadUp(); return true;
        case IDC_LT_HEADDOWN: OnBnClickedHeadDown(); return true;
        case IDC_LT_WINDER: OnBnClickedRibbonWinder(); return true;
        default: break;
        }
    }
    return CWorkerTestPage::OnCommand(id, code);
}

// Works purely from m_draw and the group rectangles. The scale is set first, so all the
// coordinates below are in picture units.
void CDlgLaminator_Test::Paint(QPainter& p) {
    p.scale(PixelScale(), PixelScale());
    auto group = [this](int id) { return PictureRect(id); };
    // ETC: pan, cartridge lock, key lock.
    const QRect etc = group(IDC_LT_GRP_ETC).adjusted(5, 35, -5, -15);
    // Three equal cells side by side. A width of 300 gives cells starting at 0, 100 and 200; a
    // remainder from the division stays unused at the right.
    const int cw = etc.width() / 3;
    const QRect c0(etc.left(), etc.top(), cw, etc.height()), c1(etc.left() + cw, etc.top(), cw, etc.height()),
        c2(etc.left() + 2 * cw, etc.top(), cw, etc.height());
    const QRect pan = c0.adjusted(cw / 4, 0, -cw / 4, 0);
    p.setPen(kGrey);
    p.setBrush(Qt::white);
    p.drawRect(pan);
    // Fills the left half of the pan, 3 units in from the frame, so the right half remains white.
    p.fillRect(pan.adjusted(3, 3, -pan.width() / 2, -3), kGrey);
    const QRect bar = c1.adjusted(cw / 8, etc.height() / 4, -cw / 8, -etc.height() / 4);
    Cell(p, bar, m_draw[kCartridgeLock]);
    Circle(p, c2.adjusted(cw / 6, 0, -cw / 6, 0), kGrey, Qt::white);
    // A bar 5 units high across the middle of the circle stands for the key slot and carries the
    // lamp colour.
    Cell(p, QRect(c2.center().x() - cw / 4, c2.center().y() - 2, cw / 2, 5), m_draw[kKeyLock]);
    // HEADER POSITION: the roller, the head sensor and the heater head.
    const QRect hdr = group(IDC_LT_GRP_HEADER).adjusted(5, 35, -5, -15);
    const QRect left(hdr.left(), hdr.top(), hdr.width() / 2, hdr.height() / 2);
    Circle(p, left, kGrey, kGrey);
    // The hub takes off a third on each side, leaving the middle third of the roller black.
    Circle(p, left.adjusted(left.width() / 3, left.height() / 3, -left.width() / 3, -left.height() / 3), Qt::black,
           Qt::black);
    // This circle is itself the head sensor's lamp. It fills what is left below the roller,
    // starting just under it.
    Circle(p, QRect(left.left(), left.bottom() + 2, left.width(), hdr.bottom() - left.bottom() - 2),
           m_draw[kHead] ? kOn : kOff, m_draw[kHead] ? kOn : kOff);
    const int mid = hdr.center().x() + 4;
    p.setPen(kGrey);
    p.setBrush(kGrey);
    // The head is a bar 10 wide whose last 10 units taper to a point at the bottom.
    p.drawPolygon(QPolygon({QPoint(mid - 5, hdr.top()), QPoint(mid + 5, hdr.top()), QPoint(mid + 5, hdr.bottom() - 10),
                            QPoint(mid, hdr.bottom()), QPoint(mid - 5, hdr.bottom() - 10)}));
    // RIBBON WINDER: two spools, the film, encoders and film marks.
    const QRect win = group(IDC_LT_GRP_WINDER).adjusted(10, 27, -30, -17);
    // This is the spools' diameter. Limiting it to a quarter of the width and half the height
    // keeps the two apart and leaves room below for the lamps: an area of 120 by 60 gives 30.
    const int r = std::min(win.width() / 4, win.height() / 2);
    const QRect s1(win.left(), win.top(), r, r), s2(win.right() - r, win.top(), r, r);
    Circle(p, s1, kGrey, kGrey);
    Circle(p, s2, kGrey, kGrey);
    Circle(p, s1.adjusted(r / 3, r / 3, -r / 3, -r / 3), kGrey, Qt::white);
    Circle(p, s2.adjusted(r / 3, r / 3, -r / 3, -r / 3), kGrey, Qt::white);
    p.setPen(QPen(kGrey, 3));
    // The film runs level from the underside of one spool to the other, as both share the same top
    // and size.
    p.drawLine(s1.center().x(), s1.bottom(), s2.center().x(), s2.bottom());
    const int cy = s1.bottom() + 4;
    const int cwid = std::max(4, win.width() / 8);
    // Each encoder lights a pair of cells from one flag: B under the left spool, A under the
    // right.
    Cell(p, QRect(win.left(), cy, cwid, 6), m_draw[kEncoderB]);
    Cell(p, QRect(win.left() + cwid + 2, cy, cwid, 6), m_draw[kEncoderB]);
    Cell(p, QRect(win.right() - 2 * cwid - 2, cy, cwid, 6), m_draw[kEncoderA]);
    Cell(p, QRect(win.right() - cwid, cy, cwid, 6), m_draw[kEncoderA]);
    p.setPen(kLight);
    p.setBrush(Qt::NoBrush);
    const QRect m1(win.center().x() - cwid - 2, cy + 8, cwid, 6), m2(win.center().x() + 2, cy + 8, cwid, 6);
    // The light outline lies one unit outside each mark and is drawn first, so the lamps go on top
    // of it.
    p.drawRect(m1.adjusted(-1, -1, 1, 1));
    p.drawRect(m2.adjusted(-1, -1, 1, 1));
    Cell(p, m1, m_draw[kMarkB]);
    Cell(p, m2, m_draw[kMarkA]);
    // CARD CONVEYER: the path, the card and three sensors.
    const QRect conv = group(IDC_LT_GRP_CONVEYOR).adjusted(30, 35, -30, -25);
    const QRect path = conv.adjusted(10, 0, -10, 0);
    const int y = conv.top() + 31;
    p.setPen(QPen(kDark, 1));
    p.drawLine(path.left(), y, path.right(), y);
    // The path is divided into 15 units. With a width of 300 a unit is 20, the card spans 100 to
    // 240, and the sensors stand at 0, 40 and 280.
    const int unit = path.width() / 15;
    p.setPen(Qt::black);
    p.setBrush(Qt::white);
    p.drawRect(QRect(path.left() + 5 * unit, y - 5, 7 * unit, 5));
    const int xs[3] = {path.left(), path.left() + 2 * unit, path.left() + 14 * unit};
    // The order has to match xs: entry, centre, exit.
    const bool lit[3] = {m_draw[kConvIn], m_draw[kConvCentre], m_draw[kConvOut]};
    for (int i = 0; i < 3; ++i) {
        // Each sensor is 40 high and centred on the path line. The minimum width of 6 keeps it
        // visible when a unit gets very small.
        const QRect b(xs[i], y - 20, std::max(6, unit), 40);
        p.fillRect(b, kGrey);
        Cell(p, QRect(b.left(), b.top(), b.width(), b.height() / 3), lit[i]);
        Cell(p, QRect(b.left(), b.bottom() - b.height() / 3, b.width(), b.height() / 3), lit[i]);
    }
}

}  // namespace pendor

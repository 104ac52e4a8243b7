// The input and output hopper test pages: echo and status requests, single
// or by timer, the card command, the automatic card-out test on a worker
// thread, and the status shown as indicators, bit-name lists and pictures.
#include <QCoreApplication>
#include <algorithm>
#include <QLabel>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>

#include "ModulePages.h"
#include "PendorIds.h"
#include "PendorIni.h"
#include "TestButton.h"
#include "platform/Clock.h"
#include "platform/Format.h"
#include "platform/MessageBox.h"

namespace pendor {

using namespace brelo;

namespace {

// One page class serves both the dispenser and the stacker; a HopperTestSpec supplies the ids,
// captions and status bits, and its autoCardOut flag picks between the two behaviours. Button
// clicks and timer ticks both end in OnEcho or OnGetStatus, which query the module through m_Qelm.
// A status reply sets m_nLastStatus, then the indicators, then the m_draw flags that Paint turns
// into pictures. A card-out run of more than one card goes to a worker thread, which shares
// m_stop, m_abort and m_workerDone with the window thread. StopAutoCardOut is the one place that
// joins that thread, so it must run before the link or the page goes away.
enum : int {
    IDC_ECHO_FRAME = 394, IDC_STATUS_FRAME = 400,
    IDC_GRP_ETC = 713, IDC_GRP_QUANTITY = 714, IDC_GRP_CONVEYOR = 716,
    IDC_CANVAS = 717,
};
// These are the ids asked for; WindowProc compares ticks with the ids SetTimer returned, kept in
// m_timerStatus and m_timerEcho.
constexpr unsigned kStatusTimer = 4680;
constexpr unsigned kEchoTimer = 4681;

// The values are positional, so their order must follow the fields of HopperTestSpec. Each
// indicator is a bit number, a control id and a caption. The bit counts within the upper 32 bits
// of the status: bit 25 here is bit 57 of m_nLastStatus.
const HopperTestSpec& DispenserTestSpec() {
    static const HopperTestSpec s{
        IDD_DLG_DISPENSER_TEST, 1, u"[Dispenser %X] Open Failed... (code:%08X)", u"DISPENSER STATUS",
        u"DISPENSER_BUTTON", u"CARDOUT", 103, 155, 187, 167, 192, 256, 261,
        {{1, 203, u"Card Out"}, {16, 205, u"Waiting"}, {17, 207, u"On Command"},
         {25, 209, u"Cartridge Nearly Empty (S)"}, {26, 211, u"Cartridge Card Empty (S)"},
         {27, 213, u"Cartridge Lock (S)"}, {28, 215, u"Cartridge Contact (S)"}, {29, 217, u"Card Out (S)"},
         {30, 219, u"Rear Hook (S)"}, {31, 221, u"Front Hook (S)"}},
        true};
    return s;
}

// The last value, false, selects the plain card command instead of the automatic test, and with it
// the stacker's captions, its bit-to-picture mapping and its drawing branches.
const HopperTestSpec& StackerTestSpec() {
    static const HopperTestSpec s{
        IDD_DLG_STACKER_TEST, 7, u"[Stacker %X] Open Failed... (code:%08X)", u"STACKER STATUS", u"STACKER_BUTTON",
        u"CARDIN", 142, 154, 186, 166, 191, 255, 260,
        {{0, 380, u"Card In"}, {2, 381, u"Lift Up"}, {3, 384, u"Lift Down"}, {16, 385, u"Waiting"},
         {17, 386, u"On Command"}, {25, 387, u"Card Wait (S)"}, {26, 388, u"Cartridge Card Full (S)"},
         {27, 389, u"Cartridge Lock (S)"}, {28, 390, u"Cartridge Contact (S)"}, {29, 391, u"Card In Available (S)"},
         {30, 383, u"Lift Up (S)"}, {31, 382, u"Card In (S)"}},
        false};
    return s;
}

// Both pages share one layout. Control ids come from the spec, so the handlers can find the same
// controls again through m_spec.
DialogTemplate HopperTestTemplate(const HopperTestSpec& s) {
    DialogTemplate t;
    t.id = s.templateId;
    t.cx = kPageCx;
    t.cy = kPageCy;
    t.style = DLG_CHILD;
    auto& c = t.controls;
    // Despite its name, this is true for the dispenser, the page that puts cards out, and false
    // for the stacker. Paint uses the same name in the same sense.
    const bool in = s.autoCardOut;
    // Left: the indicators.
    c.push_back({Ctl::GroupBox, IDC_STATIC, in ? u"Dispensor Status" : u"Stacker Status", 4, 4, 112, 254});
    // Rows are 19 units apart. The stacker's twelfth row starts at 16 + 11 * 19 = 225 and ends at
    // 241, inside the box that ends at 258; a thirteenth would end at 260 and cross the frame.
    for (std::size_t i = 0; i < s.indicators.size(); ++i)
        c.push_back({Ctl::Custom, s.indicators[i].id, s.indicators[i].caption, 10, 16 + static_cast<int>(i) * 19, 100, 16});
    // Middle: the card command and the three pictures.
    c.push_back({Ctl::GroupBox, IDC_STATIC, in ? u"Dispenser Test" : u"Stacker Test", 120, 4, 216, 40});
    c.push_back({Ctl::Button, s.idCard, in ? u"Auto Card-Out Test" : u"Card-in to Stacker", 126, 16, 90, 15});
    // These fields exist only on a page with autoCardOut. Code that reads or sets them has to stay
    // behind that flag, or behind m_bRunning, which is set true only by the automatic test.
    if (in) {
        c.push_back({Ctl::Static, IDC_STATIC, u"Iter.", 222, 19, 16, 8});
        c.push_back({Ctl::Edit, s.idIter, u"", 240, 16, 24, 12, CTL_READONLY | CTL_NUMBER});
        c.push_back({Ctl::Static, IDC_STATIC, u"/", 266, 19, 4, 8});
        c.push_back({Ctl::Edit, s.idCount, u"", 272, 16, 24, 12, CTL_NUMBER});
        c.push_back({Ctl::Static, IDC_STATIC, u"Interval", 222, 32, 28, 8});
        c.push_back({Ctl::Edit, s.idPause, u"", 252, 30, 24, 12, CTL_NUMBER});
        c.push_back({Ctl::Static, IDC_STATIC, u"sec.", 280, 32, 16, 8});
    }
    // The canvas spans exactly the area of the three group boxes below, from 48 to 258. The boxes
    // carry real ids because Paint looks up their rectangles to place its figures.
    c.push_back({Ctl::Custom, IDC_CANVAS, u"", 120, 48, 216, 210});
    c.push_back({Ctl::GroupBox, IDC_GRP_ETC, u"ETC", 120, 48, 216, 60});
    c.push_back({Ctl::GroupBox, IDC_GRP_QUANTITY, u"CARD QUANTITY", 120, 110, 216, 60});
    c.push_back({Ctl::GroupBox, IDC_GRP_CONVEYOR, u"CARD CONVEYER", 120, 172, 216, 86});
    c.push_back({Ctl::Static, IDC_STATIC, u"CATRIDGE LOCK", 126, 58, 100, 8, CTL_CENTER});
    c.push_back({Ctl::Static, IDC_STATIC, u"CATRIDGE CONTACT", 230, 58, 100, 8, CTL_CENTER});
    c.push_back({Ctl::Static, IDC_STATIC, in ? u"CARD EMPTY" : u"INSERT ENABLE", 126, 120, 100, 8, CTL_CENTER});
    c.push_back({Ctl::Static, IDC_STATIC, in ? u"NEAR EMPTY" : u"CARD FULL", 230, 120, 100, 8, CTL_CENTER});
    // Right: echo and status.
    c.push_back({Ctl::GroupBox, IDC_STATIC, u"Get Echo", 340, 4, 136, 84});
    c.push_back({Ctl::Button, s.idEcho, u"Echo", 346, 15, 50, 14});
    c.push_back({Ctl::CheckBox, s.idRealEcho, u"Real Time Check", 400, 17, 72, 10});
    c.push_back({Ctl::Edit, s.idEchoBox, u"", 346, 33, 124, 12, CTL_READONLY | CTL_HIDDEN});
    c.push_back({Ctl::Picture, IDC_ECHO_FRAME, u"", 346, 33, 124, 51, CTL_ETCHED});
    c.push_back({Ctl::GroupBox, IDC_STATIC, u"Get Status", 340, 92, 136, 166});
    c.push_back({Ctl::Button, s.idStatus, in ? u"Get Status" : u"Status", 346, 103, 50, 14});
    c.push_back({Ctl::CheckBox, s.idRealStatus, u"Real Time Check", 400, 105, 72, 10});
    c.push_back({Ctl::Edit, s.idStatusBox, u"", 346, 121, 124, 12, CTL_READONLY});
    c.push_back({Ctl::Picture, IDC_STATUS_FRAME, u"", 346, 137, 124, 117, CTL_ETCHED});
    return t;
}

const QColor kLampOn(62, 246, 70);
const QColor kLampOff(62, 113, 64);
const QColor kGrey(128, 128, 128);
const QColor kDarkGrey(100, 100, 100);

// Pen and brush get the same colour, so the lamp has no visible outline. Both stay set on the
// painter afterwards; code that draws directly must choose its own again.
void Lamp(QPainter& p, const QRect& r, bool on, bool disc = false) {
    p.setPen(on ? kLampOn : kLampOff);
    p.setBrush(on ? kLampOn : kLampOff);
    if (disc) p.drawEllipse(r);
    else p.drawRect(r);
}

void Block(QPainter& p, const QRect& r, const QColor& fill, const QColor& pen, int width = 1) {
    p.setPen(QPen(pen, width));
    p.setBrush(fill);
    p.drawRect(r);
}

// A grey block whose top and bottom thirds (or left and right) are lamps.
void Sensor(QPainter& p, const QRect& r, bool on, bool vertical = true) {
    // The grey goes down first and the lamps over it, which leaves the middle third grey.
    Block(p, r, kGrey, kGrey);
    if (vertical) {
        const int h = r.height() / 3;
        Lamp(p, QRect(r.left(), r.top(), r.width(), h), on);
        // QRect::bottom() is the last row inside the rectangle, hence the + 1. With top 0 and
        // height 30, h is 10 and this lamp starts at 29 - 10 + 1 = 20, covering rows 20 to 29.
        Lamp(p, QRect(r.left(), r.bottom() - h + 1, r.width(), h), on);
    } else {
        const int w = r.width() / 3;
        Lamp(p, QRect(r.left(), r.top(), w, r.height()), on);
        Lamp(p, QRect(r.right() - w + 1, r.top(), w, r.height()), on);
    }
}



}  // namespace

// The rectangle `r` with the insets taken off each side. Insets made for a
// larger box never turn it inside out: where they would leave less than a
// quarter of the box, they shrink in proportion and the quarter stays, in
// the box.
QRect InsetWithin(const QRect& r, int l, int t, int rr, int b) {
    // Works on one axis and changes both insets in place. For size 100 with insets 80 and 40, room
    // is 100 - 25 = 75, so they become 80 * 75 / 120 = 50 and 25, and 25 remain.
    auto fit = [](int size, int& a, int& z) {
        // Insets that leave a pixel or more stay as given; larger ones are
        // cut down to leave a quarter of the size.
        if (a + z < size) return;
        // The lower bound of 1 matters for sizes under 4, where size / 4 is 0 and nothing would be
        // left.
        const int room = size - std::max(1, size / 4);
        // A size of 1 gives room 0 and a size of 0 gives -1. There is nothing to share out, so
        // both insets are dropped.
        if (room <= 0 || a + z <= 0) {
            a = z = 0;
            return;
        }
        // The sum is taken before a is overwritten, since the scaling needs the original total.
        const int all = a + z;
        a = a * room / all;
        // The second inset takes the remainder instead of being scaled itself, so integer rounding
        // cannot change how much of the box is left.
        z = room - a;
    };
    fit(r.width(), l, rr);
    fit(r.height(), t, b);
    return r.adjusted(l, t, -rr, -b);
}

// The template has to exist before the base class is constructed, so this constructor builds it
// from the spec and delegates to the one below.
CHopperTestPage::CHopperTestPage(const HopperTestSpec& desc, QWidget* parent)
    : CHopperTestPage(desc, HopperTestTemplate(desc), parent) {}

CHopperTestPage::CHopperTestPage(const HopperTestSpec& desc, DialogTemplate t, QWidget* parent)
    : CTestPage(std::move(t), parent, desc.openFail), m_spec(desc) {
    m_idRealTimeEcho = desc.idRealEcho;
    m_idRealTimeStatus = desc.idRealStatus;
}

CDlgDispenser_Test::CDlgDispenser_Test(QWidget* parent) : CHopperTestPage(DispenserTestSpec(), parent) {}
CDlgStacker_Test::CDlgStacker_Test(QWidget* parent) : CHopperTestPage(StackerTestSpec(), parent) {}

// The worker captures this, and destroying a std::thread that is still joinable ends the program,
// so it is joined before the members go.
CHopperTestPage::~CHopperTestPage() { StopAutoCardOut(true); }

// Swaps the template's placeholder controls for real widgets, then applies the button settings and
// the default field values.
bool CHopperTestPage::OnInitDialog() {
    BuildBitLabels(m_spec.statusSection, true);
    // The indicators.
    for (const Indicator& ind : m_spec.indicators) {
        auto* b = new CTestButton(QString::fromStdU16String(ind.caption));
        ReplaceControl(ind.id, b);
        // Every indicator starts dark and stays so until OnGetStatus has a reply to show.
        b->SetActive(false);
    }
    if (m_spec.pictures) {
    m_canvas = new CPageCanvas([this](QPainter& p) { Paint(p); });
    ReplaceControl(IDC_CANVAS, m_canvas);
    // Over the group boxes (whose frames tint what lies beneath them),
    // drawing only the figures.
    m_canvas->raise();
    }
    // A spec with no button section skips the lookups and leaves the buttons as the template made
    // them.
    if (const char16_t* sec = m_spec.buttonSection) {
        EnableDlgItem(m_spec.idCard, PendorButtonEnabled(sec, m_spec.cardKey));
        EnableDlgItem(m_spec.idEcho, PendorButtonEnabled(sec, u"ECHO"));
        EnableDlgItem(m_spec.idRealEcho, PendorButtonEnabled(sec, u"REALTIMEECHO"));
        EnableDlgItem(m_spec.idStatus, PendorButtonEnabled(sec, u"STATUS"));
        EnableDlgItem(m_spec.idRealStatus, PendorButtonEnabled(sec, u"REALTIMESTATUS"));
    }
    if (m_spec.autoCardOut) {
        SetDlgItemText(m_spec.idIter, QStringLiteral("0"));
        // A count of 1 makes the first click a single eject without a worker thread, unless the
        // user enters another number.
        SetDlgItemText(m_spec.idCount, QStringLiteral("1"));
        SetDlgItemText(m_spec.idPause, QString::fromStdU16String(m_spec.pauseDefault));
    }
    return true;
}

// The qualified call goes directly to CModulePage without virtual dispatch, so an Attach in
// CTestPage would not run here, whereas Detach below does go through CTestPage.
int CHopperTestPage::Attach(const ModuleEntry& entry, ModulePortSlot* sharedSlot) {
    return CModulePage::Attach(entry, sharedSlot);
}

void CHopperTestPage::Detach() {
    // The worker never outlives the link it uses.
    StopAutoCardOut(true);
    CTestPage::Detach();
}

// The label number is zero-based and range-checked before the lookup. isVisibleTo asks whether the
// label would show if the page did, so the answer also holds while the page itself is hidden.
bool CHopperTestPage::LabelShown(int n) const {
    return n >= 0 && n < static_cast<int>(m_statusLabels.size()) && m_statusLabels[static_cast<std::size_t>(n)]->isVisibleTo(widget());
}
bool CHopperTestPage::EchoLabelShown(int n) const {
    return n >= 0 && n < static_cast<int>(m_echoLabels.size()) && m_echoLabels[static_cast<std::size_t>(n)]->isVisibleTo(widget());
}
void CHopperTestPage::LayoutStatusBits() {
    // Bit 32's name always shows.
    LayoutStatusLabels(m_spec.idStatusBox, [](int n, bool set) { return n == 32 || set; });
}

// A failed request returns without a message, so the real-time timer cannot pile up boxes; the
// labels keep their last state.
void CHopperTestPage::OnEcho() {
    CPacket echo;
    if (m_Qelm.GetEcho(echo) != QLM_OK) return;
    LayoutEchoLabels(m_spec.idEchoBox, echo.Byte(QLM_H_FLAGS));
    // The message carries a pointer into the local packet, valid only until this method returns.
    // It therefore has to be sent, not posted, and the receiver must not keep the pointer.
    if (HWND main = MainWindow()) brelo::SendMessage(main, WM_APP + 1, reinterpret_cast<WPARAM>(echo.Frame()), 0);
}

// Runs for the button and for each status tick. A failure replaces only the text in the status
// box; indicators and picture flags keep the values of the last good reply.
void CHopperTestPage::OnGetStatus() {
    CPacket status;
    const std::int32_t code = m_Qelm.GetStatus(status);
    if (code != QLM_OK) {
        SetDlgItemText(m_spec.idStatusBox, RequestErrorText(code));
        return;
    }
    const int length = status.PayloadLength();
    // An empty payload changes nothing on the page, not even an error text shown earlier.
    if (length <= 0) return;
    const QString hex = StatusHexText(status.Payload(), length);
    // Only the bytes that came are read; missing ones count 0.
    m_nLastStatus = LastStatusOf(status.Payload(), length);
    LayoutStatusBits();
    SetDlgItemText(m_spec.idStatusBox, hex);
    // Indicators and pictures use only the upper half of the 64-bit status. If bit 57 of
    // m_nLastStatus is set, w has bit 25 set and the indicator for bit 25 lights.
    const std::uint32_t w = static_cast<std::uint32_t>(m_nLastStatus >> 32);
    for (const Indicator& ind : m_spec.indicators)
        if (auto* b = Item<CTestButton>(ind.id)) b->SetActive((w >> ind.bit) & 1u);
    if (!m_spec.pictures) return;
    auto bit = [w](int k) { return ((w >> k) & 1u) != 0; };
    // This flag is inverted: with bit 27 set its indicator is lit, while the lock lamp in the
    // picture is dark.
    m_draw[0] = !bit(27);
    m_draw[1] = bit(28);
    // The flag slots are shared but fed from different bits: slot 4 is bit 30 on the dispenser and
    // bit 31 on the stacker. Slots 2 and 3 belong to the quantity picture, 4 to 6 to the conveyor,
    // so a change here must match the same branch in Paint.
    if (m_spec.autoCardOut) {
        m_draw[2] = bit(26);
        m_draw[3] = bit(25);
        m_draw[4] = bit(30);
        m_draw[5] = bit(31);
        m_draw[6] = bit(29);
    } else {
        m_draw[2] = bit(29);
        m_draw[3] = bit(26);
        m_draw[4] = bit(31);
        m_draw[5] = bit(25);
        m_draw[6] = bit(30);
    }
}

// Follows the state of the check box. The id SetTimer returns is kept for the tick comparison, and
// zero stands for no timer running.
void CHopperTestPage::OnRealTimeEcho() {
    if (IsDlgButtonChecked(m_spec.idRealEcho)) m_timerEcho = static_cast<unsigned>(SetTimer(kEchoTimer, 200));
    else if (m_timerEcho) KillTimer(m_timerEcho), m_timerEcho = 0;
}

// Works like the echo timer, except that the period comes from the spec.
void CHopperTestPage::OnRealTimeStatus() {
    if (IsDlgButtonChecked(m_spec.idRealStatus)) m_timerStatus = static_cast<unsigned>(SetTimer(kStatusTimer, m_spec.statusPeriodMs));
    else if (m_timerStatus) KillTimer(m_timerStatus), m_timerStatus = 0;
}

// The card button of a page without autoCardOut. Success is silent; only an error code is shown.
void CHopperTestPage::OnCardCommand() {
    const std::int32_t code = m_Qelm.Insert();
    if (code != QLM_OK)
        MessageBox(Format(u"Failed. (%08X)", static_cast<std::uint32_t>(code)), u"", MB_OK, widget());
}

// One handler starts a run, stops it, and tidies up after it: a worker that reaches its end posts
// this same click, which arrives with m_bRunning still true and so takes the stop branch.
void CHopperTestPage::OnBnClickedAutoCardOut() {
    if (m_bRunning) {
        StopAutoCardOut(false);
        return;
    }
    // An earlier worker that outlived its stop ends now.
    StopAutoCardOut(true);
    m_nPauseMs = 0;
    m_nCount = 1;
    // The flags may be cleared only after the join above; cleared sooner, they would let an old
    // worker carry on ejecting.
    m_stop = false;
    m_abort = false;
    const QString count = GetDlgItemText(m_spec.idCount);
    if (!count.isEmpty()) m_nCount = ParseDecimal(count);
    const QString pause = GetDlgItemText(m_spec.idPause);
    if (!pause.isEmpty()) m_nPauseMs = ParseDecimal(pause);
    // The field holds seconds and the worker counts milliseconds: 3 becomes 3000, and an empty
    // field stays 0, meaning no pause.
    m_nPauseMs *= 1000;
    SetDlgItemText(m_spec.idIter, QStringLiteral("0"));
    // A count of zero is treated as one, and the field is corrected so that it shows what will
    // run.
    if (m_nCount == 0) {
        m_nCount = 1;
        SetDlgItemText(m_spec.idCount, QStringLiteral("1"));
    }
    // repaint() draws at once, so the reset iteration number is visible before a single eject
    // occupies this thread.
    widget()->repaint();
    // One card needs no worker: the eject runs right here, the button keeps its caption, and the
    // iteration shows 1 whether or not the eject succeeded.
    if (m_nCount == 1) {
        const std::int32_t code = m_Qelm.Eject();
        SetDlgItemText(m_spec.idIter, QStringLiteral("1"));
        if (code != QLM_OK) MessageBox(Format(u"Failed. (0x%08X)", static_cast<std::uint32_t>(code)), u"", MB_OK, widget());
        return;
    }
    // Cleared before the thread exists; a value left over from an earlier run would make
    // StopAutoCardOut join at once instead of serving messages while it waits.
    m_workerDone = false;
    m_worker = std::thread([this] { AutoCardOutThread(); });
    // Setting this after the thread has started is fine because the worker does not read it, and
    // its closing click can be handled only once this handler has returned.
    m_bRunning = true;
    SetDlgItemText(m_spec.idCard, QStringLiteral("Stop Auto Card-Out Test"));
    // The worker uses the numbers already parsed, so edits during a run would have no effect.
    // StopAutoCardOut enables both fields again.
    EnableDlgItem(m_spec.idCount, false);
    EnableDlgItem(m_spec.idPause, false);
}

// Ejects up to m_nCount cards and ends early on a stop, an abort or the first error. Page controls
// are touched only through CallOnWindowThread.
void CHopperTestPage::AutoCardOutThread() {
    // Sleeps that end early when the page closes its link.
    auto pause = [this](std::uint32_t ms) {
        // Sleeping in slices of at most 50 ms lets a long pause notice m_abort soon. m_stop is not
        // looked at here, so an ordinary stop waits until the current pause is over.
        const std::uint64_t end = ScaledTickCount() + ms;
        while (!m_abort && ScaledTickCount() < end) Sleep(std::min<std::uint64_t>(50, end - ScaledTickCount()));
    };
    pause(100);
    std::int32_t result = QLM_OK;
    const HWND page = GetSafeHwnd();
    if (!m_stop && !m_abort) {
        for (int i = 1; i <= m_nCount; ++i) {
            result = m_Qelm.Eject();
            CallOnWindowThread(page, [this, i] {
                SetDlgItemText(m_spec.idIter, QString::number(i));
                return LRESULT(0);
            });
            // There is no pause after the last card or after an error. Three cards at 2 seconds
            // give eject, 2000 ms, eject, 2000 ms, eject.
            if (i < m_nCount && m_nPauseMs > 0 && result == QLM_OK) pause(static_cast<std::uint32_t>(m_nPauseMs));
            // Tested after the pause, so that a stop requested during it prevents the next eject.
            if (m_stop || m_abort || result != QLM_OK) break;
        }
    }
    // An aborting caller waits without a time limit, and a box would hold it until somebody closed
    // it, so errors are not shown then.
    if (result != QLM_OK && !m_abort)
        MessageBox(Format(u"Failed. (0x%08X)", static_cast<std::uint32_t>(result)), u"", MB_OK);
    m_workerResult = result;
    // Imitates a click on the card button so that the window thread joins this worker and restores
    // the controls. It is left out when a stop is already under way, because a click arriving
    // after that stop would start a new run.
    if (!m_stop && !m_abort) brelo::PostMessage(page, WM_COMMAND, MakeWParam(static_cast<std::uint16_t>(m_spec.idCard), BN_CLICKED), 0);
    // This must stay the last step. The waiting thread goes on to join once it sees the flag and
    // no longer serves messages, so a call back to the window after this point could block both.
    m_workerDone = true;
}

// With join true it waits as long as the worker needs; with false it gives up after 6000 ms and
// may leave the thread running. Without a worker it only clears m_bRunning.
void CHopperTestPage::StopAutoCardOut(bool join) {
    if (!m_worker.joinable()) {
        m_bRunning = false;
        return;
    }
    // m_stop lets the current eject and pause finish; m_abort also cuts the pause short and
    // suppresses the error box.
    m_stop = true;
    if (join) m_abort = true;
    const std::uint64_t start = ScaledTickCount();
    // The worker may wait for this thread (its iteration text, a message
    // box), so the wait keeps serving this thread's messages.
    while (!m_workerDone) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        Sleep(join ? 10 : 100);
        // With an interval of 10 seconds, for example, the pause can outlast this limit. The
        // thread then stays joinable until the next start, Detach or the destructor collects it.
        if (!join && ScaledTickCount() - start > 6000) break;
    }
    if (m_workerDone) m_worker.join();
    // An earlier stop that gave up has already restored the controls and cleared the flag, so a
    // later joining call skips this part.
    if (m_bRunning) {
        m_bRunning = false;
        if (widget()) {
            SetDlgItemText(m_spec.idCard, QStringLiteral("Auto Card-Out Test"));
            EnableDlgItem(m_spec.idCount, true);
            EnableDlgItem(m_spec.idPause, true);
        }
    }
}

// Returns true only for clicks on the five controls handled here. The check boxes arrive as
// BN_CLICKED too, and their handlers read the new state from the control.
bool CHopperTestPage::OnCommand(int id, int code) {
    if (code != BN_CLICKED) return false;
    if (id == m_spec.idCard) {
        if (m_spec.autoCardOut) OnBnClickedAutoCardOut();
        else OnCardCommand();
    } else if (id == m_spec.idEcho) OnEcho();
    else if (id == m_spec.idStatus) OnGetStatus();
    else if (id == m_spec.idRealEcho) OnRealTimeEcho();
    else if (id == m_spec.idRealStatus) OnRealTimeStatus();
    else return false;
    return true;
}

LRESULT CHopperTestPage::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_TIMER) {
        // The test for zero keeps a stopped timer from matching; a tick still queued after
        // KillTimer goes on to the base class.
        if (m_timerEcho && wParam == m_timerEcho) return OnEcho(), 0;
        if (m_timerStatus && wParam == m_timerStatus) return OnGetStatus(), 0;
    }
    return CTestPage::WindowProc(msg, wParam, lParam);
}

// Called through the canvas, which exists only when the spec asks for pictures. It reads m_draw
// and changes no state, so it can run at any time.
void CHopperTestPage::Paint(QPainter& p) {
    p.scale(SchematicScale().width(), SchematicScale().height());
    auto groupRect = [this](int id) { return SchematicRect(id); };
    const bool in = m_spec.autoCardOut;
    // Divides a group's inner area into two equal parts and insets each. A 432 by 240 group leaves
    // 422 by 190, so each half is 211 wide and comes out as 107 by 174. Smaller groups rely on
    // InsetWithin to keep the results from turning inside out.
    auto halves = [&](int id, QRect& left, QRect& right) {
        const QRect work = InsetWithin(groupRect(id), 5, 35, 5, 15);
        const int w = work.width() / 2;
        left = InsetWithin(QRect(work.left(), work.top(), w, work.height()), 52, 8, 52, 8);
        right = InsetWithin(QRect(work.left() + w, work.top(), w, work.height()), 52, 8, 52, 8);
    };
    QRect l, r;
    // ETC: the cartridge lock and contact.
    halves(IDC_GRP_ETC, l, r);
    p.setPen(kGrey);
    p.setBrush(Qt::white);
    p.drawEllipse(l);
    const QRect inner = InsetWithin(l, 10, 10, 10, 10);
    p.drawEllipse(inner);
    QRect lock = InsetWithin(inner, 3, 28, 3, 28);
    // On a low group the insets leave no height (as for the contact bar).
    if (lock.height() < 4) lock = QRect(lock.left(), inner.center().y() - 2, lock.width(), 4);
    Lamp(p, lock, m_draw[0]);
    QRect block = InsetWithin(r, 10, 8, 10, 8);
    // moveTop keeps the size, so the space the insets removed above and below is gathered
    // underneath, where the bar goes.
    block.moveTop(r.top());
    Block(p, block, kGrey, kGrey);
    Block(p, InsetWithin(block, 15, 5, 15, 5), Qt::white, Qt::black);
    QRect bar = InsetWithin(r, 20, 35, 20, 35);
    bar.moveTop(block.bottom() + 1 + 5);
    // On a low group the insets leave no height: keep a thin bar rather
    // than one drawn the wrong way over the caption.
    if (bar.height() < 4) bar.setHeight(4);
    Lamp(p, bar, m_draw[1]);
    // CARD QUANTITY.
    halves(IDC_GRP_QUANTITY, l, r);
    if (in) {
        Block(p, l, Qt::white, kGrey, 5);
        Lamp(p, InsetWithin(l, 3, 3, 3, 3), m_draw[2], true);
        Block(p, r, Qt::white, kGrey, 5);
        // The low-stock lamp fills the bottom sixth of the box, while the stacker's full lamp
        // below fills five sixths.
        const int h = r.height() / 6;
        Lamp(p, QRect(r.left() + 3, r.bottom() - 3 - h, r.width() - 6, h), m_draw[3]);
    } else {
        QRect a = InsetWithin(l, 30, 39, 30, 39);
        a.moveLeft(l.left());
        Block(p, a, kGrey, kGrey);
        Block(p, InsetWithin(l, 40, 5, 40, 5), kDarkGrey, kDarkGrey);
        QRect s = InsetWithin(l, 35, 18, 35, 18);
        s.moveLeft(l.center().x() + l.width() * 2 / 10);
        Sensor(p, s, m_draw[2]);
        Block(p, r, Qt::white, kGrey, 5);
        const int h = r.height() * 5 / 6;
        Lamp(p, QRect(r.left() + 3, r.bottom() - 3 - h, r.width() - 6, h), m_draw[3]);
    }
    // CARD CONVEYER.
    const QRect group = groupRect(IDC_GRP_CONVEYOR);
    QRect area = InsetWithin(group, 30, 15, 30, 15);
    const int areaTopBefore = area.top();
    // setTop moves only the upper edge and so takes 20 off the height. The old top is kept because
    // the card marker is placed against it.
    area.setTop(area.top() + 20);
    const int line = (area.top() + area.bottom()) / 2 - 14;
    const QColor lineColour = in ? QColor(50, 50, 50) : QColor(80, 80, 80);
    p.setPen(QPen(lineColour, 5));
    p.drawLine(area.left(), line, area.right(), line);
    const int aw = area.width();
    if (in) {
        // With aw 600, u is 30 and c is 36. The sensors start at 30, 282 and 534, and the last one
        // ends at 570, leaving the same margin u on both sides.
        const int u = aw / 20;
        const int c = (aw - 2 * u) / 15;
        // For the same 600 the insets are 15 + 270 on each side, which leaves a card 30 wide,
        // about one u.
        QRect card = InsetWithin(area, aw / 40 + 9 * u, 23, aw / 40 + 9 * u, 23);
        card.moveLeft(area.left() + u);
        card.moveTop(areaTopBefore);
        p.setPen(Qt::black);
        p.setBrush(Qt::black);
        p.drawRect(card);
        const QPoint tr = card.topRight();
        const QPolygon tri({tr, QPoint(tr.x() + card.width(), tr.y() + card.width()), QPoint(tr.x(), tr.y() + card.width())});
        p.drawPolygon(tri);
        const int sh = area.height() - 50;
        Sensor(p, QRect(area.left() + u, line + 10, c, sh), m_draw[4]);
        Sensor(p, QRect(area.left() + u + 7 * c, line + 10, c, sh), m_draw[5]);
        // The first two sensors hang 10 below the line; this one is centred on it.
        Sensor(p, QRect(area.left() + u + 14 * c, line - sh / 2, c, sh), m_draw[6]);
    } else {
        const int m = (aw - 2 * (aw / 20)) / 15;
        // The fixed insets suit a wide area. At a width of 300 they would exceed it, so
        // InsetWithin cuts them to 112 and 113 and the figure keeps 75.
        QRect cardIn = InsetWithin(area, 180, 25, 180, 25);
        cardIn.moveLeft(area.left() + 2 * m);
        cardIn.moveTop(line - cardIn.height() / 2);
        Sensor(p, cardIn, m_draw[4]);
        QRect wait = InsetWithin(area, 140, 42, 140, 42);
        wait.moveLeft(area.left() + 4 * m);
        wait.moveTop(line + wait.height());
        Sensor(p, wait, m_draw[5], false);
        QRect platform = InsetWithin(area, 110, 42, 110, 42);
        platform.moveLeft(area.left() + 10 * m);
        platform.moveTop(line + 1);
        Block(p, platform, Qt::white, lineColour, 3);
        QRect wheel = InsetWithin(area, 150, 31, 150, 31);
        // moveCenter is used for its horizontal effect only; moveTop on the next line then sets
        // the height, so the order matters.
        wheel.moveCenter(QPoint(platform.center().x(), wheel.center().y()));
        wheel.moveTop(platform.bottom() + 1);
        p.setPen(QPen(lineColour, 3));
        p.setBrush(Qt::white);
        p.drawEllipse(wheel);
        QRect disc = InsetWithin(wheel, 10, 10, 10, 10);
        disc.moveTop(wheel.top() + 1);
        Lamp(p, disc, m_draw[6], true);
    }
}

}  // namespace pendor

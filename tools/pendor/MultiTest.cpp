// The multi-input hopper's test page.
#include <QComboBox>
#include <QPainter>
#include <QFrame>
#include <QPalette>

#include "ModulePages.h"
#include "PendorIds.h"
#include "PendorIni.h"
#include "platform/Format.h"
#include "platform/MessageBox.h"

namespace pendor {

using namespace brelo;

namespace {

// The per-hopper ids are bases for runs of six. Hopper n, counted from 1, uses base + n - 1, so
// its status button is 171 to 176, its Real Time box 196 to 201, its text box 265 to 270 and its
// frame 403 to 408. OnCommand tests whole ranges, so no other control may take an id inside a run.
enum : int {
    IDC_MT_HOPPER = 725, IDC_MT_POSITION = 724, IDC_MT_GETCARD = 105, IDC_MT_EJECTCARD = 106,
    IDC_MT_HOPPER_STATUS1 = 171, IDC_MT_HOPPER_REALTIME1 = 196, IDC_MT_HOPPER_BOX1 = 265, IDC_MT_HOPPER_FRAME1 = 403,
};
// The hopper's number, counted from 1, is added to this, so the six hopper timers ask for ids 4673
// to 4678.
constexpr unsigned kHopperTimer0 = 4672;

// Built once on first use and kept for the life of the program, so the reference stays valid for
// the page that holds it. The braced values are matched by position, so they must follow the order
// of HopperTestSpec's members. The values set by name afterwards do not depend on that order.
const HopperTestSpec& MultiTestSpec() {
    static const HopperTestSpec s = [] {
        HopperTestSpec m{IDD_DLG_MULTI_DISPENSER_TEST, 2, u"[Multi Dispenser %X] Open Failed... (code:%08X)",
                         u"MULTI DISPENSER STATUS", nullptr, nullptr, 104, 156, 188, 168, 193, 257, 262,
                         {{1, 204, u"Card Out Sensor"}, {2, 206, u"Waiting"}, {4, 208, u"Hopper 0 Connection"},
                          {5, 210, u"Hopper 1 Connection"}, {6, 212, u"Hopper 2 Connection"},
                          {7, 214, u"Hopper 3 Connection"}, {8, 216, u"Hopper 4 Connection"},
                          {9, 218, u"Hopper 5 Connection"}, {18, 220, u"Limit Sensor (Left)"},
                          {19, 222, u"Limit Sensor (Right)"}},
                         true};
        m.idIter = 727;
        m.idCount = 726;
        m.idPause = 728;
        m.pauseDefault = u"0";
        m.pictures = false;
        m.statusPeriodMs = 100;
        return m;
    }();
    return s;
}

// Ids taken from `s` must come from the same spec that the constructor hands to the base page; the
// IDC_MT_ ids are handled in this class alone. Positions and sizes are in dialog units, not
// pixels.
DialogTemplate MultiTestTemplate(const HopperTestSpec& s) {
    DialogTemplate t;
    t.id = s.templateId;
    // The multi-input hopper's pages share the wider page of its diagnosis.
    t.cx = 670;
    t.cy = kPageCy;
    t.style = DLG_CHILD;
    auto& c = t.controls;
    c.push_back({Ctl::GroupBox, IDC_STATIC, u"Multi Dispensor Status", 4, 4, 112, 254});
    // One row per indicator, 22 units apart. With the ten of the spec the last starts at 16 + 9 *
    // 22 = 214 and ends at 232, inside the group box that ends at 258; a twelfth row would reach
    // 276 and leave it.
    for (std::size_t i = 0; i < s.indicators.size(); ++i)
        c.push_back({Ctl::Custom, s.indicators[i].id, s.indicators[i].caption, 10, 16 + static_cast<int>(i) * 22, 100, 18});
    c.push_back({Ctl::GroupBox, IDC_STATIC, u"Multi Dispenser Test", 120, 4, 306, 60});
    c.push_back({Ctl::Button, s.idCard, u"Auto Card-Out Test", 126, 15, 80, 14});
    c.push_back({Ctl::Static, IDC_STATIC, u"Iter.", 212, 18, 16, 8});
    c.push_back({Ctl::Edit, s.idIter, u"", 230, 15, 24, 12, CTL_READONLY | CTL_NUMBER});
    c.push_back({Ctl::Static, IDC_STATIC, u"/", 256, 18, 4, 8});
    c.push_back({Ctl::Edit, s.idCount, u"", 262, 15, 24, 12, CTL_NUMBER});
    c.push_back({Ctl::Static, IDC_STATIC, u"Interval", 288, 18, 26, 8});
    c.push_back({Ctl::Edit, s.idPause, u"", 288, 28, 24, 12, CTL_NUMBER});
    c.push_back({Ctl::Static, IDC_STATIC, u"sec.", 314, 30, 16, 8});
    c.push_back({Ctl::Static, IDC_STATIC, u"Hopper", 126, 34, 26, 8});
    c.push_back({Ctl::DropDownList, IDC_MT_HOPPER, u"", 154, 32, 30, 80});
    c.push_back({Ctl::Static, IDC_STATIC, u"Position", 188, 34, 28, 8});
    c.push_back({Ctl::Edit, IDC_MT_POSITION, u"", 218, 32, 30, 12, CTL_NUMBER});
    c.push_back({Ctl::Button, IDC_MT_GETCARD, u"Get a Card to \nEncoding Position", 126, 46, 100, 16, CTL_MULTILINE});
    c.push_back({Ctl::Button, IDC_MT_EJECTCARD, u"Eject From\nEncoding Position", 230, 46, 100, 16, CTL_MULTILINE});
    static const char16_t* const titles[6] = {u"Hopper1 Get Status", u"Hopper2 Get Status", u"Hopper3 Get Status",
                                              u"Hopper4 Get Status", u"Hopper5 Get Status", u"Hopper6 Get Status"};
    for (int n = 0; n < 6; ++n) {
        // Three boxes to a row, two rows. For n = 4 the column is 1 and the row is 1, which gives
        // x = 223 and y = 163.
        const int x = 120 + (n % 3) * 103, y = 66 + (n / 3) * 97;
        c.push_back({Ctl::GroupBox, IDC_STATIC, titles[n], x, y, 100, 94});
        c.push_back({Ctl::Button, IDC_MT_HOPPER_STATUS1 + n, u"Get Status", x + 4, y + 10, 50, 12});
        c.push_back({Ctl::CheckBox, IDC_MT_HOPPER_REALTIME1 + n, u"Real Time", x + 4, y + 24, 92, 10});
        c.push_back({Ctl::Edit, IDC_MT_HOPPER_BOX1 + n, u"", x + 4, y + 36, 92, 11, CTL_READONLY});
        // Only a placeholder: OnInitDialog puts a HopperBits list in its place, under the same id.
        c.push_back({Ctl::Custom, IDC_MT_HOPPER_FRAME1 + n, u"", x + 4, y + 50, 92, 40});
    }
    c.push_back({Ctl::GroupBox, IDC_STATIC, u"Get Echo", 430, 4, 236, 84});
    c.push_back({Ctl::Button, s.idEcho, u"Echo", 436, 15, 50, 14});
    c.push_back({Ctl::CheckBox, s.idRealEcho, u"Real Time Check", 490, 17, 72, 10});
    c.push_back({Ctl::Edit, s.idEchoBox, u"", 436, 33, 224, 12, CTL_READONLY | CTL_HIDDEN});
    c.push_back({Ctl::Picture, 398, u"", 436, 33, 224, 51, CTL_ETCHED});
    c.push_back({Ctl::GroupBox, IDC_STATIC, u"Get Status", 430, 92, 236, 166});
    c.push_back({Ctl::Button, s.idStatus, u"Get Status", 436, 103, 50, 14});
    c.push_back({Ctl::CheckBox, s.idRealStatus, u"Real Time Check", 490, 105, 72, 10});
    c.push_back({Ctl::Edit, s.idStatusBox, u"", 436, 121, 224, 12, CTL_READONLY});
    c.push_back({Ctl::Picture, 409, u"", 436, 137, 224, 117, CTL_ETCHED});
    return t;
}

// A hopper's list of set status bits, in an etched frame.
class HopperBits : public QFrame {
public:
    // `px`: the height of its font.
    explicit HopperBits(int px) {
        setFrameStyle(QFrame::Panel | QFrame::Sunken);
        font_.setFamily(QStringLiteral("Consolas"));
        // Sized in pixels rather than points, so the caller does the scaling.
        font_.setPixelSize(px);
    }
    void SetNames(QStringList names) {
        names_ = std::move(names);
        // Only schedules a repaint. Several calls before the event loop runs again may be drawn as
        // one, with the newest names.
        update();
    }
    const QStringList& Names() const { return names_; }

protected:
    void paintEvent(QPaintEvent* e) override {
        // The base class draws the sunken border first. The fill below is inset by 2 pixels on
        // each side and so leaves that border standing.
        QFrame::paintEvent(e);
        QPainter p(this);
        const QRect target = rect().adjusted(2, 2, -2, -2);
        p.fillRect(target, palette().color(QPalette::Button));
        // There is no scrolling: names that run past the lower or right edge are cut off here.
        p.setClipRect(target);
        p.setFont(font_);
        int y = target.top();
        for (const QString& n : names_) {
            // The height passed in is 0 because only the measured height of the line counts. With
            // 15-pixel lines and a top of 2 the names are drawn at y = 2, 18 and 34, one pixel
            // apart.
            const QRect r = p.fontMetrics().boundingRect(target.left(), y, target.width(), 0, Qt::TextSingleLine, n);
            p.drawText(QRect(target.left(), y, target.width(), r.height()), Qt::AlignVCenter | Qt::TextSingleLine, n);
            y += r.height() + 1;
        }
    }

private:
    QFont font_;
    QStringList names_;
};

}  // namespace

CDlgMulti_Dispenser_Test::CDlgMulti_Dispenser_Test(QWidget* parent)
    : CHopperTestPage(MultiTestSpec(), MultiTestTemplate(MultiTestSpec()), parent) {}

// The base page is set up first, then the parts that only this page has. The status handlers rely
// on the names and lists filled in here, so they must not run before it.
bool CDlgMulti_Dispenser_Test::OnInitDialog() {
    CHopperTestPage::OnInitDialog();
    // Key numbers start at 1 and bit numbers at 0: StatusBit01 goes to m_hopperNames[0] and names
    // bit 0, StatusBit64 names bit 63. The names are read once per dialog, not at each status
    // request.
    for (int n = 1; n <= 64; ++n)
        m_hopperNames[n - 1] = QString::fromStdU16String(
            PendorIniString(u"DISPENSER STATUS", Format(u"StatusBit%02d", n), Format(u"Status-%02d", n)));
    for (int n = 0; n < 6; ++n) {
        // The font height follows the dialog's scale but never drops below 6 pixels.
        auto* list = new HopperBits(std::max(6, Scaled(13)));
        ReplaceControl(IDC_MT_HOPPER_FRAME1 + n, list);
        // Every entry must be a HopperBits, since OnBnClickedHopperStatus and HopperList cast it
        // back without a check.
        m_hopperLists[n] = list;
    }
    if (auto* c = Item<QComboBox>(IDC_MT_HOPPER)) {
        // Entries are added in order, so index 0 is hopper 1. OnBnClickedGetCard computes with the
        // index, not with the text.
        for (int n = 1; n <= 6; ++n) c->addItem(QString::number(n));
        c->setCurrentIndex(0);
        WidenToEntries(c);
    }
    SetDlgItemText(IDC_MT_POSITION, QStringLiteral("150"));
    return true;
}

// Runs for the Get Status button and for each tick of the hopper's timer. `hopper` must be 1 to 6;
// it is used unchecked to index the lists.
void CDlgMulti_Dispenser_Test::OnBnClickedHopperStatus(int hopper) {
    CPacket status;
    const std::int32_t code = m_Qelm.GetStatusHopper(status, static_cast<std::uint8_t>(hopper));
    const int box = IDC_MT_HOPPER_BOX1 + hopper - 1;
    // A failure is written into the box instead of a message box, which would otherwise pop up
    // again at each timer tick. The list keeps the names of the last good answer.
    if (code != QLM_OK) {
        SetDlgItemText(box, QString::fromStdU16String(
                                Format(u"*** Error (%08X (=%d)) ***", static_cast<std::uint32_t>(code), code)));
        return;
    }
    const int length = status.PayloadLength();
    // An answer without payload changes neither the box nor the list.
    if (length <= 0) return;
    // Word A (bytes 0-3) is bits 0-31, word B bits 32-63.
    const std::uint64_t last = LastStatusOf(status.Payload(), length);
    // Swaps the two halves so that bit j of `value` belongs to m_hopperNames[j]. For example
    // 0x0000000100000000 becomes 1, which is bit 0 and so the name of StatusBit01.
    const std::uint64_t value = (last >> 32) | (last << 32);
    SetDlgItemText(box, StatusHexText(status.Payload(), length));
    QStringList names;
    for (int j = 0; j < 64; ++j)
        if ((value >> j) & 1u) names << m_hopperNames[j];
    // The whole list is replaced, so an answer with no bit set empties it.
    static_cast<HopperBits*>(m_hopperLists[hopper - 1])->SetNames(names);
}

QStringList CDlgMulti_Dispenser_Test::HopperList(int hopper) const {
    return static_cast<HopperBits*>(m_hopperLists[hopper - 1])->Names();
}

void CDlgMulti_Dispenser_Test::OnBnClickedRealTimeHopper(int hopper) {
    // A reference, so that both the reset and the new id land in the array that WindowProc and
    // TimerRunning read.
    unsigned& id = m_timerHopper[hopper - 1];
    // Any running timer goes first, whatever the tick says. A second call therefore restarts the
    // timer instead of losing track of the old one.
    if (id) KillTimer(id), id = 0;
    if (IsDlgButtonChecked(IDC_MT_HOPPER_REALTIME1 + hopper - 1))
        id = static_cast<unsigned>(SetTimer(kHopperTimer0 + static_cast<unsigned>(hopper), 100));
}

void CDlgMulti_Dispenser_Test::OnBnClickedGetCard() {
    auto* list = Item<QComboBox>(IDC_MT_HOPPER);
    // With nothing selected the index is -1, which is raised to 0 and means hopper 1.
    const int h = list ? std::max(0, list->currentIndex()) : 0;
    const auto position = static_cast<std::uint32_t>(ParseDecimal(GetDlgItemText(IDC_MT_POSITION)));
    // The first argument rises by 0x10 per hopper: 0x19 for index 0, 0x39 for index 2, 0x69 for
    // index 5.
    const std::int32_t code = m_Qelm.MultiEject(static_cast<std::uint8_t>(0x19 + 0x10 * h), position, false);
    if (code != QLM_OK) MessageBox(Format(u"Failed. (%08X)", static_cast<std::uint32_t>(code)), u"", MB_OK, widget());
}

// Uses the same MultiEject call as OnBnClickedGetCard, with a fixed first argument and position 0,
// so neither the hopper list nor the position box matters. Success gives no message.
void CDlgMulti_Dispenser_Test::OnBnClickedEjectCard() {
    const std::int32_t code = m_Qelm.MultiEject(0x71, 0, false);
    if (code != QLM_OK) MessageBox(Format(u"Failed. (%08X)", static_cast<std::uint32_t>(code)), u"", MB_OK, widget());
}

// Kills the timers but leaves the boxes ticked, since those ticks are what ResumeRealTime goes by.
// Each id is set to 0 because 0 means "not running" throughout this class.
void CDlgMulti_Dispenser_Test::StopRealTime() {
    if (m_timerEcho) KillTimer(m_timerEcho), m_timerEcho = 0;
    if (m_timerStatus) KillTimer(m_timerStatus), m_timerStatus = 0;
    for (unsigned& id : m_timerHopper)
        if (id) KillTimer(id), id = 0;
}

void CDlgMulti_Dispenser_Test::ResumeRealTime() {
    // 196 to 201 are IDC_MT_HOPPER_REALTIME1 + 0 to 5, and 188 and 193 also stand in
    // MultiTestSpec. They are written out as numbers, so a change of id there must be repeated
    // here.
    const int boxes[] = {188, 193, 196, 197, 198, 199, 200, 201};
    // The message does not alter the tick; it only runs the click handler, which sees the ticked
    // box and starts its timer again.
    for (int id : boxes)
        if (IsDlgButtonChecked(id)) SendMessage(WM_COMMAND, MakeWParam(static_cast<std::uint16_t>(id), BN_CLICKED));
}

// 0 is the echo timer, 1 the status timer, and 2 to 7 are hoppers 1 to 6. The range test stands
// before the array access, so any other number gives false.
bool CDlgMulti_Dispenser_Test::TimerRunning(int which) const {
    if (which == 0) return m_timerEcho != 0;
    if (which == 1) return m_timerStatus != 0;
    return which >= 2 && which < 8 && m_timerHopper[which - 2] != 0;
}

// Ids inside the per-hopper runs are turned back into hopper numbers from 1: 173 is 171 + 2 and so
// hopper 3. The comma in each return runs the handler and then reports the command as handled.
bool CDlgMulti_Dispenser_Test::OnCommand(int id, int code) {
    if (code == BN_CLICKED) {
        if (id >= IDC_MT_HOPPER_STATUS1 && id < IDC_MT_HOPPER_STATUS1 + 6)
            return OnBnClickedHopperStatus(id - IDC_MT_HOPPER_STATUS1 + 1), true;
        if (id >= IDC_MT_HOPPER_REALTIME1 && id < IDC_MT_HOPPER_REALTIME1 + 6)
            return OnBnClickedRealTimeHopper(id - IDC_MT_HOPPER_REALTIME1 + 1), true;
        if (id == IDC_MT_GETCARD) return OnBnClickedGetCard(), true;
        if (id == IDC_MT_EJECTCARD) return OnBnClickedEjectCard(), true;
        if (id == m_spec.idRealEcho) {
            // Stops a running timer first, then starts it when ticked.
            if (m_timerEcho) KillTimer(m_timerEcho), m_timerEcho = 0;
        }
        // As with the echo box, there is no return here: the click must still reach the base page
        // below.
        if (id == m_spec.idRealStatus) {
            if (m_timerStatus) KillTimer(m_timerStatus), m_timerStatus = 0;
        }
    }
    return CHopperTestPage::OnCommand(id, code);
}

// A stopped hopper has id 0, so the test for a nonzero id keeps a timer message with wParam 0 from
// matching it. Timers that belong to no hopper go on to the base page.
LRESULT CDlgMulti_Dispenser_Test::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_TIMER)
        for (int n = 0; n < 6; ++n)
            if (m_timerHopper[n] && wParam == m_timerHopper[n]) return OnBnClickedHopperStatus(n + 1), 0;
    return CHopperTestPage::WindowProc(msg, wParam, lParam);
}

}  // namespace pendor

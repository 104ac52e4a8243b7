// The flipper test page and its smart-card tests.
#include <QCoreApplication>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QThread>
#include <cstring>

#include "ModulePages.h"
#include "PendorIds.h"
#include "PendorIni.h"
#include "TestButton.h"
#include "pcsc/PcscApi.h"
#include "platform/Clock.h"
#include "platform/Format.h"
#include "platform/MessageBox.h"

namespace pendor {

using namespace brelo;

namespace {

// The pass radios are not fully contiguous: the first eight are 723 to 730, but the ninth is 732.
// The template, OnPassChoice and OnCommand each treat it separately. The position radios 706 to
// 708 do run without a gap, and loops rely on that.
enum : int {
    IDC_FT_CARDIN = 106, IDC_FT_CARDOUT = 107, IDC_FT_CARDPASS = 108, IDC_FT_MOVEPOS = 109,
    IDC_FT_FUNCTION = 110, IDC_FT_CONTACT = 112, IDC_FT_CONTACTLESS = 113, IDC_FT_MOVEBASE = 116,
    IDC_FT_ECHO = 157, IDC_FT_REALECHO = 189, IDC_FT_STATUS = 169, IDC_FT_REALSTATUS = 194,
    IDC_FT_DISTANCE = 225, IDC_FT_ECHOBOX = 258, IDC_FT_STATUSBOX = 263, IDC_FT_ECHOFRAME = 397,
    IDC_FT_STATUSFRAME = 402, IDC_FT_POS1 = 706, IDC_FT_POS3 = 708, IDC_FT_PASS0 = 723, IDC_FT_PASS8 = 732,
    IDC_FT_GRP_ETC = 713, IDC_FT_GRP_CONTROL = 714, IDC_FT_GRP_CONVEYOR = 715, IDC_FT_JOGLEFT = 719,
    IDC_FT_JOGRIGHT = 720, IDC_FT_CANVAS = 721,
};
constexpr int kMaxDistance = 121;

// Each row gives a bit of the status word, the control that shows it and its caption. The count of
// 24 is repeated in FlipperSpec and in the template loop, so all three must change together.
const Indicator kIndicators[24] = {
    {0, 328, u"Card In"}, {1, 329, u"Card Out"}, {2, 333, u"Rotate"}, {3, 343, u"Card Move"},
    {4, 344, u"IC Reader Down"}, {5, 345, u"IC Reader Up"}, {8, 346, u"ExBoard Not Connected (S)"},
    {9, 341, u"Scanner In Position (S)"}, {10, 342, u"Scanner Out Position (S)"}, {11, 347, u"IC Reader Cam (S)"},
    {12, 348, u"Scan Module Contact (S)"}, {16, 334, u"Waiting"}, {17, 335, u"On Command"}, {21, 349, u"Board Ver2"},
    {22, 350, u"Flipper Bottom"}, {23, 351, u"Flipper Top"}, {24, 336, u"Cartridge Lock (S)"},
    {25, 337, u"Case Open (S)"}, {26, 338, u"Cartridge Full (S)"}, {27, 339, u"Vertical Control (S)"},
    {28, 340, u"Horizontal Control (S)"}, {29, 330, u"Back Card Position (S)"},
    {30, 331, u"Center Card Position (S)"}, {31, 332, u"Front Card Position (S)"}};

const char16_t* const kPassCaptions[9] = {
    u"In Left Out Left",      u"In Right Out Left",      u"In Left Out Right",
    u"In Right Out Right",    u"In Left Flip Out Left",  u"In Right Flip Out Left",
    u"In Left Flip Out Right", u"In Right Flip Out Right", u"Flip Vertical Test"};
// Runs parallel to kPassCaptions and is indexed by m_nPassChoice. The first eight choices equal
// their mode, but choice 8 sends mode 10.
constexpr std::uint8_t kPassModes[9] = {0, 1, 2, 3, 4, 5, 6, 7, 10};

struct ButtonKey {
    const char16_t* key;
    int id;  // 0: no control
};
// A row with id 0 has no button, and OnInitDialog skips it.
const ButtonKey kButtonKeys[16] = {
    {u"CARDIN", IDC_FT_CARDIN}, {u"CARDOUT", IDC_FT_CARDOUT}, {u"FUNCTIONTEST", IDC_FT_FUNCTION},
    {u"CONTACTSMARTCARDTEST", IDC_FT_CONTACT}, {u"CONTACTLESSSMARTCARDTEST", IDC_FT_CONTACTLESS},
    {u"MOVEPOSITION", IDC_FT_MOVEPOS}, {u"POSITION1", 706}, {u"CONTACTPOSITION", 707},
    {u"CONTACTLESSPOSITION", 708}, {u"MOVEBASEPOSITION", IDC_FT_MOVEBASE}, {u"CARDPASS", IDC_FT_CARDPASS},
    {u"FLIPVERTICALPASS", 0}, {u"ECHO", IDC_FT_ECHO}, {u"REALTIMEECHO", IDC_FT_REALECHO},
    {u"STATUS", IDC_FT_STATUS}, {u"REALTIMESTATUS", IDC_FT_REALSTATUS}};

const int kStationControls[8] = {IDC_FT_CONTACT, IDC_FT_CONTACTLESS, IDC_FT_DISTANCE, IDC_FT_MOVEPOS,
                                 706, 707, 708, IDC_FT_MOVEBASE};

const WorkerTestSpec& FlipperSpec() {
    static const WorkerTestSpec s{u"FLIPPER STATUS", u"FLIPPER_BUTTON", kIndicators, 24,
                                  IDC_FT_ECHO, IDC_FT_REALECHO, IDC_FT_ECHOBOX, IDC_FT_STATUS, IDC_FT_REALSTATUS,
                                  IDC_FT_STATUSBOX, IDC_FT_JOGLEFT, IDC_FT_JOGRIGHT, IDC_FT_CANVAS, 6,
                                  {IDC_FT_CARDIN, IDC_FT_CARDOUT, IDC_FT_FUNCTION, IDC_FT_CARDPASS, IDC_FT_JOGLEFT,
                                   IDC_FT_JOGRIGHT, IDC_FT_ECHO, IDC_FT_REALECHO, IDC_FT_STATUS, IDC_FT_REALSTATUS}};
    return s;
}

// The station counts as present when bit 21 is set and bit 8 is clear: 0x00200000 gives true,
// 0x00200100 gives false.
bool StationBoard(std::uint32_t w) { return (w & (1u << 21)) && !(w & (1u << 8)); }
// Bits 9 and 10 count only with a station present, so 0x00200400 means a card inside while
// 0x00000400 does not.
bool CardInStation(std::uint32_t w) { return StationBoard(w) && (w & ((1u << 9) | (1u << 10))); }
// Looks at the three position sensors (bits 29 to 31) and at bits 0 and 1. A card held in the
// station does not show here, which is why callers test CardInStation separately.
bool TransportEmpty(std::uint32_t w) {
    return !(w & ((1u << 31) | (1u << 30) | (1u << 29) | (1u << 0) | (1u << 1)));
}

DialogTemplate FlipperTestTemplate() {
    DialogTemplate t;
    t.id = IDD_DLG_FLIPPER_TEST;
    t.cx = kFlipperTestCx;
    t.cy = kFlipperTestCy;
    t.style = DLG_CHILD;
    auto& c = t.controls;
    // Left: the indicators in two columns.
    c.push_back({Ctl::GroupBox, IDC_STATIC, u"Flipper Status", 4, 4, 230, 364});
    // Twelve indicators fill a column before the next begins: i = 13 gives x = 8 + 112 = 120 and y
    // = 16 + 29 = 45.
    for (int i = 0; i < 24; ++i)
        c.push_back({Ctl::Custom, kIndicators[i].id, kIndicators[i].caption, 8 + (i / 12) * 112, 16 + (i % 12) * 29, 108, 24});
    // Middle: the tests.
    c.push_back({Ctl::GroupBox, IDC_STATIC, u"Flipper Test", 240, 4, 240, 64});
    c.push_back({Ctl::Button, IDC_FT_CARDIN, u"Flipper Card-In", 246, 15, 112, 14});
    c.push_back({Ctl::Button, IDC_FT_CARDOUT, u"Flipper Card-Out", 362, 15, 112, 14});
    c.push_back({Ctl::Button, IDC_FT_FUNCTION, u"Flipper Function Test", 246, 32, 112, 14});
    c.push_back({Ctl::Button, IDC_FT_CONTACT, u"Contact Smart Card Test", 246, 49, 112, 14});
    c.push_back({Ctl::Button, IDC_FT_CONTACTLESS, u"Contactless Smart Card Test", 362, 49, 112, 14});
    c.push_back({Ctl::GroupBox, IDC_STATIC, u"Card Position Test", 240, 72, 240, 46});
    c.push_back({Ctl::Static, IDC_STATIC, u"Distance : ", 246, 85, 34, 8});
    c.push_back({Ctl::Edit, IDC_FT_DISTANCE, u"", 282, 83, 24, 12, CTL_NUMBER});
    c.push_back({Ctl::Button, IDC_FT_MOVEPOS, u"Move Position", 310, 82, 70, 14});
    c.push_back({Ctl::Button, IDC_FT_MOVEBASE, u"Move Base Position", 384, 82, 90, 14});
    c.push_back({Ctl::Radio, 706, u"Position 1", 246, 102, 50, 10, CTL_GROUP});
    c.push_back({Ctl::Radio, 707, u"Contact Position", 300, 102, 76, 10});
    c.push_back({Ctl::Radio, 708, u"Contactless Position", 380, 102, 94, 10});
    c.push_back({Ctl::GroupBox, IDC_STATIC, u"Card Pass Test", 240, 122, 240, 92});
    // Two radios per row: i = 3 lands at x = 362, y = 147, and i = 8 stands alone at y = 186.
    // CTL_GROUP on the first one starts a new radio group, separate from the position radios
    // above.
    for (int i = 0; i < 9; ++i)
        c.push_back({Ctl::Radio, i == 8 ? IDC_FT_PASS8 : IDC_FT_PASS0 + i, kPassCaptions[i], 246 + (i % 2) * 116,
                     134 + (i / 2) * 13, 112, 10, i == 0 ? CTL_GROUP : 0u});
    c.push_back({Ctl::Button, IDC_FT_CARDPASS, u"Flipper Card-Pass", 362, 192, 112, 14});
    // The schematics and the jog buttons.
    c.push_back({Ctl::Custom, IDC_FT_CANVAS, u"", 240, 218, 240, 150});
    // The ids of these three frames matter beyond layout, because Paint looks up their rectangles
    // to place its drawings inside them.
    c.push_back({Ctl::GroupBox, IDC_FT_GRP_ETC, u"ETC", 240, 218, 240, 60});
    c.push_back({Ctl::Static, IDC_STATIC, u"OPEN LOCK", 246, 229, 74, 8, CTL_CENTER});
    c.push_back({Ctl::Static, IDC_STATIC, u"CATRIDGE LOCK", 323, 229, 74, 8, CTL_CENTER});
    c.push_back({Ctl::Static, IDC_STATIC, u"CARD FULL", 400, 229, 74, 8, CTL_CENTER});
    c.push_back({Ctl::GroupBox, IDC_FT_GRP_CONTROL, u"CONTROL", 240, 282, 84, 86});
    c.push_back({Ctl::GroupBox, IDC_FT_GRP_CONVEYOR, u"CARD CONVERYER", 328, 282, 152, 86});
    c.push_back({Ctl::Button, IDC_FT_JOGLEFT, u"\u25C0", 334, 350, 20, 12});
    c.push_back({Ctl::Button, IDC_FT_JOGRIGHT, u"\u25B6", 454, 350, 20, 12});
    // Right: echo and status.
    c.push_back({Ctl::GroupBox, IDC_STATIC, u"Get Echo", 486, 4, 173, 110});
    c.push_back({Ctl::Button, IDC_FT_ECHO, u"Echo", 492, 15, 56, 14});
    c.push_back({Ctl::CheckBox, IDC_FT_REALECHO, u"Real Time Check", 554, 17, 100, 10});
    c.push_back({Ctl::Edit, IDC_FT_ECHOBOX, u"", 492, 33, 161, 12, CTL_READONLY | CTL_HIDDEN});
    c.push_back({Ctl::Picture, IDC_FT_ECHOFRAME, u"", 492, 33, 161, 77, CTL_ETCHED});
    c.push_back({Ctl::GroupBox, IDC_STATIC, u"Get Status", 486, 118, 173, 250});
    c.push_back({Ctl::Button, IDC_FT_STATUS, u"Get Status", 492, 129, 56, 14});
    c.push_back({Ctl::CheckBox, IDC_FT_REALSTATUS, u"Real Time Check", 554, 131, 100, 10});
    c.push_back({Ctl::Edit, IDC_FT_STATUSBOX, u"", 492, 147, 161, 12, CTL_READONLY});
    c.push_back({Ctl::Picture, IDC_FT_STATUSFRAME, u"", 492, 163, 161, 201, CTL_ETCHED});
    return t;
}

const QColor kOn(62, 246, 70), kOff(62, 113, 64), kGrey(128, 128, 128);

// Leaves its pen and brush set on the painter, so Paint sets its own again before drawing other
// shapes.
void Cell(QPainter& p, const QRect& r, bool on) {
    p.setPen(kGrey);
    p.setBrush(on ? kOn : kOff);
    p.drawRect(r);
}

}  // namespace

CDlgFlipper_Test::CDlgFlipper_Test(QWidget* parent)
    : CWorkerTestPage(FlipperSpec(), FlipperTestTemplate(), parent, u"[Flipper %X] Open Failed... (code:%08X)") {}

// The worker must have ended before the device is queried and ejected here, as it uses the same
// m_Qelm and the members of this page.
CDlgFlipper_Test::~CDlgFlipper_Test() {
    JoinWorker();
    if (m_Qelm.IsOpen()) OfferCardRemoval();
}

bool CDlgFlipper_Test::OnInitDialog() {
    CWorkerTestPage::OnInitDialog();
    SetDlgItemText(IDC_FT_DISTANCE, QStringLiteral("91"));
    CheckRadioButton(IDC_FT_PASS0, IDC_FT_PASS8, IDC_FT_PASS0);
    for (const ButtonKey& k : kButtonKeys)
        if (k.id) EnableDlgItem(k.id, PendorButtonEnabled(u"FLIPPER_BUTTON", k.key));
    return true;
}

// The station is probed only after the base class has attached the module, because the probe needs
// a status reply from it.
int CDlgFlipper_Test::Attach(const ModuleEntry& entry, ModulePortSlot* sharedSlot) {
    if (!CModulePage::Attach(entry, sharedSlot)) return 0;
    DetectICStation();
    return 1;
}

// A failed status read counts as no station. The station controls then follow m_bStation alone,
// replacing the state OnInitDialog gave them from the button keys. The ninth pass radio changes
// its caption too, while its mode stays 10.
void CDlgFlipper_Test::DetectICStation() {
    m_bStation = false;
    CPacket status;
    if (m_Qelm.GetStatus(status) == QLM_OK)
        m_bStation = StationBoard(StatusWordOf(status.Payload(), status.PayloadLength()));
    SetDlgItemText(IDC_FT_PASS8, m_bStation ? QStringLiteral("Flip Vertical Pass") : QStringLiteral("In Left Out Error Card"));
    for (int id : kStationControls) EnableDlgItem(id, m_bStation);
}

// Without a station its controls are left untouched, so turning the test controls back on does not
// enable buttons that DetectICStation disabled.
void CDlgFlipper_Test::EnableTestControls(bool on) {
    CWorkerTestPage::EnableTestControls(on);
    if (m_bStation)
        for (int id : std::initializer_list<int>{706, 707, 708, IDC_FT_CONTACT, IDC_FT_CONTACTLESS, IDC_FT_MOVEPOS, IDC_FT_MOVEBASE})
            EnableDlgItem(id, on);
}

// IDC_FT_MOVEBASE is not in the list. When Move Position passes false, that button keeps its state
// while the others go off; Move Base Position passes true to bring them back.
void CDlgFlipper_Test::EnableCardControls(bool on) {
    for (int id : std::initializer_list<int>{IDC_FT_CARDIN, IDC_FT_CARDOUT, IDC_FT_CARDPASS, IDC_FT_FUNCTION, IDC_FT_CONTACT, IDC_FT_CONTACTLESS,
                   IDC_FT_JOGLEFT, IDC_FT_JOGRIGHT, IDC_FT_MOVEPOS, 706, 707, 708})
        EnableDlgItem(id, on);
}

// A failed status read is reported as not empty, so the removal loops go on ejecting and finally
// show the failure message rather than assume a clear path.
bool CDlgFlipper_Test::IsTransportEmpty() {
    CPacket status;
    if (m_Qelm.GetStatus(status) != QLM_OK) return false;
    return TransportEmpty(StatusWordOf(status.Payload(), status.PayloadLength()));
}

// Gate for the test handlers: a test starts only on true. cardNeeded asks for a card at the centre
// sensor (bit 30) and smartCard asks for that place to be free. With w = 0x40000000, Move Position
// may go on, while the smart card tests ask for the card to be removed.
bool CDlgFlipper_Test::CheckCardBeforeTest(bool cardNeeded, bool smartCard) {
    CPacket status;
    const std::int32_t code = m_Qelm.GetStatus(status);
    if (code != QLM_OK) {
        MessageBox(Format(u"Get Sensor Error (%08X (=%d))", static_cast<std::uint32_t>(code), code), u"", MB_OK,
                   widget());
        return false;
    }
    const std::uint32_t w = StatusWordOf(status.Payload(), status.PayloadLength());
    // The smart card tests insert a card themselves, so one already at the centre would be in the
    // way.
    if (smartCard && (w & (1u << 30))) {
        MessageBox(u"Remove the card", u"", MB_OK, widget());
        return false;
    }
    if (CardInStation(w)) {
        if (MessageBox(u"The card is inside.\r\nDo you want to remove it?", u"", MB_YESNO | MB_ICONQUESTION,
                       widget()) == IDYES) {
            // At most three ejects, with the sensors read before each one; an already empty path
            // gets none. The path has to be clear before the card in the station can be brought
            // back through it.
            for (int i = 0; i < 3 && !IsTransportEmpty(); ++i) m_Qelm.EjectNoCheck();
            if (!IsTransportEmpty()) {
                MessageBox(u"Card removal failed", u"", MB_OK, widget());
                return false;
            }
            // w is still the status from before the ejects, so this extra move and eject run when
            // a card had been at the front or centre sensor at that time.
            if (w & ((1u << 31) | (1u << 30))) {
                m_Qelm.CardPosition(24);
                m_Qelm.EjectNoCheck();
            }
            // Brings the card back from the station in two moves and then ejects it. Each step
            // depends on the one before, so a failed move ends the sequence without an eject.
            if (m_Qelm.CardPosition(40) == QLM_OK && m_Qelm.CardPosition(18) == QLM_OK) m_Qelm.EjectNoCheck();
        }
        // Refuses the test whether the user answered yes or no, and even after a successful
        // removal; the button has to be pressed again.
        return false;
    }
    if (cardNeeded && !(w & (1u << 30))) {
        MessageBox(u"Put the card", u"", MB_OK, widget());
        return false;
    }
    return true;
}

// Called from the destructor once the worker has ended. It clears the transport first and the
// station second, as CheckCardBeforeTest does, but reads the sensors again between the two.
void CDlgFlipper_Test::OfferCardRemoval() {
    auto location = [this](bool& any, bool& station) {
        CPacket status;
        // Both results are cleared before the query, so a failed status read looks like no card
        // and the user is not asked.
        any = station = false;
        if (m_Qelm.GetStatus(status) != QLM_OK) return;
        const std::uint32_t w = StatusWordOf(status.Payload(), status.PayloadLength());
        station = CardInStation(w);
        // The back sensor (bit 29) does not count here, although TransportEmpty does include it: a
        // card seen only there raises no question, but it does keep the eject loop running.
        any = station || (w & ((1u << 31) | (1u << 30)));
    };
    bool any = false, station = false;
    location(any, station);
    if (!any) return;
    if (MessageBox(u"The card is inside.\r\nDo you want to remove it?", u"", MB_YESNO | MB_ICONQUESTION, widget()) !=
        IDYES)
        return;
    for (int i = 0; i < 3 && !IsTransportEmpty(); ++i) m_Qelm.EjectNoCheck();
    if (!IsTransportEmpty()) {
        MessageBox(u"Card removal failed", u"", MB_OK, widget());
        return;
    }
    // The ejects may have changed what the sensors show, so the station is judged on a fresh
    // status word.
    location(any, station);
    if (!station) return;
    if (m_Qelm.CardPosition(40) != QLM_OK) {
        MessageBox(u"Card removal failed", u"", MB_OK, widget());
        return;
    }
    if (m_Qelm.CardPosition(18) != QLM_OK) return;
    m_Qelm.EjectNoCheck();
}

void CDlgFlipper_Test::OnBnClickedCardIn() {
    if (!CheckCardBeforeTest(false, false)) return;
    StartCardIn();
}

void CDlgFlipper_Test::OnBnClickedCardOut() {
    if (!CheckCardBeforeTest(false, false)) return;
    StartCardOut();
}

void CDlgFlipper_Test::OnBnClickedFunctionTest() {
    if (!CheckCardBeforeTest(false, false)) return;
    // 22 is a marker and not a mode that is sent: the worker turns it into 5 when m_nDirection is
    // 1 and into 6 otherwise.
    m_nPassMode = 22;
    SuspendRealTime();
    StartWorker([this] {
        const std::uint8_t mode = m_nPassMode == 22 ? (m_nDirection == 1 ? 5 : 6) : m_nPassMode;
        const std::int32_t r = m_Qelm.CardPass(m_bStatusLive, GetSafeHwnd(), mode);
        if (r != QLM_OK) Fail(u"Flipper function test Failed. (%08X)", r);
    });
}

void CDlgFlipper_Test::OnBnClickedCardPass() {
    if (!CheckCardBeforeTest(false, false)) return;
    // The clamp keeps the index inside the nine entries of kPassModes; choice 3 sends mode 3,
    // choice 8 sends mode 10.
    m_nPassMode = kPassModes[std::clamp(m_nPassChoice, 0, 8)];
    SuspendRealTime();
    StartWorker([this] {
        const std::int32_t r = m_Qelm.CardPass(m_bStatusLive, GetSafeHwnd(), m_nPassMode);
        if (r != QLM_OK) Fail(u"Flipper function test Failed. (%08X)", r);
    });
}

// Radio 726 gives choice 3. Radio 732 is tested first, since subtracting would give 9 instead of
// 8. If no radio is checked, the previous choice stays.
void CDlgFlipper_Test::OnPassChoice() {
    const int checked = GetCheckedRadioButton(IDC_FT_PASS0, IDC_FT_PASS8);
    if (checked == IDC_FT_PASS8) m_nPassChoice = 8;
    else if (checked >= IDC_FT_PASS0) m_nPassChoice = checked - IDC_FT_PASS0;
}

void CDlgFlipper_Test::OnBnClickedMovePosition() {
    if (!CheckCardBeforeTest(true, false)) return;
    const QString text = GetDlgItemText(IDC_FT_DISTANCE);
    // The range includes both ends: 0 and 121 are accepted, 122 is refused with a message before
    // any real-time check is suspended.
    if (!text.isEmpty()) {
        const std::int32_t d = ParseDecimal(text);
        if (d < 0 || d > kMaxDistance) {
            MessageBox(Format(u"Over Distance Range ( 0 ~ %d )", kMaxDistance), u"", MB_OK, widget());
            return;
        }
    }
    SuspendRealTime();
    // The text is parsed here and captured by value, so the worker does not have to read a control
    // that belongs to the window's thread.
    const std::int32_t distance = ParseDecimal(text);
    StartWorker([this, distance] {
        const std::int32_t r = m_Qelm.CardPosition(36, distance, m_bStatusLive, GetSafeHwnd());
        if (r != QLM_OK) Fail(u"Failed. (%08X)", r);
    }, [this] { EnableCardControls(false); });
}

// Fills in the distance and then sends the click of the Move Position button, so a preset passes
// the same card and range checks as a typed value. The radios 706, 707 and 708 give 0, 91 and 111;
// the last two are also the distances the smart card tests move to.
void CDlgFlipper_Test::OnBnClickedPosition(int which) {
    static const char* const distances[3] = {"0", "91", "111"};
    SetDlgItemText(IDC_FT_DISTANCE, QString::fromLatin1(distances[std::clamp(which, 0, 2)]));
    SendMessage(WM_COMMAND, MakeWParam(IDC_FT_MOVEPOS, BN_CLICKED));
}

void CDlgFlipper_Test::OnBnClickedMoveBasePosition() {
    CPacket status;
    // Stops only if a status was read, the station is present and both of its card bits are clear.
    // If the read fails, the transport check below decides.
    if (m_Qelm.GetStatus(status) == QLM_OK) {
        const std::uint32_t w = StatusWordOf(status.Payload(), status.PayloadLength());
        if (StationBoard(w) && !(w & ((1u << 9) | (1u << 10)))) {
            MessageBox(u"There is no card.", u"", MB_OK, widget());
            return;
        }
    }
    // The card is about to leave the chosen position, so none of the three radios should stay
    // marked.
    for (int id = IDC_FT_POS1; id <= IDC_FT_POS3; ++id) CheckDlgButton(id, BST_UNCHECKED);
    // The returning card uses the transport, so anything lying there is ejected first.
    for (int i = 0; i < 3 && !IsTransportEmpty(); ++i) m_Qelm.EjectNoCheck();
    if (!IsTransportEmpty()) {
        MessageBox(u"Card removal failed", u"", MB_OK, widget());
        return;
    }
    SuspendRealTime();
    StartWorker([this] {
        // The second move starts only after the first has succeeded, and r keeps the first error
        // for the message.
        std::int32_t r = m_Qelm.CardPosition(40, -40, m_bStatusLive, GetSafeHwnd());
        if (r == QLM_OK) r = m_Qelm.CardPosition(18, -40, m_bStatusLive, GetSafeHwnd());
        if (r != QLM_OK) Fail(u"Failed. (%08X)", r);
    }, [this] { EnableCardControls(true); });
}

void CDlgFlipper_Test::OnBnClickedContactTest() {
    if (!CheckCardBeforeTest(false, true)) return;
    SuspendRealTime();
    // The whole sequence of moves, contact and reading runs in the worker, because the reader wait
    // alone can take two seconds.
    StartWorker([this] { ContactCardTest(); });
}

void CDlgFlipper_Test::OnBnClickedContactlessTest() {
    if (!CheckCardBeforeTest(false, true)) return;
    SuspendRealTime();
    StartWorker([this] { ContactlessCardTest(); });
}

// Finds a reader by name, waits for a card, formats its ATR into atrText and then makes one test
// connection. Returns the first error met, or success. atrText is cleared on entry, so it stays
// empty when no card was seen.
long CDlgFlipper_Test::ReaderAccess(const std::vector<std::string>& patterns, std::string& atrText) {
    PcscApi& pcsc = SystemPcsc();
    SCARDCONTEXT context = 0;
    SCARDHANDLE card = 0;
    DWORD protocol = 0;
    atrText.clear();
    LONG result = pcsc.EstablishContext(SCARD_SCOPE_SYSTEM, &context);
    if (result == SCARD_S_SUCCESS) {
        char list[256] = {};
        DWORD length = sizeof list;
        result = pcsc.ListReaders(context, list, &length);
        if (result == SCARD_S_SUCCESS) {
            std::string chosen;
            // The reader names lie one after another, each ended by a zero, and an empty name ends
            // the list. The first reader that contains any of the patterns wins, so the order of
            // the readers counts before the order of the patterns.
            for (const char* name = list; chosen.empty() && name < list + sizeof list && *name;
                 name += std::strlen(name) + 1) {
                // strnlen limits the name to what is left of the buffer, so it is not read past
                // the end.
                const std::string n(name, strnlen(name, static_cast<std::size_t>(list + sizeof list - name)));
                for (const std::string& p : patterns)
                    if (n.find(p) != std::string::npos) {
                        chosen = n;
                        break;
                    }
            }
            SCARD_READERSTATE state{};
            // The state holds a pointer into chosen, so that string must not change or go away
            // until the waiting is over.
            state.szReader = chosen.c_str();
            const std::uint64_t start = TickCount();
            // Runs at least once. Each pass waits up to 500 ms for a change and then sleeps 50 ms,
            // and no new pass starts once 2000 ms have gone by.
            do {
                // Handing back the last seen state makes the next call wait for a change from it.
                // In the first pass it is zero, meaning unaware, and the call reports the current
                // state at once.
                state.dwCurrentState = state.dwEventState;
                pcsc.GetStatusChange(context, 500, &state, 1);
                if (state.dwEventState & SCARD_STATE_PRESENT) {
                    // The ATR comes with the reader state, so it is available before any
                    // connection. The length is capped at the array size, and the bytes 3B 65
                    // become "3B 65", without a trailing space.
                    for (DWORD i = 0; i < std::min<DWORD>(state.cbAtr, sizeof state.rgbAtr); ++i) {
                        if (i) atrText += ' ';
                        char hex[3];
                        std::snprintf(hex, sizeof hex, "%02X", state.rgbAtr[i]);
                        atrText += hex;
                    }
                    break;
                }
                Sleep(50);
            } while (TickCount() - start < 2000);
            // Tried even when the wait ran out, so a missing card comes back as the error of this
            // call.
            result = pcsc.Connect(context, chosen.c_str(), SCARD_SHARE_SHARED, SCARD_PROTOCOL_T0 | SCARD_PROTOCOL_T1,
                                  &card, &protocol);
        }
    }
    // The clean-up runs for whatever was opened, the card before its context. Its own errors are
    // reported only if nothing failed earlier, so the first cause is not hidden.
    if (card) {
        const LONG r = pcsc.Disconnect(card, SCARD_UNPOWER_CARD);
        if (result == SCARD_S_SUCCESS) result = r;
    }
    if (context) {
        const LONG r = pcsc.ReleaseContext(context);
        if (result == SCARD_S_SUCCESS) result = r;
    }
    return result;
}

// Runs in the worker: insert, move to the contact position, lower the contacts, read, raise them,
// move back and eject. If the insert or the first move fails, it reports that and stops there.
void CDlgFlipper_Test::ContactCardTest() {
    const HWND page = GetSafeHwnd();
    // Read once, so every step of this run uses the same setting even if the member changes
    // meanwhile.
    const bool live = m_bStatusLive;
    std::int32_t r = m_Qelm.Insert(live, page, CardInParameter());
    if (r == QLM_OK) r = m_Qelm.CardPosition(36, 91, live, page);
    if (r != QLM_OK) return Fail(u"Failed. (%08X)", r);
    std::int32_t contact = m_Qelm.ICContact(live, page, true);
    // Starts as the contact result, so it does not claim success when no reading took place.
    std::int32_t access = contact;
    std::string atr;
    if (contact == QLM_OK) {
        access = static_cast<std::int32_t>(ReaderAccess({"Gemalto", "Gemplus"}, atr));
        // The contacts are released before the card moves again, whether or not the reading
        // worked. From here on, contact holds the result of the release.
        contact = m_Qelm.ICContact(live, page, false);
    }
    // Also runs after a failed contact or reading, so the card is still brought back out.
    std::int32_t move = m_Qelm.CardPosition(18, -40, live, page);
    if (move == QLM_OK) move = m_Qelm.Eject(live, page, CardOutParameter());
    // The first non-zero code wins, in the order move, contact, access. If both the eject and the
    // reading fail, the eject code is shown.
    const std::int32_t result = move ? move : contact ? contact : access;
    if (result == QLM_OK) MessageBox(Format(u"ATR : [%s]", atr), u"", MB_OK);
    else Fail(u"Failed. (%08X)", result);
}

// Follows the contact test without the contact steps, at distance 111 and with a different reader
// name.
void CDlgFlipper_Test::ContactlessCardTest() {
    const HWND page = GetSafeHwnd();
    const bool live = m_bStatusLive;
    std::int32_t r = m_Qelm.Insert(live, page, CardInParameter());
    if (r != QLM_OK) return Fail(u"Failed. (%08X)", r);
    const std::int32_t moved = m_Qelm.CardPosition(36, 111, live, page);
    std::string atr;
    const std::int32_t access = static_cast<std::int32_t>(ReaderAccess({"DE-ABCM"}, atr));
    // A failed move to the reader is reported as it is. Otherwise a failure on the way back comes
    // before the result of the reading.
    std::int32_t result = moved;
    if (moved == QLM_OK) {
        std::int32_t back = m_Qelm.CardPosition(18, -40, live, page);
        if (back == QLM_OK) back = m_Qelm.Eject(live, page, CardOutParameter());
        result = back ? back : access;
    }
    if (result == QLM_OK) MessageBox(Format(u"ATR : [%s]", atr), u"", MB_OK);
    else Fail(u"Failed. (%08X)", result);
}

bool CDlgFlipper_Test::ShowLabel(int n, bool set) const {
    // Label 32 always; the scanner positions only with a station.
    if ((n == 42 || n == 43) && !m_bStation) return false;
    return n == 32 || set;
}

// Bits 9 and 10 light their indicators only when the same status word also shows the station:
// 0x00000200 leaves 341 dark, 0x00200200 lights it.
bool CDlgFlipper_Test::IndicatorOn(const Indicator& ind, std::uint32_t w) const {
    if ((ind.id == 341 || ind.id == 342) && !StationBoard(w)) return false;
    return (w >> ind.bit) & 1u;
}

// Paint uses these by index, so the order here must match the shapes there. It does not follow the
// bit order: index 3 takes bit 28 and index 4 takes bit 27.
void CDlgFlipper_Test::SetDrawFlags(std::uint32_t w) {
    auto bit = [w](int k) { return ((w >> k) & 1u) != 0; };
    m_draw[0] = bit(25);  // open lock
    m_draw[1] = bit(24);  // cartridge lock
    m_draw[2] = bit(26);  // card full
    m_draw[3] = bit(28);  // horizontal control
    m_draw[4] = bit(27);  // vertical control
    m_draw[5] = bit(31);  // conveyor left (front)
    m_draw[6] = bit(30);  // middle (centre)
    m_draw[7] = bit(29);  // right (back)
}

// Returns true for a click handled here. Whatever has no case, such as the jog, echo and status
// buttons, goes to the base class.
bool CDlgFlipper_Test::OnCommand(int id, int code) {
    if (code != BN_CLICKED) return CWorkerTestPage::OnCommand(id, code);
    switch (id) {
    case IDC_FT_CARDIN: OnBnClickedCardIn(); return true;
    case IDC_FT_CARDOUT: OnBnClickedCardOut(); return true;
    case IDC_FT_FUNCTION: OnBnClickedFunctionTest(); return true;
    case IDC_FT_CARDPASS: OnBnClickedCardPass(); return true;
    case IDC_FT_MOVEPOS: OnBnClickedMovePosition(); return true;
    case IDC_FT_MOVEBASE: OnBnClickedMoveBasePosition(); return true;
    case IDC_FT_CONTACT: OnBnClickedContactTest(); return true;
    case IDC_FT_CONTACTLESS: OnBnClickedContactlessTest(); return true;
    case 706: case 707: case 708: OnBnClickedPosition(id - 706); return true;
    default:
        // 731 lies between the two tests and is not a pass radio, so it must not be taken for one.
        if ((id >= IDC_FT_PASS0 && id <= IDC_FT_PASS0 + 7) || id == IDC_FT_PASS8) return OnPassChoice(), true;
        return CWorkerTestPage::OnCommand(id, code);
    }
}

void CDlgFlipper_Test::Paint(QPainter& p) {
    // From here on, coordinates are in unscaled units and the painter applies the pixel ratio.
    p.scale(PixelScale(), PixelScale());
    // Gives the drawing area inside a group frame, with more room left at the top for the caption
    // and labels. A missing frame gives a null rectangle.
    auto work = [this](int id) {
        const QRect g = PictureRect(id);
        return g.isNull() ? QRect() : g.adjusted(5, 35, -5, -15);
    };
    // ETC: open lock, cartridge lock, card full.
    const QRect etc = work(IDC_FT_GRP_ETC);
    const int cw = etc.width() / 3;
    const QRect col0(etc.left(), etc.top(), cw, etc.height()), col1(etc.left() + cw, etc.top(), cw, etc.height()),
        col2(etc.left() + 2 * cw, etc.top(), cw, etc.height());
    // Margins are given in two-hundredths of the column width, so they scale with it: cw = 100
    // gives 20 on each side.
    const QRect open = col0.adjusted(40 * cw / 200, 5, -40 * cw / 200, -5);
    const QRect upper(open.left(), open.top(), open.width(), open.height() / 2);
    // Takes the remainder of the height, so no row is lost when it is odd: 31 splits into 15 and
    // 16.
    const QRect lower(open.left(), open.top() + open.height() / 2, open.width(), open.height() - open.height() / 2);
    Cell(p, upper.adjusted(2, 2, -2, -2), m_draw[0]);
    Cell(p, lower.adjusted(2, 2, -2, -2), m_draw[0]);
    QRect circle = col1.adjusted(20 * cw / 200, 2, -20 * cw / 200, -2);
    // The shorter side sets the diameter, which keeps the shape round in a column that is not
    // square.
    const int d = std::min(circle.width(), circle.height());
    circle = QRect(circle.center().x() - d / 2, circle.center().y() - d / 2, d, d);
    p.setPen(kGrey);
    p.setBrush(Qt::white);
    p.drawEllipse(circle);
    Cell(p, QRect(circle.left() + 3, circle.center().y() - 3, circle.width() - 6, 6), m_draw[1]);
    const QRect full = col2.adjusted(20 * cw / 200, 2, -20 * cw / 200, -2);
    p.setPen(kGrey);
    p.setBrush(Qt::white);
    p.drawRect(full);
    // Four bars stand on every second ninth with gaps between them: a width of 90 gives bars 10
    // wide at offsets 10, 30, 50 and 70. The minimum of 1 keeps them visible in a very narrow
    // frame.
    const int ninth = std::max(1, full.width() / 9);
    for (int i = 0; i < 4; ++i) Cell(p, QRect(full.left() + ninth + i * 2 * ninth, full.top() + 2, ninth, full.height() - 4), m_draw[2]);
    // CONTROL: a wheel with two sensor pairs.
    const QRect control = work(IDC_FT_GRP_CONTROL).adjusted(0, -15, 0, 0);
    // The wheel is 8 smaller than the shorter side, which leaves room for the sensor cells that
    // sit outside its rim.
    const int cd = std::min(control.width(), control.height()) - 8;
    const QRect wheel(control.center().x() - cd / 2, control.center().y() - cd / 2, cd, cd);
    p.setPen(kGrey);
    p.setBrush(Qt::white);
    p.drawEllipse(wheel);
    p.setBrush(Qt::black);
    p.drawEllipse(wheel.adjusted(cd / 3, cd / 3, -cd / 3, -cd / 3));
    // The two cells of a pair sit on either side of the rim, the first one outside it, and show
    // the same flag.
    Cell(p, QRect(wheel.center().x() - 3, wheel.top() - 6, 6, 6), m_draw[4]);
    Cell(p, QRect(wheel.center().x() - 3, wheel.top(), 6, 6), m_draw[4]);
    Cell(p, QRect(wheel.right() - 6, wheel.center().y() - 3, 6, 6), m_draw[3]);
    Cell(p, QRect(wheel.right(), wheel.center().y() - 3, 6, 6), m_draw[3]);
    // CARD CONVERYER: the line and three sensor blocks.
    const QRect conv = work(IDC_FT_GRP_CONVEYOR).adjusted(0, -15, 0, 0);
    const QRect line = conv.adjusted(20, 0, -20, 0);
    p.setPen(QPen(Qt::black, 5));
    p.drawLine(line.left(), conv.top(), line.right(), conv.top());
    const int bw = std::max(4, (line.width() - 40) / 15);
    const int xs[3] = {line.left() + 20, line.center().x() - bw / 2, line.right() - 20 - bw};
    const bool lit[3] = {m_draw[5], m_draw[6], m_draw[7]};
    for (int i = 0; i < 3; ++i) {
        // At least 9 high, so the lit thirds at the top and bottom are at least 3 high.
        const QRect b(xs[i], conv.top() + 4, bw, std::max(9, conv.height() - 8));
        p.setPen(kGrey);
        p.setBrush(kGrey);
        p.drawRect(b);
        // The flag colours the top and bottom thirds, while the middle keeps the grey of the
        // block.
        Cell(p, QRect(b.left(), b.top(), b.width(), b.height() / 3), lit[i]);
        Cell(p, QRect(b.left(), b.bottom() - b.height() / 3, b.width(), b.height() / 3), lit[i]);
    }
}

}  // namespace pendor

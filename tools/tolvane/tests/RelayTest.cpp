// The two relays of the main dialog as one table each, against the virtual
// printer: preemption ids, results over the sender's bytes, refusals and
// the waits on the running bit and on the toggle bits.
#include <QCheckBox>

#include "TolvaneDlg.h"
#include "TolvaneFixture.h"

using namespace tolvane;
using namespace tolvanetest;

namespace {

// The value does not fit a positive int32_t: as a signed result it is -2147483642. The cast lets
// it be compared directly with GetInt32.
constexpr std::int32_t kDevIo = static_cast<std::int32_t>(0x80000006u);

// The dialog is connected once per test, and every relay message goes through its window handle.
// Send returns the sender's buffer as the relay left it, so bytes 0 to 3 hold the result unless
// the relay refused to touch them.
class Relay : public TolvaneTest {
protected:
    void SetUp() override {
        TolvaneTest::SetUp();
        // This replaces the base class's module list and has to come before the dialog is created,
        // because the dialog is expected to be connected as soon as Create returns.
        Configure(PrintersIni("0x10,0x40,0x60"));
        dlg_ = std::make_unique<CTolvaneDlg>();
        dlg_->Create();
        ASSERT_TRUE(dlg_->Connected());
        // The calls made while connecting are dropped, so that a test sees only those its own
        // messages cause.
        vp().ClearCallLog();
    }
    void TearDown() override {
        // The dialog is closed and destroyed before the base class removes the debug sink and the
        // program folder, so it shuts down in the same surroundings it ran in.
        dlg_->OnClose();
        dlg_.reset();
        TolvaneTest::TearDown();
    }
    // Sends one relay message the way a panel does; the sender's buffer.
    ModuleCommand Send(brelo::UINT msg, std::vector<std::uint8_t> bytes, const PanelCommandDesc& desc) {
        ModuleCommand c;
        std::copy(bytes.begin(), bytes.end(), c.bytes.begin());
        c.length = static_cast<int>(bytes.size());
        // SendMessage returns only when the dialog has handled the message, so the addresses of
        // this local buffer and of the caller's descriptor may be passed. The descriptor's length
        // is independent of the byte count, which lets a test send a length that does not fit.
        brelo::SendMessage(dlg_->GetSafeHwnd(), msg, reinterpret_cast<brelo::WPARAM>(c.data()),
                           reinterpret_cast<brelo::LPARAM>(&desc));
        return c;
    }
    std::unique_ptr<CTolvaneDlg> dlg_;
};

// The format is that of the printer's call log, two upper-case digits per byte with single spaces:
// {0x40, 0x10, 0x00} gives "40 10 00".
std::string Hex(std::vector<std::uint8_t> b) {
    std::string s;
    for (auto v : b) {
        char t[4];
        std::snprintf(t, sizeof t, "%02X", v);
        s += (s.empty() ? "" : " ") + std::string(t);
    }
    return s;
}

TEST_F(Relay, WithPreemption) {
    // A row gives the message, the failure to arrange, the result expected in bytes 0 to 3,
    // whether the command reaches the library, and the boxes that must come up on the way.
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        PanelCommandDesc desc;
        std::function<void()> arrange;
        std::int32_t result;
        bool sent;
        std::vector<std::u16string> boxes;
    };
    // The first row fills bytes 3 and 4 with 0xAA and 0xBB to show that the id replaces them in
    // what is sent, while the sender's own copy keeps them. In the last row the command itself
    // succeeds, and the release error becomes the result.
    const std::vector<Case> cases = {
        {"conveyor, wait until running", {0x60, 0x16, 0x60, 0xAA, 0xBB, 0x02}, {6, true, false, 0, 0, true}, [] {}, 0,
         true, {}},
        {"the same sub-command stops it, waiting until running", {0x60, 0x16, 0x60, 0, 0, 0x02},
         {6, true, false, 0, 0, true}, [] {}, 0, true, {}},
        {"turn, wait until idle after the delay", {0x60, 0x12, 0x60, 0, 0, 0x28, 0, 0, 0, 0, 0, 0, 0, 0},
         {14, true, true, 500, 100, true}, [] {}, 0, true, {}},
        {"no wait", {0x60, 0x16, 0x60, 0, 0, 0x20}, {6, false, false, 0, 0, true}, [] {}, 0, true, {}},
        {"send fails: no such module", {0x60, 0x16, 0x65, 0, 0, 0x02}, {6, true, false, 0, 0, true}, [] {},
         static_cast<std::int32_t>(0x80000355u), true, {}},
        {"preemption refused", {0x60, 0x16, 0x60, 0, 0, 0x02}, {6, true, false, 0, 0, true},
         [] { vp().InjectResult("BreloP_RequestPreemption", kDevIo); }, kDevIo, false, {u"Get Preemption Fail"}},
        {"release refused", {0x60, 0x16, 0x60, 0, 0, 0x00}, {6, false, false, 0, 0, false},
         [] { vp().InjectResult("BreloP_ReleasePreemption", kDevIo); }, kDevIo, true, {u"Release Preemption Fail"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        vp().ClearCallLog();
        c.arrange();
        for (const auto& b : c.boxes) dialogs_.AnswerMessageBox(brelo::IDOK, b);
        const ModuleCommand got = Send(WM_PANEL_COMMAND, c.bytes, c.desc);
        EXPECT_EQ(got.GetInt32(0), c.result);
        // Only bytes 0-3 of the sender's buffer change.
        for (std::size_t i = 4; i < c.bytes.size(); ++i) EXPECT_EQ(got.bytes[i], c.bytes[i]) << i;
        const auto sends = Sends();
        ASSERT_EQ(sends.size(), c.sent ? 1u : 0u);
        // The id is read from the release call. A failed send must still release, whereas a
        // refused request has nothing to release and leaves this list empty.
        const auto granted = Calls("BreloP_ReleasePreemption");
        if (c.sent) {
            // The library received the granted id in bytes 3-4.
            ASSERT_EQ(granted.size(), 1u);
            const int id = std::stoi(granted[0], nullptr, 16);
            std::vector<std::uint8_t> expected = c.bytes;
            // The id goes in low byte first: 0x1234 would put 0x34 in byte 3 and 0x12 in byte 4.
            expected[3] = static_cast<std::uint8_t>(id & 0xFF);
            expected[4] = static_cast<std::uint8_t>(id >> 8);
            EXPECT_EQ(sends[0], Hex(expected));
            EXPECT_NE(id, 0xFFFF);
        } else {
            EXPECT_TRUE(granted.empty());
        }
        // A refused release leaves the preemption with the printer.
        EXPECT_EQ(vp().ModuleServiceOf(kDevice)->preemption.has_value(), c.boxes == std::vector<std::u16string>{u"Release Preemption Fail"});
        EXPECT_TRUE(dlg_->MonitoringRunning());
    }
}

TEST_F(Relay, RefusedInTestModeLeavingTheBuffer) {
    dlg_->CheckDlgButton(IDC_TEST_MODE, brelo::BST_CHECKED);
    dialogs_.AnswerMessageBox(brelo::IDOK, u"Turn off Test mode");
    const std::vector<std::uint8_t> bytes = {0x60, 0x16, 0x60, 0, 0, 0x02};
    const ModuleCommand got = Send(WM_PANEL_COMMAND, bytes, {6, true, false, 0, 0, true});
    // No result is written at all here, unlike every other refusal. The first four bytes are still
    // the command's own 60 16 60 00, so a sender reading them as a result would get 0x00601660.
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), got.bytes.begin()));
    EXPECT_TRUE(vp().CallLog().empty());
    // The direct relay still sends.
    const ModuleCommand direct = Send(WM_PANEL_COMMAND_DIRECT, {0x40, 0x10, 0x00}, {3, false, false, 0, 0, true});
    EXPECT_EQ(direct.GetInt32(0), 0);
    EXPECT_EQ(Sends(), (std::vector<std::string>{"40 10 00"}));
    dlg_->CheckDlgButton(IDC_TEST_MODE, brelo::BST_UNCHECKED);
}

TEST_F(Relay, RunAndIdleWaits) {
    // Met at once: the first poll already shows the running bit, no sleep.
    Send(WM_PANEL_COMMAND, {0x60, 0x12, 0x60, 0, 0, 0x18}, {6, true, false, 0, 0, false});
    // Debug lines add up from the start of the test, so this one and the idle line below are each
    // counted over all the messages sent so far.
    EXPECT_EQ(DebugCount("Run.........."), 1);
    EXPECT_EQ(DebugCount("] 0x"), 0);
    EXPECT_EQ(Calls("BreloP_GetModuleState").size(), 1u);

    // Late: the module runs for a while before it is idle.
    ASSERT_TRUE(vp().SetActionTime(kDevice, 300, 30));
    const ModuleCommand late = Send(WM_PANEL_COMMAND, {0x60, 0x12, 0x60, 0, 0, 0x18}, {6, true, true, 0, 0, false});
    EXPECT_EQ(late.GetInt32(0), 0);
    EXPECT_EQ(DebugCount("Idle.........."), 1);
    EXPECT_GE(DebugCount("] 0x12"), 1);

    // Timed out: a module that never stops running gives 1.
    ASSERT_TRUE(vp().SetModuleState(kDevice, 0x60, 0x02));
    // The limit is measured by the clock and not by the number of polls: the shortened sleeps do
    // not shorten it, so this part takes at least five real seconds.
    const std::uint64_t start = brelo::TickCount();
    const ModuleCommand out = Send(WM_PANEL_COMMAND, {0x60, 0x12, 0x60, 0, 0, 0x18}, {6, true, true, 0, 0, false});
    EXPECT_EQ(out.GetInt32(0), 1);
    EXPECT_GE(brelo::TickCount() - start, 5000u);
    EXPECT_EQ(dlg_->WaitModuleRun(0x60, 0), 1);  // no time at all: never met
}

TEST_F(Relay, Direct) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        bool waitVariant;
        std::uint32_t toggleMs;
        std::int32_t result;
        bool waited;  // the monitoring buffer was read after the send
    };
    // The order matters for the first two rows: the second waits for bit 0 to go off, which needs
    // the first to have switched it on. Arguments without a bit succeed at once with no wait. A
    // command for another class is still sent, but gives 1 without reading the monitoring buffer.
    const std::vector<Case> cases = {
        {"fan toggles bit 0 on", {0x40, 0x70, 0x01}, false, 30, 0, true},
        {"and off again", {0x40, 0x70, 0x01}, true, 30, 0, true},
        {"winder watches bit 2", {0x40, 0x70, 0x04, 0, 0, 0, 0, 0xA0, 0x0F, 0, 0}, false, 30, 0, true},
        {"argument 5 has no bit", {0x40, 0x70, 0x05}, false, 30, 0, false},
        {"argument 6 has no bit", {0x40, 0x70, 0x06}, false, 30, 0, false},
        {"head up", {0x40, 0x10, 0x00}, false, 30, 0, false},
        {"toggle that never comes", {0x40, 0x70, 0x07}, false, 5000, 1, true},
        {"another class", {0x50, 0x70, 0x01}, false, 30, 1, false},
        {"send fails", {0x40, 0x70, 0x01}, false, 30, kDevIo, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The toggle time is set for each row. With 30 ms the bit changes within the wait; with
        // 5000 ms it comes too late and the relay gives up with 1.
        ASSERT_TRUE(vp().SetActionTime(kDevice, 60, c.toggleMs));
        if (c.result == kDevIo) vp().InjectResult("BreloP_ExCmdSend", kDevIo);
        vp().ClearCallLog();
        const ModuleCommand got =
            Send(WM_PANEL_COMMAND_DIRECT, c.bytes, {static_cast<int>(c.bytes.size()), true, c.waitVariant, 0, 0, true});
        EXPECT_EQ(got.GetInt32(0), c.result);
        // The log must equal the bytes as given. This relay puts no id into the command, which
        // agrees with the check below that no preemption was asked for.
        EXPECT_EQ(Sends(), (std::vector<std::string>{Hex(c.bytes)}));
        EXPECT_EQ(!Calls("BreloP_ExGetMonitorings").empty(), c.waited);
        EXPECT_TRUE(Calls("BreloP_RequestPreemption").empty());
        EXPECT_TRUE(dlg_->MonitoringRunning());
    }
    // The toggle that never came flips later: word 1 bit 3.
    ASSERT_TRUE(vp().SetActionTime(kDevice, 60, 30));
}

TEST_F(Relay, LengthBeyondTheBufferIsRefused) {
    // Only the length in the descriptor is out of range; the buffer holds six ordinary bytes.
    // Unlike the test mode refusal, this one does write its error into the sender's first four
    // bytes, and both relays reject before any library call.
    const ModuleCommand got = Send(WM_PANEL_COMMAND, {0x60, 0x16, 0x60, 0, 0, 0x02}, {129, true, false, 0, 0, true});
    EXPECT_EQ(got.GetInt32(0), static_cast<std::int32_t>(0x80000004u));
    const ModuleCommand zero = Send(WM_PANEL_COMMAND_DIRECT, {0x40, 0x10, 0x00}, {0, false, false, 0, 0, true});
    EXPECT_EQ(zero.GetInt32(0), static_cast<std::int32_t>(0x80000004u));
    EXPECT_TRUE(vp().CallLog().empty());
}

TEST_F(Relay, WithoutADeviceEveryCallGivesMinusOne) {
    dlg_->OnBnClickedConnect();  // disconnect
    // One box is scripted for two messages: only the relay with preemption reports the missing
    // device, while the direct one just returns -1.
    dialogs_.AnswerMessageBox(brelo::IDOK, u"Get Preemption Fail");
    EXPECT_EQ(Send(WM_PANEL_COMMAND, {0x60, 0x16, 0x60, 0, 0, 0x02}, {6, true, false, 0, 0, true}).GetInt32(0), -1);
    EXPECT_EQ(Send(WM_PANEL_COMMAND_DIRECT, {0x40, 0x70, 0x01}, {3, true, false, 0, 0, true}).GetInt32(0), -1);
}

}  // namespace

namespace {

// The virtual printer's card moves with hopper lines and path ends.
class Moves : public TolvaneTest {};

TEST_F(Moves, HopperLinesAndPathEnds) {
    Configure(PrintersIni("0x20,0x40,0x70", "ModuleStatus=0x20:0x50\n"));  // hoppers 1 and 3
    CBreloCommander b(BreloCommPProfile::ServiceQuiet);
    ASSERT_TRUE(b.Load(brelo::testing::BinDir() + "/BreloCommP.so"));
    ASSERT_EQ(b.DCLOpenDevice(u"BRELO-P USB 0001", 1, 2), 0);
    struct Case {
        std::uint8_t from, line, to;
        std::int32_t result;
    };
    const std::int32_t invalid = static_cast<std::int32_t>(0x80000004u);
    const std::int32_t noCard = static_cast<std::int32_t>(0x8000000Au);
    // The rows build on each other. The third brings a card to 0x40 and the fourth sends it out,
    // so the fifth finds none. The sixth feeds a new card, which blocks the seventh and leaves
    // through 0x70 in the next two. The high digit of the line picks the hopper: 0x30 is the
    // third, and 0x20 and 0x25 both mean the unconnected second.
    const std::vector<Case> cases = {
        {0x20, 0x20, 0x40, invalid},  // hopper 2 is not connected
        {0x20, 0x25, 0x40, invalid},
        {0x20, 0x30, 0x40, 0},
        {0x40, 0x00, 0xFF, 0},         // out at the right end
        {0x40, 0x00, 0x70, noCard},
        {0xFF, 0x00, 0x40, 0},         // in at the left end
        {0xFF, 0x00, 0x40, static_cast<std::int32_t>(0x80000009u)},
        {0x40, 0x00, 0x70, 0},
        {0x70, 0x00, 0xFF, 0},
        {0x20, 0x00, 0x70, 0},         // the first connected hopper
        {0xFF, 0x00, 0xFF, invalid},
    };
    for (const auto& c : cases)
        EXPECT_EQ(b.CardMove2(c.from, c.line, c.to, std::uint8_t{0}, 0), c.result)
            << std::hex << int(c.from) << " " << int(c.line) << " " << int(c.to);
    // The two finished cards are those that went to 0xFF, in the fourth and ninth rows. The card
    // of the tenth row stays at 0x70, which the state byte below reports.
    EXPECT_EQ(vp().FinishedCards().size(), 2u);
    // The card at the output hopper shows in its state byte.
    std::uint8_t state = 0;
    ASSERT_EQ(b.GetModuleState(std::uint8_t{0x70}, &state), 0);
    EXPECT_EQ(state & 0x04, 0x04);
    std::uint64_t printer = 0;
    ASSERT_EQ(b.GetStatus(std::uint8_t{0x40}, &printer), 0);
    // Bit 25 is the printer's card bit. The last card has gone on to 0x70, so it must be clear
    // again.
    EXPECT_FALSE(printer & (1ull << 25));
    ASSERT_EQ(b.DCLCloseDevice(), 0);
}

}  // namespace

// Panels on their own, sending to a recording owner window: the bytes and
// descriptors they send, the enable states after success and failure, the
// scanner sequences, fonts by width and a few pixels of the lamps.
#include <QAbstractButton>
#include <QCoreApplication>
#include <QDialog>
#include <QKeyEvent>
#include <deque>

#include "Panels.h"
#include "TolvaneFixture.h"

using namespace tolvane;
using namespace tolvanetest;

namespace {

// The main dialog's stand-in: records every message and answers the relays
// with scripted results (0 when none is queued).
class Owner {
public:
    // The byte and descriptor fields are filled for the two relay messages only; for suspend,
    // resume or anything else they stay empty, so reading bytes[5] there would be out of range.
    struct Message {
        brelo::UINT msg;
        std::vector<std::uint8_t> bytes;
        PanelCommandDesc desc;
    };
    Owner() {
        // The handler may run for a send made by a worker as well as by the test's own thread, so
        // it takes the lock before it touches the queue or the log.
        hwnd_ = brelo::RegisterWindow([this](brelo::HWND, brelo::UINT msg, brelo::WPARAM w, brelo::LPARAM l) {
            std::lock_guard<std::mutex> lock(m_);
            Message rec{msg, {}, {}};
            if (msg == WM_PANEL_COMMAND || msg == WM_PANEL_COMMAND_DIRECT) {
                auto* buf = reinterpret_cast<std::uint8_t*>(w);
                rec.desc = *reinterpret_cast<const PanelCommandDesc*>(l);
                // The copy is made before the result is written back below. Otherwise the first
                // four recorded bytes would show the answer instead of the command that was sent.
                rec.bytes.assign(buf, buf + rec.desc.length);
                std::int32_t r = 0;
                // Each relay message takes one answer in order of arrival, even when its sender
                // ignores the result. An answer queued for a later click therefore has to be
                // queued after the earlier commands have gone out.
                if (!results_.empty()) {
                    r = results_.front();
                    results_.pop_front();
                }
                // The result goes back little-endian over the sender's first four bytes: 1 becomes
                // 01 00 00 00. This happens whatever the command's length, so even a three-byte
                // command needs a buffer of at least four bytes.
                for (int i = 0; i < 4; ++i) buf[i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(r) >> (8 * i));
            }
            log_.push_back(rec);
            return brelo::LRESULT(0);
        });
    }
    ~Owner() { brelo::UnregisterWindow(hwnd_); }
    brelo::HWND hwnd() const { return hwnd_; }
    void Answer(std::int32_t r) {
        std::lock_guard<std::mutex> lock(m_);
        results_.push_back(r);
    }
    std::vector<Message> Log() {
        std::lock_guard<std::mutex> lock(m_);
        return log_;
    }
    // The lock is taken inside Log() and must not be taken here too, as std::mutex is not
    // recursive. The filtering then works on the copy.
    std::vector<Message> Commands() {
        std::vector<Message> c;
        for (const auto& m : Log())
            if (m.msg == WM_PANEL_COMMAND || m.msg == WM_PANEL_COMMAND_DIRECT) c.push_back(m);
        return c;
    }
    // Queued answers survive this; only the record of messages is emptied, so counts start again
    // from zero.
    void Clear() {
        std::lock_guard<std::mutex> lock(m_);
        log_.clear();
    }

private:
    brelo::HWND hwnd_;
    std::mutex m_;
    std::deque<std::int32_t> results_;
    std::vector<Message> log_;
};

// Each test gets a fresh owner window and worker pool, and builds its panels as locals through
// Make. Such a panel is gone before the fixture's members are, so the owner handle and pool
// pointer it was given stay valid for its whole life.
class Panels : public TolvaneTest {
protected:
    template <class P>
    std::unique_ptr<P> Make(ModuleType address, int width = 220, int height = 735) {
        auto p = std::make_unique<P>(owner_.hwnd(), &pool_, nullptr);
        p->Create();
        p->Setup(0, 0, width, height, address, 0);
        return p;
    }
    static bool Enabled(CBackDlg& p, int id) { return p.GetDlgItem(id)->isEnabled(); }
    // The id has to name a button, as the cast result is used unchecked. QAbstractButton::click()
    // does nothing on a disabled button, so a test must first bring the panel to a state in which
    // the button is enabled.
    static void Click(CBackDlg& p, int id) { dynamic_cast<QAbstractButton*>(p.GetDlgItem(id))->click(); }
    static std::vector<bool> States(CBackDlg& p, std::initializer_list<int> ids) {
        std::vector<bool> s;
        for (int id : ids) s.push_back(Enabled(p, id));
        return s;
    }
    // The pool is declared after the owner and is therefore destroyed first, while the owner's
    // window is still registered.
    Owner owner_;
    WorkerPool pool_;
};

TEST_F(Panels, FlipperConveyor) {
    auto p = Make<CFlipperDlg>(0x61);
    using F = CFlipperDlg;
    // The three buttons show the two direction flags: with neither set both directions are enabled
    // and stop is not, and with either set it is the other way round.
    EXPECT_EQ(States(*p, {F::IDC_LEFT, F::IDC_STOP, F::IDC_RIGHT}), (std::vector<bool>{true, false, true}));
    Click(*p, F::IDC_LEFT);
    EXPECT_TRUE(p->RunningBackward());
    EXPECT_EQ(States(*p, {F::IDC_LEFT, F::IDC_STOP, F::IDC_RIGHT}), (std::vector<bool>{false, true, false}));
    // A status update leaves the direction flags alone.
    p->UpdateStatus(0, 0);
    EXPECT_TRUE(p->RunningBackward());
    Click(*p, F::IDC_STOP);
    const auto c = owner_.Commands();
    ASSERT_EQ(c.size(), 2u);
    // Start and stop send identical bytes: stop repeats the sub-command of the running direction,
    // here 0x02 for left. The panel's address 0x61 is in byte 2 while byte 0 stays 0x60. Bytes 3
    // and 4 go out as zero because the relay puts the preemption id there.
    for (const auto& m : c) {
        EXPECT_EQ(m.msg, WM_PANEL_COMMAND);
        EXPECT_EQ(m.bytes, (std::vector<std::uint8_t>{0x60, 0x16, 0x61, 0, 0, 0x02}));
        EXPECT_TRUE(m.desc.wait && !m.desc.waitVariant && m.desc.suspendPanels);
    }
    EXPECT_EQ(States(*p, {F::IDC_LEFT, F::IDC_STOP, F::IDC_RIGHT}), (std::vector<bool>{true, false, true}));

    // A failing ▶: the message, both flags clear, the directions stay enabled.
    owner_.Answer(1);
    // The answer has to be queued before the click, because the box comes up while click() is
    // still running.
    dialogs_.AnswerMessageBox(brelo::IDOK, u"Device Operation Failed");
    Click(*p, F::IDC_RIGHT);
    EXPECT_FALSE(p->RunningForward() || p->RunningBackward());
    EXPECT_EQ(States(*p, {F::IDC_LEFT, F::IDC_STOP, F::IDC_RIGHT}), (std::vector<bool>{true, false, true}));

    // Suspended: the conveyor row is disabled, and comes back by the flags.
    Click(*p, F::IDC_RIGHT);
    p->EnableControls(false);
    EXPECT_EQ(States(*p, {F::IDC_LEFT, F::IDC_STOP, F::IDC_RIGHT, F::IDC_UP}), (std::vector<bool>(4, false)));
    // The second right click found no queued answer and got 0, so the forward flag is set.
    // Resuming derives the row from that flag, which leaves stop as the one enabled button instead
    // of the idle pattern.
    p->EnableControls(true);
    EXPECT_EQ(States(*p, {F::IDC_LEFT, F::IDC_STOP, F::IDC_RIGHT}), (std::vector<bool>{false, true, false}));
}

TEST_F(Panels, FlipperTurnsIgnoreTheirResult) {
    auto p = Make<CFlipperDlg>(0x60);
    // The vertical turn takes this failure and the horizontal one gets the default 0. No message
    // box is scripted, and the second turn must go out all the same.
    owner_.Answer(1);
    Click(*p, CFlipperDlg::IDC_VERTICAL);
    Click(*p, CFlipperDlg::IDC_HORIZONTAL);
    const auto c = owner_.Commands();
    ASSERT_EQ(c.size(), 2u);
    EXPECT_EQ(c[0].bytes[5], 0x28);
    EXPECT_EQ(c[1].bytes[5], 0x18);
    EXPECT_EQ(c[0].desc.delayBeforeWait, 500);
}

TEST_F(Panels, FlipperScannerSequences) {
    auto p = Make<CFlipperDlg>(0x60);
    using F = CFlipperDlg;
    // No scanner: ▼ disabled, the caption says so; ▲ asks first, No sends nothing.
    p->UpdateStatus(0, 1u << 21 | 1u << 12);
    // Bit 12 makes the difference: bit 21 alone, used further down, counts as a fitted scanner.
    EXPECT_FALSE(p->ScannerIsFitted());
    EXPECT_FALSE(Enabled(*p, F::IDC_DOWN));
    EXPECT_EQ(p->GetDlgItemText(F::IDC_SCANNER_BOX), "MOVE ERROR");
    dialogs_.AnswerMessageBox(brelo::IDNO, u"Do you have an error card tray?");
    Click(*p, F::IDC_UP);
    // The sequence runs on the pool, so the log is read only after draining. An empty log then
    // means that nothing was sent, not that nothing has been sent yet.
    pool_.Drain();
    EXPECT_TRUE(owner_.Log().empty());

    // Yes: three steps for the error card tray, framed by 1036 and 1035.
    dialogs_.AnswerMessageBox(brelo::IDYES, u"Do you have an error card tray?");
    Click(*p, F::IDC_UP);
    pool_.Drain();
    auto log = owner_.Log();
    // Five messages are the suspend, three commands and the resume. Index 2 is therefore the
    // second of the three steps, the one that carries 150 in byte 6.
    ASSERT_EQ(log.size(), 5u);
    EXPECT_EQ(log.front().msg, WM_PANELS_SUSPEND);
    EXPECT_EQ(log.back().msg, WM_PANELS_RESUME);
    EXPECT_EQ(log[2].bytes[5], 0x4A);
    EXPECT_EQ(log[2].bytes[6], 150);

    // Fitted: two steps; the first failing stops the sequence, one message.
    p->UpdateStatus(0, 1u << 21);
    EXPECT_TRUE(p->ScannerIsFitted());
    EXPECT_TRUE(Enabled(*p, F::IDC_DOWN));
    EXPECT_EQ(p->GetDlgItemText(F::IDC_SCANNER_BOX), "MOVE SCANNER");
    owner_.Clear();
    owner_.Answer(1);
    dialogs_.AnswerMessageBox(brelo::IDOK, u"Device Operation Failed");
    Click(*p, F::IDC_UP);
    pool_.Drain();
    log = owner_.Log();
    // Suspend, the failed first step and resume make three; a second step would have made four.
    // The resume must follow a failure too, or the panels would stay suspended.
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[2].msg, WM_PANELS_RESUME);

    // ▼ reports nothing even when it fails; the worker outlives the panel.
    owner_.Clear();
    owner_.Answer(1);
    Click(*p, F::IDC_DOWN);
    // The panel is destroyed right after the click, possibly while its sequence is still running.
    // The sequence must therefore not depend on the panel, and must still send its resume:
    // suspend, one failed step and resume are the three messages expected.
    p.reset();
    pool_.Drain();
    EXPECT_EQ(owner_.Log().size(), 3u);
}

TEST_F(Panels, LaminatorPanWinderAndConveyor) {
    auto p = Make<CLaminatorDlg>(0x50);
    using L = CLaminatorDlg;
    // One button both starts and stops the pan. The second click finds it running and asks for the
    // opposite wait, after which the caption is back at the start symbol.
    Click(*p, L::IDC_PAN);
    Click(*p, L::IDC_PAN);
    auto c = owner_.Commands();
    ASSERT_EQ(c.size(), 2u);
    EXPECT_FALSE(c[0].desc.waitVariant);  // waits until running
    EXPECT_TRUE(c[1].desc.waitVariant);   // then until idle
    EXPECT_EQ(p->GetDlgItemText(L::IDC_PAN), QString::fromUtf16(u"\u25B6"));
    owner_.Answer(1);
    dialogs_.AnswerMessageBox(brelo::IDOK, u"Pan Operation Failed");
    Click(*p, L::IDC_PAN);
    // A failed start must leave the flag clear; otherwise the next click would be taken for a
    // stop.
    EXPECT_FALSE(p->PanRunning());

    owner_.Clear();
    Click(*p, L::IDC_WINDER_LEFT);
    EXPECT_EQ(States(*p, {L::IDC_WINDER_LEFT, L::IDC_WINDER_STOP}), (std::vector<bool>{false, true}));
    Click(*p, L::IDC_WINDER_STOP);
    EXPECT_EQ(States(*p, {L::IDC_WINDER_LEFT, L::IDC_WINDER_STOP}), (std::vector<bool>{true, false}));
    c = owner_.Commands();
    ASSERT_EQ(c.size(), 2u);
    // The winder stop repeats the start command byte for byte, so the button states are what tells
    // the two clicks apart here.
    EXPECT_EQ(c[0].bytes, c[1].bytes);
    EXPECT_EQ(c[0].bytes[5], 0x40);

    owner_.Answer(1);
    dialogs_.AnswerMessageBox(brelo::IDOK, u"Device Operation Failed");
    Click(*p, L::IDC_LEFT);
    // After the failure the row looks idle, which is what lets the next click on the same
    // direction go through. That click gets the default 0 and starts the conveyor.
    EXPECT_EQ(States(*p, {L::IDC_LEFT, L::IDC_STOP, L::IDC_RIGHT}), (std::vector<bool>{true, false, true}));
    Click(*p, L::IDC_LEFT);
    Click(*p, L::IDC_STOP);
    c = owner_.Commands();
    EXPECT_EQ(c.back().bytes[5], 0x08);  // stop resends the running direction
    EXPECT_FALSE(p->RunningBackward());

    // Head commands do not look at their result.
    owner_.Answer(1);
    Click(*p, L::IDC_HEAD_UP);
    EXPECT_FALSE(owner_.Commands().back().desc.wait);
    EXPECT_FALSE(p->GetDlgItem(L::IDC_WINDER_RIGHT)->isVisible());
}

TEST_F(Panels, PrinterMotors) {
    auto p = Make<CPrintDlg>(0x40);
    using P = CPrintDlg;
    Click(*p, P::IDC_RIGHT);
    EXPECT_EQ(States(*p, {P::IDC_LEFT, P::IDC_STOP, P::IDC_RIGHT}), (std::vector<bool>{false, true, false}));
    Click(*p, P::IDC_STOP);
    auto c = owner_.Commands();
    ASSERT_EQ(c.size(), 2u);
    // The printer panel uses the direct relay, which adds no preemption id, so the bytes recorded
    // here are the ones the library would get.
    EXPECT_EQ(c[0].msg, WM_PANEL_COMMAND_DIRECT);
    EXPECT_EQ(c[0].bytes, c[1].bytes);
    EXPECT_EQ(c[0].bytes.size(), 23u);
    // With equal bytes for start and stop, waitVariant alone tells the relay which change to wait
    // for: false for the bit coming on, true for it going off.
    EXPECT_FALSE(c[0].desc.waitVariant);
    EXPECT_TRUE(c[1].desc.waitVariant);

    // A failed winder command leaves the directions enabled.
    owner_.Answer(1);
    dialogs_.AnswerMessageBox(brelo::IDOK, u"Device Operation Failed");
    Click(*p, P::IDC_WINDER_LEFT);
    EXPECT_EQ(States(*p, {P::IDC_WINDER_LEFT, P::IDC_WINDER_STOP, P::IDC_WINDER_RIGHT}),
              (std::vector<bool>{true, false, true}));

    // Suspended and resumed: motor buttons by the running flags.
    Click(*p, P::IDC_WINDER_RIGHT);
    // At this point the winder runs to the right and the conveyor is idle, so the two motor rows
    // must come back differently: winder stop enabled, conveyor stop disabled.
    p->EnableControls(false);
    for (int id : {P::IDC_FAN, P::IDC_HEAD_UP, P::IDC_HEAD_DOWN, P::IDC_WINDER_LEFT, P::IDC_WINDER_STOP,
                   P::IDC_WINDER_RIGHT, P::IDC_LEFT, P::IDC_STOP, P::IDC_RIGHT})
        EXPECT_FALSE(Enabled(*p, id)) << id;
    p->EnableControls(true);
    EXPECT_EQ(States(*p, {P::IDC_WINDER_LEFT, P::IDC_WINDER_STOP, P::IDC_LEFT, P::IDC_STOP}),
              (std::vector<bool>{false, true, true, false}));

    // Fan and head: three bytes each, results not looked at.
    owner_.Clear();
    // The fan command takes this failure and the head command gets 0. Neither has a box scripted
    // for it.
    owner_.Answer(1);
    Click(*p, P::IDC_FAN);
    Click(*p, P::IDC_HEAD_UP);
    c = owner_.Commands();
    EXPECT_EQ(c[0].bytes, (std::vector<std::uint8_t>{0x40, 0x70, 0x01}));
    EXPECT_EQ(c[1].bytes, (std::vector<std::uint8_t>{0x40, 0x10, 0x00}));
}

TEST_F(Panels, PrinterStatusLinesAndValues) {
    auto p = Make<CPrintDlg>(0x40);
    // Byte 0 is 0xE0, so bits 5 to 7 are set and the last three of the eight lamps are lit, lamp 0
    // standing for bit 0. The 100 at byte 8 comes back as ValueB, and the 200 at byte 10 as the
    // text of IDC_G.
    std::uint8_t buf[128] = {0xE0, 0, 0, 0, 0, 0, 0, 0, 100, 0, 200, 0};
    p->UpdatePrinterStatus(buf, 128, 0, 1ull << 25, 0x1920, 42);
    EXPECT_EQ(p->Lines()[1].text, "RIBBON TYPE : [YMC.K.O]");
    EXPECT_EQ(p->Lines()[2].text, "remain : 42");
    EXPECT_EQ(p->Lines().back().text, "detect a card");
    EXPECT_EQ(p->ValueB(), 100u);
    EXPECT_EQ(p->GetDlgItemText(CPrintDlg::IDC_G), "200");
    EXPECT_EQ(p->Lamps(), (std::vector<bool>{false, false, false, false, false, true, true, true}));
}

TEST_F(Panels, FontsByWidth) {
    // Widths 277 and 276 lie on either side of a step: the label font falls from 13 to 10 pixels
    // while the value font stays at 13. The two sizes therefore change at different widths and
    // need separate checks.
    for (auto [w, label, value] : {std::tuple{277, 13, 13}, std::tuple{276, 10, 13}, std::tuple{184, 8, 10},
                                   std::tuple{158, 7, 5}}) {
        auto p = Make<CPrintDlg>(0x40, w);
        EXPECT_EQ(p->LabelFontPixels(), label) << w;
        EXPECT_EQ(p->ValueFontPixels(), value) << w;
        EXPECT_EQ(p->GetDlgItem(1019)->font().pixelSize(), label);
    }
}

TEST_F(Panels, LampsLitAndDarkInThePixels) {
    const QColor on = kLampOn, off = kLampOff;
    // Only exact colour matches count. Blended edge pixels are left out, so the tests ask for a
    // minimum number of lit pixels, or for none, and not for an exact area.
    const auto count = [](const QImage& img, const QColor& c) {
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (img.pixelColor(x, y) == c) ++n;
        return n;
    };
    auto input = Make<CInputDlg>(0x10);
    input->UpdateStatus(0, 0);
    QImage dark = input->Render();
    EXPECT_EQ(count(dark, on), 0);
    EXPECT_GT(count(dark, off), 100);
    // The mask covers bits 25 to 31. With all of them set, a single pixel in the dark colour would
    // mean that a lamp was missed.
    input->UpdateStatus(0, 0xFE000000u);  // every lamp bit
    QImage lit = input->Render();
    EXPECT_GT(count(lit, on), 100);
    EXPECT_EQ(count(lit, off), 0);
    EXPECT_EQ(lit.size(), QSize(220, 735));
    // The status text is in the area: its first line is drawn in black.
    bool black = false;
    // Only the top 20 rows of the area are searched, enough for a first line, and both loops end
    // at the first black pixel.
    const QRect fill = input->FillRect();
    for (int y = fill.top(); y < fill.top() + 20 && !black; ++y)
        for (int x = fill.left(); x < fill.right() && !black; ++x) black = lit.pixelColor(x, y) == QColor(0, 0, 0);
    EXPECT_TRUE(black);

    // Stacker with word 0: exactly the two inverted lamps lit.
    auto stacker = Make<CStackerDlg>(0x70);
    stacker->UpdateStatus(0, 0);
    EXPECT_GT(count(stacker->Render(), on), 20);
    // Bits 26 and 28 light their lamps when clear. Setting just these two and leaving the rest at
    // zero must therefore turn every lamp dark.
    stacker->UpdateStatus(0, (1u << 26) | (1u << 28));
    EXPECT_EQ(count(stacker->Render(), on), 0);
}

TEST_F(Panels, EnterAndEscapeDoNotClosePanels) {
    auto p = Make<CInputDlg>(0x10);
    // A widget that was never shown is not visible either, so without this the final check would
    // say nothing about the keys.
    p->widget()->show();
    for (int key : {Qt::Key_Escape, Qt::Key_Return}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        // sendEvent delivers before it returns, so the visibility can be checked without running
        // the event loop. By default QDialog would reject on Escape and hide itself.
        QCoreApplication::sendEvent(p->widget(), &press);
    }
    EXPECT_TRUE(p->widget()->isVisible());
}

}  // namespace

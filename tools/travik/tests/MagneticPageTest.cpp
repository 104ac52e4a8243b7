// The magnetic page against the virtual printer.
#include <QPushButton>

#include "TravikFixture.h"
#include "printlib/BreloTypes.h"

using namespace travik;
using namespace travik::test;
using brelo::vprinter::Model;

// Calls the magnetic page's commands directly and checks the printer calls they make, the texts
// shown and the boxes raised. Data goes out through OnSetData, which loads the ticked tracks into
// the printer's buffer, and OnMagWrite, which puts them on the stripe; it comes back through
// OnMagRead, OnFetchData and OnGetData, which fills the read boxes. OnAuto(true) and OnAuto(false)
// do these two halves with retries. A card has to be in the chosen module first, and m_nLastResult
// carries the result between commands and tests' checks.
class MagneticPageTest : public TravikTest {
protected:
    QComboBox* C(int id) { return Mag().Item<QComboBox>(id); }
    void Tick(int id, bool on) { Mag().CheckDlgButton(id, on ? brelo::BST_CHECKED : brelo::BST_UNCHECKED); }
    // Sets all four write boxes: listed tracks are ticked, the others cleared, so nothing is left
    // from an earlier case. Tracks count from 0, and 3 is JIS.
    void TickWrite(std::initializer_list<int> tracks) {
        for (int t = 0; t < 4; ++t) Tick(kMagTracks[t].writeBox, std::find(tracks.begin(), tracks.end(), t) != tracks.end());
    }
    // Connects and brings a card into the printer's encoder.
    void CardInEncoder() {
        Connected();
        ASSERT_EQ(dlg_->Commander().CardMove2(std::uint8_t{0x10}, std::uint8_t{0}, std::uint8_t{0x40}, std::uint8_t{0},
                                              std::int32_t{0}),
                  0);
        // Forgets the calls made by connecting and by this move, so the tests count just their own
        // commands.
        vp().ClearCallLog();
    }
    QString Read(int t) { return Mag().GetDlgItemText(kMagTracks[t].readData); }
    QString Written(int t) { return Mag().GetDlgItemText(kMagTracks[t].writeData); }
};

TEST_F(MagneticPageTest, ModuleList) {
    Connected();
    EXPECT_EQ(Entries(C(IDC_MAG_MODULE)), (std::vector<std::string>{"Int-Enc [40]=40", "Laser [62]=62"}));
    EXPECT_EQ(Mag().GetSelectedModule(), 0x40);
    EXPECT_TRUE(Mag().GetDlgItem(IDC_MAG_WRITE)->isEnabled());
    EXPECT_TRUE(Mag().GetDlgItem(kMagTracks[3].readLength)->isEnabled());
    EXPECT_TRUE(Mag().GetDlgItem(kMagTracks[3].readBox)->isEnabled());
    EXPECT_TRUE(Mag().GetDlgItem(kMagTracks[3].writeBox)->isEnabled());

    // No printer module with an encoder, no laser unit: nothing to work on.
    BreloPModuleList list{};
    list.count = 3;
    list.modules[0] = 0x10, list.modules[1] = 0x41, list.modules[2] = 0x60;
    // The page is given a list directly, without a new connection. With no usable module, the
    // selection falls back to 0xFF.
    Mag().SetDeviceInfo(list);
    EXPECT_EQ(C(IDC_MAG_MODULE)->count(), 0);
    EXPECT_EQ(Mag().GetSelectedModule(), 0xFF);
    for (int id : std::initializer_list<int>{IDC_MAG_SET_COERCIVITY, IDC_MAG_COERCIVITY, IDC_MAG_READ, IDC_MAG_FETCH, IDC_MAG_GET_DATA,
                   IDC_MAG_SET_DATA, IDC_MAG_WRITE, IDC_MAG_MODE, IDC_MAG_FORMAT, kMagTracks[0].readBox,
                   kMagTracks[2].writeData, kMagTracks[3].writeLength})
        EXPECT_FALSE(Mag().GetDlgItem(id)->isEnabled()) << id;
    // These controls do not depend on a selected module, so they stay enabled, and the move below
    // can still be pressed.
    for (int id : {IDC_MAG_MOVE, IDC_MAG_RANDOM_FILL, IDC_MAG_AUTO_READ, IDC_MAG_AUTO_WRITE})
        EXPECT_TRUE(Mag().GetDlgItem(id)->isEnabled()) << id;
    vp().ClearCallLog();
    Mag().OnMoveToMagPosition();
    // The command does not hold back the 0xFF: it goes to the printer, whose refusal is then shown
    // in the box.
    EXPECT_EQ(ArgsOf("BreloP_CardMovePosition"), (std::vector<std::string>{"0xFF, 1"}));
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Move Position : Failed - error : 0x8000000A"}));
}

TEST_F(MagneticPageTest, CoercivityRangeAndTheBatchNote) {
    Connected();
    struct Case {
        int index;
        const char* sent;
    };
    // Entries 0 to 2 have fixed values; entry 3 sends the user's value, which is 800 until another
    // one is accepted.
    for (const Case& c : {Case{0, "0x40, 0, 200"}, Case{1, "0x40, 0, 600"}, Case{2, "0x40, 0, 800"},
                          Case{3, "0x40, 0, 800"}}) {
        C(IDC_MAG_COERCIVITY)->setCurrentIndex(c.index);
        vp().ClearCallLog();
        Mag().OnSetCoercivity();
        EXPECT_EQ(ArgsOf("BreloP_SetEncConfig"), (std::vector<std::string>{c.sent})) << c.index;
    }
    // The user's value: out of range stays out, inside becomes "User".
    C(IDC_MAG_COERCIVITY)->setCurrentIndex(3);
    Mag().UpdateControls();
    EXPECT_TRUE(Mag().GetDlgItem(IDC_MAG_USER_CURRENT)->isEnabled());
    // Leaving the edit checks the range. An empty text is refused like a number outside it, and
    // 801 is the first value above the upper limit.
    for (const char* bad : {"100", "", "801"}) {
        Mag().SetDlgItemText(IDC_MAG_USER_CURRENT, bad);
        Mag().OnUserCurrentLeft();
    }
    EXPECT_EQ(BoxTexts(), std::vector<std::string>(3, "User Current is out of range. (150 ~ 800)"));
    Mag().SetDlgItemText(IDC_MAG_USER_CURRENT, "450");
    // The value is taken over when the edit loses the focus, so setting the text alone would not
    // be enough.
    Mag().OnUserCurrentLeft();
    vp().ClearCallLog();
    Mag().OnSetCoercivity();
    EXPECT_EQ(ArgsOf("BreloP_SetEncConfig"), (std::vector<std::string>{"0x40, 0, 450"}));

    // Nothing selected: -1, refused with a box, or clamped in a batch run.
    ClearBoxes();
    vp().ClearCallLog();
    // With no entry selected the value is -1. Outside a batch this is refused and the printer is
    // not called.
    C(IDC_MAG_COERCIVITY)->setCurrentIndex(-1);
    Mag().OnSetCoercivity();
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Value is out of range (150 ~ 800)"}));
    EXPECT_TRUE(CallsOf("BreloP_SetEncConfig").empty());
    // In a batch run the value is moved to the nearest limit, -1 to 150, and the change is noted
    // in the log, so the run is not held up by a box.
    Mag().m_bBatch = 1;
    Mag().OnSetCoercivity();
    EXPECT_EQ(ArgsOf("BreloP_SetEncConfig"), (std::vector<std::string>{"0x40, 0, 150"}));
    EXPECT_EQ(Log(), "  * user co-er (-1) is out of range. automatically modified (to 150)\n");
    C(IDC_MAG_COERCIVITY)->setCurrentIndex(1);
    Mag().OnSetCoercivity();
    EXPECT_EQ(Log(), "  * user co-er (-1) is out of range. automatically modified (to 150)\n");  // no note
    vp().InjectResult("BreloP_SetEncConfig", BL_F_SETENCCONFIG);
    Mag().OnSetCoercivity();
    // The earlier range box is still in the list, so the last entry is the one to compare. The
    // batch flag is still set, which shows that it does not silence a failure reported by the
    // printer.
    EXPECT_EQ(BoxTexts().back(), "Set Coercivity : Failed - error : 0x80000353");
}

TEST_F(MagneticPageTest, WriteOrderAndModeByte) {
    CardInEncoder();
    Mag().OnRandomFill();
    struct Case {
        std::initializer_list<int> tracks;
        int order;
        std::vector<std::string> writes;
    };
    // Bit t of the mask stands for track t. With order 1 track 2 is written by itself after the
    // others: tracks 1 to 3, mask 0x07, become 0x05 and then 0x02. A part without tracks makes no
    // call, so tracks 1 and 3 give 0x05 alone. With order 0 they go out together as 0x07.
    const Case cases[] = {
        {{0, 1, 2}, 1, {"0x40, 0x05, 0x00", "0x40, 0x02, 0x00"}},
        {{1}, 1, {"0x40, 0x02, 0x00"}},
        {{3}, 1, {"0x40, 0x08, 0x00"}},
        {{0, 2}, 1, {"0x40, 0x05, 0x00"}},
        {{0, 1, 2}, 0, {"0x40, 0x07, 0x00"}},
        {{}, 0, {}},
    };
    for (const Case& c : cases) {
        TickWrite(c.tracks);
        C(IDC_MAG_ORDER)->setCurrentIndex(c.order);
        vp().ClearCallLog();
        // Cleared so that the check below sees this case's result; with no track ticked, no
        // command sets it again.
        Mag().m_nLastResult = 0;
        Mag().OnSetData();
        Mag().OnMagWrite();
        EXPECT_EQ(ArgsOf("BreloP_WriteEncoder"), c.writes);
        EXPECT_EQ(Mag().m_nLastResult, 0);
        if (c.writes.empty()) {
            EXPECT_TRUE(Calls().empty());
        }
    }
    TickWrite({0});
    C(IDC_MAG_MODE)->setCurrentIndex(1);
    C(IDC_MAG_FORMAT)->setCurrentIndex(1);
    vp().ClearCallLog();
    Mag().OnMagWrite();
    // The second entries of mode and format together give 0xC0 in the last byte, which is 0x00
    // with the choices used above.
    EXPECT_EQ(ArgsOf("BreloP_WriteEncoder"), (std::vector<std::string>{"0x40, 0x01, 0xC0"}));
    // A failure names the tracks written.
    TickWrite({0, 1, 2});
    C(IDC_MAG_ORDER)->setCurrentIndex(0);
    vp().InjectResult("BreloP_WriteEncoder", BL_F_MAGRW);
    Mag().OnMagWrite();
    C(IDC_MAG_ORDER)->setCurrentIndex(1);
    // The write of tracks 1 and 3 passes and the second write fails, so the message names Track 2
    // alone and not everything ticked.
    vp().InjectResult("BreloP_WriteEncoder", BL_F_MAGRW, 1, 1);
    Mag().OnMagWrite();
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Mag. Write Track 1, Track 2, Track 3 : Failed - error : 0x80000018",
                                                    "Mag. Write Track 2 : Failed - error : 0x80000018"}));
}

TEST_F(MagneticPageTest, TrackBoxesJisExcludesIso) {
    Connected();
    // A real click runs the page's own handling of the boxes. Ticking JIS clears the three ISO
    // boxes, which leaves 0x08; ticking track 2 then clears JIS, and tracks 1 and 3 do not come
    // back, which leaves 0x02.
    Mag().Item<QAbstractButton>(kMagTracks[3].readBox)->click();
    EXPECT_EQ(Mag().ReadMask(), 0x08);
    Mag().Item<QAbstractButton>(kMagTracks[1].readBox)->click();
    EXPECT_EQ(Mag().ReadMask(), 0x02);
    Mag().Item<QAbstractButton>(kMagTracks[3].writeBox)->click();
    EXPECT_EQ(Mag().WriteMask(), 0x08);
    EXPECT_EQ(Mag().ReadMask(), 0x02);  // the other side is left alone
    // The length field follows the text by itself; no command is needed.
    Mag().SetDlgItemText(kMagTracks[2].writeData, "12345");
    EXPECT_EQ(Mag().GetDlgItemText(kMagTracks[2].writeLength), "5");
}

TEST_F(MagneticPageTest, PlainAndEncryptedRoundTrips) {
    CardInEncoder();
    Mag().OnRandomFill();
    // Random data fills each ticked track to its limit, so the round trip covers the longest text.
    for (int t = 0; t < 3; ++t) EXPECT_EQ(Written(t).size(), kMagTracks[t].limit);
    EXPECT_EQ(Written(3), "");  // JIS is not ticked
    Mag().OnAuto(true);
    Mag().OnAuto(false);
    EXPECT_EQ(Mag().m_nLastResult, 0);
    for (int t = 0; t < 3; ++t) EXPECT_EQ(Read(t), Written(t)) << t;
    EXPECT_EQ(Mag().GetDlgItemText(kMagTracks[0].readLength), "76");
    EXPECT_FALSE(Mag().m_bWriteRetried);
    EXPECT_FALSE(Mag().m_bReadRetried);

    // Encrypted with a key: the same key reads the text back, another not.
    Mag().Item<QAbstractButton>(IDC_MAG_ENCRYPTED)->click();
    EXPECT_TRUE(Mag().GetDlgItem(IDC_MAG_KEY)->isEnabled());
    Mag().SetDlgItemText(IDC_MAG_KEY, "Secret");
    Mag().OnAuto(true);
    Mag().OnAuto(false);
    for (int t = 0; t < 3; ++t) EXPECT_EQ(Read(t), Written(t)) << t;
    const auto sets = ArgsOf("BreloP_SetCryptoEncBuffer");
    ASSERT_EQ(sets.size(), 3u);
    // The key goes out as bytes, S as 53 to t as 74, and the rest of the block is filled with
    // zeros.
    EXPECT_NE(sets[0].find("key 53 65 63 72 65 74 00"), std::string::npos) << sets[0];
    Mag().SetDlgItemText(IDC_MAG_KEY, "Other");
    // The card is not read again: the data already fetched is decoded with another key. That is no
    // error for the printer, so the result stays 0 and just the text differs.
    Mag().OnGetData();
    EXPECT_EQ(Mag().m_nLastResult, 0);
    EXPECT_NE(Read(0), Written(0));
    // Plain reads of encrypted tracks do not give the text either.
    Mag().Item<QAbstractButton>(IDC_MAG_ENCRYPTED)->click();
    Mag().OnGetData();
    EXPECT_NE(Read(1), Written(1));
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(MagneticPageTest, LaserUnitPositions) {
    Connected();
    ASSERT_EQ(dlg_->Commander().CardMove2(std::uint8_t{0x10}, std::uint8_t{0}, std::uint8_t{0x62}, std::uint8_t{0},
                                          std::int32_t{0}),
              0);
    CTravikDlg::SelectComboItem(C(IDC_MAG_MODULE), 0x62);
    vp().ClearCallLog();
    Mag().OnRandomFill();
    Mag().OnSetData();
    Mag().OnMagWrite();
    Mag().OnMagRead();
    Mag().OnFetchData();
    Mag().OnGetData();
    EXPECT_EQ(Mag().m_nLastResult, 0);
    // The laser unit needs the card at a position of its own for each command: 1 before the write,
    // 6 before the read. The page makes these moves itself.
    EXPECT_EQ(ArgsOf("BreloP_CardMovePosition"), (std::vector<std::string>{"0x62, 1", "0x62, 6"}));
    EXPECT_EQ(ArgsOf("BreloP_ReadEncoder"), (std::vector<std::string>{"0x62, 0x07, 0x40"}));
    for (int t = 0; t < 3; ++t) EXPECT_EQ(Read(t), Written(t));
    // A failed move to the read position makes no read.
    vp().InjectResult("BreloP_CardMovePosition", BL_F_MOVEPOSITION);
    Mag().OnMagRead();
    // Still the one read made before. The box names the read command but shows the code of the
    // failed move.
    EXPECT_EQ(CallsOf("BreloP_ReadEncoder").size(), 1u);
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Mag. Read : Failed - error : 0x80000352"}));
}

TEST_F(MagneticPageTest, AutoRetries) {
    CardInEncoder();
    // Limit 0: one attempt, no retry.
    Mag().SetDlgItemText(IDC_MAG_RETRY_LIMIT, "0");
    vp().InjectResult("BreloP_ReadEncoder", BL_F_MAGRW);
    Mag().OnAuto(false);
    EXPECT_EQ(CallsOf("BreloP_ReadEncoder").size(), 1u);
    EXPECT_FALSE(Mag().m_bReadRetried);
    EXPECT_EQ(Mag().m_nLastResult, BL_F_MAGRW);
    // The read reports its own failure first, then the automatic run shows its collected report,
    // so one failed attempt gives two boxes.
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Mag. Read : Failed - error : 0x80000018", "[ERROR] 0x80000018\n"}));

    // Limit 2, failing every time: three attempts, counter 1, 2, then 0.
    ClearBoxes();
    vp().ClearCallLog();
    std::vector<QString> counter;
    // textChanged fires just on a change, so the list holds the values the counter went through,
    // including the return to 0 that the final text alone would not show.
    QObject::connect(Mag().Item<QLineEdit>(IDC_MAG_RETRY_COUNT), &QLineEdit::textChanged,
                     [&](const QString& t) { counter.push_back(t); });
    Mag().SetDlgItemText(IDC_MAG_RETRY_LIMIT, "2");
    Mag().m_bPrompt = 0;
    // Three failures cover the first attempt and both retries allowed by the limit of 2.
    vp().InjectResult("BreloP_WriteEncoder", BL_F_MAGRW, 3);
    Mag().OnAuto(true);
    EXPECT_EQ(CallsOf("BreloP_WriteEncoder").size(), 3u);
    // Each attempt starts again with loading the data: 3 attempts with 3 tracks make 9 loads.
    EXPECT_EQ(CallsOf("BreloP_SetEncBuffer").size(), 9u);
    EXPECT_TRUE(Mag().m_bWriteRetried);
    EXPECT_EQ(counter, (std::vector<QString>{"1", "2", "0"}));
    EXPECT_TRUE(Boxes().empty());  // prompting off: the report is dropped
    EXPECT_TRUE(Mag().m_strMessage.isEmpty());

    // One failure, then success: retried, the result is 0.
    vp().InjectResult("BreloP_FetchEncoder", BL_F_MAGRW);
    Mag().OnAuto(false);
    EXPECT_TRUE(Mag().m_bReadRetried);
    EXPECT_EQ(Mag().m_nLastResult, 0);
}

TEST_F(MagneticPageTest, KeyTextModes) {
    Connected();
    Mag().Item<QAbstractButton>(IDC_MAG_ENCRYPTED)->click();
    Mag().SetDlgItemText(IDC_MAG_KEY, "AB");
    // The click converts the text already entered, so the key itself stays the same: A is 41 and B
    // is 42.
    Mag().Item<QAbstractButton>(IDC_MAG_HEX_KEY)->click();
    EXPECT_EQ(Mag().GetDlgItemText(IDC_MAG_KEY), "41 42");
    EXPECT_TRUE(Mag().GetDlgItem(IDC_MAG_KEY_PREVIEW)->isVisibleTo(Mag().widget()));
    // The key is a secret: the edit echoes no character, the preview tells
    // only how many characters the key has.
    EXPECT_EQ(Mag().Item<QLineEdit>(IDC_MAG_KEY)->echoMode(), QLineEdit::Password);
    EXPECT_EQ(Mag().GetDlgItemText(IDC_MAG_KEY_PREVIEW), "**");
    // 16 bytes of two digits with 15 blanks between them make 47 characters; in plain mode the
    // limit is 16.
    EXPECT_EQ(Mag().Item<QLineEdit>(IDC_MAG_KEY)->maxLength(), 47);
    // Two whole bytes and a lone digit: the preview counts the two bytes, while the edit keeps the
    // text as typed until it loses the focus.
    Mag().SetDlgItemText(IDC_MAG_KEY, "4a 4b4");
    EXPECT_EQ(Mag().GetDlgItemText(IDC_MAG_KEY_PREVIEW), "**");
    Mag().SetDlgItemText(IDC_MAG_KEY, "4a 4b 4C");
    EXPECT_EQ(Mag().GetDlgItemText(IDC_MAG_KEY_PREVIEW), "***");
    Mag().SetDlgItemText(IDC_MAG_KEY, "4a 4b4");
    Mag().OnKeyLeft();
    EXPECT_EQ(Mag().GetDlgItemText(IDC_MAG_KEY), "4A 4B");
    // The key is built from the normalised text, so its first byte is 0x4A, which is J after the
    // switch back to plain text.
    EXPECT_EQ(Mag().Key()[0], 0x4A);
    Mag().Item<QAbstractButton>(IDC_MAG_HEX_KEY)->click();
    EXPECT_EQ(Mag().GetDlgItemText(IDC_MAG_KEY), "JK");
    EXPECT_EQ(Mag().Item<QLineEdit>(IDC_MAG_KEY)->maxLength(), 16);
    EXPECT_EQ(Mag().Item<QLineEdit>(IDC_MAG_KEY)->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(Mag().GetDlgItem(IDC_MAG_KEY_PREVIEW)->isVisibleTo(Mag().widget()));
}

TEST_F(MagneticPageTest, FailureTexts) {
    CardInEncoder();
    Mag().OnRandomFill();
    struct Case {
        const char* entry;
        int skip;
        void (CSubDlgMagnetic::*command)();
        const char* text;
        std::uint32_t flags;
    };
    // The number of calls to let pass picks the track that fails: with 2, the loads of tracks 1
    // and 2 succeed and the text names Track 3. Buffer commands name the track, the others show
    // the error code.
    const Case cases[] = {
        {"BreloP_SetEncBuffer", 0, &CSubDlgMagnetic::OnSetData, "Set Data : Failed to Track 1...", 0x40},
        {"BreloP_SetEncBuffer", 2, &CSubDlgMagnetic::OnSetData, "Set Data : Failed to Track 3...", 0x40},
        {"BreloP_FetchEncoder", 0, &CSubDlgMagnetic::OnFetchData, "Fetch Data : Failed - error : 0x80000018", 0x30},
        {"BreloP_GetEncBuffer", 1, &CSubDlgMagnetic::OnGetData, "Get Data : Failed from Track 2...", 0x40},
        {"BreloP_ReadEncoder", 0, &CSubDlgMagnetic::OnMagRead, "Mag. Read : Failed - error : 0x80000018", 0x30},
    };
    // Puts data on the stripe and reads it once, so that the fetch and get cases fail through the
    // injected result and not for lack of data.
    Mag().OnSetData();
    Mag().OnMagWrite();
    Mag().OnMagRead();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ClearBoxes();
        vp().ClearCallLog();
        vp().InjectResult(c.entry, BL_F_MAGRW, 1, c.skip);
        (Mag().*c.command)();
        EXPECT_EQ(Mag().m_nLastResult, BL_F_MAGRW);
        ASSERT_EQ(Boxes().size(), 1u);
        EXPECT_EQ(Boxes()[0].text, c.text);
        EXPECT_EQ(Boxes()[0].flags, c.flags);
        // The first failure ends the command.
        EXPECT_EQ(CallsOf(c.entry).size(), static_cast<std::size_t>(c.skip + 1));
    }
    // With no read box, Get Data calls nothing; Mag. Read still reads with mask 0.
    for (const MagTrack& t : kMagTracks) Tick(t.readBox, false);
    vp().ClearCallLog();
    Mag().OnGetData();
    Mag().OnMagRead();
    EXPECT_EQ(Calls(), (std::vector<std::string>{"BreloP_ReadEncoder"}));
    EXPECT_EQ(CallsOf("BreloP_ReadEncoder")[0].args, "0x40, 0x00, 0x00");
}

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTimer>
#include <QFile>
#include <QWidget>
#include <filesystem>

#include "ModulePages.h"
#include "PageFixture.h"
#include "QlmDataFile.h"
#include "testing/ScriptedDialogs.h"

namespace pendor {
namespace {

using brelo::testing::ScriptedDialogs;
using test::PageTest;
using test::SimModule;
using test::ReadAddresses;
using test::WordRequest;
using test::Writes;

class SetupPages : public PageTest {};

template <typename Page>
std::unique_ptr<Page> Open(int com, int type, int index = 0) {
    auto p = std::make_unique<Page>(nullptr);
    EXPECT_TRUE(p->Create());
    EXPECT_EQ(p->Attach(ModuleEntry{com, type, index}, nullptr), 1);
    return p;
}

TEST_F(SetupPages, GetConfigReadsSerialFromReversedGroupsAndClampsAnAllOnesWord) {
    auto m = Module(1, 0, 4);
    m->SetVersion("IH V1.02");
    m->SetText(0, "AB12");
    m->SetWords(4, {0xFFFFFFFFu, 20, 30, 40, 50});
    auto page = Open<CDlgDispenser>(4, 1);
    m->ClearLog();
    ScriptedDialogs d;
    d.AnswerMessageBox(brelo::IDOK, u"Range is 0 ~ 1000");
    page->OnGetConfig();
    EXPECT_EQ(page->VersionText(), QStringLiteral("IH V1.02"));
    EXPECT_EQ(page->SerialText(), QStringLiteral("AB12"));
    EXPECT_EQ(page->GetDlgItemText(293), QStringLiteral("0"));
    EXPECT_EQ(page->GetDlgItemText(307), QStringLiteral("20"));
    EXPECT_EQ(page->GetDlgItemText(319), QStringLiteral("30"));
    EXPECT_EQ(page->GetDlgItemText(283), QStringLiteral("40"));
    EXPECT_EQ(page->GetDlgItemText(277), QStringLiteral("50"));
    EXPECT_EQ(ReadAddresses(*m), (std::vector<int>{0, 4, 5, 6, 7, 8}));  // 9 never
    EXPECT_EQ(m->Words(4, 1)[0], 0xFFFFFFFFu);  // the module keeps its word
    EXPECT_TRUE(Writes(*m).empty());
}

TEST_F(SetupPages, RangeChecksOnEveryChange) {
    auto m = Module(1, 0, 4);
    auto page = Open<CDlgDispenser>(4, 1);
    struct Case {
        int id;
        const char* typed;
        const char* shown;
        const char16_t* message;
    } cases[] = {
        {293, "1001", "1000", u"Range is 0 ~ 1000"},
        {307, "-5", "0", u"Range is 0 ~ 1000"},
        {319, "1000000000", "999999999", u"Range is 0 ~ 999999999"},
        {283, "-1", "0", u"Range is 0 ~ 999999999"},
        {293, "1000", "1000", nullptr},
        {277, "-7", "-7", nullptr},  // the attribute has no range
    };
    for (const Case& c : cases) {
        ScriptedDialogs d;
        if (c.message) d.AnswerMessageBox(brelo::IDOK, c.message);
        page->SetDlgItemText(c.id, QString::fromLatin1(c.typed));
        EXPECT_EQ(page->GetDlgItemText(c.id), QString::fromLatin1(c.shown)) << c.id << " " << c.typed;
        EXPECT_EQ(d.MessageBoxes().size(), c.message ? 1u : 0u) << c.typed;
    }
}

TEST_F(SetupPages, SetConfigWithTheSaveCancelledStillWritesAndProposesTheBareSerial) {
    auto m = Module(1, 0, 4);
    m->SetText(0, "AB12");
    m->SetWords(7, {77, 88});
    auto page = Open<CDlgDispenser>(4, 1);
    {
        ScriptedDialogs d;
        page->OnGetConfig();
    }
    page->SetDlgItemText(293, QStringLiteral("11"));
    page->SetDlgItemText(307, QString());        // empty goes as 0
    page->SetDlgItemText(319, QStringLiteral("12"));
    m->ClearLog();
    ScriptedDialogs d;
    d.CancelFileDialog();
    d.AnswerMessageBox(brelo::IDOK, u"*** Set Config Success ***");
    page->OnSetConfig();
    ASSERT_EQ(d.FileDialogs().size(), 1u);
    EXPECT_EQ(d.FileDialogs()[0].initialPath, QStringLiteral("AB12"));
    EXPECT_EQ(d.FileDialogs()[0].defaultExt, QStringLiteral("dat"));
    EXPECT_EQ(Writes(*m), (std::vector<WordRequest>{{4, 11}, {5, 0}, {6, 12}}));
    // "Save to file" proposes the name with the page's tag.
    d.CancelFileDialog();
    page->OnSaveToFile();
    EXPECT_EQ(d.FileDialogs()[1].initialPath, QStringLiteral("AB12_QLMT_DP"));
}

TEST_F(SetupPages, SetDefaultWithoutAndWithPendorIni) {
    auto m = Module(6, 0, 5);
    m->SetWords(4, {5, 5, 5, 5, 5, 5, 5});
    auto page = Open<CDlgFlipper>(5, 6);
    m->ClearLog();
    {
        ScriptedDialogs d;
        d.AnswerMessageBox(brelo::IDYES, u"Set to default value.");
        d.AnswerMessageBox(brelo::IDOK, u"*** Set Config Success ***");
        page->OnSetDefault();
    }
    EXPECT_EQ(Writes(*m), (std::vector<WordRequest>{{4, 0}, {5, 0}, {6, 0}, {10, 0}}));
    WriteProgramFile("Pendor.ini", "[FLIPPER]\nVALUE02=7\nVALUE03=8\nVALUE04=9\nVALUE8=99\n");
    m->ClearLog();
    {
        ScriptedDialogs d;
        d.AnswerMessageBox(brelo::IDYES);
        d.AnswerMessageBox(brelo::IDOK, u"*** Set Config Success ***");
        page->OnSetDefault();
    }
    EXPECT_EQ(Writes(*m), (std::vector<WordRequest>{{4, 7}, {5, 8}, {6, 9}, {10, 99}}));
    // No leaves everything alone.
    m->ClearLog();
    ScriptedDialogs d;
    d.AnswerMessageBox(brelo::IDNO);
    page->OnSetDefault();
    EXPECT_TRUE(Writes(*m).empty());
}

TEST_F(SetupPages, ButtonFlagsFromPendorIni) {
    WriteProgramFile("Pendor.ini",
                     "[DISPENSER_BUTTON]\nSAVETOFILE=0\nSETCONFIG=2\nGETCONFIG=yes\nSETDEFAULT=\nFIRMWAREDOWNLOAD=1\n");
    auto m = Module(1, 0, 4);
    auto page = Open<CDlgDispenser>(4, 1);
    const std::pair<int, bool> expected[] = {{113, false}, {138, false}, {133, false},
                                             {128, false}, {118, true},  {144, true}};
    for (auto [id, on] : expected) EXPECT_EQ(page->GetDlgItem(id)->isEnabled(), on) << id;
    EXPECT_FALSE(page->GetDlgItem(311)->isEnabled());  // the serial number is never edited
    EXPECT_FALSE(page->GetDlgItem(283)->isEnabled());
    // "Set Config" still offers its save dialog.
    ScriptedDialogs d;
    d.CancelFileDialog();
    d.AnswerMessageBox(brelo::IDOK, u"*** Set Config Success ***");
    page->OnSetConfig();
    EXPECT_EQ(d.FileDialogs().size(), 1u);
}

TEST_F(SetupPages, SaveAndLoadFiles) {
    auto m = Module(1, 0, 4);
    m->SetText(0, "AB12");
    m->SetWords(4, {10, 20, 30, 40, 50});
    auto page = Open<CDlgDispenser>(4, 1);
    {
        ScriptedDialogs d;
        page->OnGetConfig();
    }
    const QString path = QString::fromStdString(FilePath("hopper.dat"));
    {
        ScriptedDialogs d;
        d.AnswerFileDialog({path});
        page->OnSaveToFile();
    }
    EXPECT_EQ(QFile(path).size(), 96);
    QlmDatFile saved;
    ASSERT_EQ(ReadQlmDatFile(path.toStdString(), 1, saved).status, QlmDatRead::Loaded);
    EXPECT_EQ(saved.words, (std::vector<std::int32_t>{10, 20, 30, 40, 50}));
    EXPECT_EQ(saved.serialText, u"AB12");

    auto setAll = [&](const char* v) {
        for (int id : {293, 307, 319}) page->SetDlgItemText(id, QString::fromLatin1(v));
    };
    setAll("1");
    {
        ScriptedDialogs d;
        d.AnswerFileDialog({path});
        page->OnLoadFromFile();
    }
    EXPECT_EQ(page->GetDlgItemText(293), QStringLiteral("10"));
    EXPECT_EQ(page->GetDlgItemText(319), QStringLiteral("30"));
    EXPECT_TRUE(Writes(*m).empty());  // loading writes nothing

    // A flipper's file is refused; a file without the magic does nothing.
    const std::string flip = FilePath("flip.dat");
    QlmDatFile f;
    f.moduleType = 6;
    f.words = {1, 2, 3, 4, 5, 6};
    {
        ScriptedDialogs d;
        ASSERT_TRUE(WriteQlmDatFile(flip, f));
    }
    WriteProgramFile("nomagic.dat", std::string(96, 'x'));
    setAll("1");
    {
        ScriptedDialogs d;
        d.AnswerMessageBox(brelo::IDOK, u"Invalid Data File Type");
        page->LoadConfigFile(QString::fromStdString(flip));
        page->LoadConfigFile(QString::fromStdString(FilePath("nomagic.dat")));
        EXPECT_EQ(d.MessageBoxes().size(), 1u);
    }
    EXPECT_EQ(page->GetDlgItemText(293), QStringLiteral("1"));

    // Cut inside the item words: the items before the cut, then the message.
    std::filesystem::resize_file(path.toStdString(), 86);
    ScriptedDialogs d;
    d.AnswerMessageBox(brelo::IDOK, u"File Read Failed !!!");
    page->LoadConfigFile(path);
    EXPECT_EQ(page->GetDlgItemText(293), QStringLiteral("10"));
    EXPECT_EQ(page->GetDlgItemText(307), QStringLiteral("20"));
    EXPECT_EQ(page->GetDlgItemText(319), QStringLiteral("1"));
}

TEST_F(SetupPages, CutTo95BytesFillsTheShownItems) {
    auto m = Module(2, 0, 4);
    const std::string path = FilePath("multi.dat");
    QlmDatFile f;
    f.moduleType = 2;
    f.serialText = u"SERIAL";
    f.words = {4, 5, 6, 7, 8};
    {
        ScriptedDialogs d;
        ASSERT_TRUE(WriteQlmDatFile(path, f));
    }
    std::filesystem::resize_file(path, 95);
    ModulePortSlot shared;
    CQelm link;
    ASSERT_EQ(link.Open(ModuleEntry{4, 2, 0}, shared), QLM_OK);
    CDlgMulti_Dispenser page(nullptr);
    ASSERT_TRUE(page.Create());
    page.Attach(ModuleEntry{4, 2, 0}, &shared);
    ScriptedDialogs d;
    d.AnswerMessageBox(brelo::IDOK, u"File Read Failed !!!");
    page.LoadConfigFile(QString::fromStdString(path));
    EXPECT_EQ(page.SerialText(), QStringLiteral("SERIAL"));  // the multi-input hopper takes it
    EXPECT_EQ(page.GetDlgItemText(294), QStringLiteral("4"));
    EXPECT_EQ(page.GetDlgItemText(320), QStringLiteral("6"));
    EXPECT_EQ(page.GetDlgItemText(278), QString());  // the attribute word was cut
    link.Close(shared);
}

TEST_F(SetupPages, StackerStatusReadsLittleEndianWords) {
    auto m = Module(7, 0, 4);
    auto page = Open<CDlgStacker>(4, 7);
    struct Case {
        std::vector<std::uint8_t> payload;
        const char* text;
    } cases[] = {
        {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, "04030201 08070605 09 0A"},
        {{0xAA, 0xBB}, "0000BBAA 00000000 00 00"},  // missing bytes count 0
        {{}, "00000000 00000000 00 00"},
    };
    for (const Case& c : cases) {
        m->SetStatus(c.payload);
        page->OnStatus();
        EXPECT_EQ(page->GetDlgItemText(316), QString::fromLatin1(c.text));
    }
    m->SetSilent(true);
    page->OnStatus();
    EXPECT_TRUE(page->GetDlgItemText(316).startsWith(QStringLiteral("*** Error (8000"))) << page->GetDlgItemText(316).toStdString();
}

TEST_F(SetupPages, FlipperAttachEnablesAttributeAndScanPositionByStatus) {
    auto m = Module(6, 0, 5);
    struct Case {
        std::vector<std::uint8_t> payload;
        bool enabled;
    } cases[] = {
        {{0x00, 0x20, 0x00, 0x00}, true},   // bit 21
        {{0x00, 0x20, 0x01, 0x00}, false},  // and bit 8
        {{0x00, 0x20}, true},               // a short reply: missing bytes count 0
        {{}, false},
    };
    for (const Case& c : cases) {
        m->SetStatus(c.payload);
        auto page = Open<CDlgFlipper>(5, 6);
        EXPECT_EQ(page->GetDlgItem(279)->isEnabled(), c.enabled);
        EXPECT_EQ(page->GetDlgItem(280)->isEnabled(), c.enabled);
    }
}

TEST_F(SetupPages, WithoutALinkEveryCommandReportsMinusOne) {
    ScriptedDialogs d;
    d.AnswerMessageBox(brelo::IDOK, u"[Dispenser 0] Open Failed... (code:FFFFFFFE)");
    CDlgDispenser page(nullptr);
    ASSERT_TRUE(page.Create());
    EXPECT_EQ(page.Attach(ModuleEntry{9, 1, 0}, nullptr), 0);
    d.AnswerMessageBox(brelo::IDOK, u"*** Error (FFFFFFFF (=-1)) ***");
    d.AnswerMessageBox(brelo::IDOK, u"*** Error (FFFFFFFF (=-1)) ***");
    page.OnGetConfig();
}

// Presses "Cancel" of the modal dialog that the next event loop shows.
void CancelNextModal() {
    QTimer::singleShot(50, [] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) return CancelNextModal();
        for (auto* b : modal->findChildren<QPushButton*>())
            if (b->text() == QStringLiteral("Cancel")) b->click();
    });
}

TEST_F(SetupPages, FirmwareButtonHandsThePortToTheDownloadAndTakesItBack) {
    auto m = Module(1, 0, 4);
    auto page = Open<CDlgDispenser>(4, 1);
    CancelNextModal();
    page->OnFirmwareDownload();
    EXPECT_TRUE(page->Qelm().IsOpen());
    EXPECT_FALSE(PortFree(*m));
    ScriptedDialogs d;
    page->OnGetConfig();  // the link works again
}

TEST_F(SetupPages, CancellingTheControllerDownloadClosesTheSharedLink) {
    auto m = Module(2, 0, 4);
    ModulePortSlot shared;
    CQelm link;
    ASSERT_EQ(link.Open(ModuleEntry{4, 2, 0}, shared), QLM_OK);
    CDlgMulti_Dispenser page(nullptr);
    ASSERT_TRUE(page.Create());
    page.Attach(ModuleEntry{4, 2, 0}, &shared);
    CancelNextModal();
    page.OnFirmwareMultiHopper();
    EXPECT_EQ(shared, nullptr);
    ScriptedDialogs d;
    d.AnswerMessageBox(brelo::IDOK, u"*** Error (FFFFFFFF (=-1)) ***");
    d.AnswerMessageBox(brelo::IDOK, u"*** Error (FFFFFFFF (=-1)) ***");
    page.OnGetConfig();
}

// ---- laminator ------------------------------------------------------------

class LaminatorPage : public PageTest {
protected:
    std::unique_ptr<CDlgLaminator> OpenPage() {
        auto p = std::make_unique<CDlgLaminator>(nullptr);
        EXPECT_TRUE(p->Create());
        EXPECT_EQ(p->Attach(ModuleEntry{6, 5, 1}, nullptr), 1);
        return p;
    }
    static std::vector<int> FilmReads(const SimModule& m) {
        std::vector<int> out;
        for (int a : ReadAddresses(m))
            if (a >= 100 && a < 400) out.push_back(a);
        return out;
    }
    static QComboBox* Combo(CDlgLaminator& p, int id) { return p.Item<QComboBox>(id); }
    static QStringList Items(QComboBox* c) {
        QStringList l;
        for (int i = 0; i < c->count(); ++i) l << c->itemText(i);
        return l;
    }
};

TEST_F(LaminatorPage, FilmCharacterSelectsTheBlock) {
    auto m = Module(5, 1, 6);
    auto page = OpenPage();
    struct Case {
        const char* info;
        int first;
    } cases[] = {
        {"A4", 120}, {"AP", 120},  // above 'O': the block stays
        {"A1", 120}, {"A2", 100}, {"AO", 390},
    };
    for (const Case& c : cases) {
        m->SetLaminInfo(c.info);
        m->ClearLog();
        ScriptedDialogs d;
        page->OnGetConfig();
        std::vector<int> expected;
        for (int i = 0; i < 10; ++i) expected.push_back(c.first + i);
        EXPECT_EQ(FilmReads(*m), expected) << c.info;
    }
}

TEST_F(LaminatorPage, VendorModelAndCountryLists) {
    auto m = Module(5, 1, 6);
    m->SetLaminInfo("A2");
    m->SetWords(8, {9});
    auto page = OpenPage();
    {
        ScriptedDialogs d;
        page->OnGetConfig();
    }
    QComboBox* vendor = Combo(*page, 183);
    EXPECT_EQ(vendor->count(), 11);
    EXPECT_EQ(vendor->currentText(), QStringLiteral("* 09 : 09"));
    EXPECT_EQ(Items(Combo(*page, 180)), QStringList{QStringLiteral("DC : Default")});
    EXPECT_EQ(Combo(*page, 181)->currentText(), QStringLiteral("BL"));

    // "VN" arrives as 4E 56 00 00.
    m->SetWords(8, {2});
    m->SetWords(9, {0x0000564Eu});
    m->SetWords(7, {1});
    {
        ScriptedDialogs d;
        page->OnGetConfig();
    }
    EXPECT_EQ(Combo(*page, 181)->currentText(), QStringLiteral("VN"));
    EXPECT_EQ(vendor->count(), 8);
    EXPECT_EQ(vendor->currentData().toInt(), 2);
    EXPECT_EQ(Combo(*page, 180)->count(), 2);
    EXPECT_EQ(Combo(*page, 180)->currentIndex(), 1);
}

TEST_F(LaminatorPage, SubRegionFileFillsTheCustomersCountries) {
    WriteProgramFile("SubRegion.ini",
                     "[REGION]\nMaxItems=6\nitem1=1, North\nitem2=3, South\nitem3=2, East\n"
                     "item4=3,  Two blanks\nitem5=0, Zero\nitem6=no comma\n");
    auto m = Module(5, 1, 6);
    m->SetWords(8, {7});
    m->SetWords(7, {2});
    auto page = OpenPage();
    ScriptedDialogs d;
    page->OnGetConfig();
    EXPECT_EQ(Items(Combo(*page, 180)),
              (QStringList{QStringLiteral("DC : Default"), QStringLiteral("North"), QStringLiteral("East")}));
    EXPECT_EQ(Combo(*page, 180)->currentIndex(), 2);
}

TEST_F(LaminatorPage, SetConfigWritesTheAttributeBitsAndRefusesZero) {
    auto m = Module(5, 1, 6);
    m->SetLaminInfo("A3");
    auto page = OpenPage();
    {
        ScriptedDialogs d;
        page->OnGetConfig();
    }
    // Attribute 0: the save dialog first, then the message, nothing written.
    m->ClearLog();
    {
        ScriptedDialogs d;
        d.CancelFileDialog();
        d.AnswerMessageBox(brelo::IDOK, u"Please check Device Attribute.");
        page->OnSetConfig();
    }
    EXPECT_TRUE(Writes(*m).empty());

    page->SetDlgItemText(276, QStringLiteral("5"));
    Combo(*page, 182)->setCurrentIndex(1);  // "New"
    Combo(*page, 184)->setCurrentIndex(1);  // "On"
    page->SetDlgItemText(301, QStringLiteral("300"));
    page->SetDlgItemText(291, QStringLiteral("170"));
    page->SetDlgItemText(254, QStringLiteral("42"));
    m->ClearLog();
    {
        ScriptedDialogs d;
        d.CancelFileDialog();
        d.AnswerMessageBox(brelo::IDOK, u"*** Set Config Success ***");
        page->OnSetConfig();
        ASSERT_EQ(d.FileDialogs().size(), 1u);
        EXPECT_EQ(d.FileDialogs()[0].initialPath, QString());  // no serial, no tag during Set Config
    }
    EXPECT_EQ(page->GetDlgItemText(276), QStringLiteral("773"));
    const auto w = Writes(*m);
    std::vector<int> order;
    for (const auto& r : w) order.push_back(r.address);
    std::vector<int> expected = {4, 5, 6, 10, 21, 22, 20, 17, 18, 19, 12};
    for (int i = 0; i < 10; ++i) expected.push_back(110 + i);  // film '3' is block 1
    for (int i = 0; i < 30; ++i) expected.push_back(400 + i);
    EXPECT_EQ(order, expected);
    EXPECT_EQ(m->Words(12, 1)[0], 773u);
    EXPECT_EQ(m->Words(4, 1)[0], 300u);
    EXPECT_EQ(m->Words(110, 1)[0], 170u);
    EXPECT_EQ(m->Words(429, 1)[0], 42u);
}

TEST_F(LaminatorPage, RangeOfTheHiddenCountryNumber) {
    auto m = Module(5, 1, 6);
    m->SetWords(7, {0xFFFFFFFFu});
    auto page = OpenPage();
    ScriptedDialogs d;
    d.AnswerMessageBox(brelo::IDOK, u"Range is 0 ~ 999999999");
    page->OnGetConfig();
    EXPECT_EQ(page->GetDlgItemText(275), QStringLiteral("0"));
    EXPECT_EQ(Combo(*page, 180)->currentIndex(), 0);
}

TEST_F(LaminatorPage, TheFormatTwoFileAndWhatALoadTakes) {
    auto m = Module(5, 1, 6);
    m->SetLaminInfo("A2");
    m->SetText(0, "AB12");
    m->SetText(13, "TITLE");
    m->SetWords(4, {1, 2, 3});
    m->SetWords(10, {10, 11, 5});
    m->SetWords(17, {17, 18, 19, 20, 21, 22});
    m->SetWords(100, {100, 101, 102, 103, 104, 105, 106, 107, 108, 109});
    auto page = OpenPage();
    {
        ScriptedDialogs d;
        page->OnGetConfig();
    }
    EXPECT_EQ(page->GetDlgItemText(280), QStringLiteral("TITLE"));
    const std::string path = FilePath("lam.dat");
    {
        ScriptedDialogs d;
        d.AnswerFileDialog({QString::fromStdString(path)});
        page->OnSaveToFile();
        EXPECT_EQ(d.FileDialogs()[0].initialPath, QStringLiteral("AB12_QLMT_LM"));
    }
    EXPECT_EQ(std::filesystem::file_size(path), 328u);
    QlmDatFile f;
    ASSERT_EQ(ReadQlmDatFile(path, 5, f).status, QlmDatRead::Loaded);
    EXPECT_EQ(f.formatVersion, 2);
    EXPECT_EQ(f.lcdTitle, u"TITLE");
    EXPECT_EQ(std::vector<std::int32_t>(f.words.begin(), f.words.begin() + 9),
              (std::vector<std::int32_t>{1, 2, 3, 0, 0, 0, 10, 11, 5}));
    EXPECT_EQ(f.words[9], 100);
    EXPECT_EQ(f.words[22], 20);

    // A load takes the editable values and leaves the others as read.
    f.words[0] = 900;
    f.words[7] = 12345;   // maker count: not taken
    f.words[8] = 0x305;   // attribute with both bits
    f.words[22] = 777;    // head resistor: not taken
    f.lcdTitle = u"OTHER";
    {
        ScriptedDialogs d;
        d.AnswerMessageBox(brelo::IDYES, u"Overwrite?");
        ASSERT_TRUE(WriteQlmDatFile(path, f));
        page->LoadConfigFile(QString::fromStdString(path));
    }
    EXPECT_EQ(page->GetDlgItemText(301), QStringLiteral("900"));
    EXPECT_EQ(page->GetDlgItemText(276), QStringLiteral("773"));
    EXPECT_EQ(Combo(*page, 182)->currentIndex(), 1);
    EXPECT_EQ(Combo(*page, 184)->currentIndex(), 1);
    EXPECT_EQ(page->GetDlgItemText(281), QStringLiteral("11"));
    EXPECT_EQ(page->GetDlgItemText(284), QStringLiteral("20"));
    EXPECT_EQ(page->GetDlgItemText(280), QStringLiteral("TITLE"));
}

TEST_F(LaminatorPage, SetDefaultWithoutPendorIniWritesZerosEverywhere) {
    auto m = Module(5, 1, 6);
    m->SetWords(12, {5});
    m->SetWords(100, std::vector<std::uint32_t>(330, 9));
    auto page = OpenPage();
    {
        ScriptedDialogs d;
        page->OnGetConfig();
    }
    m->ClearLog();
    ScriptedDialogs d;
    d.AnswerMessageBox(brelo::IDYES, u"Set to default value.");
    d.CancelFileDialog();
    d.AnswerMessageBox(brelo::IDOK, u"*** Set Config Success ***");
    page->OnSetDefault();
    EXPECT_EQ(m->Words(100, 330), std::vector<std::uint32_t>(330, 0));
    EXPECT_EQ(m->Words(4, 1)[0], 0u);
    EXPECT_EQ(m->Words(12, 1)[0], 5u);
}

}  // namespace
}  // namespace pendor

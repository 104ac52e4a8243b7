// Chip and contactless encoding through test plug-ins: the input record
// built per field type, the plug-in writing the card through the transmit
// callback from its own thread, its output (or the card's UID) stored in
// the card record, and a plug-in that refuses the work.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstring>
#include <filesystem>

#include "../../../outside/printer/tests/documents/DemoDesign.h"
#include "IssuingSupport.h"
#include "database/CBreloDB.h"
#include "issuing/ErrorBox.h"
#include "issuing/PluginManager.h"
#include "issuing/PrintProcess.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "core/Globals.h"
#include "testing/TempDir.h"
#include "vprinter/VirtualPrinter.h"

namespace {

using brelo::testing::ScopedBreloRoot;
using brelo::vprinter::VirtualPrinter;

// Each record is a zeroed block of kEncodingRecordSize bytes with the field name at byte 0 and the
// type at byte 200, both in UTF-16. The strings are copied without their terminator and end at the
// zeros behind them, so a name must stay under 100 characters or it runs into the type.
std::vector<std::uint8_t> Records(std::initializer_list<std::pair<const char16_t*, const char16_t*>> list) {
    std::vector<std::uint8_t> out;
    for (const auto& [name, type] : list) {
        std::uint8_t rec[kEncodingRecordSize] = {};
        std::memcpy(rec, name, std::char_traits<char16_t>::length(name) * 2);
        std::memcpy(rec + 200, type, std::char_traits<char16_t>::length(type) * 2);
        out.insert(out.end(), rec, rec + sizeof rec);
    }
    return out;
}

// One decoded field of a plug-in input record. It holds copies, so it stays valid after the raw
// bytes are gone.
struct Entry {
    std::u16string name;
    std::uint32_t kind;
    std::vector<std::uint8_t> data;
};

// Reads a built record back: a PLUGINDATA head, then head.count fields, each a PLUGINFIELD
// followed by its f.length bytes of data. The size in the head must equal the real size, and the
// walk must end exactly at the last byte, so stray or missing bytes show up as a failure.
std::vector<Entry> Entries(const std::vector<std::uint8_t>& rec) {
    std::vector<Entry> out;
    PLUGINDATA head;
    std::memcpy(&head, rec.data(), sizeof head);
    EXPECT_EQ(head.size, rec.size());
    std::size_t pos = sizeof head;
    for (std::uint32_t i = 0; i < head.count; ++i) {
        PLUGINFIELD f;
        // Copied rather than cast, because the data before it can have any length: after the three
        // bytes of "-12" the next PLUGINFIELD starts at an odd offset.
        std::memcpy(&f, rec.data() + pos, sizeof f);
        pos += sizeof f;
        // The name ends at its first zero, or after 32 characters when it fills the whole array.
        out.push_back({std::u16string(f.name, std::find(f.name, f.name + 32, u'\0')), f.kind,
                       std::vector<std::uint8_t>(rec.begin() + std::ptrdiff_t(pos),
                                                 rec.begin() + std::ptrdiff_t(pos + f.length))});
        pos += f.length;
    }
    EXPECT_EQ(pos, rec.size());
    return out;
}

// The UTF-16 bytes of the text in memory order and without a terminator, as the data is expected
// in the record: "Ann" gives 6 bytes.
std::vector<std::uint8_t> Wide(const char16_t* s) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(s);
    return {p, p + std::char_traits<char16_t>::length(s) * 2};
}
std::vector<std::uint8_t> Bytes(const char* s) { return {s, s + std::strlen(s)}; }

// Only the address of this function matters: the test looks for it in the data of the reader
// entry.
std::int32_t NoCallback(std::uint32_t, std::int32_t, std::int32_t, const std::uint8_t*, std::int32_t*, std::uint8_t*) {
    return 0;
}

// S is listed twice on purpose, first as String and last as Integer, for the check of duplicate
// names at the end of the test.
TEST(PluginData, EntriesPerTypeAndValue) {
    const auto records = Records({{u"S", u"String"}, {u"I", u"Integer"}, {u"R", u"Raw Data"}, {u"RD", u"RawData"},
                                  {u"D", u"Date"}, {u"S", u"Integer"}});
    struct Case {
        const char* field;
        const char* value;
        bool contactless;
        int kind;  // 0: no entry
        std::vector<std::uint8_t> data;
    };
    // The same value can give different entries for chip and contactless. An Integer "7" is kind 2
    // in UTF-16 for the chip, while contactless integers are plain bytes, cut to nine characters:
    // "4294967296" becomes "429496729". A lone "-" counts as a number for contactless but as text
    // for the chip. Text that is no number falls back to kind 1, and "Raw Data" and "RawData"
    // differ for the chip, where the second gives no entry.
    const std::vector<Case> cases = {
        {"S", "Ann", false, 1, Wide(u"Ann")},
        {"S", "", true, 1, {}},
        {"I", "4294967296", true, 2, Bytes("429496729")},
        {"I", "-12", true, 2, Bytes("-12")},
        {"I", "-", true, 2, Bytes("-")},
        {"I", "12a", true, 1, Wide(u"12a")},
        {"I", "123456789a", true, 1, Wide(u"12345678")},  // the first 16 bytes
        {"I", "7", false, 2, Wide(u"7")},
        {"I", "-", false, 1, Wide(u"-")},
        {"R", "AB", false, 1, Wide(u"AB")},
        {"R", "AB", true, 3, Bytes("AB")},
        {"RD", "AB", false, 0, {}},
        {"RD", "AB", true, 3, Bytes("AB")},
        {"D", "2024", true, 0, {}},
        {"X", "no record", true, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + "=" + c.value + (c.contactless ? " contactless" : " chip"));
        CPrintJob job;
        job.AddFieldValue({QString::fromLatin1(c.field), QString::fromLatin1(c.value)});
        const auto rec = PrintProcess::BuildPluginData(job, records, u"Reader 1", &NoCallback, c.contactless, 7);
        PLUGINDATA head;
        std::memcpy(&head, rec.data(), sizeof head);
        EXPECT_EQ(head.deviceId, 7u);
        const auto entries = Entries(rec);
        // The reader entry comes first even when the field itself gives none, so the count is 1 or
        // 2 and never 0.
        ASSERT_EQ(entries.size(), c.kind ? 2u : 1u);
        EXPECT_EQ(entries[0].name, u"Reader 1");
        EXPECT_EQ(entries[0].kind, PLUGIN_KIND_READER);
        ASSERT_EQ(entries[0].data.size(), sizeof(PLUGINXMITPROC));  // the address, pointer-wide
        PLUGINXMITPROC cb;
        std::memcpy(&cb, entries[0].data.data(), sizeof cb);
        EXPECT_EQ(cb, &NoCallback);
        if (!c.kind) continue;
        EXPECT_EQ(entries[1].name, QString::fromLatin1(c.field).toStdU16String());
        EXPECT_EQ(entries[1].kind, static_cast<std::uint32_t>(c.kind));
        EXPECT_EQ(entries[1].data, c.data);
    }
    // Two records of one name: the first decides (S is "String").
    CPrintJob job;
    // "5" would also be a valid Integer, so the text kind below can only come from the first
    // record of S.
    job.AddFieldValue({QStringLiteral("S"), QStringLiteral("5")});
    const auto entries = Entries(PrintProcess::BuildPluginData(job, records, u"", &NoCallback, true, 1));
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[1].kind, PLUGIN_KIND_TEXT);
}

// No engine exists in this test, so both static callbacks have nobody to pass the frame to and
// must answer -1.
TEST(PluginData, TransmitCallbacksAnswerOnlyAnEngineInItsStep) {
    std::uint8_t resp[8];
    std::int32_t length = 8;
    const std::uint8_t cmd[4] = {0, 0xA4, 0, 0};
    EXPECT_EQ(PrintProcess::ChipTransmitProc(3, 0, 4, cmd, &length, resp), -1);
    EXPECT_EQ(PrintProcess::ContactlessTransmitProc(3, 0, 4, cmd, &length, resp), -1);
}

// The K printer carries the contactless reader and the P printer the chip reader; a test picks one
// by its DeviceName. Output=cards puts pictures and cards.log into the cards folder below the
// root, where the tests look for them.
const char* kPrinters =
    "[Printers]\nCount=2\nOutput=cards\n"
    "[Printer1]\nLibrary=2\nName=K\nDeviceName=BRELO-K USB 1\nProductId=0x0300\nMode=1\nPrintTime=1000\n"
    "RFReader1=Contactless DE-ABCM 1\n"
    "[Printer2]\nLibrary=P\nName=P\nDeviceName=BRELO-P USB 2\nProductId=0x1200\nMode=1\nPrintTime=1000\n"
    "Modules=0x10,0x40,0x61,0x70\nMagEncoder=0x40\nChipStation=0x61\nICReader1=Chip Reader 1\n";

// Fixture for one card run from start to end. SetUp prepares the printers, plug-ins and database
// columns, Run sends a single job through the engine, and the Manager window collects what the
// engine reports. Much of the state is global (the database, the libraries, the virtual printer,
// the clock), so TearDown has to put it back for the next test.
class EncodingRun : public ::testing::Test {
protected:
    void SetUp() override {
        // The refusal test looks for "M0077" itself as the text of a box, so that key has to stay
        // in this list.
        issuingtest::KeyTexts({"M0002", "M0073", "M0077", "M0083", "M0107"});
        brelo::SetSleepScale(0);
        ASSERT_TRUE(g_BreloCommander.Load(brelo::testing::BinDir() + "/BreloCommP.so"));
        ASSERT_TRUE(g_BreloComm2Commander.Load(brelo::testing::BinDir() + "/BreloComm2.so"));
        // Answers each box at once so that no run waits for a user. The lock is there because a
        // box may be raised outside the test's own thread.
        oldBox = brelo::SetMessageBoxHandler([this](const brelo::MessageBoxRequest& r) {
            std::lock_guard<std::mutex> lock(boxLock);
            boxes.push_back(QString::fromStdU16String(r.text));
            return static_cast<int>(brelo::IDOK);
        });
        SetPrinterErrorBoxScript([](CMsgBoxDlg& dlg) { dlg.EndDialog(brelo::IDOK); });
        design = demodesign::WriteDemoDesign(doc, root.path());
        brelo::WriteFileAtomic(root.path() + "/printers.ini", kPrinters);
        ASSERT_TRUE(VirtualPrinter::Instance().Configure(root.path() + "/printers.ini"));
        // The plug-ins in a program folder of the test's own.
        const std::string plugins = program.path() + "/plugin/";
        std::filesystem::create_directories(plugins);
        for (const char* p : {"EngineChip.so", "EngineRF.so", "EngineRF2Out.so", "EngineRFNoOut.so", "EngineRFFail.so", "EngineUHF.so"}) {
            std::filesystem::copy_file(std::string(BRELO_ENGINE_TEST_PLUGINS) + "/" + p, plugins + p);
            // Replaces the mode the copy took over from the build folder, so each plug-in ends up
            // as 0744 whatever the build left.
            std::filesystem::permissions(plugins + p, std::filesystem::perms::owner_all |
                                                          std::filesystem::perms::group_read |
                                                          std::filesystem::perms::others_read);
        }
        // The columns are global and would keep values of an earlier test. Column 1 receives a
        // plug-in's first output or the UID, column 2 the second output.
        for (TableColumnEntry& c : g_BreloDB.m_columns) c = TableColumnEntry{};
        g_BreloDB.m_columns[0].name.Set(QStringLiteral("NAME"));
        g_BreloDB.m_columns[1].name.Set(QStringLiteral("CARD_NO"));
        g_BreloDB.m_columns[2].name.Set(QStringLiteral("CARD_UID"));
        // All encoding starts switched off; Run then switches on just the kind under test.
        g_BreloDB.m_ic_setup = g_BreloDB.m_rf_setup = g_BreloDB.m_mag_encoding = 0;
    }
    // The box handler captures this fixture, so it must be replaced before the fixture is
    // destroyed.
    void TearDown() override {
        g_BreloDB.m_ic_setup = g_BreloDB.m_rf_setup = 0;
        brelo::SetProgramFolderForTests(brelo::testing::BinDir() + "/");
        SetPrinterErrorBoxScript(nullptr);
        brelo::SetMessageBoxHandler(oldBox);
        brelo::SetSleepScale(1);
        g_BreloCommander.Unload();
        g_BreloComm2Commander.Unload();
    }
    // Runs one card with the plug-in on the device; the card leaves.
    void Run(const char16_t* device, bool chip, const char16_t* plugin) {
        ASSERT_NE(e.Create(), nullptr);
        // Switched only now: the printer libraries were loaded from the build's folder in SetUp,
        // while the plug-ins are to come from the test's own folder.
        brelo::SetProgramFolderForTests(program.path() + "/");
        // The shortened clock runs a thousand times as fast: the bounds of
        // the waits are given room for a loaded machine.
        e.m_nWaitLimitMs = e.m_nRunWaitLimitMs = 20000000;
        e.m_bManaged = true;
        // The engine's results arrive at this window as WM_COPYDATA messages.
        e.m_hManagerWnd = manager.GetSafeHwnd();
        ASSERT_TRUE(e.SelectModel(device, 4));
        ASSERT_TRUE(e.SetDocument(QString::fromStdString(design)));
        // The count set below must match the number of records built here, which is 2.
        const auto records = Records({{u"NAME", u"String"}, {u"ROW", u"Integer"}});
        (chip ? e.m_ICData : e.m_RFData) = records;
        (chip ? e.m_nICCount : e.m_nRFCount) = 2;
        const std::u16string name(plugin);
        // The record is packed: its names are written bytewise.
        std::memcpy(chip ? e.m_pluginNames.icPlugin : e.m_pluginNames.rfPlugin, name.c_str(), name.size() * 2);
        (chip ? g_BreloDB.m_ic_setup : g_BreloDB.m_rf_setup) = 1;
        CPrintJob job;
        job.SetRowId(1);
        job.AddFieldValue({QStringLiteral("NAME"), QStringLiteral("Card 1")});
        job.AddFieldValue({QStringLiteral("ROW"), QStringLiteral("1")});
        e.AddJob(job);
        // The virtual printer is shared by the whole process and may still hold cards of earlier
        // tests, so LastCard compares against the count taken just before the start.
        before = VirtualPrinter::Instance().FinishedCards().size();
        e.StartPrinting();
        // Messages are pumped while waiting so that windows of this thread, the Manager among
        // them, can be served until the engine's thread has ended.
        ASSERT_TRUE(brelo::PumpMessagesUntil([&] { return !e.HasThread(); }, 20000));
    }
    brelo::vprinter::Card LastCard() {
        const auto cards = VirtualPrinter::Instance().FinishedCards();
        EXPECT_EQ(cards.size(), before + 1);
        return cards.empty() ? brelo::vprinter::Card{} : cards.back().card;
    }
    QString Column(int i) { return g_BreloDB.m_columns[static_cast<std::size_t>(i)].value.str(); }

    // Plays the part of the print manager and records the engine's messages in order of arrival.
    // The data is copied out inside the call, because a WM_COPYDATA pointer is valid only that
    // long.
    class Manager : public brelo::MessageWindow {
    public:
        Manager() { CreateHandle(); }
        ~Manager() override { DestroyHandle(); }
        // Pairs of row and result. A delivered card gives {1, 3} and then {1, 1}; a refused one
        // gives only {1, 0}.
        std::vector<std::pair<int, int>> results;
        std::vector<int> added;  // rows announced with new values
        QString storedAtAdd;

    protected:
        brelo::LRESULT WindowProc(brelo::UINT msg, brelo::WPARAM, brelo::LPARAM lParam) override {
            if (msg != brelo::WM_COPYDATA) return 0;
            const auto* cds = reinterpret_cast<const brelo::COPYDATASTRUCT*>(lParam);
            if (cds->dwData == MID_PRINTRESULT) {
                MidPrintResult r;
                std::memcpy(&r, cds->lpData, sizeof r);
                results.emplace_back(r.rowId, r.result);
            } else if (cds->dwData == MID_ADDITEM) {
                MidAddItem a;
                std::memcpy(&a, cds->lpData, sizeof a);
                added.push_back(a.rowId);
                // Taken at the moment of the message: this proves the value was stored before the
                // row was announced, which a look after the run could not.
                storedAtAdd = g_BreloDB.m_columns[1].value.str();
            }
            return 1;
        }
    };

    ScopedBreloRoot root;
    brelo::testing::TempDir program;
    CDDoc doc;
    std::string design;
    // Declared before the engine, so it is destroyed after it and the window handle given to the
    // engine stays valid for the engine's whole life.
    Manager manager;
    PrintProcess e;
    std::size_t before = 0;
    brelo::MessageBoxHandler oldBox;
    std::mutex boxLock;
    QStringList boxes;
};

// The text up to the first zero byte, or all n bytes when there is none.
std::string Text(const std::uint8_t* p, std::size_t n) {
    return std::string(reinterpret_cast<const char*>(p), std::find(p, p + n, 0) - p);
}

TEST_F(EncodingRun, ContactlessPluginWritesTheCardAndItsOutputReachesTheRecord) {
    Run(u"BRELO-K USB 1", false, u"EngineRF");
    EXPECT_EQ(manager.results, (std::vector<std::pair<int, int>>{{1, 3}, {1, 1}}));
    // Block 4 starts at byte 4 * 16 = 64, and three blocks of 16 make the 48 bytes compared below.
    const auto card = LastCard();
    // Blocks 4 to 6 of sector 1 hold the record's values, as the plug-in
    // wrote them through the callback.
    EXPECT_EQ(Text(card.mifare.memory.data() + 4 * 16, 48), "NAME=Card 1;ROW=1;");
    EXPECT_EQ(manager.added, std::vector<int>{1});
    EXPECT_EQ(manager.storedAtAdd, "NO-Card 1");
}

// A run with two outputs stores each in its own column before the row is
// handed over.
TEST_F(EncodingRun, EveryOutputOfTheRunReachesItsColumn) {
    Run(u"BRELO-K USB 1", false, u"EngineRF2Out");
    EXPECT_EQ(manager.results, (std::vector<std::pair<int, int>>{{1, 3}, {1, 1}}));
    // Both outputs are covered by a single announcement of the row.
    EXPECT_EQ(manager.added, std::vector<int>{1});
    EXPECT_EQ(Column(1), "NO-Card 1");
    EXPECT_EQ(Column(2), "UID-Card 1");
}

TEST_F(EncodingRun, AnEmptyOutputStoresTheCardsUid) {
    Run(u"BRELO-K USB 1", false, u"EngineRFNoOut");
    EXPECT_EQ(manager.results, (std::vector<std::pair<int, int>>{{1, 3}, {1, 1}}));
    // The 14 hex digits are the seven bytes of the virtual card's UID.
    EXPECT_EQ(manager.storedAtAdd, "04A1B2C3D4E580");
}

TEST_F(EncodingRun, ARefusingPluginFailsTheCard) {
    Run(u"BRELO-K USB 1", false, u"EngineRFFail");
    EXPECT_EQ(manager.results, (std::vector<std::pair<int, int>>{{1, 0}}));
    EXPECT_TRUE(boxes.contains(QStringLiteral("M0077")));
    EXPECT_TRUE(manager.added.empty());
    // The name has to follow the virtual printer's naming of pictures, since a name that is never
    // used would be absent as well.
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(root.path() + "/cards/BRELO-K_USB_1-job1-side0.png")));
}

// A plug-in whose name holds "UHF" runs without the field powered: its
// frames find no chip, and its empty value is stored as it is (no UID).
TEST_F(EncodingRun, UhfPluginRunsWithoutPowerAndKeepsAnEmptyValue) {
    // The call log is shared too; once cleared, the counts below cover this run only.
    VirtualPrinter::Instance().ClearCallLog();
    Run(u"BRELO-K USB 1", false, u"EngineUHF");
    EXPECT_EQ(manager.results, (std::vector<std::pair<int, int>>{{1, 3}, {1, 1}}));
    const auto names = VirtualPrinter::Instance().CallNames();
    EXPECT_EQ(std::count(names.begin(), names.end(), "BreloComm_RFPowerOn"), 0);
    // Shows that the plug-in really sent frames, so the missing power-on is not just a run that
    // did nothing.
    EXPECT_GT(std::count(names.begin(), names.end(), "BreloComm_RFTransmit"), 0);
    // This check carries the next one: storedAtAdd is also empty when no row was announced at all.
    EXPECT_EQ(manager.added, std::vector<int>{1});
    EXPECT_EQ(manager.storedAtAdd, "");
}

TEST_F(EncodingRun, ChipPluginWritesTheChipOfABreloP) {
    Run(u"BRELO-P USB 2", true, u"EngineChip");
    EXPECT_EQ(manager.results, (std::vector<std::pair<int, int>>{{1, 3}, {1, 1}}));
    const auto card = LastCard();
    EXPECT_EQ(Text(card.chipMemory.data(), card.chipMemory.size()), "NAME=Card 1;ROW=1;");
    QFile log(QString::fromStdString(root.path() + "/cards/cards.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(log.readAll()).contains(QStringLiteral("chip=4E414D453D")));  // "NAME="
}

}  // namespace

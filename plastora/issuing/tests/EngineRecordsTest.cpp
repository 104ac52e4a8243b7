// The engine's window records against hand-built bytes: what it sends to
// the print manager, what it keeps of the run's records, what it forwards
// to the print run dialog, and the plug-in outputs it stores.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "database/CBreloDB.h"
#include "issuing/PrintProcess.h"
#include "platform/Paths.h"
#include "plugins/PluginRecords.h"
#include "testing/TempDir.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// A window that keeps every WM_COPYDATA block it receives.
struct Receiver {
    struct Got {
        std::uintptr_t id;
        Bytes data;
    };
    // The handler captures this, so a Receiver must stay at its address until the destructor
    // unregisters the window.
    Receiver() {
        hwnd = brelo::RegisterWindow([this](brelo::HWND, brelo::UINT msg, brelo::WPARAM, brelo::LPARAM l) {
            if (msg != brelo::WM_COPYDATA) return brelo::LRESULT{0};
            const auto* cds = reinterpret_cast<const brelo::COPYDATASTRUCT*>(l);
            const auto* p = static_cast<const std::uint8_t*>(cds->lpData);
            // The bytes are copied because the sender's block need not outlive the call, while the
            // tests look at them after it has returned.
            got.push_back({cds->dwData, Bytes(p, p + cds->cbData)});
            return brelo::LRESULT{1};
        });
    }
    ~Receiver() { brelo::UnregisterWindow(hwnd); }
    brelo::HWND hwnd;
    std::vector<Got> got;
};

// Writes the lowest byte first, whatever the machine's own order: 103 becomes 103, 0, 0, 0.
// Converting to unsigned before the shift makes -1 four FF bytes.
void Put32(Bytes& b, std::int32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>((static_cast<std::uint32_t>(v) >> (8 * i)) & 0xFF));
}
// Each unit goes low byte first and a two-byte zero ends the text, so "A" takes 4 bytes and an
// empty text 2.
void PutText(Bytes& b, const std::u16string& s) {
    for (char16_t c : s) {
        b.push_back(static_cast<std::uint8_t>(c & 0xFF));
        b.push_back(static_cast<std::uint8_t>(c >> 8));
    }
    b.push_back(0);
    b.push_back(0);
}
std::int32_t Get32(const Bytes& b, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(b[at + i]) << (8 * i);
    return static_cast<std::int32_t>(v);
}

// A smaller size announces fewer bytes than the buffer holds, which makes a truncated record while
// the memory behind it stays valid. SIZE_MAX stands for the full size; a caller must not pass a
// size above that of b.
brelo::LRESULT Send(PrintProcess& e, std::uint32_t id, const Bytes& b, std::size_t size = SIZE_MAX) {
    brelo::COPYDATASTRUCT cds;
    cds.dwData = id;
    cds.cbData = static_cast<std::uint32_t>(size == SIZE_MAX ? b.size() : size);
    cds.lpData = const_cast<std::uint8_t*>(b.data());
    return brelo::SendMessage(e.GetSafeHwnd(), brelo::WM_COPYDATA, 0, reinterpret_cast<brelo::LPARAM>(&cds));
}

// The record is the count, the byte length of the texts, then pairs of name and config name. The
// count is written as given, not taken from fields, and lengthExtra falsifies the length: "A" with
// an empty config has 4 + 2 = 6 bytes, and with 2 extra the record claims 8.
Bytes FieldInfo(std::int32_t count, const std::vector<std::pair<std::u16string, std::u16string>>& fields,
                int lengthExtra = 0) {
    Bytes text;
    for (const auto& [name, config] : fields) {
        PutText(text, name);
        PutText(text, config);
    }
    Bytes b;
    Put32(b, count);
    Put32(b, static_cast<std::int32_t>(text.size()) + lengthExtra);
    b.insert(b.end(), text.begin(), text.end());
    return b;
}

// Unlike the field information, this record has a row id between count and length. Two more zero
// bytes follow the last value and are part of the length, so "Bob" alone takes 8 + 2 = 10 bytes.
Bytes FieldData(std::int32_t count, std::int32_t row, const std::vector<std::u16string>& values, int lengthExtra = 0) {
    Bytes text;
    for (const auto& v : values) PutText(text, v);
    text.push_back(0);
    text.push_back(0);
    Bytes b;
    Put32(b, count);
    Put32(b, row);
    Put32(b, static_cast<std::int32_t>(text.size()) + lengthExtra);
    b.insert(b.end(), text.begin(), text.end());
    return b;
}

// An engine window loads the printer libraries from the program folder:
// the stand-ins' folder for every test of this program.
class ProgramFolderEnvironment : public ::testing::Environment {
public:
    void SetUp() override { brelo::SetProgramFolderForTests(brelo::testing::BinDir() + "/"); }
    void TearDown() override { brelo::SetProgramFolderForTests(""); }
};
::testing::Environment* const kProgramFolder = ::testing::AddGlobalTestEnvironment(new ProgramFolderEnvironment);

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine.Create();
        engine.m_hManagerWnd = manager.hwnd;
        engine.m_hRunDlgWnd = dialog.hwnd;
        engine.m_nSlotId = 103;
    }
    // Members are destroyed in reverse order, so the engine goes first, while both windows it was
    // given are still registered. Separate receivers show which of the two a record was sent to.
    Receiver manager, dialog;
    PrintProcess engine;
};

TEST_F(EngineTest, RecordsSentToTheManager) {
    engine.SendHello();
    engine.SendPrintResult(-1, PRINTRESULT_SUCCESS);  // a job without a card record: nothing
    engine.SendPrintResult(7, PRINTRESULT_SENT);
    engine.SendTerminate(3);
    ASSERT_EQ(manager.got.size(), 3u);
    EXPECT_EQ(manager.got[0].id, MID_HWNDCALLE);
    ASSERT_EQ(manager.got[0].data.size(), 8u);
    EXPECT_EQ(Get32(manager.got[0].data, 0), 103);
    // The window handle travels as a 32-bit number, so it is turned back with HandleFromNumber
    // before it is compared.
    EXPECT_EQ(HandleFromNumber(static_cast<std::uint32_t>(Get32(manager.got[0].data, 4))), engine.GetSafeHwnd());
    EXPECT_EQ(HandleFromNumber(HandleNumber(engine.GetSafeHwnd())), engine.GetSafeHwnd());
    EXPECT_EQ(manager.got[1].id, MID_PRINTRESULT);
    EXPECT_EQ(manager.got[1].data, (Bytes{7, 0, 0, 0, 3, 0, 0, 0, 103, 0, 0, 0}));
    EXPECT_EQ(manager.got[2].id, MID_REQTERMINATE);
    // Here the slot number 103 comes first and the argument last, whereas the print result above
    // ends with the slot: row 7, then 3 for sent, then 103.
    EXPECT_EQ(manager.got[2].data, (Bytes{103, 0, 0, 0, 3, 0, 0, 0}));
}

TEST_F(EngineTest, FieldInformationIsBoundedAndForwarded) {
    struct Case {
        const char* what;
        Bytes record;
        std::size_t size;
        int fieldCount;  // -1: the record is ignored
        std::vector<std::string> names;
    };
    std::vector<std::pair<std::u16string, std::u16string>> many;
    for (int i = 0; i < 120; ++i) many.push_back({u"F" + QString::number(i).toStdU16String(), u""});
    const std::u16string longName(1500, u'N');
    const Bytes full = FieldInfo(3, {{u"NAME", u""}, {u"PHOTO", u"PHOTO_CONFIG"}, {u"ID", u""}});
    // The record in full has an 8-byte header and 58 bytes of text. Without its last 6 bytes only
    // 52 of the announced 58 are there, so it is ignored, like the record whose length was raised
    // by 2. A count above the fields present is kept as announced: it stays 5 although the second
    // name is already empty.
    const Case cases[] = {
        {"names and config names", full, full.size(), 3, {"NAME", "PHOTO", "ID"}},
        {"more announced than present: stops at the empty name", FieldInfo(5, {{u"A", u""}, {u"", u""}}), SIZE_MAX,
         5, {"A", ""}},
        {"at most 100 fields", FieldInfo(120, many), SIZE_MAX, 100, {"F0", "F99"}},
        {"names cut to their slot", FieldInfo(1, {{longName, u""}}), SIZE_MAX, 1, {std::string(1023, 'N')}},
        {"byte length beyond the record", FieldInfo(3, {{u"A", u""}}, 2), SIZE_MAX, -1, {}},
        {"negative count", FieldInfo(-1, {{u"A", u""}}), SIZE_MAX, -1, {}},
        {"shorter than its header", full, 7, -1, {}},
        {"names without their terminators end at the record", full, full.size() - 6, -1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dialog.got.clear();
        PrintProcess e;
        e.Create();
        e.m_hRunDlgWnd = dialog.hwnd;
        // None of the records gives -7, so finding it unchanged shows that a record was ignored.
        // The return value cannot show it, as a refused record is answered with 1 too.
        e.m_nFieldCount = -7;
        EXPECT_EQ(Send(e, MID_FIELDINFO, c.record, c.size), 1);
        if (c.fieldCount < 0) {
            EXPECT_EQ(e.m_nFieldCount, -7);
            EXPECT_TRUE(dialog.got.empty());
            continue;
        }
        EXPECT_EQ(e.m_nFieldCount, c.fieldCount);
        ASSERT_EQ(dialog.got.size(), 1u);
        EXPECT_EQ(dialog.got[0].id, MID_FIELDINFO);
        // The dialog is told of field information with a bare 1 and not with the names; field
        // data, in contrast, is passed on whole.
        EXPECT_EQ(dialog.got[0].data, (Bytes{1, 0, 0, 0}));
        // The case with 120 fields lists just the names of the first and last kept slots, 0 and
        // 99; the others list theirs from slot 0 on.
        if (c.names.size() == 2 && c.fieldCount == 100) {
            EXPECT_EQ(e.FieldName(0).toStdString(), c.names[0]);
            EXPECT_EQ(e.FieldName(99).toStdString(), c.names[1]);
        } else {
            for (std::size_t i = 0; i < c.names.size(); ++i) EXPECT_EQ(e.FieldName(int(i)).toStdString(), c.names[i]);
        }
    }
}

TEST_F(EngineTest, FieldDataKeepsValuesBuildsSequencesAndForwardsTheWholeRecord) {
    const Bytes info = FieldInfo(3, {{u"NAME", u""}, {u"NUMBER", u""}, {u"CODE", u""}});
    // The names have to come first: a data record holds values alone, and the sequence entry
    // checked below takes its name NUMBER from this record.
    Send(engine, MID_FIELDINFO, info);
    dialog.got.clear();
    const Bytes data = FieldData(3, 42, {u"Ann", u"=SEQ(\"%04d\",1,10,1)", u"=SEQ(bad)"});
    EXPECT_EQ(Send(engine, MID_FIELDDATA, data), 1);
    EXPECT_EQ(engine.FieldValue(0), QStringLiteral("Ann"));
    EXPECT_EQ(engine.FieldValue(2), QStringLiteral("=SEQ(bad)"));
    const SequenceTable& seq = g_SeqTable();
    ASSERT_EQ(seq.count, 1);  // the refused formula stays a plain value
    EXPECT_EQ(std::u16string(seq.entries[0].fieldName), u"NUMBER");
    EXPECT_EQ(std::u16string(seq.entries[0].format), u"%04d");
    EXPECT_EQ(seq.entries[0].start, 1);
    EXPECT_EQ(seq.entries[0].end, 10);
    EXPECT_EQ(seq.entries[0].step, 1);
    EXPECT_EQ(seq.entries[0].current, 1);
    ASSERT_EQ(dialog.got.size(), 1u);
    EXPECT_EQ(dialog.got[0].id, MID_FIELDDATA);
    EXPECT_EQ(dialog.got[0].data, data);  // count and row id first, at its real size

    // A record whose text length does not fit is ignored and not forwarded.
    dialog.got.clear();
    // The text is 10 bytes long but announced as 14, so the value "Ann" of the record before stays
    // in place.
    EXPECT_EQ(Send(engine, MID_FIELDDATA, FieldData(1, 43, {u"Bob"}, 4)), 1);
    EXPECT_TRUE(dialog.got.empty());
    EXPECT_EQ(engine.FieldValue(0), QStringLiteral("Ann"));
}

TEST_F(EngineTest, EncodingRecordsPluginNamesAndNullRecords) {
    // The 13 spare bytes make no whole record and are dropped from both the count and the kept
    // data.
    Bytes rf(2 * kEncodingRecordSize + 13, 0xAB);
    Send(engine, MID_RFDATA, rf);
    EXPECT_EQ(engine.m_nRFCount, 2);
    EXPECT_EQ(engine.m_RFData.size(), 2 * kEncodingRecordSize);
    Send(engine, MID_ICDATA, Bytes(kEncodingRecordSize, 1));
    EXPECT_EQ(engine.m_nICCount, 1);

    Bytes names(sizeof(MidPluginInfo), 0);
    names[0] = 2;
    names[4] = 1;
    names[8] = 'I';
    // The first name starts at byte 8 and has room for 64 two-byte units, so rfPlugin starts at 8
    // + 128 = 136.
    names[136] = 'U';
    Send(engine, MID_PLUGININFO, names, names.size() - 1);
    EXPECT_FALSE(engine.m_bHavePluginNames);
    Send(engine, MID_PLUGININFO, names);
    ASSERT_TRUE(engine.m_bHavePluginNames);
    // The record is packed: its fields are read out bytewise.
    MidPluginInfo kept;
    std::memcpy(&kept, &engine.m_pluginNames, sizeof kept);
    const std::int32_t icCount = kept.icFieldCount;
    char16_t rfName[64];
    std::memcpy(rfName, kept.rfPlugin, sizeof rfName);
    EXPECT_EQ(icCount, 2);
    EXPECT_EQ(std::u16string(rfName), u"U");

    brelo::COPYDATASTRUCT empty;
    empty.dwData = MID_FIELDDATA;
    EXPECT_EQ(brelo::SendMessage(engine.GetSafeHwnd(), brelo::WM_COPYDATA, 0, reinterpret_cast<brelo::LPARAM>(&empty)),
              1);
    EXPECT_EQ(brelo::SendMessage(engine.GetSafeHwnd(), brelo::WM_COPYDATA, 0, 0), 1);
}

// Appends a header and its value bytes, with no gap before the next record. The header starts
// zeroed, so a name shorter than its array stays terminated; a longer one would be copied past the
// end.
void AddOutput(Bytes& b, const std::u16string& name, std::uint32_t kind, const Bytes& value) {
    PLUGINOUTPUT h{};
    std::copy(name.begin(), name.end(), h.name);
    h.kind = kind;
    h.length = static_cast<std::uint32_t>(value.size());
    const auto* p = reinterpret_cast<const std::uint8_t*>(&h);
    b.insert(b.end(), p, p + sizeof h);
    b.insert(b.end(), value.begin(), value.end());
}
// The two-byte terminator is kept and counted in the length: "-12" is 8 bytes here and 3 bytes
// from Narrow.
Bytes Wide(const std::u16string& s) {
    Bytes b;
    PutText(b, s);
    return b;
}
Bytes Narrow(const std::string& s) { return Bytes(s.begin(), s.end()); }

TEST_F(EngineTest, PluginOutputsStoredIntoTheCurrentRecord) {
    const char* names[] = {"A", "B", "C", "D", "E", "F", "G"};
    for (auto& col : g_BreloDB.m_columns) col = TableColumnEntry{};
    for (int i = 0; i < 7; ++i) {
        g_BreloDB.m_columns[i].name.Set(QString::fromLatin1(names[i]));
        g_BreloDB.m_columns[i].value.Set(QStringLiteral("old"));
    }
    Bytes out;
    AddOutput(out, u"A", 2, Narrow("-12"));
    AddOutput(out, u"B", 2, Narrow("12A"));
    AddOutput(out, u"C", 2, Wide(u"-12"));
    AddOutput(out, u"D", 2, Wide(u"12A"));
    AddOutput(out, u"E", 1, Wide(u"Text"));
    // The single bytes E9 74 E9 have to arrive in the column as the UTF-8 bytes C3 A9 74 C3 A9, so
    // this value is converted and not copied.
    AddOutput(out, u"F", 3, Narrow("\xE9t\xE9"));
    AddOutput(out, u"Z", 1, Wide(u"nobody"));
    const std::size_t whole = out.size();
    AddOutput(out, u"G", 1, Wide(u"cut"));
    // The last record claims more bytes than the slot holds: not read.
    std::uint32_t tooLong = 4000;
    // The length field lies 68 bytes into the header. G now claims 4000 bytes, far more than the
    // buffer has left, so its column must still read "old".
    std::memcpy(out.data() + whole + 68, &tooLong, 4);
    g_PluginOutput() = {reinterpret_cast<const PLUGINOUTPUT*>(out.data()), static_cast<std::int32_t>(out.size()), 8};

    EXPECT_TRUE(engine.StoreEncodedValues(5));
    // The slot points into the local vector out, so it is emptied before that memory goes; the
    // second StoreEncodedValues call below relies on it being empty too.
    g_PluginOutput() = {};
    const char* want[] = {"-12", "12A", "-12", "12A", "Text", "\xC3\xA9t\xC3\xA9", "old"};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(g_BreloDB.m_columns[i].value.utf8(), want[i]) << names[i];
    ASSERT_EQ(manager.got.size(), 1u);
    EXPECT_EQ(manager.got[0].id, MID_ADDITEM);
    EXPECT_EQ(manager.got[0].data, (Bytes{5, 0, 0, 0}));

    manager.got.clear();
    EXPECT_FALSE(engine.StoreEncodedValues(6));  // no outputs: nothing stored, nothing sent
    EXPECT_TRUE(manager.got.empty());
}

TEST(EngineStatus, StatusWordOfEachFamily) {
    PrintProcess e;
    // Three different values show which word was picked: models 1, 2 and 5 read the first status,
    // 8 the second, and 6 and 7 read m_nStatusP. No window is created for this.
    e.m_nStatus = {0x11, 0x22};
    e.m_nStatusP = 0x33;
    const std::pair<int, std::uint64_t> cases[] = {{1, 0x11}, {2, 0x11}, {5, 0x11}, {6, 0x33}, {7, 0x33}, {8, 0x22}};
    for (auto [model, word] : cases) {
        e.m_nModel = model;
        EXPECT_EQ(e.GetStatusWord(), word) << model;
    }
}

}  // namespace

// The message lookup component against BRELO.mdb fixtures made by the Access
// fixture writer, and its table reader against public Access files.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>

#include "MsgTable.h"
#include "dobrin/AccessReader.h"
#include "dobrin/Dobrin.h"
#include "platform/DynLib.h"
#include "platform/Registry.h"
#include "platform/Text.h"
#include "testing/AccessWriter.h"
#include "testing/TempDir.h"

namespace brelo::dobrin {
namespace {

using namespace brelo::testing;
namespace fs = std::filesystem;

const char* const kLangColumns[] = {"msgstr_kor", "msgstr_eng", "msgstr_jpy", "msgstr_chs", "msgstr_cht",
                                    "msgstr_esp", "msgstr_por", "msgstr_per", "msgstr_rus"};

// A message row: id and the texts of the nine language columns (Null where
// not given).
std::vector<AccessValue> Msg(const std::string& id, const std::string& kor, const AccessValue& eng,
                             const std::string& esp = "") {
    std::vector<AccessValue> row{id, kor, eng};
    for (int i = 0; i < 7; ++i) row.push_back(kAccessNull);
    if (!esp.empty()) row[6] = esp;
    return row;
}

AccessTable MsgStringTable() {
    AccessTable t{"MsgString", {{"msg_ID", AccessType::Text, 5}}, {}};
    for (const char* c : kLangColumns) t.columns.push_back({c, AccessType::Text, 255});
    t.rows = {
        Msg("M0087", "\xEC\x95\x88\xEB\x85\x95", std::string("  Card printed  "), "Tarjeta impresa"),
        Msg("M001", "four", std::string("Four-character id")),
        Msg("M0002", "kor only", kAccessNull),
        Msg("M0003", "empty", std::string("")),
        Msg("M0004", "blank", std::string("   ")),
    };
    return t;
}

std::u16string Text(const char16_t* buffer) { return std::u16string(buffer); }

class DobrinTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A copy of the library in a folder of its own, so its own-folder
        // database is this test's fixture.
        componentDir_ = dir_.File("component");
        fs::create_directories(componentDir_);
        fs::copy_file(BinDir() + "/Dobrin.so", componentDir_ + "/Dobrin.so");
        ASSERT_TRUE(lib_.Open(componentDir_ + "/Dobrin.so")) << lib_.LastError();
        getClassObject_ = lib_.Function<com::DllGetClassObjectFn>("DllGetClassObject");
        ASSERT_NE(getClassObject_, nullptr);

        appDir_ = dir_.File("app");
        fs::create_directories(appDir_);
        ASSERT_EQ(WriteAccessFile(appDir_ + "/BRELO.mdb", {MsgStringTable()}), "");
        SetConfig(Utf8ToU16(appDir_), u"ENG");
    }

    void SetConfig(const std::u16string& appPath, const std::u16string& language) {
        ASSERT_TRUE(reg::SetString(kConfigKey, u"AppPath", appPath));
        ASSERT_TRUE(reg::SetString(kConfigKey, u"Langugae_Type", language));
    }

    // A new instance, which reads the settings as they are now.
    IclsDobrin* Create() {
        com::IClassFactory* factory = nullptr;
        EXPECT_EQ(getClassObject_(&CLSID_clsDobrin, &com::IID_IClassFactory, reinterpret_cast<void**>(&factory)),
                  com::S_OK);
        if (!factory) return nullptr;
        IclsDobrin* obj = nullptr;
        EXPECT_EQ(factory->CreateInstance(nullptr, IID_IclsDobrin, reinterpret_cast<void**>(&obj)), com::S_OK);
        factory->Release();
        return obj;
    }

    struct Answer {
        com::HRESULT hr;
        std::int32_t result;
        std::u16string text;
    };
    Answer Get(IclsDobrin* obj, const char16_t* id, std::int32_t size = 64) {
        std::vector<char16_t> buf(static_cast<size_t>(size) + 1, 0);
        std::int32_t result = -1;
        com::HRESULT hr = obj->GetMsgString(id, buf.data(), size, &result);
        return {hr, result, Text(buf.data())};
    }
    Answer Get2(IclsDobrin* obj, const char16_t* lang, const char16_t* id) {
        char16_t buf[64] = {};
        std::int32_t result = -1;
        com::HRESULT hr = obj->GetMsgString2(lang, id, buf, 64, &result);
        return {hr, result, Text(buf)};
    }

    ScopedBreloRoot root_;
    TempDir dir_;
    std::string componentDir_, appDir_;
    DynLib lib_;
    com::DllGetClassObjectFn getClassObject_ = nullptr;
};

TEST_F(DobrinTest, TextsByKeyInTheStoredLanguage) {
    struct Case {
        const char16_t* stored;  // Langugae_Type
        const char16_t* id;
        std::int32_t result;
        const char16_t* text;
    };
    const Case cases[] = {
        {u"ENG", u"M0087", 1, u"Card printed"},            // trimmed value
        {u"eng ", u"M0087", 1, u"Card printed"},           // stored language trimmed, then upper-cased
        {u"KO", u"M0087", 1, u"Card printed"},             // not three characters: English
        {u"KOR", u"M0087", 1, u"\uC548\uB155"},
        {u"Kor", u"M0002", 1, u"kor only"},
        {u"XYZ", u"M0087", 1, u""},                        // unknown language: row found, no text
        {u"ENG", u"M001", 1, u"Four-character id"},        // four-character id
        {u"ENG", u"M0087extra", 1, u"Card printed"},       // only the first five characters count
        {u"ENG", u" M001", 1, u"Four-character id"},       // " M001" trimmed
        {u"ENG", u"  M001", 0, u""},                       // "  M00" is no id
        {u"ENG", u"m0087", 1, u"Card printed"},            // ids compare without case
        {u"ENG", u"M9999", 0, u""},
        {u"ENG", u"", 0, u""},
        {u"ENG", u"M0002", 1, u" "},                       // Null cell: one space
        {u"ENG", u"M0003", 1, u""},                        // empty cell
        {u"ENG", u"M0004", 1, u""},                        // blanks trimmed away
    };
    for (const Case& c : cases) {
        SetConfig(Utf8ToU16(appDir_), c.stored);
        IclsDobrin* obj = Create();
        ASSERT_NE(obj, nullptr);
        Answer a = Get(obj, c.id);
        EXPECT_EQ(a.hr, com::S_OK) << U16ToUtf8(c.id);
        EXPECT_EQ(a.result, c.result) << U16ToUtf8(c.stored) << " " << U16ToUtf8(c.id);
        EXPECT_EQ(a.text, c.text) << U16ToUtf8(c.stored) << " " << U16ToUtf8(c.id);
        obj->Release();
    }
}

// A row whose id is Null is no row of any id, not even of an empty or
// all-blank one.
TEST_F(DobrinTest, RowWithoutIdMatchesNoKey) {
    AccessTable t = MsgStringTable();
    t.rows.insert(t.rows.begin(), Msg("", "no id", std::string("No id")));
    t.rows.front()[0] = kAccessNull;
    ASSERT_EQ(WriteAccessFile(appDir_ + "/BRELO.mdb", {t}), "");
    IclsDobrin* obj = Create();
    ASSERT_NE(obj, nullptr);
    for (const char16_t* id : {u"", u"   ", u"     M0087"}) {
        Answer a = Get(obj, id);
        EXPECT_EQ(a.hr, com::S_OK) << U16ToUtf8(id);
        EXPECT_EQ(a.result, 0) << "'" << U16ToUtf8(id) << "'";
        EXPECT_EQ(a.text, u"") << "'" << U16ToUtf8(id) << "'";
    }
    EXPECT_EQ(Get(obj, u"M0087").text, u"Card printed");
    obj->Release();
}

TEST_F(DobrinTest, SettingsAreReadAtCreation) {
    IclsDobrin* eng = Create();
    SetConfig(Utf8ToU16(appDir_), u"ESP");
    IclsDobrin* esp = Create();
    EXPECT_EQ(Get(eng, u"M0087").text, u"Card printed");
    EXPECT_EQ(Get(esp, u"M0087").text, u"Tarjeta impresa");
    eng->Release();
    esp->Release();
}

TEST_F(DobrinTest, TextIsCutToTheBufferAndTerminated) {
    IclsDobrin* obj = Create();
    char16_t buf[16];
    std::fill(std::begin(buf), std::end(buf), u'#');
    std::int32_t result = 0;
    ASSERT_EQ(obj->GetMsgString(u"M0087", buf, 6, &result), com::S_OK);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(Text(buf), u"Card ");                      // five characters and the terminator
    EXPECT_EQ(buf[6], u'#');                             // nothing beyond the buffer
    ASSERT_EQ(obj->GetMsgString(u"M0087", buf, 1, &result), com::S_OK);
    EXPECT_EQ(buf[0], 0);
    EXPECT_EQ(buf[1], u'a');                             // left from the call before
    // A size of zero writes nothing but still answers.
    buf[0] = u'#';
    ASSERT_EQ(obj->GetMsgString(u"M0087", buf, 0, &result), com::S_OK);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(buf[0], u'#');
    obj->Release();
}

TEST_F(DobrinTest, SecondFormTakesTheLanguageAndTheOwnFolder) {
    // The stored AppPath has no database; GetMsgString2 reads the one beside
    // the component.
    ASSERT_EQ(WriteAccessFile(componentDir_ + "/BRELO.mdb", {MsgStringTable()}), "");
    fs::remove(appDir_ + "/BRELO.mdb");
    SetConfig(Utf8ToU16(appDir_), u"KOR");
    IclsDobrin* obj = Create();
    struct Case {
        const char16_t* lang;
        const char16_t* id;
        std::int32_t result;
        const char16_t* text;
    };
    const Case cases[] = {
        {u"ESP", u"M0087", 1, u"Tarjeta impresa"},
        {u"esp", u"M0087", 1, u"Tarjeta impresa"},
        {u"ESPANOL", u"M0087", 1, u"Tarjeta impresa"},  // first three characters
        {u" ES", u"M0087", 1, u""},                     // "ES" is no language
        {u"ENG", u"M001", 1, u"Four-character id"},
        {u"POR", u"M0087", 1, u" "},                    // Null cell
        {u"ESP", u"M0000", 0, u""},
    };
    for (const Case& c : cases) {
        Answer a = Get2(obj, c.lang, c.id);
        EXPECT_EQ(a.hr, com::S_OK) << U16ToUtf8(c.lang);
        EXPECT_EQ(a.result, c.result) << U16ToUtf8(c.lang) << " " << U16ToUtf8(c.id);
        EXPECT_EQ(a.text, c.text) << U16ToUtf8(c.lang) << " " << U16ToUtf8(c.id);
    }
    // The first form still looks in AppPath, which has no database now.
    EXPECT_EQ(Get(obj, u"M0087").hr, DB_E_FILENOTFOUND);
    obj->Release();
}

TEST_F(DobrinTest, FailuresLeaveTheBufferUntouched) {
    AccessTable other{"Other", {{"msg_ID", AccessType::Text, 5}}, {{std::string("M0087")}}};
    AccessTable noId{"MsgString", {{"id", AccessType::Text, 5}, {"msgstr_eng", AccessType::Text, 9}}, {}};
    AccessTable noEnglish{"MsgString", {{"msg_ID", AccessType::Text, 5}}, {{std::string("M0087")}}};
    struct Case {
        const char* what;
        std::vector<AccessTable> tables;  // empty: no file at all
        std::string garbage;              // written instead of a database
        com::HRESULT hr;
    };
    const Case cases[] = {
        {"missing file", {}, "", DB_E_FILENOTFOUND},
        {"not a database", {}, "this is not an Access file", DB_E_BADFORMAT},
        {"missing table", {other}, "", DB_E_TABLENOTFOUND},
        {"missing id column", {noId}, "", DB_E_TOOFEWPARAMS},
        {"missing language column", {noEnglish}, "", DB_E_ITEMNOTFOUND},
    };
    for (const Case& c : cases) {
        fs::remove(appDir_ + "/BRELO.mdb");
        if (!c.tables.empty()) {
            ASSERT_EQ(WriteAccessFile(appDir_ + "/BRELO.mdb", c.tables), "") << c.what;
        }
        if (!c.garbage.empty()) dir_.Write("app/BRELO.mdb", c.garbage + std::string(5000, '\0'));
        IclsDobrin* obj = Create();
        char16_t buf[8] = {u'u', u'n', u't', u'o', u'u', u'c', u'h', 0};
        std::int32_t result = -1;
        EXPECT_EQ(obj->GetMsgString(u"M0087", buf, 8, &result), c.hr) << c.what;
        EXPECT_EQ(result, 0) << c.what;
        EXPECT_EQ(Text(buf), u"untouch") << c.what;
        obj->Release();
    }
}

// The language's column is read from a found row only: without that column
// an unknown id is still just not found, and other languages still work.
TEST_F(DobrinTest, MissingLanguageColumnMattersOnlyForAFoundRow) {
    AccessTable koreanOnly{"MsgString",
                           {{"msg_ID", AccessType::Text, 5}, {"msgstr_kor", AccessType::Text, 255}},
                           {{std::string("M0087"), std::string("kor text")}}};
    ASSERT_EQ(WriteAccessFile(appDir_ + "/BRELO.mdb", {koreanOnly}), "");
    IclsDobrin* eng = Create();
    Answer unknown = Get(eng, u"M9999");
    EXPECT_EQ(unknown.hr, com::S_OK);
    EXPECT_EQ(unknown.result, 0);
    EXPECT_EQ(unknown.text, u"");
    EXPECT_EQ(Get(eng, u"M0087").hr, DB_E_ITEMNOTFOUND);
    eng->Release();
    SetConfig(Utf8ToU16(appDir_), u"KOR");
    IclsDobrin* kor = Create();
    Answer found = Get(kor, u"M0087");
    EXPECT_EQ(found.hr, com::S_OK);
    EXPECT_EQ(found.result, 1);
    EXPECT_EQ(found.text, u"kor text");
    kor->Release();
}

TEST_F(DobrinTest, MissingSettingsMeanRootFolderAndEnglish) {
    ASSERT_TRUE(reg::DeleteKey(kConfigKey));
    IclsDobrin* obj = Create();
    if (fs::exists("/BRELO.mdb")) GTEST_SKIP() << "a /BRELO.mdb exists on this machine";
    EXPECT_EQ(Get(obj, u"M0087").hr, DB_E_FILENOTFOUND);
    obj->Release();
}

TEST_F(DobrinTest, ObjectModel) {
    auto canUnload = lib_.Function<com::DllCanUnloadNowFn>("DllCanUnloadNow");
    ASSERT_NE(canUnload, nullptr);
    EXPECT_EQ(canUnload(), com::S_OK);

    void* out = reinterpret_cast<void*>(1);
    const com::Guid other{0x12345678, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
    EXPECT_EQ(getClassObject_(&other, &com::IID_IClassFactory, &out), com::CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(out, nullptr);

    com::IClassFactory* factory = nullptr;
    ASSERT_EQ(getClassObject_(&CLSID_clsDobrin, &com::IID_IClassFactory, reinterpret_cast<void**>(&factory)),
              com::S_OK);
    IclsDobrin* obj = nullptr;
    com::IUnknown* outer = factory;
    EXPECT_EQ(factory->CreateInstance(outer, IID_IclsDobrin, reinterpret_cast<void**>(&obj)),
              com::CLASS_E_NOAGGREGATION);
    ASSERT_EQ(factory->CreateInstance(nullptr, com::IID_IUnknown, reinterpret_cast<void**>(&obj)), com::S_OK);
    factory->Release();
    EXPECT_EQ(canUnload(), com::S_FALSE);

    IclsDobrin* again = nullptr;
    EXPECT_EQ(obj->QueryInterface(IID_IclsDobrin, reinterpret_cast<void**>(&again)), com::S_OK);
    EXPECT_EQ(again, obj);
    EXPECT_EQ(obj->QueryInterface(com::IID_IClassFactory, &out), com::E_NOINTERFACE);
    EXPECT_EQ(again->Release(), 1u);
    EXPECT_EQ(obj->Release(), 0u);
    EXPECT_EQ(canUnload(), com::S_OK);
}

TEST_F(DobrinTest, RegistrationNamesTheLibraryFile) {
    auto reg = lib_.Function<com::DllRegisterServerFn>("DllRegisterServer");
    auto unreg = lib_.Function<com::DllUnregisterServerFn>("DllUnregisterServer");
    ASSERT_NE(reg, nullptr);
    ASSERT_NE(unreg, nullptr);
    ASSERT_EQ(reg(), com::S_OK);
    const std::u16string classKey =
        u"HKEY_CURRENT_USER\\Software\\Classes\\CLSID\\{6C1D9A52-3B7E-4F0A-9D41-2E8B5C7A1F03}";
    std::u16string value;
    ASSERT_TRUE(reg::GetString(classKey + u"\\InprocServer32", u"", value));
    EXPECT_EQ(fs::canonical(U16ToUtf8(value)), fs::canonical(componentDir_ + "/Dobrin.so"));
    ASSERT_TRUE(reg::GetString(u"HKEY_CURRENT_USER\\Software\\Classes\\Dobrin.clsDobrin\\CLSID", u"", value));
    EXPECT_EQ(value, u"{6C1D9A52-3B7E-4F0A-9D41-2E8B5C7A1F03}");
    EXPECT_EQ(unreg(), com::S_OK);
    EXPECT_FALSE(reg::KeyExists(classKey));
}

// The table reader on Access files that nobody here wrote.
TEST(DobrinTableReader, ReadsPublicAccessFiles) {
    const std::string dir = SharedDir() + "/fixtures/access/";
    struct Case {
        const char* file;
        const char* table;
        const char16_t* keyColumn;
        const char16_t* key;
        const char16_t* column;
        bool found, isNull;
        const char16_t* text;
    };
    const Case cases[] = {
        {"nwind.mdb", "Customers", u"CustomerID", u"ANATR", u"City", true, false, u"M\u00E9xico D.F."},
        {"nwind.mdb", "Customers", u"CustomerID", u"alfki", u"ContactName", true, false, u"Maria Anders"},
        {"nwind.mdb", "Customers", u"CustomerID", u"ALFKI", u"Region", true, true, u""},
        {"nwind.mdb", "Customers", u"CustomerID", u"ZZZZZ", u"City", false, false, u""},
        {"DateTestDatabase.mdb", "DateTest", u"ShortTextCol", u"No new line", u"LongTextCol", true, false,
         u"New line\r\nin field"},
    };
    for (const Case& c : cases) {
        MsgRow row;
        ASSERT_EQ(ReadTextRow(dir + c.file, c.table, c.keyColumn, c.key, c.column, u"", row), com::S_OK) << c.file;
        EXPECT_EQ(row.found, c.found) << U16ToUtf8(c.key);
        EXPECT_EQ(row.isNull, c.isNull) << U16ToUtf8(c.key);
        EXPECT_EQ(row.text, c.text) << U16ToUtf8(c.key);
    }
    MsgRow row;
    EXPECT_EQ(ReadTextRow(dir + "nwind.mdb", "MsgString", u"msg_ID", u"M0087", u"msgstr_eng", u"", row),
              DB_E_TABLENOTFOUND);
    EXPECT_EQ(ReadTextRow(dir + "DateTestDatabase.mdb", "MsgString", u"msg_ID", u"M0087", u"", u"", row),
              DB_E_TABLENOTFOUND);
}

// The shared reader lists every user table of a public file and reads every
// cell of every record, as many records as mdb-export finds, with no error.
TEST(DobrinTableReader, ListsAndReadsEveryTableOfNwind) {
    const std::string file = SharedDir() + "/fixtures/access/nwind.mdb";
    AccessReader reader;
    ASSERT_TRUE(reader.Open(file));
    std::vector<std::string> listed;
    for (std::istringstream in(RunMdbTool("mdb-tables", {"-1", file})); !in.eof();) {
        std::string line;
        if (std::getline(in, line) && !line.empty()) listed.push_back(line);
    }
    ASSERT_EQ(reader.UserTables(), listed);
    for (const std::string& table : listed) {
        ASSERT_TRUE(reader.OpenTable(table)) << table;
        ASSERT_FALSE(reader.Columns().empty()) << table;
        std::size_t records = 0, bytes = 0;
        while (reader.Next()) {
            ++records;
            for (int c = 0; c < static_cast<int>(reader.Columns().size()); ++c)
                bytes += reader.Columns()[static_cast<size_t>(c)].kind == AccessKind::LongBinary ? reader.Bytes(c).size()
                                                                                               : reader.Text(c).size();
        }
        const std::string exported = RunMdbTool("mdb-export", {"-H", "-R", "\x1e", file, table});
        EXPECT_EQ(records, static_cast<std::size_t>(std::count(exported.begin(), exported.end(), '\x1e'))) << table;
        EXPECT_EQ(records, reader.RowCount()) << table;
        // A whole file is read to its end without a read error.
        EXPECT_EQ(reader.Error(), "") << table;
        EXPECT_GT(bytes, 0u) << table;
    }
    EXPECT_FALSE(reader.OpenTable("MsgString"));
    EXPECT_FALSE(reader.Open(SharedDir() + "/fixtures/access/none.mdb"));
}

}  // namespace
}  // namespace brelo::dobrin

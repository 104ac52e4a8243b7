// Message and interface texts loaded from a BRELO.db written by python3.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <cstdlib>
#include <new>

#include "database/CBreloDB.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "database/MsgTexts.h"
#include "testing/TempDir.h"

// Allocation failure on demand: while counting on this thread, the
// allocation numbered `t_fail_at` throws std::bad_alloc.
namespace {
thread_local bool t_counting = false;
thread_local long t_allocs = 0;
thread_local long t_fail_at = -1;
}  // namespace

void* operator new(std::size_t size) {
    if (t_counting && ++t_allocs == t_fail_at) {
        t_counting = false;
        throw std::bad_alloc();
    }
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return std::malloc(size ? size : 1); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace {

const char* const kSuffixes[] = {"eng", "kor", "chs", "cht", "fra", "esp", "per", "ptb", "rus", "jpn", "are"};

// Writes BRELO.db into `folder` with python3's sqlite3 module. Every
// language column of a row holds "<lang>:<text>" unless the row says
// otherwise; `extra` runs after the standard rows.
bool WriteMsgDb(const std::string& folder, const std::string& extra = "", bool withResource = true) {
    std::string py = "import sqlite3\nlangs = [";
    for (const char* s : kSuffixes) py += std::string("'") + s + "',";
    py += "]\nc = sqlite3.connect('" + folder + "/BRELO.db')\n"
          "c.execute('CREATE TABLE MsgString (note TEXT, ' + ', '.join('msgstr_' + l + ' TEXT' for l in langs) + ', msg_ID TEXT)')\n"
          "def msg(key, text, per=None):\n"
          "    vals = [per.get(l, l + ':' + text) if per else l + ':' + text for l in langs]\n"
          "    c.execute('INSERT INTO MsgString VALUES (' + ','.join('?' * 13) + ')', ['n'] + vals + [key])\n"
          "msg('M0033', 'cannot open')\n"
          "msg('M0055', 'line one\\\\r\\\\nline two\\\\nsame line')\n"
          "msg('M0060', 'first')\n"
          "msg('M0060', 'second')\n"
          "msg(None, 'no key')\n"
          "msg('M0070', '', {'kor': None, 'eng': 'only english', 'jpn': ''})\n"
          "msg('M0123', 'read failed')\n";
    if (withResource)
        py += "c.execute('CREATE TABLE ResourceString (str_ID, ' + ', '.join('str_' + l + ' TEXT' for l in langs) + ')')\n"
              "def res(key, text):\n"
              "    c.execute('INSERT INTO ResourceString VALUES (' + ','.join('?' * 12) + ')', [key] + [l + ':' + text for l in langs])\n"
              "res(2319, 'Software\\\\\\\\Vendor\\\\\\\\App')\n"
              "res('1275', 'camera failed')\n"
              "res('42abc', 'digits then letters')\n"
              "res('abc', 'no digits')\n"
              "res(-7, 'Page %d of %s')\n";
    py += extra + "c.commit()\n";
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromStdString(py)});
    return p.waitForFinished(60000) && p.exitCode() == 0;
}

class MsgTextTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (auto& m : g_BreloDB.m_msg_maps) m.clear();
        for (auto& m : g_BreloDB.m_res_maps) m.clear();
        g_BreloDB.m_language = 0;
        brelo::SetProgramFolderForTests(dir_.path() + "/");
        old_ = brelo::SetMessageBoxHandler([this](const brelo::MessageBoxRequest& r) {
            boxes_.push_back(QString::fromStdU16String(r.caption + u"|" + r.text));
            return brelo::IDOK;
        });
    }
    void TearDown() override {
        brelo::SetMessageBoxHandler(old_);
        brelo::SetProgramFolderForTests("");
        g_BreloDB.m_language = 0;
    }
    brelo::testing::TempDir dir_;
    QStringList boxes_;
    brelo::MessageBoxHandler old_;
};

}  // namespace

TEST_F(MsgTextTest, LoadsEveryLanguageAndLooksUp) {
    ASSERT_TRUE(WriteMsgDb(dir_.path()));
    ASSERT_EQ(LoadMsgStringTables(), 1);
    EXPECT_TRUE(boxes_.isEmpty());
    EXPECT_FALSE(g_BreloDB.m_msg_db->IsOpen());  // closed after the load
    EXPECT_EQ(LookupMsgText("M0033"), QStringLiteral("eng:cannot open"));
    EXPECT_EQ(LookupMsgText(QStringLiteral("M0055")), QStringLiteral("eng:line one\r\nline two\\nsame line"));
    EXPECT_EQ(LookupMsgText("m0055"), QString());  // keys are case-sensitive
    EXPECT_EQ(LookupMsgText("M9999"), QString());
    EXPECT_EQ(LookupMsgText("M0060"), QStringLiteral("eng:second"));  // the later row wins
    EXPECT_EQ(LookupMsgText(""), QStringLiteral("eng:no key"));        // NULL key: the empty key
    EXPECT_EQ(LookupMsgText("M0070"), QStringLiteral("only english"));
    EXPECT_EQ(LookupResText(2319), QStringLiteral("eng:Software\\\\Vendor\\\\App"));
    EXPECT_EQ(LookupResText(1275), QStringLiteral("eng:camera failed"));
    EXPECT_EQ(LookupResText(42), QStringLiteral("eng:digits then letters"));
    EXPECT_EQ(LookupResText(0), QStringLiteral("eng:no digits"));
    EXPECT_EQ(LookupResText(5), QString());
    // A database text used as a format goes through the type-safe formatter.
    EXPECT_EQ(LookupResText(-7, 3, QStringLiteral("9")), QStringLiteral("eng:Page 3 of 9"));
    EXPECT_EQ(LookupResText(-7), QStringLiteral("eng:Page %d of %s"));
    EXPECT_EQ(LookupResText(-7, 3), QStringLiteral("eng:Page 3 of "));  // a missing argument is empty

    // Switching the language needs no new read.
    for (int lang = 0; lang < 11; ++lang) {
        g_BreloDB.m_language = lang;
        EXPECT_EQ(LookupMsgText("M0033"), QString::fromLatin1(kSuffixes[lang]) + QStringLiteral(":cannot open"));
        EXPECT_EQ(LookupResText(1275), QString::fromLatin1(kSuffixes[lang]) + QStringLiteral(":camera failed"));
    }
    g_BreloDB.m_language = 1;
    EXPECT_EQ(LookupMsgText("M0070"), QString());  // NULL cell: empty, not another language
    g_BreloDB.m_language = 9;
    EXPECT_EQ(LookupMsgText("M0070"), QString());
    g_BreloDB.m_language = 11;
    EXPECT_EQ(LookupMsgText("M0033"), QString());
    EXPECT_EQ(LookupResText(1275), QString());
}

TEST_F(MsgTextTest, MissingDatabaseLoadsNothingSilently) {
    EXPECT_EQ(LoadMsgStringTables(), 0);
    EXPECT_TRUE(boxes_.isEmpty());
    EXPECT_EQ(LookupMsgText("M0033"), QString());
}

TEST_F(MsgTextTest, MissingTableOrColumnFailsTheLoad) {
    // No ResourceString table: the messages are loaded, the load fails on it.
    ASSERT_TRUE(WriteMsgDb(dir_.path(), "", false));
    EXPECT_EQ(LoadMsgStringTables(), 0);
    ASSERT_EQ(boxes_.size(), 1);
    EXPECT_EQ(boxes_[0], QStringLiteral("ERROR|eng:read failed"));
    EXPECT_EQ(LookupMsgText("M0033"), QStringLiteral("eng:cannot open"));
    EXPECT_FALSE(g_BreloDB.m_msg_db->IsOpen());
}

TEST_F(MsgTextTest, LanguageOutsideTheTableFails) {
    ASSERT_TRUE(WriteMsgDb(dir_.path()));
    ASSERT_TRUE(g_BreloDB.OpenMsgDB(QString::fromStdString(dir_.path() + "/BRELO.db")));
    g_BreloDB.m_msg_maps[0]["M0123"] = QStringLiteral("read failed");
    EXPECT_FALSE(g_BreloDB.m_msg_db->LoadStringTable(QStringLiteral("MsgString"), 11));
    EXPECT_EQ(boxes_, QStringList{QStringLiteral("ERROR|read failed")});
    g_BreloDB.CloseMsgDB();
    for (const auto& m : g_BreloDB.m_msg_maps) EXPECT_LE(m.size(), 1u);
}

// Running out of memory while the maps fill is a failed load: the result is
// 0, the reason is shown once and the message database is closed again.
TEST_F(MsgTextTest, AllocationFailureFailsTheLoad) {
    ASSERT_TRUE(WriteMsgDb(dir_.path()));
    t_allocs = 0;
    t_fail_at = -1;
    t_counting = true;
    ASSERT_EQ(LoadMsgStringTables(), 1);
    t_counting = false;
    const long total = t_allocs;
    ASSERT_GT(total, 20);
    for (auto& m : g_BreloDB.m_msg_maps) m.clear();
    for (auto& m : g_BreloDB.m_res_maps) m.clear();

    t_allocs = 0;
    t_fail_at = total / 2;
    t_counting = true;
    const int result = LoadMsgStringTables();
    t_counting = false;
    EXPECT_EQ(result, 0);
    EXPECT_EQ(boxes_.size(), 1) << boxes_.join(u'\n').toStdString();
    EXPECT_FALSE(g_BreloDB.m_msg_db->IsOpen());
    // Nothing is left behind that keeps the next load from working.
    boxes_.clear();
    EXPECT_EQ(LoadMsgStringTables(), 1);
    EXPECT_TRUE(boxes_.isEmpty()) << boxes_.join(u'\n').toStdString();
    EXPECT_EQ(LookupMsgText("M0033"), QStringLiteral("eng:cannot open"));
}

// The program's own message database, when the build has made it: the ids
// of the database layer have a text in every language.
TEST_F(MsgTextTest, ProgramDatabaseHasTheLayerMessages) {
    const std::string bin = brelo::testing::BinDir();
    if (bin.empty() || !QFile::exists(QString::fromStdString(bin + "/BRELO.db"))) GTEST_SKIP() << "BRELO.db not built";
    brelo::SetProgramFolderForTests(bin + "/");
    ASSERT_EQ(LoadMsgStringTables(), 1);
    for (int lang = 0; lang < 11; ++lang) {
        g_BreloDB.m_language = lang;
        for (const char* id :
             {"M0027", "M0033", "M0115", "M0119", "M0120", "M0121", "M0122", "M0123", "M0124", "D0471",
              "D0472", "D0473", "D0474", "D0475", "D0476", "D0477", "M0200", "M0201", "M0202", "M0203"})
            EXPECT_FALSE(LookupMsgText(id).isEmpty()) << id << " in language " << lang;
    }
}

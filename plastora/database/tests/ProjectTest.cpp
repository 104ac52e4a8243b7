// The project database object: paths, table check, project file, backups.
#include <gtest/gtest.h>

#include <QDateTime>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>
#include <thread>

#include <sqlite3.h>

#include "DbTestSupport.h"
#include "database/CBreloDB.h"
#include "platform/Profile.h"
#include "platform/Registry.h"

using dbtest::MessageLog;
using dbtest::Project;

namespace {

// The backup dialog of a test: runs `answer` while it lives.
class BackupDialogAnswer : public NullDatabaseUser {
public:
    explicit BackupDialogAnswer(std::function<void()> answer) : answer_(std::move(answer)) { g_BreloDB.SetUser(this); }
    ~BackupDialogAnswer() override { g_BreloDB.SetUser(nullptr); }
    void ShowBackupDialog() override { answer_(); }

private:
    std::function<void()> answer_;
};

std::string ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string("<missing>");
}

std::string Key(const char16_t* section, const char16_t* key) {
    return QString::fromStdU16String(brelo::GetPrivateProfileString(section, key, u"<none>", g_BreloDB.m_cbp_path.utf8()))
        .toStdString();
}

// A project file as another program would write it (plain INI, mixed case,
// a key we do not know).
void WriteCbp(const Project& p, const std::string& body) { p.dir().Write("Staff.cbp", body); }

class ProjectTest : public ::testing::Test {
protected:
    void SetUp() override { dbtest::InstallIdTexts(); }
    brelo::testing::ScopedBreloRoot root_;
};

}  // namespace

TEST_F(ProjectTest, PathsAndTableNames) {
    struct Case {
        const char* name;
        const char* table;
    } cases[] = {
        {"Staff", "Staff_tbl"},
        {"Staff 2024", "Staff_tbl"},
        {"Ünïcode-Card 7", "ncodeCard_tbl"},
        {"사원 카드", "사원카드_tbl"},
        {"123 !", "_tbl"},
    };
    for (const auto& c : cases) {
        brelo::testing::TempDir d;
        g_BreloDB.ResetProject();
        g_BreloDB.m_project_dir = QString::fromStdString(d.path() + "/");
        g_BreloDB.m_project_name = QString::fromUtf8(c.name);
        g_BreloDB.MakeProjectPaths();
        EXPECT_EQ(g_BreloDB.m_tbl_name.utf8(), c.table) << c.name;
        const std::string n = c.name;
        EXPECT_EQ(g_BreloDB.m_db_path.utf8(), d.path() + "/" + n + ".db");
        EXPECT_EQ(g_BreloDB.m_cbd_path.utf8(), d.path() + "/" + n + ".cbd");
        EXPECT_EQ(g_BreloDB.m_backup_cbp.utf8(), d.path() + "/Backup/" + n + ".cbp");
        EXPECT_TRUE(QFileInfo(QString::fromStdString(d.path() + "/ImageTmp")).isDir());
    }
    brelo::testing::TempDir d;
    g_BreloDB.m_cbp_path = QString::fromStdString(d.File("x.cbp"));
    g_BreloDB.m_project_name = QStringLiteral("Ünïcode-Card 7");
    g_BreloDB.SetTableName();  // unfiltered, and written to the project file
    EXPECT_EQ(g_BreloDB.m_tbl_name.utf8(), "Ünïcode-Card 7_tbl");
    EXPECT_EQ(Key(u"db", u"tablename"), "Ünïcode-Card 7_tbl");
    g_BreloDB.ResetProject();
}

TEST_F(ProjectTest, CheckTableRenamesTheFirstUserTable) {
    Project p(1);
    dbtest::Sqlite3(p.DbPath(), "ALTER TABLE Staff_tbl RENAME TO first_tbl; CREATE TABLE second_tbl (a);");
    ASSERT_TRUE(g_BreloDB.OpenDB());
    EXPECT_TRUE(g_BreloDB.CheckTable(QStringLiteral("Staff_tbl")));
    EXPECT_TRUE(g_BreloDB.m_card_db->IsTableExist(QStringLiteral("Staff_tbl")));
    EXPECT_TRUE(g_BreloDB.m_card_db->IsTableExist(QStringLiteral("second_tbl")));
    g_BreloDB.CloseDB();
    Project empty(0);
    dbtest::Sqlite3(empty.DbPath(), "DROP TABLE Staff_tbl;");
    ASSERT_TRUE(g_BreloDB.OpenDB());
    EXPECT_FALSE(g_BreloDB.CheckTable(QStringLiteral("Staff_tbl")));
    g_BreloDB.CloseDB();
}

TEST_F(ProjectTest, CheckTableCountsEveryNameNotStartingWithTheReservedPrefix) {
    // '_' in "sqlite_" is a literal underscore: sqliteData is a user table.
    Project p(0);
    dbtest::Sqlite3(p.DbPath(), "DROP TABLE Staff_tbl; CREATE TABLE sqliteData (a); CREATE TABLE other_tbl (b);");
    ASSERT_TRUE(g_BreloDB.OpenDB());
    EXPECT_TRUE(g_BreloDB.CheckTable(QStringLiteral("Staff_tbl")));
    EXPECT_TRUE(g_BreloDB.m_card_db->IsTableExist(QStringLiteral("Staff_tbl")));
    EXPECT_FALSE(g_BreloDB.m_card_db->IsTableExist(QStringLiteral("sqliteData")));
    EXPECT_TRUE(g_BreloDB.m_card_db->IsTableExist(QStringLiteral("other_tbl")));
    g_BreloDB.CloseDB();
}

TEST_F(ProjectTest, OpenAndCreateDatabase) {
    Project p(0);
    EXPECT_TRUE(g_BreloDB.CreateDatabase(QString()));
    EXPECT_TRUE(QFileInfo(QString::fromStdString(p.Folder() + "Preview")).isDir());
    p.dir().Write("ImageTmp/old.png", "x");
    QFile::remove(g_BreloDB.m_db_path);
    EXPECT_FALSE(g_BreloDB.OpenDB());  // a missing file is not created
    EXPECT_FALSE(g_BreloDB.CreateDatabase(QString()));
    EXPECT_FALSE(QFileInfo::exists(g_BreloDB.m_db_path));
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(p.Folder() + "ImageTmp/old.png")));
}

TEST_F(ProjectTest, LanguageAndColumnWidths) {
    g_BreloDB.m_language = 0;
    for (auto [id, index] : {std::pair{1236, 1}, {1222, 10}, {1223, 10}, {1300, 10}, {1228, 0}}) {
        g_BreloDB.SetLanguage(id);
        EXPECT_EQ(g_BreloDB.m_language, index) << id;
    }
    g_BreloDB.m_binding_len = 4;
    g_BreloDB.m_col_widths = QStringLiteral("120|0||80");
    EXPECT_EQ(g_BreloDB.BindingColumnWidths(), (std::vector<int>{120, 16, 16, 80}));
    g_BreloDB.m_col_widths.clear();
    EXPECT_EQ(g_BreloDB.BindingColumnWidths(), (std::vector<int>{16, 16, 16, 16}));
    g_BreloDB.m_binding_len = 0;
}

TEST_F(ProjectTest, ProjectFileRoundTrip) {
    Project p(1);
    const std::string longText(300, 'u');
    WriteCbp(p,
             "; written by hand\r\n[Custom]\r\nKeep=me\r\n[db]\r\nuid=" + longText +
                 "\r\nExtraKey=survives\r\n[BIND]\r\nCBD_Fields=Name|Photo\r\nTBL_Fields=Name|Photo\r\n"
                 "Col_Widths=120|80\r\n[print]\r\nPRTINFO_FName=info field\r\nPRTMARK_FName=" +
                 longText + "\r\n[ICEncoding]\r\nSetup=True\r\nType=T1\r\nFields=a|b|100#c|d|100\r\n"
                 "[RFEncoding]\r\nSETUP=TRUE\r\n[BACKUP]\r\nBackup=TRUE\r\n");
    MessageLog log;
    ASSERT_TRUE(g_BreloDB.LoadCBP(g_BreloDB.m_cbp_path, true));
    EXPECT_EQ(g_BreloDB.m_uid.utf8(), std::string(255, 'u'));
    EXPECT_EQ(g_BreloDB.m_prtmark_fname.utf8(), std::string(255, 'u'));
    EXPECT_EQ(g_BreloDB.m_prtinfo_fname.utf8(), "info field");  // read as PRTInfo_FName
    EXPECT_EQ(g_BreloDB.m_ic_setup, 0);                         // "True" is not "TRUE"
    EXPECT_EQ(g_BreloDB.m_rf_setup, 1);
    EXPECT_EQ(g_BreloDB.m_ic_fields.toStdString(), "a|b|100#c|d|100");
    EXPECT_EQ(g_BreloDB.m_pwd_text.toStdString(), "FALSE");
    EXPECT_EQ(g_BreloDB.m_db_type, 2);
    EXPECT_TRUE(log.texts().empty());  // proper save before: no comparison, no box
    // The file after the open.
    EXPECT_EQ(Key(u"DB", u"PWD"), "FALSE");
    EXPECT_EQ(Key(u"BACKUP", u"Backup"), "FALSE");
    EXPECT_EQ(Key(u"ICEncoding", u"Setup"), "FALSE");
    EXPECT_EQ(Key(u"DB", u"UID"), std::string(255, 'u'));
    EXPECT_EQ(Key(u"BIND", u"CBD_Fields"), "Name|Photo");
    EXPECT_EQ(Key(u"CBD", u"CBD_Name"), "Staff.cbd");
    EXPECT_EQ(Key(u"DB", u"TableName"), "Staff_tbl");
    EXPECT_EQ(Key(u"DB", u"ExtraKey"), "survives");
    EXPECT_EQ(Key(u"Custom", u"Keep"), "me");
    // Sections and keys were not doubled by the case-insensitive rewrite.
    const auto sections = brelo::GetPrivateProfileSectionNames(g_BreloDB.m_cbp_path.utf8());
    int dbSections = 0;
    for (const auto& s : sections) dbSections += brelo::U16EqualsNoCase(s, u"DB") ? 1 : 0;
    EXPECT_EQ(dbSections, 1);
    // The password text itself is never in the file.
    g_BreloDB.m_password = QStringLiteral("secret-word");
    g_BreloDB.m_pwd_flag = 1;
    g_BreloDB.SaveCBP();
    EXPECT_EQ(Key(u"DB", u"PWD"), "TRUE");
    EXPECT_EQ(ReadAll(g_BreloDB.m_cbp_path).find("secret"), std::string::npos);
    EXPECT_EQ(QString::fromUtf8(ReadAll(g_BreloDB.m_cbp_path)).indexOf(QStringLiteral("secret")), -1);
}

TEST_F(ProjectTest, MissingProjectFileGetsEveryKey) {
    Project p(1);
    ASSERT_TRUE(g_BreloDB.LoadCBP(g_BreloDB.m_cbp_path, true));
    EXPECT_EQ(Key(u"DB", u"PWD"), "FALSE");
    EXPECT_EQ(Key(u"DB", u"SQLiteDBName"), "Staff.db");
    EXPECT_EQ(Key(u"RFEncoding", u"Outputs"), "");
    // Copying settings from a template project.
    const std::string other = p.dir().Write("tpl.cbp", "[DB]\nPWD=TRUE\n[BIND]\nCBD_Fields=A|B\nCol_Widths=5|6\n");
    ASSERT_TRUE(g_BreloDB.CopyProjectSettings(QString::fromStdString(other)));
    EXPECT_EQ(g_BreloDB.m_cbd_fields.toStdString(), "A|B");
    EXPECT_EQ(g_BreloDB.m_tbl_fields.toStdString(), "");
    EXPECT_EQ(Key(u"DB", u"PWD"), "TRUE");
    EXPECT_EQ(Key(u"BIND", u"TBL_Fields"), "");
}

TEST_F(ProjectTest, ProjectFolderInTheRegistry) {
    Project p(0);
    const std::u16string key = u"HKEY_CURRENT_USER\\Software\\Test\\Plastora";
    g_BreloDB.m_res_maps[0][2319] = QStringLiteral("Software\\Test\\Plastora");
    EXPECT_FALSE(g_BreloDB.SaveCBPPath());  // the program's key is missing
    ASSERT_TRUE(brelo::reg::SetString(key, u"x", u"y"));
    ASSERT_TRUE(g_BreloDB.SaveCBPPath());
    std::u16string v;
    ASSERT_TRUE(brelo::reg::GetString(key + u"\\Config", u"CBPPath", v));
    EXPECT_EQ(QString::fromStdU16String(v).toStdString(), p.Folder());
    g_BreloDB.m_res_maps[0].erase(2319);
}

TEST_F(ProjectTest, Md5Digest) {
    brelo::testing::TempDir d;
    const std::string a = d.Write("a.bin", std::string(3000, 'z'));
    const std::string e = d.Write("empty.bin", "");
    char digest[33] = {};
    int len = 0;
    ASSERT_EQ(g_BreloDB.GetFileMD5(digest, len, QString::fromStdString(a)), 0);
    EXPECT_EQ(len, 32);
    ASSERT_TRUE(dbtest::RunPython("import hashlib,sys\nd=hashlib.md5(b'z'*3000).hexdigest()\nsys.exit(0 if d=='" +
                                  std::string(digest, 32) + "' else 1)"));
    ASSERT_EQ(g_BreloDB.GetFileMD5(digest, len, QString::fromStdString(e)), 0);
    EXPECT_EQ(std::string(digest, 32), "d41d8cd98f00b204e9800998ecf8427e");
    char keep[33] = "unchanged-unchanged-unchanged-xx";
    int keepLen = 7;
    EXPECT_NE(g_BreloDB.GetFileMD5(keep, keepLen, QString::fromStdString(d.File("nope"))), 0);
    EXPECT_EQ(keepLen, 7);
    EXPECT_EQ(std::string(keep, 32), "unchanged-unchanged-unchanged-xx");
}

TEST_F(ProjectTest, BackupRefreshAndRestore) {
    Project p(2);
    p.dir().Write("Staff.cbd", "design-1");
    g_BreloDB.SaveCBP();
    // First backup: the folder is made and all three files copied.
    ASSERT_TRUE(g_BreloDB.BackupProject());
    EXPECT_EQ(ReadAll(g_BreloDB.m_backup_cbd), "design-1");
    EXPECT_EQ(ReadAll(g_BreloDB.m_backup_db), ReadAll(g_BreloDB.m_db_path));
    EXPECT_FALSE(g_BreloDB.IsCBDChanged());
    // Identical files: nothing copied (the copy keeps its time stamp).
    const auto before = QFileInfo(g_BreloDB.m_backup_cbd).lastModified();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(g_BreloDB.BackupProject());
    EXPECT_EQ(QFileInfo(g_BreloDB.m_backup_cbd).lastModified(), before);
    // A changed design is found and refreshed.
    p.dir().Write("Staff.cbd", "design-2");
    EXPECT_TRUE(g_BreloDB.IsCBDChanged());
    ASSERT_TRUE(g_BreloDB.BackupCBD());
    EXPECT_EQ(ReadAll(g_BreloDB.m_backup_cbd), "design-2");
    // Restore copies the backups back over the project files.
    p.dir().Write("Staff.cbd", "broken");
    dbtest::Sqlite3(p.DbPath(), "DELETE FROM Staff_tbl;");
    EXPECT_TRUE(g_BreloDB.IsDBChanged());
    ASSERT_TRUE(g_BreloDB.RestoreProject());
    EXPECT_EQ(ReadAll(g_BreloDB.m_cbd_path), "design-2");
    EXPECT_EQ(dbtest::Sqlite3(p.DbPath(), "SELECT COUNT(*) FROM Staff_tbl;"), "2");
    EXPECT_EQ(dbtest::IntegrityCheck(p.DbPath()), "ok");
    // A database that differs while the table name is empty: the backup fails.
    dbtest::Sqlite3(p.DbPath(), "DELETE FROM Staff_tbl;");
    g_BreloDB.m_tbl_name.Clear();
    EXPECT_FALSE(g_BreloDB.BackupProject());
    g_BreloDB.m_tbl_name = QStringLiteral("Staff_tbl");
    // The project file missing: the backup fails before the others.
    p.dir().Write("Staff.cbd", "design-3");
    QFile::remove(g_BreloDB.m_cbp_path);
    EXPECT_FALSE(g_BreloDB.BackupProject());
    EXPECT_EQ(ReadAll(g_BreloDB.m_backup_cbd), "design-2");
}

TEST_F(ProjectTest, BackupFolderMissingRestoresNothing) {
    Project p(0);
    EXPECT_FALSE(g_BreloDB.RestoreProject());
    EXPECT_FALSE(g_BreloDB.RestoreCBD());
    p.dir().Write("Staff.cbd", "");
    ASSERT_TRUE(g_BreloDB.BackupCBD());  // a design alone: only its copy
    EXPECT_TRUE(QFileInfo::exists(g_BreloDB.m_backup_cbd));
    EXPECT_FALSE(QFileInfo::exists(g_BreloDB.m_backup_db));
}

TEST_F(ProjectTest, InterruptedRunOffersTheBackupAndKeepsIt) {
    Project p(1);
    p.dir().Write("Staff.cbd", "saved design");
    g_BreloDB.m_backup_flag = 1;
    g_BreloDB.SaveCBP();
    ASSERT_TRUE(g_BreloDB.BackupProject());
    // The backup copy an hour older than the design the run left.
    const QDateTime older = QDateTime::currentDateTime().addSecs(-3600);
    {
        QFile copy(g_BreloDB.m_backup_cbd);
        ASSERT_TRUE(copy.open(QIODevice::ReadWrite));
        ASSERT_TRUE(copy.setFileTime(older, QFileDevice::FileModificationTime));
    }
    // The run ended without a save: "Backup" is FALSE and the design changed.
    g_BreloDB.m_backup_flag = 0;
    g_BreloDB.SaveCBP();
    p.dir().Write("Staff.cbd", "half-edited design");
    const QString designTime = QFileInfo(g_BreloDB.m_cbd_path).lastModified().toString("yyyy-MM-dd HH:mm:ss");
    // The question with the texts the program shows.
    g_BreloDB.m_msg_maps[0]["M0120"] = QStringLiteral("Not closed properly.\r\n%s\r\nChoose.");
    g_BreloDB.m_msg_maps[0]["M0171"] = QStringLiteral("%s: current %s newer than backup %s.");
    g_BreloDB.m_msg_maps[0]["M0173"] = QStringLiteral("%s: both %s.");
    // The project file and its copy of the same second.
    {
        QFile copy(g_BreloDB.m_backup_cbp);
        ASSERT_TRUE(copy.open(QIODevice::ReadWrite));
        ASSERT_TRUE(copy.setFileTime(QFileInfo(g_BreloDB.m_cbp_path).lastModified(), QFileDevice::FileModificationTime));
    }
    const QString projectTime = QFileInfo(g_BreloDB.m_cbp_path).lastModified().toString("yyyy-MM-dd HH:mm:ss");
    int dialogs = 0;
    const BackupDialogAnswer restoreNothing([&] { ++dialogs; });
    MessageLog log;
    ASSERT_TRUE(g_BreloDB.LoadCBP(g_BreloDB.m_cbp_path, true));
    ASSERT_EQ(log.texts().size(), 1u);
    // Which copy is newer, with both times.
    EXPECT_EQ(log.texts()[0], ("Not closed properly.\r\nStaff.cbd: current " + designTime.toStdString() +
                               " newer than backup " + older.toString("yyyy-MM-dd HH:mm:ss").toStdString() +
                               ".\r\nStaff.cbp: both " + projectTime.toStdString() + ".\r\nChoose."));
    EXPECT_EQ(log.captions().at(0), "INFO");
    EXPECT_EQ(dialogs, 1);
    // The kept design is what the backup now holds, so discarding later
    // changes comes back to it; the older copy stays beside it with its time.
    EXPECT_EQ(ReadAll(g_BreloDB.m_backup_cbd), "half-edited design");
    const QString kept =
        g_BreloDB.m_backup_dir.str() + QStringLiteral("Staff.") + older.toString("yyyyMMdd-HHmmss") + QStringLiteral(".cbd");
    EXPECT_EQ(ReadAll(kept), "saved design");
    EXPECT_EQ(QFileInfo(kept).lastModified().toSecsSinceEpoch(), older.toSecsSinceEpoch());
    EXPECT_EQ(Key(u"BACKUP", u"Backup"), "FALSE");
}

TEST_F(ProjectTest, ProjectFileRestoredInTheBackupDialogIsNotOverwritten) {
    Project p(1);
    p.dir().Write("Staff.cbd", "saved design");
    g_BreloDB.m_cbd_fields = QStringLiteral("Name|Photo");
    g_BreloDB.m_tbl_fields = QStringLiteral("Name|Photo");
    g_BreloDB.m_col_widths = QStringLiteral("120|80");
    g_BreloDB.m_backup_flag = 1;
    g_BreloDB.SaveCBP();
    ASSERT_TRUE(g_BreloDB.BackupProject());
    // The interrupted run dropped a binding and never saved properly.
    g_BreloDB.m_cbd_fields = QStringLiteral("Name");
    g_BreloDB.m_tbl_fields = QStringLiteral("Name");
    g_BreloDB.m_col_widths = QStringLiteral("120");
    g_BreloDB.m_backup_flag = 0;
    g_BreloDB.SaveCBP();
    p.dir().Write("Staff.cbd", "half-edited design");
    // The user restores every file in the dialog, as the dialog does itself.
    const BackupDialogAnswer restoreAll([] {
        for (auto [from, to] : {std::pair{g_BreloDB.m_backup_cbp.str(), g_BreloDB.m_cbp_path.str()},
                                std::pair{g_BreloDB.m_backup_cbd.str(), g_BreloDB.m_cbd_path.str()}}) {
            QFile::remove(to);
            QFile::copy(from, to);
        }
    });
    MessageLog log;
    ASSERT_TRUE(g_BreloDB.LoadCBP(g_BreloDB.m_cbp_path, true));
    EXPECT_EQ(log.Joined(), "M0120");
    EXPECT_EQ(g_BreloDB.m_cbd_fields.toStdString(), "Name|Photo");
    EXPECT_EQ(g_BreloDB.m_col_widths.toStdString(), "120|80");
    EXPECT_EQ(Key(u"BIND", u"CBD_Fields"), "Name|Photo");
    EXPECT_EQ(Key(u"BIND", u"TBL_Fields"), "Name|Photo");
    EXPECT_EQ(Key(u"BIND", u"Col_Widths"), "120|80");
    EXPECT_EQ(Key(u"BACKUP", u"Backup"), "FALSE");
    EXPECT_EQ(ReadAll(g_BreloDB.m_cbd_path), "saved design");
}

// The card database is copied whole and as committed: a connection in the
// middle of a change is closed (its change undone) before the copy, so the
// backup never holds half a change.
TEST_F(ProjectTest, BackupCopiesTheCardDatabaseAsCommitted) {
    Project p(3);
    p.dir().Write("Staff.cbd", "design");
    g_BreloDB.SaveCBP();
    ASSERT_TRUE(g_BreloDB.OpenDB());
    sqlite3* db = g_BreloDB.m_card_db->Handle();
    ASSERT_NE(db, nullptr);
    // A change big enough that its pages reach the file before a commit.
    sqlite3_exec(db, "PRAGMA cache_size = 1;", nullptr, nullptr, nullptr);
    ASSERT_EQ(sqlite3_exec(db,
                           "BEGIN; WITH RECURSIVE n(i) AS (SELECT 100 UNION ALL SELECT i+1 FROM n WHERE i<2100) "
                           "INSERT INTO Staff_tbl (INDEX_, PRTMARK, Name) SELECT i, '0', printf('%.500c', 'y') FROM n;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    MessageLog log;
    ASSERT_TRUE(g_BreloDB.BackupProject());
    EXPECT_TRUE(log.texts().empty()) << log.Joined();
    EXPECT_EQ(dbtest::IntegrityCheck(g_BreloDB.m_backup_db.utf8()), "ok");
    EXPECT_EQ(dbtest::Sqlite3(g_BreloDB.m_backup_db.utf8(), "SELECT COUNT(*) FROM Staff_tbl;"), "3");
    EXPECT_FALSE(g_BreloDB.IsDBChanged());
}

// Files that cannot be read are never taken as equal, and a copy that could
// not be written fails the backup even when a later copy succeeds.
TEST_F(ProjectTest, UnreadableFilesDifferAndFailedCopiesFail) {
    Project p(1);
    g_BreloDB.SaveCBP();
    p.dir().Write("Staff.cbd", "design");
    ASSERT_TRUE(g_BreloDB.BackupProject());
    // A folder where a file should be: it cannot be read.
    QFile::remove(g_BreloDB.m_cbd_path);
    QFile::remove(g_BreloDB.m_backup_cbd);
    ASSERT_TRUE(QDir().mkpath(g_BreloDB.m_cbd_path + "/x"));
    ASSERT_TRUE(QDir().mkpath(g_BreloDB.m_backup_cbd + "/x"));
    EXPECT_TRUE(g_BreloDB.IsCBDChanged());
    QDir(g_BreloDB.m_cbd_path.str()).removeRecursively();
    p.dir().Write("Staff.cbd", "design");
    // The project file's copy cannot be replaced; the card database's can.
    ASSERT_TRUE(QFile::remove(g_BreloDB.m_backup_cbp));
    ASSERT_TRUE(QDir().mkpath(g_BreloDB.m_backup_cbp + "/x"));
    dbtest::Sqlite3(p.DbPath(), "UPDATE Staff_tbl SET Name = 'changed';");
    EXPECT_FALSE(g_BreloDB.BackupProject());
    EXPECT_EQ(dbtest::Sqlite3(g_BreloDB.m_backup_db.utf8(), "SELECT Name FROM Staff_tbl;"), "changed");
}

// A project folder with an Access card file and no card database: the
// conversion is offered later, and no backup error comes before it.
TEST_F(ProjectTest, AccessProjectOpensWithoutABackupError) {
    for (bool backupFolder : {false, true}) {
        SCOPED_TRACE(backupFolder ? "with a Backup folder" : "first open");
        Project p(0);
        g_BreloDB.CloseDB();
        ASSERT_TRUE(QFile::remove(g_BreloDB.m_db_path));
        p.dir().Write("Staff.mdb", std::string(512, '\0'));
        p.dir().Write("Staff.cbd", "design");
        WriteCbp(p, "[BACKUP]\r\nBackup=TRUE\r\n");
        if (backupFolder) { ASSERT_TRUE(QDir().mkpath(g_BreloDB.m_backup_dir)); }
        MessageLog log;
        ASSERT_TRUE(g_BreloDB.LoadCBP(g_BreloDB.m_cbp_path, true));
        EXPECT_TRUE(log.texts().empty()) << log.Joined();
        EXPECT_TRUE(g_BreloDB.AwaitsAccessConversion());
        EXPECT_TRUE(QFileInfo::exists(g_BreloDB.m_backup_cbd));
        EXPECT_FALSE(QFileInfo::exists(g_BreloDB.m_backup_db));
    }
}

// Scratch files left in ImageTmp by a run that ended without closing the
// project (killed) go when the project is opened next; while another
// program has the project open, its scratch files stay.
TEST_F(ProjectTest, ScratchFilesOfAnEndedRunGoAtTheNextOpen) {
    Project p(0);
    const QString scratch = g_BreloDB.m_project_dir.str() + QStringLiteral("ImageTmp/");
    auto leave = [&](const char* name) {
        QFile f(scratch + QLatin1String(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    };
    auto reopen = [&] {
        g_BreloDB.ResetProject();
        g_BreloDB.m_project_dir = QString::fromStdString(p.Folder());
        g_BreloDB.m_project_name = QStringLiteral("Staff");
        g_BreloDB.MakeProjectPaths();
    };
    ASSERT_TRUE(QDir().mkpath(scratch + QStringLiteral("sub")));
    leave("preview_pane_img_temp_PHOTO.png");
    leave("modify_card_temp_1.jpg");
    reopen();
    EXPECT_FALSE(QFileInfo::exists(scratch + QStringLiteral("preview_pane_img_temp_PHOTO.png")));
    EXPECT_FALSE(QFileInfo::exists(scratch + QStringLiteral("modify_card_temp_1.jpg")));
    EXPECT_TRUE(QFileInfo(scratch + QStringLiteral("sub")).isDir());

    // Files of this program's open project stay while it is open.
    leave("mine.png");
    g_BreloDB.MakeProjectPaths();
    EXPECT_TRUE(QFileInfo::exists(scratch + QStringLiteral("mine.png")));

    // Another program holds the project (its own lock on the folder).
    const QByteArray lock = QFile::encodeName(scratch + QStringLiteral(".inuse"));
    const int other = ::open(lock.constData(), O_RDWR);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::flock(other, LOCK_SH | LOCK_NB), 0);
    reopen();
    EXPECT_TRUE(QFileInfo::exists(scratch + QStringLiteral("mine.png")));
    ::close(other);  // that program ends (a killed one too: the lock goes with it)
    reopen();
    EXPECT_FALSE(QFileInfo::exists(scratch + QStringLiteral("mine.png")));
}

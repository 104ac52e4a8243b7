// A damaged card database: one repair, the damaged copies kept, the readable
// records carried over.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <thread>

#include "DbTestSupport.h"
#include "database/CBreloDB.h"
#include "platform/Paths.h"

using dbtest::MessageLog;
using dbtest::Project;

namespace {

// 2000 records in small pages, then `damaged` table leaf pages spread over
// the second half (one in the middle when only one) overwritten with garbage
// (python3 writes both). The number of records on the damaged pages is
// written to `lostFile` when one is given.
void MakeDamagedDb(const std::string& path, int damaged = 1, const std::string& lostFile = "") {
    ASSERT_TRUE(dbtest::RunPython(R"(
import os, sqlite3, sys
path = ')" + path + R"('
damaged = )" + std::to_string(damaged) + R"(
lost_file = ')" + lostFile + R"('
if os.path.exists(path): os.remove(path)
c = sqlite3.connect(path)
c.execute('PRAGMA page_size=1024')
c.execute('CREATE TABLE Staff_tbl (INDEX_ INTEGER PRIMARY KEY, PRTMARK TEXT, PRTINFO TEXT, "Full Name" TEXT, Photo BLOB)')
c.executemany('INSERT INTO Staff_tbl VALUES (?,?,?,?,?)', [(i, '0', '', 'name%d' % i + 'x' * 60, None) for i in range(1, 2001)])
c.commit(); c.close()
data = bytearray(open(path, 'rb').read())
pages = len(data) // 1024
lost = 0
starts = [pages // 2] if damaged == 1 else [pages * (k + 1) // (damaged + 1) for k in range(damaged)]
for start in starts:
    for p in range(start, pages):
        off = p * 1024
        if data[off] == 0x0D:
            lost += (data[off + 3] << 8) | data[off + 4]
            data[off:off + 64] = b'\xff' * 64
            break
    else:
        sys.exit(1)
open(path, 'wb').write(bytes(data))
if lost_file: open(lost_file, 'w').write(str(lost))
)"));
}

class RepairTest : public ::testing::Test {
protected:
    void SetUp() override { dbtest::InstallIdTexts(); }
};

}  // namespace

TEST_F(RepairTest, CorruptReadRepairsOnceAndKeepsTheRecords) {
    Project p(0);
    MakeDamagedDb(p.DbPath());
    MessageLog log;
    ASSERT_TRUE(g_BreloDB.OpenDB());
    EXPECT_FALSE(g_BreloDB.m_card_db->SelectAll(QStringLiteral("Staff_tbl"), true));
    EXPECT_EQ(log.Joined(), "M0119,M0121");
    EXPECT_EQ(log.captions().back(), "INFO");
    EXPECT_EQ(dbtest::IntegrityCheck(p.DbPath()), "ok");
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(p.Folder() + "Staff_corrupted.db")));
    // Full column names, fixed columns first.
    EXPECT_EQ(dbtest::Sqlite3(p.DbPath(), "SELECT group_concat(name, ',') FROM pragma_table_info('Staff_tbl');"),
              "INDEX_,PRTMARK,PRTINFO,Full Name,Photo");
    // Every record outside the damaged page is there, unchanged.
    const int kept = std::stoi(dbtest::Sqlite3(p.DbPath(), "SELECT COUNT(*) FROM Staff_tbl;"));
    EXPECT_GT(kept, 1900);
    EXPECT_LT(kept, 2000);
    EXPECT_EQ(dbtest::Sqlite3(p.DbPath(), "SELECT COUNT(*) FROM Staff_tbl WHERE \"Full Name\" <> 'name'||INDEX_||"
                                          "replace(printf('%60s',''),' ','x');"),
              "0");
    EXPECT_EQ(dbtest::Sqlite3(p.DbPath(), "SELECT max(INDEX_) FROM Staff_tbl;"), "2000");

    // A second damage keeps the first damaged copy and adds a numbered one.
    log.Clear();
    MakeDamagedDb(p.DbPath());
    ASSERT_TRUE(g_BreloDB.OpenDB());
    EXPECT_FALSE(g_BreloDB.m_card_db->SelectAll(QStringLiteral("Staff_tbl"), true));
    EXPECT_EQ(log.Joined(), "M0119,M0121");
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(p.Folder() + "Staff_corrupted.db")));
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(p.Folder() + "Staff_corrupted_2.db")));
}

TEST_F(RepairTest, WorkerThreadLeavesTheRepairToTheOwner) {
    Project p(0);
    MakeDamagedDb(p.DbPath());
    MessageLog log;
    ASSERT_TRUE(g_BreloDB.OpenDB());
    std::thread worker([] { g_BreloDB.m_card_db->SelectAll(QStringLiteral("Staff_tbl"), true); });
    worker.join();
    EXPECT_EQ(log.Joined(), "M0119");
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(p.Folder() + "Staff_corrupted.db")));
    // The next operation of the user-interface thread runs it.
    g_BreloDB.m_card_db->ClearColumns();
    EXPECT_EQ(log.Joined(), "M0119,M0121");
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(p.Folder() + "Staff_corrupted.db")));
    EXPECT_EQ(dbtest::IntegrityCheck(p.DbPath()), "ok");
}

TEST_F(RepairTest, OnlyTheCardDatabaseIsRepaired) {
    Project p(0);
    brelo::testing::TempDir d;
    const std::string other = d.File("other.db");
    MakeDamagedDb(other);
    MessageLog log;
    SQLiteWrapper w;
    ASSERT_TRUE(w.Open(QString::fromStdString(other)));
    EXPECT_EQ(w.QueryInt(SqlQuery("SELECT COUNT(\"Full Name\") FROM Staff_tbl")), 0);
    EXPECT_EQ(log.Joined(), "M0119");
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(d.File("other_corrupted.db"))));
}

// Records between two damaged pages are still readable and are kept too:
// only the records on the damaged pages are lost. The look-ups of single
// records that find them stop at the bound: with none allowed, only the
// scans from either end carry records over.
TEST_F(RepairTest, RecordsBetweenDamagedPagesAreKeptWithinTheLookupBound) {
    Project p(0);
    struct Bound {
        ~Bound() { g_BreloDB.SetRepairLookupBound(CBreloDB::kRepairLookups); }
    } restore;
    for (long bound : {CBreloDB::kRepairLookups, 0L}) {
        SCOPED_TRACE(bound);
        const std::string lostFile = p.dir().File("lost.txt");
        MakeDamagedDb(p.DbPath(), 2, lostFile);
        std::string lost;
        ASSERT_TRUE(brelo::ReadFile(lostFile, lost));
        g_BreloDB.SetRepairLookupBound(bound);
        MessageLog log;
        ASSERT_TRUE(g_BreloDB.OpenDB());
        EXPECT_FALSE(g_BreloDB.m_card_db->SelectAll(QStringLiteral("Staff_tbl"), true));
        EXPECT_EQ(log.Joined(), "M0119,M0121");
        EXPECT_EQ(dbtest::IntegrityCheck(p.DbPath()), "ok");
        const int kept = std::stoi(dbtest::Sqlite3(p.DbPath(), "SELECT COUNT(*) FROM Staff_tbl;"));
        if (bound > 0) {
            EXPECT_EQ(kept, 2000 - std::stoi(lost));
        } else {
            EXPECT_LT(kept + 100, 2000 - std::stoi(lost));
        }
        EXPECT_EQ(dbtest::Sqlite3(p.DbPath(), "SELECT min(INDEX_) || '-' || max(INDEX_) FROM Staff_tbl;"), "1-2000");
        EXPECT_EQ(dbtest::Sqlite3(p.DbPath(), "SELECT COUNT(*) FROM Staff_tbl WHERE \"Full Name\" <> 'name'||INDEX_||"
                                              "replace(printf('%60s',''),' ','x');"),
                  "0");
    }
}

// After a repair the user learns how many records were kept and how many
// could not be read, where the damaged file was kept and where the last good
// backup copy is.
TEST_F(RepairTest, TheRepairTellsWhatWasKeptAndLost) {
    Project p(0);
    auto& texts = g_BreloDB.m_msg_maps[0];
    texts["M0121"] = QStringLiteral("kept %s lost %s damaged %s backup %s");
    texts["D0472"] = QStringLiteral("none");
    const std::string lostFile = p.dir().File("lost.txt");
    MakeDamagedDb(p.DbPath(), 2, lostFile);
    std::string lost;
    ASSERT_TRUE(brelo::ReadFile(lostFile, lost));
    ASSERT_GT(std::stoi(lost), 10);
    MessageLog log;
    ASSERT_TRUE(g_BreloDB.OpenDB());
    EXPECT_FALSE(g_BreloDB.m_card_db->SelectAll(QStringLiteral("Staff_tbl"), true));
    const std::string kept = dbtest::Sqlite3(p.DbPath(), "SELECT COUNT(*) FROM Staff_tbl;");
    EXPECT_EQ(std::stoi(kept), 2000 - std::stoi(lost));
    ASSERT_EQ(log.texts().size(), 2u);
    EXPECT_EQ(log.texts()[1], "kept " + kept + " lost " + lost + " damaged " + p.Folder() + "Staff_corrupted.db backup none");
    EXPECT_EQ(log.captions()[1], "INFO");

    // A backup copy that is itself damaged is no good copy.
    log.Clear();
    ASSERT_TRUE(QDir().mkpath(g_BreloDB.m_backup_dir));
    MakeDamagedDb(p.DbPath(), 1, lostFile);
    ASSERT_TRUE(QFile::copy(g_BreloDB.m_db_path, g_BreloDB.m_backup_db));
    ASSERT_TRUE(g_BreloDB.OpenDB());
    EXPECT_FALSE(g_BreloDB.m_card_db->SelectAll(QStringLiteral("Staff_tbl"), true));
    ASSERT_EQ(log.texts().size(), 2u);
    EXPECT_NE(log.texts()[1].find("backup none"), std::string::npos) << log.texts()[1];

    // A sound backup copy of the project: the box names it.
    log.Clear();
    ASSERT_TRUE(QFile::remove(g_BreloDB.m_backup_db));
    ASSERT_TRUE(QFile::copy(g_BreloDB.m_db_path, g_BreloDB.m_backup_db));
    MakeDamagedDb(p.DbPath(), 1, lostFile);
    ASSERT_TRUE(brelo::ReadFile(lostFile, lost));
    ASSERT_TRUE(g_BreloDB.OpenDB());
    EXPECT_FALSE(g_BreloDB.m_card_db->SelectAll(QStringLiteral("Staff_tbl"), true));
    ASSERT_EQ(log.texts().size(), 2u);
    EXPECT_EQ(log.texts()[1], "kept " + std::to_string(2000 - std::stoi(lost)) + " lost " + lost + " damaged " +
                                  p.Folder() + "Staff_corrupted_3.db backup " + p.Folder() + "Backup/Staff_before_repair.db");
    texts["M0121"] = QStringLiteral("M0121");
}

namespace {

QByteArray Bytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

// The backup copy that passed the check survives: a damaged card database
// (its damage not yet met by any read) never replaces it, and after a
// repair it is set aside before the backups copy the repaired file.
TEST_F(RepairTest, TheLastGoodBackupIsNeverReplacedByADamagedOrRepairedFile) {
    Project p(0);
    p.dir().Write("Staff.cbp", "[DB]\n");
    p.dir().Write("Staff.cbd", "design");
    MakeDamagedDb(p.DbPath(), 0);  // 2000 sound records
    g_BreloDB.m_tbl_name = QStringLiteral("Staff_tbl");
    ASSERT_TRUE(g_BreloDB.BackupProject());
    const QByteArray good = Bytes(g_BreloDB.m_backup_db);
    ASSERT_FALSE(good.isEmpty());

    // The next open's backup of a file with a damaged page: refused.
    MakeDamagedDb(p.DbPath(), 1);
    EXPECT_FALSE(g_BreloDB.BackupProject());
    EXPECT_EQ(Bytes(g_BreloDB.m_backup_db), good);

    // The repair, then a save's backup of the repaired file.
    MessageLog log;
    ASSERT_TRUE(g_BreloDB.OpenDB());
    EXPECT_FALSE(g_BreloDB.m_card_db->SelectAll(QStringLiteral("Staff_tbl"), true));
    EXPECT_EQ(log.Joined(), "M0119,M0121");
    const QString aside = QString::fromStdString(p.Folder() + "Backup/Staff_before_repair.db");
    EXPECT_EQ(g_BreloDB.LastRepair().goodBackup, aside);
    EXPECT_TRUE(g_BreloDB.BackupProject());
    EXPECT_EQ(Bytes(aside), good);
    EXPECT_EQ(dbtest::Sqlite3(aside.toStdString(), "SELECT COUNT(*) FROM Staff_tbl;"), "2000");
    EXPECT_LT(std::stoi(dbtest::Sqlite3(g_BreloDB.m_backup_db.utf8(), "SELECT COUNT(*) FROM Staff_tbl;")), 2000);

    // A second repair sets the copy of that time aside beside the first.
    log.Clear();
    MakeDamagedDb(p.DbPath(), 1);
    ASSERT_TRUE(g_BreloDB.OpenDB());
    EXPECT_FALSE(g_BreloDB.m_card_db->SelectAll(QStringLiteral("Staff_tbl"), true));
    EXPECT_EQ(g_BreloDB.LastRepair().goodBackup, QString::fromStdString(p.Folder() + "Backup/Staff_before_repair_2.db"));
    EXPECT_EQ(Bytes(aside), good);
}

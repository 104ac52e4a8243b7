/*
 * Imports card records from a foreign SQLite database through the import window and checks the
 * project table with the sqlite3 program. DBFixture sets up the global project, the source file
 * and the message texts; SetSourcePath must come before Create, which lists the tables and fills
 * the preview. Choose then binds a source column to a card field, and the import writes the bound
 * columns under new keys. Message boxes are answered from a queue filled beforehand.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QProcess>

#include "database/CBreloDB.h"
#include "database/ProjectUtils.h"
#include "dataio/ImportDB.h"
#include "framework/Messages.h"
#include "framework/SpreadGrid.h"
#include "core/Utils.h"
#include "testing/ScriptedDialogs.h"
#include "testing/TempDir.h"

using brelo::testing::ScriptedDialogs;
using brelo::testing::TempDir;

namespace {

// A statement that fails prints its error elsewhere than standard output, so it shows here as
// missing text rather than as an exception.
std::string Sql(const std::string& db, const std::string& sql) {
    QProcess p;
    p.start(QStringLiteral(BRELO_SQLITE3), {QString::fromStdString(db), QString::fromStdString(sql)});
    if (!p.waitForFinished(60000)) return "<timeout>";
    return p.readAllStandardOutput().trimmed().toStdString();
}

void Shot(QWidget* w, const char* name) {
    const QByteArray dir = qgetenv("BRELO_SCREENSHOT_DIR");
    if (dir.isEmpty() || !w) return;
    w->show();
    w->grab().save(QString::fromUtf8(dir) + u'/' + QString::fromLatin1(name) + QStringLiteral(".png"));
}

// A project with the card fields NAME and PHOTO, and a source database
// whose keys are not 1..N: each record's picture holds its own name.
class DBFixture {
public:
    DBFixture() {
        g_BreloDB.ResetProject();
        g_BreloDB.m_project_dir = QString::fromStdString(dir.path() + "/");
        g_BreloDB.m_project_name = QStringLiteral("Cards");
        g_BreloDB.MakeProjectPaths();
        db = g_BreloDB.m_db_path.utf8();
        Sql(db, "CREATE TABLE Cards_tbl (INDEX_ INTEGER PRIMARY KEY, PRTMARK TEXT, PRTINFO TEXT, NAME TEXT, PHOTO BLOB,"
                " PHOTO_CONFIG TEXT);");
        const char* names[] = {"NAME", "PHOTO"};
        for (int i = 0; i < 2; ++i) {
            g_BreloDB.m_bindings[static_cast<size_t>(i)].column_name = QString::fromLatin1(names[i]);
            g_BreloDB.m_bindings[static_cast<size_t>(i)].kind = i == 1 ? 11 : 10;
        }
        g_BreloDB.m_binding_len = 2;
        g_BreloDB.SQLite_GetFieldListInTable();
        g_BreloDB.CloseDB();
        source = dir.File("source.db");
        // The keys are inserted as 7, 3, 9, so insertion order, key order and row number all
        // differ, and a picture fetched by the wrong one belongs to someone else. The blanks
        // around Ann, the record of NULLs and the table name with a space and a quote test
        // trimming, empty values and the quoting of names.
        Sql(source,
            "CREATE TABLE people (INDEX_ INTEGER PRIMARY KEY, PRTMARK TEXT, PRTINFO TEXT, Name TEXT, Age INTEGER, Photo BLOB);"
            "INSERT INTO people VALUES (7, '*', 'i-ann', ' Ann ', 30, CAST('pic-ann' AS BLOB)),"
            " (3, '*', 'i-bob', 'Bob', 40, CAST('pic-bob' AS BLOB)), (9, '*', NULL, NULL, 50, NULL);"
            "CREATE TABLE \"odd \"\"name\" (Name TEXT); INSERT INTO \"odd \"\"name\" VALUES ('t1'), ('t2');");
        g_BreloDB.m_language = 0;
        // Each message text is its own key, so a test can recognise a box by "M0008" whatever the
        // real wording is.
        for (const char* k : {"M0008", "M0009", "M0056", "M0069"}) g_BreloDB.m_msg_maps[0][k] = QString::fromLatin1(k);
    }
    // The message texts are global too and are cleared so that later tests do not find them.
    ~DBFixture() {
        g_BreloDB.CloseDB();
        g_BreloDB.m_msg_maps[0].clear();
        g_BreloDB.ResetProject();
    }
    TempDir dir;
    std::string db, source;
};

// Setting the text alone would skip the window's check of the column type, so the change message
// is sent as well. It carries a pointer to a local cell, which is valid only during the call.
void Choose(CImportDBDlg& d, int row, const QString& title) {
    d.m_binding.SetRow(row);
    d.m_binding.SetCol(3);
    d.m_binding.SetText(title);
    brelo::SS_CELLCOORD cell{3, row};
    d.SendMessage(brelo::SSM_COMBOSELCHANGE, 1953, reinterpret_cast<brelo::LPARAM>(&cell));
}

// Lists the picture files an import puts in the temporary folder; an empty list after an import
// means that it cleaned up.
QStringList Scratch() {
    return QDir(GetImageTmpFolder()).entryList({QStringLiteral("import_db_temp_*")}, QDir::Files);
}

}  // namespace

TEST(ImportDBWindow, EveryCardHolderKeepsTheirOwnPicture) {
    DBFixture fx;
    const std::string before = Sql(fx.source, "SELECT sha1(1);");  // the source is never written
    ScriptedDialogs dialogs;
    CImportDBDlg d;
    d.SetSourcePath(QString::fromStdString(fx.source));
    ASSERT_TRUE(d.Create());
    EXPECT_EQ(d.m_tables, (QStringList{"people", "odd \"name"}));
    EXPECT_EQ(d.m_preview.GetMaxRows(), 3);
    EXPECT_EQ(d.m_preview.GetCellText(6, 1), QStringLiteral("Image"));
    // Column 6 is Photo and row 3 is key 9, whose picture is NULL, so the cell stays empty instead
    // of showing "Image".
    EXPECT_EQ(d.m_preview.GetCellText(6, 3), QString());
    // INDEX_, Name, Age and Photo are offered; PRTMARK and PRTINFO are not.
    EXPECT_EQ(d.m_binding.SendCellMessage(3, 1, brelo::CB_GETCOUNT, 0, 0), 4);
    EXPECT_EQ(d.m_binding.GetCellText(3, 0), QStringLiteral("DB File Fields"));
    // The record view shows the row's own picture.
    // Rows come in key order (3, 7, 9); each row's picture is its own record's.
    EXPECT_EQ(d.m_preview.GetCellText(4, 2), QStringLiteral(" Ann "));
    EXPECT_EQ(d.SourceBlob(2, 6), QByteArray("pic-ann"));
    // An INTEGER column does not fit a String field.
    dialogs.AnswerMessageBox(1, u"M0008");
    Choose(d, 1, QStringLiteral("Age"));
    // The refused column is also taken out of the cell, so the field is left unbound.
    EXPECT_EQ(d.m_binding.GetCellText(3, 1), QString());
    // Nothing bound: M0056.
    dialogs.AnswerMessageBox(1, u"M0056");
    // With no field bound, the import stops before the M0069 question; only M0056 is queued here.
    EXPECT_FALSE(d.OnBnClickedBtnImport());
    Choose(d, 1, QStringLiteral("Name"));
    Choose(d, 2, QStringLiteral("Photo"));
    Shot(d.widget(), "import_db_dialog");
    // The number after the key is the count of source records, 3 for people and 2 for the second
    // table.
    dialogs.AnswerMessageBox(1, u"M0069 3");
    dialogs.AnswerMessageBox(1, u"M0009");
    d.SendMessage(brelo::WM_COMMAND, brelo::MakeWParam(1553, brelo::BN_CLICKED));
    EXPECT_EQ(d.Result(), brelo::IDOK);
    // The source keys 3, 7 and 9 become 1, 2 and 3, ' Ann ' loses its blanks, and PRTMARK arrives
    // empty although the source has '*'. quote() and ifnull() tell NULL from empty: the last
    // record's NULL name and picture are stored as empty values, otherwise NULL and '-' would
    // appear.
    EXPECT_EQ(Sql(fx.db, "SELECT group_concat(INDEX_ || ':' || quote(NAME) || ':' || ifnull(CAST(PHOTO AS TEXT), '-') || ':' ||"
                         " quote(PRTINFO) || ':' || quote(PRTMARK), ' ') FROM Cards_tbl;"),
              "1:'Bob':pic-bob:'i-bob':'' 2:'Ann':pic-ann:'i-ann':'' 3:''::'':''");
    EXPECT_TRUE(Scratch().isEmpty());
    EXPECT_EQ(Sql(fx.source, "SELECT count(*) FROM people;"), "3");
    EXPECT_EQ(Sql(fx.source, "SELECT sha1(1);"), before);
    EXPECT_EQ(dialogs.UnexpectedCount(), 0);
}

// The second table, keys after 41, the binding file, and a failed import
// that still removes its scratch pictures.
TEST(ImportDBWindow, SecondTableKeysAndFailure) {
    DBFixture fx;
    Sql(fx.db, "INSERT INTO Cards_tbl (INDEX_, NAME) VALUES (41, 'old');");
    ScriptedDialogs dialogs;
    CImportDBDlg d;
    d.SetSourcePath(QString::fromStdString(fx.source));
    ASSERT_TRUE(d.Create());
    auto* list = d.Item<QComboBox>(1635);
    ASSERT_NE(list, nullptr);
    list->setCurrentIndex(1);
    // The index is set before the message goes out, so the handler finds the newly chosen table.
    d.SendMessage(brelo::WM_COMMAND, brelo::MakeWParam(1635, brelo::CBN_SELCHANGE));
    EXPECT_EQ(d.m_table, QStringLiteral("odd \"name"));
    EXPECT_EQ(d.m_preview.GetMaxRows(), 2);
    Choose(d, 1, QStringLiteral("Name"));
    d.OnBindingSave();
    QFile saved(QString::fromStdString(fx.dir.path() + "/Cards.DB.bnd"));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // The file starts with a UTF-8 byte order mark and has one line for each binding row, ending
    // in CR LF; NULL stands for a row without a column.
    EXPECT_EQ(saved.readAll(), QByteArray("\xEF\xBB\xBFName\r\nNULL\r\nNULL\r\nNULL\r\nNULL\r\n"));
    saved.close();
    // The cell is blanked first, so the Name found after loading can only have come from the file.
    Choose(d, 1, QStringLiteral(" "));
    d.OnBindingLoadDB();
    EXPECT_EQ(d.m_binding.GetCellText(3, 1), QStringLiteral("Name"));
    // A file naming a column the table lacks is not applied.
    fx.dir.Write("Cards.DB.bnd", "Missing\r\nNULL\r\n");
    Choose(d, 1, QStringLiteral(" "));
    d.OnBindingLoadDB();
    EXPECT_EQ(d.m_binding.GetCellText(3, 1), QString());
    Choose(d, 1, QStringLiteral("Name"));
    dialogs.AnswerMessageBox(1, u"M0069 2");
    dialogs.AnswerMessageBox(1, u"M0009");
    EXPECT_TRUE(d.OnBnClickedBtnImport());
    // The highest key in the table was 41, so the two new records follow it as 42 and 43.
    EXPECT_EQ(Sql(fx.db, "SELECT group_concat(INDEX_ || ':' || NAME, ' ') FROM Cards_tbl WHERE INDEX_ > 41;"), "42:t1 43:t2");

    // Back to the people: a failing insert after the first picture.
    Sql(fx.db, "CREATE TRIGGER fail BEFORE INSERT ON Cards_tbl WHEN NEW.NAME = 'Ann' BEGIN SELECT RAISE(ABORT, 'x'); END;");
    list->setCurrentIndex(0);
    d.SendMessage(brelo::WM_COMMAND, brelo::MakeWParam(1635, brelo::CBN_SELCHANGE));
    // Only the picture is bound here. The trigger looks at NAME, so it can fire only because row 1
    // keeps its Name binding across the change of table.
    Choose(d, 2, QStringLiteral("Photo"));
    dialogs.AnswerMessageBox(1, u"M0069 3");
    dialogs.AllowUnexpected(true);  // the box that tells where it stopped
    EXPECT_FALSE(d.OnBnClickedBtnImport());
    // Records stored before the failure stay: 41, 42 and 43 plus Bob, who comes before Ann in key
    // order. Ann's insert is aborted and the third person is not reached.
    EXPECT_EQ(Sql(fx.db, "SELECT count(*) FROM Cards_tbl;"), "4");
    EXPECT_TRUE(Scratch().isEmpty());
}

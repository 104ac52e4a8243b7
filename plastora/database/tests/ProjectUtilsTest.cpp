// The utilities over the open project, its card database and the running
// program's texts, with the project database object behind them.
#include "database/ProjectUtils.h"

#include <QImage>

#include <gtest/gtest.h>

#include <filesystem>

#include "database/CBreloDB.h"
#include "database/MsgTexts.h"
#include "database/SQLiteWrapper.h"
#include "core/Utils.h"
#include "testing/Pictures.h"
#include "testing/TempDir.h"

using brelo::testing::MakePicture;
using brelo::testing::TempDir;
namespace fs = std::filesystem;

namespace {

// Test paths are std::string while the functions under test take QString; the bytes are read as
// UTF-8.
QString Q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

// Functions over the open project and the running program.
namespace {
// Copies the global project state when declared and puts it back in the destructor, so a test that
// returns early still leaves g_BreloDB as it was. The card database is not among the saved
// members; a test that replaces it has to restore it itself.
struct ProjectState {
    QString oldDir = g_BreloDB.m_project_dir.str();
    int oldLanguage = g_BreloDB.m_language;
    // The whole map is copied, so a text a test adds or overwrites, such as 2282, is gone again
    // afterwards.
    std::unordered_map<std::int32_t, QString> oldRes = g_BreloDB.m_res_maps[0];
    std::unordered_map<std::int32_t, QString> oldResKor = g_BreloDB.m_res_maps[1];
    ~ProjectState() {
        g_BreloDB.m_project_dir = oldDir;
        g_BreloDB.m_language = oldLanguage;
        g_BreloDB.m_res_maps[0] = oldRes;
        g_BreloDB.m_res_maps[1] = oldResKor;
    }
};
}  // namespace

TEST(Utils, ScratchFolderOfTheProject) {
    ProjectState keep;
    TempDir dir;
    g_BreloDB.m_project_dir = QString();
    EXPECT_TRUE(GetImageTmpFolder().isEmpty());
    std::string src = MakePicture(dir, "in/p.png", 10, 10, "PNG");
    EXPECT_TRUE(Utils::ImageResize(Q(src)).isEmpty());  // no project: nothing written anywhere

    // The project folder is set with its closing slash and the scratch folder comes back with one,
    // so a file name can be appended directly.
    g_BreloDB.m_project_dir = Q(dir.File("Project/"));
    EXPECT_EQ(GetImageTmpFolder(), Q(dir.File("Project/ImageTmp/")));
    QString out = Utils::ImageResize(Q(src));
    EXPECT_TRUE(out.startsWith(Q(dir.File("Project/ImageTmp/"))));
    Utils::DeleteTempFile();
    // The folder itself must be gone, not only the resized picture in it.
    EXPECT_FALSE(fs::exists(dir.File("Project/ImageTmp")));
}

TEST(Utils, VersionTextsAndManualPath) {
    ProjectState keep;
    EXPECT_EQ(GetProductNameText(), QStringLiteral("Brelo Plastora"));
    EXPECT_EQ(GetProductVersionText(), QStringLiteral("3.1.4.1"));
    EXPECT_EQ(GetVersionLegalText(), QStringLiteral("(c) Vantro"));
    EXPECT_EQ(GetSpecialBuildText(), QStringLiteral("unit tests"));

    g_BreloDB.m_language = 0;
    g_BreloDB.m_res_maps[0][2282] = QStringLiteral("%s Manual %d.pdf");  // a surplus conversion is harmless
    // The product name fills %s, the surplus %d comes out as 0, and spaces become underscores.
    EXPECT_EQ(GetUserManualPath(), GetModuleFolder() + QStringLiteral("Brelo_Plastora_Manual_0.pdf"));
    g_BreloDB.m_language = 1;
    g_BreloDB.m_res_maps[1][2282] = QStringLiteral("ignored for Korean");
    EXPECT_EQ(GetUserManualPath(), GetModuleFolder() + QStringLiteral("Brelo_Plastora_사용자_매뉴얼.pdf"));
    g_BreloDB.m_language = 0;
    g_BreloDB.m_res_maps[0][2282] = QString(2000, u'x');
    // The limit holds for the whole returned path: 2000 characters of text end up as 1023.
    EXPECT_EQ(GetUserManualPath().size(), 1023);
}

TEST(Utils, IndexColumnOfTheRecordSet) {
    // Moving the pointer out leaves m_card_db null, which is the first case checked. Keep to
    // EXPECT in this test: a failing ASSERT would return before the last line puts the old
    // database back.
    std::unique_ptr<SQLiteWrapper> old = std::move(g_BreloDB.m_card_db);
    EXPECT_EQ(GetIndexColumnValue(0), 0);  // no card database
    g_BreloDB.m_card_db = std::make_unique<SQLiteWrapper>();
    SQLiteColumn* name = g_BreloDB.m_card_db->AddColumnRecord(QStringLiteral("NAME"), QStringLiteral("TEXT"));
    name->AddValue(QStringLiteral("Kim"));
    EXPECT_EQ(GetIndexColumnValue(0), 0);  // no INDEX_ column
    SQLiteColumn* index = g_BreloDB.m_card_db->AddColumnRecord(QStringLiteral("INDEX_"), QStringLiteral("INTEGER"));
    for (const char* v : {"17", "42abc", "x9", ""}) index->AddValue(QString::fromLatin1(v));
    // Rows count from 0. Leading digits are enough (42abc gives 42), while x9, the empty text, row
    // 4 past the end and row -1 all give 0.
    struct Case {
        int row, expected;
    } cases[] = {{0, 17}, {1, 42}, {2, 0}, {3, 0}, {4, 0}, {-1, 0}};
    for (const auto& c : cases) EXPECT_EQ(GetIndexColumnValue(c.row), c.expected) << c.row;
    g_BreloDB.m_card_db = std::move(old);
}

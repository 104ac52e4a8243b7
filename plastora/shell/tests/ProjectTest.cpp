// Opening, checking and creating projects from the main frame: the demo
// project's fields bound to its card table and its records in the data view,
// design files alone, a missing design, and the new project folder's checks.
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "FrameFixture.h"
#include "framework/Messages.h"
#include "platform/MessageBox.h"
#include "shell/Neighbours.h"
#include "shell/SpreadList.h"

namespace {

bool BoxSaid(const brelo::testing::ScriptedDialogs& d, const char* key) {
    const std::u16string text = LookupMsgText(key).toStdU16String();
    for (const auto& b : d.MessageBoxes())
        if (b.text == text) return true;
    return false;
}

}  // namespace

TEST(ProjectPaths, DesignOrProjectByExtension) {
    struct Case {
        const char* path;
        bool design;
    } cases[] = {
        {"/p/a.cbd", true},      {"/p/a.CBD", true},         {"/p/a.cbp", false},
        {"/p/x.cbd/a.cbp", false}, {"/p/a.cbd.cbp", false}, {"/p/a.cbdx", false},
    };
    for (const auto& c : cases) EXPECT_EQ(CMainFrame::IsDesignPath(QString::fromLatin1(c.path)), c.design) << c.path;
}

TEST_F(FrameTest, DemoProjectBindsItsFieldsAndLoadsItsRecords) {
    auto frame = MakeFrame();
    ASSERT_TRUE(frame->OpenProject(CopyDemo()));
    EXPECT_EQ(g_BreloDB.m_open_type, 2);
    EXPECT_EQ(g_BreloDB.m_binding_len, 3);  // Name, Department, CardNo
    frame->SetWorkspace(false);
    ASSERT_TRUE(brelo::PumpMessagesUntil([] { return g_BreloDB.m_recordset_loaded == 1; }, 5000));
    brelo::PumpMessagesUntil([] { return false; }, 200);
    RecordGrid* grid = static_cast<RecordGrid*>(frame->DataView()->MainView()->Grid());
    EXPECT_GE(grid->GetMaxRows(), 8);
    grid->SetRow(1);
    grid->SetCol(grid->GetMaxCols() > 3 ? 3 : 1);
    EXPECT_FALSE(grid->GetText().isEmpty());
}

TEST_F(FrameTest, DesignFilesAloneAndMissingDesigns) {
    auto frame = MakeFrame();
    dialogs_->AllowUnexpected(true);
    const QString cbp = CopyDemo();
    const QString dir = QFileInfo(cbp).absolutePath();
    // The design beside its project file and card database opens the project.
    ASSERT_TRUE(frame->OpenProject(dir + "/Demo.cbd"));
    EXPECT_EQ(g_BreloDB.m_open_type, 2);
    EXPECT_FALSE(BoxSaid(*dialogs_, "M0116"));
    EXPECT_TRUE(frame->Ribbon()->IsTabEnabled(2356));
    // Alone it opens as a design: told so, the database tab off.
    QDir().mkpath(dir + "/alone");
    ASSERT_TRUE(QFile::copy(dir + "/Demo.cbd", dir + "/alone/Card.cbd"));
    ASSERT_TRUE(frame->OpenProject(dir + "/alone/Card.cbd"));
    EXPECT_EQ(g_BreloDB.m_open_type, 1);
    EXPECT_TRUE(BoxSaid(*dialogs_, "M0116"));
    EXPECT_FALSE(frame->Ribbon()->IsTabEnabled(2356));
    // A project whose design file is gone: M0055, and nothing stays open.
    ASSERT_TRUE(QFile::remove(dir + "/Demo.cbd"));
    EXPECT_FALSE(frame->OpenProject(cbp));
    EXPECT_TRUE(BoxSaid(*dialogs_, "M0055"));
    EXPECT_EQ(g_BreloDB.m_open_state, 1);
}

TEST_F(FrameTest, NewProjectFolderChecks) {
    auto frame = MakeFrame();
    dialogs_->AllowUnexpected(true);
    const QString loc = QString::fromStdString(root_.path()) + "/Projects/";
    QDir().mkpath(loc + "Taken");
    struct Case {
        const char* name;
        QString location;
        const char* message;
    } cases[] = {
        {"", loc, "M0031"},     {"my card", loc, "M0030"}, {"a.b", loc, "M0030"},
        {"iNdEx", loc, "M0030"}, {"Badge", "", "M0029"},   {"Taken", loc, "M0028"},
    };
    for (const auto& c : cases) {
        const size_t before = dialogs_->MessageBoxes().size();
        EXPECT_EQ(frame->CreateProjectFolder(QString::fromLatin1(c.name), c.location), 0) << c.name;
        const auto boxes = dialogs_->MessageBoxes();
        ASSERT_EQ(boxes.size(), before + 1) << c.name;
        EXPECT_EQ(boxes.back().text, LookupMsgText(c.message).toStdU16String()) << c.name;
    }
    ASSERT_EQ(frame->CreateProjectFolder("Badge", loc), 1);
    EXPECT_TRUE(QFileInfo(loc + "Badge/Backup").isDir());
    EXPECT_EQ(QString(g_BreloDB.m_cbp_path), loc + "Badge/Badge.cbp");
}

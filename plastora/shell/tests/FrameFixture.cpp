/*
 * Gives each frame test its own program folder and a main frame built from the program's
 * neighbours, with stubs put around them. SetUp links the folder and resets the shared database
 * object; TearDown puts back what was changed. MakeFrame gets its neighbours from TestNeighbours,
 * whose wrappers refer to the fixture's stubs_ and look into it at each call. A test can therefore
 * set such an answer after the frame exists, but the frame must not outlive the fixture.
 */
#include "FrameFixture.h"

#include "app/FrameParts.h"

#include <QDate>
#include <QDesktopServices>
#include <QFileInfo>

#include "core/Globals.h"
#include "database/ProjectUtils.h"
#include "model/SelList.h"
#include "shell/RecentFiles.h"

namespace {

// The program's parts with the test's record dialog.
class StubParts : public ProgramFrameParts {
public:
    explicit StubParts(const FrameStubs& stubs) : stubs_(stubs) {}
    void EditRecordDialog() override {
        if (stubs_.editRecord)
            stubs_.editRecord();
        else
            ProgramFrameParts::EditRecordDialog();
    }

private:
    const FrameStubs& stubs_;
};

// Three of the dialogs can be replaced by a test; the password and contactless card ones go
// straight through. real_ is called without a check, so it must not be null.
class StubDialogs : public IFrameDialogs {
public:
    StubDialogs(const FrameStubs& stubs, std::unique_ptr<IFrameDialogs> real) : stubs_(stubs), real_(std::move(real)) {}
    int TemplateWizard() override { return stubs_.templateWizard ? stubs_.templateWizard() : real_->TemplateWizard(); }
    int NewProject() override { return stubs_.newProject ? stubs_.newProject() : real_->NewProject(); }
    int SetPassword() override { return real_->SetPassword(); }
    int ContactCardSetup() override {
        return stubs_.contactCardSetup ? stubs_.contactCardSetup() : real_->ContactCardSetup();
    }
    int ContactlessCardSetup() override { return real_->ContactlessCardSetup(); }

private:
    const FrameStubs& stubs_;
    std::unique_ptr<IFrameDialogs> real_;
};

class StubPlugins : public IFramePlugins {
public:
    StubPlugins(const FrameStubs& stubs, std::unique_ptr<IFramePlugins> real) : stubs_(stubs), real_(std::move(real)) {}
    int FillRibbonMenus(brelo::ribbon::RibbonModel& model, brelo::ribbon::Group* group) override {
        return real_->FillRibbonMenus(model, group);
    }
    int SelectPlugin(brelo::ribbon::Control* popup, int id, int check) override {
        return stubs_.selectPlugin ? stubs_.selectPlugin(popup, id, check) : real_->SelectPlugin(popup, id, check);
    }

private:
    const FrameStubs& stubs_;
    std::unique_ptr<IFramePlugins> real_;
};

// The record dialogs a test keeps, as a frame's own.
class StubDataDialogs : public IDataDialogs {
public:
    // Refers to the test's object without owning it: the frame destroys this wrapper, and the
    // test's dialogs live on.
    explicit StubDataDialogs(IDataDialogs& to) : to_(to) {}
    int RunExportRecords(int target) override { return to_.RunExportRecords(target); }
    int ImportDBSetSourcePath(const QString& path) override { return to_.ImportDBSetSourcePath(path); }
    int RunImportDB() override { return to_.RunImportDB(); }
    int ImportExcelSetInfo(const QString& path) override { return to_.ImportExcelSetInfo(path); }
    int RunImportExcel() override { return to_.RunImportExcel(); }
    void ImportTextSetFilePath(const QString& path) override { to_.ImportTextSetFilePath(path); }
    int RunImportText() override { return to_.RunImportText(); }
    int RunAddCard() override { return to_.RunAddCard(); }
    int RunConnectField() override { return to_.RunConnectField(); }

private:
    IDataDialogs& to_;
};

}  // namespace

QString FrameTestDatabaseUser::ImageResize(const QString& path) { return Utils::ImageResize(path); }

void FrameTest::SetUp() {
    // Saved before a frame can load its own tables into the shared object.
    saved_msg_ = g_BreloDB.m_msg_maps;
    saved_res_ = g_BreloDB.m_res_maps;
    LinkProgramFolder();
    brelo::SetProgramFolderForTests(prog_.path() + "/");
    g_BreloDB.SetUser(&db_user_);
    dialogs_->AllowUnexpected(true);
    ResetDb();
}

void FrameTest::TearDown() {
    brelo::SetProgramFolderForTests("");
    // The answers may hold references to variables of the test body, which has ended by now, so
    // they are dropped before the reset.
    stubs_ = FrameStubs{};
    ResetDb();
    // The shared database object outlives the fixture and must not keep a pointer to db_user_.
    // This comes after ResetDb, so the user is still there during the reset.
    g_BreloDB.SetUser(nullptr);
    g_bTraceLog = false;
    g_BreloDB.m_msg_maps = saved_msg_;
    g_BreloDB.m_res_maps = saved_res_;
}

void FrameTest::ResetDb() {
    // Comes first, so that the values set below are the ones a test starts with.
    g_BreloDB.ResetProject();
    g_BreloDB.m_open_state = 1;
    g_BreloDB.m_open_type = 2;
    g_BreloDB.m_recordset_loaded = 0;
    g_BreloDB.m_reload_flag = 0;
    g_BreloDB.m_binding_len = 0;
    g_BreloDB.m_db_type = 0;
    g_BreloDB.m_language = 0;
    SetBarcodeSizeByFrame(0);
    SetTextOption(0);
    for (int i = 0; i < 3; ++i) {
        SetImageScaleStep(i, i == 0 ? 1 : i == 1 ? 5 : 10);
        SetImageMoveStep(i, i == 0 ? 1 : i == 1 ? 8 : 16);
    }
    RecentFiles().ReadList();
}

void FrameTest::LinkProgramFolder(const QStringList& leaveOut) {
    const QDir bin(QString::fromStdString(brelo::testing::BinDir()));
    // Folders are linked whole. A link is no copy: writing through one changes the built folder's
    // own file, so a test that needs other contents must unlink the name first.
    for (const QFileInfo& fi : bin.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        // The settings file is each test's own.
        if (leaveOut.contains(fi.fileName()) || fi.fileName() == QLatin1String("BRELO_Plastora.ini")) continue;
        // A name that already exists is not replaced, so leaving it out in a later call doesn't
        // remove it; Unlink does.
        QFile::link(fi.absoluteFilePath(), Prog() + fi.fileName());
    }
}

FrameNeighbours FrameTest::TestNeighbours(CMainFrame& frame) {
    // Handed to the maker, which builds the other neighbours with it and returns it in
    // program.parts.
    auto parts = std::make_unique<StubParts>(stubs_);
    FrameNeighbours program =
        neighbours_ ? neighbours_(frame, std::move(parts)) : ProgramFrameNeighbours(frame, std::move(parts));
    FrameNeighbours n;
    n.parts = std::move(program.parts);
    // Without programDialogs_ the wrapped object does nothing, so a call that the test hasn't
    // answered opens no dialog.
    n.dialogs = std::make_unique<StubDialogs>(
        stubs_, programDialogs_ ? std::move(program.dialogs) : std::make_unique<NoFrameDialogs>());
    n.plugins = std::make_unique<StubPlugins>(
        stubs_, programDialogs_ ? std::move(program.plugins) : std::make_unique<NoFramePlugins>());
    n.designView = std::move(program.designView);
    // Chosen once, here: unlike the other stubs, dataDialogs has no effect on a frame that already
    // exists.
    n.dataDialogs =
        stubs_.dataDialogs ? std::make_unique<StubDataDialogs>(*stubs_.dataDialogs) : std::move(program.dataDialogs);
    // The maker's own database user wins; the one with the test's answers steps in when there is
    // none.
    n.databaseUser =
        program.databaseUser ? std::move(program.databaseUser) : std::make_unique<FrameTestFrameUser>(frame, db_user_);
    n.openWithDesktop = [this](const QUrl& url) {
        return stubs_.openWithDesktop ? stubs_.openWithDesktop(url) : QDesktopServices::openUrl(url);
    };
    return n;
}

std::unique_ptr<CMainFrame> FrameTest::MakeFrame() {
    auto frame = std::make_unique<CMainFrame>(TestNeighbours());
    // A failed creation is reported, but the test goes on and still gets the frame.
    EXPECT_TRUE(frame->OnCreate());
    frame->resize(1200, 900);
    return frame;
}

// Makes real copies, so a test can change the project without touching the demo. Subfolders are
// not copied. Files already there are kept, so a second call with the same name returns the
// project as the test left it.
QString FrameTest::CopyDemo(const QString& name) const {
    const QString dir = QString::fromStdString(root_.path()) + QLatin1Char('/') + name;
    QDir().mkpath(dir);
    const QString src = QString::fromStdString(brelo::testing::DemoDir());
    for (const QString& f : QDir(src).entryList(QDir::Files)) {
        QFile::copy(src + "/" + f, dir + "/" + f);
        // QFile::copy takes over the source's permissions, and a read-only demo would give a copy
        // that can't be saved.
        QFile(dir + "/" + f).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    }
    return dir + QStringLiteral("/Demo.cbp");
}

QStringList FrameTest::TraceLines() const {
    const QDate d = QDate::currentDate();
    QFile f(QString::fromStdString(brelo::TraceFolder()) + "/" + TraceLogFileName(d.year(), d.month(), d.day()));
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = f.readAll();
    // The text is UTF-16 behind a two-byte mark: 22 bytes are the mark and (22 - 2) / 2 = 10
    // units.
    const QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2), (bytes.size() - 2) / 2);
    return text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

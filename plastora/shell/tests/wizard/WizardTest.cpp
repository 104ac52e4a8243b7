// The new-project wizard and the "New Project" dialog over the real design
// view: projects made from the empty template and from ready-made ones
// (files, the renamed card table and the encoding lists read back with the
// sqlite3 program and the profile reader), the gallery by orientation, the
// one-time description of a template, and refused names.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <functional>

#include "FrameFixture.h"
#include "OneCardPrinter.h"
#include "app/FrameParts.h"
#include "app/ShellDesignView.h"
#include "driver/PrintSystem.h"
#include "framework/Messages.h"
#include "platform/Profile.h"
#include "properties/links/PropertyDialogLinks.h"
#include "shell/ImageButton.h"
#include "shell/ImageViewer.h"
#include "shell/NewProjectDlg.h"
#include "shell/TemplateWizard.h"
#include "vprinter/VirtualPrinter.h"

namespace {

// Runs the external sqlite3 program, so results come from the file on disk and not from the
// program's own connection. Only standard output is returned: a failing statement reads as an
// empty string, and a program that cannot start also gives "<timeout>".
QString Sqlite3(const QString& db, const QString& sql) {
    QProcess p;
    p.start(QStringLiteral("sqlite3"), {db, sql});
    if (!p.waitForFinished(30000)) return QStringLiteral("<timeout>");
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// The default is an empty string, so a missing key and a key with an empty value read alike. A
// check against "" accepts both.
QString Key(const QString& file, const char16_t* section, const char16_t* key) {
    return QString::fromStdU16String(
        brelo::GetPrivateProfileString(section, key, u"", QFile::encodeName(file).toStdString()));
}

// Counts the boxes whose whole text equals the message, over all those recorded so far. A test
// that expects several must compare counts taken before and after.
int BoxesSaying(const brelo::testing::ScriptedDialogs& d, const char* key) {
    const std::u16string text = LookupMsgText(key).toStdU16String();
    int n = 0;
    for (const auto& b : d.MessageBoxes()) n += b.text == text;
    return n;
}

// The member initialiser saves the old HOME before the body sets the new one; the destructor puts
// the old value back, so the change lasts as long as the object.
struct ScopedHome {
    explicit ScopedHome(const std::string& dir) : old_(qgetenv("HOME")) { qputenv("HOME", QByteArray::fromStdString(dir)); }
    ~ScopedHome() { qputenv("HOME", old_); }
    QByteArray old_;
};

// Keeps the order of the strip, so an index in the returned list is also the index ClickItem
// takes. Create relies on this.
QStringList Captions(CImageViewer* strip) {
    QStringList out;
    for (CImageButton* b : strip->Items()) out << b->Text();
    return out;
}

}  // namespace

// SetUp readies the frame parts, HOME, the printer and the project folder, but makes no frame.
// Each test calls MakeFrame first and then builds its dialogs on that frame.
class WizardTest : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        neighbours_ = [](CMainFrame& frame, std::unique_ptr<ProgramFrameParts> parts) {
            // The hooks are installed while `parts` is still owned here; the next line moves it
            // away, so these two cannot change places.
            InstallPropertyDialogLinks(parts->ViewHooks());
            FrameNeighbours n = ProgramFrameNeighbours(frame, std::move(parts));
            n.designView = ProgramDesignViews(frame);
            return n;
        };
        home_ = std::make_unique<ScopedHome>(root_.path());
        UseOneCardPrinter(root_.path());
        // A fatal assertion inside a helper only leaves that helper, so the failure has to be
        // asked for here to stop SetUp as well.
        if (HasFatalFailure()) return;
        // The closing '/' matters: the tests append project names straight to loc_, as in loc_ +
        // "Badge/".
        loc_ = QString::fromStdString(root_.path()) + "/Projects/";
        QDir().mkpath(loc_);
    }
    void TearDown() override {
        // After a failure the recorded message boxes are added to the report, since an unexpected
        // box often tells why a step was refused. They are read before the base class tears down.
        if (HasFailure()) {
            for (const auto& b : dialogs_->MessageBoxes()) ADD_FAILURE() << "box: " << QString::fromStdU16String(b.text).toStdString();
        }
        home_.reset();
        FrameTest::TearDown();
    }
    // Runs the wizard to its last page with a card type (by quadrant), an
    // encoding code and a template, names the project and creates it.
    int Create(CTemplateDlg& dlg, int type, int code, const QString& templ, const QString& name) {
        CTemplateTypeDlg* typePage = dlg.TypePage();
        // Aims at the middle of a quadrant: even types lie on the right, types above 2 in the
        // lower half. On a page of 400 by 200, type 3 gives (100, 150) and type 2 gives (300, 50).
        const QPoint quadrant((type % 2 == 0 ? 3 : 1) * typePage->width() / 4, (type > 2 ? 3 : 1) * typePage->height() / 4);
        typePage->SelectAt(quadrant);
        EXPECT_EQ(typePage->m_type, type);
        dlg.OnNext();
        CImageViewer* enc = dlg.EncodePage()->Strip();
        // The button is found by its id, not its position. If none has this code nothing is
        // clicked, the wait below runs its full 2000 ms and the check after it fails.
        for (size_t i = 0; i < enc->Items().size(); ++i)
            if (enc->Items()[i]->GetId() == code) enc->ClickItem(static_cast<int>(i));
        brelo::PumpMessagesUntil([&] { return dlg.EncodePage()->m_code == code; }, 2000);
        EXPECT_EQ(dlg.EncodePage()->m_code, code);
        dlg.OnNext();
        CImageViewer* gallery = dlg.DesignPage()->Strip();
        // indexOf gives -1 when the gallery does not offer the template; the check then names the
        // missing one.
        const int at = static_cast<int>(Captions(gallery).indexOf(templ));
        EXPECT_GE(at, 0) << templ.toStdString();
        gallery->ClickItem(at);
        brelo::PumpMessagesUntil([&] { return dlg.DesignPage()->m_selected_name == templ; }, 2000);
        dlg.OnNext();
        // Three OnNext calls lead from the type through encoding and design to the last page, so
        // pages count from 1. This holds only for a wizard that starts on its first page.
        EXPECT_EQ(dlg.Step(), 4);
        dlg.FinishPage()->SetDlgItemText(1825, name);
        dlg.FinishPage()->SetDlgItemText(2074, loc_);
        // On the last page OnNext creates the project. When that is refused the wizard stays on
        // this step and the result is not IDOK.
        dlg.OnNext();
        return dlg.Result();
    }
    std::unique_ptr<ScopedHome> home_;
    QString loc_;
};

TEST_F(WizardTest, EmptyTemplateSavesTheDesignInTheView) {
    auto frame = MakeFrame();
    CTemplateDlg dlg(frame.get());
    ASSERT_TRUE(dlg.Create());
    EXPECT_EQ(dlg.GetWindowText(), LookupMsgText("W0010"));
    EXPECT_FALSE(dlg.GetDlgItem(1522)->isVisibleTo(dlg.widget()));  // no Back on the first step
    EXPECT_EQ(Create(dlg, 1, 3, "Empty", "Badge"), brelo::IDOK);
    const QString dir = loc_ + "Badge/";
    for (const char* f : {"Badge.cbd", "Badge.cbp", "Badge.db"}) EXPECT_TRUE(QFileInfo(dir + f).isFile()) << f;
    // The query lists every table, so equality also proves that the file holds no second one.
    EXPECT_EQ(Sqlite3(dir + "Badge.db", "SELECT name FROM sqlite_master WHERE type='table';"), "Badge_tbl");
    // Parts of an entry are separated by '|' and the entry is closed by '#'. There is one entry
    // here; the StaffBadge list has three.
    EXPECT_EQ(Key(dir + "Badge.cbp", u"ICEncoding", u"Fields"), "ICFIELD1|String|100#");
    EXPECT_EQ(Key(dir + "Badge.cbp", u"RFEncoding", u"Fields"), "RFFIELD1|String|100#");
    EXPECT_EQ(Key(dir + "Badge.cbp", u"ICEncoding", u"Setup"), "TRUE");
    EXPECT_EQ(g_BreloDB.m_open_state, 2);
    EXPECT_EQ(QString(g_BreloDB.m_cbp_path), dir + "Badge.cbp");
    EXPECT_EQ(FrameWaitCursorDepth(), 0);
}

TEST_F(WizardTest, ReadyMadeTemplateIsCopiedWithItsTableRenamed) {
    auto frame = MakeFrame();
    {
        CTemplateDlg dlg(frame.get());
        ASSERT_TRUE(dlg.Create());
        EXPECT_EQ(Create(dlg, 1, 7, "StaffBadge", "Staff"), brelo::IDOK);
    }
    const QString dir = loc_ + "Staff/";
    EXPECT_EQ(Sqlite3(dir + "Staff.db", "SELECT name FROM sqlite_master WHERE type='table';"), "Staff_tbl");
    // The rows came along with the table: it was renamed, not made anew and empty.
    EXPECT_EQ(Sqlite3(dir + "Staff.db", "SELECT COUNT(*) FROM Staff_tbl;"), "2");
    const QString list = "Name|String|100#Department|String|100#StaffNo|String|100#";
    EXPECT_EQ(Key(dir + "Staff.cbp", u"ICEncoding", u"Fields"), list);
    EXPECT_EQ(Key(dir + "Staff.cbp", u"RFEncoding", u"Fields"), list);
    // The magnetic tracks joined the design's fields, and the card table
    // has a column for each.
    EXPECT_EQ(g_BreloDB.m_binding_len, 6);
    g_BreloDB.CloseDB();
    EXPECT_EQ(Sqlite3(dir + "Staff.db", "SELECT group_concat(name, ',') FROM pragma_table_info('Staff_tbl');"),
              "INDEX_,PRTMARK,PRTINFO,Name,Department,StaffNo,MSTRACK1,MSTRACK2,MSTRACK3");
    // Magnetic only: both chip lists empty. The project just made is
    // unchanged and closes without a question.
    {
        CTemplateDlg dlg(frame.get());
        ASSERT_TRUE(dlg.Create());
        EXPECT_EQ(Create(dlg, 1, 5, "MemberCard", "Members"), brelo::IDOK);
    }
    EXPECT_EQ(Key(loc_ + "Members/Members.cbp", u"ICEncoding", u"Fields"), "");
    EXPECT_EQ(Key(loc_ + "Members/Members.cbp", u"RFEncoding", u"Fields"), "");
    EXPECT_EQ(Sqlite3(loc_ + "Members/Members.db", "SELECT name FROM sqlite_master WHERE type='table';"), "Members_tbl");
}

TEST_F(WizardTest, GalleryFollowsTheCardOrientation) {
    auto frame = MakeFrame();
    CTemplateDlg dlg(frame.get());
    ASSERT_TRUE(dlg.Create());
    CTemplateTypeDlg* type = dlg.TypePage();
    type->SelectAt(QPoint(3 * type->width() / 4, type->height() / 4));  // portrait, one side
    dlg.OnNext();
    // The second call passes the encoding page with whatever it holds, since only the orientation
    // matters here.
    dlg.OnNext();
    CImageViewer* gallery = dlg.DesignPage()->Strip();
    EXPECT_EQ(Captions(gallery), QStringList({"Empty", "StudentCard"}));
    ASSERT_FALSE(gallery->Items().empty());
    EXPECT_EQ(gallery->Items().front()->width(), 238);
    // Back to the type, another orientation: the gallery is filled again.
    dlg.OnBack();
    dlg.OnBack();
    type->SelectAt(QPoint(type->width() / 4, 3 * type->height() / 4));  // landscape, two sides
    dlg.OnNext();
    dlg.OnNext();
    // The strip pointer taken earlier is used again, so this relies on the page refilling the same
    // strip and not replacing it.
    EXPECT_EQ(Captions(gallery), QStringList({"Empty", "AccessCard", "MemberCard", "StaffBadge"}));
    EXPECT_EQ(gallery->Items().front()->width(), 360);
    // The same orientation again keeps the choice.
    brelo::PumpMessagesUntil([] { return false; }, 50);
    // Index 2 counts from 0 with "Empty" first, which makes it MemberCard.
    gallery->ClickItem(2);
    brelo::PumpMessagesUntil([&] { return dlg.DesignPage()->m_selected_name == "MemberCard"; }, 2000);
    dlg.OnBack();
    dlg.OnNext();
    EXPECT_EQ(dlg.DesignPage()->m_selected_name, "MemberCard");
    EXPECT_TRUE(dlg.GetDlgItem(1577)->isEnabled());
}

TEST_F(WizardTest, UndescribedTemplateIsInspectedOnce) {
    auto frame = MakeFrame();
    // The program folder's own template folder: one copy of a template
    // without its description.
    Unlink("Templates");
    const QString src = QString::fromStdString(brelo::testing::BinDir()) + "/Templates/StaffBadge/";
    const QString dst = Prog() + "Templates/Plain/";
    QDir().mkpath(dst);
    for (const char* ext : {".cbd", ".cbp", ".db"})
        ASSERT_TRUE(QFile::copy(src + "StaffBadge" + ext, dst + "Plain" + ext));
    ASSERT_TRUE(QFile::copy(src + "StaffBadge_on.png", dst + "Plain_on.png"));
    ASSERT_TRUE(QFile::copy(src + "StaffBadge_off.png", dst + "Plain_off.png"));
    // QFile::copy carries the permissions over, so a read-only source would give a read-only copy.
    // The section could then not be deleted, nor the new description written.
    QFile::setPermissions(dst + "Plain.cbp", QFile::ReadOwner | QFile::WriteOwner);
    ASSERT_TRUE(brelo::DeletePrivateProfileSection(u"Template", QFile::encodeName(dst + "Plain.cbp").toStdString()));
    QDir().mkpath(Prog() + "Templates/NoProject");  // a folder without project file is left out
    CTemplateDlg dlg(frame.get());
    ASSERT_TRUE(dlg.Create());
    const TemplateInfo* plain = dlg.DesignPage()->FindTemplate("Plain");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->fieldList, "Name|Department|StaffNo");
    EXPECT_EQ(plain->orientation, 2);
    EXPECT_EQ(dlg.DesignPage()->FindTemplate("NoProject"), nullptr);
    const QString cbp = dst + "Plain.cbp";
    EXPECT_EQ(Key(cbp, u"Template", u"Name"), "Plain");
    EXPECT_EQ(Key(cbp, u"Template", u"FieldList"), "Name|Department|StaffNo");
    EXPECT_EQ(Key(cbp, u"Template", u"PosterOnFile"), "Plain_on.png");
    // The second listing reads the description and leaves the file alone.
    const QByteArray before = [&] {
        QFile f(cbp);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    QFile::remove(dst + "Plain.cbd");  // it is not read again
    // With the design file gone the fields cannot be inspected a second time, so finding the
    // template again shows that its stored description was enough.
    dlg.DesignPage()->LoadTemplates();
    // Looked up afresh, because the pointer found earlier belongs to the list before it was
    // reloaded.
    ASSERT_NE(dlg.DesignPage()->FindTemplate("Plain"), nullptr);
    QFile f(cbp);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
}

TEST_F(WizardTest, RefusedNameKeepsTheWizardOnItsLastStep) {
    auto frame = MakeFrame();
    CTemplateDlg dlg(frame.get());
    ASSERT_TRUE(dlg.Create());
    EXPECT_NE(Create(dlg, 1, 1, "Empty", "my card"), brelo::IDOK);
    EXPECT_EQ(BoxesSaying(*dialogs_, "M0030"), 1);
    EXPECT_EQ(BoxesSaying(*dialogs_, "M0109"), 1);
    EXPECT_EQ(dlg.Step(), 4);
    // A completed creation leaves 2 here, as the first test checks; the refused one leaves 1.
    EXPECT_EQ(g_BreloDB.m_open_state, 1);
    EXPECT_EQ(FrameWaitCursorDepth(), 0);
    // Without any template folder only "Empty" is offered.
    Unlink("Templates");
    dlg.DesignPage()->LoadTemplates();
    ASSERT_EQ(dlg.DesignPage()->m_templates.size(), 1u);
    EXPECT_EQ(dlg.DesignPage()->m_templates.front().name, "Empty");
}

TEST_F(WizardTest, NewProjectDialogSavesTheDesignInTheView) {
    auto frame = MakeFrame();
    CNewProjectDlg dlg(frame.get());
    ASSERT_TRUE(dlg.Create());
    dlg.SetDlgItemText(1824, loc_);
    dlg.SetDlgItemText(1825, "Visitor");
    dlg.OnBnClickedBtnSetProject();
    EXPECT_EQ(dlg.Result(), brelo::IDOK);
    for (const char* f : {"Visitor.cbd", "Visitor.cbp", "Visitor.db"})
        EXPECT_TRUE(QFileInfo(loc_ + "Visitor/" + f).isFile()) << f;
    // No filter on the type this time: an index or view would be listed too, so the table must be
    // the only object in the database.
    EXPECT_EQ(Sqlite3(loc_ + "Visitor/Visitor.db", "SELECT name FROM sqlite_master;"), "Visitor_tbl");
    // Reopened from its project file.
    frame->CloseProject();
    ASSERT_TRUE(frame->OpenProject(loc_ + "Visitor/Visitor.cbp"));
    EXPECT_EQ(g_BreloDB.m_open_type, 2);
}

// New Project's Location "..." and the wizard's Browse choose the folder
// alike: with a '/' added, cut to 1023 characters, the field left as it was
// when the folder dialog is cancelled or gives no folder ("M0032").
TEST_F(WizardTest, BothDialogsChooseTheProjectFolderAlike) {
    auto frame = MakeFrame();
    CNewProjectDlg project(frame.get());
    ASSERT_TRUE(project.Create());
    CTemplateDlg wizard(frame.get());
    ASSERT_TRUE(wizard.Create());
    // With 1100 letters the path is longer than the limit even before the '/' is added. The cut to
    // 1023 therefore drops that '/' too, and the expected text ends in 'd'.
    const QString deep = loc_ + QString(1100, u'd');
    struct Case {
        const char* what;
        // A function, not a ready answer, so that each answer is queued just before its own click
        // and not when the table is built.
        std::function<void()> answer;
        QString shown;  // empty: the field keeps what it held
    };
    const Case cases[] = {
        {"a folder", [&] { dialogs_->AnswerFileDialog({loc_ + "Cards"}); }, loc_ + "Cards/"},
        {"a folder with its '/'", [&] { dialogs_->AnswerFileDialog({loc_}); }, loc_},
        {"a long folder", [&] { dialogs_->AnswerFileDialog({deep}); }, (deep + u'/').left(1023)},
        {"cancelled", [&] { dialogs_->CancelFileDialog(); }, QString()},
        {"no folder", [&] { dialogs_->AnswerFileDialog({QString()}); }, QString()},
    };
    struct Dialog {
        const char* name;
        brelo::Dialog& dlg;
        int field;
        std::function<void()> click;
    };
    const Dialog dialogs[] = {
        {"New Project", project, 1824, [&] { project.OnBnClickedBtnLocation(); }},
        {"wizard", *wizard.FinishPage(), 2074, [&] { wizard.FinishPage()->OnBnClickedBrowse(); }},
    };
    for (const Dialog& d : dialogs)
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(d.name) + ": " + c.what);
            // Resetting the field each round keeps the result of one case from passing for that of
            // the next, above all where the field must stay unchanged.
            d.dlg.SetDlgItemText(d.field, QStringLiteral("before"));
            const int boxes = BoxesSaying(*dialogs_, "M0032");
            c.answer();
            d.click();
            EXPECT_EQ(d.dlg.GetDlgItemText(d.field), c.shown.isEmpty() ? QStringLiteral("before") : c.shown);
            // Boxes add up over both dialogs, hence the difference. Only the empty folder brings
            // the message; cancelling is silent.
            EXPECT_EQ(BoxesSaying(*dialogs_, "M0032") - boxes, QString(c.what) == "no folder" ? 1 : 0);
        }
    // Ten answers were queued, five for each dialog; none left over means that every click opened
    // the folder dialog.
    EXPECT_EQ(dialogs_->PendingAnswers(), 0);
}

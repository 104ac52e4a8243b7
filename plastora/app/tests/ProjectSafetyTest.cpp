// A project kept whole when things go wrong, through the running program's
// frame, document and view: a project file that cannot be written, the
// temp files of a save cut short, a save stopped right after the design's
// rename and the restore question that follows, a second program holding
// the project, and print marks on a card database that cannot be written.
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <optional>
#include <stdexcept>

#include "FrameFixture.h"
#include "AddFieldAnswer.h"
#include "ProjectFiles.h"
#include "ProgramFrameFixture.h"
#include "dataviews/DataView.h"
#include "document/view/DesignView.h"
#include "model/CWObj.h"
#include "model/ElementLists.h"
#include "model/SelList.h"
#include "framework/Messages.h"
#include "platform/FormatQt.h"
#include "platform/Paths.h"
#include "platform/Profile.h"
#include "shell/BackupDlg.h"
#include "shell/SpreadList.h"
#include "app/FrameParts.h"
#include "app/ProgramDataDialogs.h"
#include "testing/Mounts.h"

namespace {

// The program's answers to the database, with the backup dialog answered
// by the test while this lives.
class BackupDialogAnswer : public ProgramDatabaseUser {
public:
    BackupDialogAnswer(CMainFrame& frame, std::function<void()> answer)
        : ProgramDatabaseUser(frame), answer_(std::move(answer)), program_(g_BreloDB.User()) {
        g_BreloDB.SetUser(this);
    }
    ~BackupDialogAnswer() override { g_BreloDB.SetUser(&program_); }
    void ShowBackupDialog() override { answer_(); }

private:
    std::function<void()> answer_;
    IDatabaseUser& program_;
};

QStringList Entries(const QString& folder) { return QDir(folder).entryList(QDir::Files, QDir::Name); }

// A pid no process has.
pid_t DeadPid() {
    const pid_t child = fork();
    if (child == 0) _exit(0);
    waitpid(child, nullptr, 0);
    return child;
}

// Fails every write of a project file with "no space left".
int FailProjectFile(const std::string& path, brelo::AtomicWriteStep step) {
    return step == brelo::AtomicWriteStep::Write && path.size() > 4 && path.compare(path.size() - 4, 4, ".cbp") == 0
               ? ENOSPC
               : 0;
}

// The process stops right after the design file's rename: nothing of the
// save after it happens.
struct SaveStopped : std::runtime_error {
    SaveStopped() : std::runtime_error("stopped after the rename") {}
};
int StopAfterDesignRename(const std::string& path, brelo::AtomicWriteStep step) {
    if (step == brelo::AtomicWriteStep::Renamed && QString::fromStdString(path).endsWith(QLatin1String(".cbd")))
        throw SaveStopped();
    return 0;
}

struct HookScope {
    explicit HookScope(brelo::AtomicWriteHook hook) { brelo::SetAtomicWriteHookForTests(hook); }
    ~HookScope() { brelo::SetAtomicWriteHookForTests(nullptr); }
};

int LiveElements() {
    int n = 0;
    for (CWObj* e : ElementLists.sides[0].main) n += e->IsDeleted() ? 0 : 1;
    return n;
}

class SafetyTest : public ProgramFrameTest {
protected:
    void SetUp() override {
        ProgramFrameTest::SetUp();
        frame_->show();
    }
    IDesignDocument* Doc() const { return frame_->DesignView()->Document(); }
    // A real change of the design: its first element deleted.
    void DeleteFirstElement() {
        ASSERT_GT(LiveElements(), 0);
        ActiveSelection().Clear();
        ActiveSelection().Select(ElementLists.sides[0].main.front(), 0);
        ActiveSelection().Refresh();
        frame_->OnCommand(ID_EDIT_DELETE);
        ASSERT_TRUE(Doc()->IsModified());
    }
    // The boxes whose text contains `part`.
    int BoxesWith(const QString& part) const {
        int n = 0;
        for (const auto& b : dialogs_->MessageBoxes()) n += QString::fromStdU16String(b.text).contains(part);
        return n;
    }
    // The frame gone as a killed program leaves it: nothing closed or saved.
    void Crash() {
        frame_.reset();
        ResetDb();
        frame_ = MakeFrame();
        frame_->show();
    }
};

}  // namespace

// Home > Save with a project file that cannot be written: the failure is
// told with its cause, the save counts as not done (the program stays
// open at Exit), the file keeps its previous content and no temp file is
// left; the next save that can write succeeds.
TEST_F(SafetyTest, AProjectFileThatCannotBeWrittenIsTold) {
    const QString cbp = CopyDemo();
    ASSERT_TRUE(frame_->OpenProject(cbp));
    DeleteFirstElement();
    const QByteArray before = Bytes(cbp), backupBefore = Bytes(g_BreloDB.m_backup_cbp);
    {
        HookScope fail(&FailProjectFile);
        dialogs_->AnswerMessageBox(brelo::IDYES, LookupMsgText("M0160").toStdU16String());
        frame_->OnCommand(57665);  // File > Exit, Yes
    }
    EXPECT_TRUE(frame_->isVisible());  // not closed on a failed save
    EXPECT_EQ(BoxesWith(QString::fromLocal8Bit(std::strerror(ENOSPC))), 1);
    EXPECT_EQ(BoxesWith(QDir::toNativeSeparators(cbp)), 1);
    EXPECT_EQ(Bytes(cbp), before);
    EXPECT_EQ(BackupKey(), "FALSE");
    EXPECT_EQ(Bytes(g_BreloDB.m_backup_cbp), backupBefore);
    EXPECT_EQ(Entries(QFileInfo(cbp).absolutePath()).filter(".tmp").size(), 0);
    dialogs_->AnswerMessageBox(brelo::IDYES, LookupMsgText("M0160").toStdU16String());
    EXPECT_EQ(frame_->SaveProject(), 1);
    EXPECT_EQ(BackupKey(), "TRUE");
    EXPECT_EQ(Bytes(g_BreloDB.m_backup_cbd), Bytes(g_BreloDB.m_cbd_path));
}

// The field commands write the project file too: Add New Field with a
// project file that cannot be written tells the cause, and the file keeps
// its previous content.
TEST_F(SafetyTest, AFieldCommandsFailedProjectWriteIsTold) {
    const QString cbp = CopyDemo();
    ASSERT_TRUE(frame_->OpenProject(cbp));
    CWObj* text = nullptr;
    for (CWObj* e : ElementLists.sides[0].main)
        if (e->GetType() == ET_TEXT) text = e;
    ASSERT_NE(text, nullptr);
    ActiveSelection().Clear();
    ActiveSelection().Select(text, 0);
    ActiveSelection().Refresh();
    const QByteArray before = Bytes(cbp);
    bool typed = false;
    AnswerAddNewField(QStringLiteral("Title"), &typed);
    {
        HookScope fail(&FailProjectFile);
        frame_->OnCommand(ID_ADD_FIELD);
    }
    ASSERT_TRUE(typed) << "no Add New Field dialog";
    // The command writes the project file twice (the field list, then the
    // card table's new column); each failed write is told.
    EXPECT_GE(BoxesWith(QString::fromLocal8Bit(std::strerror(ENOSPC))), 1);
    EXPECT_EQ(Bytes(cbp), before);
}

// Temp files of saves that were cut off are gone after the next open; one
// of a program that still runs is left to it.
TEST_F(SafetyTest, OpeningClearsTheTempFilesOfInterruptedSaves) {
    const QString cbp = CopyDemo();
    const QString dir = QFileInfo(cbp).absolutePath() + "/";
    const QString dead = QString::number(DeadPid()), alive = QString::number(getppid());
    for (const QString& name : {"Demo.cbp.tmp." + dead + ".0", "Demo.cbd.tmp." + dead + ".4", "Demo.cbd.tmp." + alive + ".1"}) {
        QFile f(dir + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(frame_->OpenProject(cbp));
    EXPECT_EQ(Entries(dir).filter(".tmp."), QStringList{"Demo.cbd.tmp." + alive + ".1"});
}

// Killed right after the design file's rename: the save was complete, its
// backup not yet refreshed. The next open says the current design is the
// newer copy, with both times; taking back the backup keeps the newer
// design beside it; keeping the files and later answering No at Exit never
// brings the older copy back.
TEST_F(SafetyTest, TheRestoreQuestionNeverDestroysTheNewerSave) {
    for (const bool restore : {true, false}) {
        SCOPED_TRACE(restore ? "backup folder" : "current folder");
        const QString cbp = CopyDemo(restore ? "Restore" : "Keep");
        ASSERT_TRUE(frame_->OpenProject(cbp));
        const QString cbd = g_BreloDB.m_cbd_path, backupCbd = g_BreloDB.m_backup_cbd, backupDir = g_BreloDB.m_backup_dir;
        const QByteArray older = Bytes(cbd);
        // The backup made a minute before the save.
        const QDateTime backupTime = QDateTime::currentDateTime().addSecs(-60);
        {
            QFile f(backupCbd);
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            ASSERT_TRUE(f.setFileTime(backupTime, QFileDevice::FileModificationTime));
        }
        DeleteFirstElement();
        dialogs_->AnswerMessageBox(brelo::IDYES, LookupMsgText("M0160").toStdU16String());
        {
            HookScope stop(&StopAfterDesignRename);
            EXPECT_THROW(frame_->OnCommand(1179), SaveStopped);
        }
        const QByteArray newer = Bytes(cbd);
        ASSERT_NE(newer, older);
        ASSERT_EQ(Bytes(backupCbd), older);
        ASSERT_EQ(BackupKey(), "FALSE");
        Crash();

        const QString newerTime = GetFileTimeText(cbd);
        dialogs_->AnswerMessageBox(brelo::IDOK, u"");  // the statement of M0120
        std::optional<BackupDialogAnswer> backup(std::in_place, *frame_, [&] {
            CBackupDlg dlg;
            ASSERT_TRUE(dlg.Create());
            EXPECT_TRUE(dlg.m_differs[0]);
            dlg.CheckRadioButton(2390, 2391, restore ? 2391 : 2390);
            dlg.OnButtonOKClicked();
        });
        const QString line = brelo::QFormat(LookupMsgText("M0171"), QStringLiteral("Demo.cbd"), newerTime,
                                            backupTime.toString("yyyy-MM-dd HH:mm:ss"));
        const int seen = BoxesWith(line);
        ASSERT_TRUE(frame_->OpenProject(cbp));
        backup.reset();
        EXPECT_EQ(BoxesWith(line), seen + 1) << line.toStdString();
        if (restore) {
            // The older design is back, the newer one is kept with its time.
            EXPECT_EQ(Bytes(cbd), older);
            const QStringList copies = Entries(backupDir).filter(QRegularExpression("^Demo\\.\\d{8}-\\d{6}\\.cbd$"));
            ASSERT_EQ(copies.size(), 1);
            EXPECT_EQ(Bytes(backupDir + copies.front()), newer);
        } else {
            // The kept design is the one No at Exit comes back to; the
            // older backup copy stays beside it.
            EXPECT_EQ(Bytes(cbd), newer);
            EXPECT_EQ(Bytes(backupCbd), newer);
            const QString old = backupDir + "Demo." + backupTime.toString("yyyyMMdd-HHmmss") + ".cbd";
            EXPECT_EQ(Bytes(old), older);
            DeleteFirstElement();
            dialogs_->AnswerMessageBox(brelo::IDNO, LookupMsgText("M0160").toStdU16String());
            frame_->OnCommand(57665);
            EXPECT_EQ(Bytes(cbd), newer);
            frame_.reset();
            ResetDb();
            frame_ = MakeFrame();
            frame_->show();
            continue;
        }
        Doc()->SetModifiedFlag(false);
        frame_->CloseProject();
    }
}

// A project open in another program (here the lock held by flock(1)) is
// not opened a second time; once that program is gone, even killed, it
// opens.
TEST_F(SafetyTest, AProjectOpenInAnotherProgramIsNotOpenedAgain) {
    const QString cbp = CopyDemo();
    const QString lock = QFileInfo(cbp).absolutePath() + "/Demo.lock";
    QProcess other;
    // -F: flock(1) itself becomes the holder, so killing it frees the lock.
    other.start(QStringLiteral("flock"),
                {QStringLiteral("-F"), QStringLiteral("-n"), lock, QStringLiteral("sleep"), QStringLiteral("60")});
    if (!other.waitForStarted(5000)) GTEST_SKIP() << "flock(1) is not installed";
    ASSERT_TRUE(brelo::PumpMessagesUntil([&] { return QFileInfo::exists(lock); }, 5000));
    QThread::msleep(200);  // until it holds the lock
    const QByteArray before = Bytes(cbp);
    EXPECT_FALSE(frame_->OpenProject(cbp));
    EXPECT_EQ(BoxesWith(QDir::toNativeSeparators(QFileInfo(cbp).absolutePath() + "/Demo")), 1);
    EXPECT_NE(g_BreloDB.m_open_state, 2);
    EXPECT_EQ(Bytes(cbp), before);
    other.kill();
    other.waitForFinished(5000);
    ASSERT_TRUE(frame_->OpenProject(cbp));
    EXPECT_EQ(Bytes(lock).trimmed(), QByteArray::number(getpid()));
    // Closed, the project is free again and the lock file is gone.
    frame_->CloseProject();
    EXPECT_FALSE(QFileInfo::exists(lock));
}

// Mark as Printed on a card database that cannot be written: told with the
// cause, nothing written, and the grid keeps the marks the file holds.
TEST_F(SafetyTest, PrintMarksThatCannotBeWrittenAreTold) {
    const QString cbp = CopyDemo();
    ASSERT_TRUE(frame_->OpenProject(cbp));
    frame_->SetWorkspace(false);
    ASSERT_TRUE(brelo::PumpMessagesUntil([] { return g_BreloDB.m_recordset_loaded == 1; }, 5000));
    SpreadList* grid = FrameDataView(*frame_)->MainView()->Grid();
    const QString db = g_BreloDB.m_db_path;
    g_BreloDB.CloseDB();
    auto mount = brelo::testing::ScopedMount::ReadOnlyBind(db.toStdString(), db.toStdString());
    if (!mount.Mounted()) GTEST_SKIP() << mount.Error();
    brelo::COLORREF back = 0, fore = 0;
    grid->GetColor(2, 1, &back, &fore);
    grid->SelectSingleRow(1);
    dialogs_->AnswerMessageBox(brelo::IDOK, LookupMsgText("M0049").toStdU16String());
    frame_->OnCommand(1173);  // Mark as Printed
    const QString told = LookupMsgText("M0175").section(QLatin1Char(':'), 0, 0);
    EXPECT_EQ(BoxesWith(told), 1);
    brelo::COLORREF backAfter = 0, foreAfter = 0;
    grid->GetColor(2, 1, &backAfter, &foreAfter);
    EXPECT_EQ(backAfter, back);
    EXPECT_EQ(Sqlite3(db, "SELECT IFNULL(PRTMARK,'') FROM Demo_tbl WHERE INDEX_=1;"), "");
}

// Cards sent to a printer when the program was killed before their marks
// (their records keep the trace of the send, as the print manager leaves
// it): the next open asks for each whether it was printed. Yes marks it,
// No keeps the mark it had, Cancel leaves it and the rest for the next
// open; nothing else of the records changes.
TEST_F(SafetyTest, CardsSentButNeverConfirmedAreAskedAtTheNextOpen) {
    const QString cbp = CopyDemo();
    const QString db = QFileInfo(cbp).absolutePath() + "/Demo.db";
    const QString rows =
        "SELECT group_concat(INDEX_ || ':' || PRTMARK || ':' || replace(PRTINFO, char(10), '/') || ':' ||"
        " Name || ':' || length(Photo), ' ') FROM Demo_tbl WHERE INDEX_ IN (%1);";
    const QString others = Sqlite3(db, rows.arg("1, 3, 5, 7, 8"));
    Sqlite3(db,
            "UPDATE Demo_tbl SET PRTMARK = '*' WHERE INDEX_ = 6;"
            "UPDATE Demo_tbl SET PRTINFO = '[SENT 2026-12-29 13:05:12 BRELO-P Virtual]' || char(10) || 'desk 3'"
            " WHERE INDEX_ = 2;"
            "UPDATE Demo_tbl SET PRTINFO = '[SENT 2026-12-29 13:05:14 BRELO-P Virtual]' || char(10)"
            " WHERE INDEX_ IN (4, 6);");
    const QString asked = LookupMsgText("M0214").section(QLatin1String("%s"), 1, 1);  // " was sent to the printer "
    ASSERT_FALSE(asked.trimmed().isEmpty());
    dialogs_->AnswerMessageBox(brelo::IDYES, u"record 2 (Bruno Okafor)");
    dialogs_->AnswerMessageBox(brelo::IDNO, u"record 4 (Dara Novak)");
    dialogs_->AnswerMessageBox(brelo::IDCANCEL, u"record 6 (Farid Haddad)");
    ASSERT_TRUE(frame_->OpenProject(cbp));
    EXPECT_EQ(BoxesWith(asked), 3);
    EXPECT_EQ(BoxesWith(QStringLiteral("BRELO-P Virtual")), 3);
    EXPECT_EQ(dialogs_->UnexpectedCount(), 0);
    const QString photo2 = Sqlite3(db, "SELECT length(Photo) FROM Demo_tbl WHERE INDEX_ = 2;");
    EXPECT_EQ(Sqlite3(db,
                      "SELECT INDEX_ || ':' || PRTMARK || ':' || replace(PRTINFO, char(10), '/') FROM Demo_tbl"
                      " WHERE INDEX_ IN (2, 4, 6);"),
              "2:*:desk 3\n4::\n6:*:[SENT 2026-12-29 13:05:14 BRELO-P Virtual]/");
    EXPECT_EQ(Sqlite3(db, rows.arg("1, 3, 5, 7, 8")), others);
    EXPECT_FALSE(photo2.isEmpty());

    // Left for later, it is asked again, and once answered no more (the
    // project saved and closed in between, as Exit does).
    auto saveAndClose = [&] {
        dialogs_->AnswerMessageBox(brelo::IDYES, LookupMsgText("M0160").toStdU16String());
        EXPECT_EQ(frame_->SaveProject(), 1);
        frame_->CloseProject();
    };
    saveAndClose();
    dialogs_->AnswerMessageBox(brelo::IDNO, u"record 6 (Farid Haddad)");
    ASSERT_TRUE(frame_->OpenProject(cbp));
    EXPECT_EQ(BoxesWith(asked), 4);
    EXPECT_EQ(Sqlite3(db, "SELECT PRTMARK || ':' || PRTINFO FROM Demo_tbl WHERE INDEX_ = 6;"), "*:");
    saveAndClose();
    ASSERT_TRUE(frame_->OpenProject(cbp));
    EXPECT_EQ(BoxesWith(asked), 4);
    EXPECT_EQ(dialogs_->UnexpectedCount(), 0);
}

// Fails every write of a design file with "no space left".
int FailDesignFile(const std::string& path, brelo::AtomicWriteStep step) {
    return step == brelo::AtomicWriteStep::Write && QString::fromStdString(path).endsWith(QLatin1String(".cbd"))
               ? ENOSPC
               : 0;
}

// A project folder that cannot be written (seen through a read-only
// mount) opens read-only with one box that says why and what can be done;
// Save offers a copy elsewhere, the Database tab asks nothing, closing asks
// once; no file of the project changes. A full disk at the Database tab is
// told once, with its cause.
TEST_F(SafetyTest, AReadOnlyProjectFolderIsToldOnce) {
    const QString cbp = CopyDemo("Locked");
    const QString dir = QFileInfo(cbp).absolutePath();
    // Opened and saved once, so the backups are there as a user's are.
    ASSERT_TRUE(frame_->OpenProject(cbp));
    frame_->CloseProject();
    auto sums = [&] {
        QStringList out;
        for (const char* f :
             {"Demo.cbd", "Demo.cbp", "Demo.db", "Backup/Demo.cbd", "Backup/Demo.cbp", "Backup/Demo.db"})
            out << QString::fromLatin1(Bytes(dir + "/" + f).toHex().left(64)) +
                       QString::number(Bytes(dir + "/" + f).size());
        return out.join(' ') + "|" + QDir(dir).entryList(QDir::Files).join(',');
    };
    const QString before = sums();
    auto mount = brelo::testing::ScopedMount::ReadOnlyBind(dir.toStdString(), dir.toStdString());
    if (!mount.Mounted()) GTEST_SKIP() << mount.Error();
    const QString cause = QString::fromLocal8Bit(std::strerror(EROFS));
    std::size_t seen = dialogs_->MessageBoxes().size();
    auto boxes = [&] {
        const std::size_t n = dialogs_->MessageBoxes().size() - seen;
        seen = dialogs_->MessageBoxes().size();
        return n;
    };
    dialogs_->AnswerMessageBox(brelo::IDOK,
                               LookupMsgText("M0216").section(QLatin1String("\r\n"), 1, 1).toStdU16String());
    ASSERT_TRUE(frame_->OpenProject(cbp));
    EXPECT_EQ(boxes(), 1u);
    EXPECT_EQ(BoxesWith(cause), 1);
    EXPECT_TRUE(g_BreloDB.IsReadOnly());
    DeleteFirstElement();
    dialogs_->AnswerMessageBox(brelo::IDCANCEL,
                               LookupMsgText("M0217").section(QLatin1String("\r\n"), -2, -2).toStdU16String());
    frame_->OnCommand(1179);  // Home > Save
    EXPECT_EQ(boxes(), 1u);
    EXPECT_TRUE(Doc()->IsModified());
    frame_->SetWorkspace(false);
    frame_->OnTabChanged(2356);  // the Database tab
    EXPECT_EQ(boxes(), 0u);
    dialogs_->AnswerMessageBox(brelo::IDNO,
                               LookupMsgText("M0219").section(QLatin1String("\r\n"), -3, -3).toStdU16String());
    EXPECT_EQ(frame_->SaveProject(), 1);  // as Exit asks it
    EXPECT_EQ(boxes(), 1u);
    EXPECT_EQ(dialogs_->UnexpectedCount(), 0);
    frame_->CloseProject();
    EXPECT_EQ(sums(), before);

    // Writable again, the full disk at the Database tab: one box, its cause.
    { auto gone = std::move(mount); }
    ASSERT_TRUE(frame_->OpenProject(cbp));
    EXPECT_FALSE(g_BreloDB.IsReadOnly());
    boxes();
    DeleteFirstElement();
    {
        HookScope fail(&FailDesignFile);
        frame_->OnTabChanged(2356);
    }
    EXPECT_EQ(boxes(), 1u);
    EXPECT_EQ(BoxesWith(QString::fromLocal8Bit(std::strerror(ENOSPC))), 1);
    Doc()->SetModifiedFlag(false);
}

// A damaged design beside a good backup copy: the open fails with one box
// that names the design and says it was cut short; the good copy is kept
// beside the backups with its time in its name, and the project file says
// what it said before the open. A project file that never marked the
// project open gets the notice that its files differ from the backups,
// not that it was left open.
TEST_F(SafetyTest, ADamagedDesignBesideItsGoodBackup) {
    const QString cbp = CopyDemo("Damaged");
    ASSERT_TRUE(frame_->OpenProject(cbp));
    const QString cbd = g_BreloDB.m_cbd_path, backupDir = g_BreloDB.m_backup_dir;
    frame_->CloseProject();
    const std::string file = QFile::encodeName(cbp).toStdString();
    ASSERT_TRUE(brelo::WritePrivateProfileString(u"BACKUP", u"Backup", u"TRUE", file));
    const QByteArray good = Bytes(cbd);
    {
        QFile f(cbd);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(good.left(good.size() / 2));
    }
    std::size_t seen = dialogs_->MessageBoxes().size();
    dialogs_->AnswerMessageBox(brelo::IDOK, QDir::toNativeSeparators(cbd).toStdU16String());
    EXPECT_FALSE(frame_->OpenProject(cbp));
    ASSERT_EQ(dialogs_->MessageBoxes().size(), seen + 1);
    // Where the reading stopped: the end of the file, or a count or length
    // inside it that the rest of the file cannot hold.
    const QString why = QString::fromStdU16String(dialogs_->MessageBoxes().back().text);
    EXPECT_TRUE(why.contains(LookupMsgText("M0212").section(QLatin1String("%s"), 0, 0)) ||
                why.contains(LookupMsgText("M0213").section(QLatin1String("%s"), 0, 0)))
        << why.toStdString();
    QStringList kept = Entries(backupDir).filter(QRegularExpression("^Demo\\.\\d{8}-\\d{6}\\.cbd$"));
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(Bytes(backupDir + kept.front()), good);
    EXPECT_EQ(QString::fromStdU16String(brelo::GetPrivateProfileString(u"BACKUP", u"Backup", u"", file)), "TRUE");

    // Without the mark: the neutral notice, then the backup dialog.
    ASSERT_TRUE(brelo::DeletePrivateProfileKey(u"BACKUP", u"Backup", file));
    {
        QFile f(cbd);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(good.left(good.size() / 3));
    }
    seen = dialogs_->MessageBoxes().size();
    dialogs_->AnswerMessageBox(brelo::IDOK,
                               LookupMsgText("M0218").section(QLatin1String("\r\n"), 0, 0).toStdU16String());
    dialogs_->AnswerMessageBox(brelo::IDOK, QDir::toNativeSeparators(cbd).toStdU16String());
    bool asked = false;
    BackupDialogAnswer backup(*frame_, [&] { asked = true; });
    EXPECT_FALSE(frame_->OpenProject(cbp));
    EXPECT_TRUE(asked);
    EXPECT_EQ(dialogs_->MessageBoxes().size(), seen + 2);
    EXPECT_EQ(BoxesWith(LookupMsgText("M0120").section(QLatin1String("\r\n"), 0, 0)), 0);
    EXPECT_EQ(dialogs_->UnexpectedCount(), 0);
    EXPECT_EQ(QString::fromStdU16String(brelo::GetPrivateProfileString(u"BACKUP", u"Backup", u"<none>", file)),
              "<none>");
}

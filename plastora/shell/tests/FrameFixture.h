// A program folder of its own for each frame test (links to the built
// program folder's files, so a test can leave one out or add a settings
// file), a fresh registry and trace folder, and the project database object
// reset afterwards.
#pragma once
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>

#include "app/FrameParts.h"
#include "core/MsgBoxes.h"
#include "core/TraceLog.h"
#include "core/Utils.h"
#include "database/CBreloDB.h"
#include "database/MsgTexts.h"
#include "platform/Paths.h"
#include "shell/FrameDatabaseUser.h"
#include "shell/MainFrame.h"
#include "shell/Neighbours.h"
#include "testing/ScriptedDialogs.h"
#include "testing/TempDir.h"

// What a frame test puts in place of the frame's dialogs, its record
// dialog and its plug-in choice; unset: the program's own in a program test
// (programDialogs_), none (-1, nothing done) in a shell test. The frame's
// other parts are always the program's.
struct FrameStubs {
    std::function<int()> templateWizard;
    std::function<int()> newProject;
    std::function<int()> contactCardSetup;
    std::function<void()> editRecord;
    std::function<int(brelo::ribbon::Control* popup, int id, int check)> selectPlugin;
    // What a print log is handed to instead of the desktop.
    std::function<bool(const QUrl&)> openWithDesktop;
    // The record dialogs of the frames made from here on, in place of the
    // program's (the test keeps them).
    IDataDialogs* dataDialogs = nullptr;
};

// The test's answers to the database's questions, and the database's user
// while no frame of the test serves it: no grid, pane or ribbon is there,
// pictures are shrunk as the frame's side shrinks them. The Access
// conversion offer answers `offer` and the backup dialog is `backup`;
// without them nobody is asked.
class FrameTestDatabaseUser : public NullDatabaseUser {
public:
    int OfferAccessConversion() override { return offer ? offer() : 1; }
    void ShowBackupDialog() override {
        if (backup) backup();
    }
    QString ImageResize(const QString& path) override;
    std::function<int()> offer;
    std::function<void()> backup;
};

// A frame's side of the database's needs with the test's answers; of the
// rooms above the shell no print dialog is there.
class FrameTestFrameUser : public FrameDatabaseUser {
public:
    FrameTestFrameUser(CMainFrame& frame, FrameTestDatabaseUser& answers)
        : FrameDatabaseUser(frame), answers_(answers) {}
    void ClosePrintDialogs() override {}
    int OfferAccessConversion() override { return answers_.OfferAccessConversion(); }
    void ShowBackupDialog() override { answers_.ShowBackupDialog(); }

private:
    FrameTestDatabaseUser& answers_;
};

class FrameTest : public ::testing::Test {
protected:
    FrameTestDatabaseUser db_user_;
    brelo::testing::ScopedBreloRoot root_;
    brelo::testing::TempDir prog_;
    std::unique_ptr<brelo::testing::ScriptedDialogs> dialogs_ = std::make_unique<brelo::testing::ScriptedDialogs>();

    void SetUp() override;
    void TearDown() override;

    QString Prog() const { return QString::fromStdString(prog_.path()) + QStringLiteral("/"); }
    // Links every file of the built program folder except `leaveOut`.
    void LinkProgramFolder(const QStringList& leaveOut = {});
    void Unlink(const QString& name) { QFile::remove(Prog() + name); }
    std::unique_ptr<CMainFrame> MakeFrame();
    // What a frame made by the test is given (MakeFrame, an application):
    // what `neighbours_` makes, with the test's stubs.
    FrameNeighbours TestNeighbours(CMainFrame& frame);
    FrameNeighboursMaker TestNeighbours() {
        return [this](CMainFrame& frame) { return TestNeighbours(frame); };
    }
    // What the program gives the test's frames around their parts: its
    // dialogs and plug-in popups; a program test gives all the program's
    // links (null: ProgramFrameNeighbours).
    ProgramNeighboursMaker neighbours_;
    FrameStubs stubs_;
    bool programDialogs_ = false;
    // A copy of the demo project in the folder `name` of the test's root;
    // returns the project file's path.
    QString CopyDemo(const QString& name = QStringLiteral("Demo")) const;
    // The lines of today's trace file.
    QStringList TraceLines() const;
    static void ResetDb();

private:
    // The message tables as the test found them (a frame loads them all).
    decltype(g_BreloDB.m_msg_maps) saved_msg_;
    decltype(g_BreloDB.m_res_maps) saved_res_;
};

// A project of the demo design (a NAME text and a PHOTO picture field) on
// the virtual printer, with many card records written by SQLite itself, and
// the data view and the preview pane over it, as the frame creates them.
#pragma once
#include <gtest/gtest.h>

#include <QString>
#include <memory>
#include <string>
#include <vector>

#include "DemoDesign.h"
#include "database/CBreloDB.h"
#include "database/DatabaseUser.h"
#include "dataviews/DataView.h"
#include "dataviews/PaneDlg.h"
#include "dataviews/ViewHooks.h"
#include "document/CDDoc.h"
#include "printlib/BreloComm2Commander.h"
#include "printlib/BreloCommander.h"
#include "testing/ScriptedDialogs.h"
#include "testing/TempDir.h"

class ViewTest : public ::testing::Test {
protected:
    // Records 1..n named "name<i>"; records 1 and 2 carry a red photo.
    void Open(int records);
    void SetUp() override {}
    void TearDown() override;

    // The sqlite3 command-line tool's answer to `sql` on the card database.
    std::string Sql(const std::string& sql) const;
    // Texts of the message boxes shown since the last call.
    std::vector<std::string> Boxes();
    bool SaidOnly(const char* id) {
        const auto b = Boxes();
        return b.size() == 1 && b.front() == id;
    }
    QString RedPng() const { return QString::fromStdString(dir_.path() + "/red.png"); }
    std::string DbPath() const { return g_BreloDB.m_db_path.utf8(); }

    brelo::testing::ScopedBreloRoot root_;
    brelo::testing::TempDir dir_;
    CDDoc doc_;
    CBreloCommander commp_;
    CBreloComm2Commander comm2_;
    std::unique_ptr<brelo::testing::ScriptedDialogs> dialogs_;
    // What the view, the pane and the record dialogs ask of the program
    // around them; each test sets what it answers.
    DbViewHooks hooks_;
    std::unique_ptr<CBreloDBView> view_;
    std::unique_ptr<CBreloDBPaneDlg> pane_;
    std::vector<int> loaded_pages_;  // pages the frame was asked to load
    size_t seen_boxes_ = 0;

    // The frame around the view and the pane: the design's printer is a
    // BreloCommP one, the previews asked for are noted, the grids fill again
    // and the preview window is the pane's.
    class FrameStandIn : public NullDatabaseUser {
    public:
        explicit FrameStandIn(ViewTest& test) : t_(test) {}
        int DriverModelType() override { return 6; }
        void LoadPreview(int page) override { t_.loaded_pages_.push_back(page); }
        void InitFieldGrid() override;
        void InitDataGrid() override;
        QRect PreviewRect() override;

    private:
        ViewTest& t_;
    } frame_{*this};
};

// Saves a picture of a window when BRELO_SCREENSHOT_DIR names a folder.
void Shot(QWidget* w, const char* name);

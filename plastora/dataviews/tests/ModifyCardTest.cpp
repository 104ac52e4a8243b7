// The "Edit Card" dialog on a project of 10,000 records: its rows in both
// field modes, saving (seen in the grid and by the sqlite3 tool), moving on
// at the edge of the loaded window, the sequence checks, Clear, pictures
// from files and capture plug-ins, printing and the busy rules.
#include <QCheckBox>
#include <QPushButton>
#include <QTest>
#include <cstring>

#include "core/CommandIds.h"

#include "ViewFixture.h"
#include "dataviews/ModifyCardDlg.h"
#include "framework/Messages.h"
#include "shell/SpreadList.h"

namespace {

// The SQL for the last record in the Modify & Next test spells this number out as 10000, so the
// two must change together.
constexpr int kRecords = 10000;

class EditCard : public ViewTest {
protected:
    void SetUp() override { Open(kRecords); }
    SpreadList* Grid() { return view_->MainView()->Grid(); }
    // The dialog on data-grid row `row`.
    std::unique_ptr<CModifyCardDlg> OpenDialog(int row) {
        // The dialog takes its record from this global, so it has to be set before Create: row 5
        // here gives m_record_row 5.
        g_BreloDB.m_cur_row = row;
        auto d = std::make_unique<CModifyCardDlg>(hooks_);
        EXPECT_TRUE(d->Create());
        return d;
    }
    // Lists the rows as "name:type", counted from 1. A row without a type keeps the colon, which
    // is why INDEX_ appears as "INDEX_:".
    QStringList Rows(CModifyCardDlg& d) {
        QStringList out;
        for (int r = 1; r <= d.m_grid.GetMaxRows(); ++r) out << d.RowName(r) + ":" + d.RowType(r);
        return out;
    }
    // Column 3 holds the values. The qualified call runs TSpread's own SetText, even if the grid's
    // class declares another one.
    void SetValue(CModifyCardDlg& d, int row, const QString& text) { d.m_grid.brelo::TSpread::SetText(3, row, text); }
    // Both conditions matter: a picture cell with nothing in it also has the picture type, and the
    // tests count it as no picture.
    bool IsPicture(CModifyCardDlg& d, int row) {
        brelo::SS_CELLTYPE t;
        d.m_grid.brelo::TSpread::GetCellType(3, row, &t);
        return t.Type == brelo::SS_TYPE_PICTURE && t.Picture != nullptr;
    }
};

}  // namespace

TEST_F(EditCard, RowsInBothFieldModes) {
    auto d = OpenDialog(1);
    EXPECT_EQ(Rows(*d), (QStringList{"NAME:String", "PHOTO:Image", "PRTMARK:String", "PRTINFO:LString",
                                     "PHOTO_CONFIG:String"}));
    EXPECT_EQ(d->m_grid.GetCellText(3, 1), "name1");
    EXPECT_TRUE(IsPicture(*d, 2));
    brelo::COLORREF back = 0, fore = 0;
    d->m_grid.GetColor(1, 3, &back, &fore);
    EXPECT_EQ(back, 0xD3D6FFu);
    Shot(d->widget(), "edit_card");
    d->CheckDlgButton(CModifyCardDlg::IDC_FIELD_SOURCE, brelo::BST_CHECKED);
    d->OnFieldSource();
    EXPECT_EQ(Rows(*d), (QStringList{"INDEX_:", "NAME:String", "PHOTO:Image", "PRTMARK:String", "PRTINFO:LString",
                                     "PHOTO_CONFIG:String"}));
    // INDEX_ now takes row 1, so NAME moves from row 1 to 2 and PHOTO from 2 to 3.
    EXPECT_EQ(d->m_grid.GetCellText(3, 2), "name1");
    EXPECT_TRUE(IsPicture(*d, 3));
}

TEST_F(EditCard, ModifyAndCloseIsSeenInTheGridAndTheTable) {
    auto d = OpenDialog(5);
    SetValue(*d, 1, "Edited Five");
    d->OnModifyClose();
    EXPECT_EQ(d->Result(), brelo::IDOK);
    EXPECT_EQ(Grid()->GetCellText(2, 5), "Edited Five");
    EXPECT_EQ(Sql("SELECT NAME FROM Demo_tbl WHERE INDEX_ = 5;"), "Edited Five");
    // Shows that record 5 itself was changed: an extra row with the new name would have left name5
    // in the table.
    EXPECT_EQ(Sql("SELECT count(*) FROM Demo_tbl WHERE NAME = 'name5';"), "0");
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(EditCard, AFailedSaveKeepsTheDialogOpen) {
    // The trigger aborts each UPDATE on the table while reads go on working, so the dialog still
    // opens normally and only its save fails.
    ASSERT_EQ(Sql("CREATE TRIGGER frozen BEFORE UPDATE ON Demo_tbl BEGIN SELECT RAISE(ABORT, 'frozen'); END;"), "");
    auto d = OpenDialog(5);
    SetValue(*d, 1, "Lost?");
    d->OnModifyClose();
    EXPECT_NE(d->Result(), brelo::IDOK);
    EXPECT_TRUE(d->widget()->isVisible());
    // Boxes() hands out a message only once, so the result is kept for both checks.
    const auto boxes = Boxes();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back(), "M0150");
    EXPECT_EQ(d->m_grid.GetCellText(3, 1), "Lost?");  // the edit is still there
    // Modify & Next stays on the record too.
    d->OnModifyNext();
    EXPECT_EQ(d->m_record_row, 5);
    EXPECT_EQ(Sql("SELECT NAME FROM Demo_tbl WHERE INDEX_ = 5;"), "name5");
}

TEST_F(EditCard, ModifyAndNextCrossesTheLoadedWindowAndStopsAtTheLastRow) {
    // The test rests on this: record 50 is the last one loaded, so the step to 51 has to read
    // beyond the window. With another window size the test would no longer cross an edge.
    ASSERT_EQ(g_BreloDB.m_page_last, 50);
    auto d = OpenDialog(50);
    SetValue(*d, 1, "Fifty");
    d->OnModifyNext();
    EXPECT_EQ(d->m_record_row, 51);
    EXPECT_EQ(g_BreloDB.m_cur_row, 51);
    EXPECT_EQ(d->m_grid.GetCellText(3, 1), "name51");
    EXPECT_GE(g_BreloDB.m_page_last, 51);
    SetValue(*d, 1, "Fifty-one");
    d->OnModifyNext();
    EXPECT_EQ(Sql("SELECT NAME FROM Demo_tbl WHERE INDEX_ IN (50, 51) ORDER BY INDEX_;"), "Fifty\nFifty-one");
    EXPECT_EQ(Grid()->GetCellText(2, 51), "Fifty-one");
    // Assigning a new dialog to d would build it before destroying the old one. The reset makes
    // sure the first is gone before the current record jumps.
    d.reset();

    ASSERT_EQ(g_BreloDB.GoToRecord(kRecords), 1);
    d = OpenDialog(kRecords);
    SetValue(*d, 1, "Last");
    d->OnModifyNext();
    // There is no record 10001: the edit is saved, and the dialog stays on the last record with
    // the new text showing.
    EXPECT_EQ(d->m_record_row, kRecords);
    EXPECT_EQ(d->m_grid.GetCellText(3, 1), "Last");
    EXPECT_EQ(Sql("SELECT NAME FROM Demo_tbl WHERE INDEX_ = 10000;"), "Last");
}

TEST_F(EditCard, SequenceFormulasAreCheckedBeforeASave) {
    // Ten more text columns, listed in table-column mode.
    std::string sql;
    for (int i = 1; i <= 10; ++i) sql += "ALTER TABLE Demo_tbl ADD COLUMN T" + std::to_string(i) + " TEXT;";
    ASSERT_EQ(Sql(sql), "");
    // Reads the column list again, so that the dialog's table-column mode knows T1 to T10.
    ASSERT_EQ(g_BreloDB.SQLite_GetFieldListInTable(), 1);
    auto d = OpenDialog(7);
    d->CheckDlgButton(CModifyCardDlg::IDC_FIELD_SOURCE, brelo::BST_CHECKED);
    d->OnFieldSource();
    const QString formula = QStringLiteral("=SEQ(\"%04d\",1,100,1)");
    int filled = 0;
    // NAME and T1 to T10 make the eleven rows. INDEX_ has no type, PHOTO is an Image, and the
    // print and settings columns are left out by name.
    for (int r = 1; r <= d->m_grid.GetMaxRows() && filled < 11; ++r)
        if (d->RowType(r) == "String" && !d->RowName(r).startsWith("PRT") && !d->RowName(r).contains("_CONFIG"))
            SetValue(*d, r, formula), ++filled;
    ASSERT_EQ(filled, 11);
    d->OnModifyClose();
    EXPECT_TRUE(SaidOnly("M0004"));
    EXPECT_NE(d->Result(), brelo::IDOK);
    // Row 2 is NAME in this mode. The other ten formulas stay valid, so the message must now be
    // about the broken one and no longer M0004.
    SetValue(*d, 2, "=SEQ(broken");
    EXPECT_FALSE(d->CheckSeqValues());
    EXPECT_TRUE(SaidOnly("M0014"));
    // A newly added column is NULL in every existing record, so a single value written by either
    // refused attempt would show up here.
    EXPECT_EQ(Sql("SELECT count(*) FROM Demo_tbl WHERE T1 IS NOT NULL;"), "0");
}

TEST_F(EditCard, ClearEmptiesTextsAndPictures) {
    auto d = OpenDialog(1);
    d->OnClear();
    EXPECT_EQ(d->m_grid.GetCellText(3, 1), "");
    EXPECT_FALSE(IsPicture(*d, 2));
    d->OnModifyClose();
    // quote() tells an empty string, printed as '', from NULL. length() of a NULL photo is NULL,
    // which coalesce turns into 0; the tool puts | between columns.
    EXPECT_EQ(Sql("SELECT quote(NAME), coalesce(length(PHOTO), 0) FROM Demo_tbl WHERE INDEX_ = 1;"), "''|0");
    // A record without a photo shows an empty picture cell and keeps none.
    d = OpenDialog(3);
    EXPECT_FALSE(IsPicture(*d, 2));
    d->OnModifyClose();
    EXPECT_EQ(Sql("SELECT coalesce(length(PHOTO), 0) FROM Demo_tbl WHERE INDEX_ = 3;"), "0");
}

TEST_F(EditCard, PicturesFromAFileAndFromTheCapturePlugins) {
    auto d = OpenDialog(4);
    // A file.
    dialogs_->AnswerFileDialog({RedPng()});
    // Record 4 starts without a photo, so a picture in the cell can only come from the chosen
    // file. The scripted answer must be in place before this call asks for it.
    d->ChoosePictureFile(2);
    EXPECT_TRUE(IsPicture(*d, 2));
    d->OnModifyClose();
    EXPECT_NE(Sql("SELECT coalesce(length(PHOTO), 0) FROM Demo_tbl WHERE INDEX_ = 4;"), "0");

    // The camera: a returned name cannot leave the capture folder.
    const QString folder = QString::fromStdString(dir_.path()) + "/CaptureFiles/";
    QString askedFolder;
    // The file is put into the folder the dialog passes in, but the name returned points two
    // levels up, where no such file was written. The picture appears only if the dialog cuts the
    // name down to cam.png.
    hooks_.show_capture = [&](brelo::HWND, const QString& f, QString& name) {
        askedFolder = f;
        QFile::copy(RedPng(), f + "cam.png");
        name = "../../cam.png";
        return 1;
    };
    d = OpenDialog(5);
    d->m_grid.SetActiveCell(3, 2);
    d->OnCapture();
    EXPECT_EQ(askedFolder, folder);
    EXPECT_TRUE(IsPicture(*d, 2));
    // A busy mark left standing would make the OnModifyClose below do nothing.
    EXPECT_EQ(d->m_busy, 0);
    d->OnModifyClose();
    EXPECT_NE(Sql("SELECT coalesce(length(PHOTO), 0) FROM Demo_tbl WHERE INDEX_ = 5;"), "0");
    hooks_.show_capture = [](brelo::HWND, const QString&, QString&) { return -1; };
    d = OpenDialog(6);
    d->m_grid.SetActiveCell(3, 2);
    d->OnCapture();
    EXPECT_TRUE(SaidOnly("R1275"));
    // Row 1 is NAME. The hook still returns -1, so calling it would bring up R1275 again.
    d->m_grid.SetActiveCell(3, 1);  // not a picture row: nothing is asked
    d->OnCapture();
    EXPECT_TRUE(Boxes().empty());

    // The image-capture plug-in: its output record names the file at byte 84.
    int releases = 0;
    // The ready hook captures this by reference, so the test can turn success into failure between
    // two captures without installing new hooks.
    int readyResult = 0;
    hooks_.capture_plugin = [] { return QStringLiteral("Sampler"); };
    hooks_.plugin_ready = [&](const QString&, const QString&) { return readyResult; };
    hooks_.plugin_start = [](const QString&) { return 0; };
    // Fills the record in UTF-16 with the terminators included: "ok" is 3 units, 6 bytes, and
    // "plug.png" is 9 units, 18 bytes, from byte 84. Without a buffer it returns an error code
    // instead; the cast is needed because 0x81100003 does not fit a positive int.
    hooks_.plugin_release = [&](const QString&, void* out, int size) {
        ++releases;
        if (out && size == 2132) {
            QFile::copy(RedPng(), folder + "plug.png");
            std::memcpy(out, u"ok", 6);
            std::memcpy(static_cast<char*>(out) + 84, u"plug.png", 18);
        }
        return out ? 0 : static_cast<int>(0x81100003u);
    };
    d = OpenDialog(7);
    EXPECT_EQ(d->GetDlgItemText(CModifyCardDlg::IDC_CAPTURE_PLUGIN), "Sampler");
    d->m_grid.SetActiveCell(3, 2);
    d->OnCapturePlugin();
    EXPECT_EQ(releases, 1);
    EXPECT_TRUE(IsPicture(*d, 2));
    readyResult = 5;
    // The message shows 81100003, not the 5 from the ready hook: after a failed start the code
    // comes from a release call without a buffer. The picture from the first capture stays and is
    // saved below.
    d->OnCapturePlugin();
    EXPECT_TRUE(SaidOnly("M0061 81100003"));
    d->OnModifyClose();
    EXPECT_NE(Sql("SELECT coalesce(length(PHOTO), 0) FROM Demo_tbl WHERE INDEX_ = 7;"), "0");
}

TEST_F(EditCard, ModifyAndPrintPassesTheValuesAndRunsThePrintDialog) {
    int printed = 0;
    hooks_.select_printer_for_print = [] { return true; };
    hooks_.run_print_cont = [&] { ++printed; };
    g_BreloDB.m_print_done = 1;  // left over from an earlier print run
    auto d = OpenDialog(8);
    SetValue(*d, 1, "Printed Eight");
    d->OnModifyPrint();
    EXPECT_EQ(printed, 1);
    EXPECT_TRUE(d->widget()->isVisible());
    // Zeroed, so the text read from it ends properly even if nothing is written.
    char16_t value[1024] = {};
    commp_.GetFieldValue(u"NAME", value);
    EXPECT_EQ(QString::fromUtf16(value), "Printed Eight");
    // The stale flag did not mark the record printed.
    EXPECT_EQ(Sql("SELECT NAME, coalesce(PRTMARK, '') FROM Demo_tbl WHERE INDEX_ = 8;"), "Printed Eight|");
}

TEST_F(EditCard, BusyCaptureBlocksClosingButNotEscape) {
    auto d = OpenDialog(9);
    d->widget()->show();
    // Set by hand to stand for a capture in progress. The three ways of closing that follow must
    // all leave the dialog open.
    d->m_busy = 1;
    d->OnModifyClose();
    d->OnCloseButton();
    d->SendMessage(brelo::WM_CLOSE);
    EXPECT_TRUE(d->widget()->isVisible());
    // m_busy is still 1 here; Escape cancels regardless.
    QTest::keyClick(d->widget(), Qt::Key_Escape);
    EXPECT_EQ(d->Result(), brelo::IDCANCEL);
}

TEST_F(EditCard, EnterPressesOnlyTheFocusedButton) {
    auto d = OpenDialog(10);
    d->widget()->show();
    SetValue(*d, 1, "Entered");
    d->m_grid.setFocus();
    // Return in the grid must not reach a default button, or the dialog would save and close at
    // this point.
    QTest::keyClick(&d->m_grid, Qt::Key_Return);
    EXPECT_TRUE(d->widget()->isVisible());
    auto* close = qobject_cast<QPushButton*>(d->GetDlgItem(CModifyCardDlg::IDC_MODIFY_CLOSE));
    close->setFocus();
    QTest::keyClick(close, Qt::Key_Return);
    EXPECT_EQ(d->Result(), brelo::IDOK);
    EXPECT_EQ(Sql("SELECT NAME FROM Demo_tbl WHERE INDEX_ = 10;"), "Entered");
}

TEST_F(EditCard, EditRecordCommandNeedsOneRow) {
    // Several rows selected: told so, no dialog.
    Grid()->SelModeSendMessage(6, 1, 3, 4);
    RunDatabaseCommand(hooks_, ID_EDIT_RECORD);
    EXPECT_TRUE(SaidOnly("M0151"));
}

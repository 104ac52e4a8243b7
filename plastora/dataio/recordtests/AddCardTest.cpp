// The "Add Card" dialog on the demo project: its rows in both field modes,
// the record writes (checked with the sqlite3 tool), Batch Add with its
// sequences, printing, the keys, the pictures and the captures.
#include <QCryptographicHash>
#include <QFile>
#include <QPushButton>
#include <QTest>
#include <cstring>

#include "RecordDialogFixture.h"
#include "database/ProjectUtils.h"
#include "dataio/AddCardDlg.h"
#include "dataviews/RecordPictures.h"
#include "core/Utils.h"

namespace {

// Works the dialog through its button handlers and reads the outcome back with SQL, so that a test
// sees the stored records and not just the dialog's own state. Grid calls take the column first
// and then the row, both counted from 1; column 3 holds the values. The table starts with 20
// records, so a new one has an INDEX_ above 20.
class AddCard : public RecordDialogTest {
protected:
    // Setting the check box does not run its click handler, so the handler is called by hand to
    // rebuild the rows. When a test assigns a second dialog to the same pointer, the new one is
    // created before the old one is destroyed.
    std::unique_ptr<CAddCardDlg> OpenDialog(bool tableMode = false) {
        auto d = std::make_unique<CAddCardDlg>(hooks_);
        EXPECT_TRUE(d->Create());
        if (tableMode) {
            d->CheckDlgButton(CAddCardDlg::IDC_DB_FIELDS, brelo::BST_CHECKED);
            d->OnBnClickedChkAddcardDbFields();
        }
        return d;
    }
    // One "name:type" entry per row in grid order; a row without a type ends in the bare colon, as
    // in "INDEX_:".
    static QStringList Rows(CAddCardDlg& d) {
        QStringList out;
        for (int r = 1; r <= d.m_grid.GetMaxRows(); ++r) out << d.RowName(r) + ":" + d.RowType(r);
        return out;
    }
    // Looks the row up by name because its number depends on the field mode and on added columns.
    // A missing name records a failure and gives 0, and the test continues.
    static int RowOf(CAddCardDlg& d, const QString& name) {
        for (int r = 1; r <= d.m_grid.GetMaxRows(); ++r)
            if (d.RowName(r) == name) return r;
        ADD_FAILURE() << "no row " << name.toStdString();
        return 0;
    }
    // The qualified call picks the base class's SetText.
    static void Type(CAddCardDlg& d, const QString& row, const QString& text) {
        d.m_grid.brelo::TSpread::SetText(3, RowOf(d, row), text);
    }
    std::string Count() { return Sql("SELECT count(*) FROM Demo_tbl;"); }
};

}  // namespace

TEST_F(AddCard, ADesignFieldLandsInItsBoundColumnInBothModes) {
    AddColumns({"SURNAME"});
    g_BreloDB.m_bindings[0].column_name = QStringLiteral("SURNAME");  // NAME is bound to another column
    auto d = OpenDialog();
    EXPECT_EQ(Rows(*d), (QStringList{"NAME:String", "PHOTO:Image", "PRTMARK:String", "PRTINFO:LString",
                                     "PHOTO_CONFIG:String"}));
    brelo::COLORREF back = 0, fore = 0;
    // Row 3 is PRTMARK, the first row after the two design fields.
    d->m_grid.GetColor(1, 3, &back, &fore);
    EXPECT_EQ(back, brelo::RGB(255, 214, 211));
    Shot(d->widget(), "add_card");
    Type(*d, "NAME", "Ann");
    d->OnBnClickedBtnAddcardAddClose();
    EXPECT_EQ(d->Result(), brelo::IDOK);
    // quote() tells an empty text from NULL: NAME was written as '', while the typed value went to
    // the bound column SURNAME. The mark is passed through coalesce, so there NULL and empty look
    // alike.
    EXPECT_EQ(Sql("SELECT INDEX_, quote(NAME), SURNAME, coalesce(PRTMARK, '') FROM Demo_tbl WHERE INDEX_ > 20;"),
              "21|''|Ann|");
    EXPECT_EQ(d->m_nLastRow, kRecords + 1);

    // Card-table mode: INDEX_ is listed without a type, and what is typed
    // there never becomes the key.
    d = OpenDialog(true);
    EXPECT_EQ(Rows(*d).mid(0, 4), (QStringList{"INDEX_:", "NAME:String", "PHOTO:Image", "SURNAME:String"}));
    Type(*d, "INDEX_", "5");
    Type(*d, "SURNAME", "Bob");
    d->OnBnClickedBtnAddcardAddClose();
    EXPECT_EQ(Sql("SELECT INDEX_, SURNAME FROM Demo_tbl WHERE INDEX_ > 20;"), "21|Ann\n22|Bob");
    // Had the typed 5 been used as the key, this existing record would be the one to suffer.
    EXPECT_EQ(Sql("SELECT NAME FROM Demo_tbl WHERE INDEX_ = 5;"), "name5");
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(AddCard, ACardTableWithoutColumnsDisablesTheButtons) {
    // Must be set before the dialog opens. With no table columns only the two print rows remain,
    // and Batch Add is the one button checked here that stays enabled.
    g_BreloDB.m_dao_fieldcnt = 0;
    auto d = OpenDialog(true);
    EXPECT_EQ(Rows(*d), (QStringList{"PRTMARK:String", "PRTINFO:LString"}));
    for (int id : {CAddCardDlg::IDC_CAPTURE, CAddCardDlg::IDC_CAPTURE_PLUGIN, CAddCardDlg::IDC_ADD_PRINT,
                   CAddCardDlg::IDC_ADD_CONTINUE, CAddCardDlg::IDC_ADD_CLOSE, CAddCardDlg::IDC_CLEAR})
        EXPECT_FALSE(d->GetDlgItem(id)->isEnabled()) << id;
    EXPECT_TRUE(d->GetDlgItem(CAddCardDlg::IDC_BATCH_ADD)->isEnabled());
}

TEST_F(AddCard, NothingTypedIsToldAndWritesNothing) {
    auto d = OpenDialog();
    d->OnBnClickedBtnAddcardAddClose();
    EXPECT_TRUE(SaidOnly("M0057"));
    EXPECT_NE(d->Result(), brelo::IDOK);
    EXPECT_EQ(Count(), "20");
}

TEST_F(AddCard, BatchAddWritesOneRecordPerSequenceStep) {
    AddColumns({"CODE", "T1", "T2", "T3", "T4", "T5", "T6", "T7", "T8", "T9"});
    // One run of Batch Add. A null box means that no message may appear, and empty records mean
    // that nothing may be stored.
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, const char*>> values;  // row, value
        const char* trigger;  // a NAME whose insert fails
        int okCancel;         // answer to the different-length question (0: none asked)
        const char* box;
        const char* records;  // NAME|CODE of the new records
    };
    const QString seq11 = QStringLiteral("=SEQ(\"%d\",1,3,1)");
    // The first case counts 1, 4, 7, 10, which "A%03d" turns into A001 to A010, while the plain
    // text in CODE repeats in every record. With lengths 4 and 2 the longer sequence sets the
    // number of records, and N3 and N4 get an empty CODE. The failure at A007 comes after A001 and
    // A004, yet neither may remain: a batch is stored whole or not at all.
    std::vector<Case> cases = {
        {"ascending", {{"NAME", "=SEQ(\"A%03d\",1,10,3)"}, {"CODE", "fixed"}}, nullptr, 0, nullptr,
         "A001|fixed\nA004|fixed\nA007|fixed\nA010|fixed"},
        {"descending", {{"NAME", "=SEQ(\"%d\",10,1,-3)"}}, nullptr, 0, nullptr, "10|\n7|\n4|\n1|"},
        {"lengths differ", {{"NAME", "=SEQ(\"N%d\",1,4,1)"}, {"CODE", "=SEQ(\"C%d\",1,2,1)"}}, nullptr, brelo::IDOK,
         "M0057", "N1|C1\nN2|C2\nN3|\nN4|"},
        {"lengths differ, cancelled", {{"NAME", "=SEQ(\"N%d\",1,4,1)"}, {"CODE", "=SEQ(\"C%d\",1,2,1)"}}, nullptr,
         brelo::IDCANCEL, "M0057", ""},
        {"a broken formula", {{"NAME", "=SEQ(\"N%s\",1,4,1)"}}, nullptr, 0, "M0014", ""},
        {"a failure mid-batch", {{"NAME", "=SEQ(\"A%03d\",1,10,3)"}}, "A007", 0, "M0150", ""},
        {"no sequence", {{"NAME", "single"}}, nullptr, 0, nullptr, "single|"},
    };
    // Each formula is valid by itself; the refusal is about having eleven of them. The columns T1
    // to T9 exist to make up that number together with NAME and CODE.
    Case eleven{"eleven sequences", {}, nullptr, 0, "M0014", ""};
    for (const char* row : {"NAME", "CODE", "T1", "T2", "T3", "T4", "T5", "T6", "T7", "T8", "T9"})
        eleven.values.push_back({row, "=SEQ(\"%d\",1,3,1)"});
    cases.push_back(eleven);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Brings the table back to its 20 records and drops the previous case's trigger, which
        // would otherwise fail later inserts too.
        ASSERT_EQ(Sql("DELETE FROM Demo_tbl WHERE INDEX_ > 20; DROP TRIGGER IF EXISTS fail;"), "");
        // RAISE(ABORT) undoes just the failing statement and leaves earlier inserts of an open
        // transaction in place, so an empty result proves that the batch itself was rolled back.
        if (c.trigger) {
            ASSERT_EQ(Sql(std::string("CREATE TRIGGER fail BEFORE INSERT ON Demo_tbl WHEN NEW.NAME = '") + c.trigger +
                          "' BEGIN SELECT RAISE(ABORT, 'injected'); END;"),
                      "");
        }
        // The table was changed behind the program's back, so its record set is fetched again
        // before the dialog opens.
        g_BreloDB.SQLite_GetRecordSetThroughScope();
        if (c.okCancel) dialogs_->AnswerMessageBox(c.okCancel, u"M0057");
        // The added columns are not bound to design fields, so their rows appear only in
        // card-table mode.
        auto d = OpenDialog(true);
        for (const auto& [row, value] : c.values) Type(*d, row, value);
        d->OnBnClickedBtnAddcardBatchAdd();
        const auto boxes = Boxes();
        if (c.box) {
            ASSERT_FALSE(boxes.empty());
            EXPECT_EQ(boxes.front(), c.box);
        } else {
            // The streamed text is evaluated only when the check fails, that is when the list has
            // a first entry.
            EXPECT_TRUE(boxes.empty()) << boxes.front();
        }
        EXPECT_EQ(Sql("SELECT NAME, coalesce(CODE, '') FROM Demo_tbl WHERE INDEX_ > 20 ORDER BY INDEX_;"), c.records);
        EXPECT_EQ(Sql("SELECT count(*) FROM Demo_tbl WHERE INDEX_ > 20 AND coalesce(PRTMARK, '') <> '';"), "0");
        // Tests the first character, so an empty expectation counts as nothing written; the dialog
        // may then not end with IDOK.
        const bool wrote = *c.records != 0;
        EXPECT_EQ(d->Result() == brelo::IDOK, wrote);
        // The count is global and must be back at 0 after refusals, cancelling and failures as
        // well as after success.
        EXPECT_EQ(g_BreloDB.m_seq_count, 0);
    }
}

TEST_F(AddCard, SequenceLengthsCountBeyondThirtyTwoBits) {
    // Both ends count: (10 - 1) / 3 + 1 = 4.
    EXPECT_EQ(SequenceLength(1, 10, 3), 4);
    EXPECT_EQ(SequenceLength(10, 1, -3), 4);
    // The distance is 4294967295, plus one makes 2^32, which a 32-bit result would turn into 0.
    // The lowest int is written as a subtraction because 2147483648 is no int literal.
    EXPECT_EQ(SequenceLength(-2147483647 - 1, 2147483647, 1), 4294967296LL);
    // Downwards in steps of two: 4294967295 / 2 gives 2147483647 whole steps, plus the starting
    // value.
    EXPECT_EQ(SequenceLength(2147483647, -2147483647 - 1, -2), 2147483648LL);
}

TEST_F(AddCard, AddAndContinueTwiceKeepsTheDialogAndStoresTheFormulaText) {
    auto d = OpenDialog();
    // Only Batch Add expands a formula; here the same text that gave four records above is stored
    // literally, once per click.
    const QString formula = QStringLiteral("=SEQ(\"A%03d\",1,10,3)");
    for (int i = 0; i < 2; ++i) {
        Type(*d, "NAME", formula);
        d->OnBnClickedBtnAddcardAddContinue();
        EXPECT_TRUE(Boxes().empty());
        EXPECT_TRUE(d->widget()->isVisible() || d->Result() != brelo::IDOK);
        // The last row follows each write: kRecords + 1 after the first, kRecords + 2 after the
        // second.
        EXPECT_EQ(d->m_nLastRow, kRecords + 1 + i);
    }
    EXPECT_EQ(Sql("SELECT NAME FROM Demo_tbl WHERE INDEX_ > 20;"), "=SEQ(\"A%03d\",1,10,3)\n=SEQ(\"A%03d\",1,10,3)");
    EXPECT_EQ(g_BreloDB.m_grid->GetMaxRows(), kRecords + 2);
}

TEST_F(AddCard, AFailedWriteKeepsAddAndCloseOpenAndSaysSo) {
    ASSERT_EQ(Sql("CREATE TRIGGER frozen BEFORE INSERT ON Demo_tbl BEGIN SELECT RAISE(ABORT, 'frozen'); END;"), "");
    auto d = OpenDialog();
    Type(*d, "NAME", "Lost?");
    d->OnBnClickedBtnAddcardAddClose();
    EXPECT_NE(d->Result(), brelo::IDOK);
    const auto boxes = Boxes();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back(), "M0150");
    // The typed value must survive the failure, so that the user can try again without entering it
    // anew.
    EXPECT_EQ(d->m_grid.GetCellText(3, 1), "Lost?");
    EXPECT_EQ(g_BreloDB.m_grid->GetMaxRows(), kRecords);
}

TEST_F(AddCard, AddAndPrintWritesAnUnmarkedRecordAndRunsThePrintDialog) {
    int printed = 0;
    bool allowed = false;
    // The lambda reads the flag by reference, so one hook plays both the cancelled and the
    // accepted printer selection.
    hooks_.select_printer_for_print = [&] { return allowed; };
    hooks_.run_print_cont = [&] { ++printed; };
    g_BreloDB.m_print_done = 1;  // left over from an earlier print run
    auto d = OpenDialog();
    Type(*d, "NAME", "Printed Pat");
    d->OnBnClickedBtnAddcardAddPrint();
    // Cancelling stops the printing but not the storing: Printed Pat is among the records checked
    // below.
    EXPECT_EQ(printed, 0);  // the printer selection was cancelled
    allowed = true;
    Type(*d, "NAME", "Printed Sam");
    d->OnBnClickedBtnAddcardAddPrint();
    EXPECT_EQ(printed, 1);
    char16_t value[1024] = {};
    commp_.GetFieldValue(u"NAME", value);
    EXPECT_EQ(QString::fromUtf16(value), "Printed Sam");
    // Both marks are empty text, including that of the record that went through the print hook.
    EXPECT_EQ(Sql("SELECT NAME, quote(PRTMARK) FROM Demo_tbl WHERE INDEX_ > 20;"),
              "Printed Pat|''\nPrinted Sam|''");
    EXPECT_EQ(g_BreloDB.m_print_done, 0);
}

TEST_F(AddCard, TabEnterAndEscape) {
    auto d = OpenDialog();
    d->widget()->show();
    d->m_grid.setFocus();
    // Tab in column 4 moves down a row within the column, from (4, 1) to (4, 2).
    d->m_grid.SetActiveCell(4, 1);
    QTest::keyClick(&d->m_grid, Qt::Key_Tab);
    int col = 0, row = 0;
    d->m_grid.GetActiveCell(&col, &row);
    EXPECT_EQ(std::make_pair(col, row), std::make_pair(4, 2));
    d->m_grid.SetActiveCell(2, 2);
    // Which row the cell lands on decides about the capture buttons: row 2 is PHOTO, row 1 is
    // NAME.
    QTest::keyClick(&d->m_grid, Qt::Key_Tab);  // onto the picture value: the captures may run
    EXPECT_TRUE(d->GetDlgItem(CAddCardDlg::IDC_CAPTURE)->isEnabled());
    d->m_grid.SetActiveCell(2, 1);
    QTest::keyClick(&d->m_grid, Qt::Key_Tab);  // onto a text value
    EXPECT_FALSE(d->GetDlgItem(CAddCardDlg::IDC_CAPTURE)->isEnabled());

    Type(*d, "NAME", "Entered");
    d->m_grid.setFocus();
    // Return inside the grid must not trigger an add button; the unchanged count shows that
    // nothing was stored. With the focus on the button itself the same key adds the record and
    // closes.
    QTest::keyClick(&d->m_grid, Qt::Key_Return);
    EXPECT_TRUE(d->widget()->isVisible());
    EXPECT_EQ(Count(), "20");
    auto* add = qobject_cast<QPushButton*>(d->GetDlgItem(CAddCardDlg::IDC_ADD_CLOSE));
    add->setFocus();
    QTest::keyClick(add, Qt::Key_Return);
    EXPECT_EQ(d->Result(), brelo::IDOK);
    EXPECT_EQ(Sql("SELECT NAME FROM Demo_tbl WHERE INDEX_ = 21;"), "Entered");

    d = OpenDialog();
    d->widget()->show();
    // While the busy flag is set, Escape must not close the dialog; once it is cleared, the same
    // key cancels.
    d->m_bBusy = 1;
    QTest::keyClick(d->widget(), Qt::Key_Escape);
    EXPECT_TRUE(d->widget()->isVisible());
    d->m_bBusy = 0;
    QTest::keyClick(d->widget(), Qt::Key_Escape);
    EXPECT_EQ(d->Result(), brelo::IDCANCEL);
}

TEST_F(AddCard, PicturesFromAFileAndTheCapturesEnterResized) {
    const QString scratch = GetImageTmpFolder();
    auto d = OpenDialog();
    dialogs_->AnswerFileDialog({RedPng()});
    d->ChoosePicture(2);
    EXPECT_TRUE(IsPicture(d->m_grid, 2));
    // The stored path lies in the temporary image folder and not at the chosen file, so the cell
    // refers to a picture of the dialog's own making.
    EXPECT_TRUE(d->m_strPicturePath.startsWith(scratch)) << d->m_strPicturePath.toStdString();
    EXPECT_EQ(ColumnValue("PHOTO"), d->m_strPicturePath);

    // The camera's three answers.
    const QString folder = QString::fromStdString(dir_.path()) + "/CaptureFiles/";
    // -1 reports a failed capture and brings a message, 0 means that nothing was taken and stays
    // silent, 1 delivers the file. The hook provides file and name for all three, so only the
    // return value can make the difference.
    int answer = -1;
    hooks_.show_capture = [&](brelo::HWND, const QString& f, QString& name) {
        EXPECT_EQ(f, folder);
        QFile::copy(RedPng(), f + "cam.png");
        name = QStringLiteral("cam.png");
        return answer;
    };
    // Removes the picture chosen from the file, or the checks for "no picture" below would fail.
    d->ClearValues();
    d->m_grid.SetActiveCell(3, 2);
    d->OnBnClickedBtnAddcardCapture();
    EXPECT_TRUE(SaidOnly("M0088"));
    EXPECT_FALSE(IsPicture(d->m_grid, 2));
    answer = 0;
    d->OnBnClickedBtnAddcardCapture();
    EXPECT_TRUE(Boxes().empty());
    EXPECT_FALSE(IsPicture(d->m_grid, 2));
    answer = 1;
    d->OnBnClickedBtnAddcardCapture();
    EXPECT_TRUE(IsPicture(d->m_grid, 2));
    EXPECT_EQ(d->m_bBusy, 0);
    Shot(d->widget(), "add_card_captured");
    d->m_grid.SetActiveCell(3, 1);  // a text row: nothing is asked
    // Had the camera been asked, this answer would have raised M0088, so the absence of a box
    // proves that it was not.
    answer = -1;
    d->OnBnClickedBtnAddcardCapture();
    EXPECT_TRUE(Boxes().empty());
    EXPECT_FALSE(d->GetDlgItem(CAddCardDlg::IDC_CAPTURE)->isEnabled());
    Type(*d, "NAME", "Cam");
    d->OnBnClickedBtnAddcardAddContinue();
    EXPECT_NE(Sql("SELECT coalesce(length(PHOTO), 0) FROM Demo_tbl WHERE INDEX_ = 21;"), "0");

    // The capture plug-in: a failed load shows its code.
    int ready = 5;
    int releases = 0;
    std::vector<char16_t> name(50, u'x');  // unterminated in its 50 units
    hooks_.capture_plugin = [] { return QStringLiteral("Sampler"); };
    hooks_.plugin_ready = [&](const QString&, const QString&) { return ready; };
    hooks_.plugin_start = [](const QString&) { return 0; };
    // The record is filled only when the caller passes a buffer of 2132 bytes. "ok" takes 6 bytes
    // with its terminator, and the name occupies 50 units from byte 84 up to byte 184.
    hooks_.plugin_release = [&](const QString&, void* out, int size) {
        ++releases;
        if (out && size == 2132) {
            std::memcpy(out, u"ok", 6);
            std::memcpy(static_cast<char*>(out) + 84, name.data(), name.size() * 2);
        }
        return 0;
    };
    // The hooks are in place before the dialog opens, so the button already carries the plug-in's
    // name.
    d = OpenDialog();
    EXPECT_EQ(d->GetDlgItemText(CAddCardDlg::IDC_CAPTURE_PLUGIN), "Sampler");
    d->m_grid.SetActiveCell(3, 2);
    d->OnBnClickedBtnAddcardCapturePlugin();
    EXPECT_TRUE(SaidOnly("M0061 00000005"));
    // The release is due after a failed load too; three runs make three releases in the end.
    EXPECT_EQ(releases, 1);
    ready = 0;
    d->OnBnClickedBtnAddcardCapturePlugin();
    EXPECT_FALSE(IsPicture(d->m_grid, 2));  // the unterminated name is no capture
    QFile::copy(RedPng(), folder + "plug.png");
    // Clearing all units first supplies the terminator, as the 16 bytes copied next are just the
    // eight characters of the name.
    std::fill(name.begin(), name.end(), u'\0');
    std::memcpy(name.data(), u"plug.png", 16);
    d->OnBnClickedBtnAddcardCapturePlugin();
    EXPECT_TRUE(IsPicture(d->m_grid, 2));
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(releases, 3);
}

TEST(CaptureRecord, TheNameIsReadOnlyWithinItsUnits) {
    std::vector<std::uint8_t> rec(2132, 0);
    EXPECT_EQ(CaptureRecordName(rec.data(), rec.size()), "");  // first unit 0: nothing captured
    rec[0] = 'o';
    EXPECT_EQ(CaptureRecordName(rec.data(), rec.size()), "");  // no name
    // 49 characters are the longest name that fits: they fill 98 bytes and leave the 50th unit as
    // the terminating zero.
    std::vector<char16_t> name(49, u'n');
    std::memcpy(rec.data() + 84, name.data(), 98);
    EXPECT_EQ(CaptureRecordName(rec.data(), rec.size()), QString(49, u'n'));
    rec[84 + 98] = 'n';  // the 50th unit is no terminator
    EXPECT_EQ(CaptureRecordName(rec.data(), rec.size()), "");
    // The name's units end at byte 184, so a record of 100 bytes is too short and gives no name
    // instead of a read past its end.
    EXPECT_EQ(CaptureRecordName(rec.data(), 100), "");
}

// A click on the Photo row's "..." button opens the file dialog, whichever
// cell was active before; the plug-in capture button has its caption when
// no capture plug-in is chosen.
TEST_F(AddCard, PictureButtonOpensTheFileDialogOnAClick) {
    auto d = OpenDialog();
    d->widget()->show();
    EXPECT_EQ(d->GetDlgItemText(CAddCardDlg::IDC_CAPTURE_PLUGIN), QStringLiteral("Capture Plugin Sample"));
    // NAME is made the active row, so the click has to act on the row it hits and not on the
    // active one.
    d->m_grid.SetActiveCell(3, 1);
    ASSERT_EQ(d->RowType(2), QStringLiteral("Image"));
    dialogs_->AnswerFileDialog({RedPng()});
    // The model counts from 0, so index (1, 3) is grid row 2, column 4: the button beside the
    // PHOTO value.
    const QRect button = d->m_grid.visualRect(d->m_grid.model()->index(1, 3));
    QTest::mouseClick(d->m_grid.viewport(), Qt::LeftButton, {}, button.center());
    EXPECT_EQ(dialogs_->PendingAnswers(), 0);
    EXPECT_TRUE(IsPicture(d->m_grid, 2));
    EXPECT_EQ(ColumnValue("PHOTO"), d->m_strPicturePath);
    // The dialog started in the project's folder; once a picture is chosen
    // the captures are offered, also when the choice is cancelled.
    ASSERT_FALSE(dialogs_->FileDialogs().empty());
    EXPECT_EQ(dialogs_->FileDialogs().back().initialPath, g_BreloDB.m_project_dir.str());
    // Returns both capture buttons' states, camera first, so that one comparison covers the pair.
    auto captures = [&] {
        return std::make_pair(d->GetDlgItem(CAddCardDlg::IDC_CAPTURE)->isEnabled(),
                              d->GetDlgItem(CAddCardDlg::IDC_CAPTURE_PLUGIN)->isEnabled());
    };
    EXPECT_EQ(captures(), std::make_pair(true, true));
    // A click on the NAME row's name greys them; the "..." button again,
    // cancelled, offers them.
    QTest::mouseClick(d->m_grid.viewport(), Qt::LeftButton, {},
                      d->m_grid.visualRect(d->m_grid.model()->index(0, 0)).center());
    EXPECT_EQ(captures(), std::make_pair(false, false));
    // The captures were greyed just before, so their return comes from the click on the button and
    // not from a chosen file.
    dialogs_->CancelFileDialog();
    QTest::mouseClick(d->m_grid.viewport(), Qt::LeftButton, {}, button.center());
    EXPECT_EQ(dialogs_->PendingAnswers(), 0);
    EXPECT_EQ(captures(), std::make_pair(true, true));
    // The NAME row's "SEQ" button by a click.
    hooks_.seq_dialog = [](QWidget*, QString& formula) {
        formula = QStringLiteral("=SEQ(1,5,1,0)");
        return true;
    };
    QTest::mouseClick(d->m_grid.viewport(), Qt::LeftButton, {},
                      d->m_grid.visualRect(d->m_grid.model()->index(0, 3)).center());
    // The formula from the hook lands in the value column of the NAME row, and being on a text row
    // greys the captures again.
    EXPECT_EQ(d->m_grid.GetCellText(3, 1), QStringLiteral("=SEQ(1,5,1,0)"));
    EXPECT_EQ(captures(), std::make_pair(false, false));
}

// The search dialogs and the preview pane on a project of 10,000 records.
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QTest>

#include "core/CommandIds.h"

#include "ViewFixture.h"
#include "dataviews/SearchDlgs.h"
#include "framework/Messages.h"
#include "shell/SpreadList.h"
#include "platform/TextQt.h"

namespace {

constexpr int kRecords = 10000;

class Search : public ViewTest {
protected:
    void SetUp() override { Open(kRecords); }
    SpreadList* Grid() { return view_->MainView()->Grid(); }
    int ActiveRow() {
        int col = 0, row = 0;
        Grid()->GetActiveCell(&col, &row);
        return row;
    }
};

class Pane : public ViewTest {
protected:
    void SetUp() override { Open(20); }
    QString PaneText(int row) { return pane_->FieldGrid()->GetCellText(1, row); }
};

}  // namespace

TEST(SearchText, LeadingIntegers) {
    struct Case {
        const char* text;
        int value;
    } cases[] = {{"12", 12}, {"12ab", 12}, {"  7", 7}, {"-5", -5}, {"+3x", 3}, {"ab", 0}, {"", 0}, {"99999999999", 0x7FFFFFFF}};
    for (const auto& c : cases) EXPECT_EQ(brelo::LeadingInt(QString::fromLatin1(c.text)), c.value) << c.text;
}

TEST_F(Search, PositionGoesToTheRecordAndBack) {
    CSearchPosDlg dlg;
    ASSERT_TRUE(dlg.Create());
    auto* edit = dlg.Item<QLineEdit>(CSearchPosDlg::IDC_POSITION);
    ASSERT_NE(edit, nullptr);
    // Only digits can be typed; Backspace is dropped as well.
    edit->setFocus();
    QTest::keyClicks(edit, "9a0b0-0");
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(edit->text(), "9000");
    QTest::keyClick(edit, Qt::Key_Return);  // Enter searches
    EXPECT_EQ(ActiveRow(), 9000);
    EXPECT_EQ(g_BreloDB.m_cur_row, 9000);
    EXPECT_EQ(Grid()->GetCellText(2, 9000), "name9000");
    EXPECT_LE(g_BreloDB.m_page_first, 9000);
    EXPECT_GE(g_BreloDB.m_page_last, 9000);
    EXPECT_TRUE(dlg.widget()->isVisible());  // the dialog stays open

    // A pasted text is read up to its first non-digit; back to an early record.
    edit->setText("12ab");
    dlg.OnSearch();
    EXPECT_EQ(g_BreloDB.m_cur_row, 12);
    EXPECT_EQ(Grid()->GetCellText(2, 12), "name12");
    EXPECT_TRUE(Boxes().empty());

    struct Case {
        const char* text;
        const char* message;  // "" none
    } cases[] = {{"", "M0023"}, {"-5", "M0023"}, {"0", ""}, {"10001", "M0019"}};
    for (const auto& c : cases) {
        edit->setText(QString::fromLatin1(c.text));
        dlg.OnSearch();
        const auto boxes = Boxes();
        if (*c.message)
            EXPECT_EQ(boxes, std::vector<std::string>{c.message}) << c.text;
        else
            EXPECT_TRUE(boxes.empty()) << c.text;
        EXPECT_EQ(g_BreloDB.m_cur_row, 12) << c.text;
    }
}

TEST_F(Search, TextFindsTheNextRecordEachTime) {
    CSearchStrDlg dlg;
    ASSERT_TRUE(dlg.Create());
    auto* edit = dlg.Item<QLineEdit>(CSearchStrDlg::IDC_TEXT);
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_TRUE(SaidOnly("M0022"));
    edit->setText("name99");
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(g_BreloDB.m_cur_row, 99);
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(g_BreloDB.m_cur_row, 990);
    EXPECT_EQ(Grid()->GetCellText(2, 990), "name990");
    EXPECT_TRUE(dlg.widget()->isVisible());
    Shot(dlg.widget(), "search_text");
    edit->setText("name9999");
    dlg.OnSearch();
    EXPECT_EQ(g_BreloDB.m_cur_row, 9999);
    dlg.OnSearch();  // nothing after the last match
    EXPECT_TRUE(SaidOnly("M0019"));
    EXPECT_EQ(g_BreloDB.m_cur_row, 9999);
}

// Go To Record and Find Text far from the top, on the grid as the screen
// shows it: the found row alone is selected and in view, every row in view
// is filled, and no further window is read once the grid has scrolled.
TEST_F(Search, FoundRowIsInViewWithItsNeighboursFilled) {
    view_->show();
    auto expectInView = [&](int row) {
        SCOPED_TRACE(row);
        const int loads = view_->MainView()->ScrollLoads();
        QTest::qWait(50);
        while (view_->MainView()->ScrollTimerActive()) QTest::qWait(20);
        const int top = Grid()->rowAt(0) + 1;
        const int bottom = Grid()->rowAt(Grid()->viewport()->height() - 1) + 1;
        EXPECT_LE(top, row);
        EXPECT_GE(bottom > 0 ? bottom : kRecords, row);
        for (int r = top; r <= (bottom > 0 ? bottom : kRecords); ++r)
            EXPECT_EQ(Grid()->GetCellText(2, r), QStringLiteral("name%1").arg(r)) << "row " << r;
        EXPECT_EQ(Grid()->GetSelCount(), 1);
        EXPECT_EQ(Grid()->GetNextSelRow(0), row);
        EXPECT_EQ(view_->MainView()->ScrollLoads(), loads);
    };
    CSearchPosDlg pos;
    ASSERT_TRUE(pos.Create());
    for (int row : {250, 9990, kRecords, 40}) {
        pos.Item<QLineEdit>(CSearchPosDlg::IDC_POSITION)->setText(QString::number(row));
        pos.OnSearch();
        expectInView(row);
    }
    CSearchStrDlg text;
    ASSERT_TRUE(text.Create());
    text.Item<QLineEdit>(CSearchStrDlg::IDC_TEXT)->setText(QStringLiteral("name286"));
    text.OnSearch();
    expectInView(286);
    text.OnSearch();
    expectInView(2860);
    EXPECT_TRUE(Boxes().empty());

    // Ctrl+A in the grid: every record row.
    Grid()->setFocus();
    QTest::keyClick(Grid(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(Grid()->GetSelCount(), kRecords);
    EXPECT_TRUE(Grid()->IsAllSelected());
}

TEST_F(Search, CommandsRefuseAnEmptyTable) {
    ASSERT_EQ(Sql("DELETE FROM Demo_tbl;"), "");
    EXPECT_EQ(RunRecordSearch(ID_GO_TO_RECORD), 0);
    EXPECT_TRUE(SaidOnly("M0059"));
    EXPECT_EQ(RunRecordSearch(ID_FIND_RECORD_TEXT), 0);
    EXPECT_TRUE(SaidOnly("M0059"));
}

TEST_F(Pane, FieldListFollowsTheFieldTab) {
    g_BreloDB.m_cur_row = 1;
    g_BreloDB.ShowRecord(1);
    // Design fields: label and value rows with a separator after each.
    EXPECT_EQ(PaneText(1), "NAME");
    EXPECT_EQ(PaneText(2), "name1");
    EXPECT_EQ(PaneText(4), "PHOTO");
    pane_->FieldGrid()->SetCol(1), pane_->FieldGrid()->SetRow(5);
    EXPECT_EQ(pane_->FieldGrid()->GetCellType(), brelo::SS_TYPE_PICTURE);
    // Table columns: their names, then the print mark and settings rows.
    pane_->FieldTabs()->setCurrentIndex(1);
    EXPECT_EQ(g_BreloDB.m_pane_field_tab, 1);
    EXPECT_EQ(PaneText(1), "NAME");
    EXPECT_EQ(PaneText(7), "PRTMARK");
    EXPECT_EQ(PaneText(10), "PRTINFO");
    EXPECT_EQ(PaneText(13), "PHOTO_CONFIG");
    // The side tab is the preview page, not the field list.
    EXPECT_EQ(g_BreloDB.m_pane_tab, 0);
    pane_->show();
    Shot(pane_.get(), "preview_pane");
}

TEST_F(Pane, SideTabLoadsTheDesignPageUntilARecordIsChosen) {
    g_BreloDB.m_cur_row = 0;
    loaded_pages_.clear();
    pane_->PageTabs()->setCurrentIndex(2);
    EXPECT_EQ(loaded_pages_, std::vector<int>{3});
    EXPECT_EQ(g_BreloDB.m_pane_tab, 2);
    // With a record the record is applied again, which reloads that page.
    g_BreloDB.m_cur_row = 1;
    loaded_pages_.clear();
    pane_->PageTabs()->setCurrentIndex(1);
    EXPECT_EQ(loaded_pages_, std::vector<int>{2});
    pane_->PageTabs()->setCurrentIndex(0);
}

TEST_F(Pane, PictureEditorGetsTheRecordsPictureAndSettings) {
    struct Opened {
        QString table, field, file;
        std::array<int, 10> settings;
        bool existed;
    };
    std::vector<Opened> opened;
    hooks_.image_editor = [&](const QString& t, const QString& f, const QString& file, const std::array<int, 10>& s) {
        opened.push_back({t, f, file, s, QFile::exists(file)});
        return 1;
    };
    g_BreloDB.m_cur_row = 1;
    // No settings: the design field's own, with 100 % for a zoom of 0.
    ASSERT_EQ(pane_->EditFieldPicture("PHOTO"), 1);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].table, "Demo_tbl");
    EXPECT_TRUE(opened[0].existed);
    EXPECT_TRUE(opened[0].file.endsWith("/ImageTmp/preview_pane_img_temp_PHOTO.png"));
    EXPECT_EQ(opened[0].settings[3], 10000);
    // Twelve numbers: the first ten.
    ASSERT_EQ(Sql("UPDATE Demo_tbl SET PHOTO_CONFIG = '1;2;90;5000;3;4;5;6;7;8;11;12' WHERE INDEX_ = 1;"), "");
    ASSERT_EQ(pane_->EditFieldPicture("PHOTO"), 1);
    EXPECT_EQ(opened[1].settings, (std::array<int, 10>{1, 2, 90, 5000, 3, 4, 5, 6, 7, 8}));
    // A record without a picture opens nothing.
    g_BreloDB.m_cur_row = 3;
    EXPECT_EQ(pane_->EditFieldPicture("PHOTO"), 0);
    EXPECT_EQ(opened.size(), 2u);
}

TEST_F(Pane, DoubleClickOnThePreviewOpensThePictureUnderIt) {
    int opened = 0;
    hooks_.image_editor = [&](const QString&, const QString&, const QString&, const std::array<int, 10>&) {
        return ++opened;
    };
    g_BreloDB.m_cur_row = 1;
    g_BreloDB.m_pane_tab = 0;
    const BreloBitmapInfoHeader* page = nullptr;
    ASSERT_EQ(commp_.GetPreviewBitmap(0, &page), 0);
    // A preview of the page's own size plus its 4-pixel edge maps one to one.
    pane_->PreviewArea()->setFixedSize(page->biWidth + 4, std::abs(page->biHeight) + 4);
    pane_->show();
    using demodesign::kPictureFrame;
    using demodesign::kTextFrame;
    QTest::mouseDClick(pane_->PreviewArea(), Qt::LeftButton, {}, QPoint(kTextFrame.left + 5, kTextFrame.top + 5));
    EXPECT_EQ(opened, 0);
    QTest::mouseDClick(pane_->PreviewArea(), Qt::LeftButton, {}, QPoint(kPictureFrame.left + 5, kPictureFrame.top + 5));
    EXPECT_EQ(opened, 1);
    // Enter and Escape do nothing in the pane.
    QTest::keyClick(pane_->FieldGrid(), Qt::Key_Escape);
    QTest::keyClick(pane_->FieldGrid(), Qt::Key_Return);
    EXPECT_TRUE(pane_->isVisible());
}

TEST(PaneNames, DesignFieldNamesBecomePlainFileNames) {
    struct Case {
        const char* name;
        const char* safe;
    } cases[] = {{"PHOTO", "PHOTO"}, {"../../etc/x", "______etc_x"}, {"a b:c", "a_b_c"}, {"", "_"}, {"..", "__"},
                 {"Foto_2-b", "Foto_2-b"}};
    for (const auto& c : cases) EXPECT_EQ(SafeFileNamePart(QString::fromUtf8(c.name)), c.safe) << c.name;
    std::array<int, 10> s{};
    EXPECT_FALSE(ParsePictureSettings("", s));
    EXPECT_FALSE(ParsePictureSettings(" ", s));
    ASSERT_TRUE(ParsePictureSettings("5;x;7", s));
    EXPECT_EQ(s, (std::array<int, 10>{5, 0, 7, 0, 0, 0, 0, 0, 0, 0}));
}

TEST_F(Pane, ClickedRecordIsShown) {
    SpreadList* grid = view_->MainView()->Grid();
    grid->SetActiveCell(2, 5);
    view_->MainView()->OnGridClick(2, 5);
    EXPECT_EQ(g_BreloDB.m_cur_row, 5);
    EXPECT_EQ(PaneText(2), "name5");
}

// A record without a photo after one with a photo: neither the pane's
// picture cell nor the card preview keeps the earlier record's portrait,
// whether or not the record carries picture settings.
TEST_F(Pane, ARecordWithoutAPhotoShowsNone) {
    auto cellPicture = [&] {
        brelo::SS_CELLTYPE t;
        static_cast<const brelo::TSpread*>(pane_->FieldGrid())->GetCellType(1, 5, &t);  // NAME label, value, gap, PHOTO label, picture
        return t.Picture;
    };
    auto previewRed = [&] {
        const BreloBitmapInfoHeader* page = nullptr;
        if (commp_.GetPreviewBitmap(0, &page) != 0 || !page) return false;
        const QString file = QString::fromStdString(dir_.path() + "/page.bmp");
        if (!g_BreloDB.SaveDIBToFile(file, page)) return false;
        const QImage image(file);
        const QColor c = image.pixelColor((demodesign::kPictureFrame.left + demodesign::kPictureFrame.right) / 2,
                                          (demodesign::kPictureFrame.top + demodesign::kPictureFrame.bottom) / 2);
        return c.red() > 200 && c.green() < 60 && c.blue() < 60;
    };
    SpreadList* grid = view_->MainView()->Grid();
    for (const char* config : {"", "0;0;0;10000;0;0;0;0;0;0"}) {
        SCOPED_TRACE(config);
        ASSERT_EQ(Sql(std::string("UPDATE Demo_tbl SET PHOTO_CONFIG = '") + config + "' WHERE INDEX_ = 3;"), "");
        for (int row : {1, 3}) {
            grid->SetActiveCell(2, row);
            view_->MainView()->OnGridClick(2, row);
            ASSERT_EQ(g_BreloDB.m_cur_row, row);
            EXPECT_EQ(cellPicture() != nullptr, row == 1) << row;
            EXPECT_EQ(previewRed(), row == 1) << row;
        }
    }
}

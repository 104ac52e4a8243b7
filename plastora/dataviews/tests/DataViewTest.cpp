// The data view on a project of 10,000 records: the filter text read into
// bound queries, the filter builder's checks, scroll paging with its
// debounce, cell edits with the sequence rule, and the context commands.
#include <QComboBox>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>

#include "core/CommandIds.h"

#include "ViewFixture.h"
#include "framework/Messages.h"
#include "shell/SpreadList.h"

namespace {

constexpr int kRecords = 10000;

QString Param(const SqlParam& p) { return std::holds_alternative<QString>(p) ? std::get<QString>(p) : QString::number(std::get<std::int64_t>(p)); }

class DataView : public ViewTest {
protected:
    void SetUp() override { Open(kRecords); }
    CBreloDBMainView* Page() { return view_->MainView(); }
    SpreadList* Grid() { return Page()->Grid(); }
    void Choose(QComboBox* c, const QString& item) { c->setCurrentIndex(c->findText(item)); }
    // One condition through the builder's lists and value edit.
    void AddCondition(const char* conj, const char* field, const char* op, const char* value) {
        Page()->ConjunctionList()->setCurrentIndex(-1);
        if (*conj) Choose(Page()->ConjunctionList(), QString::fromLatin1(conj));
        Page()->FieldList()->setCurrentIndex(-1);
        if (*field) Choose(Page()->FieldList(), QString::fromLatin1(field));
        Page()->OperatorList()->setCurrentIndex(-1);
        if (*op) Choose(Page()->OperatorList(), QString::fromLatin1(op));
        Page()->ValueEdit()->setText(QString::fromUtf8(value));
        Page()->OnAddCondition();
    }
};

}  // namespace

TEST(FilterText, ConditionsBecomeBoundQueries) {
    const QStringList fields{"NAME", "City"};
    struct Case {
        const char* text;
        const char* error;
        const char* where;
        QStringList params;
    } cases[] = {
        {"", nullptr, "", {}},
        {"NAME [=] 'Ada'", nullptr, " AND (\"NAME\" = ?)", {"Ada"}},
        {"NAME [=] 'Ada' [OR] City [LIKE] 'Ber%' [AND] NAME [<>] 'Bo'", nullptr,
         " AND (\"NAME\" = ? OR \"City\" LIKE ? AND \"NAME\" <> ?)", {"Ada", "Ber%", "Bo"}},
        {"City [like] 'x' [and] NAME [>] 'm' [or] NAME [<] 'c'", nullptr,
         " AND (\"City\" LIKE ? AND \"NAME\" > ? OR \"NAME\" < ?)", {"x", "m", "c"}},
        // A value that tries to leave its quotes stays one bound value.
        {"NAME [=] 'x' OR 1=1 --'", nullptr, " AND (\"NAME\" = ?)", {"x' OR 1=1 --"}},
        {"[=] 'Ada'", "M0012", "", {}},
        {"NAME 'Ada'", "M0012", "", {}},
        {"Phone [=] '1'", "M0011", "", {}},
        {"name [=] 'Ada'", "M0011", "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        SqlQuery q;
        const char* error = nullptr;
        const int ok = ParseFilterText(QString::fromUtf8(c.text), fields, QStringLiteral("T\"bl"), q, &error);
        if (c.error) {
            EXPECT_EQ(ok, 0);
            EXPECT_STREQ(error, c.error);
            continue;
        }
        ASSERT_EQ(ok, 1);
        EXPECT_EQ(q.sql, QStringLiteral("SELECT * FROM \"T\"\"bl\" WHERE INDEX_ >= 0") + QString::fromUtf8(c.where));
        QStringList params;
        for (const auto& p : q.params) params << Param(p);
        EXPECT_EQ(params, c.params);
    }
}

TEST_F(DataView, FilterBuilderChecksAndAppliesConditions) {
    ASSERT_EQ(Grid()->GetMaxRows(), kRecords);
    ASSERT_EQ(Page()->FieldList()->count(), 1);  // the text field only
    EXPECT_EQ(Page()->FieldList()->itemText(0), "NAME");
    struct Step {
        const char* conj;
        const char* field;
        const char* op;
        const char* value;
        const char* message;  // nullptr: the condition is added
    } steps[] = {
        {"", "", "=", "x", "M0017"},
        {"", "NAME", "", "x", "M0016"},
        {"", "NAME", "=", "", "M0015"},
        {"", "NAME", "=", "a.b", "M0014"},
        {"", "NAME", "=", "name77", nullptr},
        {"OR", "NAME", "=", "name77", "M0013"},  // the first condition again
        {"", "NAME", "=", "name9000", ""},       // no conjunction: nothing happens
        {"OR", "NAME", "=", "name9000", nullptr},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(std::string(s.field) + s.op + s.value);
        AddCondition(s.conj, s.field, s.op, s.value);
        const auto boxes = Boxes();
        if (s.message && *s.message) {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0], s.message);
        } else {
            EXPECT_TRUE(boxes.empty());
        }
    }
    EXPECT_EQ(Page()->FilterEdit()->text(), "NAME [=] 'name77' [OR] NAME [=] 'name9000'");
    Page()->OnApplyFilter();
    EXPECT_EQ(Grid()->GetMaxRows(), 2);
    EXPECT_EQ(Grid()->GetCellText(2, 1), "name77");
    EXPECT_EQ(Grid()->GetCellText(2, 2), "name9000");

    // A field that is not in the list: told so, the record set stays.
    Page()->FilterEdit()->setText("PHOTO [=] 'x'");
    Page()->OnApplyFilter();
    EXPECT_TRUE(SaidOnly("M0011"));
    EXPECT_EQ(Grid()->GetMaxRows(), 2);

    // A LIKE typed into the filter text, then the empty filter: all records.
    Page()->FilterEdit()->setText("NAME [LIKE] 'name999%'");
    Page()->OnApplyFilter();
    EXPECT_EQ(Grid()->GetMaxRows(), 11);  // name999, name9990..name9999
    Page()->FilterEdit()->clear();
    Page()->OnApplyFilter();
    EXPECT_EQ(Grid()->GetMaxRows(), kRecords);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(DataView, ScrollPagingLoadsOnlyAtTheEdgesAfterTheLastNotification) {
    ASSERT_EQ(g_BreloDB.m_page_first, 1);
    ASSERT_EQ(g_BreloDB.m_page_last, 50);
    // Inside the window: nothing loads.
    Page()->OnTopRowChanged(20);
    EXPECT_FALSE(Page()->ScrollTimerActive());
    // 15 rows above the window's end: one load, 30 ms after the last of a burst.
    for (int top : {35, 36, 40}) Page()->OnTopRowChanged(top);
    EXPECT_TRUE(Page()->ScrollTimerActive());
    EXPECT_EQ(Page()->ScrollLoads(), 0);
    ASSERT_TRUE(brelo::PumpMessagesUntil([&] { return Page()->ScrollLoads() > 0; }, 2000));
    brelo::PumpMessagesUntil([] { return false; }, 100);
    EXPECT_EQ(Page()->ScrollLoads(), 1);
    EXPECT_EQ(g_BreloDB.m_page_first, 40);
    EXPECT_EQ(g_BreloDB.m_page_last, 90);
    EXPECT_EQ(Grid()->GetCellText(2, 90), "name90");
    EXPECT_EQ(Grid()->GetCellText(2, 20), "");  // the old window's rows were cleared

    // Up to the window's first row: the window is placed above the top row.
    Page()->OnTopRowChanged(30);
    ASSERT_TRUE(brelo::PumpMessagesUntil([&] { return Page()->ScrollLoads() == 2; }, 2000));
    EXPECT_EQ(g_BreloDB.m_fill_down, 0);
    EXPECT_EQ(g_BreloDB.m_page_first, 1);
    EXPECT_EQ(g_BreloDB.m_page_last, 45);
    EXPECT_EQ(Grid()->GetCellText(2, 1), "name1");
    EXPECT_EQ(Grid()->GetCellText(2, 45), "name45");

    // The end of the table: the window is clamped to the last row.
    Page()->OnTopRowChanged(kRecords - 10);
    ASSERT_TRUE(brelo::PumpMessagesUntil([&] { return Page()->ScrollLoads() == 3; }, 2000));
    EXPECT_EQ(g_BreloDB.m_page_last, kRecords);
    EXPECT_EQ(Grid()->GetCellText(2, kRecords), "name10000");

    // Scrolling the grid itself drives the same rule.
    view_->show();
    QTest::qWait(20);
    Grid()->ShowCell(2, 5000, 2);
    ASSERT_TRUE(brelo::PumpMessagesUntil([&] { return Page()->ScrollLoads() == 4; }, 2000));
    EXPECT_EQ(Page()->m_top_row, 5000);
    EXPECT_EQ(Grid()->GetCellText(2, 5000), "name5000");
}

TEST_F(DataView, ClicksDuringALoadAreIgnored) {
    g_BreloDB.m_cur_row = 3;
    Page()->m_loading = 1;
    EXPECT_EQ(Page()->OnGridDblClick(2, 7), 0);
    EXPECT_EQ(g_BreloDB.m_cur_row, 3);
    Page()->m_loading = 0;
    g_BreloDB.m_filling = 1;
    Page()->OnGridDblClick(2, 7);
    EXPECT_EQ(g_BreloDB.m_cur_row, 3);
    g_BreloDB.m_filling = 0;
    Page()->OnGridDblClick(2, 7);
    EXPECT_EQ(g_BreloDB.m_cur_row, 7);
    EXPECT_EQ(Page()->OnGridDblClick(0, 7), -1);  // the row header
}

TEST_F(DataView, CellEditsFollowTheSequenceRule) {
    // A plain edit is written to the card table.
    ASSERT_EQ(Page()->OnGridDblClick(2, 3), 0);
    EXPECT_EQ(Page()->m_old_text, "name3");
    Grid()->brelo::TSpread::SetText(2, 3, QStringLiteral("Zed"));
    Page()->OnGridEditEnd(2, 3);
    EXPECT_EQ(Sql("SELECT NAME FROM Demo_tbl WHERE INDEX_ = 3;"), "Zed");
    EXPECT_TRUE(Page()->m_old_text.isEmpty());

    // An invalid formula is refused and the old text comes back.
    Page()->OnGridDblClick(2, 4);
    Grid()->brelo::TSpread::SetText(2, 4, QStringLiteral("=SEQ(oops"));
    Page()->OnGridEditEnd(2, 4);
    EXPECT_TRUE(SaidOnly("M0014"));
    EXPECT_EQ(Grid()->GetCellText(2, 4), "name4");
    EXPECT_EQ(Sql("SELECT NAME FROM Demo_tbl WHERE INDEX_ = 4;"), "name4");

    // Ten formulas elsewhere in the row: the eleventh is refused.
    const QString formula = QStringLiteral("=SEQ(\"%04d\",1,100,1)");
    ASSERT_TRUE(g_BreloDB.ParseSEQ(formula));
    const int cols = Grid()->GetMaxCols();
    Grid()->SetMaxCols(cols + 10);
    for (int c = cols + 1; c <= cols + 10; ++c) Grid()->brelo::TSpread::SetText(c, 5, formula);
    EXPECT_FALSE(Page()->CheckSeqValue(5, 2, formula));
    EXPECT_TRUE(SaidOnly("M0004"));
    Grid()->brelo::TSpread::SetText(cols + 10, 5, QString());
    EXPECT_TRUE(Page()->CheckSeqValue(5, 2, formula));
}

TEST_F(DataView, PictureCellTakesAChosenFile) {
    const std::string before = Sql("SELECT length(PHOTO) FROM Demo_tbl WHERE INDEX_ = 3;");
    EXPECT_EQ(before, "");
    dialogs_->CancelFileDialog();
    Page()->OnGridDblClick(3, 3);
    EXPECT_EQ(Sql("SELECT length(PHOTO) FROM Demo_tbl WHERE INDEX_ = 3;"), "");
    dialogs_->AnswerFileDialog({RedPng()});
    Page()->OnGridDblClick(3, 3);
    EXPECT_NE(Sql("SELECT length(PHOTO) FROM Demo_tbl WHERE INDEX_ = 3;"), "");
    const auto files = dialogs_->FileDialogs();
    ASSERT_EQ(files.size(), 2u);
    EXPECT_TRUE(files[0].filter.startsWith("Image Files (*.jpg;"));
}

TEST_F(DataView, ContextCommandsMarkAndDeleteSelectedRecords) {
    Grid()->SelectSingleRow(6);
    dialogs_->AnswerMessageBox(brelo::IDOK, u"M0049");
    EXPECT_TRUE(Page()->RunCommand(ID_GRID_MARK_PRINTED));
    EXPECT_EQ(Sql("SELECT PRTMARK FROM Demo_tbl WHERE INDEX_ = 6;"), "*");
    dialogs_->AnswerMessageBox(brelo::IDCANCEL, u"M0048");
    Page()->RunCommand(ID_GRID_MARK_NOT_PRINTED);
    EXPECT_EQ(Sql("SELECT PRTMARK FROM Demo_tbl WHERE INDEX_ = 6;"), "*");

    // A row another part of the program coloured green is not deleted.
    Grid()->SetActiveCell(2, 6);
    Grid()->SetColor(2, 6, 0x00FF00, brelo::SS_COLOR_WINDOWTEXT);
    Boxes();
    Page()->OnDeleteRecords();
    EXPECT_TRUE(SaidOnly("M0046"));
    EXPECT_EQ(Sql("SELECT count(*) FROM Demo_tbl;"), "10000");
    Grid()->SetColor(2, 6, brelo::SS_COLOR_DEFAULT, brelo::SS_COLOR_WINDOWTEXT);
    Grid()->SelectSingleRow(6);
    Page()->OnDeleteRecords();
    EXPECT_EQ(Sql("SELECT count(*) FROM Demo_tbl WHERE INDEX_ = 6;"), "0");
    EXPECT_EQ(Grid()->GetMaxRows(), kRecords - 1);

    // Add and edit go to the frame's commands.
    std::vector<int> commands;
    hooks_.frame_command = [&](int id) { commands.push_back(id); };
    Page()->RunCommand(ID_GRID_ADD_RECORD);
    Page()->RunCommand(ID_GRID_EDIT_RECORD);
    view_->OnFileSave();
    EXPECT_EQ(commands, (std::vector<int>{1166, 1168, 1179}));
}

// The guard against deleting a record being printed reads the rows the user
// clicked, wherever the grid's cell cursor was left.
TEST_F(DataView, DeleteGuardReadsTheClickedRows) {
    view_->show();
    view_->resize(1000, 600);
    QApplication::processEvents();
    auto click = [&](int row, Qt::KeyboardModifiers keys = {}) {
        const QRect r = Grid()->visualRect(Grid()->model()->index(row - 1, 2));
        QTest::mouseClick(Grid()->viewport(), Qt::LeftButton, keys, r.center());
        QApplication::processEvents();
    };
    auto selected = [&] {
        std::vector<int> rows;
        for (int r = Grid()->GetNextSelRow(0); r != -1; r = Grid()->GetNextSelRow(r)) rows.push_back(r);
        return rows;
    };
    Grid()->SetColor(2, 6, 0x00FF00, brelo::SS_COLOR_WINDOWTEXT);  // row 6 is being printed
    Boxes();
    // Rows 5 to 7 clicked and shift-clicked: the green row lies inside, the
    // current cell and the cursor elsewhere. Refused.
    click(5);
    click(7, Qt::ShiftModifier);
    ASSERT_EQ(selected(), (std::vector<int>{5, 6, 7}));
    Grid()->SetRow(3), Grid()->SetCol(2);
    Page()->OnDeleteRecords();
    EXPECT_TRUE(SaidOnly("M0046"));
    EXPECT_EQ(Sql("SELECT count(*) FROM Demo_tbl;"), "10000");
    // Another row clicked, the cursor left on the green row: that row goes.
    click(8);
    ASSERT_EQ(selected(), std::vector<int>{8});
    Grid()->SetRow(6), Grid()->SetCol(2);
    dialogs_->AnswerMessageBox(brelo::IDOK, u"1 ");  // "1 " and the text of M0075
    Page()->OnDeleteRecords();
    EXPECT_EQ(Sql("SELECT count(*) FROM Demo_tbl WHERE INDEX_ IN (6, 8);"), "1");
    EXPECT_EQ(Sql("SELECT count(*) FROM Demo_tbl WHERE INDEX_ = 6;"), "1");
}

TEST_F(DataView, LayoutFollowsTheViewAndTheLanguage) {
    view_->show();
    view_->resize(1000, 600);
    QTest::qWait(20);
    QDialog* page = Page()->widget();
    EXPECT_EQ(page->geometry(), QRect(3, 2, 995, 597));
    EXPECT_EQ(Grid()->geometry().topLeft(), QPoint(2, 50));
    EXPECT_EQ(Grid()->width(), 995 - 12);
    EXPECT_EQ(Page()->FilterEdit()->geometry().top(), 24);
    EXPECT_LT(Page()->FilterEdit()->geometry().right(), Page()->GetDlgItem(CBreloDBMainView::IDC_APPLY_FILTER)->x());
    EXPECT_EQ(page->layoutDirection(), Qt::LeftToRight);
    Shot(view_.get(), "database_view");
    g_BreloDB.m_language = 6;
    view_->resize(1000, 601);
    EXPECT_EQ(page->layoutDirection(), Qt::RightToLeft);
    g_BreloDB.m_language = 0;
}

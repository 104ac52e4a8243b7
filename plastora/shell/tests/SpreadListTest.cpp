/*
 * Drives a SpreadList as a caller would and reads the result back through the grid's own calls and
 * through its Qt model. SetCol and SetRow place a cursor, and calls such as SetText or
 * SetTypeButton act on the cell under it, so the order of these calls matters within each test.
 * Grid calls take column before row and count from 1, with -32767 for the header row, while model
 * indexes take row first and count from 0. The last test puts two grids through the same steps,
 * one filled cell by cell and one fed by a text source, and compares them cell by cell.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QTest>

#include "shell/SpreadList.h"
#include "framework/Messages.h"
#include "testing/TempDir.h"

using namespace brelo;

namespace {

SS_CELLTYPE TypeOf(TSpread& g, int col, int row) {
    SS_CELLTYPE t;
    g.GetCellType(col, row, &t);
    return t;
}

// PreSubclassWindow is called by hand, before the grid is given its size. The 4 columns and 10
// rows are relied on below, for example where selecting rows 1 to 10 must count as everything. The
// pixel size gives the mouse tests cells to click on.
struct Grid : ::testing::Test {
    SpreadList grid;
    void SetUp() override {
        grid.PreSubclassWindow();
        grid.SetMaxCols(4);
        grid.SetMaxRows(10);
        grid.resize(500, 300);
    }
};

}  // namespace

TEST_F(Grid, FreshCursorAddressesTheFirstHeaderCellOfTheHeaderColumn) {
    SpreadList fresh;
    EXPECT_EQ(fresh.GetRow(), -32767);
    EXPECT_EQ(fresh.GetCol(), -32767);
    grid.SetCol(2);
    grid.SetRow(0);
    grid.SetText("Name");
    grid.SetRow(-32767);
    EXPECT_EQ(grid.GetText(), "Name");  // row 0 is the first header row
    // Section 1 of the model's header is grid column 2.
    EXPECT_EQ(grid.model()->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), "Name");
}

// The flag of SetText decides bit 0x200000 of an edit cell's style: 0xA20080 with it, 0x820080
// without. Setting the text again with false must take the bit off, not just leave the style
// alone.
TEST_F(Grid, SetTextGivesEditCellsTheirStyleAndFontOnly) {
    grid.SetCol(1);
    grid.SetRow(1);
    grid.SetText("a", true);
    EXPECT_EQ(TypeOf(grid, 1, 1).Style, 0xA20080u);
    EXPECT_EQ(TypeOf(grid, 1, 1).MaxLen, 1024);
    EXPECT_EQ(grid.GetCellFont(1, 1).family(), grid.CellFont().family());
    grid.SetText("b", false);
    EXPECT_EQ(TypeOf(grid, 1, 1).Style, 0x820080u);
    // A header row cell of edit type gets style and font too.
    grid.SetRow(-32767);
    grid.SetText("H");
    EXPECT_EQ(TypeOf(grid, 1, -32767).Style, 0x820080u);

    // Other kinds keep their type and only change their text.
    struct Case {
        const char* name;
        std::function<void()> make;
        int type;
    } cases[] = {
        {"static", [&] { grid.SetTypeStatic("s"); }, SS_TYPE_STATICTEXT},
        {"button", [&] { grid.SetTypeButton("..."); }, SS_TYPE_BUTTON},
        {"check", [&] { grid.SetTypeCheckBox(); }, SS_TYPE_CHECKBOX},
        {"picture", [&] { grid.SetTypePicture(nullptr); }, SS_TYPE_PICTURE},
    };
    int row = 2;
    // Each kind gets its own row, 2 to 5, in column 1. The lambdas act on the cursor, so SetRow
    // has to run before make.
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        grid.SetRow(row);
        c.make();
        // The style is taken after make and before SetText, so the comparison needs no fixed value
        // for each kind.
        SS_CELLTYPE before = TypeOf(grid, 1, row);
        grid.SetText("x", true);
        SS_CELLTYPE after = TypeOf(grid, 1, row);
        EXPECT_EQ(after.Type, c.type);
        EXPECT_EQ(after.Style, before.Style);
        // The TSpread call names its cell, so this check does not depend on the cursor.
        EXPECT_EQ(grid.TSpread::GetText(1, row), "x");
        ++row;
    }
}

TEST_F(Grid, CellKindsAndTheirValues) {
    grid.SetCol(2);
    grid.SetRow(1);
    // Entries are separated by tabs, so this list has two. Nothing is selected at first, which
    // reads as index -1, and setting -1 later takes a selection away again.
    grid.SetTypeComboBox("String\tInteger", false);
    EXPECT_EQ(TypeOf(grid, 2, 1).Style, 0x20000u);
    EXPECT_EQ(grid.SendCellMessage(2, 1, CB_GETCOUNT, 0, 0), 2);
    EXPECT_EQ(grid.GetComboCurSel(), -1);
    grid.SetComboCurSel(1);
    EXPECT_EQ(grid.GetComboCurSel(), 1);
    EXPECT_EQ(grid.GetText(), "Integer");
    grid.SetComboCurSel(-1);
    EXPECT_EQ(grid.GetComboCurSel(), -1);
    grid.SetTypeComboBox("A\tB", true);
    // The second argument adds bit 0x200000 here too: 0x20000 becomes 0x220000.
    EXPECT_EQ(TypeOf(grid, 2, 1).Style, 0x220000u);

    grid.SetRow(2);
    grid.SetTypeButton("SEQ");
    EXPECT_EQ(grid.GetValue(), "SEQ");
    SS_CELLTYPE b = TypeOf(grid, 2, 2);
    EXPECT_EQ(b.Style, 0x20u);
    EXPECT_EQ(b.Values[5], 1);

    grid.SetRow(3);
    grid.SetTypeCheckBox();
    EXPECT_EQ(TypeOf(grid, 2, 3).Style, 0x300u);
    grid.SetCellData("1");
    EXPECT_EQ(grid.GetCellData(), "1");
    // Model index (2, 1) is row 3, column 2 of the grid, the check box just set.
    EXPECT_EQ(grid.model()->data(grid.model()->index(2, 1), Qt::CheckStateRole).toInt(), Qt::Checked);
    grid.SetCellData("0");
    EXPECT_EQ(grid.GetValue(), "0");

    // Long texts come back cut to the 1024-character buffer.
    grid.SetRow(4);
    grid.SetText(QString(3000, 'x'));
    EXPECT_EQ(grid.GetText().size(), 1023);
}

// Ownership is followed through the number of live bitmap handles. The count is compared with its
// value at the start, so handles that already exist do not matter.
TEST_F(Grid, PicturesAreOwnedByTheirCellsUntilCleared) {
    std::size_t before = BitmapHandleCount();
    QImage image(8, 8, QImage::Format_RGB32);
    // A new QImage has undefined pixels until it is filled.
    image.fill(Qt::red);
    for (int r = 1; r <= 6; ++r)
        for (int c = 1; c <= 4; ++c) {
            grid.SetCol(c);
            grid.SetRow(r);
            grid.SetTypePicture(CreateBitmapHandle(image));
        }
    // 6 rows of 4 columns give 24 handles, one for each cell.
    EXPECT_EQ(BitmapHandleCount(), before + 24);
    // Rows 3..5 from column 2 on: rows before 3 and column 1 keep theirs.
    grid.SetCol(2);
    // ClearRows works from the cursor's column to the last one, and the loop above left the cursor
    // in column 4, hence the SetCol. Rows 3 to 5 in columns 2 to 4 are 9 cells, so 9 handles must
    // go.
    grid.ClearRows(3, 5);
    EXPECT_EQ(BitmapHandleCount(), before + 24 - 9);
    EXPECT_NE(TypeOf(grid, 1, 3).Picture, nullptr);
    EXPECT_NE(TypeOf(grid, 2, 2).Picture, nullptr);
    EXPECT_NE(TypeOf(grid, 2, 6).Picture, nullptr);
    EXPECT_EQ(TypeOf(grid, 2, 4).Type, SS_TYPE_EDIT);  // cleared cells are plain again

    // A file that cannot be loaded gives a picture cell without a picture.
    grid.SetRow(8);
    grid.SetTypePictPicture("/nonexistent/picture.jpg");
    EXPECT_EQ(TypeOf(grid, 2, 8).Type, SS_TYPE_PICTURE);
    EXPECT_EQ(TypeOf(grid, 2, 8).Picture, nullptr);
    brelo::testing::TempDir dir;
    QString path = QString::fromStdString(dir.File("p.png"));
    ASSERT_TRUE(image.save(path));
    grid.SetTypePictPicture(path);
    // The picture's size shows that the file was read and replaced the empty picture in the same
    // cell.
    EXPECT_EQ(BitmapImage(TypeOf(grid, 2, 8).Picture).size(), QSize(8, 8));
}

TEST_F(Grid, SelectionRequests) {
    SpreadList empty;
    EXPECT_TRUE(empty.IsAllSelected());  // 0 rows, nothing selected
    EXPECT_FALSE(empty.HasSelection());

    grid.SetActiveCell(1, 1);
    // GetActiveRow counts from 0, unlike SetActiveCell: row 1 reads as 0, and row 4 below as 3.
    EXPECT_EQ(grid.GetActiveRow(), 0);
    grid.SelectSingleRow(4);
    EXPECT_EQ(grid.GetRow(), 4);
    EXPECT_EQ(grid.GetSelCount(), 1);
    EXPECT_EQ(grid.GetActiveRow(), 3);
    // Rows 7 to 8 are added to the selection and row 4 stays, which makes 3 selected rows in two
    // blocks.
    grid.SelModeSendMessage(6, 1, 7, 8);
    EXPECT_EQ(grid.GetSelCount(), 3);
    std::vector<int> rows;
    // GetNextSelRow looks after the row it is given, so the walk starts at 0 to include row 1, and
    // it ends at -1.
    for (int r = grid.GetNextSelRow(0); r != -1; r = grid.GetNextSelRow(r)) rows.push_back(r);
    EXPECT_EQ(rows, (std::vector<int>{4, 7, 8}));
    EXPECT_EQ(grid.GetSelectBlocks(), (std::vector<std::pair<int, int>>{{4, 4}, {7, 8}}));
    grid.SetActiveCell(1, 6);
    grid.SelectActiveRowRange();  // from row 5 to the last
    EXPECT_TRUE(grid.IsAllSelected() == false);
    EXPECT_EQ(grid.GetNextSelRow(4), 5);
    grid.SelModeSendMessage(6, 1, 1, 10);
    EXPECT_TRUE(grid.IsAllSelected());
    // A full selection is reported as the single pair -1, -1 and not as 1, 10. Code that loops
    // over the blocks has to handle that pair separately.
    EXPECT_EQ(grid.GetSelectBlocks(), (std::vector<std::pair<int, int>>{{-1, -1}}));
}

TEST_F(Grid, ColoursLocksAndLook) {
    grid.SetRow(3);
    grid.SetRowColor(0x00FF00);
    // The colour was set with the cursor's row alone in mind, so reading it in another column
    // shows that the whole row took it.
    grid.SetCol(4);
    EXPECT_EQ(grid.GetBackColor(), 0x00FF00u);
    grid.SetRow(2);
    EXPECT_EQ(grid.GetBackColor(), 0xFFFFFFu);
    grid.SetAllColor(0x123456);
    grid.SetRow(-32767);
    EXPECT_EQ(grid.GetBackColor(), 0x123456u);
    // A COLORREF holds red in its lowest byte, so 0x123456 is red 0x56, green 0x34 and blue 0x12.
    EXPECT_EQ(grid.model()->data(grid.model()->index(0, 0), Qt::BackgroundRole).value<QColor>(), QColor(0x56, 0x34, 0x12));

    grid.SetAllEditable(false);
    EXPECT_TRUE(grid.GetLock(3, 5));
    grid.SetSelectMode(false);
    EXPECT_FALSE(grid.model()->flags(grid.model()->index(4, 2)) & Qt::ItemIsEditable);
    grid.SetAllEditable(true);
    EXPECT_TRUE(grid.model()->flags(grid.model()->index(4, 2)) & Qt::ItemIsEditable);
    grid.SetCol(1);
    grid.SetRow(1);
    // A lock on one cell takes effect even though the whole grid was just made editable.
    grid.SetLock(true);
    EXPECT_FALSE(grid.model()->flags(grid.model()->index(0, 0)) & Qt::ItemIsEditable);

    grid.SetReadOnlyStyle();
    EXPECT_EQ(grid.GetOperationMode(), 1);
    EXPECT_FALSE(grid.GetBool(26));
    grid.SetOption3(true);
    // After true, option 3 reads false while option 10 reads true, so the two setters cannot be
    // assumed to work in the same sense.
    EXPECT_FALSE(grid.GetBool(3));
    grid.SetOption10(true);
    EXPECT_TRUE(grid.GetBool(10));
    grid.SetColFlag(-32767, true);
    // The header column keeps no user flag.
    EXPECT_FALSE(grid.GetColUserFlag(-32767));

    grid.SetRangeFont("DejaVu Sans", 20, 1);
    EXPECT_EQ(grid.GetCellFont(2, -32767).family(), "DejaVu Sans");
    EXPECT_NE(grid.GetCellFont(2, 1).family(), "DejaVu Sans");

    grid.SetColWidth(2, 12.75);
    // The expected value is taken from the stored width, not from 12.75, and the cast drops its
    // fraction.
    EXPECT_EQ(grid.GetColValue(2), static_cast<int>(grid.GetColWidth(2)));
    grid.SetRowHeight(3, 15);
    EXPECT_EQ(grid.GetRowValue(3), 15);
}

TEST_F(Grid, NotificationsReachTheOwner) {
    std::vector<std::tuple<UINT, WPARAM, int, int>> seen;
    HWND owner = RegisterWindow([&](HWND, UINT msg, WPARAM w, LPARAM l) -> LRESULT {
        if (msg == SSM_CLICK || msg == SSM_DBLCLK || msg == SSM_COMBOSELCHANGE) {
            // lParam points to the cell's coordinates. They are copied out, so the list keeps no
            // pointer to them.
            auto* c = reinterpret_cast<SS_CELLCOORD*>(l);
            seen.emplace_back(msg, w, c->Col, c->Row);
        } else if (msg == SSM_KEYDOWN) {
            seen.emplace_back(msg, w, static_cast<int>(l), 0);
        } else if (msg == WM_COMMAND) {
            seen.emplace_back(msg, w, 0, 0);
        }
        return 0;
    });
    // The number given with the owner comes back in wParam: alone for the grid's own messages, and
    // as the low word for WM_COMMAND.
    grid.SetOwner(owner, 1956);
    grid.SetCol(3);
    grid.SetRow(2);
    grid.SetTypeButton("...");
    grid.show();
    QRect r = grid.visualRect(grid.model()->index(1, 2));
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, r.center());
    // The entries are indexed below, so a shorter list must end the test here. Clicking a button
    // cell sends WM_COMMAND first and the click after it.
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen[0], std::make_tuple(UINT(WM_COMMAND), MakeWParam(1956, 60), 0, 0));
    EXPECT_EQ(seen[1], std::make_tuple(UINT(SSM_CLICK), WPARAM(1956), 3, 2));
    seen.clear();
    QTest::keyClick(&grid, Qt::Key_Down);
    ASSERT_EQ(seen.size(), 1u);
    // 0x28 is the Windows virtual key code of the Down arrow, so Qt's key has been translated.
    EXPECT_EQ(seen[0], std::make_tuple(UINT(SSM_KEYDOWN), WPARAM(1956), 0x28, 0));
    seen.clear();
    r = grid.visualRect(grid.model()->index(4, 0));
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, r.center());
    bool dbl = false;
    // A double click brings other messages as well, so the list is searched for the one at column
    // 1, row 5.
    for (auto& s : seen) dbl |= std::get<0>(s) == SSM_DBLCLK && std::get<2>(s) == 1 && std::get<3>(s) == 5;
    EXPECT_TRUE(dbl);

    // A callback takes the notifications instead of the owner.
    int callbackCalls = 0;
    grid.SetNotifyCallback([&](TSpread*, UINT, WPARAM, LPARAM) -> LRESULT { return ++callbackCalls; });
    seen.clear();
    QTest::keyClick(&grid, Qt::Key_Up);
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(callbackCalls, 1);
    // The handler refers to local variables of this test, so the window is removed before they go
    // out of scope.
    UnregisterWindow(owner);
}

TEST_F(Grid, ShrinkingDropsCellsAndClearRangeWalksWhatIsStored) {
    grid.SetMaxRows(10000);
    // Fills rows 1, 101, 201 and so on to 9901, leaving the rows between them empty.
    for (int r = 1; r <= 10000; r += 100) grid.TSpread::SetText(1, r, QString::number(r));
    grid.SetMaxRows(500);
    EXPECT_EQ(grid.TSpread::GetText(1, 401), "401");
    grid.SetMaxRows(10000);
    // Row 601 was beyond 500 and its text is gone for good: making the grid larger again must not
    // bring it back. Row 401 was within the limit and stays.
    EXPECT_EQ(grid.TSpread::GetText(1, 601), "");
    grid.SetCol(1);
    grid.ClearRows(1, grid.GetMaxRows());
    EXPECT_EQ(grid.TSpread::GetText(1, 401), "");
}

namespace {

// Texts kept outside the grid, as a large table is.
class Texts : public SpreadTextSource {
public:
    // The column comes first in the arguments but the row comes first in the text, matching the
    // texts set cell by cell below.
    QString CellText(int col, int row) const override { return QStringLiteral("r%1c%2").arg(row).arg(col); }
};

// What a user sees of a cell, read through the grid's own calls and its model.
QString Seen(SpreadList& g, int col, int row) {
    const SS_CELLTYPE t = TypeOf(g, col, row);
    COLORREF back = 0, fore = 0;
    g.GetColor(col, row, &back, &fore);
    const QModelIndex at = g.model()->index(row - 1, col - 1);
    return QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8")
        .arg(g.GetCellText(col, row), at.data(Qt::DisplayRole).toString())
        .arg(t.Type)
        .arg(t.Style)
        .arg(g.GetCellFont(col, row).pixelSize())
        .arg(g.GetLock(col, row))
        .arg(back)
        .arg(static_cast<int>(g.model()->flags(at)));
}

}  // namespace

// A grid showing a text source looks and answers like one whose texts were
// set cell by cell, through locks, colours, edits, clearing and resizing.
TEST(GridTextSource, ShowsWhatCellByCellTextsShow) {
    SpreadList byCell, bySource;
    for (SpreadList* g : {&byCell, &bySource}) {
        g->PreSubclassWindow();
        g->SetMaxCols(3);
        g->SetMaxRows(6);
    }
    for (int r = 1; r <= 6; ++r)
        for (int c = 1; c <= 3; ++c) {
            byCell.SetRow(r);
            byCell.SetCol(c);
            byCell.SetText(QStringLiteral("r%1c%2").arg(r).arg(c));
        }
    bySource.SetTextSource(std::make_shared<Texts>(), 3, 6);
    // An ASSERT inside a lambda leaves only the lambda, so after a difference the later steps
    // still run and report under their own names.
    auto same = [&](const char* step) {
        for (int r = 1; r <= bySource.GetMaxRows(); ++r)
            for (int c = 1; c <= bySource.GetMaxCols(); ++c)
                ASSERT_EQ(Seen(bySource, c, r), Seen(byCell, c, r)) << step << " at " << c << "," << r;
    };
    same("filled");
    for (SpreadList* g : {&byCell, &bySource}) {
        g->SetAllEditable(false);
        g->SetRowCellsColor(2, 1, 3, 0x00FF00);
        g->SetRow(3);
        g->SetCol(2);
        // An edited cell must show its new text in place of the one from the source.
        g->SetText(QStringLiteral("edited"));
        g->SetLock(false);
    }
    same("locked, coloured, edited");
    // Cleared cells have to stay blank and not fall back to the text of the source.
    for (SpreadList* g : {&byCell, &bySource}) g->ClearRange(2, 4, 3, 5);
    same("part cleared");
    for (SpreadList* g : {&byCell, &bySource}) {
        // Shrinking drops the texts of rows 5 and 6 in the grid filled by cell, so the source must
        // not supply them again once the grid has 6 rows.
        g->SetMaxRows(4);
        g->SetMaxRows(6);
    }
    same("made smaller and larger");
    for (SpreadList* g : {&byCell, &bySource}) g->ClearRange(-1, -32767, -1, -1);
    same("all cleared");
}

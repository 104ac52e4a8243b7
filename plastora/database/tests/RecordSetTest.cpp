// The card table's schema and bindings, the field list change, the record
// set in a grid, and the record changes, on temp projects. The card table is
// read back with the sqlite3 CLI.
#include <gtest/gtest.h>

#include <QImage>
#include <map>

#include "DbTestSupport.h"
#include "database/CBreloDB.h"

using dbtest::MessageLog;
using dbtest::Project;
using dbtest::Sqlite3;

namespace {

// A grid model: cells by (column, row), colours, selection and the cursor.
class FakeGrid : public RecordGrid {
public:
    struct Cell {
        QString text;
        int type = 2;
        QByteArray picture;
        std::uint32_t back = 0xFFFFFF;
    };
    std::map<std::pair<int, int>, Cell> cells;
    std::map<int, double> heights;
    std::vector<int> selected;
    int row = -32767, col = -32767, maxRows = 0, maxCols = 0, active = 1;
    int shown = 0, clears = 0;

    void SetRow(int r) override { row = r; }
    void SetCol(int c) override { col = c; }
    int GetRow() const override { return row; }
    int GetCol() const override { return col; }
    void SetText(const QString& t, bool) override { cells[{col, row}].text = t; }
    QString GetText() const override {
        auto it = cells.find({col, row});
        return it == cells.end() ? QString() : it->second.text;
    }
    int GetCellType() const override {
        auto it = cells.find({col, row});
        return it == cells.end() ? 2 : it->second.type;
    }
    void SetLock(bool) override {}
    int GetMaxRows() const override { return maxRows; }
    int GetMaxCols() const override { return maxCols; }
    void SetMaxRows(int r) override {
        maxRows = r;
        for (auto it = cells.begin(); it != cells.end();) it = it->first.second > r ? cells.erase(it) : std::next(it);
    }
    void SetMaxCols(int c) override { maxCols = c; }
    void SetColHeaderRows(int) override {}
    void SetColWidth(int, double) override {}
    void SetRowHeight(int r, double h) override { heights[r] = h; }
    int GetRowValue(int r) const override {
        auto it = heights.find(r);
        return it == heights.end() ? 12 : static_cast<int>(it->second);
    }
    int GetColValue(int c) const override {
        auto it = widths.find(c);
        return it == widths.end() ? 10 + c : it->second;
    }
    std::map<int, int> widths;  // shown column widths; others 10 + column
    void SetRowCellsColor(int r, int c1, int c2, std::uint32_t back) override {
        for (int c = c1; c <= c2; ++c) cells[{c, r}].back = back;
    }
    void SetOption8(bool) override {}
    void SetTypePictPicture(const QString& path) override {
        Cell& c = cells[{col, row}];
        c.type = 8;
        c.picture = path.toUtf8();
    }
    void SetTypePictureBytes(const QByteArray& bytes) override {
        Cell& c = cells[{col, row}];
        c.type = 8;
        c.picture = bytes;
    }
    void ClearPicture() override {
        Cell& c = cells[{col, row}];
        c.type = 8;
        c.picture.clear();
    }
    void ClearRows(int first, int end) override {
        ++clears;
        for (auto it = cells.begin(); it != cells.end();)
            it = (it->first.second >= first && it->first.second <= end && it->first.first >= col) ? cells.erase(it)
                                                                                                  : std::next(it);
    }
    int GetActiveRow() const override { return active - 1; }
    void SelectSingleRow(int r) override {
        selected = {r};
        active = r < 1 ? 1 : r;
    }
    bool IsAllSelected() override { return static_cast<int>(selected.size()) == maxRows; }
    int GetNextSelRow(int r) override {
        for (int s : selected)
            if (s > r) return s;
        return -1;
    }
    void ShowRow(int r) override { shown = r; }
    void ShowRowPlaced(int r) override { shown = r; }
    void ShowRowCentered(int r) override { shown = r; }

    QString Text(int c, int r) const {
        auto it = cells.find({c, r});
        return it == cells.end() ? QString() : it->second.text;
    }
    std::uint32_t Back(int c, int r) const {
        auto it = cells.find({c, r});
        return it == cells.end() ? 0xFFFFFF : it->second.back;
    }
};

void SetFields(const std::vector<std::pair<QString, int>>& fields) {
    g_BreloDB.m_cbd_imagecnt = static_cast<int>(fields.size());
    for (size_t i = 0; i < fields.size(); ++i) {
        g_BreloDB.m_field_info[i] = DesignFieldEntry{};
        g_BreloDB.m_field_info[i].name = fields[i].first;
        g_BreloDB.m_field_info[i].kind = fields[i].second;
    }
}

std::string Columns(const Project& p) {
    g_BreloDB.CloseDB();
    return Sqlite3(p.DbPath(), "SELECT group_concat(name || ':' || type, ',') FROM pragma_table_info('Staff_tbl');");
}

QStringList Bindings() {
    QStringList out;
    for (int i = 0; i < g_BreloDB.m_binding_len; ++i)
        out << QString(g_BreloDB.m_bindings[i].field_name) + "=" + QString(g_BreloDB.m_bindings[i].column_name) + ":" +
                   QString::number(g_BreloDB.m_bindings[i].kind);
    return out;
}

class CardTable : public ::testing::Test {
protected:
    void SetUp() override {
        dbtest::InstallIdTexts();
        for (const char* id : {"M0018", "M0019", "M0034", "M0059", "M0075", "D0541"})
            g_BreloDB.m_msg_maps[0][id] = QString::fromLatin1(id);
        g_BreloDB.AttachGrid(&grid);
    }
    void TearDown() override { g_BreloDB.AttachGrid(nullptr); }
    FakeGrid grid;
};

}  // namespace

TEST(CardTableNames, ReservedNames) {
    for (const char* bad : {"prtmark", "Index", "PRTINFO", "A-B", "a.b", "x'y", "tab\there", "q?", "a,b", "[x]"})
        EXPECT_EQ(CBreloDB::IsReservedFieldName(QString::fromUtf8(bad)), 0) << bad;
    for (const char* good : {"First Name", "INDEX_", "a:b;c", "9lives", "\xed\x95\x9c\xea\xb8\x80"})
        EXPECT_EQ(CBreloDB::IsReservedFieldName(QString::fromUtf8(good)), 1) << good;
}

TEST_F(CardTable, NewProjectTableHasTheFixedColumnsOnly) {
    Project p(0, "Badge");
    g_BreloDB.CloseDB();
    std::remove(p.DbPath().c_str());
    ASSERT_EQ(g_BreloDB.CreateCardTable(), 1);
    g_BreloDB.CloseDB();
    EXPECT_EQ(Sqlite3(p.DbPath(), "SELECT group_concat(name || ':' || type, ',') FROM pragma_table_info('Badge_tbl');"),
              "INDEX_:INTEGER,PRTMARK:TEXT,PRTINFO:TEXT");
    ASSERT_EQ(g_BreloDB.SQLite_GetFieldListInTable(), 1);
    EXPECT_EQ(g_BreloDB.m_dao_fieldcnt, 3);
    EXPECT_EQ(g_BreloDB.m_columns[0].type, 4);
}

TEST_F(CardTable, BindingListsFromTheProjectFile) {
    Project p(0);
    ASSERT_EQ(g_BreloDB.SQLite_GetFieldListInTable(), 1);
    struct Case {
        QString tbl;
        std::vector<std::pair<QString, int>> fields;
        QStringList expected;
        QString tblAfter;
    } cases[] = {
        // Addr is only a part of a design field's name and no column: the
        // binding does not hold and every field binds its own name.
        {"Name|Addr", {{"Name", 32}, {"Address", 32}}, {"Name=Name:10", "Address=Address:10"}, "Name|Address"},
        {"Name|Pho", {{"Name", 32}, {"Picture", 16}}, {"Name=Name:10", "Picture=Picture:11"}, "Name|Picture"},
        // Fax is neither a design field nor a column: every field binds its own name.
        {"Name|Fax", {{"Name", 32}, {"Phone", 32}}, {"Name=Name:10", "Phone=Phone:10"}, "Name|Phone"},
        // Another count: replaced.
        {"A|B|C", {{"Name", 32}, {"Photo", 16}}, {"Name=Name:10", "Photo=Photo:11"}, "Name|Photo"},
        // A valid item naming an existing column.
        {"Name|Photo", {{"Name", 32}, {"Picture", 16}}, {"Name=Name:10", "Picture=Photo:11"}, "Name|Photo"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tbl.toStdString());
        g_BreloDB.m_tbl_fields = c.tbl;
        SetFields(c.fields);
        ASSERT_EQ(g_BreloDB.BuildCBDFieldBinding(false), 1);
        EXPECT_EQ(Bindings(), c.expected);
        EXPECT_EQ(g_BreloDB.m_tbl_fields, c.tblAfter);
    }
    SetFields({});
    g_BreloDB.BuildCBDFieldBinding(false);
    EXPECT_EQ(g_BreloDB.m_binding_len, 0);
    EXPECT_TRUE(g_BreloDB.m_cbd_fields.isEmpty());
    EXPECT_TRUE(g_BreloDB.m_tbl_fields.isEmpty());
}

TEST_F(CardTable, BindingsToColumnsPastTheHundredthHold) {
    // A table of 100 fields with pictures reaches 203 columns; a binding to a
    // late column holds and leaves the other bindings as they were.
    Project p(0);
    std::string sql;
    for (int i = 1; i <= 160; ++i) sql += "ALTER TABLE Staff_tbl ADD COLUMN C" + std::to_string(i) + " TEXT;";
    Sqlite3(p.DbPath(), sql);
    ASSERT_EQ(g_BreloDB.SQLite_GetFieldListInTable(), 1);
    ASSERT_EQ(g_BreloDB.m_dao_fieldcnt, 165);
    EXPECT_EQ(g_BreloDB.ColumnCount(), 165);
    EXPECT_EQ(QString(g_BreloDB.m_columns[164].name), "C160");
    g_BreloDB.m_tbl_fields = "C2|C150";
    SetFields({{"Name", 32}, {"Phone", 32}});
    ASSERT_EQ(g_BreloDB.BuildCBDFieldBinding(false), 1);
    EXPECT_EQ(Bindings(), (QStringList{"Name=C2:10", "Phone=C150:10"}));
    EXPECT_EQ(g_BreloDB.m_tbl_fields, "C2|C150");
}

TEST_F(CardTable, FieldListChangeFollowsTheDesign) {
    Project p(3);
    MessageLog log;
    // First reconciliation: Name binds its column, Phone and Photo2 are new.
    SetFields({{"Name", 32}, {"Phone", 32}, {"Photo2", 16}});
    ASSERT_EQ(g_BreloDB.SQLite_ChangeFieldList(), 1);
    EXPECT_EQ(Bindings(), (QStringList{"Name=Name:10", "Phone=Phone:10", "Photo2=Photo2:11"}));
    EXPECT_EQ(Columns(p),
              "INDEX_:INTEGER,PRTMARK:TEXT,PRTINFO:TEXT,Name:TEXT,Photo:BLOB,Phone:TEXT,Photo2:BLOB,Photo2_CONFIG:TEXT");
    EXPECT_EQ(g_BreloDB.m_cbd_fields, "Name|Phone|Photo2");
    EXPECT_EQ(grid.maxRows, 3);

    // Phone leaves the design and Name becomes a picture: Phone's column
    // and data stay; Name is rebuilt as a picture at the end.
    SetFields({{"Name", 16}, {"Photo2", 16}});
    ASSERT_EQ(g_BreloDB.SQLite_ChangeFieldList(), 1);
    EXPECT_EQ(Bindings(), (QStringList{"Name=Name:11", "Photo2=Photo2:11"}));
    EXPECT_EQ(Columns(p),
              "INDEX_:INTEGER,PRTMARK:TEXT,PRTINFO:TEXT,Photo:BLOB,Phone:TEXT,Photo2:BLOB,Photo2_CONFIG:TEXT,Name:BLOB,"
              "Name_CONFIG:TEXT");
    EXPECT_EQ(Sqlite3(p.DbPath(), "SELECT count(*) FROM Staff_tbl WHERE Name IS NULL;"), "3");
    EXPECT_EQ(g_BreloDB.m_tbl_fields, "Name|Photo2");

    // A new picture field matching a column of another case and type.
    g_BreloDB.CloseDB();
    Sqlite3(p.DbPath(), "ALTER TABLE Staff_tbl ADD COLUMN PHOTO3 TEXT;");
    SetFields({{"Name", 16}, {"Photo3", 16}});
    ASSERT_EQ(g_BreloDB.SQLite_ChangeFieldList(), 1);
    ASSERT_EQ(g_BreloDB.m_binding_len, 2);
    EXPECT_EQ(QString(g_BreloDB.m_bindings[1].column_name).compare("PHOTO3", Qt::CaseInsensitive), 0);
    std::string cols = Columns(p);
    EXPECT_NE(cols.find("Photo3:BLOB,Photo3_CONFIG:TEXT"), std::string::npos) << cols;
    EXPECT_EQ(cols.find("PHOTO3:TEXT"), std::string::npos) << cols;

    // No fields: all bindings go, the lists are empty.
    SetFields({});
    ASSERT_EQ(g_BreloDB.SQLite_ChangeFieldList(), 1);
    EXPECT_EQ(g_BreloDB.m_binding_len, 0);
    EXPECT_TRUE(g_BreloDB.m_tbl_fields.isEmpty());
    EXPECT_EQ(dbtest::IntegrityCheck(p.DbPath()), "ok");
}

// The first reconciliation after an open starts from the bindings the
// project file keeps: a field bound to a column of another name keeps it
// (no column of its own name is added); a saved item naming no column, or
// a column of another type, is matched by name as before. The record set's
// rebuild of the bindings pairs the kept columns with their fields by name,
// though the kept binding came first.
TEST_F(CardTable, SavedBindingsHoldAtTheFirstReconciliation) {
    Project p(3);
    MessageLog log;
    Sqlite3(p.DbPath(),
            "ALTER TABLE Staff_tbl ADD COLUMN FullName TEXT; ALTER TABLE Staff_tbl ADD COLUMN Picture TEXT;"
            "UPDATE Staff_tbl SET FullName = 'full' || INDEX_;");
    SetFields({{"Photo", 16}, {"Holder", 32}, {"Phone", 32}});
    g_BreloDB.m_cbd_fields = "Photo|Holder|Phone";
    g_BreloDB.m_tbl_fields = "Picture|FullName|Fax";
    g_BreloDB.m_col_widths = "30|40|50";
    ASSERT_EQ(g_BreloDB.SQLite_ChangeFieldList(), 1);
    EXPECT_EQ(Columns(p),
              "INDEX_:INTEGER,PRTMARK:TEXT,PRTINFO:TEXT,Name:TEXT,Photo:BLOB,FullName:TEXT,Picture:TEXT,"
              "Phone:TEXT");
    EXPECT_EQ(Bindings(), (QStringList{"Photo=Photo:11", "Holder=FullName:10", "Phone=Phone:10"}));
    EXPECT_EQ(g_BreloDB.m_cbd_fields, "Photo|Holder|Phone");
    EXPECT_EQ(g_BreloDB.m_tbl_fields, "Photo|FullName|Phone");
    EXPECT_EQ(g_BreloDB.m_col_widths.section(u'|', 1, 1), "40");
    grid.SetCol(3);
    grid.SetRow(-32766);
    EXPECT_EQ(grid.GetText().trimmed(), "FullName");
    EXPECT_EQ(grid.Text(3, 1), "full1");

    // And again, as at the next open.
    g_BreloDB.m_binding_len = 0;
    ASSERT_EQ(g_BreloDB.SQLite_ChangeFieldList(), 1);
    EXPECT_EQ(Bindings(), (QStringList{"Photo=Photo:11", "Holder=FullName:10", "Phone=Phone:10"}));
    EXPECT_EQ(g_BreloDB.m_tbl_fields, "Photo|FullName|Phone");
}

// A card table without the print columns gets them at the reconciliation.
TEST_F(CardTable, TheReconciliationAddsMissingPrintColumns) {
    Project p(2);
    MessageLog log;
    Sqlite3(p.DbPath(), "ALTER TABLE Staff_tbl DROP COLUMN PRTMARK; ALTER TABLE Staff_tbl DROP COLUMN PRTINFO;");
    SetFields({{"Name", 32}});
    ASSERT_EQ(g_BreloDB.SQLite_ChangeFieldList(), 1);
    EXPECT_EQ(Columns(p), "INDEX_:INTEGER,Name:TEXT,Photo:BLOB,PRTMARK:TEXT,PRTINFO:TEXT");
    EXPECT_EQ(log.Joined(), "");
}

// The widths written back: a stored width stays as written while the grid
// shows it (0 means the default 16), also when the grid has no rows to
// measure; a column the user widened is written with its new width.
TEST_F(CardTable, StoredColumnWidthsSurviveTheReconciliation) {
    struct Case {
        const char* name;
        int rows;
        const char* storedFields;
        const char* stored;
        std::map<int, int> shown;
        const char* written;
    } cases[] = {
        {"defaults shown as 16", 2, "Name|Phone", "0|0", {{2, 16}, {3, 16}}, "0|0"},
        {"no rows to measure", 0, "Name|Phone", "120|80", {}, "120|80"},
        {"no rows, empty piece", 0, "Name|Phone", "120|", {}, "120|"},
        {"one column widened", 2, "Name|Phone", "0|80", {{2, 30}, {3, 80}}, "30|80"},
        {"order follows the fields", 2, "Phone|Name", "80|0", {{2, 16}, {3, 80}}, "0|80"},
        {"new field measured", 2, "Name", "0", {{2, 16}, {3, 40}}, "0|40"},
        {"new field, no rows", 0, "Name", "7", {}, "7|0"},
    };
    for (const Case& c : cases) {
        Project p(c.rows);
        MessageLog log;
        SetFields({{"Name", 32}, {"Phone", 32}});
        ASSERT_EQ(g_BreloDB.SQLite_ChangeFieldList(), 1) << c.name;
        grid.widths = c.shown;
        grid.maxRows = c.rows;
        g_BreloDB.m_cbd_fields = QString::fromLatin1(c.storedFields);
        g_BreloDB.m_col_widths = QString::fromLatin1(c.stored);
        ASSERT_EQ(g_BreloDB.SQLite_ChangeFieldList(), 1) << c.name;
        EXPECT_EQ(g_BreloDB.m_col_widths, QString::fromLatin1(c.written)) << c.name;
        grid.widths.clear();
    }
}

namespace {

class Records : public CardTable {
protected:
    void Open(Project& p) {
        (void)p;
        SetFields({{"Name", 32}});
        ASSERT_EQ(g_BreloDB.SQLite_ChangeFieldList(), 1);
    }
};

}  // namespace

TEST_F(Records, WindowsOfSmallAndLargeRecordSets) {
    {
        Project p(30);
        MessageLog log;
        Open(p);
        EXPECT_EQ(grid.maxRows, 30);
        EXPECT_EQ(grid.Text(2, 30), "name30");
        EXPECT_EQ(grid.Text(0, 17), "17");
        g_BreloDB.m_fill_down = 0;
        ASSERT_EQ(g_BreloDB.GoToRecord(12), 1);
        EXPECT_EQ(grid.Text(2, 1), "name1");
        EXPECT_EQ(grid.Text(2, 30), "name30");
        g_BreloDB.m_fill_down = 1;
    }
    Project p(1000);
    MessageLog log;
    Open(p);
    ASSERT_EQ(grid.maxRows, 1000);
    ASSERT_EQ(g_BreloDB.SQLite_GetRecordSet(SqlQuery(QStringLiteral("SELECT * FROM \"Staff_tbl\" WHERE INDEX_ >= 0"))), 1);
    EXPECT_EQ(g_BreloDB.m_page_first, 1);
    EXPECT_EQ(g_BreloDB.m_page_last, 50);
    EXPECT_EQ(grid.Text(2, 50), "name50");
    EXPECT_EQ(grid.Text(2, 51), "");

    ASSERT_EQ(g_BreloDB.LoadRecordPage(5), 1);
    EXPECT_EQ(g_BreloDB.m_page_first, 1);
    EXPECT_EQ(g_BreloDB.m_page_last, 40);  // -10..40 clamped at the top
    EXPECT_EQ(grid.selected, std::vector<int>{5});
    ASSERT_EQ(g_BreloDB.LoadRecordPage(0), 1);
    EXPECT_EQ(g_BreloDB.m_page_first, 985);
    EXPECT_EQ(g_BreloDB.m_page_last, 1000);
    EXPECT_EQ(grid.Text(2, 985), "name985");
    EXPECT_EQ(grid.Text(2, 1000), "name1000");
    // A window deep in the set, read by position, in both fill directions.
    g_BreloDB.m_fill_down = 0;
    // The window lies around the record found.
    ASSERT_EQ(g_BreloDB.GoToRecord(700), 1);
    EXPECT_EQ(g_BreloDB.m_page_first, 675);
    EXPECT_EQ(g_BreloDB.m_page_last, 725);
    EXPECT_EQ(grid.Text(2, 675), "name675");
    EXPECT_EQ(grid.Text(2, 700), "name700");
    EXPECT_EQ(grid.Text(2, 725), "name725");
    EXPECT_EQ(grid.shown, 700);
    g_BreloDB.m_fill_down = 1;

    log.Clear();
    EXPECT_EQ(g_BreloDB.GoToRecord(0), 0);
    EXPECT_EQ(g_BreloDB.GoToRecord(1001), 0);
    EXPECT_EQ(log.Joined(), "M0019,M0019");
}

TEST_F(Records, FindByPrintMarkAndText) {
    Project p(200);
    MessageLog log;
    g_BreloDB.CloseDB();
    Sqlite3(p.DbPath(),
            "UPDATE Staff_tbl SET PRTMARK = '*' WHERE INDEX_ IN (5, 150);"
            "UPDATE Staff_tbl SET PRTMARK = NULL WHERE INDEX_ = 9;"
            "UPDATE Staff_tbl SET PRTMARK = '' WHERE INDEX_ = 12;"
            "UPDATE Staff_tbl SET Name = 'zz needle' WHERE INDEX_ IN (77, 160);");
    Open(p);
    ASSERT_EQ(g_BreloDB.GoToRecord(6), 1);
    ASSERT_EQ(g_BreloDB.FindNextByPrintMark(1), 1);
    EXPECT_EQ(g_BreloDB.m_cur_row, 150);
    EXPECT_EQ(grid.Back(2, 150), 0xC0F4FAu);
    ASSERT_EQ(g_BreloDB.GoToRecord(6), 1);
    ASSERT_EQ(g_BreloDB.FindNextByPrintMark(0), 1);  // NULL at 9 before the empty text at 12
    EXPECT_EQ(g_BreloDB.m_cur_row, 9);
    ASSERT_EQ(g_BreloDB.FindNextByPrintMark(0), 1);
    EXPECT_EQ(g_BreloDB.m_cur_row, 12);
    ASSERT_EQ(g_BreloDB.FindNextString("NEEDLE"), 1);  // LIKE ignores ASCII case
    EXPECT_EQ(g_BreloDB.m_cur_row, 77);
    ASSERT_EQ(g_BreloDB.FindNextString("needle"), 1);
    EXPECT_EQ(g_BreloDB.m_cur_row, 160);
    log.Clear();
    EXPECT_EQ(g_BreloDB.FindNextString("needle"), 0);
    g_BreloDB.m_print_filter = 1;
    EXPECT_EQ(g_BreloDB.FindNextByPrintMark(0), 0);
    g_BreloDB.m_print_filter = 0;
    EXPECT_EQ(log.Joined(), "M0019,M0019");
}

// Find Next takes the first column in table order whose first match after
// the current record lies in the record set, even where a later column
// matches nearer; a first match outside the set gives way to the next
// column, not to the column's own later match.
TEST_F(Records, FindNextTextByColumnOrder) {
    Project p(200);
    MessageLog log;
    g_BreloDB.CloseDB();
    Sqlite3(p.DbPath(),
            "ALTER TABLE Staff_tbl ADD COLUMN Dept TEXT;"
            "UPDATE Staff_tbl SET Name = 'pin ' || INDEX_ WHERE INDEX_ IN (150, 180);"
            "UPDATE Staff_tbl SET Dept = 'Pin dept' WHERE INDEX_ IN (20, 170);"
            "UPDATE Staff_tbl SET Name = 'hay ' || INDEX_ WHERE INDEX_ IN (30, 60);"
            "UPDATE Staff_tbl SET PRTMARK = '*' WHERE INDEX_ = 30;"
            "UPDATE Staff_tbl SET Dept = 'hay dept' WHERE INDEX_ = 80;");
    Open(p);
    struct Step {
        const char* text;
        int found;  // row of the record found, 0: none (M0019)
    };
    ASSERT_EQ(g_BreloDB.GoToRecord(1), 1);
    for (const Step& s : {Step{"pin", 150}, Step{"PIN", 180}, Step{"pin", 0}}) {
        EXPECT_EQ(g_BreloDB.FindNextString(s.text), s.found ? 1 : 0) << s.text;
        if (s.found) { EXPECT_EQ(g_BreloDB.m_cur_row, s.found) << s.text; }
    }
    EXPECT_EQ(log.Joined(), "M0019");
    // Only the unprinted records: Name's first "hay" (30) is printed, so the
    // next column's first match (80) is taken, not Name's later one (60).
    log.Clear();
    g_BreloDB.m_print_filter = 2;
    ASSERT_EQ(g_BreloDB.SQLite_GetRecordSet(g_BreloDB.PrintFilterQuery(2)), 1);
    ASSERT_EQ(grid.maxRows, 199);
    ASSERT_EQ(g_BreloDB.GoToRecord(1), 1);
    ASSERT_EQ(g_BreloDB.FindNextString("hay"), 1);
    EXPECT_EQ(g_BreloDB.m_cur_row, 79);
    EXPECT_EQ(grid.Text(2, 79), "name80");
    g_BreloDB.m_print_filter = 0;
    EXPECT_EQ(log.Joined(), "");
    // The search's statement is kept between searches: a new file put in
    // the place of the card database is searched afresh, and another
    // program's change of the table is seen.
    g_BreloDB.CloseDB();
    const std::string other = p.Folder() + "other.db";
    Sqlite3(other, "CREATE TABLE Staff_tbl (INDEX_ INTEGER PRIMARY KEY, PRTMARK TEXT, PRTINFO TEXT, Name TEXT, "
                   "Photo BLOB, Dept TEXT);"
                   "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<90) "
                   "INSERT INTO Staff_tbl (INDEX_, PRTMARK, Name, Dept) SELECT i, '0', 'fresh'||i, '' FROM n;"
                   "UPDATE Staff_tbl SET Dept = 'hay' WHERE INDEX_ = 40;");
    ASSERT_EQ(std::rename(other.c_str(), p.DbPath().c_str()), 0);
    ASSERT_EQ(g_BreloDB.SQLite_GetRecordSet(g_BreloDB.PrintFilterQuery(0)), 1);
    ASSERT_EQ(g_BreloDB.GoToRecord(1), 1);
    ASSERT_EQ(g_BreloDB.FindNextString("hay"), 1);
    EXPECT_EQ(grid.Text(2, g_BreloDB.m_cur_row), "fresh40");
    g_BreloDB.CloseDB();
    Sqlite3(p.DbPath(), "UPDATE Staff_tbl SET Name = 'hay again' WHERE INDEX_ = 60;");
    ASSERT_EQ(g_BreloDB.FindNextString("hay"), 1);
    EXPECT_EQ(g_BreloDB.m_cur_row, 60);
    EXPECT_EQ(log.Joined(), "");
}

TEST_F(Records, SortCyclesAndHeaders) {
    Project p(120);
    MessageLog log;
    Open(p);
    ASSERT_EQ(g_BreloDB.OnGridHeaderClick(-32766, 2), 1);
    EXPECT_EQ(grid.Text(2, -32766), QString("Name \u25B2"));
    EXPECT_EQ(grid.Text(2, 1), "name1");
    EXPECT_EQ(grid.Text(2, 2), "name10");  // text order
    ASSERT_EQ(g_BreloDB.SortRecordSet(0), 1);
    EXPECT_EQ(grid.Text(2, -32766), QString("Name \u25BC"));
    EXPECT_EQ(grid.Text(2, 1), "name99");
    ASSERT_EQ(g_BreloDB.SortRecordSet(0), 1);
    EXPECT_EQ(grid.Text(2, -32766), "Name   ");
    EXPECT_EQ(grid.Text(2, 2), "name2");

    // A picture column cannot be sorted.
    SetFields({{"Name", 32}, {"Photo", 16}});
    ASSERT_EQ(g_BreloDB.SQLite_ChangeFieldList(), 1);
    log.Clear();
    EXPECT_EQ(g_BreloDB.OnGridHeaderClick(-32766, 3), 0);
    EXPECT_EQ(log.Joined(), "M0018");
}

TEST_F(Records, MarksInBatchesAndDeletion) {
    Project p(1500);
    MessageLog log;
    Open(p);
    // Positions 0..1199 selected.
    std::vector<int> rows;
    for (int r = 1; r <= 1200; ++r) rows.push_back(r);
    ASSERT_EQ(g_BreloDB.MarkRecords(static_cast<int>(rows.size()), rows.data(), 1), 1);
    g_BreloDB.CloseDB();
    EXPECT_EQ(Sqlite3(p.DbPath(), "SELECT count(*) FROM Staff_tbl WHERE PRTMARK = '*';"), "1200");
    EXPECT_EQ(Sqlite3(p.DbPath(), "SELECT min(INDEX_), max(INDEX_) FROM Staff_tbl WHERE PRTMARK = '*';"), "1|1200");
    EXPECT_EQ(grid.Back(2, 1200), 0xC0F4FAu);
    EXPECT_EQ(grid.Back(2, 1201), 0xFFFFFFu);
    int one = 1;
    ASSERT_EQ(g_BreloDB.MarkRecords(1, &one, 0), 1);
    g_BreloDB.CloseDB();
    EXPECT_EQ(Sqlite3(p.DbPath(), "SELECT quote(PRTMARK) FROM Staff_tbl WHERE INDEX_ = 1;"), "''");

    // The mark goes to the record of the row, whatever the order shown.
    ASSERT_EQ(g_BreloDB.SortRecordSet(0), 1);  // Name ascending: row 2 is name10
    int two = 2;
    ASSERT_EQ(g_BreloDB.MarkRecords(1, &two, 0), 1);
    g_BreloDB.CloseDB();
    EXPECT_EQ(Sqlite3(p.DbPath(), "SELECT quote(PRTMARK) FROM Staff_tbl WHERE INDEX_ = 10;"), "''");
    ASSERT_EQ(g_BreloDB.SortRecordSet(0), 1);
    ASSERT_EQ(g_BreloDB.SortRecordSet(0), 1);

    // Delete rows 7..9: asked with the count, Cancel deletes nothing.
    grid.selected = {7, 8, 9};
    MessageLog cancel(brelo::IDCANCEL);
    EXPECT_EQ(g_BreloDB.DeleteRecords(), 0);
    EXPECT_EQ(cancel.Joined(), "3 M0075");
    grid.selected = {7};  // one record: the text for one
    EXPECT_EQ(g_BreloDB.DeleteRecords(), 0);
    EXPECT_EQ(cancel.Joined(), "3 M0075,1 D0541");
    MessageLog ok(brelo::IDOK);
    grid.selected = {7, 8, 9};
    ASSERT_EQ(g_BreloDB.DeleteRecords(), 1);
    g_BreloDB.CloseDB();
    EXPECT_EQ(Sqlite3(p.DbPath(), "SELECT count(*) FROM Staff_tbl WHERE INDEX_ BETWEEN 7 AND 9;"), "0");
    EXPECT_EQ(grid.maxRows, 1497);
    EXPECT_EQ(grid.selected, std::vector<int>{6});
    EXPECT_EQ(dbtest::IntegrityCheck(p.DbPath()), "ok");
}

TEST_F(Records, ADeleteIsAllOrNothing) {
    Project p(1500);
    Open(p);
    g_BreloDB.CloseDB();
    // The second batch (from the 502nd selected row on) fails in the database.
    Sqlite3(p.DbPath(), "CREATE TRIGGER keep BEFORE DELETE ON Staff_tbl WHEN old.INDEX_ = 650 "
                        "BEGIN SELECT RAISE(ABORT, 'kept'); END;");
    MessageLog ok(brelo::IDOK);
    grid.selected.clear();
    for (int r = 1; r <= 700; ++r) grid.selected.push_back(r);
    EXPECT_EQ(g_BreloDB.DeleteRecords(), 0);
    g_BreloDB.CloseDB();
    EXPECT_EQ(Sqlite3(p.DbPath(), "SELECT count(*) FROM Staff_tbl;"), "1500");
    EXPECT_EQ(grid.maxRows, 1500);
    Sqlite3(p.DbPath(), "DROP TRIGGER keep;");
    grid.selected.clear();
    for (int r = 1; r <= 700; ++r) grid.selected.push_back(r);
    ASSERT_EQ(g_BreloDB.DeleteRecords(), 1);
    g_BreloDB.CloseDB();
    EXPECT_EQ(Sqlite3(p.DbPath(), "SELECT count(*), min(INDEX_) FROM Staff_tbl;"), "800|701");
    EXPECT_EQ(grid.maxRows, 800);
    EXPECT_EQ(dbtest::IntegrityCheck(p.DbPath()), "ok");
}

TEST_F(Records, AppendEditAndCellWrites) {
    Project p(3);
    MessageLog log;
    g_BreloDB.CloseDB();
    Sqlite3(p.DbPath(), "ALTER TABLE Staff_tbl ADD COLUMN ROW_INDEX TEXT;");
    SetFields({{"Name", 32}, {"Photo", 16}});
    ASSERT_EQ(g_BreloDB.SQLite_ChangeFieldList(), 1);
    QImage img(4, 4, QImage::Format_RGB32);
    img.fill(Qt::red);
    const QString png = QString::fromStdString(p.Folder()) + "face.PNG";
    ASSERT_TRUE(img.save(png, "PNG"));

    auto fill = [](std::vector<std::tuple<QString, QString, int>> entries) {
        for (auto& c : g_BreloDB.m_columns) c = TableColumnEntry{};
        for (size_t i = 0; i < entries.size(); ++i) {
            g_BreloDB.m_columns[i].name = std::get<0>(entries[i]);
            g_BreloDB.m_columns[i].value = std::get<1>(entries[i]);
            g_BreloDB.m_columns[i].type = static_cast<std::int16_t>(std::get<2>(entries[i]));
        }
    };
    fill({{"INDEX_", "", 4}, {"PRTMARK", "", 10}, {"Name", "new one", 10}, {"Photo", png, 11}, {"ROW_INDEX", "r7", 10}});
    ASSERT_EQ(g_BreloDB.SaveRecords(1), 1);
    g_BreloDB.CloseDB();
    EXPECT_EQ(Sqlite3(p.DbPath(), "SELECT INDEX_, PRTMARK, Name, length(Photo) > 0, ROW_INDEX FROM Staff_tbl WHERE INDEX_ = 4;"),
              "4|*|new one|1|r7");
    EXPECT_EQ(grid.Back(2, 4), 0xD3D6FFu);
    EXPECT_EQ(grid.Text(2, 4), "new one");
    EXPECT_EQ(grid.maxRows, 4);

    // A picture path that is not a picture stores no picture.
    fill({{"INDEX_", "", 4}, {"Name", "tiff", 10}, {"Photo", "/tmp/x.tif", 11}});
    ASSERT_EQ(g_BreloDB.SaveRecords(0), 1);
    g_BreloDB.CloseDB();
    EXPECT_EQ(Sqlite3(p.DbPath(), "SELECT quote(Photo) FROM Staff_tbl WHERE Name = 'tiff';"), "''");

    // Edit a cell of row 2 and a picture cell; a missing picture changes nothing.
    ASSERT_EQ(g_BreloDB.SQLite_GetRecordSet(SqlQuery()), 1);
    ASSERT_EQ(g_BreloDB.UpdateGridCell(2, 2, "renamed"), 1);
    ASSERT_EQ(g_BreloDB.UpdateGridCell(2, 3, png), 1);
    EXPECT_EQ(g_BreloDB.UpdateGridCell(3, 3, "/nonexistent.png"), 0);
    g_BreloDB.CloseDB();
    EXPECT_EQ(Sqlite3(p.DbPath(), "SELECT Name, length(Photo) > 0 FROM Staff_tbl WHERE INDEX_ = 2;"), "renamed|1");
    EXPECT_EQ(Sqlite3(p.DbPath(), "SELECT quote(Photo) FROM Staff_tbl WHERE INDEX_ = 3;"), "NULL");

    fill({{"PRTMARK", "", 10}, {"Name", "edited", 10}});
    ASSERT_EQ(g_BreloDB.UpdateRecord(1, 1), 1);
    g_BreloDB.CloseDB();
    EXPECT_EQ(Sqlite3(p.DbPath(), "SELECT PRTMARK, Name FROM Staff_tbl WHERE INDEX_ = 1;"), "*|edited");
    EXPECT_EQ(dbtest::IntegrityCheck(p.DbPath()), "ok");
}

// The print filters' record counts and windows: counted once per change of
// the table, whether the change came through the program (marks), from
// another program (the sqlite3 CLI), or as a new file in the place of the
// old one; windows deep in a filtered or sorted set hold the set's records.
TEST_F(Records, FilterCountsAndWindowsFollowEveryChange) {
    Project p(400);
    MessageLog log;
    g_BreloDB.CloseDB();
    Sqlite3(p.DbPath(), "UPDATE Staff_tbl SET PRTMARK = '*' WHERE INDEX_ % 3 = 0;"
                        "UPDATE Staff_tbl SET PRTMARK = NULL WHERE INDEX_ = 10;");
    Open(p);
    auto filter = [&](int kind) {
        g_BreloDB.m_print_filter = kind;
        g_BreloDB.m_page_first = 1;
        g_BreloDB.m_page_last = 50;
        EXPECT_EQ(g_BreloDB.SQLite_GetRecordSet(g_BreloDB.PrintFilterQuery(kind)), 1);
        return grid.maxRows;
    };
    EXPECT_EQ(filter(1), 133);
    EXPECT_EQ(grid.Text(2, 1), "name3");
    EXPECT_EQ(filter(2), 267);
    EXPECT_EQ(grid.Text(2, 4), "name5");
    // Deep in the unprinted set (keys with gaps), read by key range.
    ASSERT_EQ(g_BreloDB.GoToRecord(200), 1);
    EXPECT_EQ(grid.Text(2, 200), "name299");  // the 200th key not divisible by 3
    EXPECT_EQ(grid.Text(2, 225), "name337");
    // Marks through the program change the counts of the filters.
    const int rows[] = {1, 2};
    ASSERT_EQ(g_BreloDB.MarkRecords(2, rows, 1), 1);
    EXPECT_EQ(filter(2), 265);
    EXPECT_EQ(filter(1), 135);
    EXPECT_EQ(filter(0), 400);
    // Another program's change is seen too.
    g_BreloDB.CloseDB();
    Sqlite3(p.DbPath(), "DELETE FROM Staff_tbl WHERE INDEX_ > 390; UPDATE Staff_tbl SET PRTMARK = '*' WHERE INDEX_ = 4;");
    EXPECT_EQ(filter(0), 390);
    EXPECT_EQ(filter(1), 133);  // 130 of the first 390 by threes, 1, 2 and 4
    EXPECT_EQ(filter(2), 257);
    // A sorted filter keeps its count; its windows follow the sort.
    g_BreloDB.m_print_filter = 1;
    EXPECT_EQ(filter(1), 133);
    ASSERT_EQ(g_BreloDB.SortRecordSet(0), 1);  // Name ascending: name1, name102, ...
    EXPECT_EQ(grid.maxRows, 133);
    EXPECT_EQ(grid.Text(2, 1), "name1");
    EXPECT_EQ(grid.Text(2, 2), "name102");
    ASSERT_EQ(g_BreloDB.FindNextString("name99"), 1);
    EXPECT_EQ(g_BreloDB.m_cur_row, 133);  // the last in text order
    g_BreloDB.m_bindings[0].grid_flag = 2;
    ASSERT_EQ(g_BreloDB.SortRecordSet(0), 1);
    // A new file put in the place of the card database is read afresh.
    g_BreloDB.CloseDB();
    const std::string other = p.Folder() + "other.db";
    Sqlite3(other, "CREATE TABLE Staff_tbl (INDEX_ INTEGER PRIMARY KEY, PRTMARK TEXT, PRTINFO TEXT, Name TEXT);"
                   "INSERT INTO Staff_tbl VALUES (1, '*', '', 'fresh1'), (2, '', '', 'fresh2');");
    ASSERT_EQ(std::rename(other.c_str(), p.DbPath().c_str()), 0);
    EXPECT_EQ(filter(0), 2);
    EXPECT_EQ(grid.Text(2, 2), "fresh2");
    EXPECT_EQ(filter(1), 1);
    g_BreloDB.m_print_filter = 0;
    EXPECT_EQ(log.Joined(), "");
}

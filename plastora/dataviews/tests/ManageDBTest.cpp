// The "MDB Management" dialog on a project: adding and removing columns
// (checked with the sqlite3 tool), the binding grid and Connect.
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include "ViewFixture.h"
#include "dataviews/ManageDBDlg.h"
#include "framework/Messages.h"

namespace {

class ManageDB : public ViewTest {
protected:
    void SetUp() override { Open(30); }
    std::unique_ptr<CManageDBDlg> OpenDialog() {
        auto d = std::make_unique<CManageDBDlg>();
        EXPECT_TRUE(d->Create());
        return d;
    }
    std::string Columns() { return Sql("SELECT group_concat(name || ':' || type, ',') FROM pragma_table_info('Demo_tbl');"); }
    QStringList FieldRows(CManageDBDlg& d) {
        QStringList out;
        for (int r = 1; r <= d.m_field_grid.GetMaxRows(); ++r)
            out << d.m_field_grid.GetCellText(1, r) + ":" + d.m_field_grid.GetCellText(2, r);
        return out;
    }
    void Input(CManageDBDlg& d, const char* name, int type, const char* length) {
        d.SetDlgItemText(CManageDBDlg::IDC_NEW_NAME, QString::fromUtf8(name));
        d.Item<QComboBox>(CManageDBDlg::IDC_NEW_TYPE)->setCurrentIndex(type);
        d.SetDlgItemText(CManageDBDlg::IDC_NEW_LENGTH, QString::fromUtf8(length));
        d.OnAddField();
    }
    void SelectRows(CManageDBDlg& d, std::initializer_list<int> rows) {
        d.m_field_grid.SelModeSendMessage(1, 0, 0, 0);
        for (int r : rows) d.m_field_grid.SelModeSendMessage(6, 1, r, r);
    }
    int RowOf(CManageDBDlg& d, const QString& name) {
        for (int r = 1; r <= d.m_field_grid.GetMaxRows(); ++r)
            if (d.m_field_grid.GetCellText(1, r) == name) return r;
        return -1;
    }
};

}  // namespace

TEST_F(ManageDB, ListsTheTableAndItsBindings) {
    auto d = OpenDialog();
    EXPECT_EQ(d->GetDlgItemText(CManageDBDlg::IDC_TABLE_NAME), "Demo_tbl");
    EXPECT_EQ(FieldRows(*d), (QStringList{"INDEX_:", "NAME:String", "PHOTO:Image", "PRTMARK:String", "PRTINFO:LString",
                                          "PHOTO_CONFIG:String"}));
    EXPECT_EQ(d->m_binding_grid.GetMaxRows(), 2);
    EXPECT_EQ(d->m_binding_grid.GetCellText(1, 1), "NAME");
    EXPECT_EQ(d->m_binding_grid.GetCellText(2, 1), "NAME");
    EXPECT_EQ(d->m_binding_grid.GetCellText(2, 2), "PHOTO");
    Shot(d->widget(), "manage_db");
    // Neither Enter nor Escape closes it.
    d->widget()->show();
    QTest::keyClick(d->widget(), Qt::Key_Escape);
    QTest::keyClick(d->widget(), Qt::Key_Return);
    EXPECT_TRUE(d->widget()->isVisible());
}

TEST_F(ManageDB, AddingFieldsChecksTheInputs) {
    auto d = OpenDialog();
    struct Case {
        const char* name;
        int type;
        const char* length;
        const char* message;
    } cases[] = {
        {"", 0, "", "M0043"},        {"PRTMARK", 0, "", "M0071"}, {"a.b", 0, "", "M0071"},
        {"name", 0, "", "M0042"},    {"Dept", -1, "", "M0041"},   {"Dept", 0, "-1", "M0040"},
    };
    for (const auto& c : cases) {
        Input(*d, c.name, c.type, c.length);
        EXPECT_EQ(Boxes(), std::vector<std::string>{c.message}) << c.name << c.length;
        EXPECT_EQ(d->GetDlgItemText(CManageDBDlg::IDC_NEW_NAME), QString::fromUtf8(c.name));  // kept as typed
    }
    Input(*d, "Dept", 0, "0");
    Input(*d, "Note", 0, "");
    Input(*d, "Photo2", 1, "");
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(Columns(), "INDEX_:INTEGER,PRTMARK:TEXT,PRTINFO:TEXT,NAME:TEXT,PHOTO:BLOB,PHOTO_CONFIG:TEXT,Dept:TEXT,"
                         "Note:TEXT,Photo2:BLOB,Photo2_CONFIG:TEXT");
    EXPECT_EQ(FieldRows(*d).mid(6), (QStringList{"Dept:String", "Note:String", "Photo2:Image", "Photo2_CONFIG:String"}));
    EXPECT_TRUE(d->GetDlgItemText(CManageDBDlg::IDC_NEW_NAME).isEmpty());
    Input(*d, "photo2", 0, "");
    EXPECT_TRUE(SaidOnly("M0042"));
    // The new columns are choices of the binding grid.
    d->m_binding_grid.SetCol(2), d->m_binding_grid.SetRow(1);
    EXPECT_EQ(d->m_binding_grid.SendCellMessage(2, 1, brelo::CB_GETCOUNT, 0, 0), 6);  // INDEX_ NAME PHOTO Dept Note Photo2
}

TEST_F(ManageDB, RemovingFieldsDropsTheirColumns) {
    auto d = OpenDialog();
    Input(*d, "Photo2", 1, "");
    Input(*d, "Dept", 0, "");
    Boxes();
    // A picture row takes its settings column with it.
    SelectRows(*d, {RowOf(*d, "Photo2")});
    dialogs_->AnswerMessageBox(brelo::IDOK, u"M0037");
    d->OnRemoveField();
    EXPECT_EQ(RowOf(*d, "Photo2"), -1);
    EXPECT_EQ(RowOf(*d, "Photo2_CONFIG"), -1);
    EXPECT_EQ(Columns().find("Photo2"), std::string::npos);
    // A settings row alone drops only that column.
    SelectRows(*d, {RowOf(*d, "PHOTO_CONFIG")});
    dialogs_->AnswerMessageBox(brelo::IDOK, u"M0037");
    d->OnRemoveField();
    EXPECT_NE(Columns().find("PHOTO:BLOB"), std::string::npos);
    EXPECT_EQ(Columns().find("PHOTO_CONFIG"), std::string::npos);
    Boxes();
    // A fixed column stops the handler: the rows after it stay.
    SelectRows(*d, {RowOf(*d, "PRTMARK"), RowOf(*d, "Dept")});
    d->OnRemoveField();
    EXPECT_TRUE(SaidOnly("M0039"));
    EXPECT_NE(Columns().find("Dept"), std::string::npos);
    // Cancel keeps the column.
    SelectRows(*d, {RowOf(*d, "Dept")});
    dialogs_->AnswerMessageBox(brelo::IDCANCEL, u"M0037");
    d->OnRemoveField();
    EXPECT_NE(Columns().find("Dept"), std::string::npos);
    // The records keep their other data.
    EXPECT_EQ(Sql("SELECT NAME FROM Demo_tbl WHERE INDEX_ = 30;"), "name30");
}

TEST_F(ManageDB, RemovingSeveralRowsDropsExactlyTheSelectedColumns) {
    auto d = OpenDialog();
    Input(*d, "Sign", 1, "");
    Input(*d, "Logo", 1, "");
    Input(*d, "Note", 0, "");
    Boxes();
    // Opened again, the settings rows are listed last.
    d.reset();
    d = OpenDialog();
    ASSERT_EQ(FieldRows(*d), (QStringList{"INDEX_:", "NAME:String", "PHOTO:Image", "Sign:Image", "Logo:Image",
                                          "Note:String", "PRTMARK:String", "PRTINFO:LString", "PHOTO_CONFIG:String",
                                          "Sign_CONFIG:String", "Logo_CONFIG:String"}));
    // One question per row handled: a settings row that went with its
    // picture is not asked about again.
    auto remove = [&](std::initializer_list<const char*> names, size_t questions) {
        std::vector<int> rows;
        for (const char* n : names) rows.push_back(RowOf(*d, n));
        d->m_field_grid.SelModeSendMessage(1, 0, 0, 0);
        for (int r : rows) d->m_field_grid.SelModeSendMessage(6, 1, r, r);
        for (size_t i = 0; i < questions; ++i) dialogs_->AnswerMessageBox(brelo::IDOK, u"M0037");
        d->OnRemoveField();
        Boxes();
    };
    // A picture above a settings row of another picture: the picture's own
    // settings row goes too, and so does the chosen one, nothing else.
    remove({"PHOTO", "Sign_CONFIG"}, 2);
    EXPECT_EQ(Columns(), "INDEX_:INTEGER,PRTMARK:TEXT,PRTINFO:TEXT,NAME:TEXT,Sign:BLOB,Logo:BLOB,Logo_CONFIG:TEXT,"
                         "Note:TEXT");
    // A picture chosen with its own settings row, and a row after both.
    remove({"Logo", "Note", "Logo_CONFIG"}, 2);
    EXPECT_EQ(Columns(), "INDEX_:INTEGER,PRTMARK:TEXT,PRTINFO:TEXT,NAME:TEXT,Sign:BLOB");
    EXPECT_EQ(FieldRows(*d), (QStringList{"INDEX_:", "NAME:String", "Sign:Image", "PRTMARK:String", "PRTINFO:LString"}));
    EXPECT_EQ(Sql("SELECT NAME FROM Demo_tbl WHERE INDEX_ = 30;"), "name30");
}

TEST_F(ManageDB, ConnectBindsFieldsToChosenColumns) {
    auto d = OpenDialog();
    Input(*d, "FullName", 0, "");
    Boxes();
    auto choose = [&](int row, const QString& column) {
        d->m_binding_grid.SetCol(2), d->m_binding_grid.SetRow(row);
        const QStringList items = [&] {
            brelo::SS_CELLTYPE t;
            d->m_binding_grid.brelo::TSpread::GetCellType(2, row, &t);
            return t.Text.split(u'\t');
        }();
        d->m_binding_grid.SetComboCurSel(column.isEmpty() ? -1 : static_cast<int>(items.indexOf(column)));
    };
    // A picture field on a text column does not fit.
    choose(2, "FullName");
    d->OnConnect();
    EXPECT_TRUE(SaidOnly("M0038"));
    EXPECT_TRUE(d->widget() && d->Result() != brelo::IDOK);
    choose(2, "PHOTO");
    choose(1, "FullName");
    d->OnConnect();
    EXPECT_EQ(d->Result(), brelo::IDOK);
    EXPECT_EQ(g_BreloDB.m_tbl_fields, "FullName|PHOTO");
    EXPECT_EQ(QString(g_BreloDB.m_bindings[0].column_name), "FullName");
}

TEST_F(ManageDB, AnEmptyChoiceGivesTheFieldAColumnOfItsName) {
    auto d = OpenDialog();
    // Remove the NAME column, then connect NAME without a choice.
    SelectRows(*d, {RowOf(*d, "NAME")});
    dialogs_->AnswerMessageBox(brelo::IDOK, u"M0037");
    d->OnRemoveField();
    ASSERT_EQ(Columns().find("NAME:"), std::string::npos);
    EXPECT_EQ(d->m_binding_grid.GetCellText(2, 1), "");  // the binding shows no column now
    d->OnConnect();
    EXPECT_EQ(d->Result(), brelo::IDOK);
    EXPECT_NE(Columns().find("NAME:TEXT"), std::string::npos);
    EXPECT_EQ(g_BreloDB.m_tbl_fields, "NAME|PHOTO");
}

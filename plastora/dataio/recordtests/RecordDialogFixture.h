// The demo project of the card database views' tests (a NAME text and a
// PHOTO picture field on the virtual printer, 20 records) with the record
// dialogs' message keys shown as their ids.
#pragma once
#include <QCheckBox>
#include <QStringList>

#include "ViewFixture.h"
#include "framework/SpreadGrid.h"
#include "shell/SpreadList.h"

class RecordDialogTest : public ViewTest {
protected:
    static constexpr int kRecords = 20;
    void SetUp() override {
        Open(kRecords);
        for (const char* id : {"M0057", "M0058", "M0062", "M0063", "M0088", "M0089", "M0091"})
            g_BreloDB.m_msg_maps[0][id] = QString::fromLatin1(id);
    }
    // Adds text columns to the card table and reads its column list again.
    void AddColumns(const QStringList& names) {
        std::string sql;
        for (const QString& n : names) sql += "ALTER TABLE Demo_tbl ADD COLUMN " + n.toStdString() + " TEXT;";
        ASSERT_EQ(Sql(sql), "");
        ASSERT_EQ(g_BreloDB.SQLite_GetFieldListInTable(), 1);
        g_BreloDB.CloseDB();
    }
    static QString ColumnValue(const QString& name) {
        for (const auto& c : g_BreloDB.m_columns)
            if (QString(c.name) == name) return c.value.str();
        return QStringLiteral("<none>");
    }
    static bool IsPicture(SpreadList& grid, int row) {
        brelo::SS_CELLTYPE t;
        grid.brelo::TSpread::GetCellType(3, row, &t);
        return t.Type == brelo::SS_TYPE_PICTURE && t.Picture != nullptr;
    }
};

#include <gtest/gtest.h>

#include <QFile>

#include "dataio/BindingFiles.h"
#include "shell/SpreadList.h"
#include "testing/ScriptedDialogs.h"
#include "testing/TempDir.h"

using brelo::testing::TempDir;

namespace {

// A binding grid of `rows` rows with the given column-3 texts.
void Fill(SpreadList& g, const QStringList& col3) {
    g.SetMaxCols(5);
    g.SetMaxRows(static_cast<int>(col3.size()));
    for (int r = 1; r <= col3.size(); ++r) {
        g.SetRow(r);
        g.SetCol(3);
        g.SetText(col3[r - 1]);
    }
}

QByteArray Read(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

}  // namespace

TEST(BindingFiles, SaveWritesGoldenBytes) {
    TempDir d;
    const QString dir = QString::fromStdString(d.path());
    SpreadList g;
    Fill(g, {QStringLiteral("NAME"), QString(), QStringLiteral("  PHOTO "), QStringLiteral("   "),
             QStringLiteral("=CON(A,B)"), QStringLiteral("PRTMARK"), QStringLiteral("after")});
    auto& mgr = BindingMemCopyMgr::GetInstance();
    mgr.DataBindingExport(g, 0);
    ASSERT_TRUE(mgr.WriteBNDFile(dir, QStringLiteral("Cards"), &g, 0));
    // Stops at PRTMARK; empty rows (also blanks only: the export drops
    // trailing blanks) are "NULL", titles are trimmed.
    EXPECT_EQ(Read(dir + "/Cards.Excel.bnd"), QByteArray("\xEF\xBB\xBFNAME\r\nNULL\r\nPHOTO\r\nNULL\r\n=CON(A,B)\r\n"));
    // An entry of blanks only is written as an empty line.
    mgr.GetBindingData(1)->m_items = QStringList{QStringLiteral(" A "), QStringLiteral("  ")};
    ASSERT_TRUE(mgr.WriteBNDFile(dir, QStringLiteral("Cards"), nullptr, 1));
    EXPECT_EQ(Read(dir + "/Cards.DB.bnd"), QByteArray("\xEF\xBB\xBF" "A\r\n\r\n"));
    // Nothing to save: only the byte-order mark.
    mgr.GetBindingData(2)->m_items.clear();
    ASSERT_TRUE(mgr.WriteBNDFile(dir, QStringLiteral("Cards"), nullptr, 2));
    EXPECT_EQ(Read(dir + "/Cards.Text.bnd"), QByteArray("\xEF\xBB\xBF"));
    EXPECT_EQ(mgr.GetBindingData(3), nullptr);
    EXPECT_EQ(mgr.GetBindingData(-1), nullptr);
    EXPECT_FALSE(mgr.WriteBNDFile(dir, QStringLiteral("Cards"), nullptr, 3));
    EXPECT_FALSE(mgr.WriteBNDFile(dir + "/missing/folder", QStringLiteral("Cards"), nullptr, 0));
}

TEST(BindingFiles, LoadTransfersIntoTheGrid) {
    TempDir d;
    const QString dir = QString::fromStdString(d.path());
    const std::string longTitle(1000, 'T');
    const std::string longer(5000, 'L');
    d.Write("P.Excel.bnd", "\xEF\xBB\xBF" "A  \r\nNULL\r\n\r\n=CON(X,Y)\r\n" + longTitle + "\r\n");
    d.Write("P.Text.bnd", "\xEF\xBB\xBF" + longer + "\r\nB");
    d.Write("P.DB.bnd", "\xEF\xBB\xBF" "A\r\n");
    auto& mgr = BindingMemCopyMgr::GetInstance();
    struct Case {
        int index;
        int rows;
        QStringList before;
        QStringList col3;
        QStringList col5;
    } cases[] = {
        // Excel: NULL keeps the row, an empty line clears it, =CON fills
        // column 3 only, a long line arrives whole, missing lines clear.
        {0, 7, {"x", "keep", "gone", "", "", "old", "old"},
         {"A", "keep", "", "=CON(X,Y)", QString::fromStdString(longTitle), "", ""},
         {"A", "", "", "", QString::fromStdString(longTitle), "", ""}},
        // Extra lines beyond the grid are ignored.
        {0, 2, {"x", "y"}, {"A", "y"}, {"A", ""}},
        // Database list: never the drop-down column.
        {1, 2, {"", "old"}, {"A", ""}, {"", ""}},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(mgr.ReadBNDFile(dir, QStringLiteral("P"), nullptr, c.index));
        SpreadList g;
        Fill(g, c.before);
        mgr.DataBindingImport(g, c.index);
        for (int r = 1; r <= c.rows; ++r) {
            EXPECT_EQ(g.GetCellText(3, r), c.col3[r - 1]) << c.index << " row " << r;
            EXPECT_EQ(g.GetCellText(5, r), c.col5[r - 1]) << c.index << " row " << r;
        }
    }
    // Lines of any length are read whole; the last needs no line break.
    ASSERT_TRUE(mgr.ReadBNDFile(dir, QStringLiteral("P"), nullptr, 2));
    EXPECT_EQ(mgr.GetBindingData(2)->m_items, (QStringList{QString::fromStdString(longer), QStringLiteral("B")}));
    // A missing file reads as false with an empty list; applying it says M0010.
    EXPECT_FALSE(mgr.ReadBNDFile(dir, QStringLiteral("none"), nullptr, 0));
    EXPECT_TRUE(mgr.GetBindingData(0)->m_items.isEmpty());
    brelo::testing::ScriptedDialogs dialogs;
    dialogs.AnswerMessageBox(1);
    SpreadList g;
    Fill(g, {QStringLiteral("stays")});
    mgr.DataBindingImport(g, 0);
    EXPECT_EQ(dialogs.MessageBoxes().size(), 1u);
    EXPECT_EQ(g.GetCellText(3, 1), QStringLiteral("stays"));
}

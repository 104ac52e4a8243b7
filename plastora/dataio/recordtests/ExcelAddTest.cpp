// The Add Card dialog's Excel add from workbooks made by openpyxl (.xlsx)
// and xlwt (.xls), with the binding file written in the system code page.
#include <QCryptographicHash>
#include <QFile>
#include <QProcess>

#include "RecordDialogFixture.h"
#include "dataio/AddCardDlg.h"
#include "platform/CodePage.h"

namespace {

class ExcelAdd : public RecordDialogTest {
protected:
    void SetUp() override {
        RecordDialogTest::SetUp();
        // C4 a name, C5 "(null)", C6 a picture path, C7 "(null)", C8 a number.
        const std::string pic = RedPng().toStdString();
        const std::string rows = "[('C', 4, 'Zoë Ünal'), ('C', 5, '(null)'), ('C', 6, '" + pic +
                                 "'), ('C', 7, '(null)'), ('C', 8, 42)]";
        xlsx_ = dir_.path() + "/cards.xlsx";
        xls_ = dir_.path() + "/cards.xls";
        Python("import sys, openpyxl\n"
               "wb = openpyxl.Workbook(); ws = wb.active\n"
               "ws.title = 'Front'\n"
               "for col, row, v in " + rows + ":\n"
               "    ws['%s%d' % (col, row)] = v\n"
               "wb.create_sheet('Other')['C4'] = 'wrong sheet'\n"
               "wb.save(sys.argv[1])\n", xlsx_);
        Python("import sys, xlwt\n"
               "wb = xlwt.Workbook(); ws = wb.add_sheet('Front')\n"
               "for col, row, v in " + rows + ":\n"
               "    ws.write(row - 1, ord(col) - ord('A'), v)\n"
               "wb.add_sheet('Other').write(3, 2, 'wrong sheet')\n"
               "wb.save(sys.argv[1])\n", xls_);
    }
    void Python(const std::string& script, const std::string& out) {
        QProcess p;
        p.start(QStringLiteral(BRELO_PYTHON3), {QStringLiteral("-c"), QString::fromStdString(script),
                                                 QString::fromStdString(out)});
        ASSERT_TRUE(p.waitForFinished(60000));
        ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    }
    // The binding file, in the system code page.
    void WriteBinding(const QString& text) {
        QFile f(QString::fromStdString(dir_.path()) + "/Demo_Excel_add.bnd");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray::fromStdString(brelo::U16ToAnsi(text.toStdU16String())));
    }
    std::string xlsx_, xls_;
};

}  // namespace

TEST_F(ExcelAdd, CellsFillTheirRowsFromBothKindsOfWorkbook) {
    const QByteArray before = QCryptographicHash::hash(
        [&] { QFile f(RedPng()); f.open(QIODevice::ReadOnly); return f.readAll(); }(), QCryptographicHash::Md5);
    struct Case {
        const char* binding;
        const char* name;   // the NAME row's value afterwards
        bool picture;       // the PHOTO row shows a picture
    };
    const Case cases[] = {
        {"34, NAME, Größe\r\n36, PHOTO\r\n", "Zoë Ünal", true},
        {"35,NAME\r\n37,PHOTO\r\n", "", false},                  // "(null)" empties text and picture
        {"38 , NAME\r\n", "42", false},
        {"B3, NAME\r\n34, NAME\r\n36, PHOTO\r\n", "", false},    // a letter stops the list
        {"36, PHOTO\r\n\r\n34, NAME\r\n", "", true},             // so does an empty line
        {"3, NAME\r\n", "", false},                              // no row number
    };
    for (const std::string& book : {xlsx_, xls_}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(book + " / " + c.binding);
            WriteBinding(QString::fromUtf8(c.binding));
            auto d = std::make_unique<CAddCardDlg>(hooks_);
            ASSERT_TRUE(d->Create());
            d->m_grid.brelo::TSpread::SetText(3, 1, QStringLiteral("typed before"));
            dialogs_->AnswerFileDialog({QString::fromStdString(book)});
            d->OnBnClickedBtnAddcardExcelAdd();
            EXPECT_TRUE(Boxes().empty());
            const QString value = d->m_grid.GetCellText(3, 1);
            EXPECT_EQ(value, QString::fromUtf8(c.name));
            EXPECT_EQ(IsPicture(d->m_grid, 2), c.picture);
            EXPECT_EQ(ColumnValue("PHOTO").isEmpty(), !c.picture);
            if (c.picture) {
                EXPECT_NE(ColumnValue("PHOTO"), RedPng());  // the resized copy, not the file
            }
        }
    }
    QFile f(RedPng());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QCryptographicHash::hash(f.readAll(), QCryptographicHash::Md5), before);
}

TEST_F(ExcelAdd, WithoutTheBindingFileTheGridIsRebuiltAndToldSo) {
    auto d = std::make_unique<CAddCardDlg>(hooks_);
    ASSERT_TRUE(d->Create());
    d->m_grid.brelo::TSpread::SetText(3, 1, QStringLiteral("typed before"));
    d->OnBnClickedBtnAddcardExcelAdd();
    EXPECT_TRUE(SaidOnly("M0089"));
    EXPECT_EQ(d->m_grid.GetCellText(3, 1), "");
    EXPECT_EQ(dialogs_->PendingAnswers(), 0);

    // A workbook that cannot be read leaves the rebuilt grid empty.
    WriteBinding(QStringLiteral("34, NAME\r\n"));
    const std::string bad = dir_.Write("bad.xlsx", "not a workbook");
    dialogs_->AnswerFileDialog({QString::fromStdString(bad)});
    d->OnBnClickedBtnAddcardExcelAdd();
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(d->m_grid.GetCellText(3, 1), "");
}

// The sequence, password, Input Data and picture step dialogs, driven
// through their controls.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "Helpers.h"
#include "model/UnitConverter.h"
#include "properties/ImageControlSetupDlg.h"
#include "properties/InputValueDlg.h"
#include "properties/SeqDlg.h"
#include "properties/SetPwdDlg.h"
#include "shell/SpinEdit.h"
#include "core/TraceLog.h"
#include "testing/ScriptedDialogs.h"
#include "testing/TempDir.h"

using brelo::testing::ScriptedDialogs;

namespace {

// One filling of the dialog and its outcome. Exactly one of formula and error is set, and the loop
// below takes its branch by formula.
struct SeqCase {
    const char* prefix;
    const char* suffix;
    const char* size;
    // Chooses the padding: size 3 after prefix A gives A%03d with zeros and A%3d with spaces.
    bool zero;
    const char* start;
    const char* end;
    // The sign must fit the direction from start to end. A step of 0 counts as 1.
    const char* step;
    const char* formula;  // expected formula, or null when refused
    const char* error;    // the box's text when refused
};

TEST(SeqDlg, BuildsOnlyFormulasTheReaderTakes) {
    // The box texts expected in the table, such as R2360, rest on these tags, so a case with
    // another refusal needs its number tagged here too.
    for (int code : {2266, 2360, 2366, 2367}) TagResText(code);
    TagMsgText("M0014");
    // A size that is empty, 0 or 1 gives a plain %d whatever the padding. Counting down from 10 to
    // 1 works with step -3 but is refused with step 1, and 1 to 10 is refused with -1. Equal ends
    // are refused either way, with the text that belongs to the step's sign. A percent sign or a
    // quote in the fixed text, or a size of 120, would spoil the formula and gets M0014. An empty
    // end has its own text, and 1a, a lone minus and +1 do not count as numbers.
    const SeqCase cases[] = {
        {"A", "", "3", true, "1", "10", "3", "=SEQ(\"A%03d\", 1, 10, 3)", nullptr},
        {"A", "", "3", false, "1", "10", "3", "=SEQ(\"A%3d\", 1, 10, 3)", nullptr},
        {"A", "", "1", true, "1", "10", "3", "=SEQ(\"A%d\", 1, 10, 3)", nullptr},
        {"A", "", "1", false, "1", "10", "3", "=SEQ(\"A%d\", 1, 10, 3)", nullptr},
        {"No.", "-X", "", true, "1", "10", "1", "=SEQ(\"No.%d-X\", 1, 10, 1)", nullptr},
        {"", "", "0", false, "1", "10", "1", "=SEQ(\"%d\", 1, 10, 1)", nullptr},
        {"", "", "2", true, "1", "10", "0", "=SEQ(\"%02d\", 1, 10, 1)", nullptr},
        {"", "", "4", true, "10", "1", "-3", "=SEQ(\"%04d\", 10, 1, -3)", nullptr},
        {"", "", "1", true, "10", "1", "1", nullptr, "R2360"},
        {"", "", "1", true, "1", "10", "-1", nullptr, "R2266"},
        {"", "", "1", true, "5", "5", "1", nullptr, "R2360"},
        {"", "", "1", true, "5", "5", "-2", nullptr, "R2266"},
        {"A%", "", "1", true, "1", "10", "1", nullptr, "M0014!"},
        {"", "\"", "1", true, "1", "10", "1", nullptr, "M0014!"},
        {"", "", "120", true, "1", "10", "1", nullptr, "M0014!"},
        {"", "", "1", true, "1", "", "1", nullptr, "R2366"},
        {"", "", "1", true, "1", "1a", "1", nullptr, "R2367"},
        {"", "", "1", true, "-", "10", "1", nullptr, "R2367"},
        {"", "", "1", true, "+1", "10", "1", nullptr, "R2367"},
    };
    for (const SeqCase& c : cases) {
        SCOPED_TRACE(std::string(c.prefix) + "|" + c.size + "|" + c.start + "," + c.end + "," + c.step);
        ScriptedDialogs sd;
        // The answer is queued before the dialog can raise its box. An accepted case queues none,
        // so a box there is counted as unexpected at the end of the loop body.
        if (c.error) sd.AnswerMessageBox(brelo::IDOK, QString::fromUtf8(c.error).toStdU16String());
        // A marker value: a refused case must leave it as it is.
        g_BreloDB.m_seq_format = QStringLiteral("before");
        CSEQDlg d;
        ASSERT_TRUE(d.Create());
        // A new dialog starts with zero padding and step 1; this is read before the case fills the
        // controls.
        EXPECT_EQ(d.IsDlgButtonChecked(CSEQDlg::IDC_ADD_ZERO), brelo::BST_CHECKED);
        EXPECT_EQ(d.GetDlgItemText(CSEQDlg::IDC_STEP), QStringLiteral("1"));
        d.SetDlgItemText(CSEQDlg::IDC_PREFIX, QString::fromUtf8(c.prefix));
        d.SetDlgItemText(CSEQDlg::IDC_SUFFIX, QString::fromUtf8(c.suffix));
        d.SetDlgItemText(CSEQDlg::IDC_FORMAT_SIZE, QString::fromUtf8(c.size));
        // The two ids bound the radio group, and the third is the button that ends up checked.
        d.CheckRadioButton(CSEQDlg::IDC_ADD_SPACES, CSEQDlg::IDC_ADD_ZERO,
                           c.zero ? CSEQDlg::IDC_ADD_ZERO : CSEQDlg::IDC_ADD_SPACES);
        d.SetDlgItemText(CSEQDlg::IDC_START, QString::fromUtf8(c.start));
        d.SetDlgItemText(CSEQDlg::IDC_END, QString::fromUtf8(c.end));
        d.SetDlgItemText(CSEQDlg::IDC_STEP, QString::fromUtf8(c.step));
        // The message carries the control id and the click code together, so the dialog's own
        // command handling runs as for a click.
        d.SendMessage(brelo::WM_COMMAND, brelo::MakeWParam(CSEQDlg::IDC_SEQ_OK, brelo::BN_CLICKED));
        if (c.formula) {
            EXPECT_EQ(d.Result(), brelo::IDOK);
            const QString formula = g_BreloDB.m_seq_format;
            EXPECT_EQ(formula, QString::fromUtf8(c.formula));
            // The formula goes back through the parser, so the dialog can't write something the
            // reader would reject.
            EXPECT_TRUE(g_BreloDB.ParseSEQ(formula)) << formula.toStdString();
            // The corrected step also shows in the edit, not just in the formula.
            if (std::string(c.step) == "0") {
                EXPECT_EQ(d.GetDlgItemText(CSEQDlg::IDC_STEP), QStringLiteral("1"));
            }
        } else {
            // A refusal keeps the dialog open for another try, stores nothing and shows a single
            // box.
            EXPECT_TRUE(d.widget()->isVisible());
            EXPECT_EQ(g_BreloDB.m_seq_format, QStringLiteral("before"));
            EXPECT_EQ(sd.MessageBoxes().size(), 1u);
        }
        EXPECT_EQ(sd.UnexpectedCount(), 0);
    }
}

TEST(SeqDlg, EnterRunsTheOkStepAndCancelStoresNothing) {
    TagResText(2366);
    ScriptedDialogs sd;
    sd.AnswerMessageBox(brelo::IDOK, u"R2366");
    g_BreloDB.m_seq_format = QStringLiteral("before");
    CSEQDlg d;
    ASSERT_TRUE(d.Create());
    d.SetDlgItemText(CSEQDlg::IDC_START, QStringLiteral("1"));
    // Start is filled and End is empty, so the R2366 box proves that Enter in an edit reached the
    // OK step instead of closing the dialog.
    QTest::keyClick(d.Item<QLineEdit>(CSEQDlg::IDC_END), Qt::Key_Return);
    EXPECT_TRUE(d.widget()->isVisible());
    EXPECT_EQ(sd.MessageBoxes().size(), 1u);
    // Cancel runs no checks: the empty End raises no second box.
    d.SendMessage(brelo::WM_COMMAND, brelo::MakeWParam(CSEQDlg::IDC_SEQ_CANCEL, brelo::BN_CLICKED));
    EXPECT_EQ(d.Result(), brelo::IDCANCEL);
    EXPECT_EQ(g_BreloDB.m_seq_format, QStringLiteral("before"));
}

std::string ReadAll(const std::filesystem::path& p) {
    // Binary mode keeps the bytes as they are, zero bytes of UTF-16 text included, which the
    // search for the secret depends on.
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
}

// Reads [DB] PWD of a UTF-16 project file with Python's own decoder.
std::string PwdByPython(const std::string& path) {
    // A separate reader shows that the file is valid UTF-16 and a valid ini file for others too,
    // not just for the code that wrote it. The path goes in as an argument, so it needs no quoting
    // inside the script.
    QProcess py;
    py.start(QStringLiteral("/usr/bin/python3"),
             {QStringLiteral("-c"),
              QStringLiteral("import sys,configparser\n"
                             "c=configparser.ConfigParser()\n"
                             "c.read_string(open(sys.argv[1],'rb').read().decode('utf-16'))\n"
                             "print(c['DB']['PWD'])"),
              QString::fromStdString(path)});
    // Also taken when Python can't be started. The text equals neither TRUE nor FALSE, so the
    // comparing test fails with a readable reason.
    if (!py.waitForFinished(60000)) return "<timeout>";
    return py.readAllStandardOutput().trimmed().toStdString();
}

TEST(SetPwdDlg, SetsChangesAndRemovesThePasswordWithoutStoringIt) {
    // The trace folder lies under this root, apart from the project folder; both are searched for
    // the secret further down.
    brelo::testing::ScopedBreloRoot root;
    brelo::testing::TempDir project;
    g_BreloDB.m_cbp_path = QString::fromStdString(project.File("card.cbp"));
    // The project is saved without a password first, so the first run below can leave the old
    // password empty.
    g_BreloDB.m_password.Clear();
    ASSERT_TRUE(g_BreloDB.SaveCBP());
    TagMsgText("M0020");
    TagMsgText("M0076");
    // Tracing is switched on so that the search has a log to look through, and the former setting
    // is put back at the end.
    const bool tracing = g_bTraceLog;
    g_bTraceLog = true;
    const QString secret = QStringLiteral("Kx7-quartz-Lm2");

    // Fills the three edits and presses OK. The caller owns the dialog and passes it in, so it can
    // still look at the result and the edits afterwards.
    auto run = [](const QString& oldPwd, const QString& newPwd, const QString& verify, CSetPwdDlg& d) {
        EXPECT_TRUE(d.Create());
        d.SetDlgItemText(CSetPwdDlg::IDC_OLD_PWD, oldPwd);
        d.SetDlgItemText(CSetPwdDlg::IDC_NEW_PWD, newPwd);
        d.SetDlgItemText(CSetPwdDlg::IDC_VERIFY_PWD, verify);
        d.SendMessage(brelo::WM_COMMAND, brelo::MakeWParam(CSetPwdDlg::IDC_PWD_OK, brelo::BN_CLICKED));
    };
    {
        ScriptedDialogs sd;
        CSetPwdDlg d;
        run(QString(), secret, secret, d);
        EXPECT_EQ(d.Result(), brelo::IDOK);
        EXPECT_EQ(g_BreloDB.m_pwd_flag, 1);
        // The project file records just that a password is set, as TRUE or FALSE.
        EXPECT_EQ(PwdByPython(project.File("card.cbp")), "TRUE");
        KeepScreenshot(d.widget(), "set_password");
    }
    {
        // A wrong old password empties all three edits.
        ScriptedDialogs sd;
        sd.AnswerMessageBox(brelo::IDOK, u"M0020!");
        CSetPwdDlg d;
        run(QStringLiteral("wrong"), QStringLiteral("x"), QStringLiteral("x"), d);
        // The dialog stays open, and the second attempt below goes on in the same one.
        EXPECT_TRUE(d.widget()->isVisible());
        for (int id : {CSetPwdDlg::IDC_OLD_PWD, CSetPwdDlg::IDC_NEW_PWD, CSetPwdDlg::IDC_VERIFY_PWD})
            EXPECT_TRUE(d.GetDlgItemText(id).isEmpty());
        EXPECT_EQ(d.Item<QLineEdit>(CSetPwdDlg::IDC_NEW_PWD)->echoMode(), QLineEdit::Password);
        // New and verify that differ: only Verify is emptied.
        sd.AnswerMessageBox(brelo::IDOK, u"M0076!");
        // The old password is right this time, so the check gets as far as comparing the two new
        // ones.
        d.SetDlgItemText(CSetPwdDlg::IDC_OLD_PWD, secret);
        d.SetDlgItemText(CSetPwdDlg::IDC_NEW_PWD, QStringLiteral("a"));
        d.SetDlgItemText(CSetPwdDlg::IDC_VERIFY_PWD, QStringLiteral("b"));
        d.SendMessage(brelo::WM_COMMAND, brelo::MakeWParam(CSetPwdDlg::IDC_PWD_OK, brelo::BN_CLICKED));
        EXPECT_TRUE(d.widget()->isVisible());
        EXPECT_EQ(d.GetDlgItemText(CSetPwdDlg::IDC_NEW_PWD), QStringLiteral("a"));
        EXPECT_TRUE(d.GetDlgItemText(CSetPwdDlg::IDC_VERIFY_PWD).isEmpty());
        // Neither failed attempt has changed the password in force.
        EXPECT_EQ(g_BreloDB.m_password.str(), secret);
    }
    // The secret is in no file of the project or of the trace folder, in
    // either encoding.
    const std::string utf8 = secret.toStdString();
    const std::u16string u16 = secret.toStdU16String();
    // The same characters as raw two-byte units in the machine's byte order, so the search finds
    // them in UTF-16 files.
    const std::string utf16(reinterpret_cast<const char*>(u16.data()), u16.size() * 2);
    bool traced = false;
    // This search runs while the password is still set; the block after it removes the password.
    for (const std::string& dir : {project.path(), root.path()}) {
        for (const auto& e : std::filesystem::recursive_directory_iterator(dir)) {
            if (!e.is_regular_file()) continue;
            const std::string bytes = ReadAll(e.path());
            // The class name as UTF-16 bytes: 10 letters of 2 bytes each make 20. The length is
            // spelled out because the string would otherwise end at the first zero byte, after the
            // C.
            traced = traced || bytes.find(std::string("C\0S\0e\0t\0P\0w\0d\0D\0l\0g\0", 20)) != std::string::npos;
            EXPECT_EQ(bytes.find(utf8), std::string::npos) << e.path();
            EXPECT_EQ(bytes.find(utf16), std::string::npos) << e.path();
        }
    }
    // Without this, an empty trace folder would pass the search without proving anything.
    EXPECT_TRUE(traced) << "the trace log was written";
    {
        ScriptedDialogs sd;
        CSetPwdDlg d;
        // The right old password with an empty new one removes the password.
        run(secret, QString(), QString(), d);
        EXPECT_EQ(d.Result(), brelo::IDOK);
        EXPECT_EQ(g_BreloDB.m_pwd_flag, 0);
        EXPECT_TRUE(g_BreloDB.m_password.IsEmpty());
        EXPECT_EQ(PwdByPython(project.File("card.cbp")), "FALSE");
    }
    // The flag and the project path are process-wide, so they are reset for the tests that follow.
    g_bTraceLog = tracing;
    g_BreloDB.m_cbp_path.Clear();
}

TEST(InputValueDlg, ShowsTheZipOnlyWhenAskedAndLimitsIt) {
    // The first round hides the zip edit and its label and leaves by Cancel; the second shows
    // both, types into them and leaves by OK.
    for (bool zip : {false, true}) {
        CInputValueDlg d;
        d.m_strText = QStringLiteral("Hello");
        d.m_strZip = QStringLiteral("123456789");
        d.m_bShowZip = zip;
        ASSERT_TRUE(d.Create());
        EXPECT_EQ(d.GetDlgItemText(CInputValueDlg::IDC_INPUT_TEXT), QStringLiteral("Hello"));
        auto* zipEdit = d.Item<QLineEdit>(CInputValueDlg::IDC_INPUT_ZIP);
        EXPECT_EQ(zipEdit->isVisible(), zip);
        EXPECT_EQ(d.GetDlgItem(CInputValueDlg::IDC_ZIP_LABEL)->isVisible(), zip);
        if (!zip) {
            d.SendMessage(brelo::WM_COMMAND, brelo::MakeWParam(brelo::IDCANCEL, brelo::BN_CLICKED));
            EXPECT_EQ(d.Result(), brelo::IDCANCEL);
            continue;
        }
        zipEdit->setFocus();
        // The caret goes to the end without selecting, so the typed keys are appended to the text
        // and don't replace it.
        zipEdit->end(false);
        QTest::keyClicks(zipEdit, QStringLiteral("ABCDEFGH"));
        // 9 digits and 8 letters would make 17 characters; the edit takes 15, so G and H are
        // dropped.
        EXPECT_EQ(zipEdit->text(), QStringLiteral("123456789ABCDEF"));
        d.SetDlgItemText(CInputValueDlg::IDC_INPUT_TEXT, QStringLiteral("World"));
        KeepScreenshot(d.widget(), "input_data");
        d.SendMessage(brelo::WM_COMMAND, brelo::MakeWParam(CInputValueDlg::IDC_INPUT_OK, brelo::BN_CLICKED));
        EXPECT_EQ(d.Result(), brelo::IDOK);
        // OK copies the edits back into the members that filled them before Create.
        EXPECT_EQ(d.m_strText, QStringLiteral("World"));
        EXPECT_EQ(d.m_strZip, QStringLiteral("123456789ABCDEF"));
    }
}

TEST(ImageControlSetupDlg, MoveStepsInMillimetresAndDetailUntouched) {
    // The move steps are held in dots and shown in millimetres, so a resolution must be set before
    // the dialog is created.
    UnitConverter::SetResolution(300, 300);
    {
        CImageControlSetupDlg d;
        // Entry 0 is changed by no control here and must come back as it was; entries 1 and 2
        // belong to the NORMAL and GRAND edits.
        d.m_nScale[0] = 3;
        d.m_nScale[1] = 12;
        d.m_nMove[0] = 2;
        d.m_nMove[1] = 8;
        d.m_nMove[2] = 32;
        ASSERT_TRUE(d.Create());
        // 8 dots at 300 dpi are 8 x 2540 / 300 = 67.7 hundredths of a millimetre, rounded to 68
        // and shown as 0.68 mm.
        EXPECT_EQ(d.Edit(CImageControlSetupDlg::IDC_MOVE_NORMAL)->text(), QStringLiteral("0.68 mm"));
        EXPECT_EQ(d.Edit(CImageControlSetupDlg::IDC_SCALE_NORMAL)->text(), QStringLiteral("12 %"));
        KeepScreenshot(d.widget(), "image_control_setup");
        // Numbers typed without their unit are taken as percent and millimetres.
        d.Edit(CImageControlSetupDlg::IDC_SCALE_GRAND)->setText(QStringLiteral("75"));
        d.Edit(CImageControlSetupDlg::IDC_MOVE_GRAND)->setText(QStringLiteral("1.69"));
        d.SendMessage(brelo::WM_COMMAND, brelo::MakeWParam(brelo::IDOK, brelo::BN_CLICKED));
        EXPECT_EQ(d.Result(), brelo::IDOK);
        EXPECT_EQ(d.m_nScale[0], 3);
        EXPECT_EQ(d.m_nMove[0], 2);
        EXPECT_EQ(d.m_nScale[1], 12);
        // The edit still shows the rounded 0.68 mm, and an untouched value must not drift when it
        // is converted back.
        EXPECT_EQ(d.m_nMove[1], 8);  // 68 x 300 / 2540 = 8.03
        EXPECT_EQ(d.m_nScale[2], 75);
        // The result is rounded, not cut off, which would give 19.
        EXPECT_EQ(d.m_nMove[2], 20);  // 169 x 300 / 2540 = 19.96
    }
    {
        CImageControlSetupDlg d;
        ASSERT_TRUE(d.Create());
        d.Edit(CImageControlSetupDlg::IDC_SCALE_NORMAL)->setText(QStringLiteral("99"));
        d.SendMessage(brelo::WM_COMMAND, brelo::MakeWParam(brelo::IDCANCEL, brelo::BN_CLICKED));
        EXPECT_EQ(d.Result(), brelo::IDCANCEL);
        // A new dialog starts from 10 % and 8 dots, and Cancel drops the 99 typed above.
        EXPECT_EQ(d.m_nScale[1], 10);
        EXPECT_EQ(d.m_nMove[1], 8);
    }
    // 600 dpi: 8 dots are 0.34 mm and read back as 8.
    UnitConverter::SetResolution(600, 600);
    // 8 x 2540 / 600 = 33.9 rounds to 34, and 34 x 600 / 2540 = 8.03 rounds back to 8.
    EXPECT_EQ(UnitConverter::PixelToHiMetric(8, 0), 34);
    EXPECT_EQ(UnitConverter::HiMetricToPixel(34, 0), 8);
    UnitConverter::SetResolution(0, 0);
}

}  // namespace

// The chip and contactless encoding set-up dialogs against plug-in settings
// files written here as plain text; what they store is read back with a
// reader of this test, not the program's profile layer.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QStringList>

#include "database/CBreloDB.h"
#include "issuing/EncodingSetupDlg.h"
#include "issuing/tests/IssuingSupport.h"
#include "testing/ScriptedDialogs.h"
#include "testing/TempDir.h"

namespace {

using brelo::testing::ScriptedDialogs;
using brelo::testing::TempDir;

// Value of key in section of an INI file (UTF-16LE with mark or UTF-8),
// found by a plain scan of its lines; empty when missing.
QString PlainIni(const std::string& path, const QString& section, const QString& key) {
    QFile f(QString::fromStdString(path));
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray raw = f.readAll();
    // A file that starts with the bytes FF FE is read as 16-bit units after that mark; halving the
    // remaining size counts units instead of bytes and drops an odd last byte. Anything else is
    // taken as UTF-8.
    const QString text = raw.startsWith("\xFF\xFE")
                             ? QString::fromUtf16(reinterpret_cast<const char16_t*>(raw.constData() + 2),
                                                  (raw.size() - 2) / 2)
                             : QString::fromUtf8(raw);
    bool in = false;
    for (QString line : text.split(u'\n')) {
        // The text is split at the line feed alone, so trimming is what removes a carriage return;
        // with one left on, a heading would not match its section.
        line = line.trimmed();
        if (line.startsWith(u'[')) {
            in = line.compare(u'[' + section + u']', Qt::CaseInsensitive) == 0;
            continue;
        }
        // Only the first "=" divides key from value, so a value may hold more of them. The key
        // ignores case, while the value comes back with its case unchanged.
        if (in && line.section(u'=', 0, 0).trimmed().compare(key, Qt::CaseInsensitive) == 0)
            return line.section(u'=', 1);
    }
    // A file that cannot be opened, a missing key and a key with no value all give the same empty
    // text.
    return {};
}

// The dialogs are given no arguments and find their input in the global g_BreloDB, so a Fixture is
// built before the dialog. It clears the setup flags, lists and bindings, since entries left by
// one test would otherwise reach the next.
struct Fixture {
    TempDir dir;
    std::string ini, cbp;

    // Project fields (kind 11 is a picture field) and a plug-in settings file.
    Fixture(const std::string& settings, std::initializer_list<std::pair<const char*, int>> fields) {
        issuingtest::KeyTexts({"M0092", "M0093", "M0094", "M0095"});
        ini = dir.Write("Plugin/Test.ini", settings);
        // Only the path is made here, not the file, so a card.cbp found on disk later means that a
        // dialog has saved.
        cbp = dir.File("card.cbp");
        g_BreloDB.m_cbp_path = QString::fromStdString(cbp);
        g_BreloDB.m_ic_ini_path = QString::fromStdString(ini);
        g_BreloDB.m_rf_ini_path = QString::fromStdString(ini);
        g_BreloDB.m_ic_setup = g_BreloDB.m_rf_setup = 0;
        g_BreloDB.m_ic_fields.clear(), g_BreloDB.m_ic_outputs.clear();
        g_BreloDB.m_rf_fields.clear(), g_BreloDB.m_rf_outputs.clear();
        g_BreloDB.m_binding_len = 0;
        for (const auto& [name, kind] : fields) {
            BindingEntry& b = g_BreloDB.m_bindings[static_cast<std::size_t>(g_BreloDB.m_binding_len++)];
            b = BindingEntry{};
            b.kind = kind;
            b.field_name = QString::fromLatin1(name);
        }
    }
};

// Sets one cell in the row whose first column holds name; a name not in the grid changes nothing.
// Rows and columns count from 1: column 1 is the name, 2 the type, 3 the input box and 4 the
// output box. GetCellText takes the column first, and SetText writes to the cell chosen by SetRow
// and SetCol.
void Tick(CEncodingSetupDlg& d, const QString& name, int col, const QString& value) {
    for (int r = 1; r <= d.m_grid.GetMaxRows(); ++r)
        if (d.m_grid.GetCellText(1, r) == name) d.m_grid.SetRow(r), d.m_grid.SetCol(col), d.m_grid.SetText(value);
}

const char* kTwoFields =
    "[Field1]\r\nField=NAME\r\nI/O=Input\r\n[Field2]\r\nField=UID\r\nI/O=Output\r\n[Option]\r\nPowerSkip=true\r\n";

TEST(EncodingSetup, GridSkipsPicturesAndOkStoresListsAndSettings) {
    Fixture f(kTwoFields, {{"NAME", 10}, {"PHOTO", 11}, {"UID", 10}, {"NO", 10}});
    CContactlessCardDlg d;
    ASSERT_TRUE(d.Create());
    ASSERT_EQ(d.m_grid.GetMaxRows(), 3);
    // Four bindings give three rows: with PHOTO left out, UID moves up from the third place to the
    // second.
    EXPECT_EQ(d.m_grid.GetCellText(1, 2), QStringLiteral("UID"));  // no picture field
    EXPECT_EQ(d.IsDlgButtonChecked(1710), brelo::BST_CHECKED);
    EXPECT_EQ(g_BreloDB.m_rf_power_skip, 1);

    d.CheckDlgButton(1663, brelo::BST_CHECKED);
    d.CheckDlgButton(1710, brelo::BST_UNCHECKED);
    Tick(d, "NAME", 3, "1");
    Tick(d, "UID", 2, "Integer");
    Tick(d, "UID", 3, "1");  // input and output at once: in both lists
    Tick(d, "UID", 4, "1");
    d.OnOKButton();
    EXPECT_EQ(d.Result(), brelo::IDOK);
    // Entries follow the project's field order and are joined with "#". NAME has the type String
    // without the test choosing one, and NO, with neither box ticked, is in neither list.
    EXPECT_EQ(g_BreloDB.m_rf_fields, QStringLiteral("NAME|String|100#UID|Integer|100"));
    EXPECT_EQ(g_BreloDB.m_rf_outputs, QStringLiteral("UID|Integer|100"));
    EXPECT_EQ(g_BreloDB.m_rf_setup, 1);
    EXPECT_EQ(g_BreloDB.m_rf_power_skip, 0);
    EXPECT_EQ(PlainIni(f.cbp, "RFEncoding", "Fields"), QStringLiteral("NAME|String|100#UID|Integer|100"));
    EXPECT_EQ(PlainIni(f.cbp, "RFEncoding", "Outputs"), QStringLiteral("UID|Integer|100"));
    EXPECT_EQ(PlainIni(f.cbp, "RFEncoding", "Setup"), QStringLiteral("TRUE"));
    EXPECT_EQ(PlainIni(f.ini, "Option", "PowerSkip"), QStringLiteral("false"));
    EXPECT_EQ(PlainIni(f.ini, "Field2", "Type"), QStringLiteral("Integer"));
    EXPECT_EQ(PlainIni(f.ini, "Field1", "Type"), QString());  // an input gets no type

    // Opened again: every listed field ticked with its stored type.
    CContactlessCardDlg again;
    ASSERT_TRUE(again.Create());
    EXPECT_EQ(again.m_grid.GetCellText(3, 1), QStringLiteral("1"));
    EXPECT_EQ(again.m_grid.GetCellText(2, 2), QStringLiteral("Integer"));
    EXPECT_EQ(again.m_grid.GetCellText(4, 2), QStringLiteral("1"));
    EXPECT_EQ(again.m_grid.GetCellText(4, 1), QStringLiteral("0"));
    EXPECT_EQ(again.IsDlgButtonChecked(1663), brelo::BST_CHECKED);
}

TEST(EncodingSetup, UntickedPluginClearsListsWithoutSaving) {
    Fixture f(kTwoFields, {{"NAME", 10}});
    // Setup is on and NAME is in both lists, so the tick checked after Create shows that there was
    // something to clear.
    g_BreloDB.m_ic_setup = 1;
    g_BreloDB.m_ic_fields = QStringLiteral("NAME|String|100");
    g_BreloDB.m_ic_outputs = QStringLiteral("NAME|String|100");
    CContactCardDlg d;
    ASSERT_TRUE(d.Create());
    EXPECT_EQ(d.m_grid.GetCellText(3, 1), QStringLiteral("1"));
    d.CheckDlgButton(1663, brelo::BST_UNCHECKED);
    d.OnOKButton();
    EXPECT_EQ(d.Result(), brelo::IDOK);
    EXPECT_TRUE(g_BreloDB.m_ic_fields.isEmpty());
    EXPECT_TRUE(g_BreloDB.m_ic_outputs.isEmpty());
    EXPECT_EQ(g_BreloDB.m_ic_setup, 0);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(f.cbp)));
}

TEST(EncodingSetup, SettingsFileRules) {
    struct Case {
        const char* what;
        const char* settings;  // nullptr: no settings file
        bool contactless;
        const char* expected;  // message key, nullptr: accepted
    };
    // Section order matters in part: Field2 before Field1 gives M0094, but Field1, Field3, Field2
    // is accepted. A settings field missing from the project is accepted for a contact card and
    // refused with M0095 for a contactless one.
    const Case cases[] = {
        {"no settings file", nullptr, false, "M0092"},
        {"sections out of order", "[Field2]\nField=NAME\n[Field1]\nField=NAME\n", false, "M0094"},
        {"later sections above the first", "[Field1]\nField=NAME\n[Field3]\nField=NAME\n[Field2]\nField=NAME\n",
         false, nullptr},
        {"contact field absent from the project", "[Field1]\nField=NAME\n[Field2]\nField=OTHER\n", false, nullptr},
        {"contactless field absent from the project", "[Field1]\nField=NAME\n[Field2]\nField=OTHER\n", true,
         "M0095"},
        {"matching field not ticked as output", "[Field1]\nField=NAME\nI/O=Output\n", false, "M0095"},
        {"empty I/O counts as input", "[Field1]\nField=NAME\nI/O=\n", true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f(c.settings ? c.settings : "", {{"NAME", 10}, {"NOTE", 10}});
        if (!c.settings) g_BreloDB.m_ic_ini_path = g_BreloDB.m_rf_ini_path = QString::fromStdString(f.dir.File("none.ini"));
        std::unique_ptr<CEncodingSetupDlg> d;
        if (c.contactless) d = std::make_unique<CContactlessCardDlg>();
        else d = std::make_unique<CContactCardDlg>();
        ASSERT_TRUE(d->Create());
        // NAME is ticked as an input in each case, which is why the file that asks for it as an
        // output ends in M0095.
        Tick(*d, "NAME", 3, "1");
        ScriptedDialogs boxes;
        // An accepted case scripts no answer, so the count checked below also covers a box that
        // should not have appeared.
        if (c.expected) boxes.AnswerMessageBox(brelo::IDOK, QString::fromLatin1(c.expected).toStdU16String());
        EXPECT_EQ(d->ValidateFields(), c.expected ? 0 : 1);
        EXPECT_EQ(boxes.UnexpectedCount(), 0);
    }
}

TEST(EncodingSetup, RefusedSetupKeepsDialogOpenAndSetupOpensEditor) {
    Fixture f("[Field2]\nField=NAME\n[Field1]\nField=NAME\n", {{"NAME", 10}});
    QStringList opened;
    // The comma expression records the path and then returns true to the dialog. The lambda refers
    // to the local list opened, so the previous launcher is kept and put back before the test
    // returns.
    const EditorLauncher old = SetEditorLauncher([&](const QString& p) { return opened << p, true; });
    CContactCardDlg d;
    ASSERT_TRUE(d.Create());
    d.CheckDlgButton(1663, brelo::BST_CHECKED);
    Tick(d, "NAME", 3, "1");
    {
        ScriptedDialogs boxes;
        boxes.AnswerMessageBox(brelo::IDOK, u"M0094");
        d.OnOKButton();
    }
    EXPECT_TRUE(d.widget()->isVisible());
    EXPECT_FALSE(QFile::exists(QString::fromStdString(f.cbp)));
    d.OnSetup();
    EXPECT_EQ(opened, QStringList{QString::fromStdString(f.ini)});
    // Without a settings path OnSetup shows the same message as a missing file and does not call
    // the launcher, so opened keeps its one entry.
    g_BreloDB.m_ic_ini_path = QString();
    {
        ScriptedDialogs boxes;
        boxes.AnswerMessageBox(brelo::IDOK, u"M0092");
        d.OnSetup();
    }
    EXPECT_EQ(opened.size(), 1);
    SetEditorLauncher(old);
}

TEST(EncodingSetup, ListForm) {
    EXPECT_EQ(JoinEncodingEntries({"A|String|100", "B|Integer|100"}), QStringLiteral("A|String|100#B|Integer|100"));
    EXPECT_EQ(JoinEncodingEntries({}), QString());
    // A list stored with a "#" at its end reads as the same entries.
    EXPECT_EQ(SplitEncodingEntries("A|String|100#"), QStringList{"A|String|100"});
    // Empty text gives no entries at all, not one empty entry.
    EXPECT_EQ(SplitEncodingEntries(""), QStringList{});
}

}  // namespace

namespace {

// The Input and Output boxes are ticked and unticked by a click on them.
TEST(EncodingSetup, AClickTicksAndUnticksTheInputAndOutputBoxes) {
    Fixture f(kTwoFields, {{"NAME", 10}, {"UID", 10}});
    CContactlessCardDlg d;
    ASSERT_TRUE(d.Create());
    // The grid is shown and its events are served first, so that the cell rectangles used for the
    // clicks belong to a laid-out widget.
    d.widget()->show();
    QApplication::processEvents();
    auto click = [&](int col, int row) {
        QStyleOptionViewItem opt;
        opt.rect = d.m_grid.visualRect(d.m_grid.model()->index(row - 1, col - 1));
        // The flag tells the style that the cell has a check box; subElementRect then gives the
        // place of that box, and the click goes to its centre. The model counts from 0 and the
        // grid from 1, so click(3, 1) means model row 0, column 2.
        opt.features = QStyleOptionViewItem::HasCheckIndicator;
        const QRect box = d.m_grid.style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, &d.m_grid);
        QTest::mouseClick(d.m_grid.viewport(), Qt::LeftButton, {}, box.center());
        QApplication::processEvents();
    };
    click(3, 1);
    click(4, 2);
    EXPECT_EQ(d.m_grid.GetCellText(3, 1), QStringLiteral("1"));
    EXPECT_EQ(d.m_grid.GetCellText(4, 2), QStringLiteral("1"));
    EXPECT_EQ(d.m_grid.GetCellText(3, 2), QStringLiteral("0"));
    d.CheckDlgButton(1663, brelo::BST_CHECKED);
    d.OnOKButton();
    EXPECT_EQ(d.Result(), brelo::IDOK);
    EXPECT_EQ(g_BreloDB.m_rf_fields, QStringLiteral("NAME|String|100"));
    EXPECT_EQ(g_BreloDB.m_rf_outputs, QStringLiteral("UID|String|100"));
    // The name column stays as it is.
    click(1, 1);
    EXPECT_EQ(d.m_grid.GetCellText(1, 1), QStringLiteral("NAME"));
}

}  // namespace

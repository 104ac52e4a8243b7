/*
 * Tests the magnetic track dialog and its cell editor against the global track set and field list,
 * which the fixtures reset around each test. Dialog tests put a control into a state, call its
 * handler directly and then read the tracks and the other controls. Editor tests send keys, mouse
 * clicks, input method text and commands to a CInputWidget and check cells, selection and beeps.
 * TestPrinter takes the printer's place, so the model and name can be chosen and an encoding is
 * only counted. The last test saves a picture of the dialog.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "core/CommandIds.h"
#include "model/CGFld.h"
#include "model/MagTrack.h"
#include "properties/InputWidget.h"
#include "properties/MagEditDlg.h"

namespace {

QStringList Items(QComboBox* c) {
    QStringList out;
    for (int i = 0; i < c->count(); ++i) out << c->itemText(i);
    return out;
}

// Shows an empty cell, whose character is 0, as a dot, so a comparison can tell it from a cell
// holding a blank.
std::u16string Chars(int track) {
    std::u16string out;
    for (const MagCell& c : GetMagTrack(track)->GetCellList()) out.push_back(c.m_char ? c.m_char : u'.');
    return out;
}

// The design's printer as a test sets it; a magnetic-only print asked for
// keeps track 2's density as it was then.
struct TestPrinter : IMagDialogPrinter {
    int model = 1;
    QString name = QStringLiteral("BRELO-P [USB:1]");
    int encodings = 0;
    // Stays -1 until Encode() runs, so it cannot be mistaken for the density 0 a test expects.
    int densityAtEncoding = -1;
    int PrinterModel() const override { return model; }
    QString PrinterName() const override { return name; }
    bool IsBreloPName(const QString& n) const override { return n.startsWith(QLatin1String("BRELO-P")); }
    void Encode() override {
        ++encodings;
        densityAtEncoding = GetMagTrack(1)->GetDensity();
    }
};

struct MagFixture : ::testing::Test {
    TestPrinter printer;
    // These two refer into printer, so a test that assigns model or name changes what the dialog
    // asks for. printer is declared first because members are initialised in order.
    int& model = printer.model;
    QString& name = printer.name;
    // The track set and the field list are global and outlive a test, so they are reset both
    // before and after it.
    void SetUp() override {
        GetMagTrackSet().Create();
        ClearFieldList();
    }
    void TearDown() override {
        ClearFieldList();
        GetMagTrackSet().Create();
    }
};

TEST_F(MagFixture, JisAndIsoTracksExcludeEachOther) {
    // Index 0 is the JIS track and 1 to 3 are the ISO tracks; the check box of a track is 1664
    // plus its index. Enabling 0 and 2 together makes the dialog choose between them when it
    // opens.
    GetMagTrack(0)->SetEnabled(1);
    GetMagTrack(2)->SetEnabled(1);
    CDlgMagEdit dlg(printer);
    // With the JIS track on the ISO boxes open cleared.
    EXPECT_TRUE(dlg.Check(1664)->isChecked());
    EXPECT_FALSE(dlg.Check(1666)->isChecked());
    EXPECT_EQ(Items(dlg.Combo(1696)), (QStringList{"Nomal", "Bitmode"}));
    // setChecked() emits no clicked signal, so the test calls the handler itself after each
    // change.
    dlg.Check(1664)->setChecked(false);
    dlg.OnTrackCheck(0);
    dlg.Check(1664)->setChecked(true);
    dlg.OnTrackCheck(0);
    EXPECT_EQ(Items(dlg.Combo(1696)), QStringList{"Normal"});
    // Ticking ISO track 2 switches the JIS track off.
    dlg.Check(1666)->setChecked(true);
    dlg.OnTrackCheck(2);
    EXPECT_FALSE(dlg.Check(1664)->isChecked());
    EXPECT_FALSE(GetMagTrack(0)->IsEnabled());
    EXPECT_TRUE(GetMagTrack(2)->IsEnabled());
    EXPECT_FALSE(dlg.Editor(0)->isEnabled());
    EXPECT_EQ(Items(dlg.Combo(1696)), (QStringList{"Normal", "Bitmode"}));
    // Bit mode lists "Bits" for the ISO tracks; it also turns the JIS track off.
    dlg.Check(1664)->setChecked(true);
    dlg.OnTrackCheck(0);
    dlg.Combo(1696)->addItem(QStringLiteral("Bitmode"));  // as if chosen from the full list
    // With the JIS track on the list held only "Normal", so the entry just added is at index 1.
    dlg.Combo(1696)->setCurrentIndex(1);
    dlg.OnModeChange();
    EXPECT_FALSE(dlg.Check(1664)->isChecked());
    EXPECT_EQ(Items(dlg.Combo(1700)), QStringList{"Bits"});
    EXPECT_EQ(Items(dlg.Combo(1688)), QStringList{"JISII"});
    EXPECT_EQ(dlg.Editor(1)->GetMode(), 1);
}

TEST_F(MagFixture, ListsFollowThePrinter) {
    struct Case { int model; const char* name; int coercivity; bool formats; int standards; bool jis; };
    const Case cases[] = {
        {2, "BRELO-K", 3, false, 1, false}, {4, "BRELO-M", 3, false, 1, false},
        {1, "BRELO-P [USB:1]", 4, true, 2, false}, {5, "TAVI-A 100", 4, true, 1, true},
    };
    for (const Case& c : cases) {
        // Model and name have to be set before the dialog is built, since the lists are checked
        // straight after construction.
        model = c.model;
        name = QString::fromUtf8(c.name);
        CDlgMagEdit dlg(printer);
        EXPECT_EQ(dlg.Combo(1695)->count(), c.coercivity) << c.name;
        EXPECT_EQ(dlg.Combo(1700)->isEnabled(), c.formats) << c.name;
        EXPECT_EQ(dlg.Edit(1852)->isEnabled(), c.formats) << c.name;
        EXPECT_EQ(dlg.Combo(1701)->count(), c.standards) << c.name;
        // The dialog is never shown here, so isVisible() would be false for every control;
        // isVisibleTo() tells whether the list would appear with the dialog.
        EXPECT_EQ(dlg.Combo(1691)->isVisibleTo(&dlg), c.jis) << c.name;
        EXPECT_EQ(dlg.Combo(1691)->count(), c.jis ? 4 : 0) << c.name;
    }
}

// The fill character is typed as hex. "1g2h3" loses its non-hex letters and keeps the last two
// digits, 23, which is stored as 0x23 and labelled '#'. An empty edit stores a blank, 0x20, and
// 0x80 is stored but labelled as a blank.
TEST_F(MagFixture, FillCharacterAndDensities) {
    CDlgMagEdit dlg(printer);
    struct Case { const char* typed; const char* shown; uint8_t stored; const char* label; };
    const Case cases[] = {
        {"1g2h3", "23", 0x23, "'#'"}, {"", "", 0x20, "' '"}, {"80", "80", 0x80, "' '"}, {"7f", "7F", 0x7F, "'\x7f'"},
    };
    for (const Case& c : cases) {
        dlg.Edit(1755)->setText(QString::fromUtf8(c.typed));
        dlg.OnFillKillFocus();
        EXPECT_EQ(dlg.Edit(1755)->text(), QString::fromUtf8(c.shown)) << c.typed;
        // One edit serves all four tracks.
        for (int t = 0; t < 4; ++t) EXPECT_EQ(GetMagTrack(t)->GetFillChar(), c.stored) << c.typed;
        EXPECT_EQ(qobject_cast<QLabel*>(dlg.Control(1971))->text(), QString::fromUtf8(c.label)) << c.typed;
    }
    dlg.Check(1665)->setChecked(true);
    dlg.OnTrackCheck(1);
    // A negative density is stored as 0. The 300 for the unticked track must not be stored, so
    // that track still reports 75.
    dlg.Edit(1852)->setText(QStringLiteral("-5"));
    dlg.Edit(1853)->setText(QStringLiteral("300"));  // track 2 not ticked
    dlg.SaveSettings();
    EXPECT_EQ(GetMagTrack(1)->GetDensity(), 0);
    EXPECT_EQ(GetMagTrack(1)->GetFormat(), 0);
    EXPECT_EQ(GetMagTrack(2)->GetDensity(), 75);
    EXPECT_EQ(GetMagTrack(0)->GetFormat(), 3);
    EXPECT_EQ(Chars(1).substr(0, 3), u"   ");  // a used track's empty cells become blanks
}

TEST_F(MagFixture, EncodingPrintsWithTheSettingsShown) {
    CDlgMagEdit dlg(printer);
    dlg.Check(1665)->setChecked(true);
    dlg.OnTrackCheck(1);
    dlg.Edit(1852)->setText(QStringLiteral("-5"));
    dlg.OnEncoding();
    EXPECT_EQ(printer.encodings, 1);
    // The density was read inside Encode(), so this shows that the typed -5 had already been
    // stored, as 0, when the print was asked for.
    EXPECT_EQ(printer.densityAtEncoding, 0);
}

TEST_F(MagFixture, CancelRestoresTheSetAndApplyKeepsIt) {
    GetMagTrack(1)->SetEnabled(1);
    // Cancel has to come first: applying leaves "AB" in the track, and the check for two empty
    // cells would then fail. The editor writes keys straight into the global track, so reject()
    // must put the earlier contents back.
    for (bool apply : {false, true}) {
        CDlgMagEdit dlg(printer);
        dlg.show();
        CInputWidget* e = dlg.Editor(1);
        e->setFocus();
        QTest::keyClicks(e, QStringLiteral("AB"));
        dlg.Check(1667)->setChecked(true);
        dlg.OnTrackCheck(3);
        dlg.Combo(1695)->setCurrentIndex(2);
        if (apply) dlg.accept();
        else dlg.reject();
        EXPECT_EQ(Chars(1).substr(0, 2), apply ? u"AB" : u"..") << apply;
        EXPECT_EQ(GetMagTrack(3)->IsEnabled(), apply ? 1 : 0) << apply;
        EXPECT_EQ(GetMagTrackSet().GetCoercivity(), apply ? 2 : 0) << apply;
    }
}

// ---- the cell editor

struct EditorFixture : MagFixture {
    std::unique_ptr<CInputWidget> w;
    // The track is enabled before its editor is built. A second call in the same test replaces the
    // editor, so its beep count starts afresh.
    void Make(int track, int width = 2000) {
        GetMagTrack(track)->SetEnabled(1);
        w = std::make_unique<CInputWidget>(nullptr, track, GetMagTrack(track)->GetLength());
        w->resize(width, 40);
        w->show();
        w->setFocus();
    }
};

TEST_F(EditorFixture, TypingRefusingAndCaseFolding) {
    Make(1);
    // The letters are stored as capitals, while % and ? are refused with a beep each and take up
    // no cell, which leaves the anchor at 2.
    QTest::keyClicks(w.get(), QStringLiteral("a%b?"));
    EXPECT_EQ(Chars(1).substr(0, 3), u"AB.");
    EXPECT_EQ(w->Beeps(), 2);
    EXPECT_EQ(w->Anchor(), 2);
    // Clears the cell before the anchor, the B in cell 1.
    QTest::keyClick(w.get(), Qt::Key_Backspace);
    EXPECT_EQ(Chars(1).substr(0, 2), u"A.");
    // Enter: no line end on an ISO track.
    QTest::keyClick(w.get(), Qt::Key_Return);
    EXPECT_EQ(w->Beeps(), 3);
    EXPECT_EQ(Chars(1)[1], u'.');
    Make(2);
    // The semicolon is refused on this track, so 2 lands in the cell right after 1.
    QTest::keyClicks(w.get(), QStringLiteral("1;2"));
    EXPECT_EQ(Chars(2).substr(0, 3), u"12.");
    // A control wide enough for all 37 cells keeps the first one visible.
    QTest::keyClick(w.get(), Qt::Key_End);
    EXPECT_EQ(w->FirstVisible(), 0);
    EXPECT_EQ(w->Anchor(), 36);
    // Shift moves only the end of the selection, from 36 to 35; the anchor stays.
    QTest::keyClick(w.get(), Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(w->Anchor(), 36);
    EXPECT_EQ(w->End(), 35);
    QTest::keyClick(w.get(), Qt::Key_Home);
    EXPECT_EQ(w->Anchor(), 0);
}

TEST_F(EditorFixture, JisTrackTakesLineEndsAndInputMethodText) {
    Make(0);
    QInputMethodEvent commit;
    commit.setCommitString(QString::fromUtf16(u"\u30A2\u30A4"));
    QCoreApplication::sendEvent(w.get(), &commit);
    // Unlike on an ISO track, Enter is stored, as a carriage return in cell 2 after the two
    // committed characters.
    QTest::keyClick(w.get(), Qt::Key_Return);
    EXPECT_EQ(Chars(0).substr(0, 4), std::u16string(u"\u30A2\u30A4\r."));
    EXPECT_EQ(w->Anchor(), 3);
    EXPECT_EQ(w->Beeps(), 0);
}

TEST_F(EditorFixture, ClipboardCopyAndPaste) {
    Make(2);
    QTest::keyClicks(w.get(), QStringLiteral("12"));
    GetMagTrack(2)->GetCellAt(3)->m_char = u'4';  // cell 2 stays empty
    // Cells 0 to 3 hold 1, 2, nothing and 4. The copy stops at the empty cell; skipping over it
    // would have given "124".
    w->SetSelection(0, 3);
    w->CopyToClipboard();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("12"));
    // A paste longer than the rest of the track stops at the last cell.
    w->SetSelection(34, 34);
    QApplication::clipboard()->setText(QStringLiteral("5;67890"));
    // From cell 34 only three cells are left: 5, 6 and 7 fill them, the semicolon is refused and
    // 890 is dropped.
    w->PasteFromClipboard();
    EXPECT_EQ(Chars(2).substr(34), u"567");
    EXPECT_EQ(w->Anchor(), 36);
}

TEST_F(EditorFixture, JoinSplitAndBind) {
    CGFld* f = new CGFld;
    f->SetName(u"NAME");
    f->SetValue(u"Kim");
    // Differs from the field's position in the list, 0, so the checks below show that cells are
    // bound by m_index.
    f->m_index = 5;
    GetFieldList().AddTail(f);
    Make(1);
    MagTrack* t = GetMagTrack(1);
    w->SetSelection(2, 4);
    w->OnCommand(ID_MAG_JOIN_CELLS);
    EXPECT_EQ(t->GetCellAt(2)->m_groupLength, 3);
    // Releasing on the group right of the anchor selects through its end.
    w->SetSelection(0, 0);
    QTest::mousePress(w.get(), Qt::LeftButton, {}, w->CellRect(0).center());
    QTest::mouseRelease(w.get(), Qt::LeftButton, {}, w->CellRect(3).center());
    EXPECT_EQ(w->End(), 4);
    // A range holding a joined cell cannot be joined again: the group at the
    // anchor is bound.
    w->SetSelection(2, 6);
    w->OnCommand(ID_BIND_FIELD_FIRST);
    EXPECT_EQ(t->GetCellAt(2)->m_groupLength, 3);
    EXPECT_EQ(t->GetCellAt(2)->m_fieldIndex, 5);
    // The first character of the field's value "Kim" goes into the first cell of the group.
    EXPECT_EQ(t->GetCellAt(2)->m_char, u'K');
    EXPECT_EQ(w->CommonBinding(), -1);  // 5 and 6 are unbound
    w->SetSelection(2, 4);
    EXPECT_EQ(w->CommonBinding(), 5);
    // Splitting also removes the binding and empties the cell, so the field's text does not stay
    // behind as typed text.
    w->OnCommand(ID_MAG_SPLIT_CELLS);
    EXPECT_EQ(t->GetCellAt(2)->m_groupLength, 1);
    EXPECT_EQ(t->GetCellAt(2)->m_fieldIndex, -1);
    EXPECT_EQ(t->GetCellAt(2)->m_char, 0);
}

}  // namespace

#include <QDir>

#include "testing/TempDir.h"

namespace {

// Uses the folder named by the environment variable, or one beside the test binaries' folder if
// that is unset or empty. It is created here because saving an image does not create folders.
QString ArtifactDir() {
    const QByteArray env = qgetenv("BRELO_ARTIFACT_DIR");
    const QString dir = env.isEmpty() ? QString::fromStdString(brelo::testing::BinDir() + "/../tests/artifacts")
                                      : QString::fromLocal8Bit(env);
    QDir().mkpath(dir);
    return dir;
}

// The dialog with two tracks in use, kept as a picture for review.
TEST_F(MagFixture, PictureOfTheDialog) {
    // The tracks are filled before the dialog is built, so it opens with them in use.
    GetMagTrack(1)->SetEnabled(1);
    GetMagTrack(2)->SetEnabled(1);
    GetMagTrack(1)->SetChars(u"HELLO WORLD");
    GetMagTrack(2)->SetChars(u"1234567890");
    GetMagTrack(2)->MergeCells(4, 7);
    CDlgMagEdit dlg(printer);
    dlg.show();
    // Lets events still queued after show() be handled before the picture is taken.
    QCoreApplication::processEvents();
    EXPECT_TRUE(dlg.grab().toImage().save(ArtifactDir() + QStringLiteral("/magnetic_setup.png")));
}

}  // namespace

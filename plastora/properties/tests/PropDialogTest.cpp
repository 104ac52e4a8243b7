// The object property dialog over designs the tests build: which pages it
// shows, what the compare leaves in the pages, what the change mask and the
// apply records carry, and the pages' couplings.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTimer>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTabBar>
#include <QTest>
#include <vector>

#include "Helpers.h"
#include "model/CGBar.h"
#include "model/CGImg.h"
#include "model/CGTxt.h"
#include "model/CWObj.h"
#include "model/ElementLists.h"
#include "model/SelList.h"
#include "model/UnitConverter.h"
#include "properties/ObjPropDlg.h"
#include "shell/ColorGallery.h"
#include "shell/SpinEdit.h"

namespace {

class PropDialog : public ::testing::Test {
protected:
    void SetUp() override {
        selection_.Clear();
        ClearAllElementLists(selection_);
        g_PropValues = PropValueStore{};
        UnitConverter::SetResolution(300, 300);
        view_ = brelo::RegisterWindow([this](brelo::HWND, brelo::UINT msg, brelo::WPARAM w, brelo::LPARAM l) {
            messages_.push_back({msg, w, l});
            return brelo::LRESULT(0);
        });
    }
    void TearDown() override {
        dlg_.reset();
        brelo::UnregisterWindow(view_);
        selection_.Clear();
        ClearAllElementLists(selection_);
        UnitConverter::SetResolution(0, 0);
    }
    CWObj* Add(int type, RectRecord r = {100, 100, 400, 250}, bool select = true) {
        CWObj* e = CreateElement(0, 1, 0, type, r, PenRecord{}, FillRecord{1, 0xFF, 0}, TextPropsRecord{},
                                 LaserRecord{});
        ElementLists.sides[0].main.push_back(e);
        if (select) selection_.Select(e, 1);
        return e;
    }
    CObjPropDlg& Open() {
        dlg_ = std::make_unique<CObjPropDlg>(selection_);
        PrepareObjectPropertyDialog(*dlg_, view_);
        EXPECT_TRUE(dlg_->Create());
        return *dlg_;
    }
    template <class P>
    P* Page(int id) {
        return static_cast<P*>(dlg_->Page(id));
    }
    PropMask Mask() {
        PropMask m;
        dlg_->GetChangeMask(m);
        return m;
    }
    static void Choose(brelo::Dialog& page, int id, int index) {
        page.Item<QComboBox>(id)->setCurrentIndex(index);
        page.SendMessage(brelo::WM_COMMAND, brelo::MakeWParam(std::uint16_t(id), brelo::CBN_SELCHANGE));
    }
    struct Msg {
        brelo::UINT msg;
        brelo::WPARAM w;
        brelo::LPARAM l;
    };
    brelo::HWND view_ = nullptr;
    std::vector<Msg> messages_;
    Selection selection_;  // the design's selection the dialog edits
    std::unique_ptr<CObjPropDlg> dlg_;
};

template <class T>
T* G(CWObj* e) {
    return dynamic_cast<T*>(e->GetGraphic());
}

TEST_F(PropDialog, TabsFollowTheSelection) {
    struct Row {
        std::vector<int> types;
        std::vector<int> tabs;
    } rows[] = {
        {{ET_RECT}, {PP_COMMON, PP_SIZE, PP_LASER}},
        {{ET_TEXT}, {PP_DATA, PP_COMMON, PP_SIZE, PP_TEXT, PP_LASER}},
        {{ET_TEXT, ET_TEXT}, {PP_COMMON, PP_SIZE, PP_TEXT, PP_LASER}},
        {{ET_IMAGE, ET_TEXT}, {PP_COMMON, PP_SIZE, PP_LASER}},
        {{ET_BARCODE}, {PP_DATA, PP_COMMON, PP_SIZE, PP_BARCODE, PP_LASER}},
        {{ET_IMAGE}, {PP_COMMON, PP_SIZE, PP_IMAGE, PP_LASER}},
    };
    for (const Row& r : rows) {
        selection_.Clear();
        ClearAllElementLists(selection_);
        for (int t : r.types) Add(t);
        CObjPropDlg& d = Open();
        EXPECT_EQ(d.TabIds(), r.tabs) << r.types.size() << " first " << r.types[0];
        // Every page exists, shown or not, and the first tab's page is the one shown.
        for (int id = 0; id < 7; ++id) ASSERT_NE(d.Page(id), nullptr);
        for (int id = 0; id < 7; ++id)
            EXPECT_EQ(d.Page(id)->widget()->isVisible(), id == r.tabs.front()) << id;
        EXPECT_FALSE(d.IsPreviewPending());
    }
}

TEST_F(PropDialog, SharedValuesShowAndApplyAgainMixedOnesStayBlank) {
    CWObj* a = Add(ET_RECT, {300, 150, 600, 300});
    CWObj* b = Add(ET_RECT, {300, 400, 900, 550});
    G<CGBase>(a)->m_penStyle = 2;
    G<CGBase>(b)->m_penStyle = 3;
    G<CGBase>(a)->m_laserPower = 40;
    G<CGBase>(b)->m_laserPower = 60;
    Open();
    auto* size = Page<CSizePropDlg>(PP_SIZE);
    CSpinEdit* width = size->Spin(CSizePropDlg::IDC_WIDTH);
    CSpinEdit* height = size->Spin(CSizePropDlg::IDC_HEIGHT);
    EXPECT_FALSE(width->HasValue());
    EXPECT_TRUE(width->text().isEmpty());
    EXPECT_EQ(height->text(), QStringLiteral("12.70 mm"));  // 150 dots at 300 dpi
    EXPECT_EQ(Page<CBasePropDlg>(PP_COMMON)->Item<QComboBox>(CBasePropDlg::IDC_LINE_TYPE)->currentIndex(), -1);
    EXPECT_TRUE(Page<CLaserPropDlg>(PP_LASER)->Spin(CLaserPropDlg::IDC_POWER)->text().isEmpty());
    EXPECT_EQ(GetCommonElementType(), ET_RECT);

    const PropMask m = Mask();
    EXPECT_FALSE(m.Test(PB_WIDTH));
    EXPECT_TRUE(m.Test(PB_HEIGHT));
    EXPECT_TRUE(m.Test(PB_X));
    EXPECT_FALSE(m.Test(PB_Y));
    EXPECT_FALSE(m.Test(PB_PENSTYLE));
    EXPECT_FALSE(m.Test(PB_LASERPOWER));
    EXPECT_FALSE(m.Test(PB_TEXT));
    EXPECT_FALSE(m.Test(PB_PENCOLOR));  // the colour pop-up never ended with OK
    // Back in dots, the shared height and left are the elements' own.
    CObjPropDlg::ConvertUnits(PropMmToDots, PropApplyCopy);
    EXPECT_EQ(PropValuesSize.height, 150);
    EXPECT_EQ(PropValuesSize.left, 300);

    // A mixed selection of kinds keeps only the shared bits and no kind.
    selection_.Clear();
    selection_.Select(a, 1);
    selection_.Select(Add(ET_TEXT, {300, 150, 600, 300}, false), 1);
    CObjPropDlg::CompareSelection(selection_);
    EXPECT_EQ(GetCommonElementType(), 0);
    EXPECT_TRUE(GetSameValueMask().Test(PB_WIDTH));
    EXPECT_FALSE(GetSameValueMask().AnyInRange(PB_MARGINLEFT, PB_TEXT));
    EXPECT_EQ(DataPageKind, 9);
}

TEST_F(PropDialog, UnitsRoundTripAt300And600Dpi) {
    for (int dpi : {300, 600}) {
        selection_.Clear();
        ClearAllElementLists(selection_);
        UnitConverter::SetResolution(dpi, dpi);
        Add(ET_RECT, {300, 150, 1312, 786});
        Open();
        auto* size = Page<CSizePropDlg>(PP_SIZE);
        EXPECT_EQ(size->Spin(CSizePropDlg::IDC_LEFT)->text(), dpi == 300 ? QStringLiteral("25.40 mm")
                                                                           : QStringLiteral("12.70 mm"));
        Mask();
        CObjPropDlg::ConvertUnits(PropMmToDots, PropApplyCopy);
        EXPECT_EQ(PropValuesSize.left, 300) << dpi;
        EXPECT_EQ(PropValuesSize.top, 150) << dpi;
        EXPECT_EQ(PropValuesSize.width, 1012) << dpi;
        EXPECT_EQ(PropValuesSize.height, 636) << dpi;
    }
}

TEST_F(PropDialog, PreviewAndOkReachTheViewWithTheMask) {
    Add(ET_TEXT);
    CObjPropDlg& d = Open();
    auto* laser = Page<CLaserPropDlg>(PP_LASER);
    laser->Spin(CLaserPropDlg::IDC_POWER)->SetValue(55);
    EXPECT_TRUE(d.IsPreviewPending());
    EXPECT_TRUE(d.GetDlgItem(CObjPropDlg::IDC_PREVIEW)->isEnabled());
    d.SendMessage(brelo::WM_COMMAND, brelo::MakeWParam(CObjPropDlg::IDC_PREVIEW, brelo::BN_CLICKED));
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0].msg, UWM_APPLYPROPMASK);
    EXPECT_EQ(messages_[0].w, reinterpret_cast<brelo::WPARAM>(&PropChangeMask));
    EXPECT_EQ(messages_[0].l, 1);
    EXPECT_TRUE(PropChangeMask.Test(PB_LASERPOWER));
    EXPECT_EQ(PropValuesLaser.power, 55);
    EXPECT_FALSE(d.GetDlgItem(CObjPropDlg::IDC_PREVIEW)->isEnabled());
    // A second change enables it again; the second preview's values stand.
    laser->Spin(CLaserPropDlg::IDC_POWER)->SetValue(66);
    EXPECT_TRUE(d.IsPreviewPending());
    d.OnPreview();
    EXPECT_EQ(PropValuesLaser.power, 66);

    // OK collects the mask; "Set As Default" posts command 1101 to the view.
    messages_.clear();
    d.CheckDlgButton(CObjPropDlg::IDC_SET_DEFAULT, brelo::BST_CHECKED);
    d.SendMessage(brelo::WM_COMMAND, brelo::MakeWParam(brelo::IDOK, brelo::BN_CLICKED));
    EXPECT_EQ(d.Result(), brelo::IDOK);
    brelo::PumpMessages();
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0].msg, brelo::WM_COMMAND);
    EXPECT_EQ(brelo::LoWord(messages_[0].w), ID_SET_AS_DEFAULT);
    EXPECT_TRUE(PropChangeMask.Test(PB_LASERPOWER));
}

TEST_F(PropDialog, RunsModallyForTheCommand) {
    Add(ET_TEXT);
    for (int answer : {int(brelo::IDOK), int(brelo::IDCANCEL)}) {
        QTimer::singleShot(0, [answer] {
            QWidget* modal = QApplication::activeModalWidget();
            ASSERT_NE(modal, nullptr);
            for (auto* b : modal->findChildren<QPushButton*>())
                if (b->text() == (answer == brelo::IDOK ? QStringLiteral("OK") : QStringLiteral("Cancel"))) b->click();
        });
        EXPECT_EQ(RunObjectPropertyDialog(selection_, nullptr, view_), answer);
    }
    EXPECT_TRUE(messages_.empty());
}

TEST_F(PropDialog, TypingIsPickedUpByTheKeyTimer) {
    Add(ET_RECT);
    const unsigned before = g_PropKeyTimerMs;
    g_PropKeyTimerMs = 20;
    CObjPropDlg& d = Open();
    QApplication::setActiveWindow(d.widget());
    CSpinEdit* power = Page<CLaserPropDlg>(PP_LASER)->Spin(CLaserPropDlg::IDC_POWER);
    ASSERT_TRUE(d.SelectPage(PP_LASER));
    power->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(power->hasFocus());
    QTest::keyClicks(power, QStringLiteral("42"));
    // The field keeps quiet while the user types; the timer reports it.
    EXPECT_FALSE(d.IsPreviewPending());
    EXPECT_TRUE(brelo::PumpMessagesUntil([&] { return d.IsPreviewPending(); }, 5000));
    g_PropKeyTimerMs = before;
}

TEST_F(PropDialog, ObjectFixedFromTheLastElementAndBackgroundPictureLocks) {
    for (int last : {0, 1}) {
        selection_.Clear();
        ClearAllElementLists(selection_);
        G<CGBase>(Add(ET_RECT))->m_fixed = 1 - last;
        G<CGBase>(Add(ET_RECT))->m_fixed = last;
        CObjPropDlg& d = Open();
        EXPECT_EQ(d.IsDlgButtonChecked(CObjPropDlg::IDC_OBJECT_FIXED), last);
        EXPECT_EQ(Mask().Test(PB_FIXED), last == 1);
    }
    selection_.Clear();
    ClearAllElementLists(selection_);
    CWObj* bg = CreateElement(0, 1, 0, ET_IMAGE, {0, 0, 1012, 636}, PenRecord{}, FillRecord{}, TextPropsRecord{},
                              LaserRecord{});
    ElementLists.sides[0].background.push_back(bg);
    selection_.Select(bg, 1);
    Open();
    EXPECT_EQ(SelBackgroundLock, 1);
    auto* size = Page<CSizePropDlg>(PP_SIZE);
    for (int id : {CSizePropDlg::IDC_LEFT, CSizePropDlg::IDC_TOP, CSizePropDlg::IDC_WIDTH, CSizePropDlg::IDC_HEIGHT,
                   CSizePropDlg::IDC_SCALE_W, CSizePropDlg::IDC_SCALE_H})
        EXPECT_FALSE(size->Spin(id)->isEnabled()) << id;
    EXPECT_FALSE(size->Box(CSizePropDlg::IDC_ASPECT)->isEnabled());
    auto* base = Page<CBasePropDlg>(PP_COMMON);
    EXPECT_FALSE(base->LineButton()->isEnabled());
    EXPECT_FALSE(base->GetDlgItem(CBasePropDlg::IDC_LINE_TYPE)->isEnabled());
    EXPECT_FALSE(base->Spin(CBasePropDlg::IDC_LINE_WIDTH)->isEnabled());
    EXPECT_TRUE(base->FillButton()->isEnabled());
    EXPECT_FALSE(GetSameValueMask().AnyInRange(PB_X, PB_HEIGHT));
    EXPECT_FALSE(GetSameValueMask().AnyInRange(PB_PENSTYLE, PB_PENCOLOR));
}

TEST_F(PropDialog, ScaleCouplingKeepsTheAspectAndNeverWritesZero) {
    Add(ET_RECT, {100, 100, 700, 400});  // 600 x 300 dots
    Open();
    auto* size = Page<CSizePropDlg>(PP_SIZE);
    size->Box(CSizePropDlg::IDC_ASPECT)->click();
    EXPECT_EQ(CSizePropDlg::GetCommonValues().keepAspect, 1);
    size->Spin(CSizePropDlg::IDC_SCALE_W)->SetDisplayValue(200);
    EXPECT_EQ(size->Spin(CSizePropDlg::IDC_SCALE_H)->text(), QStringLiteral("200 %"));
    EXPECT_EQ(size->Spin(CSizePropDlg::IDC_WIDTH)->text(), QStringLiteral("101.60 mm"));
    EXPECT_EQ(size->Spin(CSizePropDlg::IDC_HEIGHT)->text(), QStringLiteral("50.80 mm"));
    // Typing a width drives the percentage back.
    size->Spin(CSizePropDlg::IDC_WIDTH)->SetDisplayValue(25.4);
    EXPECT_EQ(size->Spin(CSizePropDlg::IDC_SCALE_W)->text(), QStringLiteral("50 %"));

    // Two widths: the width scale has no base and leaves Width blank.
    selection_.Clear();
    ClearAllElementLists(selection_);
    Add(ET_RECT, {100, 100, 700, 400});
    Add(ET_RECT, {100, 100, 500, 400});
    Open();
    size = Page<CSizePropDlg>(PP_SIZE);
    size->Spin(CSizePropDlg::IDC_SCALE_W)->SetDisplayValue(150);
    EXPECT_TRUE(size->Spin(CSizePropDlg::IDC_WIDTH)->text().isEmpty());
    EXPECT_FALSE(Mask().Test(PB_WIDTH));
}

TEST_F(PropDialog, RotationWrapsAndShowsOnTheOtherPage) {
    Add(ET_IMAGE);
    Open();
    CSpinEdit* rotation = Page<CSizePropDlg>(PP_SIZE)->Spin(CSizePropDlg::IDC_ROTATION);
    CSpinEdit* rotate = Page<CImgPropDlg>(PP_IMAGE)->Spin(CImgPropDlg::IDC_ROTATE);
    rotation->SetValue(270);
    EXPECT_EQ(rotate->GetValue(), 270);
    rotation->StepUp();
    EXPECT_EQ(rotation->GetValue(), 0);
    EXPECT_EQ(rotate->GetValue(), 0);
    rotate->StepDown();
    EXPECT_EQ(rotate->GetValue(), 270);
    EXPECT_EQ(rotation->GetValue(), 270);
    const PropMask m = Mask();
    EXPECT_TRUE(m.Test(PB_ROTATION));
    EXPECT_EQ(PropValuesImage.rotation, 270);
    EXPECT_EQ(PropValuesSize.rotation, 270);

    // Two rotations: both fields blank, bit 7 not collected.
    selection_.Clear();
    ClearAllElementLists(selection_);
    Add(ET_IMAGE);
    G<CGBase>(Add(ET_IMAGE))->m_rotation = 90;
    Open();
    EXPECT_TRUE(Page<CImgPropDlg>(PP_IMAGE)->Spin(CImgPropDlg::IDC_ROTATE)->text().isEmpty());
    EXPECT_FALSE(Mask().Test(PB_ROTATION));
}

// The user picks green in the colour pop-up, with the colour on or off.
class GreenChosen : public IColorPopupRunner {
public:
    explicit GreenChosen(bool on) : on_(on) {}
    int Run(CDlgGalleryColor& popup) override {
        popup.SetColor(0x00FF00);
        popup.SetColorOn(on_);
        return brelo::IDOK;
    }

private:
    bool on_;
};

TEST_F(PropDialog, LineColourDecidesTheLineTypeAndLinesHaveNoFill) {
    struct Choice {
        bool on;
        int before, after;
    } rows[] = {{false, 2, 255}, {true, 255, 0}};
    for (const Choice& c : rows) {
        selection_.Clear();
        ClearAllElementLists(selection_);
        G<CGBase>(Add(ET_RECT))->m_penStyle = static_cast<uint16_t>(c.before);
        Open();
        auto* base = Page<CBasePropDlg>(PP_COMMON);
        base->SetColorPopupRunner(std::make_unique<GreenChosen>(c.on));
        base->SendMessage(brelo::WM_COMMAND, brelo::MakeWParam(CBasePropDlg::IDC_LINE_COLOR, 7));
        EXPECT_TRUE(dlg_->IsPreviewPending());
        const PropMask m = Mask();
        EXPECT_TRUE(m.Test(PB_PENCOLOR));
        EXPECT_TRUE(m.Test(PB_PENSTYLE));
        EXPECT_EQ(CBasePropDlg::GetApplyValues().lineType, c.after);
        EXPECT_EQ(CBasePropDlg::GetApplyValues().lineColor, 0x00FF00);
    }
    selection_.Clear();
    ClearAllElementLists(selection_);
    Add(ET_LINE);
    Add(ET_LINE);
    Open();
    EXPECT_FALSE(Page<CBasePropDlg>(PP_COMMON)->FillButton()->isEnabled());
}

TEST_F(PropDialog, InnerSpacesShowAsSeenAtTheRotation) {
    auto* t = G<CGTxt>(Add(ET_TEXT));
    t->m_rotation = 90;
    t->m_marginLeft = 12;
    t->m_marginTop = 24;
    t->m_marginRight = 35;
    t->m_marginBottom = 47;
    Open();
    auto* page = Page<CTxtPropDlg>(PP_TEXT);
    EXPECT_EQ(page->Spin(CTxtPropDlg::IDC_SPACE_LEFT)->text(), QStringLiteral("2.03 mm"));
    EXPECT_EQ(page->Spin(CTxtPropDlg::IDC_SPACE_TOP)->text(), QStringLiteral("2.96 mm"));
    EXPECT_EQ(page->Spin(CTxtPropDlg::IDC_SPACE_RIGHT)->text(), QStringLiteral("3.98 mm"));
    EXPECT_EQ(page->Spin(CTxtPropDlg::IDC_SPACE_BOTTOM)->text(), QStringLiteral("1.02 mm"));
    const int stored[4] = {1, 2, 3, 4};
    const struct {
        int rotation;
        int seen[4];
    } table[] = {{0, {1, 2, 3, 4}}, {90, {2, 3, 4, 1}}, {180, {3, 4, 1, 2}}, {270, {4, 1, 2, 3}}, {45, {1, 2, 3, 4}}};
    for (const auto& row : table) {
        int seen[4];
        SeenSpaces(row.rotation, stored, seen);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(seen[i], row.seen[i]) << row.rotation;
    }
    // Two texts, one fitted and one not: the box starts indeterminate and
    // one click gives both the option.
    selection_.Clear();
    ClearAllElementLists(selection_);
    G<CGTxt>(Add(ET_TEXT))->m_textOption = 4;
    Add(ET_TEXT);
    Open();
    CTriStateBox* box = Page<CTxtPropDlg>(PP_TEXT)->Box(CTxtPropDlg::IDC_ALL_IN_FRAME);
    EXPECT_EQ(box->State(), brelo::BST_INDETERMINATE);
    EXPECT_FALSE(Mask().Test(PB_TEXTOPTION));
    box->click();
    EXPECT_EQ(box->State(), brelo::BST_CHECKED);
    box->click();
    box->click();
    EXPECT_EQ(box->State(), brelo::BST_CHECKED);  // never back to indeterminate
    EXPECT_TRUE(Mask().Test(PB_TEXTOPTION));
    EXPECT_EQ(PropValuesText.textOption, 4);
}

TEST_F(PropDialog, LaserAngleSignAloneEnablesNoPreview) {
    auto* g = G<CGBase>(Add(ET_RECT));
    g->m_laserAngle = -25;
    g->m_laserPower = 50;
    CObjPropDlg& d = Open();
    auto* laser = Page<CLaserPropDlg>(PP_LASER);
    auto* sign = laser->Item<QComboBox>(CLaserPropDlg::IDC_ANGLE_SIGN);
    EXPECT_EQ(sign->currentText(), QStringLiteral("-"));
    EXPECT_EQ(laser->Spin(CLaserPropDlg::IDC_ANGLE)->GetValue(), 25);
    Choose(*laser, CLaserPropDlg::IDC_ANGLE_SIGN, 0);
    EXPECT_FALSE(d.IsPreviewPending());
    const PropMask m = Mask();
    EXPECT_TRUE(m.Test(PB_LASERANGLE));
    EXPECT_EQ(PropValuesLaser.angle, 25);
    EXPECT_EQ(PropValuesLaser.power, 50);
}

TEST_F(PropDialog, TwoDimensionalOptionsAreChecked) {
    struct Row {
        uint64_t code;
        int field;
        const char* typed;
        const char* shown;
        bool preview;
    } rows[] = {
        {BarcodeCode::QrCode, CBarPropDlg::IDC_OPTION1_2D, "7", "-1", false},
        {BarcodeCode::QrCode, CBarPropDlg::IDC_OPTION1_2D, "5", "5", true},
        {BarcodeCode::Pdf417, CBarPropDlg::IDC_OPTION2_2D, "31", "0", false},
        {BarcodeCode::Pdf417, CBarPropDlg::IDC_OPTION2_2D, "30", "30", true},
        {BarcodeCode::MaxiCode, CBarPropDlg::IDC_OPTION1_2D, "1", "-1", false},
        {BarcodeCode::MaxiCode, CBarPropDlg::IDC_OPTION1_2D, "6", "6", true},
    };
    for (const Row& r : rows) {
        selection_.Clear();
        ClearAllElementLists(selection_);
        G<CGBar>(Add(ET_BARCODE))->m_code = r.code;
        CObjPropDlg& d = Open();
        auto* bar = Page<CBarPropDlg>(PP_BARCODE);
        EXPECT_FALSE(bar->GetDlgItem(CBarPropDlg::IDC_TYPE_1D)->isEnabled());
        EXPECT_FALSE(bar->GetDlgItem(CBarPropDlg::IDC_HELP1)->property("text").toString().isEmpty());
        bar->Spin(r.field)->setText(QString::fromLatin1(r.typed));
        EXPECT_EQ(bar->Spin(r.field)->text().trimmed(), QString::fromLatin1(r.shown)) << r.typed;
        EXPECT_EQ(d.IsPreviewPending(), r.preview) << r.typed;
    }
    EXPECT_TRUE(IsAllowed2DOption(0, 1, 77));  // no symbology chosen: anything
}

TEST_F(PropDialog, CodabarListsAndCaptions) {
    G<CGBar>(Add(ET_BARCODE))->m_code = BarcodeCode::Code128B;
    CObjPropDlg& d = Open();
    auto* bar = Page<CBarPropDlg>(PP_BARCODE);
    auto* linear = bar->Item<QComboBox>(CBarPropDlg::IDC_TYPE_1D);
    EXPECT_EQ(linear->currentText(), QStringLiteral("Code128(B)"));
    EXPECT_EQ(linear->count(), 12);
    EXPECT_EQ(bar->Item<QComboBox>(CBarPropDlg::IDC_TYPE_2D)->count(), 5);
    EXPECT_FALSE(bar->GetDlgItem(CBarPropDlg::IDC_OPTION1_1D)->isEnabled());
    EXPECT_FALSE(bar->GetDlgItem(CBarPropDlg::IDC_OPTION2_2D)->isEnabled());
    Choose(*bar, CBarPropDlg::IDC_TYPE_1D, linear->findText(QStringLiteral("Codabar")));
    EXPECT_TRUE(bar->GetDlgItem(CBarPropDlg::IDC_OPTION1_1D)->isEnabled());
    EXPECT_TRUE(bar->GetDlgItem(CBarPropDlg::IDC_OPTION2_1D)->isEnabled());
    EXPECT_EQ(bar->GetDlgItemText(CBarPropDlg::IDC_CAPTION1), QStringLiteral("Option 1 : Start Code"));
    EXPECT_EQ(bar->GetDlgItemText(CBarPropDlg::IDC_CAPTION2), QStringLiteral("Option 2 : Stop Code"));
    EXPECT_TRUE(d.IsPreviewPending());
    Choose(*bar, CBarPropDlg::IDC_OPTION1_1D, 2);
    PropMask m = Mask();
    EXPECT_TRUE(m.Test(PB_SYMBOLOGY));
    EXPECT_EQ(CBarPropDlg::GetApplyValues().symbology[0], int32_t(uint32_t(BarcodeCode::Codabar)));
    EXPECT_TRUE(m.Test(PB_CODABARSTART));
    EXPECT_EQ(CBarPropDlg::GetApplyValues().option1Code, 2);
    Choose(*bar, CBarPropDlg::IDC_TYPE_1D, linear->findText(QStringLiteral("EAN13")));
    EXPECT_FALSE(bar->GetDlgItem(CBarPropDlg::IDC_OPTION1_1D)->isEnabled());
    EXPECT_TRUE(bar->GetDlgItemText(CBarPropDlg::IDC_CAPTION1).isEmpty());
    EXPECT_TRUE(bar->GetDlgItemText(CBarPropDlg::IDC_CAPTION2).isEmpty());

    // Mixed kinds: both type lists are disabled and no symbology applies.
    selection_.Clear();
    ClearAllElementLists(selection_);
    G<CGBar>(Add(ET_BARCODE))->m_code = BarcodeCode::Code128B;
    G<CGBar>(Add(ET_BARCODE))->m_code = BarcodeCode::QrCode;
    Open();
    bar = Page<CBarPropDlg>(PP_BARCODE);
    EXPECT_FALSE(bar->GetDlgItem(CBarPropDlg::IDC_TYPE_1D)->isEnabled());
    EXPECT_FALSE(bar->GetDlgItem(CBarPropDlg::IDC_TYPE_2D)->isEnabled());
    EXPECT_FALSE(Mask().Test(PB_SYMBOLOGY));
}

TEST_F(PropDialog, EffectScrollBarsMapToTheirFields) {
    Add(ET_IMAGE);
    Open();
    auto* img = Page<CImgPropDlg>(PP_IMAGE);
    auto* contrastBar = img->Item<QScrollBar>(CImgPropDlg::IDC_CONTRAST_BAR);
    auto* brightnessBar = img->Item<QScrollBar>(CImgPropDlg::IDC_BRIGHTNESS_BAR);
    img->OnHScroll(CImgPropDlg::IDC_CONTRAST_BAR, SB_THUMBTRACK, 75);
    EXPECT_EQ(contrastBar->value(), 75);
    EXPECT_EQ(img->Spin(CImgPropDlg::IDC_CONTRAST)->GetValue(), 50);
    img->Spin(CImgPropDlg::IDC_CONTRAST)->setText(QStringLiteral("-100"));
    EXPECT_EQ(contrastBar->value(), 0);
    img->OnHScroll(CImgPropDlg::IDC_BRIGHTNESS_BAR, SB_THUMBTRACK, 100);
    img->OnHScroll(CImgPropDlg::IDC_BRIGHTNESS_BAR, SB_LINERIGHT, 0);
    EXPECT_EQ(brightnessBar->value(), 100);
    EXPECT_EQ(img->Spin(CImgPropDlg::IDC_BRIGHTNESS)->GetValue(), 244);
    img->OnHScroll(CImgPropDlg::IDC_BRIGHTNESS_BAR, SB_PAGELEFT, 0);
    EXPECT_EQ(brightnessBar->value(), 90);
    EXPECT_EQ(img->Spin(CImgPropDlg::IDC_BRIGHTNESS)->GetValue(), 194);
    const struct {
        int pos, contrast, brightness;
    } table[] = {{0, -100, -256}, {50, 0, -6}, {75, 50, 119}, {100, 100, 244}};
    for (const auto& r : table) {
        EXPECT_EQ(ContrastFromPos(r.pos), r.contrast);
        EXPECT_EQ(BrightnessFromPos(r.pos), r.brightness);
    }
    EXPECT_EQ(ContrastToPos(-100), 0);
    EXPECT_EQ(BrightnessToPos(255), 100);
    EXPECT_EQ(BrightnessToPos(-256), 0);
}

TEST_F(PropDialog, ArrangementCouplingAndTheLocks) {
    Add(ET_IMAGE);
    CObjPropDlg& d = Open();
    auto* img = Page<CImgPropDlg>(PP_IMAGE);
    auto* h = img->Item<QComboBox>(CImgPropDlg::IDC_ARRANGE_H);
    auto* v = img->Item<QComboBox>(CImgPropDlg::IDC_ARRANGE_V);
    EXPECT_EQ(h->currentIndex(), 1);  // centred both ways
    EXPECT_FALSE(img->Spin(CImgPropDlg::IDC_START_X)->isEnabled());
    Choose(*img, CImgPropDlg::IDC_ARRANGE_H, 3);
    EXPECT_EQ(v->currentIndex(), 3);
    EXPECT_TRUE(img->Spin(CImgPropDlg::IDC_START_X)->isEnabled());
    EXPECT_TRUE(img->Spin(CImgPropDlg::IDC_START_Y)->isEnabled());
    PropMask m = Mask();
    EXPECT_EQ(PropValuesImage.arrangeH, 4);
    EXPECT_EQ(PropValuesImage.arrangeV, 3);
    Choose(*img, CImgPropDlg::IDC_ARRANGE_H, 0);
    EXPECT_EQ(v->currentIndex(), 1);
    EXPECT_FALSE(img->Spin(CImgPropDlg::IDC_START_X)->isEnabled());

    img->Box(CImgPropDlg::IDC_FIND_PORTRAIT)->click();
    for (int id : {CImgPropDlg::IDC_ZOOM, CImgPropDlg::IDC_ARRANGE_H, CImgPropDlg::IDC_ARRANGE_V,
                   CImgPropDlg::IDC_ASPECT, CImgPropDlg::IDC_RATIO_H, CImgPropDlg::IDC_ORIG_W,
                   CImgPropDlg::IDC_START_Y})
        EXPECT_FALSE(img->GetDlgItem(id)->isEnabled()) << id;
    img->Box(CImgPropDlg::IDC_AUTO_EFFECT)->click();
    for (int id : {CImgPropDlg::IDC_CONTRAST, CImgPropDlg::IDC_BRIGHTNESS, CImgPropDlg::IDC_CONTRAST_BAR,
                   CImgPropDlg::IDC_BRIGHTNESS_BAR, CImgPropDlg::IDC_COLOR_EFFECT})
        EXPECT_FALSE(img->GetDlgItem(id)->isEnabled()) << id;
    EXPECT_TRUE(d.IsPreviewPending());
    m = Mask();
    EXPECT_TRUE(m.Test(PB_FINDPORTRAIT));
    EXPECT_TRUE(m.Test(PB_AUTOEFFECT));
    EXPECT_EQ(PropValuesImage.findPortrait, 1);
    EXPECT_EQ(PropValuesImage.autoEffect, 1);

    // Two pictures with and without equal ratios: the aspect box is mixed.
    selection_.Clear();
    ClearAllElementLists(selection_);
    Add(ET_IMAGE);
    G<CGImg>(Add(ET_IMAGE))->m_scaleY = 5000;
    Open();
    EXPECT_EQ(Page<CImgPropDlg>(PP_IMAGE)->Box(CImgPropDlg::IDC_ASPECT)->State(), brelo::BST_INDETERMINATE);
}

TEST_F(PropDialog, ZipCodeOnlyForMaxiCode) {
    auto* b = G<CGBar>(Add(ET_BARCODE));
    b->m_code = BarcodeCode::MaxiCode;
    b->SetData(u"HELLO");
    std::copy_n(u"12345", 6, b->m_zipCode);
    CObjPropDlg& d = Open();
    EXPECT_EQ(d.TabIds().front(), PP_DATA);
    auto* data = Page<CDataPropDlg>(PP_DATA);
    auto* zip = data->Item<QLineEdit>(CDataPropDlg::IDC_ZIP);
    EXPECT_TRUE(zip->isVisible());
    EXPECT_TRUE(data->GetDlgItem(CDataPropDlg::IDC_ZIP_NOTE1)->isVisible());
    EXPECT_EQ(data->GetDlgItemText(CDataPropDlg::IDC_CONTENT), QStringLiteral("HELLO"));
    EXPECT_FALSE(data->GetDlgItem(CDataPropDlg::IDC_IMAGE_PATH)->isVisible());
    zip->setFocus();
    zip->end(false);
    QTest::keyClicks(zip, QStringLiteral("67890ABCDEFG"));
    EXPECT_EQ(zip->text(), QStringLiteral("1234567890ABCDE"));
    PropMask m = Mask();
    EXPECT_TRUE(m.Test(PB_ZIPCODE));
    EXPECT_FALSE(m.Test(PB_DATA));

    selection_.Clear();
    ClearAllElementLists(selection_);
    G<CGBar>(Add(ET_BARCODE))->m_code = BarcodeCode::QrCode;
    CObjPropDlg& q = Open();
    data = Page<CDataPropDlg>(PP_DATA);
    EXPECT_FALSE(data->GetDlgItem(CDataPropDlg::IDC_ZIP)->isVisible());
    auto* bar = Page<CBarPropDlg>(PP_BARCODE);
    ASSERT_TRUE(q.SelectPage(PP_BARCODE));
    Choose(*bar, CBarPropDlg::IDC_TYPE_2D, bar->Item<QComboBox>(CBarPropDlg::IDC_TYPE_2D)->findText(
                                               QStringLiteral("MaxiCode")));
    ASSERT_TRUE(q.SelectPage(PP_DATA));
    EXPECT_TRUE(data->GetDlgItem(CDataPropDlg::IDC_ZIP)->isVisible());
    QString text;
    EXPECT_EQ(q.GetPageItemText(6, CBarPropDlg::IDC_TYPE_2D, text, 64), 0);
    EXPECT_EQ(text, QStringLiteral("MaxiCode"));
    EXPECT_EQ(q.GetPageItemText(6, 4242, text, 64), -2);
    EXPECT_EQ(q.GetPageItemText(9, CBarPropDlg::IDC_TYPE_2D, text, 64), -1);
}

TEST_F(PropDialog, TextContentChangesOnlyWhenEdited) {
    auto* t = G<CGTxt>(Add(ET_TEXT));
    t->SetText(QStringLiteral("Alice"));
    Open();
    auto* data = Page<CDataPropDlg>(PP_DATA);
    EXPECT_EQ(data->GetDlgItemText(CDataPropDlg::IDC_CONTENT), QStringLiteral("Alice"));
    EXPECT_FALSE(Mask().AnyInRange(PB_TEXTLENGTH, PB_TEXT));
    data->SetDlgItemText(CDataPropDlg::IDC_CONTENT, QString(1500, u'x'));
    const PropMask m = Mask();
    EXPECT_TRUE(m.Test(PB_TEXTLENGTH));
    EXPECT_TRUE(m.Test(PB_TEXT));
    EXPECT_EQ(CDataPropDlg::GetApplyValues().length, 1023);
    EXPECT_EQ(CDataPropDlg::GetApplyValues().content[1023], u'\0');
}

}  // namespace

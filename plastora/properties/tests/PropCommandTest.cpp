// The dialogs behind the design view's commands: object properties (1100)
// with previews, OK and Cancel on a real view, Input Data (1097), the
// picture steps (1212) and the record dialogs' sequence button.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "database/CBreloDB.h"
#include "dataviews/ViewHooks.h"
#include "document/view/tests/EditFixture.h"
#include "model/UnitConverter.h"
#include "properties/ImageControlSetupDlg.h"
#include "properties/InputValueDlg.h"
#include "properties/ObjPropDlg.h"
#include "properties/PropPage.h"
#include "properties/SeqDlg.h"
#include "properties/links/PropertyDialogLinks.h"
#include "shell/SpinEdit.h"

using namespace edit_test;

namespace {

// Finds a control of the open modal dialog by its id.
template <class T>
T* ModalItem(int id) {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal) return nullptr;
    for (QWidget* w : modal->findChildren<QWidget*>())
        if (w->property("brelo_ctl_id").toInt() == id)
            if (auto* t = dynamic_cast<T*>(w)) return t;
    return nullptr;
}

// Clicks a button of the open modal dialog once the dialog runs.
void LaterInModal(std::function<void()> steps) {
    QTimer::singleShot(0, [steps = std::move(steps)] {
        ASSERT_NE(QApplication::activeModalWidget(), nullptr);
        steps();
    });
}

struct PropCommand : EditFixture {
    void SetUp() override {
        EditFixture::SetUp();
        g_PropValues = PropValueStore{};
        UnitConverter::SetResolution(300, 300);
        // The view's dialogs as the program's frame opens them.
        frame.propertyDialog = &RunViewPropertyDialog;
        frame.inputValue = &RunInputValueDialog;
        frame.pictureSteps = &RunPictureStepsDialog;
        InstallPropertyDialogLinks(hooks);
    }
    void TearDown() override {
        UnitConverter::SetResolution(0, 0);
        EditFixture::TearDown();
    }
    // The record dialogs' requests, as the program gives them.
    DbViewHooks hooks;
    // The command with the dialog made as the program's frame makes it,
    // driven by `steps`, which returns how the dialog ends.
    void RunCommand(const std::function<int(CObjPropDlg&)>& steps) {
        frame.propertyDialog = [&](CDesignView& v) {
            CObjPropDlg dlg(v.Sel(), &v);
            PrepareObjectPropertyDialog(dlg, v.GetSafeHwnd());
            EXPECT_TRUE(dlg.Create());
            return steps(dlg);
        };
        view->OnCommand(ID_OBJECT_PROPERTIES);
    }
};

TEST_F(PropCommand, TabSetsOfTheCommand) {
    struct Row {
        std::vector<int> types;
        std::vector<int> tabs;
    } rows[] = {
        {{ET_RECT}, {PP_COMMON, PP_SIZE, PP_LASER}},
        {{ET_TEXT}, {PP_DATA, PP_COMMON, PP_SIZE, PP_TEXT, PP_LASER}},
        {{ET_TEXT, ET_TEXT}, {PP_COMMON, PP_SIZE, PP_TEXT, PP_LASER}},
        {{ET_IMAGE, ET_TEXT}, {PP_COMMON, PP_SIZE, PP_LASER}},
        {{ET_BARCODE}, {PP_DATA, PP_COMMON, PP_SIZE, PP_BARCODE, PP_LASER}},
    };
    for (const Row& r : rows) {
        doc.Selection().Clear();
        std::vector<CWObj*> made;
        for (int t : r.types) made.push_back(Add(t));
        for (CWObj* e : made) doc.Selection().Select(e, 1);
        std::vector<int> tabs;
        RunCommand([&](CObjPropDlg& d) {
            tabs = d.TabIds();
            d.SendMessage(brelo::WM_COMMAND, brelo::MakeWParam(brelo::IDCANCEL, brelo::BN_CLICKED));
            return d.Result();
        });
        EXPECT_EQ(tabs, r.tabs) << r.types.size() << " first " << r.types[0];
    }
}

TEST_F(PropCommand, PreviewsThenCancelLeaveTheDesignAsItWas) {
    CWObj* a = Add(ET_RECT, {100, 100, 400, 250});
    CWObj* b = AddText(QStringLiteral("Bob"), {100, 300, 400, 360});
    Select({a, b});
    const auto before = Records({a, b});
    const std::size_t steps = doc.Undo().UndoCount();
    RunCommand([&](CObjPropDlg& d) {
        auto* size = static_cast<CSizePropDlg*>(d.Page(PP_SIZE));
        size->Spin(CSizePropDlg::IDC_LEFT)->SetValue(2540);
        d.OnPreview();
        EXPECT_EQ(G<CGBase>(a)->m_x, 300);
        EXPECT_EQ(G<CGBase>(b)->m_x, 300);
        size->Spin(CSizePropDlg::IDC_LEFT)->SetValue(1270);
        static_cast<CLaserPropDlg*>(d.Page(PP_LASER))->Spin(CLaserPropDlg::IDC_POWER)->SetValue(70);
        d.OnPreview();
        // Only the second preview counts.
        EXPECT_EQ(G<CGBase>(a)->m_x, 150);
        EXPECT_EQ(G<CGBase>(b)->m_laserPower, 70);
        d.SendMessage(brelo::WM_COMMAND, brelo::MakeWParam(brelo::IDCANCEL, brelo::BN_CLICKED));
        return d.Result();
    });
    EXPECT_EQ(Records({a, b}), before);
    EXPECT_EQ(doc.Undo().UndoCount(), steps);
}

TEST_F(PropCommand, OkLeavesOnePropertyStep) {
    CWObj* a = Add(ET_RECT, {100, 100, 400, 250});
    CWObj* b = Add(ET_RECT, {100, 300, 600, 450});
    Select({a, b});
    const int type = ExpectUndoIdentity({a, b}, [&] {
        RunCommand([&](CObjPropDlg& d) {
            // Width is mixed and stays blank; the shared height is applied again.
            auto* size = static_cast<CSizePropDlg*>(d.Page(PP_SIZE));
            EXPECT_TRUE(size->Spin(CSizePropDlg::IDC_WIDTH)->text().isEmpty());
            static_cast<CLaserPropDlg*>(d.Page(PP_LASER))->Spin(CLaserPropDlg::IDC_POWER)->SetValue(30);
            d.CheckDlgButton(CObjPropDlg::IDC_OBJECT_FIXED, brelo::BST_CHECKED);
            d.SendMessage(brelo::WM_COMMAND, brelo::MakeWParam(brelo::IDOK, brelo::BN_CLICKED));
            return d.Result();
        });
    });
    EXPECT_EQ(type, UA_PROPDIALOG);
    EXPECT_EQ(G<CGBase>(a)->GetRect(), (RectRecord{100, 100, 400, 250}));
    EXPECT_EQ(G<CGBase>(b)->GetRect(), (RectRecord{100, 300, 600, 450}));
    for (CWObj* e : {a, b}) {
        EXPECT_EQ(e->GetGraphic()->m_laserPower, 30);
        EXPECT_EQ(e->GetGraphic()->m_fixed, 1);
    }
}

// Only a picture of a side's background list is that side's background
// picture: another element in the list is not, nor a picture elsewhere.
TEST_F(PropCommand, OnlyAPictureInABackgroundListIsASideBackground) {
    CWObj* picture = AddPicture({0, 0, 1012, 636});
    CWObj* shape = Add(ET_RECT, {100, 100, 400, 250});
    EXPECT_FALSE(IsSideBackgroundPicture(picture));
    ElementLists.sides[0].main.clear();
    ElementLists.sides[2].background = {shape, picture};
    EXPECT_TRUE(IsSideBackgroundPicture(picture));
    EXPECT_FALSE(IsSideBackgroundPicture(shape));
    EXPECT_TRUE(ElementLists.InBackground(shape));
    EXPECT_FALSE(IsSideBackgroundPicture(nullptr));
}

TEST_F(PropCommand, BackgroundPictureKeepsItsFrameAndLine) {
    CWObj* bg = AddPicture({0, 0, 1012, 636});
    ElementLists.sides[0].main.clear();
    ElementLists.sides[0].background.push_back(bg);
    Select({bg});
    RunCommand([&](CObjPropDlg& d) {
        EXPECT_EQ(SelBackgroundLock, 1);
        auto* size = static_cast<CSizePropDlg*>(d.Page(PP_SIZE));
        size->Spin(CSizePropDlg::IDC_LEFT)->SetValue(500);
        static_cast<CLaserPropDlg*>(d.Page(PP_LASER))->Spin(CLaserPropDlg::IDC_POWER)->SetValue(40);
        d.SendMessage(brelo::WM_COMMAND, brelo::MakeWParam(brelo::IDOK, brelo::BN_CLICKED));
        return d.Result();
    });
    EXPECT_EQ(G<CGBase>(bg)->GetRect(), (RectRecord{0, 0, 1012, 636}));
    EXPECT_EQ(G<CGBase>(bg)->m_laserPower, 40);
}

TEST_F(PropCommand, InputDataForAMaxiCodeBarcode) {
    CWObj* b = AddBarcode(BarcodeCode::MaxiCode, u"OLD");
    Select({b});
    LaterInModal([] {
        auto* zip = ModalItem<QLineEdit>(CInputValueDlg::IDC_INPUT_ZIP);
        ASSERT_NE(zip, nullptr);
        EXPECT_TRUE(zip->isVisible());
        ModalItem<QLineEdit>(CInputValueDlg::IDC_INPUT_TEXT)->setText(QStringLiteral("NEW"));
        zip->setText(QStringLiteral("98765"));
        ModalItem<QPushButton>(CInputValueDlg::IDC_INPUT_OK)->click();
    });
    const int type = ExpectUndoIdentity({b}, [&] { view->OnCommand(ID_EDIT_ELEMENT_DATA); });
    EXPECT_NE(type, 0);
    EXPECT_EQ(G<CGBar>(b)->GetData(), u"NEW");
    EXPECT_EQ(QString::fromStdU16String(G<CGBar>(b)->GetZipCode()), QStringLiteral("98765"));

    // A text has no zip code to show.
    CWObj* t = AddText(QStringLiteral("Ann"));
    Select({t});
    LaterInModal([] {
        EXPECT_FALSE(ModalItem<QLineEdit>(CInputValueDlg::IDC_INPUT_ZIP)->isVisible());
        QApplication::activeModalWidget()->close();
    });
    const std::size_t steps = doc.Undo().UndoCount();
    view->OnCommand(ID_EDIT_ELEMENT_DATA);
    EXPECT_EQ(doc.Undo().UndoCount(), steps);
    EXPECT_EQ(G<CGTxt>(t)->GetText(), QStringLiteral("Ann"));
}

TEST_F(PropCommand, PictureStepsInMillimetres) {
    const int scale[3] = {GetImageScaleStep(0), GetImageScaleStep(1), GetImageScaleStep(2)};
    const int move[3] = {GetImageMoveStep(0), GetImageMoveStep(1), GetImageMoveStep(2)};
    SetImageMoveStep(1, 8);
    LaterInModal([] {
        auto* normal = ModalItem<CSpinEdit>(CImageControlSetupDlg::IDC_MOVE_NORMAL);
        ASSERT_NE(normal, nullptr);
        EXPECT_EQ(normal->text(), QStringLiteral("0.68 mm"));
        ModalItem<CSpinEdit>(CImageControlSetupDlg::IDC_SCALE_GRAND)->setText(QStringLiteral("99"));
        QApplication::activeModalWidget()->close();  // Cancel
    });
    view->OnCommand(ID_PICTURE_STEPS);
    EXPECT_EQ(GetImageScaleStep(2), scale[2]);
    EXPECT_EQ(GetImageMoveStep(1), 8);
    LaterInModal([] {
        ModalItem<CSpinEdit>(CImageControlSetupDlg::IDC_MOVE_GRAND)->setText(QStringLiteral("1.69"));
        for (auto* b : QApplication::activeModalWidget()->findChildren<QPushButton*>())
            if (b->text() == QStringLiteral("OK")) b->click();
    });
    view->OnCommand(ID_PICTURE_STEPS);
    EXPECT_EQ(GetImageMoveStep(1), 8);
    EXPECT_EQ(GetImageMoveStep(2), 20);
    EXPECT_EQ(GetImageScaleStep(0), scale[0]);
    EXPECT_EQ(GetImageMoveStep(0), move[0]);
    for (int i = 0; i < 3; ++i) {
        SetImageScaleStep(i, scale[i]);
        SetImageMoveStep(i, move[i]);
    }
}

TEST_F(PropCommand, RecordDialogsGetTheSequenceFormula) {
    ASSERT_TRUE(hooks.seq_dialog);
    LaterInModal([] {
        ModalItem<QLineEdit>(CSEQDlg::IDC_PREFIX)->setText(QStringLiteral("ID"));
        ModalItem<QLineEdit>(CSEQDlg::IDC_FORMAT_SIZE)->setText(QStringLiteral("5"));
        ModalItem<QLineEdit>(CSEQDlg::IDC_START)->setText(QStringLiteral("1"));
        ModalItem<QLineEdit>(CSEQDlg::IDC_END)->setText(QStringLiteral("500"));
        ModalItem<QPushButton>(CSEQDlg::IDC_SEQ_OK)->click();
    });
    QString formula;
    EXPECT_TRUE(hooks.seq_dialog(nullptr, formula));
    EXPECT_EQ(formula, QStringLiteral("=SEQ(\"ID%05d\", 1, 500, 1)"));
}

}  // namespace

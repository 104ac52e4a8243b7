// The design view inside the real main frame on the demo project: new
// elements drawn with the mouse after choosing the tool and the face on the
// ribbon, the zoom box after fitting and typing, the units of the property
// pane and dialog, and the element menu's captions by language.
#include <QApplication>
#include <QAbstractButton>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <functional>

#include "FrameFixture.h"
#include "OneCardPrinter.h"
#include "app/FrameParts.h"
#include "app/ShellDesignView.h"
#include "document/CDDoc.h"
#include "document/view/DesignView.h"
#include "document/view/Tools.h"
#include "driver/PrintSystem.h"
#include "framework/PropertyGridView.h"
#include "model/BarcodeTable.h"
#include "model/CGBar.h"
#include "model/CGTxt.h"
#include "model/CWObj.h"
#include "model/ElementLists.h"
#include "model/SelList.h"
#include "properties/InputValueDlg.h"
#include "properties/ObjPropDlg.h"
#include "properties/ObjPropertiesPane.h"
#include "properties/links/PropertyDialogLinks.h"
#include "vprinter/VirtualPrinter.h"

namespace {

// Hands the next modal dialog to `answer` as soon as it shows.
void WhenModal(std::function<void(QWidget*)> answer) {
    auto* timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, answer] {
        QWidget* w = QApplication::activeModalWidget();
        if (!w) return;
        timer->stop();
        timer->deleteLater();
        answer(w);
    });
    timer->start();
}

// A control of a dialog window by its id.
template <class T = QWidget>
T* ControlOf(QWidget* dialog, int id) {
    for (QWidget* w : dialog->findChildren<QWidget*>())
        if (w->property("brelo_ctl_id").toInt() == id)
            if (auto* t = qobject_cast<T*>(w)) return t;
    return nullptr;
}

// Types `text` into the "Input Data" dialog and confirms it.
void TypeIntoInputDialog(const QString& text) {
    WhenModal([text](QWidget* w) {
        auto* edit = ControlOf<QLineEdit>(w, CInputValueDlg::IDC_INPUT_TEXT);
        auto* ok = ControlOf<QAbstractButton>(w, CInputValueDlg::IDC_INPUT_OK);
        if (!edit || !ok) {
            ADD_FAILURE() << "no input dialog: " << w->windowTitle().toStdString();
            if (auto* q = qobject_cast<QDialog*>(w)) q->reject();
            return;
        }
        edit->setText(text);
        ok->click();
    });
}

ElementRecord RecordOf(const CWObj* e) {
    std::vector<uint8_t> b(4096);
    ElementRecord r{};
    if (e->WriteRecord(b.data(), int(b.size())) >= int(sizeof r)) std::memcpy(&r, b.data(), sizeof r);
    return r;
}

}  // namespace

class DesignFrameTest : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        neighbours_ = [](CMainFrame& frame, std::unique_ptr<ProgramFrameParts> parts) {
            InstallPropertyDialogLinks(parts->ViewHooks());
            FrameNeighbours n = ProgramFrameNeighbours(frame, std::move(parts));
            n.designView = ProgramDesignViews(frame);
            return n;
        };
        UseOneCardPrinter(root_.path());
        if (HasFatalFailure()) return;
        frame_ = MakeFrame();
        frame_->resize(1280, 1000);
        frame_->show();
        ASSERT_TRUE(frame_->OpenProject(CopyDemo()));
        QCoreApplication::processEvents();
        view_ = dynamic_cast<CDesignView*>(CDView::GetActiveViewOfFrame());
        ASSERT_NE(view_, nullptr);
        ribbon_ = frame_->Ribbon();
    }
    void TearDown() override {
        if (view_) view_->Sel().Clear();
        frame_.reset();
        FrameTest::TearDown();
    }
    // A click of the left button at a design point, as the mouse gives it.
    void ClickAt(QPoint design, Qt::MouseButton button = Qt::LeftButton) {
        view_->grab();  // the card origin of the current paint
        QTest::mouseClick(view_->viewport(), button, {}, view_->DesignToWindow(design));
        QCoreApplication::processEvents();
    }
    CWObj* Newest() const {
        const auto& list = ElementLists.sides[view_->m_currentSide & 3].main;
        return list.empty() ? nullptr : list.back();
    }
    // Chooses a face in the ribbon's face box, as picking it from the list does.
    void ChooseFace(const QString& face) {
        ribbon_->SetText(ID_FONT_FACE, face);
        frame_->OnCommand(ID_FONT_FACE);
    }

    std::unique_ptr<CMainFrame> frame_;
    CDesignView* view_ = nullptr;
    brelo::ribbon::RibbonModel* ribbon_ = nullptr;
};

TEST_F(DesignFrameTest, ElementsDrawnWithTheRibbonsToolsAndFace) {
    const int side = view_->m_currentSide & 3;
    const bool grey = view_->Doc().GetLayerEnabled(side, 2) != 0;
    // A rectangle and an ellipse: a black line of one dot over the blue fill.
    for (int tool : {ID_TOOL_RECTANGLE, ID_TOOL_ELLIPSE}) {
        frame_->OnCommand(tool);
        ClickAt({740, 440});
        CWObj* e = Newest();
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->GetType(), tool == ID_TOOL_RECTANGLE ? ET_RECT : ET_OVAL);
        const ElementRecord r = RecordOf(e);
        EXPECT_EQ(r.penStyle, 0);
        EXPECT_EQ(r.penWidth, 1);
        EXPECT_EQ(r.penColor, 0u);
        EXPECT_EQ(r.filled, 1);
        EXPECT_EQ(r.fillColor, 0x00FFD9C7u);
    }
    // A text in the face and size the ribbon shows.
    frame_->OnCommand(ID_TOOL_TEXT);
    ChooseFace(QStringLiteral("DejaVu Serif"));
    ribbon_->SetText(ID_FONT_SIZE, QStringLiteral("18"));
    TypeIntoInputDialog(QStringLiteral("Jane Doe"));
    ClickAt({720, 540});
    CWObj* text = Newest();
    ASSERT_TRUE(text && text->GetType() == ET_TEXT);
    auto* t = dynamic_cast<CGTxt*>(text->GetGraphic());
    EXPECT_EQ(t->GetFace(), QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(t->m_size, 18);
    EXPECT_EQ(t->GetText(), QStringLiteral("Jane Doe"));
    ElementRecord r = RecordOf(text);
    EXPECT_EQ(r.penStyle, 255);
    EXPECT_EQ(r.filled, 0);
    EXPECT_EQ(r.layer, grey ? 2 : 1);
    // A barcode of the symbology chosen in the face box.
    frame_->OnCommand(ID_TOOL_BARCODE);
    ChooseFace(QStringLiteral("Code128(B)"));
    TypeIntoInputDialog(QStringLiteral("10040017"));
    ClickAt({720, 450});
    CWObj* bar = Newest();
    ASSERT_TRUE(bar && bar->GetType() == ET_BARCODE);
    auto* b = dynamic_cast<CGBar*>(bar->GetGraphic());
    EXPECT_EQ(b->m_code, BarcodeCode::Code128B);
    EXPECT_EQ(b->GetData(), u"10040017");
    r = RecordOf(bar);
    EXPECT_EQ(r.penStyle, 255);
    EXPECT_EQ(r.filled, 0);
    EXPECT_EQ(r.layer, grey ? 2 : 1);
    EXPECT_EQ(view_->CurrentTool(), &view_->SelectTool());
}

TEST_F(DesignFrameTest, ZoomBoxShowsTheZoomInUse) {
    frame_->OnCommand(ID_ZOOM_200);  // 200 %
    EXPECT_EQ(ribbon_->Text(ID_ZOOM_CUSTOM), QStringLiteral("200 %"));
    frame_->OnCommand(ID_ZOOM_FIT);  // fit to the window
    const QSize c = view_->viewport()->size();
    const int fit = std::min((c.width() - 20) * 100 / 1012, (c.height() - 20) * 100 / 636);
    EXPECT_EQ(view_->ZoomPercent(), fit);
    EXPECT_NE(fit, 100);
    EXPECT_EQ(ribbon_->Text(ID_ZOOM_CUSTOM), QStringLiteral("%1 %").arg(fit));
    // A zoom typed into the box.
    ribbon_->SetText(ID_ZOOM_CUSTOM, QStringLiteral("150"));
    frame_->OnCommand(ID_ZOOM_CUSTOM);
    EXPECT_EQ(view_->ZoomPercent(), 150);
    EXPECT_EQ(ribbon_->Text(ID_ZOOM_CUSTOM), QStringLiteral("150 %"));
}

TEST_F(DesignFrameTest, PaneAndDialogShowTheirUnits) {
    frame_->OnCommand(ID_TOOL_RECTANGLE);
    ClickAt({740, 440});
    CWObj* e = Newest();
    ASSERT_NE(e, nullptr);
    e->GetGraphic()->m_rotation = 90;
    e->GetGraphic()->m_laserPower = 40;
    frame_->RefreshPropertiesPane();
    CObjPropertiesPane* pane = CObjPropertiesPane::Instance();
    ASSERT_NE(pane, nullptr);
    auto row = [&](int id) {
        QTreeWidgetItem* it = pane->Grid()->RowOf(id);
        return it ? it->text(1) : QStringLiteral("<none>");
    };
    const CGBase* g = e->GetGraphic();
    EXPECT_EQ(row(1367), QStringLiteral("%1 dots").arg(g->m_x));
    EXPECT_EQ(row(1372), QStringLiteral("%1 dots").arg(g->m_width));
    EXPECT_EQ(row(1370), QStringLiteral("90 \u00B0"));
    EXPECT_EQ(row(1365), QStringLiteral("40 %"));
    // The property dialog shows millimetres; rotation and laser power are
    // shown as the pane shows them.
    QString left, rotation, power;
    WhenModal([&](QWidget* w) {
        if (auto* e = ControlOf<QLineEdit>(w, CSizePropDlg::IDC_LEFT)) left = e->text();
        if (auto* e = ControlOf<QLineEdit>(w, CSizePropDlg::IDC_ROTATION)) rotation = e->text();
        if (auto* e = ControlOf<QLineEdit>(w, CLaserPropDlg::IDC_POWER)) power = e->text();
        if (auto* q = qobject_cast<QDialog*>(w)) q->reject();
    });
    frame_->OnCommand(ID_OBJECT_PROPERTIES);
    EXPECT_EQ(left, QString::asprintf("%.2f mm", g->m_x * 2540 / 300 / 100.0));
    EXPECT_EQ(rotation, row(1370));
    EXPECT_EQ(power, row(1365));
}

TEST_F(DesignFrameTest, ElementMenuCaptionsFollowTheLanguage) {
    frame_->OnCommand(ID_TOOL_TEXT);
    TypeIntoInputDialog(QStringLiteral("Jane"));
    ClickAt({720, 540});
    CWObj* text = Newest();
    ASSERT_TRUE(text && text->GetType() == ET_TEXT);
    const CGBase* g = text->GetGraphic();
    const QPoint middle(g->m_x + g->m_width / 2, g->m_y + g->m_height / 2);
    auto captions = [&] {
        ClickAt(middle, Qt::RightButton);
        QStringList out;
        if (QMenu* m = view_->LastContextMenu()) {
            for (QAction* a : m->actions())
                if (!a->isSeparator()) out << a->text();
            m->close();
        }
        return out;
    };
    const QStringList english = captions();
    for (int id : {2381, 2382, 2383, 2386, 1101, 1100})
        EXPECT_TRUE(english.contains(LookupResText(id))) << id << " in " << english.join(u'|').toStdString();
    EXPECT_TRUE(english.contains(LookupResText(1097).section(u',', 1, 1).isEmpty() ? LookupResText(1097)
                                                                                    : LookupResText(1097).section(u',', 1, 1)));
    // The French column of the message database (written here, the
    // built one holds English everywhere) captions the menu in French.
    auto& fra = g_BreloDB.m_res_maps[4];
    fra[2381] = QStringLiteral("Ordre");
    fra[2386] = QStringLiteral("Champs");
    fra[1097] = QStringLiteral("Modifier les donn\u00E9es...");
    ASSERT_TRUE(frame_->SetLanguage(1232));
    const QStringList french = captions();
    EXPECT_TRUE(french.contains(QStringLiteral("Ordre"))) << french.join(u'|').toStdString();
    EXPECT_TRUE(french.contains(QStringLiteral("Champs")));
    EXPECT_TRUE(french.contains(QStringLiteral("Modifier les donn\u00E9es...")));
    frame_->SetLanguage(ID_LANGUAGE_ENGLISH);
}

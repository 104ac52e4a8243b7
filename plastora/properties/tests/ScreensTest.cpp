// The dialogs as a user sees them: every page of the object property
// dialog for a text, a picture and a barcode, and the small dialogs. Under
// Xvfb the pictures are kept as artifacts ($BRELO_SCREENSHOT_DIR); every
// run checks that no control sticks out of its window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QTabBar>

#include "Helpers.h"
#include "model/CGBar.h"
#include "model/CGTxt.h"
#include "model/CWObj.h"
#include "model/ElementLists.h"
#include "model/SelList.h"
#include "model/UnitConverter.h"
#include "properties/ImageControlSetupDlg.h"
#include "properties/ObjPropDlg.h"
#include "properties/SeqDlg.h"
#include "testing/TempDir.h"
#include "database/SQLiteWrapper.h"

namespace {

// Visible children must lie inside the window that holds them.
void ExpectInside(QWidget* top, const std::string& what) {
    // findChildren walks the whole tree, so a control in a nested group is measured against that
    // group and not against the top window.
    for (QWidget* w : top->findChildren<QWidget*>()) {
        // Controls hidden inside the window, such as those on pages not selected, are left out. A
        // child that is a window of its own has screen coordinates, which can't be compared with
        // its parent's rectangle.
        if (!w->isVisibleTo(top) || !w->parentWidget() || w->isWindow()) continue;
        // rect() starts at 0,0 and geometry() is given in the parent's coordinates, so the two
        // compare directly.
        const QRect inner = w->parentWidget()->rect();
        EXPECT_TRUE(inner.contains(w->geometry())) << what << ": " << w->metaObject()->className() << " "
                                                   << w->property("brelo_ctl_id").toInt();
        // Captions fit their controls.
        QString text;
        // Just check boxes and labels give a text here; for other controls it stays empty and the
        // caption checks are skipped.
        if (auto* b = qobject_cast<QCheckBox*>(w)) text = b->text();
        else if (auto* l = qobject_cast<QLabel*>(w)) text = l->text();
        if (!text.isEmpty()) {
            // A label that wraps may be narrower than its hint, so it is measured by height alone,
            // at the width it really has. One pixel of slack is allowed both ways.
            if (!qobject_cast<QLabel*>(w) || !qobject_cast<QLabel*>(w)->wordWrap()) {
                EXPECT_LE(w->sizeHint().width(), w->width() + 1) << what << ": \"" << text.toStdString() << "\"";
            }
            if (auto* l = qobject_cast<QLabel*>(w)) {
                EXPECT_LE(l->wordWrap() ? l->heightForWidth(l->width()) : l->sizeHint().height(), w->height() + 1)
                    << what << ": \"" << text.toStdString() << "\"";
            }
        }
    }
}

TEST(Screens, ObjectPropertyPages) {
    UnitConverter::SetResolution(300, 300);
    // The program's own interface texts, so the captions are the real ones.
    const QString db = QString::fromStdString(brelo::testing::BinDir()) + QStringLiteral("/BRELO.db");
    ASSERT_TRUE(g_BreloDB.OpenMsgDB(db));
    ASSERT_TRUE(g_BreloDB.m_msg_db->LoadStringTable(QStringLiteral("ResourceString"), g_BreloDB.m_language));
    g_BreloDB.CloseMsgDB();
    struct Kind {
        int type;
        const char* name;
        // The tab captions in order, joined by commas. The comparison is exact, so a page that is
        // added, missing or moved fails the test; a picture, for one, has no Data page.
        const char* captions;
    } kinds[] = {{ET_TEXT, "text", "Data,Common,Size,Text,Laser"},
                 {ET_IMAGE, "picture", "Common,Size,Image,Laser"},
                 {ET_BARCODE, "barcode", "Data,Common,Size,Barcode,Laser"}};
    Selection selection;  // the design's selection the dialog edits
    for (const Kind& k : kinds) {
        // Each kind starts from an empty selection and empty lists, so the dialog edits a single
        // object.
        selection.Clear();
        ClearAllElementLists(selection);
        CWObj* e = CreateElement(0, 1, 0, k.type, {100, 100, 500, 260}, PenRecord{}, FillRecord{1, 0xFFFFFF, 0},
                                 TextPropsRecord{}, LaserRecord{});
        ElementLists.sides[0].main.push_back(e);
        selection.Select(e, 1);
        // The cast gives null for other kinds, so the picture gets neither text nor code data.
        if (auto* t = dynamic_cast<CGTxt*>(e->GetGraphic())) t->SetText(QStringLiteral("Sample text"));
        if (auto* b = dynamic_cast<CGBar*>(e->GetGraphic())) {
            b->m_code = BarcodeCode::MaxiCode;
            b->SetData(u"1234567");
        }
        CObjPropDlg d(selection);
        PrepareObjectPropertyDialog(d, nullptr);
        ASSERT_TRUE(d.Create());
        QStringList captions;
        for (int i = 0; i < d.Tabs()->count(); ++i) captions << d.Tabs()->tabText(i);
        EXPECT_EQ(captions.join(u','), QString::fromLatin1(k.captions));
        // Pages are selected by id, and pending events run before measuring so that the layout has
        // settled. The name uses the current tab's caption in lower case: the picture's Size page
        // becomes objprop_picture_size.
        for (int id : d.TabIds()) {
            ASSERT_TRUE(d.SelectPage(id));
            QApplication::processEvents();
            const std::string name = std::string("objprop_") + k.name + "_" +
                                     d.Tabs()->tabText(d.Tabs()->currentIndex()).toLower().toStdString();
            ExpectInside(d.widget(), name);
            KeepScreenshot(d.widget(), name.c_str());
        }
    }
    selection.Clear();
    ClearAllElementLists(selection);
    // The element lists and the resolution are shared by the whole process and would otherwise
    // carry over into the next test.
    UnitConverter::SetResolution(0, 0);
}

TEST(Screens, SmallDialogs) {
    CSEQDlg seq;
    ASSERT_TRUE(seq.Create());
    seq.SetDlgItemText(CSEQDlg::IDC_PREFIX, QStringLiteral("No."));
    seq.SetDlgItemText(CSEQDlg::IDC_FORMAT_SIZE, QStringLiteral("4"));
    QApplication::processEvents();
    ExpectInside(seq.widget(), "seq");
    KeepScreenshot(seq.widget(), "seq_settings");
    CImageControlSetupDlg steps;
    ASSERT_TRUE(steps.Create());
    QApplication::processEvents();
    ExpectInside(steps.widget(), "steps");
    KeepScreenshot(steps.widget(), "image_control_setup");
}

}  // namespace

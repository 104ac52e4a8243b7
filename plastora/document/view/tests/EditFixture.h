// A design view over a new design for the command and property tests,
// with element makers and the undo identity check.
#pragma once
#include <gtest/gtest.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <functional>
#include <memory>
#include <vector>

#include "document/CDDoc.h"
#include "document/CardMetrics.h"
#include "document/view/DesignView.h"
#include "document/view/Undo.h"
#include "properties/ObjPropertiesPane.h"
#include "TestViewFrame.h"
#include "shell/Menus.h"
#include "model/CGBar.h"
#include "model/CGFld.h"
#include "model/CGImg.h"
#include "model/CGShapes.h"
#include "model/CGTxt.h"
#include "model/CWObj.h"
#include "model/ElementLists.h"
#include "model/SelList.h"

namespace edit_test {

// Yields null when the element's graphic is of another class, so tests also use it to ask what
// kind an element is. The makers below dereference the result at once because they have just
// chosen the type themselves.
template <class T>
T* G(CWObj* e) {
    return dynamic_cast<T*>(e->GetGraphic());
}

// The test frame with the property pane's part, as the program has it.
struct EditViewFrame : TestViewFrame {
    void IdleRefreshPropertiesPane() override {
        // Instance() can be null, in which case there is no pane to refresh.
        if (CObjPropertiesPane* pane = CObjPropertiesPane::Instance()) pane->Refresh(0);
    }
    std::intptr_t PropertyConstraintData(int id, const QString& text) override {
        return CObjPropertiesPane::GetConstraintData(id, text);
    }
};

// gtest builds a new fixture for each test, so doc, frame and view start fresh. ElementLists, the
// field list and g_CardMetrics are globals that outlive it, so SetUp sets the card size and
// TearDown empties the lists.
struct EditFixture : ::testing::Test {
    CDDoc doc;
    EditViewFrame frame;
    std::unique_ptr<CDesignView> view;

    void SetUp() override {
        // The context menu as the program's frame hands it to the view.
        frame.contextMenu = &BuildDesignContextMenu;
        doc.OnNewDocument();
        // Expected rectangles in the tests are worked out from this card size; a centred picture
        // 100 wide, for example, starts at (1012 - 100) / 2 = 456.
        g_CardMetrics.szPaper = QSize(1012, 636);
        doc.Undo().Clear();
        view = std::make_unique<CDesignView>(doc, frame);
        // Card size plus 20 in each direction.
        view->resize(1032, 656);
        view->OnInitialUpdate();
    }
    void TearDown() override {
        // The view was built on doc and frame, so it goes before their contents are emptied. The
        // selection is cleared before the lists that hold its elements.
        view.reset();
        doc.Undo().Clear();
        doc.Selection().Clear();
        ClearAllElementLists(doc.Selection());
        ClearFieldList();
    }
    // Puts the element straight into its side's and layer's list, without selecting it or
    // recording an undo step, so tests can count steps from zero after building their elements.
    CWObj* Add(int type, RectRecord r = {100, 100, 300, 200}, int side = 0, int layer = 1) {
        CWObj* e = CreateElement(uint8_t(side), uint8_t(layer), 0, type, r, PenRecord{}, FillRecord{1, 0xFF, 0},
                                 TextPropsRecord{}, LaserRecord{});
        ElementLists.ListFor(side, layer).push_back(e);
        return e;
    }
    CWObj* AddText(const QString& text, RectRecord r = {100, 100, 300, 160}, int side = 0) {
        CWObj* e = Add(ET_TEXT, r, side);
        G<CGTxt>(e)->SetText(text);
        return e;
    }
    CWObj* AddBarcode(uint64_t code, const std::u16string& data, RectRecord r = {100, 300, 500, 400}) {
        CWObj* e = Add(ET_BARCODE, r);
        G<CGBar>(e)->m_code = code;
        G<CGBar>(e)->SetData(data);
        return e;
    }
    // A picture holding a w x h photo (a PNG in memory).
    CWObj* AddPicture(RectRecord r = {100, 100, 300, 200}, int w = 40, int h = 20) {
        // With the default arguments the photo (40 x 20) and the frame (200 x 100) share the ratio
        // 2:1.
        CWObj* e = Add(ET_IMAGE, r);
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(Qt::red);
        QByteArray bytes;
        QBuffer buf(&bytes);
        buf.open(QIODevice::WriteOnly);
        img.save(&buf, "PNG");
        auto* g = G<CGImg>(e);
        g->LoadImageData(bytes.constData(), std::size_t(bytes.size()));
        g->SetZoom(g->m_zoomMethod, g->m_scaleX, g->m_scaleY, 1);  // fitted to its frame, as placed
        return e;
    }
    static int AddField(const char16_t* name, const char16_t* value = u"") {
        auto* f = new CGFld;
        f->SetName(name);
        f->SetValue(value);
        // The count is read before the field is appended, so indexes start at 0: the first field
        // gets 0, the second 1. This relies on the list being empty when the test begins.
        f->m_index = GetFieldList().GetCount();
        GetFieldList().AddTail(f);
        return f->m_index;
    }
    void Select(std::initializer_list<CWObj*> elements) {
        doc.Selection().Clear();
        for (CWObj* e : elements) doc.Selection().Select(e, 1);
    }
    static std::vector<uint8_t> Record(const CWObj* e) {
        std::vector<uint8_t> b(1 << 16);
        // WriteRecord returns the length written; a negative result becomes an empty record
        // instead of a huge size.
        b.resize(std::size_t(std::max(0, e->WriteRecord(b.data(), int(b.size())))));
        return b;
    }
    static std::vector<std::vector<uint8_t>> Records(const std::vector<CWObj*>& elements) {
        std::vector<std::vector<uint8_t>> out;
        for (const CWObj* e : elements) out.push_back(Record(e));
        return out;
    }
    // Runs an edit that records one step and checks that undo brings back
    // every element's bytes and redo the edited ones. Returns the step's type.
    int ExpectUndoIdentity(const std::vector<CWObj*>& elements, const std::function<void()>& edit) {
        // Taken before the edit runs. The same pointers are read again after the edit, the undo
        // and the redo, so the elements must stay alive throughout.
        const auto before = Records(elements);
        const std::size_t steps = doc.Undo().UndoCount();
        edit();
        EXPECT_EQ(doc.Undo().UndoCount(), steps + 1) << "one new step";
        // EXPECT_EQ does not stop the function, so this return keeps the undo checks from running
        // on a missing or wrong step.
        if (doc.Undo().UndoCount() != steps + 1) return 0;
        const int type = doc.Undo().LastUndo()->type;
        const auto after = Records(elements);
        // An empty list of elements checks the step count and type alone.
        if (!elements.empty()) { EXPECT_NE(before, after) << "the edit changed nothing"; }
        EXPECT_EQ(doc.Undo().UndoRedo(1), 1);
        {
            const auto now = Records(elements);
            // Names the first differing byte of each element to help find the field at fault.
            // Differences in length are left to the whole comparison below.
            for (std::size_t i = 0; i < now.size() && i < before.size(); ++i)
                for (std::size_t k = 0; k < now[i].size() && k < before[i].size(); ++k)
                    if (now[i][k] != before[i][k]) {
                        ADD_FAILURE() << "element " << i << " differs at byte " << k << ": " << int(before[i][k]) << " -> " << int(now[i][k]);
                        break;
                    }
        }
        EXPECT_EQ(Records(elements), before) << "undo of type " << type;
        // The helper ends with the edit redone, so callers can go on to check the edited values.
        EXPECT_EQ(doc.Undo().UndoRedo(0), 1);
        EXPECT_EQ(Records(elements), after) << "redo of type " << type;
        return type;
    }
};

}  // namespace edit_test

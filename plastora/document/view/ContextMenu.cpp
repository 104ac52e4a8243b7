// The design view's element menu and the binding of a data field to the
// primary selected element.
#include <QMenu>
#include <algorithm>
#include <map>
#include <vector>

#include "database/CBreloDB.h"
#include "document/CDDoc.h"
#include "document/view/DesignView.h"
#include "document/view/Undo.h"
#include "model/CGBar.h"
#include "model/CGFld.h"
#include "model/CGImg.h"
#include "model/CGTxt.h"
#include "model/CWObj.h"
#include "model/ElementLists.h"
#include "model/SelList.h"
#include "core/MsgBoxes.h"
#include "database/MsgTexts.h"

namespace {

// The caption of the context menu's side-pane switch (command 1461, whose
// own text names the ribbon's ruler switch).
constexpr int kSidePanesText = 1462;

// The value -1 means "no field". It also covers a missing element or graphic, so a caller may pass
// a null pointer.
int FieldIndexOf(const CWObj* e) { return e && e->GetGraphic() ? e->GetGraphic()->GetFieldIndex() : -1; }

// The element itself must not be null. The index is stored in text, barcode and picture graphics;
// with no graphic, or one of another class, nothing changes.
void SetFieldIndex(CWObj* e, int index) {
    CGBase* g = e->GetGraphic();
    if (auto* t = dynamic_cast<CGTxt*>(g)) t->m_fieldIndex = index;
    else if (auto* b = dynamic_cast<CGBar*>(g)) b->m_fieldIndex = index;
    else if (auto* i = dynamic_cast<CGImg*>(g)) i->m_fieldIndex = index;
}

// Gives the type shared by the whole selection, or 0 for an empty or mixed one. Two pictures give
// ET_IMAGE; a picture and a text give 0, which leads TrimContextMenu to its general entry list.
int CommonType(const SelectionList& selection) {
    int type = -1;
    for (CWObj* e : selection) {
        if (type == -1) type = e->GetType();
        else if (type != e->GetType()) return 0;
    }
    return type < 0 ? 0 : type;
}

// The entries of the full element menu by key: a command's id, or for a
// submenu the id of its first entry.
int MenuKey(const QAction* a) {
    // A submenu is recognised by its first entry alone. Putting another entry first changes its
    // key, and TrimContextMenu would then no longer find it in its keep list.
    if (a->menu()) {
        const QList<QAction*> items = a->menu()->actions();
        return items.isEmpty() ? 0 : items.first()->data().toInt();
    }
    return a->isSeparator() ? 0 : a->data().toInt();
}

// MenuKey also returns 0 for separators, so this value cannot collide with an entry that is looked
// up by key.
constexpr int kSep = 0;
constexpr int kOrderMenu = ID_BRING_TO_FRONT, kAlignMenu = ID_ALIGN_LEFT, kTurnMenu = ID_TURN_90,
              kScaleMenu = ID_PICTURE_FIT_WIDTH, kPictureTurnMenu = ID_PICTURE_TURN_90, kFieldsMenu = ID_ADD_FIELD;

}  // namespace

// Takes the frame's full menu apart, puts back the entries named in a keep list, then sets their
// states and adds the data fields. The returned menu stays in m_menu and is deleted by the next
// call, so a caller must not hold on to it.
QMenu* CDesignView::TrimContextMenu(QPoint point, bool open) {
    delete m_menu;
    // The full menu with the interface texts of the current language, cut
    // to what fits the selection.
    m_menu = Frame().DesignContextMenu();
    // The window flags are passed again because setParent without them would turn the popup into
    // an ordinary child widget.
    m_menu->setParent(this, m_menu->windowFlags());
    QMenu* menu = m_menu;
    CWObj* primary = Sel().First();
    const bool bgEdit = GetFrameValue(m_currentSide) != 0;
    // Here -1 means nothing is selected and 0 means a mixed selection. The image, text and barcode
    // branches below can therefore rely on a primary element.
    const int common = primary ? CommonType(Sel().List()) : -1;
    std::vector<int> keep;
    if (!primary) keep = {ID_EDIT_CUT, ID_EDIT_COPY, ID_PASTE_AT_POINT, kSep, ID_SIDE_PANES, ID_GRID};
    else if (common == ET_IMAGE)
        keep = {ID_EDIT_CUT,
                ID_EDIT_COPY,
                ID_PASTE_AT_POINT,
                kSep,
                kOrderMenu,
                kAlignMenu,
                kSep,
                kScaleMenu,
                kPictureTurnMenu,
                ID_REPLACE_PICTURE,
                ID_SAVE_PICTURE,
                kSep,
                kFieldsMenu,
                kSep,
                ID_SET_AS_DEFAULT,
                ID_OBJECT_PROPERTIES};
    else if (common == ET_TEXT || common == ET_BARCODE)
        keep = {ID_EDIT_CUT, ID_EDIT_COPY,      ID_PASTE_AT_POINT,    kSep, kOrderMenu,
                kAlignMenu,  kTurnMenu,         ID_EDIT_ELEMENT_DATA, kSep, kFieldsMenu,
                kSep,        ID_SET_AS_DEFAULT, ID_OBJECT_PROPERTIES};
    else
        keep = {ID_EDIT_CUT, ID_EDIT_COPY,      ID_PASTE_AT_POINT,   kSep, kOrderMenu, kAlignMenu, kTurnMenu,
                kSep,        ID_SET_AS_DEFAULT, ID_OBJECT_PROPERTIES};
    // Actions move from the menu into this map and from there back into the menu. Whatever is
    // still in the map after the keep loop is surplus.
    std::map<int, QAction*> built;
    // The list returned by actions() is a copy, so removing actions during the walk does not
    // disturb the loop.
    for (QAction* a : menu->actions()) {
        menu->removeAction(a);
        if (const int key = MenuKey(a)) built.emplace(key, a);
        else if (!a->menu()) delete a;
    }
    std::map<int, QMenu*> subs;
    for (int key : keep) {
        if (key == kSep) {
            menu->addSeparator();
            continue;
        }
        auto it = built.find(key);
        if (it == built.end()) continue;  // no text for it in this language
        menu->addAction(it->second);
        if (it->second->menu()) subs[key] = it->second->menu();
        // A reused action must leave the map, or the clean-up loop below would delete an entry
        // that is now shown.
        built.erase(it);
    }
    // A submenu owns the action that stands for it, so deleting the menu removes both. A plain
    // entry is deleted directly.
    for (auto& [key, a] : built) {
        if (QMenu* m = a->menu()) delete m;
        else delete a;
    }
    // Enable and check states by the commands' update rules.
    auto update = [this](QMenu* m) {
        for (QAction* a : m->actions()) {
            if (a->isSeparator() || a->menu()) continue;
            bool enabled = true, checked = false;
            // An id without an update rule returns false and keeps the state the frame gave it. An
            // entry is made checkable just while it is checked, so an unchecked command shows no
            // empty box.
            if (OnUpdateCommand(a->data().toInt(), enabled, checked)) {
                a->setEnabled(enabled);
                a->setCheckable(checked);
                a->setChecked(checked);
            }
        }
    };
    update(menu);
    for (auto& [key, m] : subs) update(m);
    // This pass runs after the update rules so that its settings win: cut and copy depend on a
    // selection, and the two switches stay checkable even when they are off.
    for (QAction* a : menu->actions()) {
        const int id = a->data().toInt();
        if (id == ID_EDIT_CUT || id == ID_EDIT_COPY) a->setEnabled(primary != nullptr);
        if (id == ID_SIDE_PANES) {
            a->setText(LookupResText(kSidePanesText));
            a->setCheckable(true);
            a->setChecked(Frame().IsPaneVisible());
        }
        if (id == ID_GRID) {
            a->setCheckable(true);
            a->setChecked(GetGrid());
        }
    }
    // While the background is being edited the order commands are greyed but stay visible.
    if (QMenu* z = subs.count(kOrderMenu) ? subs[kOrderMenu] : nullptr)
        if (bgEdit)
            for (QAction* a : z->actions()) a->setEnabled(false);
    // The scaling submenu is kept just for a selection of pictures, so primary is not null here.
    if (QMenu* scale = subs.count(kScaleMenu) ? subs[kScaleMenu] : nullptr)
        if (auto* img = dynamic_cast<CGImg*>(primary->GetGraphic())) {
            // A mark appears only when the selected pictures agree. With methods 1 and 1 entry 1
            // is checked; with 1 and 2 no entry is.
            bool same = true;
            for (CWObj* e : Sel().List())
                if (auto* o = dynamic_cast<CGImg*>(e->GetGraphic())) same &= o->m_zoomMethod == img->m_zoomMethod;
            const QList<QAction*> acts = scale->actions();
            // The position of an entry is compared with m_zoomMethod, so the first four entries
            // must stay in the order of the method values 0 to 3.
            for (int i = 0; i < 4 && i < acts.size(); ++i) {
                acts[i]->setCheckable(true);
                acts[i]->setChecked(same && img->m_zoomMethod == i);
            }
        }
    if (QMenu* turn = subs.count(kPictureTurnMenu) ? subs[kPictureTurnMenu] : nullptr)
        for (QAction* a : turn->actions()) {
            const int id = a->data().toInt();
            if (id == ID_MIRROR_LEFT_RIGHT || id == ID_MIRROR_TOP_BOTTOM) {
                // Both mirror marks show the primary element's state, whatever the other selected
                // pictures have.
                a->setCheckable(true);
                a->setChecked(id == ID_MIRROR_LEFT_RIGHT ? primary->GetGraphic()->GetFlipX()
                                                         : primary->GetGraphic()->GetFlipY());
            }
        }
    if (QMenu* fields = subs.count(kFieldsMenu) ? subs[kFieldsMenu] : nullptr) {
        fields->setObjectName(QStringLiteral("fields"));
        const FieldPtrList& list = GetFieldList();
        // The fields go above the submenu's own entries, parted from them by a separator.
        QAction* first = fields->actions().value(0);
        if (!list.IsEmpty()) {
            first = fields->insertSeparator(first);
            int n = 0;
            const int bound = FieldIndexOf(primary);
            for (const CGFld* f : list) {
                QAction* a = new QAction(f->GetName(), fields);
                // The id carries the field's position in the list, not its m_index; the triggered
                // handler below counts through the same list to find the field again.
                a->setData(ID_BIND_FIELD_FIRST + n);
                a->setCheckable(true);
                a->setChecked(bound == f->m_index);
                // Each new action is inserted before the previous one, so fields A, B, C appear as
                // C, B, A. Their ids still follow the list order: A has offset 0 and C has offset
                // 2.
                fields->insertAction(first, a);
                first = a;
                ++n;
            }
        }
        // Unbinding needs a field list and a bound primary element. The background rule follows
        // and overrides this result, so the order matters.
        for (QAction* a : fields->actions())
            if (a->data().toInt() == ID_UNBIND_FIELD) a->setEnabled(!list.IsEmpty() && FieldIndexOf(primary) != -1);
        if (bgEdit)
            for (QAction* a : fields->actions()) a->setEnabled(false);
        // A design file opened alone has no card table to bind to.
        if (g_BreloDB.m_open_type == 1) fields->setEnabled(false);
    }
    // The click is the paste point of "Paste Here" (1099); the paste
    // position of Ctrl+V and its cascade stays as it was.
    ClipState& clip = Doc().Clip();
    clip.contextX = point.x();
    clip.contextY = point.y();
    connect(menu, &QMenu::triggered, this, [this](QAction* a) {
        const int id = a->data().toInt();
        if (id >= ID_BIND_FIELD_FIRST && id < ID_BIND_FIELD_LAST) {
            // With offset 2 the loop passes positions 0 and 1 and binds the third field. An offset
            // beyond the end of the list binds nothing.
            int n = 0;
            for (const CGFld* f : GetFieldList())
                if (n++ == id - ID_BIND_FIELD_FIRST) BindFieldToSelection(f->GetName());
            return;
        }
        if (id == ID_SIDE_PANES) return OnToggleSidePanes();
        // Through the frame's routing, as a ribbon click goes: the ribbon's
        // states follow the command at once.
        SendCommand(id);
    });
    // popup() returns at once, so the choice arrives later through the triggered handler. With
    // open false the menu is built but not shown.
    if (open) menu->popup(QCursor::pos());
    return menu;
}

void CDesignView::OnToggleSidePanes() {
    Frame().ToggleSidePanes();
}

// Binds the primary element to the named field, even when more elements are selected. A name that
// matches no field leaves the index at -1, which removes the binding.
void CDesignView::BindFieldToSelection(const QString& name) {
    // The destructor refreshes the field dialog on every way out of this method, including the
    // early returns and the two error messages.
    struct RefreshAfter {
        CDesignView* v;
        ~RefreshAfter() { v->RefreshFieldDialog(); }
    } refresh{this};
    int index = -1;
    for (const CGFld* f : GetFieldList())
        if (f->GetName() == name) index = f->m_index;
    CWObj* e = Sel().First();
    if (!e || !e->GetGraphic()) return;
    // A field may serve pictures or texts and barcodes, but not both kinds. The lists of all sides
    // are searched for elements already using it; deleted ones do not count.
    bool pictureUse = false, textUse = false;
    if (index != -1)
        for (const SideElementLists& s : ElementLists.sides)
            for (const auto* list : {&s.main, &s.overlay, &s.fluorescent})
                for (const CWObj* o : *list) {
                    if (o->IsDeleted() || FieldIndexOf(o) != index) continue;
                    if (o->GetType() == ET_IMAGE) pictureUse = true;
                    if (o->GetType() == ET_TEXT || o->GetType() == ET_BARCODE) textUse = true;
                }
    const bool isPicture = e->GetType() == ET_IMAGE;
    if (pictureUse && !isPicture) {
        ShowErrorMsgBox(LookupResText(2278));
        return;
    }
    if (textUse && isPicture) {
        ShowErrorMsgBox(LookupResText(2277));
        return;
    }
    // The step starts after the checks, so a refused binding creates none. The element is added
    // before its index changes.
    UndoStep step(Doc().Undo(), UA_BINDFIELD, &Sel().List());
    step.Add(e);
    SetFieldIndex(e, index);
    QString value;
    // A picture gives the path it was loaded from (none for a picture read
    // with its design): its bare name would not load again, and the re-read
    // below would leave it without its picture.
    if (auto* img = dynamic_cast<CGImg*>(e->GetGraphic())) value = QString::fromStdString(img->GetFullPath());
    else if (auto* t = dynamic_cast<CGTxt*>(e->GetGraphic())) value = t->GetText();
    else if (auto* b = dynamic_cast<CGBar*>(e->GetGraphic()))
        value = b->m_data ? QString::fromUtf16(b->m_data.get(), b->m_dataLength) : QString();
    if (index >= 0 && !value.isEmpty())
        for (CGFld* f : GetFieldList())
            if (f->m_index == index) {
                // At most 1023 UTF-16 units reach the field; longer content is cut here while the
                // element's own text is not touched by this line.
                const std::u16string v = value.left(1023).toStdU16String();
                f->SetValue(v.c_str());
            }
    // The field has received the element's content by now, so this refresh reads that back. If the
    // element had no content, the field keeps its value and the element takes it over.
    e->GetGraphic()->RefreshFromField();
    step.Commit();
    if (CDDoc* doc = GetDocument()) doc->SetModifiedFlag(true);
    InvalidateDesign();
}

// The design view's element menu and the binding of a data field to the
// primary selected element.
#include <QMenu>
#include <algorithm>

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
#include "shell/core/MsgBoxes.h"
#include "shell/core/MsgText.h"

namespace {

// Entry captions: the interface texts of the commands, except where the
// text of an id names another action.
QString Caption(int id) {
    switch (id) {
    case 1097: return QObject::tr("Edit Data");
    case 1145: return QObject::tr("Unbind Field");
    case 1146: return QObject::tr("Add Data Field");
    default: break;
    }
    const QString t = LookupResText(id);
    return t.isEmpty() ? QString::number(id) : t.section('\n', -1);
}

int FieldIndexOf(const CWObj* e) { return e && e->GetGraphic() ? e->GetGraphic()->GetFieldIndex() : -1; }

void SetFieldIndex(CWObj* e, int index) {
    CGBase* g = e->GetGraphic();
    if (auto* t = dynamic_cast<CGTxt*>(g)) t->m_fieldIndex = index;
    else if (auto* b = dynamic_cast<CGBar*>(g)) b->m_fieldIndex = index;
    else if (auto* i = dynamic_cast<CGImg*>(g)) i->m_fieldIndex = index;
}

int CommonType() {
    int type = -1;
    for (CWObj* e : GetSelList()) {
        if (type == -1) type = e->GetType();
        else if (type != e->GetType()) return 0;
    }
    return type < 0 ? 0 : type;
}

}  // namespace

QMenu* CDesignView::TrimContextMenu(QPoint point, bool open) {
    delete m_menu;
    m_menu = new QMenu(this);
    QMenu* menu = m_menu;
    CWObj* primary = GetFirstSelected();
    const bool bgEdit = GetFrameValue(m_currentSide) != 0;
    const int common = primary ? CommonType() : -1;
    auto entry = [&](QMenu* m, int id) {
        QAction* a = m->addAction(Caption(id));
        a->setData(id);
        bool enabled = true, checked = false;
        if (OnUpdateCommand(id, enabled, checked)) {
            a->setEnabled(enabled);
            a->setCheckable(checked);
            a->setChecked(checked);
        }
        return a;
    };
    auto sub = [&](const QString& title, std::initializer_list<int> ids) {
        QMenu* m = menu->addMenu(title);
        for (int id : ids) {
            if (id == 0) m->addSeparator();
            else entry(m, id);
        }
        return m;
    };
    const bool any = primary != nullptr;
    entry(menu, 57635)->setEnabled(any);
    entry(menu, 57634)->setEnabled(any);
    entry(menu, 1099);
    menu->addSeparator();
    if (!any) {
        QAction* panes = entry(menu, 1461);
        panes->setCheckable(true);
        panes->setChecked(IsPaneVisibleLink());
        QAction* grid = entry(menu, 1450);
        grid->setCheckable(true);
        grid->setChecked(GetGrid());
    } else {
        QMenu* z = sub(tr("Order"), {1017, 1016, 1014, 1015});
        if (bgEdit)
            for (QAction* a : z->actions()) a->setEnabled(false);
        sub(tr("Align"), {1027, 1029, 0, 1030, 1025, 0, 1021, 1023, 0, 1012, 1013});
        if (common != ET_IMAGE) sub(tr("Rotate"), {1283, 1282, 1281});
        if (common == ET_TEXT || common == ET_BARCODE) entry(menu, 1097);
        menu->addSeparator();
        if (common == ET_IMAGE) {
            QMenu* scale = sub(tr("Picture Size"), {1091, 1093, 1090, 1094, 0, 1199, 1197});
            if (auto* img = dynamic_cast<CGImg*>(primary->GetGraphic())) {
                bool same = true;
                for (CWObj* e : GetSelList())
                    if (auto* o = dynamic_cast<CGImg*>(e->GetGraphic())) same &= o->m_zoomMethod == img->m_zoomMethod;
                const QList<QAction*> acts = scale->actions();
                for (int i = 0; i < 4 && i < acts.size(); ++i) {
                    acts[i]->setCheckable(true);
                    acts[i]->setChecked(same && img->m_zoomMethod == i);
                }
            }
            QMenu* turn = sub(tr("Picture Rotation"), {1215, 1214, 1213, 0, 1286, 1288});
            for (QAction* a : turn->actions()) {
                const int id = a->data().toInt();
                if (id == 1286 || id == 1288) {
                    a->setCheckable(true);
                    a->setChecked(id == 1286 ? primary->GetGraphic()->GetFlipX() : primary->GetGraphic()->GetFlipY());
                }
            }
            entry(menu, 1089);
            entry(menu, 1704);
            menu->addSeparator();
        }
        if (common == ET_IMAGE || common == ET_TEXT || common == ET_BARCODE) {
            QMenu* fields = sub(tr("Fields"), {1146, 1145, 1148});
            fields->setObjectName(QStringLiteral("fields"));
            const FieldPtrList& list = GetFieldList();
            QAction* first = fields->actions().value(0);
            if (!list.IsEmpty()) {
                QAction* sep = fields->insertSeparator(first);
                first = sep;
                int n = 0;
                const int bound = FieldIndexOf(primary);
                for (const CGFld* f : list) {
                    QAction* a = new QAction(f->GetName(), fields);
                    a->setData(40000 + n);
                    a->setCheckable(true);
                    a->setChecked(bound == f->m_index);
                    fields->insertAction(first, a);
                    first = a;
                    ++n;
                }
            }
            for (QAction* a : fields->actions())
                if (a->data().toInt() == 1145) a->setEnabled(!list.IsEmpty() && FieldIndexOf(primary) != -1);
            if (bgEdit)
                for (QAction* a : fields->actions()) a->setEnabled(false);
            if (g_BreloDB.m_open_state == 1) fields->setEnabled(false);
            menu->addSeparator();
        }
        entry(menu, 1101);
        entry(menu, 1100);
    }
    ClipState& clip = GetSelectionRecord();
    clip.pasteX = point.x();
    clip.pasteY = point.y();
    connect(menu, &QMenu::triggered, this, [this](QAction* a) {
        const int id = a->data().toInt();
        if (id >= 40000 && id < 50000) {
            int n = 0;
            for (const CGFld* f : GetFieldList())
                if (n++ == id - 40000) BindFieldToSelection(f->GetName());
            return;
        }
        OnCommand(id);
    });
    if (open) menu->popup(QCursor::pos());
    return menu;
}

void CDesignView::BindFieldToSelection(const QString& name) {
    int index = -1;
    for (const CGFld* f : GetFieldList())
        if (f->GetName() == name) index = f->m_index;
    CWObj* e = GetFirstSelected();
    if (!e || !e->GetGraphic()) return;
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
    g_Undo.AddUndo(1, UA_BINDFIELD, e, &GetSelList());
    SetFieldIndex(e, index);
    QString value;
    if (auto* img = dynamic_cast<CGImg*>(e->GetGraphic())) value = QString::fromStdU16String(img->GetName());
    else if (auto* t = dynamic_cast<CGTxt*>(e->GetGraphic())) value = t->GetText();
    else if (auto* b = dynamic_cast<CGBar*>(e->GetGraphic()))
        value = b->m_data ? QString::fromUtf16(b->m_data.get(), b->m_dataLength) : QString();
    if (index >= 0 && !value.isEmpty())
        for (CGFld* f : GetFieldList())
            if (f->m_index == index) {
                const std::u16string v = value.left(1023).toStdU16String();
                f->SetValue(v.c_str());
            }
    e->GetGraphic()->RefreshFromField();
    if (CDDoc* doc = GetDocument()) doc->SetModifiedFlag(true);
    InvalidateDesign();
}

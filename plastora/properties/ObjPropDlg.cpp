// The "Object Property" dialog: the pages the selected elements share on
// its tab bar, their captions and order, and the change mask collected and
// sent to the design view on Preview and OK.
#include "properties/ObjPropDlg.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>

#include "model/CWObj.h"
#include "model/SelList.h"
#include "database/MsgTexts.h"
#include "core/TraceLog.h"

namespace {

using brelo::Ctl;

// The tab control's rectangle only marks a place: OnInitDialog takes its top left corner, hides it
// and lays out the panel, tab bar, buttons and check boxes itself. The final window size is also
// computed there, so cx and cy do not decide it.
brelo::DialogTemplate ObjPropTemplate() {
    using O = CObjPropDlg;
    brelo::DialogTemplate t;
    t.id = 2153;
    t.caption = u"Object Property";
    t.cx = 270;
    t.cy = 210;
    t.controls = {
        {Ctl::Custom, O::IDC_TABS, u"", 6, 6, 244, 176},
        {Ctl::CheckBox, O::IDC_SET_DEFAULT, u"Set As Default", 8, 190, 70, 10},
        {Ctl::CheckBox, O::IDC_OBJECT_FIXED, u"Object Fixed", 80, 190, 60, 10},
        {Ctl::Button, brelo::IDOK, u"OK", 144, 188, 34, 14, brelo::CTL_DEFAULT},
        {Ctl::Button, brelo::IDCANCEL, u"Cancel", 180, 188, 34, 14},
        {Ctl::Button, O::IDC_PREVIEW, u"Preview", 216, 188, 34, 14, brelo::CTL_DISABLED},
    };
    return t;
}

// Caption codes of the pages by identifier.
constexpr int kCaption[7] = {2291, 2307, 2308, 2292, 2309, 2290, 2306};
// Page identifiers by the page codes of GetPageItemText.
constexpr int kPageOfCode[7] = {PP_DATA, PP_COMMON, PP_LASER, PP_SIZE, PP_TEXT, PP_IMAGE, PP_BARCODE};
// The order in which the pages compare and collect the change mask.
constexpr int kMaskOrder[7] = {PP_DATA, PP_COMMON, PP_SIZE, PP_LASER, PP_IMAGE, PP_TEXT, PP_BARCODE};

}  // namespace

CObjPropDlg::CObjPropDlg(const Selection& selection, QWidget* parent)
    : Dialog(ObjPropTemplate(), parent), m_selection(selection) {}

// The window goes before the page objects. The pages are held by raw pointers and nothing else in
// this class deletes those still in use.
CObjPropDlg::~CObjPropDlg() {
    DestroyHandle();
    DestroyPages();
}

// The comparison has to come first: it fills the common records in printer dots, and the
// conversion then turns those records into hundredths of a millimetre. It must also run before the
// dialog opens, since OnInitDialog picks the tabs by the common element type set here.
void PrepareObjectPropertyDialog(CObjPropDlg& dlg, brelo::HWND viewWindow, CommandIcons icons) {
    dlg.SetViewWindow(viewWindow);
    dlg.SetCommandBars(std::move(icons));
    CObjPropDlg::CompareSelection(dlg.GetSelection());
    CObjPropDlg::ConvertUnits(PropDotsToMm, PropCommonCopy);
}

int RunObjectPropertyDialog(const Selection& selection, QWidget* parent, brelo::HWND viewWindow, CommandIcons icons) {
    CObjPropDlg dlg(selection, parent);
    PrepareObjectPropertyDialog(dlg, viewWindow, std::move(icons));
    return dlg.DoModal() == brelo::IDOK ? brelo::IDOK : brelo::IDCANCEL;
}

void CObjPropDlg::CompareSelection(const Selection& selection) {
    WriteTraceLog(u"CObjPropDlg::CompareSelection", u"START");
    SelBackgroundLock = 0;
    PropMask& same = GetSameValueMask();
    // The background lock is already cleared at this point, so even an empty selection does not
    // keep the lock of an earlier one.
    const SelectionList& sel = selection.List();
    if (sel.empty()) {
        same = PropMask{};
        SetCommonElementType(0);
        return;
    }
    same = PropMask::All();
    const CWObj* ref = sel.front();
    int common = ref->GetType();
    // The first element is the reference for all others and is also compared with itself, so the
    // page comparers run for a selection of one too.
    for (const CWObj* e : sel) {
        // An element without a graphic is passed over before the type test, so it cannot turn the
        // common type into 0.
        if (!e || !e->GetGraphic() || !ref->GetGraphic()) continue;
        CDataPropDlg::CompareObjects(same, ref, e);
        CBasePropDlg::CompareObjects(same, ref, e);
        CSizePropDlg::CompareObjects(same, ref, e);
        CLaserPropDlg::CompareObjects(same, ref, e);
        CImgPropDlg::CompareObjects(same, ref, e);
        CTxtPropDlg::CompareObjects(same, ref, e);
        CBarPropDlg::CompareObjects(same, ref, e);
        // Once 0, the common type stays 0. An image, an image and a text end with 0, and the
        // dialog then drops the pages meant for one kind.
        if (e->GetType() != common) common = 0;
        if (IsSideBackgroundPicture(e)) SelBackgroundLock = 1;
    }
    SetCommonElementType(common);
}

void CObjPropDlg::ConvertUnits(int direction, int which) { ConvertPropUnits(direction, which); }

// This makes the page objects only. Their windows come from Create in OnInitDialog, which may drop
// a page again.
void CObjPropDlg::CreatePages() {
    if (m_pages[PP_DATA]) return;
    m_pages[PP_DATA] = new CDataPropDlg(this);
    m_pages[PP_COMMON] = new CBasePropDlg(this);
    m_pages[PP_LASER] = new CLaserPropDlg(this);
    m_pages[PP_SIZE] = new CSizePropDlg(this);
    m_pages[PP_IMAGE] = new CImgPropDlg(this);
    m_pages[PP_TEXT] = new CTxtPropDlg(this);
    m_pages[PP_BARCODE] = new CBarPropDlg(this);
}

// Clearing the slots allows a second call, and slots already emptied by OnInitDialog do no harm
// because deleting a null pointer does nothing.
void CObjPropDlg::DestroyPages() {
    for (CPropPage*& p : m_pages) {
        delete p;
        p = nullptr;
    }
}

bool CObjPropDlg::OnInitDialog() {
    WriteTraceLog(u"CObjPropDlg::OnInitDialog", u"START");
    CreatePages();
    QWidget* place = GetDlgItem(IDC_TABS);
    const QRect area = place ? place->geometry() : QRect(8, 8, 400, 300);
    m_panel = new QFrame(widget());
    m_panel->setFrameShape(QFrame::StyledPanel);
    m_tabs = new QTabBar(widget());
    m_tabs->setDrawBase(false);
    m_tabs->setExpanding(false);
    // The tab order differs from the page identifiers: laser is 6 but size is 2 and so on, and
    // removed tabs shift the positions. The identifier is therefore stored as tab data and must be
    // read from there, never taken from the tab index.
    const int order[7] = {PP_DATA, PP_COMMON, PP_SIZE, PP_IMAGE, PP_TEXT, PP_BARCODE, PP_LASER};
    for (int id : order) {
        const int index = m_tabs->addTab(LookupResText(kCaption[id]));
        m_tabs->setTabData(index, id);
    }
    const int tabHeight = m_tabs->sizeHint().height();
    const QPoint origin(area.left() + 2, area.top() + tabHeight + 2);

    // Pages start hidden at the page origin; one that cannot be made is dropped.
    for (CPropPage*& p : m_pages) {
        // The loop variable is a reference, so a failed page also empties its slot in m_pages.
        // Code that uses a page tests for null for that reason.
        if (!p->Create()) {
            delete p;
            p = nullptr;
            continue;
        }
        p->widget()->hide();
        p->widget()->move(origin);
    }
    // Tabs that do not fit the selection go, from the right.
    const int type = GetCommonElementType();
    // 0x60 is 0x20 plus 0x40, the mask bits of texts and barcodes. The data page thus stays for
    // exactly one selected text or barcode.
    const bool single = m_selection.List().size() == 1 && (m_selection.TypeMask() & 0x60) != 0;
    auto removeTab = [this](int id) {
        // Going down from the last index keeps the positions still to be visited unchanged when a
        // tab is removed.
        for (int i = m_tabs->count() - 1; i >= 0; --i)
            if (m_tabs->tabData(i).toInt() == id) m_tabs->removeTab(i);
    };
    if (type != ET_BARCODE) removeTab(PP_BARCODE);
    if (type != ET_TEXT) removeTab(PP_TEXT);
    if (type != ET_IMAGE) removeTab(PP_IMAGE);
    if (!single) removeTab(PP_DATA);

    // The dialog fits the common page.
    QSize page(360, 240);
    // The pages share one origin, two pixels inside the panel, so the panel is four pixels larger
    // each way: a page of 360 by 240 gives 364 by 244. That size also serves when the common page
    // could not be made.
    if (m_pages[PP_COMMON]) page = m_pages[PP_COMMON]->widget()->size();
    const QRect panel(area.left(), area.top() + tabHeight, page.width() + 4, page.height() + 4);
    m_panel->setGeometry(panel);
    m_tabs->setGeometry(area.left() + 2, area.top(), std::min(m_tabs->sizeHint().width(), panel.width() - 4),
                        tabHeight);
    m_tabs->raise();
    if (place) place->hide();
    const int bottom = panel.bottom() + 8;
    const int rightEdge = panel.right();
    // The buttons are placed from right to left. QRect::right() is the last pixel inside, hence
    // the added 1: with a panel from 10 to 373, x starts at 374, a 50 pixel Preview lands at 324
    // and an equally wide Cancel at 268.
    int x = rightEdge + 1;
    for (int id : {int(IDC_PREVIEW), int(brelo::IDCANCEL), int(brelo::IDOK)}) {
        QWidget* b = GetDlgItem(id);
        if (!b) continue;
        x -= b->width();
        b->move(x, bottom);
        x -= 6;
    }
    int left = panel.left() + 2;
    for (int id : {int(IDC_SET_DEFAULT), int(IDC_OBJECT_FIXED)}) {
        if (QWidget* b = GetDlgItem(id)) {
            // The box is widened to its caption in the current font, and the next box starts 10
            // pixels after it.
            b->resize(b->sizeHint().width(), b->height());
            b->move(left, bottom + 3);
            left += b->width() + 10;
        }
    }
    const QWidget* ok = GetDlgItem(brelo::IDOK);
    // The right margin equals the left one: a left edge of 10 and a last panel pixel of 373 give a
    // width of 384.
    widget()->setFixedSize(rightEdge + area.left() + 1, bottom + (ok ? ok->height() : 24) + 8);

    // In a mixed selection the last element with a graphic decides the tick.
    int fixed = 0;
    for (const CWObj* e : m_selection.List())
        if (e && e->GetGraphic()) fixed = e->GetGraphic()->m_fixed;
    CheckDlgButton(IDC_OBJECT_FIXED, fixed ? brelo::BST_CHECKED : brelo::BST_UNCHECKED);

    // Connected only after the tabs are added and removed, so building the bar posts nothing. The
    // message is posted, so the page changes after the tab bar has finished its own handling.
    QObject::connect(m_tabs, &QTabBar::currentChanged, widget(), [this](int) { PostMessage(UWM_APPLYPROPMASK); });
    PropChangeMask = PropMask{};
    // Sent, not posted: the first page is in place before this method returns.
    SendMessage(UWM_APPLYPROPMASK);
    return true;
}

std::vector<int> CObjPropDlg::TabIds() const {
    std::vector<int> ids;
    if (!m_tabs) return ids;
    for (int i = 0; i < m_tabs->count(); ++i) ids.push_back(m_tabs->tabData(i).toInt());
    return ids;
}

bool CObjPropDlg::SelectPage(int id) {
    if (!m_tabs) return false;
    for (int i = 0; i < m_tabs->count(); ++i) {
        if (m_tabs->tabData(i).toInt() != id) continue;
        {
            // With the signal blocked, the switch posts no second request. The page is shown by
            // the direct call below and is visible on return.
            const QSignalBlocker quiet(m_tabs);
            m_tabs->setCurrentIndex(i);
        }
        OnShowPage();
        return true;
    }
    return false;
}

void CObjPropDlg::OnShowPage() {
    if (!m_tabs || m_tabs->count() == 0) return;
    if (m_tabs->currentIndex() < 0) {
        const QSignalBlocker quiet(m_tabs);
        m_tabs->setCurrentIndex(0);
    }
    const int shown = m_tabs->tabData(m_tabs->currentIndex()).toInt();
    // Taking the focus to the dialog first makes a field on the outgoing page give it up before
    // that page is hidden.
    widget()->setFocus();
    for (int id = 0; id < 7; ++id) {
        CPropPage* p = m_pages[static_cast<std::size_t>(id)];
        if (!p || !p->widget()) continue;
        p->widget()->setVisible(id == shown);
        p->widget()->raise();
    }
    if (CPropPage* p = m_pages[static_cast<std::size_t>(shown)]) p->OnShown();
}

brelo::LRESULT CObjPropDlg::WindowProc(brelo::UINT msg, brelo::WPARAM wParam, brelo::LPARAM lParam) {
    if (msg == UWM_APPLYPROPMASK) {
        OnShowPage();
        return 0;
    }
    return Dialog::WindowProc(msg, wParam, lParam);
}

// A click on either check box counts as handled but does nothing yet. "Set As Default" is read in
// OnOK.
bool CObjPropDlg::OnCommand(int id, int code) {
    if (code != brelo::BN_CLICKED) return false;
    if (id == IDC_PREVIEW) {
        OnPreview();
        return true;
    }
    // "Object Fixed" is only read when the mask is collected.
    return id == IDC_OBJECT_FIXED || id == IDC_SET_DEFAULT;
}

// The mask is rebuilt from empty on each call, so OK after a Preview collects the whole set again,
// not just later edits. Each page runs its checks before it reports.
void CObjPropDlg::GetChangeMask(PropMask& mask) {
    mask = PropMask{};
    mask.Set(PB_FIXED, IsDlgButtonChecked(IDC_OBJECT_FIXED) == brelo::BST_CHECKED);
    for (int id : kMaskOrder)
        if (CPropPage* p = m_pages[static_cast<std::size_t>(id)]) {
            p->RunChecks();
            p->GetChangeMask(mask);
        }
}

void CObjPropDlg::OnPreview() {
    WriteTraceLog(u"CObjPropDlg::OnPreview", u"START");
    GetChangeMask(PropChangeMask);
    if (brelo::HWND view = ViewWindow())
        brelo::SendMessage(view, UWM_APPLYPROPMASK, reinterpret_cast<brelo::WPARAM>(&PropChangeMask), 1);
    // The button goes off even without a view window. It comes back when EnablePreview is called
    // with true.
    EnablePreview(false);
}

void CObjPropDlg::OnOK() {
    WriteTraceLog(u"CObjPropDlg::OnOK", u"START");
    // The collected mask stays in PropChangeMask after the dialog has ended. Unlike OnPreview,
    // this method sends no mask message itself.
    GetChangeMask(PropChangeMask);
    // The tick is read while the dialog is still open. The command is posted later, so the view
    // handles it after this handler has returned.
    const bool setDefault = IsDlgButtonChecked(IDC_SET_DEFAULT) == brelo::BST_CHECKED;
    EndDialog(brelo::IDOK);
    if (setDefault)
        if (brelo::HWND view = ViewWindow())
            brelo::PostMessage(view, brelo::WM_COMMAND, brelo::MakeWParam(ID_SET_AS_DEFAULT, 0), 0);
}

void CObjPropDlg::OnCancel() { EndDialog(brelo::IDCANCEL); }

// While the pages take the value, m_nSyncing holds the property, so a page can ask IsSyncing and
// tell an incoming value from a user's edit. Property 0 means that nothing is being passed on.
void CObjPropDlg::SyncPages(int sender, int property, int value) {
    m_nSyncing = property;
    for (int id : kMaskOrder) {
        CPropPage* p = m_pages[static_cast<std::size_t>(id)];
        if (p && p->ExchangeId() != sender) p->OnSyncValue(property, value);
    }
    m_nSyncing = 0;
}

void CObjPropDlg::EnablePreview(bool on) {
    m_bPreview = on;
    EnableDlgItem(IDC_PREVIEW, on);
}

// The page code is not a page identifier: code 2 is the laser page with identifier 6, code 3 the
// size page with identifier 2. On a negative result the output is left untouched.
int CObjPropDlg::GetPageItemText(int pageCode, int controlId, QString& out, int size) const {
    if (pageCode < 0 || pageCode > 6) return -1;
    const CPropPage* p = m_pages[static_cast<std::size_t>(kPageOfCode[pageCode])];
    if (!p) return -1;
    if (!p->widget() || !widget()) return -3;
    QWidget* w = p->GetDlgItem(controlId);
    if (!w) return -2;
    QString text;
    if (auto* c = qobject_cast<QComboBox*>(w)) text = c->currentText();
    else if (auto* e = qobject_cast<QLineEdit*>(w)) text = e->text();
    else if (auto* b = qobject_cast<QAbstractButton*>(w)) text = b->text();
    else if (auto* l = qobject_cast<QLabel*>(w)) text = l->text();
    else return -3;
    // The size counts characters. A negative size is raised to 0 because QString::left would
    // return the whole text for it.
    out = text.left(std::max(0, size));
    return 0;
}

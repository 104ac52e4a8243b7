// The module containers: the child window with its tabs over the main
// window's page, the page area and layout for each module type, the one
// open link of a two-page container and the shared link of the multi-input
// hopper's three pages.
#include "Containers.h"

#include <algorithm>

#include "PendorIds.h"
#include "platform/Clock.h"
#include "platform/Format.h"
#include "platform/MessageBox.h"

namespace pendor {

namespace {

using namespace brelo;

// Builds the tabbed child windows that hold a module's pages and moves the module's link between
// them. ContainerTemplate sizes the window from the page size; CContainerBase puts in the tab
// control and lays the pages over its display area. A two-page container detaches one page, waits
// and attaches the other when the tab changes. The multi dispenser opens one link itself and lends
// its slot to three pages that stay attached, so a tab change there switches only visibility and
// polling. The pages are made in OnInitDialog, which has to run before Attach and ShowTab.
DialogTemplate ContainerTemplate(int id, int tabId, QSize page) {
    DialogTemplate t;
    t.id = id;
    // The window is 8 units wider and 24 higher than the page to leave room for the tab control,
    // which fills it completely.
    t.cx = page.width() + 8;
    t.cy = page.height() + 24;
    t.style = DLG_CHILD;
    t.controls = {{Ctl::Custom, tabId, u"", 0, 0, t.cx, t.cy}};
    return t;
}

}  // namespace

// Gives one size that holds every page of a module type: types 2 and 6 take the larger value in
// each direction, as one of their pages has a size of its own.
QSize ModulePageSize(int moduleType) {
    switch (moduleType) {
    case 2: return {std::max(kPageCx, kMultiDiagCx), std::max(kPageCy, kMultiDiagCy)};
    case 6: return {std::max(kPageCx, kFlipperTestCx), std::max(kPageCy, kFlipperTestCy)};
    default: return {kPageCx, kPageCy};
    }
}

CContainerBase::CContainerBase(int templateId, int tabId, QWidget* parent, QSize pageSize)
    : CSubDlgBase(ContainerTemplate(templateId, tabId, pageSize), parent), m_nTabId(tabId) {}

CContainerBase::~CContainerBase() = default;

bool CContainerBase::OnInitDialog() {
    m_pTab = new CTabCtrl();
    ReplaceControl(m_nTabId, m_pTab);
    // The handler is virtual, so the tab control reaches the derived container's ShowTab through
    // it.
    m_pTab->onSelChange = [this] { OnTabSelChange(); };
    for (int i = 0; i < PageCount(); ++i) m_pTab->InsertItem(i, PageLabel(i));
    return true;
}

QRect CContainerBase::ComputePageArea() const {
    // The tab control's display area in the container's client coordinates,
    // its top moved down by the bottom of the first tab.
    QRect r = m_pTab->DisplayRect().translated(m_pTab->pos());
    // setTop leaves the bottom edge where it is, so the area gets lower: a top of 22 and a tab
    // bottom of 20 give 42.
    r.setTop(r.top() + m_pTab->GetItemRect(0).bottom());
    return r;
}

void CContainerBase::PlacePages() {
    QRect& area = ClassPageArea();
    // Measured only while the class has no area yet. Where the area is a static, later containers
    // of that class take over the first one's.
    if (area.isNull()) area = ComputePageArea();
    for (int i = 0; i < PageCount(); ++i) {
        if (QWidget* w = Page(i)->widget()) {
            // The page starts 20 pixels above the area and is 20 higher, so its bottom edge stays
            // put: top 42 and height 300 become top 22 and height 320.
            w->setFixedSize(area.width(), area.height() + 20);
            w->move(area.left(), area.top() - 20);
            if (auto* setup = dynamic_cast<CItemSetupPage*>(Page(i))) setup->FitGroupsToWidth();
        }
    }
}

void CContainerBase::Relayout() {
    // A resize can come before the window or its tab control exists.
    if (!widget() || !m_pTab) return;
    m_pTab->setGeometry(0, 0, widget()->width(), widget()->height());
    // The area kept from the template's size is measured again on the tab
    // control's place in the window, which a dialog font made smaller for
    // the screen makes differ from it.
    ClassPageArea() = ComputePageArea();
    PlacePages();
}

// Returns by how many pixels the page that lacks most is too low for its template, or 0 if all
// fit: a need of 320 in a window of 300 gives 20. Pages without a window are passed over.
int CContainerBase::PageShortfall() const {
    int lacks = 0;
    for (int i = 0; i < PageCount(); ++i) {
        const CModulePage* p = Page(i);
        if (!p || !p->widget()) continue;
        // Template sizes are in dialog units, so they are turned into pixels with the page's own
        // base units before the comparison.
        const int needs = MapDialogRect(p->BaseUnits(), 0, 0, p->Template().cx, p->Template().cy).height();
        lacks = std::max(lacks, needs - p->widget()->height());
    }
    return lacks;
}

LRESULT CContainerBase::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_CLOSE) {
        // The message ends here and is not passed on to the base class: closing lets go of the
        // link, and this call doesn't destroy the window.
        OnClose();
        return 0;
    }
    return CSubDlgBase::WindowProc(msg, wParam, lParam);
}

// Keeps the two makers for later, because the pages need this container's window as their parent
// and it doesn't exist yet.
CTwoPageContainer::CTwoPageContainer(int templateId, int tabId, QWidget* parent, SetupMaker setup, TestMaker test,
                                     QString setupLabel, QString testLabel, const ModuleList* mainList,
                                     QSize pageSize)
    : CContainerBase(templateId, tabId, parent, pageSize), m_makeSetup(std::move(setup)), m_makeTest(std::move(test)),
      m_setupLabel(std::move(setupLabel)), m_testLabel(std::move(testLabel)), m_pMainList(mainList) {}

CTwoPageContainer::~CTwoPageContainer() {
    // The pages' windows are children of ours: end them first.
    m_pTest.reset();
    m_pSetup.reset();
}

CModulePage* CTwoPageContainer::Page(int i) const {
    // The cast gives both branches one pointer type. Before OnInitDialog the result is null.
    return i == 0 ? static_cast<CModulePage*>(m_pSetup.get()) : m_pTest.get();
}

bool CTwoPageContainer::OnInitDialog() {
    // A copy, so later changes to the main list don't show up here.
    if (m_pMainList) m_ModuleList = *m_pMainList;
    m_pSetup.reset(m_makeSetup(widget()));
    m_pTest.reset(m_makeTest(widget()));
    CContainerBase::OnInitDialog();
    m_pSetup->Create();
    m_pTest->Create();
    // Comes after both Create calls, since PlacePages skips a page that has no window.
    PlacePages();
    m_pSetup->widget()->show();
    m_pTest->widget()->hide();
    return true;
}

// Attaches only the setup page; the test page gets the module when its tab is opened. The entry is
// kept for those later switches.
int CTwoPageContainer::Attach(const ModuleEntry& entry, ModulePortSlot*) {
    m_Module = entry;
    m_pSetup->Attach(entry, nullptr);
    // The first read is left out while another tab is selected.
    if (m_pTab && m_pTab->GetCurSel() == 0) m_pSetup->ReadAtAttach();
    return 1;
}

void CTwoPageContainer::OnTabSelChange() { ShowTab(m_pTab->GetCurSel()); }

void CTwoPageContainer::ShowTab(int tab) {
    // Brings the tab control into line when the call didn't come from a click on it.
    if (m_pTab && m_pTab->GetCurSel() != tab) m_pTab->SetCurSel(tab);
    // A call for the page already shown ends here, so its link is not dropped and opened again.
    if (tab == m_nShown) return;
    if (tab == 1) {
        // The old page lets go before the new one attaches, as both use the same module. The
        // pauses between give the link time to close.
        m_pSetup->Detach();
        Sleep(100);
        Sleep(100);
        m_pSetup->widget()->hide();
        m_pTest->widget()->show();
        Sleep(50);
        m_nShown = 1;
        m_pTest->Attach(m_Module, nullptr);
    } else if (tab == 0) {
        // The running poll is stopped before its link goes.
        m_pTest->StopRealTime();
        m_pTest->Detach();
        Sleep(100);
        m_pSetup->widget()->show();
        m_pTest->widget()->hide();
        Sleep(50);
        m_nShown = 0;
        m_pSetup->Attach(m_Module, nullptr);
        // Runs once the setup page is attached again, so an override can read from the module.
        AfterSetupShown();
    }
}

void CTwoPageContainer::OnClose() {
    // Both pages are detached, whichever is shown.
    m_pSetup->Detach();
    Sleep(100);
    m_pTest->StopRealTime();
    m_pTest->Detach();
}

CDispenser::CDispenser(QWidget* parent, const ModuleList* mainList)
    : CTwoPageContainer(IDD_DISPENSER, IDC_TAB_DISPENSER, parent, [](QWidget* w) { return new CDlgDispenser(w); },
                        [](QWidget* w) { return new CDlgDispenser_Test(w); }, QStringLiteral("Dispenser Setup"),
                        QStringLiteral("Dispenser Test"), mainList) {}

QRect& CDispenser::ClassPageArea() {
    // One area for the whole class, kept after a container is gone.
    static QRect area;
    return area;
}

CFlipper::CFlipper(QWidget* parent, const ModuleList* mainList)
    : CTwoPageContainer(IDD_FLIPPER, IDC_TAB_FLIPPER, parent, [](QWidget* w) { return new CDlgFlipper(w); }, [](QWidget* w) { return new CDlgFlipper_Test(w); },
                        QStringLiteral("Flipper Setup"), QStringLiteral("Flipper Test"), mainList, ModulePageSize(6)) {}

QRect& CFlipper::ClassPageArea() {
    static QRect area;
    return area;
}

CLaminator::CLaminator(QWidget* parent, const ModuleList* mainList)
    : CTwoPageContainer(IDD_LAMINATOR, IDC_TAB_LAMINATOR, parent, [](QWidget* w) { return new CDlgLaminator(w); },
                        [](QWidget* w) { return new CDlgLaminator_Test(w); }, QStringLiteral("Laminator Setup"),
                        QStringLiteral("Laminator Test"), mainList) {}

QRect& CLaminator::ClassPageArea() {
    static QRect area;
    return area;
}

// The cast holds because the setup maker given to the constructor creates a CDlgLaminator.
void CLaminator::AfterSetupShown() { static_cast<CDlgLaminator*>(m_pSetup.get())->ReadLaminInfo(); }

CStacker::CStacker(QWidget* parent, const ModuleList* mainList)
    : CTwoPageContainer(IDD_STACKER, IDC_TAB_STACKER, parent, [](QWidget* w) { return new CDlgStacker(w); }, [](QWidget* w) { return new CDlgStacker_Test(w); },
                        QStringLiteral("Stacker Setup"), QStringLiteral("Stacker Test"), mainList) {}

QRect& CStacker::ClassPageArea() {
    static QRect area;
    return area;
}

CMultiDispenser::CMultiDispenser(QWidget* parent)
    : CContainerBase(IDD_MULTI_DISPENSER, IDC_TAB_MULTI_DISPENSER, parent, ModulePageSize(2)) {}

CMultiDispenser::~CMultiDispenser() {
    // The pages go in the reverse order of their making, while the container's link member still
    // exists.
    m_pDiag.reset();
    m_pTest.reset();
    m_pSetup.reset();
}

CModulePage* CMultiDispenser::Page(int i) const {
    if (i == 0) return m_pSetup.get();
    if (i == 1) return m_pTest.get();
    return m_pDiag.get();
}

QString CMultiDispenser::PageLabel(int i) const {
    static const char* labels[] = {"Setup", "Test", "Diagnostic"};
    return QString::fromLatin1(labels[i]);
}

QRect& CMultiDispenser::ClassPageArea() {
    // Computed again for each container of this class.
    m_area = ComputePageArea();
    // A reference to a member and not to a static: each call measures anew, so the tab control
    // must exist.
    return m_area;
}

bool CMultiDispenser::OnInitDialog() {
    m_pSetup = std::make_unique<CDlgMulti_Dispenser>(widget());
    m_pTest = std::make_unique<CDlgMulti_Dispenser_Test>(widget());
    m_pDiag = std::make_unique<CDlgMulti_Dispenser_Diag>(widget());
    // Set before the page's window is created.
    m_pSetup->SetContainer(this);
    CContainerBase::OnInitDialog();
    for (int i = 0; i < 3; ++i) {
        Page(i)->Create();
    }
    PlacePages();
    m_pSetup->widget()->show();
    m_pTest->widget()->hide();
    m_pDiag->widget()->hide();
    return true;
}

int CMultiDispenser::Attach(const ModuleEntry& entry, ModulePortSlot*) {
    // The link is opened before any page is attached. On failure the user sees the code, 0 is
    // returned and no page has been touched.
    const std::int32_t code = m_Qelm.Open(entry);
    if (code != QLM_OK) {
        MessageBox(Format(u"[Multi Dispenser %X] Open Failed... (code:%08X)", entry.nIndex,
                          static_cast<std::uint32_t>(code)),
                   u"", MB_OK | MB_ICONWARNING, widget());
        return 0;
    }
    m_Qelm.SetNotify(MainWindow(), WM_QLM_PACKET);
    m_Module = entry;
    m_bSharedLink = 1;
    // Points into m_Qelm, so the slot is good only as long as this container lives. All three
    // pages share it.
    m_pSharedSlot = &m_Qelm.Slot();
    for (int i = 0; i < 3; ++i) Page(i)->Attach(entry, m_pSharedSlot);
    return 1;
}

void CMultiDispenser::OnTabSelChange() { ShowTab(m_pTab->GetCurSel()); }

void CMultiDispenser::ShowTab(int tab) {
    if (m_pTab && m_pTab->GetCurSel() != tab) m_pTab->SetCurSel(tab);
    for (int i = 0; i < 3; ++i) Page(i)->widget()->setVisible(i == tab);
    // Both polls stop first and then at most one starts, so the pages don't poll the shared link
    // at the same time. The setup tab leaves both stopped.
    m_pTest->StopRealTime();
    m_pDiag->StopRefresh();
    if (tab == 1) m_pTest->ResumeRealTime();
    if (tab == 2) m_pDiag->StartRefresh();
}

void CMultiDispenser::OnClose() {
    // The pages' workers end before the link they use closes.
    m_pTest->Detach();
    m_pDiag->Detach();
    m_Qelm.ClearLastEcho();
    // Last, because the calls above may still use the link.
    m_Qelm.Close();
}

}  // namespace pendor

// Pendor's main dialog: the found modules' tabs and containers, the packet
// log written as the frames pass, the hidden status window and the title
// with the program's version.
#include "PendorDlg.h"

#include <QApplication>
#include <QIcon>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QStyle>
#include <algorithm>

#include "PendorIds.h"
#include "platform/DebugOut.h"
#include "platform/Format.h"
#include "platform/Paths.h"
#include "platform/Text.h"
#include "platform/VersionInfo.h"

namespace pendor {

namespace {

using namespace brelo;

// Sizes are in dialog units. The tab entry is a placeholder that OnInitDialog replaces with the
// real tab control. The two buttons and the log start hidden, and the log's area overlaps that of
// the buttons.
DialogTemplate MainTemplate() {
    DialogTemplate t;
    t.id = IDD_PENDOR_DIALOG;
    t.caption = u"BRELOP Test";
    t.cx = 500;
    t.cy = 384;
    t.controls = {
        {Ctl::Custom, IDC_TAB_MAIN, u"", 4, 4, 492, 306},
        {Ctl::Button, IDC_BTN_FINDDEVICE, u"Find Device", 4, 314, 60, 14, CTL_HIDDEN},
        {Ctl::Button, IDC_BTN_CLEARLOG, u"Clear Log", 68, 314, 60, 14, CTL_HIDDEN},
        {Ctl::Edit, IDC_EDIT_LOG, u"", 4, 316, 492, 64, CTL_MULTILINE | CTL_READONLY | CTL_HIDDEN},
    };
    return t;
}

}  // namespace

std::string GetModuleFolder() { return ProgramFolder(); }

bool CreateDirectoryPath(const std::string& path) { return MakeFolders(path); }

std::u16string PacketLogText(const std::uint8_t* frame) {
    // The length comes from the frame's own bytes, so `frame` must point to a complete frame, or
    // at least to its first 64 bytes when it is longer.
    const int total = CPacket::FrameLength(frame);
    const int shown = std::min(total, 64);
    std::u16string text;
    // Each byte takes three characters, including a trailing space. A frame of 64 bytes gives 192
    // characters; a longer one gives 196 with the dots.
    for (int i = 0; i < shown; ++i) text += Format(u"%02X ", frame[i]);
    if (total > 64) text += u"... ";
    return text;
}

QString TitleWithVersion(const QString& caption, const std::u16string& fileVersion,
                         const std::u16string& specialBuild) {
    QString version = QString::fromStdU16String(Format(u"%s (%s)", fileVersion, specialBuild));
    version.replace(QStringLiteral(", "), QStringLiteral("."));
    return QString::fromStdU16String(Format(u"%s v%s", caption.toStdU16String(), version.toStdU16String()));
}

CPendorDlg::CPendorDlg(QWidget* parent) : Dialog(MainTemplate(), parent) {
    // The window grows by the largest module page; with the log hidden it
    // is some 50 dialog units lower than its template.
    const DialogTemplate t = MainTemplate();
    // Takes the larger width and the larger height of module types 2 and 6, which may come from
    // different pages. Only what exceeds the standard page is added to the template's size. If
    // another type gets a bigger page, it has to be included here too.
    const QSize page = ModulePageSize(2).expandedTo(ModulePageSize(6));
    SetLargestSize(t.cx + page.width() - kPageCx, t.cy - 50 + page.height() - kPageCy);
}

// ShutDown comes first so that the status window and the containers go while the main window's
// handle still exists. After a normal close it has already run and returns at once.
CPendorDlg::~CPendorDlg() {
    ShutDown();
    DestroyHandle();
}

// The order matters: the window's handle is registered before any container exists, the tab
// control is made before the status window, which reads its geometry, and the search for modules
// comes after both because it fills the tabs.
bool CPendorDlg::OnInitDialog() {
    QIcon icon = QApplication::windowIcon();
    if (icon.isNull()) icon = QApplication::style()->standardIcon(QStyle::SP_ComputerIcon);
    widget()->setWindowIcon(icon);
    CSubDlgBase::SetMainWindow(GetSafeHwnd());
    SetAppMainWindow(GetSafeHwnd());

    // The menu above the client area.
    m_pMenu = new QMenuBar(widget());
    QMenu* device = m_pMenu->addMenu(QStringLiteral("Device"));
    QAction* find = device->addAction(QStringLiteral("Find QLM Devices"));
    // The menu entry sends the same kind of command as a button, so both end in OnCommand. With
    // widget() as the context object, Qt drops the connection when the window is destroyed.
    QObject::connect(find, &QAction::triggered, widget(),
                     [this] { SendMessage(WM_COMMAND, MakeWParam(ID_DEVICE_FINDQLMDEVICES, BN_CLICKED)); });
    const int menuHeight = m_pMenu->sizeHint().height();
    m_pMenu->setGeometry(0, 0, widget()->width(), menuHeight);
    // Only direct children are moved, because deeper ones travel with their parents. With a
    // 22-pixel menu a control at y = 8 goes to y = 30, and the window grows by the same 22 pixels.
    for (QWidget* child : widget()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (child != m_pMenu) child->move(child->x(), child->y() + menuHeight);
    widget()->setFixedSize(widget()->width(), widget()->height() + menuHeight);

    m_pTab = new CTabCtrl();
    ReplaceControl(IDC_TAB_MAIN, m_pTab);
    m_pTab->onSelChange = [this] { OnTabSelChange(); };

    CreateStatusWindow();

    VersionInfo info(ProgramFilePath());
    info.Clear();
    // If the record cannot be read, the title stays the plain caption of the template.
    if (info.Read()) {
        const VersionInfoRecord& r = info.Info();
        SetWindowText(TitleWithVersion(GetWindowText(), U16FromFixed(r.FileVersion, 256),
                                       U16FromFixed(r.SpecialBuild, 256)));
    }

    m_LogFont = DialogFont(u"Consolas", 8);
    // A pixel size replaces the point size given above, so the log's text does not follow the
    // screen's resolution.
    m_LogFont.setPixelSize(11);
    if (auto* log = Item<QPlainTextEdit>(IDC_EDIT_LOG)) {
        log->setFont(m_LogFont);
        // 0 means no limit on the number of lines in Qt.
        log->setMaximumBlockCount(0);
    }

    OnBnClickedFindDevice();

    ShowDlgItem(IDC_EDIT_LOG, false);
    // 100 pixels in the dialog's own font; less where the window was given a
    // smaller one to fit the screen.
    const double scale = widget()->property("brelo_font_scale").toDouble();
    // Adding 0.5 before the cut rounds to the nearest pixel: a scale of 0.83 takes off 83 pixels.
    // A property that was never set reads as 0, and then the full 100 are taken.
    widget()->setFixedSize(widget()->width(), widget()->height() - int(100 * (scale > 0 ? scale : 1.0) + 0.5));
    return true;
}

void CPendorDlg::CreateStatusWindow() {
    // The status window gets a pointer to m_bClosing, so that member must outlive it. ShutDown
    // sees to this by releasing the window itself.
    m_pStatus = std::make_unique<CDlgStatus>(widget(), &m_bClosing);
    m_pStatus->Create();
    m_pStatus->widget()->hide();
    // The tab control takes the width, with equal margins.
    const QRect r = m_pTab->geometry();
    // The right margin is made equal to the left one: at left = 8 in a window 1000 pixels wide,
    // the tab control becomes 984 wide.
    m_pTab->setGeometry(r.left(), r.top(), widget()->width() - 2 * r.left(), r.height());
    m_pStatus->StartRefresh(GetSafeHwnd());
}

bool CPendorDlg::OnCommand(int id, int code) {
    // Notifications other than clicks are reported as not handled.
    if (code != BN_CLICKED) return false;
    switch (id) {
    case ID_DEVICE_FINDQLMDEVICES:
    case IDC_BTN_FINDDEVICE:
        OnBnClickedFindDevice();
        return true;
    case IDC_BTN_CLEARLOG:
        OnClearLog();
        return true;
    default:
        return false;
    }
}

void CPendorDlg::FitPageArea(const ModuleList& modules) {
    // Starting from the standard page keeps the result from ever falling below it, also when no
    // module was found.
    QSize need(kPageCx, kPageCy);
    for (int i = 0; i < modules.nCount; ++i) need = need.expandedTo(ModulePageSize(modules.entries[i].nType));
    const QSize extra = MapDialogRect(BaseUnits(), 0, 0, need.width(), need.height()).size() -
                        MapDialogRect(BaseUnits(), 0, 0, kPageCx, kPageCy).size();
    // m_PageExtra is what earlier calls have added, so only the difference is applied. With (170,
    // 30) already added and (170, 0) needed, the window shrinks by 30 pixels in height. Growth
    // added by CreateContainer for pages that did not fit is taken back in the same way.
    GrowPageArea(extra - m_PageExtra);
}

// `delta` is in pixels and may be negative. All size changes of the page area must go through
// here, or m_PageExtra no longer matches the real size and the next FitPageArea goes wrong.
void CPendorDlg::GrowPageArea(QSize delta) {
    if (delta.isNull()) return;
    m_PageExtra += delta;
    m_pTab->resize(m_pTab->size() + delta);
    // These lie below the tab control, so they move with its lower edge; only the log gets wider
    // as well.
    for (int id : {IDC_BTN_FINDDEVICE, IDC_BTN_CLEARLOG, IDC_EDIT_LOG})
        if (QWidget* w = GetDlgItem(id)) w->move(w->x(), w->y() + delta.height());
    if (QWidget* log = GetDlgItem(IDC_EDIT_LOG)) log->resize(log->width() + delta.width(), log->height());
    widget()->setFixedSize(widget()->size() + delta);
    if (m_pMenu) m_pMenu->resize(widget()->width(), m_pMenu->height());
}

// Returns null for a type that has no container, such as 3, 4 or 8. The pointer is only borrowed:
// m_Containers owns the object, and DestroyContainers makes the pointer invalid.
CContainerBase* CPendorDlg::CreateContainer(const ModuleEntry& entry) {
    std::unique_ptr<CContainerBase> c;
    switch (entry.nType) {
    case 1: c = std::make_unique<CDispenser>(widget(), &m_ModuleList); break;
    case 2: c = std::make_unique<CMultiDispenser>(widget()); break;
    case 5: c = std::make_unique<CLaminator>(widget(), &m_ModuleList); break;
    case 6: c = std::make_unique<CFlipper>(widget(), &m_ModuleList); break;
    case 7: c = std::make_unique<CStacker>(widget(), &m_ModuleList); break;
    default: return nullptr;
    }
    c->Create();
    // Onto the tab control's display area, below the row of tabs.
    const QRect area = m_pTab->DisplayRect().translated(m_pTab->pos());
    c->widget()->setFixedSize(area.size());
    c->widget()->move(area.topLeft());
    c->Relayout();
    // The container lies over the tab control instead of inside it, so it has to be lifted to be
    // visible.
    c->widget()->raise();
    CContainerBase* raw = c.get();
    m_Containers.push_back(std::move(c));
    // Pages that do not fit whole make the window higher, for every
    // container on it.
    if (const int lacks = raw->PageShortfall(); lacks > 0) {
        GrowPageArea(QSize(0, lacks));
        const QRect grown = m_pTab->DisplayRect().translated(m_pTab->pos());
        // The new container is already in m_Containers, so it is resized along with the earlier
        // ones. They need no move, because growing leaves the upper left corner where it was.
        for (const auto& each : m_Containers) {
            each->widget()->setFixedSize(grown.size());
            each->Relayout();
        }
    }
    return raw;
}

void CPendorDlg::DestroyContainers() {
    // Cleared first, so that a WM_APP message handled while the containers are going finds no
    // pointer to a deleted one.
    m_pCurrent = nullptr;
    // Each container's pages close their links as they go.
    m_Containers.clear();
}

void CPendorDlg::OnBnClickedFindDevice() {
    // The tabs carry plain pointers to the containers, and most containers hold a pointer to
    // m_ModuleList. So the tabs go first, then the containers, and only then is the list emptied
    // and filled again.
    m_pTab->DeleteAllItems();
    DestroyContainers();
    m_ModuleList = ModuleList{};
    CreateModuleLock();
    FindSerialModules(m_ModuleList);
    FitPageArea(m_ModuleList);
    bool closing = false;
    for (int i = 0; i < m_ModuleList.nCount; ++i) {
        const ModuleEntry& e = m_ModuleList.entries[i];
        const int port = e.nPort, type = e.nType, index = e.nIndex;
        std::u16string label;
        switch (type) {
        case 1: label = Format(u"[COM%d] Dispenser [%X]", port, index); break;
        case 2: label = Format(u"[COM%d] Multi Dispenser [%X]", port, index); break;
        case 3: label = Format(u"[COM%d] Encoder [%X]", port, index); break;
        case 4: label = Format(u"[COM%d] Printer [%X]", port, index); break;
        case 5: label = Format(u"[COM%d] Laminator [%X]", port, index); break;
        case 6: label = Format(u"[COM%d] Flipper [%X]", port, index); break;
        case 7: label = Format(u"[COM%d] Stacker [%X]", port, index); break;
        case 8: label = Format(u"[COM%d] Multi-Stacker [%X]", port, index); break;
        default:
            // Type and index are packed into one value: type 0xF with index 0xF gives 0xFF, and
            // the entry gets no tab. Type 0xF with index 0xE gives 0xFE and is shown as unknown.
            if (((type << 4) | index) == 0xFF) continue;
            label = Format(u"[COM%d] Unknown(%X) [%X]", port, type, index);
            break;
        }
        CContainerBase* c = CreateContainer(e);
        if (c) {
            const int attached = c->Attach(e, nullptr);
            c->widget()->setVisible(i == 0);
            // Only type 2 depends on the result of Attach. Its tab is left out, but the loop goes
            // on with the other modules, and the container stays in m_Containers until the next
            // cleanup.
            if (type == 2 && !attached) {
                // Without its link the multi-input hopper cannot be served.
                closing = true;
                continue;
            }
        }
        // Inserting at the current count appends the tab. `c` is null for a module without a
        // container, and OnTabSelChange allows for that.
        m_pTab->InsertItem(m_pTab->GetItemCount(), QString::fromStdU16String(label), c);
    }
    if (m_pTab->GetItemCount() > 0) m_pTab->SetCurSel(0);
    // Posted, not sent: the close runs ShutDown, which destroys the containers, and that must wait
    // until this method and its callers are done.
    if (closing) PostMessage(WM_CLOSE);
}

void CPendorDlg::SelectTab(int index) {
    // The selection has to be set first, since OnTabSelChange asks the tab control which tab is
    // current.
    m_pTab->SetCurSel(index);
    OnTabSelChange();
}

void CPendorDlg::OnTabSelChange() {
    const int sel = m_pTab->GetCurSel();
    auto* shown = static_cast<CContainerBase*>(m_pTab->GetItemData(sel));
    for (auto& c : m_Containers)
        if (c.get() != shown) c->widget()->hide();
    // A tab without a container shows an empty area. m_pCurrent then still names the container
    // that was shown before.
    if (!shown) return;
    shown->widget()->show();
    m_pCurrent = shown;
    shown->OnActivatePage();
}

void CPendorDlg::OnClearLog() { SetDlgItemText(IDC_EDIT_LOG, QString()); }

// Reached from the destructor, from OnCancel and, through OnCancel, from WM_CLOSE and WM_DESTROY.
// The flag is set before anything else, so a call that comes in during the teardown returns at
// once.
void CPendorDlg::ShutDown() {
    if (m_bShutDown) return;
    m_bShutDown = true;
    if (m_pStatus && m_pStatus->widget()) {
        // Raised before the refresh is stopped, as the status window holds a pointer to this flag.
        m_bClosing = 1;
        m_pStatus->StopRefresh();
        m_pStatus->EndDialog(IDCANCEL);
    }
    // The status window goes before the containers. WindowProc tests m_pStatus before it uses it,
    // so late messages are dropped.
    m_pStatus.reset();
    DestroyContainers();
    // No probe of a discovery may outlive the window.
    WaitForProbes(5000);
    // Released only after the wait for the probes, as the counterpart of CreateModuleLock in
    // OnBnClickedFindDevice.
    CloseModuleLock();
    CSubDlgBase::SetMainWindow(nullptr);
}

void CPendorDlg::OnCancel() {
    ShutDown();
    EndDialog(IDCANCEL);
}

LRESULT CPendorDlg::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_APP: {
        if (m_pCurrent && m_pStatus) {
            // Starts as zeros, so the status window gets defined bytes even where GetLastEcho
            // fills in nothing.
            std::uint8_t header[12] = {};
            m_pCurrent->GetLastEcho(header);
            m_pStatus->ShowHeader(header);
        }
        return 0;
    }
    case WM_APP + 1:
        // wParam carries the address of the header bytes, so the sender must keep them valid until
        // the message has been handled.
        if (wParam && m_pStatus) m_pStatus->ShowHeader(reinterpret_cast<const std::uint8_t*>(wParam));
        return 0;
    case WM_QLM_PACKET: {
        const auto* frame = reinterpret_cast<const std::uint8_t*>(wParam);
        const auto* notify = reinterpret_cast<const PacketNotify*>(lParam);
        if (!frame || !notify) return 0;
        // Frame and notice belong to the sender. What is needed later is stored in m_LastPacket as
        // numbers and text, and neither pointer is kept.
        m_LastPacket.port = notify->nPort;
        m_LastPacket.direction = notify->nDirection == 0 ? u"Send" : u"Recv";
        m_LastPacket.total = CPacket::FrameLength(frame);
        m_LastPacket.text = PacketLogText(frame);
        // The trace goes to the debugger channel only.
        DebugOutput(Format(u"COM%d %s %d: %s", m_LastPacket.port, m_LastPacket.direction, m_LastPacket.total,
                           m_LastPacket.text));
        return 0;
    }
    case WM_CLOSE:
    case WM_DESTROY:
        // Closing by message takes the same way as cancelling, so the teardown is complete before
        // the dialog ends.
        OnCancel();
        return 0;
    default:
        return Dialog::WindowProc(msg, wParam, lParam);
    }
}

}  // namespace pendor

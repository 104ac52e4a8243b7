// Travik's main dialog: the printer library bound, the printers listed and
// connected, the module strip and the device state painted from the polling
// thread, the test pages on tabs, the test log and the batch iteration.
#include "TravikDlg.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTabBar>
#include <QTextCursor>
#include <cctype>
#include <cstring>

#include "Pages.h"
#include "StatusTexts.h"
#include "SubDlgMagnetic.h"
#include "SubDlgMove.h"
#include "TravikIds.h"
#include "platform/FormatQt.h"
#include "platform/Paths.h"
#include "platform/Profile.h"
#include "platform/Text.h"
#include "platform/VersionInfo.h"
#include "printlib/ModuleTypes.h"

namespace travik {

using namespace brelo;

namespace {

// The polling thread's picture of the status area is ready.
constexpr UINT WM_STATUS_IMAGE = WM_APP + 1;
// The polling thread found the device gone (wParam: the failed result).
constexpr UINT WM_DEVICE_GONE = WM_APP + 2;
constexpr int kLogLines = 5000;      // the test log keeps this many lines
constexpr int kLogTextLimit = 1023;  // characters of one append

DialogTemplate MainTemplate() {
    DialogTemplate t;
    t.id = IDD_TRAVIK_DIALOG;
    t.caption = u"Travik";
    t.cx = 662;
    t.cy = 473;
    t.controls = {
        {Ctl::DropDownList, IDC_DEVICE_LIST, u"", 7, 9, 170, 100},
        {Ctl::Button, IDC_REFRESH, u"Refresh", 181, 8, 45, 14},
        {Ctl::Button, IDC_CONNECT, u"Connect", 230, 8, 55, 14},
        {Ctl::GroupBox, IDC_STATIC, u"Preemption", 292, 1, 170, 30},
        {Ctl::Button, IDC_PREEMPT_REQUEST, u"Request", 298, 12, 44, 14},
        {Ctl::Edit, IDC_PREEMPT_ID, u"FFFF", 346, 12, 60, 14, CTL_READONLY | CTL_CENTER},
        {Ctl::Button, IDC_PREEMPT_RELEASE, u"Release", 410, 12, 46, 14},
        {Ctl::GroupBox, IDC_STATIC, u"Manual Mode", 468, 1, 187, 30},
        {Ctl::Button, IDC_MANUAL_CHECK, u"Check", 474, 12, 36, 14},
        {Ctl::Edit, IDC_MANUAL_MODE, u"", 514, 12, 92, 14, CTL_READONLY},
        {Ctl::Button, IDC_MANUAL_TOGGLE, u"Toggle", 610, 12, 39, 14},
        {Ctl::Static, IDC_MODULE_STRIP, u"Device Module List is Here...", 7, 34, 648, 90, CTL_HIDDEN | CTL_DISABLED},
        {Ctl::Custom, IDC_TABS, u"", 7, 128, 480, 256},
        {Ctl::Edit, IDC_TEST_LOG, u"", 7, 388, 480, 78, CTL_MULTILINE | CTL_READONLY},
        {Ctl::Button, IDC_BATCH, u"Batch", 492, 128, 44, 14},
        {Ctl::Edit, IDC_ITER_CURRENT, u"0", 540, 128, 44, 14, CTL_READONLY | CTL_NUMBER},
        {Ctl::Static, IDC_STATIC, u"/", 588, 130, 6, 10},
        {Ctl::Edit, IDC_ITER_TOTAL, u"1", 597, 128, 44, 14, CTL_NUMBER},
        {Ctl::CheckBox, IDC_ITER_INSERT, u"Insert Card", 492, 147, 76, 10},
        {Ctl::CheckBox, IDC_ITER_EJECT, u"Eject Card", 572, 147, 76, 10},
        {Ctl::CheckBox, IDC_ITER_PROMPT, u"Prompt Error Message", 492, 159, 120, 10},
        {Ctl::CheckBox, IDC_ITER_RETRY, u"Retry, If Error", 492, 171, 76, 10},
        {Ctl::Edit, IDC_RETRY_LIMIT, u"", 572, 169, 40, 13, CTL_NUMBER | CTL_DISABLED},
        {Ctl::Static, IDC_STATIC, u"Error :", 492, 187, 26, 10},
        {Ctl::Edit, IDC_ITER_ERRORS, u"0", 520, 185, 40, 13, CTL_READONLY | CTL_NUMBER},
        {Ctl::Static, IDC_STATIC, u"Retry :", 568, 187, 26, 10},
        {Ctl::Edit, IDC_ITER_RETRIES, u"0", 596, 185, 40, 13, CTL_READONLY | CTL_NUMBER},
        {Ctl::GroupBox, IDC_DEVICE_STATUS, u"Device Status", 492, 202, 163, 264},
        {Ctl::Button, IDC_ITER_FINISHED, u"Iter Finished (for recv only)", 0, 0, 10, 10, CTL_HIDDEN | CTL_DISABLED},
    };
    return t;
}

// The module strip: white, with each module's picture in its place.
class StripView : public QWidget {
public:
    StripView(const StripLayout* layout, const std::array<QImage, 8>* pictures, QWidget* parent)
        : QWidget(parent), layout_(layout), pictures_(pictures) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        for (int i = 0; i < kStripModules; ++i) {
            const int type = layout_->types[static_cast<std::size_t>(i)];
            if (type <= 0 || type > 7) continue;
            const QRect r = layout_->rects[static_cast<std::size_t>(i)].translated(-pos());
            const QImage& picture = (*pictures_)[static_cast<std::size_t>(type)];
            if (r.size() == picture.size()) {
                p.drawImage(r.topLeft(), picture);
            } else {
                p.setRenderHint(QPainter::SmoothPixmapTransform, true);
                p.drawImage(r, picture);
            }
        }
    }

private:
    const StripLayout* layout_;
    const std::array<QImage, 8>* pictures_;
};

}  // namespace

// Ctrl+Alt+Shift+F10 anywhere in the dialog toggles the expert pages.
class TravikKeyFilter : public QObject {
public:
    TravikKeyFilter(CTravikDlg* dlg, QObject* parent) : QObject(parent), dlg_(dlg) {}

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() != QEvent::KeyPress && e->type() != QEvent::ShortcutOverride) return false;
        auto* k = static_cast<QKeyEvent*>(e);
        const Qt::KeyboardModifiers need = Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier;
        if (k->key() != Qt::Key_F10 || (k->modifiers() & need) != need) return false;
        auto* w = qobject_cast<QWidget*>(o);
        if (w == nullptr || dlg_->widget() == nullptr || w->window() != dlg_->widget()) return false;
        if (e->type() == QEvent::KeyPress && !k->isAutoRepeat()) dlg_->ToggleExpertPages();
        e->accept();
        return true;
    }

private:
    CTravikDlg* dlg_;
};

bool IsExpertValue(const std::u16string& value) {
    for (const char16_t* yes : {u"true", u"yes", u"on", u"1"})
        if (U16EqualsNoCase(value, yes)) return true;
    return false;
}

bool ReadExpertFlag(const std::string& iniPath) {
    std::u16string v = GetPrivateProfileString(u"CONFIG", u"ShowExpert", u"", iniPath);
    if (v.size() > 127) v.resize(127);
    return IsExpertValue(v);
}

std::string SettingsFilePath() {
    std::string name = ProgramFilePath();
    const auto slash = name.find_last_of('/');
    if (slash != std::string::npos) name = name.substr(slash + 1);
    const auto dot = name.find_last_of('.');
    if (dot != std::string::npos && dot > 0) name = name.substr(0, dot);
    return ProgramFolder() + name + ".ini";
}

QString TitleWithVersion(const QString& caption, const QString& fileVersion, const QString& specialBuild) {
    QString version = QFormat(QStringLiteral("%s (%s)"), fileVersion, specialBuild);
    version.replace(QStringLiteral(", "), QStringLiteral("."));
    return QFormat(QStringLiteral("%s v%s"), caption, version);
}

CTravikDlg::Options::Options() : baseProductId(brelo::modules::kBreloPBaseProductId) {}

CTravikDlg::CTravikDlg(Options options, QWidget* parent) : Dialog(MainTemplate(), parent), m_Options(std::move(options)) {}

CTravikDlg::~CTravikDlg() {
    OnDestroy();
    DestroyHandle();
}

QComboBox* CTravikDlg::Combo(int id) const { return Item<QComboBox>(id); }

bool CTravikDlg::OnInitDialog() {
    QIcon icon = QApplication::windowIcon();
    if (icon.isNull()) icon = QApplication::style()->standardIcon(QStyle::SP_ComputerIcon);
    widget()->setWindowIcon(icon);
    SetTitleWithVersion();

    const std::string path = m_Options.libraryPath.empty() ? ProgramFolder() + "BreloCommP.so" : m_Options.libraryPath;
    if (!m_Printer.Load(path)) {
        ShowBox(QStringLiteral("Failed to Load BreloCommP.dll..."), MB_ICONERROR);
        PostMessage(WM_CLOSE);
    }
    for (int type = 1; type <= 7; ++type) m_Pictures[static_cast<std::size_t>(type)] = ModulePicture(type);
    SetDlgItemText(IDC_PREEMPT_ID, QStringLiteral("FFFF"));
    if (m_Printer.IsLoaded()) PostMessage(WM_COMMAND, MakeWParam(IDC_REFRESH, BN_CLICKED));

    auto* log = Item<QPlainTextEdit>(IDC_TEST_LOG);
    QFont mono = DialogFont(u"Consolas", 8);
    mono.setPixelSize(13);
    log->setFont(mono);
    log->setMaximumBlockCount(kLogLines);
    log->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_rcDeviceStatus = GetDlgItem(IDC_DEVICE_STATUS)->geometry();

    // The strip and the status area are drawn by views of their own.
    m_pStrip = new StripView(&m_Strip, &m_Pictures, widget());
    m_pStrip->setGeometry(GetDlgItem(IDC_MODULE_STRIP)->geometry());
    m_pStrip->show();
    m_pStatusView = new QLabel(widget());
    m_pStatusView->setGeometry(StatusArea());
    m_pStatusView->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_pStatusView->raise();
    m_pStatusView->show();
    m_StatusPixelRatio = m_pStatusView->devicePixelRatioF();

    // The tab control: tabs on top of its place, pages in the area below.
    QWidget* place = GetDlgItem(IDC_TABS);
    m_pTabFrame = new QFrame(widget());
    static_cast<QFrame*>(m_pTabFrame)->setFrameStyle(QFrame::StyledPanel | QFrame::Plain);
    // The pages are white; so is the area around them.
    QPalette white = m_pTabFrame->palette();
    white.setColor(QPalette::Window, Qt::white);
    m_pTabFrame->setPalette(white);
    m_pTabFrame->setAutoFillBackground(true);
    m_pTabs = new QTabBar(widget());
    m_pTabs->setExpanding(false);
    m_pTabs->setDrawBase(false);
    const int tabHeight = m_pTabs->sizeHint().height() > 0 ? m_pTabs->sizeHint().height() : 22;
    m_pTabs->setGeometry(place->x(), place->y(), place->width(), tabHeight);
    m_pTabFrame->setGeometry(place->x(), place->y() + tabHeight - 1, place->width(), place->height() - tabHeight + 1);
    m_pTabFrame->show();
    m_pTabs->show();
    place->hide();
    QObject::connect(m_pTabs, &QTabBar::currentChanged, widget(), [this](int index) {
        if (index < 0) return;
        ShowPage(index);
        UpdateBatchControls();
    });

    CreatePages();
    // A page taller than the area below the tabs (the tabs' height follows
    // the font) would cover the frame's bottom line: the frame grows down
    // to hold the tallest page, as far as the test log below it allows.
    // (The pages' controls end a few dialog units above their bottom.)
    int tallest = 0;
    for (CSubDlgBase* page : m_Pages)
        if (page->widget()) tallest = std::max(tallest, page->widget()->height());
    const QRect frame = m_pTabFrame->geometry();
    const int room = GetDlgItem(IDC_TEST_LOG)->y() - 2 - frame.top();
    if (tallest + 4 > frame.height()) m_pTabFrame->resize(frame.width(), std::min(tallest + 4, room));
    // Where even that is too little (a window made smaller for the screen),
    // a page gives up the blank strip below its lowest control.
    const int inside = m_pTabFrame->height() - 4;
    for (CSubDlgBase* page : m_Pages)
        if (page->widget() && page->widget()->height() > inside) page->widget()->setFixedHeight(inside);
    {
        const QSignalBlocker block(m_pTabs);
        for (CSubDlgBase* page : m_Pages) {
            if (!m_Options.showExpert && (page->m_nPageId == IDD_PAGE_EXPERT || page->m_nPageId == IDD_PAGE_MACRO))
                continue;
            const int i = m_pTabs->addTab(page->m_strTitle);
            m_pTabs->setTabData(i, page->m_nPageId);
        }
        m_pTabs->setCurrentIndex(0);
    }
    ShowPage(0);

    SetDlgItemText(IDC_ITER_CURRENT, QStringLiteral("0"));
    SetDlgItemText(IDC_ITER_TOTAL, QStringLiteral("1"));
    CheckDlgButton(IDC_ITER_PROMPT, BST_UNCHECKED);
    SetDlgItemText(IDC_ITER_ERRORS, QStringLiteral("0"));
    SetDlgItemText(IDC_ITER_RETRIES, QStringLiteral("0"));

    m_pKeyFilter = new TravikKeyFilter(this, widget());
    qApp->installEventFilter(m_pKeyFilter);
    UpdateBatchControls();
    return true;
}

void CTravikDlg::SetTitleWithVersion() {
    VersionInfo info(ProgramFilePath());
    info.Read();
    const VersionInfoRecord& r = info.Info();
    SetWindowText(TitleWithVersion(QStringLiteral("Travik"), QString::fromStdU16String(r.FileVersion),
                                   QString::fromStdU16String(r.SpecialBuild)));
}

void CTravikDlg::CreatePages() {
    DestroyPages();
    m_Pages = {new CSubDlgMove(this),  new CSubDlgMagnetic(this), new CSubDlgRF(this),     new CSubDlgIC(this),
               new CSubDlgPrint(this), new CSubDlgBarcode(this),  new CSubDlgExpert(this), new CSubDlgMacro(this)};
    for (CSubDlgBase* page : m_Pages) {
        page->Create();
        page->widget()->hide();
    }
}

void CTravikDlg::DestroyPages() {
    for (CSubDlgBase* page : m_Pages) delete page;
    m_Pages.clear();
}

CSubDlgBase* CTravikDlg::FindPage(int pageId) const {
    for (CSubDlgBase* page : m_Pages)
        if (page->m_nPageId == pageId) return page;
    return nullptr;
}

CSubDlgBase* CTravikDlg::GetSelectedPage() const {
    if (m_pTabs == nullptr || m_pTabs->currentIndex() < 0) return nullptr;
    return FindPage(m_pTabs->tabData(m_pTabs->currentIndex()).toInt());
}

void CTravikDlg::ShowPage(int tabIndex) {
    if (m_pTabs == nullptr || tabIndex < 0 || tabIndex >= m_pTabs->count()) return;
    CSubDlgBase* shown = FindPage(m_pTabs->tabData(tabIndex).toInt());
    for (CSubDlgBase* page : m_Pages) {
        if (page->widget() == nullptr) continue;
        page->widget()->setVisible(page == shown);
        page->UpdateControls();
    }
    if (shown != nullptr && shown->widget() != nullptr) {
        const QRect area = m_pTabFrame->geometry().adjusted(2, 2, -2, -2);
        shown->widget()->move(area.topLeft());
        shown->widget()->raise();
        shown->widget()->update();
    }
}

void CTravikDlg::ToggleExpertPages() {
    CSubDlgBase* expert = FindPage(IDD_PAGE_EXPERT);
    CSubDlgBase* macro = FindPage(IDD_PAGE_MACRO);
    if (expert == nullptr || macro == nullptr) return;
    int at = -1;
    for (int i = 0; i < m_pTabs->count(); ++i)
        if (m_pTabs->tabData(i).toInt() == IDD_PAGE_EXPERT) at = i;
    {
        const QSignalBlocker block(m_pTabs);
        if (at >= 0) {
            m_pTabs->removeTab(at);
            expert->widget()->hide();
            if (at < m_pTabs->count()) m_pTabs->removeTab(at);
            macro->widget()->hide();
            m_pTabs->setCurrentIndex(0);
        } else {
            const int i = m_pTabs->addTab(expert->m_strTitle);
            m_pTabs->setTabData(i, IDD_PAGE_EXPERT);
            m_pTabs->setCurrentIndex(i);
        }
    }
    if (at >= 0) {
        ShowPage(0);
    } else {
        ShowPage(m_pTabs->currentIndex());
        const QSignalBlocker block(m_pTabs);
        const int j = m_pTabs->addTab(macro->m_strTitle);
        m_pTabs->setTabData(j, IDD_PAGE_MACRO);
    }
    UpdateBatchControls();
}

bool CTravikDlg::OnCommand(int id, int code) {
    if (id == IDC_ITER_RETRY && code == BN_CLICKED) {
        OnBnClickedRetryIfError();
        return true;
    }
    if (code != BN_CLICKED) return false;
    switch (id) {
        case IDC_REFRESH: OnBnClickedDeviceList(); return true;
        case IDC_CONNECT: OnBnClickedConnect(); return true;
        case IDC_PREEMPT_REQUEST: OnBnClickedPreemption(); return true;
        case IDC_PREEMPT_RELEASE: OnBnClickedReleasePreemption(); return true;
        case IDC_MANUAL_CHECK: OnBnClickedCheckManualMode(); return true;
        case IDC_MANUAL_TOGGLE: OnBnClickedManualMode(); return true;
        case IDC_BATCH: OnBnClickedBatch(); return true;
        case IDC_ITER_FINISHED: OnBnClickedIterFinished(); return true;
        default: return false;
    }
}

LRESULT CTravikDlg::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_DEVICE_GONE) {
        // A state read that fails means the printer is no longer there:
        // the dialog disconnects rather than keep showing the last state.
        if (IsConnected()) {
            const QString name = m_strDeviceName;
            OnBnClickedConnect();
            AppendTestLog(QFormat(QStringLiteral("Device lost: %s no longer answers (error=0x%08X).\r\n"),
                                  name.toStdU16String(), static_cast<std::uint32_t>(wParam)));
        }
        return 0;
    }
    if (msg == WM_STATUS_IMAGE) {
        QImage image;
        {
            std::lock_guard<std::mutex> lock(m_ImageMutex);
            image = std::move(m_PendingImage);
            m_PendingImage = QImage();
        }
        if (!image.isNull() && IsConnected() && m_pStatusView != nullptr) {
            m_ShownImage = image;
            m_pStatusView->setPixmap(QPixmap::fromImage(image));
        }
        return 0;
    }
    return Dialog::WindowProc(msg, wParam, lParam);
}

void CTravikDlg::OnBnClickedDeviceList() {
    auto list = std::make_unique<BreloDeviceList>();
    std::memset(list.get(), 0, sizeof(BreloDeviceList));
    m_Printer.GetDeviceList(list.get());
    QComboBox* printers = Combo(IDC_DEVICE_LIST);
    printers->clear();
    const int count = std::clamp(list->count, 0, kBreloMaxDevices);
    for (int i = 0; i < count; ++i) {
        const BreloDeviceListEntry& e = list->entries[i];
        if (!modules::InProductBlock(e.productId, m_Options.baseProductId)) continue;
        printers->addItem(QString::fromStdU16String(U16FromFixed(e.deviceName, std::size(e.deviceName))));
    }
    if (printers->count() > 0) printers->setCurrentIndex(0);
}

void CTravikDlg::OnBnClickedConnect() {
    if (m_Printer.IsOpened()) {
        // A batch run drives the device: it ends before the device closes.
        bool batch = IterationExists();
        for (const CSubDlgBase* page : m_Pages) batch = batch || page->m_bBatch;
        if (batch) {
            StopIteration();
            AppendTestLog(QStringLiteral("Terminate ITERATION.\r\n"));
        }
        StopStatusThread();
        for (CSubDlgBase* page : m_Pages) page->OnDeviceClosing();
        m_Printer.DCLCloseDevice();
        SetDlgItemText(IDC_CONNECT, QStringLiteral("Connect"));
        m_Strip = StripLayout();
        {
            std::lock_guard<std::mutex> lock(m_EntriesMutex);
            for (ModuleStateEntry& e : m_Entries) e.address = 0;
        }
        m_strDeviceName.clear();
        m_pStrip->update();
        m_ModuleList = BreloPModuleList{};
        ClearStatusArea();
        // Closing the device ends its preemption.
        SetDlgItemText(IDC_PREEMPT_ID, QStringLiteral("FFFF"));
    } else {
        const std::u16string name = Combo(IDC_DEVICE_LIST)->currentText().toStdU16String();
        const std::int32_t opened = m_Printer.DCLOpenDevice(name.c_str(), std::int32_t{1}, std::int32_t{2});
        if (opened == 0) {
            m_strDeviceName = QString::fromStdU16String(name);
            for (CSubDlgBase* page : m_Pages) page->OnDeviceOpened(m_strDeviceName);
            m_Printer.GetConnectedDevices(&m_ModuleList);
            LayoutModulePictures();
            DistributeDeviceInfo();
            for (CSubDlgBase* page : m_Pages) page->SetDeviceInfo(m_ModuleList);
            StopStatusThread();
            StartStatusThread();
            SetDlgItemText(IDC_CONNECT, QStringLiteral("Disconnect"));
        } else {
            // Nothing was opened; the user is told why instead of seeing the
            // button stay as it was.
            const std::uint32_t error = static_cast<std::uint32_t>(opened);
            AppendTestLog(QFormat(QStringLiteral("Failed to connect %s (error=0x%08X).\r\n"), name, error));
            ShowBox(QFormat(QStringLiteral("Failed to Connect... (error=0x%08X)"), error), MB_ICONWARNING);
        }
    }
    // The pages' commands follow the connection at once, not only at the
    // next tab change.
    for (CSubDlgBase* page : m_Pages) page->UpdateControls();
    UpdateBatchControls();
}

void CTravikDlg::LayoutModulePictures() {
    m_Strip = travik::LayoutModulePictures(m_ModuleList, GetDlgItem(IDC_MODULE_STRIP)->geometry());
    if (m_pStrip) m_pStrip->update();
}

void CTravikDlg::DistributeDeviceInfo() {
    std::lock_guard<std::mutex> lock(m_EntriesMutex);
    for (int i = 0; i < kStateEntries; ++i)
        m_Entries[static_cast<std::size_t>(i)].address = static_cast<std::uint8_t>(m_ModuleList.modules[i] & 0xFF);
}

void CTravikDlg::OnBnClickedPreemption() {
    if (GetPreemptionId() != 0xFFFF) {
        ShowBox(QStringLiteral("Already Preempted !!!"), MB_ICONINFORMATION);
        return;
    }
    std::uint16_t id = 0xFFFF;
    m_Printer.RequestPreemption(&id);
    SetDlgItemText(IDC_PREEMPT_ID, QString::asprintf("%04X", id));
    if (id == 0xFFFF) ShowBox(QStringLiteral("Failed to Get Preemption !!!"), MB_ICONWARNING);
}

void CTravikDlg::OnBnClickedReleasePreemption() {
    const std::uint16_t id = GetPreemptionId();
    if (id == 0xFFFF) return;
    m_Printer.ReleasePreemption(id);
    SetDlgItemText(IDC_PREEMPT_ID, QStringLiteral("FFFF"));
}

void CTravikDlg::OnBnClickedCheckManualMode() {
    std::uint64_t status = 0;
    const std::int32_t r = m_Printer.GetStatus(modules::kPrinterUnit, &status);
    if (r != 0) {
        ShowBox(QFormat(QStringLiteral("Error while GetStatus... (error=0x%08X)"), r), MB_ICONWARNING);
        return;
    }
    SetDlgItemText(IDC_MANUAL_MODE, (status & (1ull << 30)) ? QStringLiteral("MANUAL Mode") : QStringLiteral("Normal Mode"));
}

void CTravikDlg::OnBnClickedManualMode() {
    const std::int32_t r = m_Printer.ToggleManualMode();
    if (r == 0) SendMessage(WM_COMMAND, MakeWParam(IDC_MANUAL_CHECK, BN_CLICKED));
    else ShowBox(QFormat(QStringLiteral("Error while ToggleManualMode... (error=0x%08X)"), r), MB_ICONWARNING);
}

std::uint16_t CTravikDlg::GetPreemptionId() {
    return OnGui([this]() -> std::uint16_t {
        QString text = GetDlgItemText(IDC_PREEMPT_ID).left(7);
        int i = 0;
        while (i < text.size() && text[i].isSpace()) ++i;
        if (i + 1 < text.size() && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X')) i += 2;
        std::uint32_t v = 0;
        int digits = 0;
        for (; i < text.size() && std::isxdigit(static_cast<unsigned char>(text[i].toLatin1())); ++i, ++digits)
            v = v * 16 + static_cast<std::uint32_t>(QString(text[i]).toUInt(nullptr, 16));
        return digits == 0 ? std::uint16_t{0xFFFF} : static_cast<std::uint16_t>(v & 0xFFFF);
    });
}

void CTravikDlg::AppendTestLog(const QString& text) {
    OnGui([this, text] {
        auto* log = Item<QPlainTextEdit>(IDC_TEST_LOG);
        if (log == nullptr) return;
        QString piece = text.left(kLogTextLimit);
        piece.remove(u'\r');
        log->moveCursor(QTextCursor::End);
        log->insertPlainText(piece);
        log->moveCursor(QTextCursor::End);
    });
}

void CTravikDlg::SelectComboItem(QComboBox* combo, std::uint32_t value) {
    if (combo == nullptr) return;
    combo->setCurrentIndex(-1);
    for (int i = combo->count() - 1; i >= 0; --i) {
        if (combo->itemData(i).toUInt() == value) {
            combo->setCurrentIndex(i);
            return;
        }
    }
}

QString CTravikDlg::GetModuleLetterName(std::uint8_t module) {
    return QString::fromStdU16String(travik::GetModuleLetterName(module));
}

void CTravikDlg::ShowMacroRecorder(bool show) {
    if (m_pMacroRecorder) m_pMacroRecorder->Show(show, widget() ? widget()->frameGeometry() : QRect());
}

void CTravikDlg::StartStatusThread() {
    m_StatusThread.Start([this](const std::atomic<bool>& stop) {
        while (!stop.load()) {
            if (!PollDeviceState()) break;
            if (!SleepUnlessStopped(1000, stop)) break;
        }
    });
}

void CTravikDlg::StopStatusThread() { m_StatusThread.Stop(); }

bool CTravikDlg::PollDeviceState() {
    StateEntries entries = Entries();
    for (ModuleStateEntry& e : entries) {
        if (e.address == 0) continue;
        std::int32_t r = m_Printer.GetModuleState(e.address, &e.state);
        if (r == 0) r = m_Printer.GetStatus(e.address, &e.status);
        if (r != 0) {
            PostMessage(WM_DEVICE_GONE, static_cast<WPARAM>(static_cast<std::uint32_t>(r)));
            return false;
        }
    }
    {
        std::lock_guard<std::mutex> lock(m_EntriesMutex);
        for (int i = 0; i < kStateEntries; ++i) {
            // Only the polled values; the addresses stay the dialog's.
            m_Entries[static_cast<std::size_t>(i)].state = entries[static_cast<std::size_t>(i)].state;
            m_Entries[static_cast<std::size_t>(i)].status = entries[static_cast<std::size_t>(i)].status;
        }
    }
    ShowDeviceState();
    return true;
}

void CTravikDlg::ShowDeviceState() {
    QImage image = RenderDeviceState(Entries(), StatusArea().size(), m_StatusPixelRatio);
    {
        std::lock_guard<std::mutex> lock(m_ImageMutex);
        m_PendingImage = std::move(image);
    }
    PostMessage(WM_STATUS_IMAGE);
}

StateEntries CTravikDlg::Entries() const {
    std::lock_guard<std::mutex> lock(m_EntriesMutex);
    return m_Entries;
}

QImage CTravikDlg::StatusImage() const { return m_ShownImage; }

void CTravikDlg::ClearStatusArea() {
    {
        std::lock_guard<std::mutex> lock(m_ImageMutex);
        m_PendingImage = QImage();
    }
    m_ShownImage = QImage();
    if (m_pStatusView) m_pStatusView->clear();
}

void CTravikDlg::OnCancel() {
    if (auto* macro = dynamic_cast<CSubDlgMacro*>(FindPage(IDD_PAGE_MACRO)); macro && macro->CloseAfterPlayback()) return;
    Dialog::OnCancel();
}

void CTravikDlg::OnDestroy() {
    if (m_bDestroyed) return;
    m_bDestroyed = true;
    if (m_pKeyFilter) {
        qApp->removeEventFilter(m_pKeyFilter);
        m_pKeyFilter = nullptr;
    }
    m_pMacroRecorder.reset();
    StopStatusThread();
    StopIteration();
    DestroyPages();
    if (m_Printer.IsLoaded()) {
        if (widget() != nullptr) OnBnClickedReleasePreemption();
        if (m_Printer.IsOpened()) m_Printer.DCLCloseDevice();
        m_Printer.Unload();
    }
}

}  // namespace travik

// "Print & Continue": the chosen printer and the previews of the four card
// pages, then Print to the print manager, or a hosted issuing engine run
// inside the dialog for laser designs.
#include "issuing/PrintContDlg.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QTimer>
#include <algorithm>

#include "database/CBreloDB.h"
#include "document/PrinterLookup.h"
#include "issuing/PrintProcess.h"
#include "issuing/SelPrinterDlg.h"
#include "printlib/BreloComm2Commander.h"
#include "printlib/BreloCommander.h"
#include "shell/Application.h"
#include "core/Globals.h"
#include "shell/MainFrame.h"
#include "core/MsgBoxes.h"
#include "database/MsgTexts.h"

#include "issuing/PrintManager.h"
#include "platform/MulDiv.h"

using namespace brelo;

// Confirms a print by showing the chosen printer and a preview for each of the four card pages.
// The constructor takes the printer name from g_szSelPrinter, SelectLaserPrinter can replace it,
// and OnInitDialog fills the controls. Print then takes one of two paths: normal mode ends the
// dialog and starts the print manager from a queued call, while hosted mode keeps the dialog open
// and gives it a PrintProcess with its own thread. That engine is registered with
// PrintProcess::SetHostedEngine, and FreeEngine takes the registration back before the engine is
// deleted.
HWND g_hPrintContDlg = nullptr;

namespace {

enum : int {
    IDD_PRINTCONT = 2155,
    IDC_PRINTER_NAME = 1624,
    IDC_UNUSED_EDIT = 1846,
    IDC_PRINT = 1582,
    IDC_CANCEL_PRINT = 1581,
    IDC_ENGINE = 104,
};
// Picture areas of pages 0-3.
constexpr int kPageAreas[4] = {1878, 1877, 1880, 1879};
const QColor kButtonFace(0xF0, 0xF0, 0xF0);

// Reads a fixed-size text field that may fill its whole capacity without a terminating zero, so
// the scan stops at whichever comes first.
QString Fixed(const char16_t* s, int capacity) {
    int n = 0;
    while (n < capacity && s[n]) ++n;
    return QString::fromUtf16(s, n);
}

DialogTemplate PrintContTemplate() {
    DialogTemplate t;
    t.id = IDD_PRINTCONT;
    t.caption = u"Print & Continue";
    t.cx = 300;
    t.cy = 218;
    t.controls = {
        {Ctl::Static, IDC_STATIC, u"Selected Printer", 10, 11, 60, 8},
        {Ctl::Edit, IDC_PRINTER_NAME, u"", 72, 9, 218, 12, CTL_READONLY},
        {Ctl::Static, 2014, u"Front Page [Printer 1]", 10, 28, 135, 8},
        {Ctl::Picture, 1878, u"", 10, 38, 135, 70, CTL_ETCHED},
        {Ctl::Static, 2013, u"Back Page [Printer 1]", 155, 28, 135, 8},
        {Ctl::Picture, 1877, u"", 155, 38, 135, 70, CTL_ETCHED},
        {Ctl::Static, 2018, u"Front Page [Printer 2]", 10, 114, 135, 8},
        {Ctl::Picture, 1880, u"", 10, 124, 135, 70, CTL_ETCHED},
        {Ctl::Static, 2016, u"Back Page [Printer 2]", 155, 114, 135, 8},
        {Ctl::Picture, 1879, u"", 155, 124, 135, 70, CTL_ETCHED},
        {Ctl::Edit, IDC_UNUSED_EDIT, u"", 10, 200, 40, 12, CTL_HIDDEN},
        {Ctl::Button, IDC_PRINT, u"Print", 172, 200, 56, 14},
        {Ctl::Button, IDC_CANCEL_PRINT, u"Cancel", 234, 200, 56, 14},
    };
    return t;
}

}  // namespace

// A 60 x 80 picture in a 196 x 100 surface gets pw = 60 * 100 / 80 = 75 and x = (196 - 75) / 2 =
// 60, so the result is the rectangle (60, 1, 75, 98).
QRect PagePreviewTarget(int w, int h, QSize picture) {
    if (picture.width() <= 0 || picture.height() <= 0) return {};
    // The test is strict: a square picture takes the portrait branch below and keeps its shape.
    if (picture.width() > picture.height()) return QRect(0, 0, w, h);
    const int pw = brelo::MulDiv(picture.width(), h, picture.height());
    const int x = (w - pw) / 2;
    return QRect(x, 1, pw, h - 2);
}

QImage DrawPagePreviewImage(QSize area, const QImage& picture) {
    const int w = area.width() - 4, h = area.height() - 4;
    // At least one pixel each way, because a QImage without width or height is null and could not
    // be filled or painted on.
    QImage out(std::max(area.width(), 1), std::max(area.height(), 1), QImage::Format_RGB32);
    out.fill(kButtonFace);
    if (w <= 0 || h <= 0) return out;
    QPainter p(&out);
    if (picture.isNull()) {
        p.setPen(Qt::black);
        p.setBrush(Qt::white);
        // A one-pixel pen draws the right and bottom edges just outside the given size, so w - 1
        // and h - 1 make the outline end inside the surface.
        p.drawRect(0, 0, w - 1, h - 1);
        return out;
    }
    const QRect target = PagePreviewTarget(w, h, picture.size());
    if (target.isEmpty()) return out;
    p.fillRect(QRect(0, 0, w, h), kButtonFace);
    p.fillRect(target, Qt::white);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(target, picture);
    return out;
}

CPrintContDlg::CPrintContDlg() : Dialog(PrintContTemplate(), nullptr) {
    m_szPrinter = QString::fromStdU16String(g_szSelPrinter);
}

CPrintContDlg::~CPrintContDlg() {
    // Clears the global only while it still names this window, so another dialog that has set it
    // since keeps its handle.
    if (g_hPrintContDlg == GetSafeHwnd()) g_hPrintContDlg = nullptr;
    FreeEngine();
}

// Does nothing without an engine, so it can be called again. The destructor calls it while the
// dialog's widget still exists, which the engine holds as m_pHostDlg.
void CPrintContDlg::FreeEngine() {
    if (!m_pEngine) return;
    // Its run has ended or is stopped here; the engine's window goes first.
    m_pEngine->StopThread();
    // Unregistered before the reset below, or the registration would point at a deleted engine.
    PrintProcess::SetHostedEngine(nullptr);
    m_pEngine->Destroy();
    m_pEngine.reset();
}

bool CPrintContDlg::OnInitDialog() {
    g_hPrintContDlg = GetSafeHwnd();
    ShowPrinterAndPreviews();
    return true;
}

void CPrintContDlg::ShowPrinterAndPreviews() {
    SetDlgItemText(IDC_PRINTER_NAME, m_szPrinter);
    CMainFrame* frame = TheApp().MainFrame();
    if (m_bHosted && frame) frame->CheckCBDInfo();
    if (!m_bPagesSet && frame)
        for (int page = 0; page < 4; ++page) m_pages[static_cast<std::size_t>(page)] = frame->GetPreviewBitmap(page);
    // A null page is skipped and its area left as it is; the outlined empty card appears only when
    // DrawPagePreview is given a null picture.
    for (int page = 0; page < 4; ++page)
        if (!m_pages[static_cast<std::size_t>(page)].isNull()) DrawPagePreview(page, m_pages[static_cast<std::size_t>(page)]);
}

void CPrintContDlg::DrawPagePreview(int page, const QImage& picture) {
    if (page < 0 || page > 3) return;
    auto* area = Item<QLabel>(kPageAreas[page]);
    if (!area) return;
    area->setPixmap(QPixmap::fromImage(DrawPagePreviewImage(area->size(), picture)));
}

QImage CPrintContDlg::PagePicture(int page) const {
    auto* area = page >= 0 && page < 4 ? Item<QLabel>(kPageAreas[page]) : nullptr;
    if (!area) return {};
    return area->pixmap().toImage();
}

void CPrintContDlg::OnBnClickedPrint() {
    if (!m_bHosted) {
        // The queued lambda captures nothing of this dialog, which may be destroyed by the time it
        // runs, and it reads g_pPrintManager only then.
        EndDialog(0);
        // The run starts on the user-interface thread once the dialog is gone.
        QTimer::singleShot(0, qApp, [] {
            if (g_pPrintManager) g_pPrintManager->PrintProcess();
        });
        return;
    }
    if (m_pEngine) return;  // a run of this dialog is already under way
    auto engine = std::make_unique<PrintProcess>();
    engine->Create();
    engine->m_bManaged = false;  // the hosted-laser print thread
    engine->m_pHostDlg = widget();
    // The raw pointer stays valid after the move on the next line, since moving a unique_ptr
    // passes on ownership and leaves the object where it is.
    PrintProcess::SetHostedEngine(engine.get());
    m_pEngine = std::move(engine);
    if (!m_pEngine->SelectModel(m_szPrinter.toStdU16String(), 0)) return;
    if (!m_pEngine->SetDocument(g_BreloDB.m_cbd_path)) return;
    // Reached only when the engine has accepted both the printer and the design, so the thread
    // does not start without them.
    m_pEngine->StartThread();
}

// Looks for the first device whose name contains "Laser", with this capitalisation, and stores its
// deviceName, which is a different field from the one searched. Without a match m_szPrinter stays
// as it was.
void CPrintContDlg::SelectLaserPrinter() {
    // Each way out below has to call EndFrameWaitCursor, the two error returns included.
    BeginFrameWaitCursor();
    auto merged = std::make_unique<BreloDeviceList>();
    *merged = BreloDeviceList{};
    if (PrtUtils::ReadDeviceLists(*merged) != 0) {
        ShowErrorMsgBox(LookupMsgText("M0036"));
        EndFrameWaitCursor();
        return;
    }
    // The count comes from the device library; clamping it keeps the loop within the entries
    // array.
    const int n = std::clamp<int>(merged->count, 0, kBreloMaxDevices);
    if (n == 0) {
        ShowErrorMsgBox(LookupMsgText("M0035"));
        EndFrameWaitCursor();
        return;
    }
    for (int i = 0; i < n; ++i) {
        const BreloDeviceListEntry& e = merged->entries[i];
        if (!Fixed(e.name, 192).contains(QLatin1String("Laser"))) continue;
        m_szPrinter = Fixed(e.deviceName, 256);
        break;
    }
    EndFrameWaitCursor();
}

bool CPrintContDlg::OnCommand(int id, int code) {
    (void)code;
    if (id == IDC_PRINT) return OnBnClickedPrint(), true;
    if (id == IDC_CANCEL_PRINT) return OnCancel(), true;
    return false;
}

// The printing device context: the page image a QPainter draws on, the
// panels announced by the private escape handed to the virtual printer at
// the page's end, or the page printed into a PDF for other printers.
#include "driver/PrinterDC.h"

#include <QDir>
#include <QPainter>
#include <QPdfWriter>
#include <atomic>

#include "platform/Text.h"
#include "vprinter/DriverPrint.h"

namespace brelo::printsys {

namespace {

std::atomic<int> g_nextJob{1};

std::string Utf8(const std::u16string& s) { return brelo::U16ToUtf8(s); }

std::vector<std::uint32_t> Pixels(const QImage& image) {
    const QImage img = image.convertToFormat(QImage::Format_ARGB32);
    std::vector<std::uint32_t> out(std::size_t(img.width()) * std::size_t(img.height()));
    for (int y = 0; y < img.height(); ++y)
        std::copy_n(reinterpret_cast<const std::uint32_t*>(img.constScanLine(y)), img.width(),
                    out.data() + std::size_t(y) * std::size_t(img.width()));
    return out;
}

}  // namespace

std::unique_ptr<PrinterDC> PrinterDC::Create(const std::u16string& queue, const std::vector<std::uint8_t>& devMode) {
    PrinterInfo info;
    if (!GetPrinter(queue, &info)) return nullptr;
    std::unique_ptr<PrinterDC> dc(new PrinterDC);
    dc->m_devMode = devMode.empty() ? info.devMode : devMode;
    dc->m_dc = CreateDC(queue.c_str(), dc->m_devMode.data());
    if (!dc->m_dc) return nullptr;
    dc->m_queue = queue;
    dc->m_dpi = std::max(1, GetDeviceCaps(dc->m_dc, LOGPIXELSX));
    // The family's drivers answer the identification escape.
    std::uint8_t ask[5] = {'v', 0, 0, 0, 0};
    std::uint8_t answer[16] = {};
    dc->m_family = ExtEscape(dc->m_dc, kDriverEscape, 5, ask, sizeof answer, answer) > 0;
    return dc;
}

PrinterDC::~PrinterDC() {
    if (m_job) EndDoc();
    if (m_dc) DeleteDC(m_dc);
}

int PrinterDC::StartDoc(const std::u16string& docName) {
    if (m_job) return 0;
    m_job = g_nextJob++;
    m_pageNo = 0;
    m_pdfPages.clear();
    if (m_family) vprinter::driverprint::StartJob(Utf8(m_queue), m_job, Utf8(docName));
    return m_job;
}

bool PrinterDC::StartPage() {
    if (!m_job || m_inPage) return false;
    m_inPage = true;
    ++m_pageNo;
    m_panels.clear();
    m_pending = 0;
    // A card page: 85.6 x 54 mm (the width is the longer side).
    const int w = int(std::lround(3.370 * m_dpi)), h = int(std::lround(2.125 * m_dpi));
    m_page = QImage(w, h, QImage::Format_ARGB32);
    m_page.fill(Qt::white);
    return true;
}

bool PrinterDC::EndPage() {
    if (!m_inPage) return false;
    m_inPage = false;
    m_files.clear();
    if (m_family) {
        std::vector<vprinter::driverprint::Panel> panels;
        for (const auto& [letter, image] : m_panels) {
            vprinter::driverprint::Panel p;
            p.letter = letter;
            p.width = image.width();
            p.height = image.height();
            p.pixels = Pixels(image);
            panels.push_back(std::move(p));
        }
        m_files = vprinter::driverprint::Page(Utf8(m_queue), m_job, m_pageNo, panels);
    } else {
        m_pdfPages.push_back(m_page);
    }
    return true;
}

bool PrinterDC::EndDoc() {
    if (!m_job) return false;
    if (m_inPage) EndPage();
    if (m_family) {
        if (!m_tracks.empty()) vprinter::driverprint::WriteTracks(Utf8(m_queue), m_job, m_tracks);
        vprinter::driverprint::EndJob(Utf8(m_queue), m_job);
    } else if (!m_pdfPages.empty()) {
        const std::string folder = vprinter::driverprint::OutputFolder();
        if (!folder.empty() && QDir().mkpath(QString::fromStdString(folder))) {
            const QString path = QString::fromStdString(folder + "/job" + std::to_string(m_job) + ".pdf");
            QPdfWriter pdf(path);
            pdf.setResolution(m_dpi);
            pdf.setPageSize(QPageSize(QSizeF(85.6, 54.0), QPageSize::Millimeter));
            pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
            QPainter p(&pdf);
            for (std::size_t i = 0; i < m_pdfPages.size(); ++i) {
                if (i) pdf.newPage();
                p.drawImage(0, 0, m_pdfPages[i]);
            }
        }
    }
    m_job = 0;
    m_tracks.clear();
    return true;
}

bool PrinterDC::Reset(const std::vector<std::uint8_t>& devMode) {
    if (m_inPage || devMode.empty()) return false;
    m_devMode = devMode;
    return true;
}

bool PrinterDC::PanelEscape(char letter) {
    if (ExtEscape(m_dc, kDriverEscape, 1, &letter, 0, nullptr) < 0) return false;
    m_pending = letter;
    return true;
}

void PrinterDC::BlitPanel(const QImage& panel) {
    if (!m_inPage) return;
    {
        QPainter p(&m_page);
        p.drawImage(0, 0, panel);
    }
    if (m_pending) m_panels.emplace_back(m_pending, panel.copy());
    m_pending = 0;
}

}  // namespace brelo::printsys

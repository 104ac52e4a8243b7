// A printer device context of the driver stand-in for printing: the page
// is an image at the printer's resolution that a QPainter draws on. On a
// family printer the program announces each panel with the private escape
// (one letter) and copies the panel after it; at the end of the page the
// panels go to the virtual printer. Other printers print the page image
// into a PDF file in the output folder.
#pragma once
#include <QImage>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "driver/PrintSystem.h"

namespace brelo::printsys {

class PrinterDC {
public:
    // A context for printing on a queue with a settings record (empty: the
    // queue's own); null when the queue is unknown.
    static std::unique_ptr<PrinterDC> Create(const std::u16string& queue, const std::vector<std::uint8_t>& devMode);
    ~PrinterDC();
    PrinterDC(const PrinterDC&) = delete;
    PrinterDC& operator=(const PrinterDC&) = delete;

    HDC Handle() const { return m_dc; }
    const std::u16string& Queue() const { return m_queue; }
    bool IsFamily() const { return m_family; }
    int Dpi() const { return m_dpi; }
    const std::vector<std::uint8_t>& DevMode() const { return m_devMode; }

    // Job and page steps; StartDoc returns the job id (> 0), 0 on failure.
    int StartDoc(const std::u16string& docName);
    bool StartPage();
    bool EndPage();
    bool EndDoc();
    // New settings for the following pages (the page size follows them).
    bool Reset(const std::vector<std::uint8_t>& devMode);
    // The encoding data an encode-only job writes (read from the settings).
    void SetJobTracks(std::vector<std::string> tracks) { m_tracks = std::move(tracks); }

    // The private panel escape with its letter; false when the driver does
    // not take it.
    bool PanelEscape(char letter);
    // Copies a panel bitmap to the page after its escape.
    void BlitPanel(const QImage& panel);
    QImage& Page() { return m_page; }
    // The panels of the current page as announced and copied.
    const std::vector<std::pair<char, QImage>>& Panels() const { return m_panels; }
    // The files the last page was written to.
    const std::vector<std::string>& LastFiles() const { return m_files; }

private:
    PrinterDC() = default;
    HDC m_dc = 0;
    std::u16string m_queue;
    bool m_family = false;
    int m_dpi = 300;
    std::vector<std::uint8_t> m_devMode;
    int m_job = 0;
    int m_pageNo = 0;
    bool m_inPage = false;
    QImage m_page;
    std::vector<std::pair<char, QImage>> m_panels;
    char m_pending = 0;
    std::vector<std::string> m_tracks;
    std::vector<std::string> m_files;
    std::vector<QImage> m_pdfPages;
};

}  // namespace brelo::printsys

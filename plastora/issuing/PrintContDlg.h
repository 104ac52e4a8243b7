// "Print & Continue": the confirmation before a print that shows the chosen
// printer and the four card pages. In normal mode Print hands the chosen
// records to the print manager; in hosted mode (designs with the laser
// module) Print runs an issuing engine inside the dialog, which stays open
// until that engine ends its run and closes it.
#pragma once
#include <QImage>
#include <QRect>
#include <QString>
#include <array>
#include <memory>

#include "framework/Dialog.h"

class PrintProcess;

// The window the hosted engine reports to (the open confirmation dialog).
extern brelo::HWND g_hPrintContDlg;

// Where a page picture of `picture` size goes in an area of W x H pixels:
// a landscape picture fills it, a portrait one keeps its proportions at
// the full height, centred, one pixel free at top and bottom. Empty for a
// picture without width or height.
QRect PagePreviewTarget(int w, int h, QSize picture);
// The picture of an area of `area` size (its drawing surface is 4 pixels
// smaller each way): face colour, the white target and the picture; with a
// null picture, an outlined empty rectangle.
QImage DrawPagePreviewImage(QSize area, const QImage& picture);

class CPrintContDlg : public brelo::Dialog {
public:
    CPrintContDlg();
    ~CPrintContDlg() override;

    int m_bHosted = 0;
    // The printer the print goes to.
    QString m_szPrinter;
    // Page pictures 0-3 (front and back of printer 1, of printer 2); a null
    // image is a page without picture. Taken from the main frame's previews
    // when the dialog starts, unless set before.
    std::array<QImage, 4> m_pages;
    bool m_bPagesSet = false;

    void ShowPrinterAndPreviews();
    void DrawPagePreview(int page, const QImage& picture);
    void OnBnClickedPrint();
    void SelectLaserPrinter();

    PrintProcess* HostedEngine() const { return m_pEngine.get(); }
    // The picture shown in a page's area (tests and the screenshot).
    QImage PagePicture(int page) const;

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, int code) override;
    void OnOK() override {}

private:
    void FreeEngine();
    std::unique_ptr<PrintProcess> m_pEngine;
};

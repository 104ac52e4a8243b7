// The printer error box: the user text of a failed step's result code and
// a Detail button that unfolds the printer status decoded for the model.
#pragma once
#include <QString>
#include <cerrno>
#include <cstdint>
#include <functional>

#include "framework/Dialog.h"
#include "issuing/StatusDecode.h"

// Dialog and control ids of the box.
enum : int {
    IDD_MSGBOX = 2151,
    IDC_MSGBOX_ICON = 1991,
    IDC_MSGBOX_TEXT = 1103,
    IDC_MSGBOX_DETAILTEXT = 1078,
    IDC_MSGBOX_DETAIL = 1718,
};

class CMsgBoxDlg : public brelo::Dialog {
public:
    CMsgBoxDlg();
    static brelo::DialogTemplate Template2151();

    // `lastError` is the system error captured with the failure; the
    // detail of a device I/O failure shows it.
    void SetErrorInfo(std::int32_t model, std::int32_t result, PrtUtils::PrinterStatusWord status, int lastError = 0);
    bool IsDetailShown() const { return m_bDetail != 0; }
    // The detail text as built (lines ended by "\r\n").
    const QString& DetailText() const { return m_detail; }
    void OnDetail();
    void ShowDetail(bool show);

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, int code) override;

private:
    int m_bDetail = 0;
    std::int32_t m_nModel = 0;
    std::int32_t m_nResult = 0;
    PrtUtils::PrinterStatusWord m_nStatus = 0;
    int m_nLastError = 0;
    QString m_detail;
};

// Shows the box modally and returns when the user closed it. Safe from any
// thread: a worker's box runs on the GUI thread while the worker waits.
void ShowPrinterError(std::int32_t model, std::int32_t result, PrtUtils::PrinterStatusWord status,
                      int lastError = errno);

// Tests: a script run once each box's modal loop has started (on the GUI
// thread); it must close the box. Null restores real boxes.
void SetPrinterErrorBoxScript(std::function<void(CMsgBoxDlg&)> script);

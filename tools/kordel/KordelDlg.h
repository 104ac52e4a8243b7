// Kordel's one dialog: the list of reader events and Start, Stop, Clear and
// Close. Monitoring starts with the dialog; the monitor thread hands its
// lines to the dialog's window thread, which alone touches the widgets.
#pragma once
#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "KordelMonitor.h"
#include "framework/Dialog.h"

class QListWidget;

namespace kordel {

enum : int {
    IDD_KORDEL_DIALOG = 102,
    IDR_MAINFRAME = 128,
    IDC_LIST = 1000,
    IDC_START = 1001,
    IDC_CLEAR = 1002,
    IDC_CLOSE = 1003,
    IDC_STOP = 1004,
};

class CKordelDlg : public brelo::Dialog {
public:
    // `api` is the PC/SC service watched; `logFolder` "" is the current folder.
    explicit CKordelDlg(PcscApi& api = SystemPcsc(), std::string logFolder = {}, QWidget* parent = nullptr);
    ~CKordelDlg() override;

    void OnStart();
    void OnStop();
    void OnClear();

    bool HasThread() const { return thread_ != nullptr; }
    bool MonitorRunning() const { return flags_.running; }
    QListWidget* List() const;

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, int code) override;
    void OnOK() override;
    void OnCancel() override;
    brelo::LRESULT WindowProc(brelo::UINT msg, brelo::WPARAM wParam, brelo::LPARAM lParam) override;

private:
    void AddLine(const std::string& line);
    void JoinThread();

    PcscApi& api_;
    std::string logFolder_;
    MonitorFlags flags_;
    std::atomic<bool> threadDone_{true};
    std::unique_ptr<std::thread> thread_;
};

}  // namespace kordel

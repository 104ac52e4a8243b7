// The status window: decodes one module reply header (flags as hex and as
// names, the mode). A refresh thread asks the main dialog every 10 ms for
// the selected container's last echo (WM_APP); it is stopped cooperatively
// and joined. The window is created hidden.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

#include "framework/Dialog.h"

namespace pendor {

class CDlgStatus : public brelo::Dialog {
public:
    // `closing` is the main dialog's closing flag, read before each request.
    CDlgStatus(QWidget* parent, const std::atomic<int>* closing);
    ~CDlgStatus() override;

    void ShowHeader(const std::uint8_t* header);
    // Starts the refresh thread sending WM_APP to `target` (at most one).
    bool StartRefresh(brelo::HWND target);
    void StopRefresh();
    bool Refreshing() const { return thread_.joinable(); }

    QString FlagsText() const;
    QStringList FlagLines() const;
    QString ModeText() const;

protected:
    bool OnInitDialog() override;
    brelo::LRESULT WindowProc(brelo::UINT msg, brelo::WPARAM wParam, brelo::LPARAM lParam) override;

private:
    void RefreshThread(brelo::HWND target);

    const std::atomic<int>* closing_;
    std::thread thread_;
    std::mutex m_;
    std::condition_variable cv_;
    bool stop_ = false;
    std::atomic<bool> done_{true};
};

}  // namespace pendor

// The transfer of a firmware download (header and image) to the printer in
// timer-driven blocks with a progress bar, and the manual update dialog
// that runs one transfer after the user has put the printer into its boot
// state by hand.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "FermoltIds.h"
#include "framework/Dialog.h"
#include "printlib/BreloCommander.h"
#include "printlib/ModuleTypes.h"

namespace fermolt {

class CFermoltDlg;

class CTransferProgressDlg : public brelo::Dialog {
public:
    explicit CTransferProgressDlg(QWidget* parent = nullptr);
    ~CTransferProgressDlg() override;

    void SetTarget(brelo::modules::ModuleType module, std::uint8_t subModule) {
        m_module = module;
        m_subModule = subModule;
    }
    void SetBinder(CBreloCommander* binder) { m_binder = binder; }
    void SetMain(CFermoltDlg* main) { m_main = main; }
    // The image to send: the very bytes that passed the file check.
    void SetImage(const std::u16string& path, std::vector<std::uint8_t> image);

    bool Succeeded() const { return m_success; }
    std::uint32_t Sent() const { return m_sent; }
    std::uint32_t TotalLength() const { return m_total; }
    // Upper end of the progress range: total length / 100.
    int ProgressMaximum() const { return static_cast<int>(m_total / 100); }

    void OnSendNextChunk();

protected:
    bool OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}
    brelo::LRESULT WindowProc(brelo::UINT msg, brelo::WPARAM wParam, brelo::LPARAM lParam) override;

private:
    void OnTimer(brelo::UINT_PTR id);
    void Finish();

    brelo::modules::ModuleType m_module = 0xFF;
    std::uint8_t m_subModule = 0xFF;
    std::u16string m_path;
    std::vector<std::uint8_t> m_image;
    CBreloCommander* m_binder = nullptr;
    CFermoltDlg* m_main = nullptr;
    brelo::UINT_PTR m_progressTimer = 0;
    brelo::UINT_PTR m_sendTimer = 0;
    std::vector<std::uint8_t> m_buffer;
    std::uint32_t m_total = 0;
    bool m_success = true;
    std::uint32_t m_sent = 0;
    bool m_finished = false;
};

class CManualUpdateDlg : public brelo::Dialog {
public:
    explicit CManualUpdateDlg(QWidget* parent = nullptr);
    ~CManualUpdateDlg() override;

    void SetTarget(brelo::modules::ModuleType module, std::uint8_t subModule) {
        m_module = module;
        m_subModule = subModule;
    }
    void SetBinder(CBreloCommander* binder) { m_binder = binder; }
    void SetMain(CFermoltDlg* main) { m_main = main; }
    void SetImage(const std::u16string& path, std::vector<std::uint8_t> image);
    bool TransferDone() const { return m_transferDone; }

    void OnBnClickedTransfer();
    bool RunTransfer(brelo::modules::ModuleType module, std::uint8_t subModule, const std::u16string& path);
    // Device nodes changed while the dialog runs: the library looks again.
    void OnDeviceNodesChanged();

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, int code) override;
    brelo::LRESULT WindowProc(brelo::UINT msg, brelo::WPARAM wParam, brelo::LPARAM lParam) override;

private:
    brelo::modules::ModuleType m_module = 0xFF;
    std::uint8_t m_subModule = 0xFF;
    CBreloCommander* m_binder = nullptr;
    CFermoltDlg* m_main = nullptr;
    std::u16string m_path;
    std::vector<std::uint8_t> m_image;
    bool m_transferDone = false;
};

}  // namespace fermolt

// The base of every container and page: a CQelm, the module it serves and
// the three operations the main window and the containers call.
#pragma once
#include <cstdint>

#include "Qelm.h"
#include "framework/Dialog.h"

namespace pendor {

class CSubDlgBase : public brelo::Dialog {
public:
    CSubDlgBase(brelo::DialogTemplate t, QWidget* parent);
    ~CSubDlgBase() override;

    // Takes the module (and a container's shared link slot); 1 ok, 0 failed.
    virtual int Attach(const ModuleEntry& entry, ModulePortSlot* sharedSlot);
    // The last echo header (pages), or the buffer untouched (containers).
    virtual void GetLastEcho(std::uint8_t header[12]);
    // The user selected this container's tab.
    virtual void OnActivatePage() {}

    CQelm& Qelm() { return m_Qelm; }
    const ModuleEntry& Module() const { return m_Module; }
    bool SharesLink() const { return m_bSharedLink != 0; }
    ModulePortSlot* SharedSlot() const { return m_pSharedSlot; }
    // The main window that receives the packet reports.
    static void SetMainWindow(brelo::HWND hwnd);
    static brelo::HWND MainWindow();

protected:
    CQelm m_Qelm;
    std::uint8_t m_bSharedLink = 0;
    ModulePortSlot* m_pSharedSlot = nullptr;
    ModuleEntry m_Module{-1, 0, 15};
};

}  // namespace pendor

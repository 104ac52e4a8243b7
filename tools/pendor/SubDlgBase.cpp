// The base of the containers and pages: the main window they report to,
// the module lock taken when one is made, the link closed when it goes,
// and the plain attach (the module and its shared link noted) and echo.
#include "SubDlgBase.h"

#include <atomic>
#include <cstring>

namespace pendor {

namespace {
std::atomic<brelo::HWND> g_mainWindow{nullptr};
}

void CSubDlgBase::SetMainWindow(brelo::HWND hwnd) { g_mainWindow = hwnd; }
brelo::HWND CSubDlgBase::MainWindow() { return g_mainWindow.load(); }

CSubDlgBase::CSubDlgBase(brelo::DialogTemplate t, QWidget* parent) : Dialog(std::move(t), parent) {
    CreateModuleLock();
}

CSubDlgBase::~CSubDlgBase() {
    m_Qelm.Close();
    DestroyHandle();
}

int CSubDlgBase::Attach(const ModuleEntry& entry, ModulePortSlot* sharedSlot) {
    m_Module = entry;
    m_bSharedLink = sharedSlot ? 1 : 0;
    m_pSharedSlot = sharedSlot;
    return 1;
}

void CSubDlgBase::GetLastEcho(std::uint8_t*) {}

}  // namespace pendor

// The printer setup manager: installs a design's setup block and settles
// the printer properties the program reads from it (device name and type,
// resolution, card size and metrics).
#include "document/DocDevManager.h"

#include <cstring>

#include "document/CardMetrics.h"
#include "document/DriverIdent.h"
#include "document/DriverSettings.h"
#include "document/PrinterLookup.h"
#include "core/TraceLog.h"

CDocDevManager* g_DocDevManager = nullptr;
DocDevBlock g_DocDevCopy{};
int32_t& g_PrinterDpi = DocumentResolution;
std::u16string g_DeviceName;
int g_DeviceType = 0;
CardMetrics g_CardMetrics;

int FontResolution() { return CDocDevManager::TextSizeUnit(); }

void CardSizeSetup(int tSize) {
    QSize s = tSize ? QSize(1040, 664) : QSize(1012, 636);
    if (g_DocDevCopy.Orientation() == 1 && s.height() < s.width()) s.transpose();
    g_CardMetrics.szPaper = s;
}

namespace {
constexpr char16_t kTagSetDocDev[] = u"CDocDevManager::SetDocDev";
}

CDocDevManager::CDocDevManager() : m_block(new DocDevBlock{}), m_ownsBlock(true) {}

CDocDevManager::~CDocDevManager() {
    if (m_ownsBlock) delete m_block;
}

void CDocDevManager::SetDevModeRecord(DocDevBlock* block) {
    if (m_ownsBlock) delete m_block;
    m_block = block;
    m_ownsBlock = false;
}

void CDocDevManager::GetDocDev(DocDevBlock* out) const {
    if (out && m_block) std::memcpy(out, m_block, sizeof(DocDevBlock));
}

void CDocDevManager::SetDPI() {
    WriteTraceLog(u"CDocDevManager::SetDPI", u"isHDPI = %d", isHDPI);
    const uint16_t r = isHDPI ? 600 : 300;
    if (m_block) {
        m_block->SetWord(DevModeOffsets::kPrintQuality, r);
        m_block->SetWord(DevModeOffsets::kYResolution, r);
        m_block->settings.dwASResolution = isHDPI ? 3 : 0;
    }
    g_DocDevCopy.SetWord(DevModeOffsets::kPrintQuality, r);
}

void CDocDevManager::SetHDPI(int flag) {
    isHDPI = flag;
    g_PrinterDpi = flag ? 600 : 300;
    SetDPI();
}

void CDocDevManager::SetDocDev(DocDevBlock block) {
    WriteTraceLog(kTagSetDocDev, u"START");
    std::memcpy(m_block, &block, sizeof(DocDevBlock));
    std::memcpy(&g_DocDevCopy, &block, sizeof(DocDevBlock));
    const std::u16string name = m_block->DeviceName();
    SetHDPI(IsHighDpiPrinterName(name) ? 1 : 0);
    isTSize = IsBreloTSizePrinter(name) ? 1 : 0;
    WriteTraceLog(kTagSetDocDev, u"isTSize = %d", isTSize);
    CardSizeSetup(isTSize);
    WriteTraceLog(kTagSetDocDev, u"szPaper.cx = %d", g_CardMetrics.szPaper.width());
    WriteTraceLog(kTagSetDocDev, u"szPaper.cy = %d", g_CardMetrics.szPaper.height());
    g_DeviceName = name;
    WriteTraceLog(kTagSetDocDev, u"DeviceName = %s", name);
    std::u16string lookup = name;
    DrvDevMode* record = nullptr;
    // An unknown printer leaves no driver type behind: the previous
    // printer's type would drive this printer's magnetic choices.
    if (!LoadPrinterDevMode(&record, lookup)) {
        g_DeviceType = 0;
        return;
    }
    record->FromSettings(*m_block);
    g_DeviceType = record->modelType;
    WriteTraceLog(kTagSetDocDev, u"DeviceType = %d", g_DeviceType);
    FreeDrvDevMode(&record);
}

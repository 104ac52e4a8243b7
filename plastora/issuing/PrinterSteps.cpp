// The model steps of the issuing engine: readying, releasing and resetting
// the printer, its status and the waits, the module chain of a BRELO-P and
// the checks of the job loop.
#include <QStringList>
#include <cstring>
#include <memory>

#include "database/CBreloDB.h"
#include "document/PrinterLookup.h"
#include "issuing/ErrorBox.h"
#include "issuing/PrintProcess.h"
#include "issuing/StatusDecode.h"
#include "platform/Clock.h"
#include "core/MsgBoxes.h"
#include "database/MsgTexts.h"
#include "core/TraceLog.h"

namespace {

// The wait loops return this when the status shows an error bit. As a signed value it is negative,
// so it differs from the 0 of success.
constexpr std::int32_t kPrintFailed = static_cast<std::int32_t>(0x8000001Au);
constexpr std::int32_t kRotTop = static_cast<std::int32_t>(0x80000020u);
constexpr std::uint32_t kPollPauseMs = 50;

// What the BreloComm2 families differ in.
struct Comm2Family {
    const char16_t* tag;
    bool settings2;  // GetPrinterSettings2 with the size, else GetPrinterSettings
    int size;
    // Byte offset of the ribbon value within the settings block, whose length is the size above.
    int ribbon;
    const char16_t* firstSettingsFail;
    const char16_t* resetFail;
    std::uint64_t waitErrorMask;  // in word 1
    std::uint64_t printingBit;    // in word 0
};

// Models 2 and 4 share one family, 8 has its own, and any other number, an unknown one included,
// falls to the last. The references point to statics and stay valid.
const Comm2Family& FamilyOf(int model) {
    // The mask combines to 0x0FFFFFFF in the high half, which is bits 32 to 59 of word 1; the low
    // half holds no error bits. Printing is bit 12 of word 0.
    static const Comm2Family brelo{u"PrintProcess::BRELO_", false, BreloBlocks::kPrinterSettings2,
                                   BreloBlocks::kRibbon2, u"FAIL GetPrinterSettings",
                                   u"Failed to be ready BRELO-K or M",
                                   (std::uint64_t{0x1F0000 | 0xFE0FFFF} << 32), 1u << 12};
    static const Comm2Family breloN{u"PrintProcess::BRELON_", true, BreloBlocks::kPrinterSettings2Large,
                                    BreloBlocks::kRibbon2Large, u"FAIL GetPrinterSettings2",
                                    u"Failed to be ready BRELO-N", (std::uint64_t{0x2001FFF | 0x1E1E000} << 32),
                                    1u << 9};
    // Unlike the other two families, this one has error bits in both halves of word 1, so the low
    // part is joined in without a shift.
    static const Comm2Family breloT{u"PrintProcess::BRELOT_", true, BreloBlocks::kPrinterSettings2Small,
                                    BreloBlocks::kRibbon2Small, u"FAIL GetPrinterSettings2",
                                    u"Failed to be ready BRELO-T",
                                    (std::uint64_t{0x1A0000 | 0x21003F} << 32) | (0x1E406D7Eu | 0x411D0001u), 1u << 8};
    if (model == 2 || model == 4) return brelo;
    if (model == 8) return breloT;
    return breloN;
}

std::u16string Tag(const char16_t* prefix, const char16_t* step) { return std::u16string(prefix) + step; }

// Copies the bytes because the offset need not be aligned. The caller must leave room for the four
// bytes within the block.
std::int32_t Get32(const std::vector<std::uint8_t>& b, int at) {
    std::int32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}
std::int16_t Get16(const std::vector<std::uint8_t>& b, int at) {
    std::int16_t v;
    std::memcpy(&v, b.data() + at, 2);
    return v;
}

// "a.b.c" as a * 10000 + b * 100 + c; 0 when it does not read.
int VersionNumber(const char16_t* text) {
    // "1.2.51" gives 10251, and "1.2.3b" gives 10203 because reading stops at the first odd
    // character. "1.2" and "1.2." give 0, as the third part is missing. Results compare in version
    // order only while the second and third parts stay below 100.
    int part[3] = {0, 0, 0};
    int n = 0;
    bool digit = false;
    for (const char16_t* p = text; *p && n < 3; ++p) {
        if (*p >= u'0' && *p <= u'9') {
            part[n] = part[n] * 10 + (*p - u'0');
            digit = true;
        } else if (*p == u'.' && digit) {
            ++n;
            digit = false;
        } else {
            break;
        }
    }
    if (n < 2 || (n == 2 && !digit)) return 0;
    return part[0] * 10000 + part[1] * 100 + part[2];
}

}  // namespace

// BreloCommP may be absent and loading goes on; without BreloComm2 it fails with a message and
// returns 0.
std::int32_t PrintProcess::LoadLibraries(const std::string& programFolder) {
    if (m_commP.Load(programFolder + "BreloCommP.so")) FindHopperDevice();
    // Tested after FindHopperDevice has run. The hopper gets its own library object, since
    // BRELOP_ReadyPrinter keeps the printer and the hopper open at the same time.
    if (g_pPrintManager && !g_pPrintManager->m_strHopperDevice.empty())
        m_commHopper.Load(programFolder + "BreloCommP.so");
    if (!m_comm2.Load(programFolder + "BreloComm2.so")) {
        // The wait cursor ends before the message box, which waits for the user.
        EndFrameWaitCursor();
        ShowErrorMsgBox(LookupMsgText("F0001"));
        return 0;
    }
    return 1;
}

bool PrintProcess::SelectModel(const std::u16string& printerName, std::int32_t slotId) {
    m_nSlotId = slotId;
    m_szPrinterName = printerName.substr(0, 99);
    const std::size_t laser = m_szPrinterName.find(u"Laser");
    // "Laser" must follow at least one other character. A name that begins with it goes through
    // the model lookup instead.
    if (laser != std::u16string::npos && laser > 0) {
        m_nModel = 7;
        m_nQueueMode = 1;
    } else {
        std::int32_t out[2];
        // When the lookup fails, the model and queue mode keep their earlier values.
        if (PrtUtils::GetPrinterModel(m_szPrinterName, out)) {
            m_nModel = out[0];
            m_nQueueMode = out[1];
        }
    }
    m_bSpool = false;
    g_CurrentModelName() = PrtUtils::ModelNameText(m_nModel);
    // The project database opens its laser device for this printer; the
    // engine goes on whatever that gives.
    if (m_nModel == 7) g_BreloDB.InitLaserPX(QString::fromStdU16String(m_szPrinterName));
    // Comes after the model is set, because the model decides which settings and messages the
    // ready step uses.
    if (ReadyPrinter() != 0) {
        EndFrameWaitCursor();
        ShowErrorMsgBox(LookupMsgText("M0073"));
        return false;
    }
    return true;
}

std::int32_t PrintProcess::ReadyPrinter() { return UsesBreloCommP() ? BRELOP_ReadyPrinter() : Comm2_ReadyPrinter(); }

void PrintProcess::ReleasePrinter() {
    if (UsesBreloCommP())
        BRELOP_ReleasePrinter();
    else
        Comm2_ReleasePrinter();
}

// ---- BRELO-P and BRELO-PX ----

std::int32_t PrintProcess::BRELOP_ReadyPrinter() {
    // Opens the printer, then the hopper if there is one, and reads the settings twice: before the
    // document is opened for the printer's own ribbon, and after it for the ribbons the document
    // asks for. Returns 0 or the code of the first step that failed.
    const std::u16string tag = u"PrintProcess::BRELOP_ReadyPrinter";
    m_bHopperOpen = false;
    WriteTraceLog(tag, u"desc = %s, orientation = %d", m_szPrinterName, m_nOrientation);
    std::int32_t r = m_commP.DCLOpenDevice(m_szPrinterName.c_str(), 1, m_nOrientation);
    // On the laser model an invalid parameter gets its own message, put together from five texts,
    // in place of the general printer error.
    if (r == BL_F_INVALIDPARAM && m_nModel == 7) {
        QStringList parts;
        for (const char* k : {"M0110", "M0111", "M0112", "M0113", "M0114"}) parts << LookupMsgText(k);
        ShowErrorMsgBox(parts.join(QStringLiteral("\r\n")));
        return r;
    }
    if (r != 0) {
        WriteTraceLog(tag, u"FAIL DCLOpenDevice");
        ShowPrinterError(m_nModel, r, 0);
        return r;
    }
    if (g_pPrintManager && !g_pPrintManager->m_strHopperDevice.empty()) {
        WriteTraceLog(tag, u"Hopper || desc = %s, orientation = %d", g_pPrintManager->m_strHopperDevice,
                      m_nOrientation);
        r = m_commHopper.DCLOpenDevice(g_pPrintManager->m_strHopperDevice.c_str(), 1, m_nOrientation);
        if (r != 0) {
            WriteTraceLog(tag, u"Hopper || FAIL DCLOpenDevice");
            ShowPrinterError(m_nModel, r, 0);
            return r;
        }
        // Set only after the hopper has opened. PrepareCard feeds from it, and the release step
        // closes it, only while this is set.
        m_bHopperOpen = true;
    }
    std::vector<std::uint8_t> block(BreloBlocks::kPrinterSettingsP, 0);
    r = m_commP.GetPrinterSettings(GetModuleIndex(), block.data());
    if (r != 0) return r;
    if (m_nModel == 6) {
        m_nOrgRibbon[0] = Get32(block, BreloBlocks::kRibbonP);
        WriteTraceLog(tag, u"m_nOrgRibbon[0] = %d", m_nOrgRibbon[0]);
        // The second ribbon is read only when the block says there is one; otherwise
        // m_nOrgRibbon[1] keeps its value.
        if (Get32(block, BreloBlocks::kSecondRibbonP) == 1) m_nOrgRibbon[1] = Get32(block, BreloBlocks::kRibbon1P);
    }
    // Without a document path, or with the document open already, the device alone is enough and
    // the step succeeds here.
    if (m_bDocOpen || m_strDocPath.isEmpty()) return 0;
    WriteTraceLog(tag, u"START");
    r = m_commP.OpenDocument(m_strDocPath.toStdU16String().c_str());
    if (r != 0) {
        WriteTraceLog(tag, u"FAIL OpenDocument");
        ShowPrinterError(m_nModel, r, 0);
        return r;
    }
    // Cleared so that nothing from the first read can pass for a setting of the document.
    std::fill(block.begin(), block.end(), 0);
    r = m_commP.GetPrinterSettings(GetModuleIndex(), block.data());
    // Set before the result is checked, because the document is open even if reading its settings
    // failed.
    m_bDocOpen = true;
    if (r != 0) {
        WriteTraceLog(tag, u"FAIL GetPrinterSettings");
        ShowPrinterError(m_nModel, r, 0);
        return r;
    }
    m_nRibbonType[0] = Get32(block, BreloBlocks::kRibbonP);
    m_nRibbonType[1] = Get32(block, BreloBlocks::kRibbon1P);
    WriteTraceLog(tag, u"m_nRibbonType[0] = %d", m_nRibbonType[0]);
    WriteTraceLog(tag, u"m_nRibbonType[1] = %d", m_nRibbonType[1]);
    const std::int16_t orientation = Get16(block, BreloBlocks::kOrientation);
    // The orientation is a parameter of opening the device, so a document with another one needs a
    // close and a reopen. The release clears m_bDocOpen, which makes the second pass open the
    // document again; the orientations then match and the recursion ends. Zero means the document
    // sets none.
    if (orientation != 0 && orientation != m_nOrientation) {
        m_nOrientation = orientation;
        BRELOP_ReleasePrinter();
        return BRELOP_ReadyPrinter();
    }
    return 0;
}

void PrintProcess::BRELOP_ReleasePrinter() {
    WriteTraceLog(u"PrintProcess::BRELOP_ReleasePrinter", u"START");
    if (!m_commP.IsLoaded()) {
        m_bDocOpen = false;
        return;
    }
    m_commP.DCLCloseDevice();
    m_bDocOpen = false;
    // The external hopper is closed too, so the next ready step opens it once.
    if (m_bHopperOpen && m_commHopper.IsOpened()) m_commHopper.DCLCloseDevice();
    m_bHopperOpen = false;
}

std::int32_t PrintProcess::BRELOP_ResetProcess() {
    const std::u16string tag = u"PrintProcess::BRELOP_ResetProcess";
    WriteTraceLog(tag, u"START");
    BRELOP_ReleasePrinter();
    std::int32_t r = BRELOP_ReadyPrinter();
    if (r != 0) {
        WriteTraceLog(tag, u"Failed to be ready BRELO-P");
    } else {
        // The module chain is read again after each reopening, and a failure there counts as a
        // failed reset.
        r = ReadModuleChain();
        if (r == 0) return 0;
        WriteTraceLog(tag, u"Failed to get combined module list");
    }
    // 98 is 0x62, the id ReadModuleChain records as the laser, and 64 is 0x40, in the range it
    // treats as printers. The status is loaded only for the error box; the returned code stays
    // that of the failed step.
    BRELOP_LoadStatus(m_nModel == 7 ? 98 : 64);
    ShowPrinterError(m_nModel, r, m_nStatusP);
    return r;
}

std::int32_t PrintProcess::BRELOP_LoadStatus(std::uint8_t module) {
    const std::int32_t r = m_commP.GetStatus(module, &m_nStatusP);
    WriteTraceLog(u"PrintProcess::BRELOP_LoadStatus", u"STATE => %016I64X",
                  static_cast<unsigned long long>(m_nStatusP));
    return r;
}

std::int32_t PrintProcess::BRELOP_WaitPrinting() {
    // Bits 0-3, 6, 12-18 and 21-24 of the high half.
    constexpr std::uint64_t kErrors = std::uint64_t{0x01E7F04F} << 32;
    // Polls until the printer names this job as finished. Each round checks for errors first, so a
    // fault ends the wait before a finish is looked for.
    const std::uint64_t begin = brelo::ScaledTickCount();
    for (;;) {
        const std::int32_t r = BRELOP_LoadStatus(GetModuleIndex());
        if (r != 0) return r;  // a printer that is gone has not finished
        if (m_nStatusP & kErrors) {
            WriteTraceLog(u"PrintProcess::BRELOP_WaitPrinting", u"Error STATE => %016I64X",
                          static_cast<unsigned long long>(m_nStatusP));
            return kPrintFailed;
        }
        std::uint16_t finished = 0;
        const std::int32_t f = m_commP.GetRecentlyFinished(&finished);
        // BL_REFUSED counts as no answer yet and the loop polls on; other codes end the wait.
        if (f != 0 && f != BL_REFUSED) return f;
        // The printer reports 16 bits, so the job id is cut to the same width: job 65537 is
        // matched as 1.
        if (f == 0 && finished == static_cast<std::uint16_t>(m_nJobId)) return 0;
        // Tested after the checks, so even a limit of 0 looks at the printer once.
        if (brelo::ScaledTickCount() - begin >= m_nWaitLimitMs) return BL_F_WAITTIMEOUT;
        brelo::Sleep(kPollPauseMs);
    }
}

// Rebuilds the chain text, one letter per known module in card order, and the ids of the modules
// by role. Ids 0x10, 0x40, 0x60 give "IPF", with 0x40 as the first module and 0x60 as the last.
std::int32_t PrintProcess::ReadModuleChain() {
    m_strModuleChain.clear();
    // 0xFF stands for a module not found. The tests below rely on it to keep the first match of a
    // role, so ids of an earlier chain must be cleared here.
    for (std::uint8_t* m : {&m_modInputHopper, &m_modFirst, &m_modMagnetic, &m_modContactless, &m_modChip,
                            &m_modEncoderStation, &m_modPrinter, &m_modCurrent, &m_modLast, &m_modEjectBin,
                            &m_modLaser})
        *m = 0xFF;
    BreloPModuleList list;
    std::memset(&list, 0, sizeof list);
    const std::int32_t r = m_commP.GetConnectedDevices(&list);
    // An empty chain isn't an error in itself: the library's code is returned, and the ids stay
    // 0xFF.
    if (r != 0 || list.count <= 0) return r;
    const int stations = g_pPrintManager ? g_pPrintManager->m_nStationFlags : 0;
    const int n = std::min(list.count, 32);
    for (int i = 0; i < n; ++i) {
        const std::uint8_t id = static_cast<std::uint8_t>(list.modules[i] & 0xFF);
        if (id >= 0x10 && id < 0x80) {
            // The high half of the id byte is the module type, so 0x45 is type 4. Types 2 and 3
            // add no letter.
            const int type = id >> 4;
            std::uint64_t status = 0;
            if (type == 1) {
                m_strModuleChain += 'I';
                m_modInputHopper = id;
            } else if (type == 4) {
                m_strModuleChain += 'P';
                if (m_modPrinter == 0xFF) m_modPrinter = id;
                // A failed status call counts as no magnetic unit. The same answer also makes this
                // module the encoder station, until a type 6 module takes that role over.
                const bool mag = m_commP.GetStatus(id, &status) == 0 && (status & 0x8000);
                if (m_modMagnetic == 0xFF && mag) m_modMagnetic = id;
                if (m_modEncoderStation == 0xFF && mag) m_modEncoderStation = id;
                if (m_modContactless == 0xFF) {
                    BreloDeviceInfo info;
                    std::memset(&info, 0, sizeof info);
                    m_commP.GetDeviceInfo(&info, m_szPrinterName.c_str(), 1);
                    if (info.rfReader1[0] != 0) m_modContactless = id;
                }
            } else if (type == 5) {
                m_strModuleChain += 'L';
            } else if (id == 0x62) {
                m_strModuleChain += 'X';
                m_modLaser = id;
            } else if (type == 6) {
                m_strModuleChain += 'F';
                // There is no test for 0xFF here, so with several such modules the last one is
                // kept.
                if (m_commP.GetStatus(id, &status) == 0 && (status & 0x800)) m_modChip = id;
                if (stations == 2 || stations == 3) m_modEncoderStation = id;
                std::uint8_t param[BreloBlocks::kDevParam] = {};
                std::int32_t size = BreloBlocks::kDevParam;
                if (m_commP.ExGetDevParam(param, &size) == 0) {
                    std::uint32_t flags;
                    std::memcpy(&flags, param + BreloBlocks::kDevParamFlags, 4);
                    if (flags & BreloBlocks::kDevParamEjectBin) m_modEjectBin = id;
                }
            } else if (type == 7) {
                m_strModuleChain += 'O';
            }
        }
        // Ids 0x10 to 0x1F are input hoppers and are passed over, so this is the first module a
        // card moves to from the hopper.
        if (m_modFirst == 0xFF && (id < 0x10 || id > 0x1F)) m_modFirst = id;
        m_modLast = id;
    }
    return r;
}

std::int32_t PrintProcess::PrepareCard() {
    std::int32_t r = 0;
    // The external hopper feeds only if the ready step opened it; if the feed fails, the card
    // isn't moved on.
    if (m_bHopperOpen && g_pPrintManager) r = m_commHopper.CardOut(g_pPrintManager->m_nHopperModule, 1, 1);
    if (r != 0) return r;
    // m_modCurrent follows the card. It changes to the first module only after a successful move,
    // so after a failure it still names the input hopper. ReadModuleChain must have run before.
    m_modCurrent = m_modInputHopper;
    r = m_commP.CardMove(m_modCurrent, m_modFirst, 1);
    if (r == 0) m_modCurrent = m_modFirst;
    return r;
}

bool PrintProcess::CheckFirmwareVersion() {
    char16_t text[BreloBlocks::kVersionTextP] = {};
    std::int32_t length = BreloBlocks::kVersionTextP;
    m_commP.GetVersion(text, &length, 0x40);
    // Needs 1.2.51 or later, since 1.2.50 gives exactly 10250. Text that stays empty reads as 0
    // and is turned down with the message.
    if (VersionNumber(text) > 10250) return true;
    ShowErrorMsgBox(LookupMsgText("M0087"));
    return false;
}

std::int32_t PrintProcess::CheckLaserPort() {
    std::int32_t r = m_commP.LaserCheckPort();
    // One reconnection is tried. Its own results aren't looked at, because the second check
    // decides.
    if (r != 0) {
        m_commP.LaserDisconnect();
        m_commP.LaserConnect();
        r = m_commP.LaserCheckPort();
    }
    return r;
}

std::int32_t PrintProcess::CheckLaserUnit() {
    std::int32_t r = BRELOP_LoadStatus(98);
    if (r == 0) r = m_commP.Flip(98, 1, 0);
    // The status is read again because the first one dates from before the flip. Bit 21 must be
    // set afterwards, or kRotTop is returned.
    if (r == 0) r = m_commP.GetStatus(98, &m_nStatusP);
    if (r != 0) return r;
    return (m_nStatusP & 0x200000) ? 0 : kRotTop;
}

// ---- BreloComm2 families ----

std::int32_t PrintProcess::Comm2_ReadyPrinter() {
    const Comm2Family& f = FamilyOf(m_nModel);
    const std::u16string tag = Tag(f.tag, u"ReadyPrinter");
    WriteTraceLog(tag, u"desc = %s, orientation = %d", m_szPrinterName, m_nOrientation);
    // Opens through the manager when there is one, directly otherwise.
    std::int32_t r = g_pPrintManager ? g_pPrintManager->DCLOpenDevice2(m_comm2, m_szPrinterName.c_str(), 1, m_nOrientation)
                                     : m_comm2.DCLOpenDevice2(m_szPrinterName.c_str(), 1, m_nOrientation);
    if (r != 0) {
        WriteTraceLog(tag, u"FAIL DCLOpenDevice2");
        ShowPrinterError(m_nModel, r, 0);
        return r;
    }
    std::vector<std::uint8_t> block(static_cast<std::size_t>(f.size), 0);
    auto read = [&] {
        std::fill(block.begin(), block.end(), 0);
        // Set anew for every read, since the call receives its address and could change it. The
        // block is cleared for the same reason as in the BRELO-P step.
        std::int32_t size = f.size;
        return f.settings2 ? m_comm2.GetPrinterSettings2(block.data(), &size) : m_comm2.GetPrinterSettings(block.data());
    };
    r = read();
    if (r != 0) {
        WriteTraceLog(tag, f.firstSettingsFail);
        ShowPrinterError(m_nModel, r, 0);
        return r;
    }
    // Taken before the document is opened, so it is the printer's own ribbon; m_nRibbonType below
    // is read with the document open.
    m_nOrgRibbon[0] = Get32(block, f.ribbon);
    WriteTraceLog(tag, u"m_nOrgRibbon[0] = %d", m_nOrgRibbon[0]);
    if (m_bDocOpen || m_strDocPath.isEmpty()) return 0;
    r = m_comm2.OpenDocument(m_strDocPath.toStdU16String().c_str());
    if (r != 0) {
        WriteTraceLog(tag, u"FAIL OpenDocument");
        ShowPrinterError(m_nModel, r, 0);
        return r;
    }
    m_bDocOpen = true;
    r = read();
    if (r != 0) {
        WriteTraceLog(tag, u"FAIL GetPrinterSettings2");
        ShowPrinterError(m_nModel, r, 0);
        return r;
    }
    m_nRibbonType[0] = Get32(block, f.ribbon);
    WriteTraceLog(tag, u"m_nRibbonType[0] = %d", m_nRibbonType[0]);
    const std::int16_t orientation = Get16(block, BreloBlocks::kOrientation);
    // Reopens with the document's orientation, as BRELOP_ReadyPrinter does. m_nOrientation must be
    // stored before the second pass, or the pass would find the same difference again.
    if (orientation != 0 && orientation != m_nOrientation) {
        m_nOrientation = orientation;
        Comm2_ReleasePrinter();
        return Comm2_ReadyPrinter();
    }
    return 0;
}

void PrintProcess::Comm2_ReleasePrinter() {
    WriteTraceLog(Tag(FamilyOf(m_nModel).tag, u"ReleasePrinter"), u"START");
    if (m_comm2.IsLoaded()) m_comm2.DCLCloseDevice();
    // Cleared even when the library isn't loaded, so the next ready step opens the document again.
    m_bDocOpen = false;
}

std::int32_t PrintProcess::Comm2_ResetProcess() {
    const Comm2Family& f = FamilyOf(m_nModel);
    WriteTraceLog(Tag(f.tag, u"ResetProcess"), u"START");
    Comm2_ReleasePrinter();
    const std::int32_t r = Comm2_ReadyPrinter();
    if (r != 0) {
        WriteTraceLog(Tag(f.tag, u"ResetProcess"), f.resetFail);
        // Loaded only to give the error box a current status; the result of the ready step is what
        // the caller gets.
        Comm2_LoadStatus();
        ShowPrinterError(m_nModel, r, GetStatusWord());
    }
    return r;
}

std::int32_t PrintProcess::Comm2_LoadStatus() {
    // Starts from zero and is stored even if the call fails, so no status of an earlier call
    // survives. Callers must test the result before reading m_nStatus.
    std::uint64_t words[2] = {0, 0};
    const std::int32_t r = m_comm2.GetStatus(words);
    m_nStatus = {words[0], words[1]};
    WriteTraceLog(Tag(FamilyOf(m_nModel).tag, u"LoadStatus"), u"STATE => %016I64X",
                  static_cast<unsigned long long>(words[0]));
    return r;
}

// With untilStarted it waits for the printing bit to appear, without it for the bit to clear.
// Waiting for the end before printing has begun would return 0 at once, so the start has to be
// awaited first.
std::int32_t PrintProcess::Comm2_WaitPrinting(bool untilStarted) {
    const Comm2Family& f = FamilyOf(m_nModel);
    const std::u16string tag = Tag(f.tag, untilStarted ? u"WaitStartPrinting" : u"WaitPrinting");
    const std::uint64_t begin = brelo::ScaledTickCount();
    for (;;) {
        // Sleeping first gives the printer a second before its status is looked at.
        brelo::Sleep(1000);
        const std::int32_t r = Comm2_LoadStatus();
        if (r != 0) return r;  // a printer that is gone has not finished
        if (m_nStatus[1] & f.waitErrorMask) {
            WriteTraceLog(tag, u"Error");
            return kPrintFailed;
        }
        const bool printing = (m_nStatus[0] & f.printingBit) != 0;
        if (untilStarted && printing) return 0;
        if (!untilStarted && !printing) {
            WriteTraceLog(tag, u"Print End");
            return 0;
        }
        if (brelo::ScaledTickCount() - begin >= m_nWaitLimitMs) return BL_F_WAITTIMEOUT;
    }
}

bool PrintProcess::Comm2_CanPrintBackSide() {
    int version = 0;
    if (m_nModel != 8) {
        char16_t text[64] = {};
        // Model 8 doesn't need the version. If it can't be read, it stays 0 and counts as an old
        // one.
        std::int32_t length = 64;
        if (m_comm2.ExGetVersion(text, &length) == 0) version = VersionNumber(text);
    }
    if (Comm2_LoadStatus() != 0) return false;
    const std::uint64_t w = m_nStatus[0];
    switch (m_nModel) {
        // Below 1.0.60, which reads as 10060, only bit 23 tells; from then on either of bits 22
        // and 23 will do.
        case 2: case 4: return version < 10060 ? (w & (1u << 23)) != 0 : (w & 0xC00000) != 0;
        // Here the sense is reversed: a set bit 28 means the back can't be printed.
        case 8: return (w & (1u << 28)) == 0;
        default: return (w & 0xC000) != 0;
    }
}

std::int32_t PrintProcess::BreloJ_WaitCardInserting() {
    const std::uint64_t begin = brelo::ScaledTickCount();
    // Waits up to ten seconds of scaled time. Either bit 0 or bit 18 of word 0 ends the wait with
    // success; a failing status call ends it with that code.
    while (brelo::ScaledTickCount() - begin < 10000) {
        const std::int32_t r = Comm2_LoadStatus();
        if (r != 0) return r;
        if (m_nStatus[0] & 1) {
            WriteTraceLog(u"PrintProcess::BreloJ_WaitCardInserting", u"Inserting");
            return 0;
        }
        if (m_nStatus[0] & 0x40000) {
            WriteTraceLog(u"PrintProcess::BreloJ_WaitCardInserting", u"Card Detect");
            return 0;
        }
        brelo::Sleep(kPollPauseMs);
    }
    return BL_F_WAITTIMEOUT;
}

std::int32_t PrintProcess::CheckPrinterStatus(bool narrow) {
    std::int32_t r;
    if (UsesBreloCommP())
        r = BRELOP_LoadStatus(m_nModel == 7 ? 98 : 64);
    else
        r = Comm2_LoadStatus();
    // A failed status call is returned as it is, since the status word would then say nothing
    // about the printer's present state.
    if (r != 0) return r;
    return PrtUtils::CheckStatusOfModel(m_nModel, GetStatusWord(), narrow);
}

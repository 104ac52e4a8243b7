// The module command API: one CQelm per page opens the module's link and
// runs one command per call. Every frame exchange of the process runs under
// one module lock; ready waits poll the module's echo before a command and
// completion waits after it; every frame sent or received is reported to
// the main window (WM_APP+5) once the lock is free.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "QlmComm.h"
#include "QlmPacket.h"
#include "framework/Messages.h"

namespace pendor {

// A found or selected module.
struct ModuleEntry {
    std::int32_t nPort = 0;   // COM number
    std::int32_t nType = 0;   // ModuleType nibble
    std::int32_t nIndex = 0;
};

// The port record of an open link.
struct ModulePort {
    std::unique_ptr<CComm> pComm;
    std::int32_t nPort = 0;
    std::int32_t nType = 0;
    std::int32_t nIndex = 15;
};
using ModulePortSlot = std::unique_ptr<ModulePort>;

// lParam of WM_APP+5 (wParam: the frame).
struct PacketNotify {
    std::uint8_t nPort = 0;
    std::int32_t nDirection = 0;  // 0 sent, 1 received
};

inline constexpr brelo::UINT WM_QLM_PACKET = brelo::WM_APP + 5;
inline constexpr brelo::UINT WM_QLM_STATUS = brelo::WM_USER + 102;  // wParam: the CPacket with the reply

// The process-wide module lock (a binary semaphore). Created when missing
// by whoever needs it first; closed by the main window after its last
// container is gone. Waiting for it has no time limit.
void CreateModuleLock();
bool ModuleLockExists();
void CloseModuleLock();
void LockModules();
void UnlockModules();

// Closes and destroys the record's link and empties the record.
void ClosePortRecord(ModulePort& record);

// Reads a text kept in backup memory (four 8-bit ANSI characters per word,
// the first in the word's most significant byte; the words in host order):
// each group of four received bytes reversed, cut at the first zero.
std::u16string DecodeWordText(const std::uint8_t* bytes, int count);

class CQelm {
public:
    CQelm();
    ~CQelm();
    CQelm(const CQelm&) = delete;
    CQelm& operator=(const CQelm&) = delete;

    // Link. Open fails with -1 when the slot already holds a record, -2
    // when the port cannot be opened.
    std::int32_t Open(const ModuleEntry& entry, ModulePortSlot& slot);
    void Close(ModulePortSlot& slot);
    std::int32_t Open(const ModuleEntry& entry) { return Open(entry, *m_pSlot); }
    void Close() { Close(*m_pSlot); }
    // Works on another owner's record (a container's shared link) instead
    // of its own; nullptr returns to its own.
    void UseSharedSlot(ModulePortSlot* slot) { m_pSlot = slot ? slot : &m_OwnSlot; }
    ModulePortSlot& Slot() { return *m_pSlot; }
    bool IsOpen() const { return *m_pSlot != nullptr; }

    void SetNotify(brelo::HWND wnd, brelo::UINT msg) {
        m_hNotifyWnd = wnd;
        m_nNotifyMsg = msg;
    }
    // The last echo header under the module lock; zeros when cleared.
    void GetLastEcho(std::uint8_t header[12]);
    void ClearLastEcho();

    std::int32_t SendPacket(const std::uint8_t* frame);
    std::int32_t ReceivePacket(std::vector<std::uint8_t>& frame);

    // Plain exchanges.
    std::int32_t GetEcho(CPacket& packet);
    std::int32_t GetStatus(CPacket& packet);
    std::int32_t GetStatusMulti(CPacket& packet);  // to address 0x20 whatever the record holds
    std::int32_t GetStatusHopper(CPacket& packet, std::uint8_t hopper);

    // Queries.
    std::int32_t GetVersion(char text[12]);
    std::int32_t GetLaminInfo(char text[100]);
    std::int32_t ReadBackupMemory(std::uint16_t wordAddress, int wordCount, std::vector<std::uint32_t>& words,
                                  int& received);

    // Commands.
    std::int32_t Eject();
    std::int32_t EjectNoCheck();
    std::int32_t Eject(bool poll, brelo::HWND wnd, std::uint8_t parameter);
    std::int32_t MultiEject(std::uint8_t parameter, std::uint32_t value, bool noWait);
    std::int32_t Insert();
    std::int32_t Insert(bool poll, brelo::HWND wnd, std::uint8_t parameter);
    std::int32_t CardPass(bool poll, brelo::HWND wnd, std::uint8_t parameter);
    std::int32_t CardPosition(std::uint8_t parameter, std::int32_t position, bool poll, brelo::HWND wnd);
    std::int32_t CardPosition(std::uint8_t parameter);
    std::int32_t CardRequest();
    std::int32_t CardFlip(std::uint8_t parameter);
    std::int32_t ICContact(bool poll, brelo::HWND wnd, bool contact);
    std::int32_t CardLaminate(bool poll, brelo::HWND wnd, std::uint8_t parameter);
    std::int32_t WriteBackupMemory(std::uint16_t wordAddress, int wordCount, const std::uint32_t* words);
    std::int32_t DCMotor(std::uint8_t parameter);
    std::int32_t Reset(std::uint8_t flags);
    std::int32_t WriteMemory(std::uint32_t offset, const std::uint8_t* data, int length);

    // Waits.
    std::int32_t WaitReady(std::uint8_t* header, std::uint32_t timeoutMs, bool errorCheck);
    std::int32_t WaitDone(bool poll, brelo::HWND wnd);
    std::int32_t WaitLaminateDone(bool poll, brelo::HWND wnd);
    std::int32_t WaitMode(std::uint8_t mode);
    void PollStatus(brelo::HWND wnd, int durationMs);

    // The ready test on an echo reply header.
    static bool IsReady(const std::uint8_t* header);

private:
    std::uint8_t TypePart() const;
    std::uint8_t IndexPart() const;
    // Under the lock: send, and receive unless told not to; the reports
    // after the lock is free. The receive's code, or -6 when `needWrite`
    // and the request was not written.
    std::int32_t Exchange(const CPacket& request, std::vector<std::uint8_t>* reply, bool receive, bool needWrite);
    // A command's exchange: its code, and whether the module's reply says
    // "Rejected".
    std::int32_t ExchangeCommand(const CPacket& request, bool needWrite, bool& rejected);
    std::int32_t Plain(CPacket& packet, const CPacket& request);
    std::int32_t Command(const CPacket& request, std::uint32_t readyMs, int settleMs, bool poll, brelo::HWND wnd,
                         int completion, bool keepWriteFailure = false);
    std::int32_t WaitEchoes(std::uint32_t timeoutMs, int pollEvery, bool poll, brelo::HWND wnd);
    void Report(const std::vector<std::uint8_t>& frame, int direction);

    ModulePortSlot m_OwnSlot;
    ModulePortSlot* m_pSlot = &m_OwnSlot;
    brelo::UINT m_nNotifyMsg = 0;
    brelo::HWND m_hNotifyWnd = nullptr;
    std::uint8_t m_LastEcho[12] = {};
};

}  // namespace pendor

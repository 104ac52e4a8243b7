// The module command API: the process-wide module lock, the ready and
// completion waits on the module's echo, one call per module command, and
// the frames reported to the main window once the lock is free.
#include "Qelm.h"

#include <cstring>
#include <mutex>
#include <semaphore>

#include "platform/Clock.h"
#include "platform/CodePage.h"
#include "platform/MessageBox.h"

namespace pendor {

namespace {

// Guards the pointer g_lock only, and is held just long enough to read, create or drop it. The
// wait for the module lock itself happens outside it.
std::mutex g_lockMutex;
std::shared_ptr<std::binary_semaphore> g_lock;

// Creates the semaphore with a count of 1, meaning free. The mutex keeps two threads that arrive
// together from creating one each, and the returned reference keeps the semaphore alive for its
// user.
std::shared_ptr<std::binary_semaphore> TheLock() {
    std::lock_guard<std::mutex> guard(g_lockMutex);
    if (!g_lock) g_lock = std::make_shared<std::binary_semaphore>(1);
    return g_lock;
}

// Holds the module lock for one scope.
class ModuleLockGuard {
public:
    ModuleLockGuard() : lock_(TheLock()) { lock_->acquire(); }
    ~ModuleLockGuard() { lock_->release(); }
    ModuleLockGuard(const ModuleLockGuard&) = delete;
    ModuleLockGuard& operator=(const ModuleLockGuard&) = delete;

private:
    // The guard's own reference makes the release reach the semaphore that was acquired, even when
    // CloseModuleLock drops the global pointer in between.
    std::shared_ptr<std::binary_semaphore> lock_;
};

// Milliseconds since `start` on the shortenable clock (unsigned, so a
// wrapped counter still measures right).
std::uint64_t Since(std::uint64_t start) { return brelo::ScaledTickCount() - start; }

// Selects the wait that Command runs once the settle time is over. The first three waits turn the
// module's error flag into QLM_E_MODULE, while kReady50sNoCheck ignores that flag.
enum Completion { kReady5s, kDone, kLaminateDone, kReady50sNoCheck, kNone };

// Also the limit of WaitDone and WaitMode, so a change here moves the completion waits as well as
// the ready waits before commands.
constexpr std::uint32_t kReadyMs = 5000;
constexpr std::uint32_t kBackupWriteMs = 50000;
// The message texts in WriteMemory name this limit as 10 sec, so the two have to change together.
constexpr std::uint32_t kMemoryWriteMs = 10000;
constexpr std::uint32_t kLaminateMs = 40000;

}  // namespace

void CreateModuleLock() { TheLock(); }

bool ModuleLockExists() {
    std::lock_guard<std::mutex> guard(g_lockMutex);
    return g_lock != nullptr;
}

// Drops only the global reference. The next call that needs the lock creates a new, free one
// through TheLock.
void CloseModuleLock() {
    // A thread still inside a wait keeps its own reference.
    std::lock_guard<std::mutex> guard(g_lockMutex);
    g_lock.reset();
}

// The semaphore does not know its holder. Between this call and UnlockModules, a call on the same
// thread that takes the lock, such as GetEcho or GetLastEcho, would wait forever.
void LockModules() { TheLock()->acquire(); }
void UnlockModules() { TheLock()->release(); }

// Leaves the record as a fresh ModulePort would be, with index 15. It can be called on a record
// without a link, as the failure path of Open may do.
void ClosePortRecord(ModulePort& record) {
    if (record.pComm) {
        record.pComm->Close();
        record.pComm.reset();
    }
    record.nPort = 0;
    record.nType = 0;
    record.nIndex = 15;
}

std::u16string DecodeWordText(const std::uint8_t* bytes, int count) {
    std::string reordered;
    // Only whole groups of four are read, so with a count of 6 the last two bytes are ignored. The
    // received bytes 44 43 42 41 (hex) become "ABCD".
    for (int g = 0; g + 4 <= count; g += 4)
        for (int i = 3; i >= 0; --i) reordered.push_back(static_cast<char>(bytes[g + i]));
    const std::size_t zero = reordered.find('\0');
    if (zero != std::string::npos) reordered.resize(zero);
    return brelo::AnsiToU16(reordered);
}

CQelm::CQelm() { CreateModuleLock(); }

// Closes only the link this object owns. A shared slot set through UseSharedSlot belongs to its
// container and stays open.
CQelm::~CQelm() { Close(m_OwnSlot); }

std::int32_t CQelm::Open(const ModuleEntry& entry, ModulePortSlot& slot) {
    if (slot) return QLM_E_NOLINK;
    auto record = std::make_unique<ModulePort>();
    record->nPort = entry.nPort;
    record->nType = entry.nType;
    record->nIndex = entry.nIndex;
    record->pComm = std::make_unique<CComm>();
    // The link's port number is a single byte. A number outside 1 to 255 becomes 0, which
    // CComm::Open refuses. A plain cast would turn COM 300 into port 44.
    record->pComm->m_nPort = static_cast<std::uint8_t>(entry.nPort > 0 && entry.nPort <= 255 ? entry.nPort : 0);
    record->pComm->m_dwBaudRate = 115200;
    if (!record->pComm->Init() || !record->pComm->Open()) {
        ClosePortRecord(*record);
        return QLM_E_OPEN;
    }
    // The slot is filled only after the port is open, so a failed Open leaves it empty and can be
    // tried again.
    slot = std::move(record);
    return QLM_OK;
}

void CQelm::Close(ModulePortSlot& slot) {
    if (!slot) return;
    ClosePortRecord(*slot);
    slot.reset();
}

void CQelm::GetLastEcho(std::uint8_t header[12]) {
    ModuleLockGuard guard;
    std::memcpy(header, m_LastEcho, 12);
}

void CQelm::ClearLastEcho() {
    ModuleLockGuard guard;
    std::memset(m_LastEcho, 0, 12);
}

// Puts the low four bits of the type into the high half of a byte: type 5 gives 0x50. Without a
// record the result is 0.
std::uint8_t CQelm::TypePart() const {
    const auto& r = *m_pSlot;
    return r ? static_cast<std::uint8_t>((r->nType & 0x0F) << 4) : 0;
}

std::uint8_t CQelm::IndexPart() const {
    const auto& r = *m_pSlot;
    return r ? static_cast<std::uint8_t>(r->nIndex & 0x0F) : 0;
}

// The frame and the notify record are passed by address and live only as long as this call, so a
// receiver that needs them later must copy them. An empty frame, the mark of a send or receive
// that did not succeed, is not reported.
void CQelm::Report(const std::vector<std::uint8_t>& frame, int direction) {
    if (!m_hNotifyWnd || !m_nNotifyMsg || frame.empty()) return;
    PacketNotify n;
    n.nPort = static_cast<std::uint8_t>(*m_pSlot ? (*m_pSlot)->nPort : 0);
    n.nDirection = direction;
    brelo::SendMessage(m_hNotifyWnd, m_nNotifyMsg, reinterpret_cast<brelo::WPARAM>(frame.data()),
                       reinterpret_cast<brelo::LPARAM>(&n));
}

// Takes no lock itself, unlike Exchange. A caller that pairs this with ReceivePacket has to hold
// LockModules around both, or another thread's frames could come between them.
std::int32_t CQelm::SendPacket(const std::uint8_t* frame) {
    auto& r = *m_pSlot;
    if (!r || !r->pComm) return QLM_E_NOLINK;
    const std::int32_t code = SendFrame(frame, *r->pComm);
    if (code == QLM_OK) Report(std::vector<std::uint8_t>(frame, frame + CPacket::FrameLength(frame)), 0);
    return code;
}

std::int32_t CQelm::ReceivePacket(std::vector<std::uint8_t>& frame) {
    auto& r = *m_pSlot;
    if (!r || !r->pComm) return QLM_E_NOLINK;
    const std::int32_t code = ReceiveFrame(*r->pComm, frame);
    if (code == QLM_OK) Report(frame, 1);
    return code;
}

// The one path on which the queries and commands of this class reach the module. The lock covers
// send and receive together, so a reply cannot be taken by another thread's request.
std::int32_t CQelm::Exchange(const CPacket& request, std::vector<std::uint8_t>* reply, bool receive,
                             bool needWrite) {
    std::vector<std::uint8_t> sent, got;
    std::int32_t code = QLM_OK;
    {
        ModuleLockGuard guard;
        auto& r = *m_pSlot;
        // The link is checked again under the lock, because the callers' own check of the slot ran
        // before the lock was taken.
        if (!r || !r->pComm) return QLM_E_NOLINK;
        const std::int32_t wrote = SendFrame(request.Frame(), *r->pComm);
        if (wrote == QLM_OK) sent.assign(request.Frame(), request.Frame() + request.Length());
        // Without needWrite a failed send does not stop the exchange: the receive still runs and
        // its code is the one returned.
        if (wrote != QLM_OK && needWrite) code = wrote;
        else if (receive) code = ReceiveFrame(*r->pComm, got);
    }
    // The reports go out with the lock free, the sent frame first.
    Report(sent, 0);
    if (code == QLM_OK && receive) Report(got, 1);
    // The reply is replaced on failure too and is then whatever the receive left, so callers have
    // to look at the code before they use it.
    if (reply) *reply = std::move(got);
    return code;
}

std::int32_t CQelm::ExchangeCommand(const CPacket& request, bool needWrite, bool& rejected) {
    std::vector<std::uint8_t> reply;
    const std::int32_t code = Exchange(request, &reply, true, needWrite);
    // A refusal needs a received reply that reaches the flags byte. A timeout or a broken frame
    // therefore does not count as rejected and is told apart by the code.
    rejected = code == QLM_OK && reply.size() > QLM_H_FLAGS && (reply[QLM_H_FLAGS] & QLM_F_REJECTED) != 0;
    return code;
}

// The request and the caller's packet are separate objects: the packet serves only as the place
// for the reply and is overwritten when the exchange succeeds.
std::int32_t CQelm::Plain(CPacket& packet, const CPacket& request) {
    if (!*m_pSlot) return QLM_E_NOLINK;
    // A failed exchange leaves the caller's packet without the reply flag.
    packet.SetByte(QLM_H_FLAGS, 0);
    std::vector<std::uint8_t> reply;
    const std::int32_t code = Exchange(request, &reply, true, false);
    if (code == QLM_OK) CPacket::Assign(reply.data(), packet);
    return code;
}

// Stores the header for GetLastEcho besides returning the packet. After a failed exchange the
// stored header is that of the caller's own packet with its flags zeroed, so it does not pass
// IsReady.
std::int32_t CQelm::GetEcho(CPacket& packet) {
    if (!*m_pSlot) return QLM_E_NOLINK;
    const std::int32_t code = Plain(packet, CEchoPacket(TypePart(), IndexPart()));
    // Taken only after Plain has returned. Plain acquires the same lock inside Exchange, and
    // holding it across that call would block forever.
    ModuleLockGuard guard;
    std::memset(m_LastEcho, 0, 12);
    if (packet.Length() >= 12) std::memcpy(m_LastEcho, packet.Frame(), 12);
    return code;
}

std::int32_t CQelm::GetStatus(CPacket& packet) { return Plain(packet, CStatusPacket(TypePart(), IndexPart())); }

// The fixed type part 0x20 with index 0 is used in place of TypePart and IndexPart, but the frame
// still travels over the current slot's link.
std::int32_t CQelm::GetStatusMulti(CPacket& packet) { return Plain(packet, CStatusPacket(0x20, 0)); }

std::int32_t CQelm::GetStatusHopper(CPacket& packet, std::uint8_t hopper) {
    return Plain(packet, CHopperStatusPacket(TypePart(), hopper));
}

// The reply flag has to be set, so a request that was never answered does not count as ready. With
// only the initialising flag set, a header with address 0x51 is ready and one with address 0x11 is
// not.
bool CQelm::IsReady(const std::uint8_t* h) {
    if (!h || h[QLM_H_ADDRESS] == 0 || !(h[QLM_H_FLAGS] & QLM_F_REPLY)) return false;
    const std::uint8_t f = h[QLM_H_FLAGS];
    if (!(f & (QLM_F_INITIALIZING | QLM_F_RUNNING))) return true;
    // A laminator may stay initialising and still take commands.
    return (h[QLM_H_ADDRESS] >> 4) == 5 && !(f & QLM_F_RUNNING);
}

// Asks for an echo every 50 ms until the module is ready. A failed exchange ends the wait at once
// with its code; only a module that answers but stays busy runs into the time limit.
std::int32_t CQelm::WaitReady(std::uint8_t* header, std::uint32_t timeoutMs, bool errorCheck) {
    const std::uint64_t start = brelo::ScaledTickCount();
    for (;;) {
        CEchoPacket echo(TypePart(), IndexPart());
        std::int32_t code = GetEcho(echo);
        // The header is filled from each echo, before any return, so the caller sees the last one.
        // Eject reads the card bit from it.
        if (header) {
            std::memset(header, 0, 12);
            if (echo.Length() >= 12) std::memcpy(header, echo.Frame(), 12);
        }
        // The ready test comes before the time test. Even a limit of 0 gives the module one echo,
        // and a module that becomes ready late still counts as ready.
        if (code == QLM_OK && IsReady(echo.Frame()))
            return (errorCheck && (echo.Byte(QLM_H_FLAGS) & QLM_F_ERROR)) ? QLM_E_MODULE : code;
        if (code == QLM_OK && Since(start) >= timeoutMs) code = QLM_E_NOTREADY;
        if (code != QLM_OK) return code;
        brelo::Sleep(50);
    }
}

// The completion wait behind WaitDone and WaitLaminateDone. It works like WaitReady but paces
// itself at 100 ms, checks the error flag in every case and can fetch the status for a window
// meanwhile.
std::int32_t CQelm::WaitEchoes(std::uint32_t timeoutMs, int pollEvery, bool poll, brelo::HWND wnd) {
    const std::uint64_t start = brelo::ScaledTickCount();
    for (int count = 0;; ++count) {
        CEchoPacket echo(TypePart(), IndexPart());
        std::int32_t code = GetEcho(echo);
        if (code == QLM_OK && IsReady(echo.Frame()))
            return (echo.Byte(QLM_H_FLAGS) & QLM_F_ERROR) ? QLM_E_MODULE : QLM_OK;
        if (code == QLM_OK && Since(start) >= timeoutMs) code = QLM_E_NOTREADY;
        if (code != QLM_OK) return code;
        // The count starts at 0, so the first busy echo already leads to a status poll. With
        // pollEvery at 5 the polls fall on passes 0, 5, 10 and so on, and the other passes sleep.
        if (poll && count % pollEvery == 0) PollStatus(wnd, 100);
        else brelo::Sleep(100);
    }
}

std::int32_t CQelm::WaitDone(bool poll, brelo::HWND wnd) { return WaitEchoes(kReadyMs, 5, poll, wnd); }

std::int32_t CQelm::WaitLaminateDone(bool poll, brelo::HWND wnd) { return WaitEchoes(kLaminateMs, 10, poll, wnd); }

// Stricter than IsReady: initialising and running must both be clear for a laminator too, and the
// mode byte must match. A failed exchange ends the wait at once.
std::int32_t CQelm::WaitMode(std::uint8_t mode) {
    const std::uint64_t start = brelo::ScaledTickCount();
    for (;;) {
        CEchoPacket echo(TypePart(), IndexPart());
        std::int32_t code = GetEcho(echo);
        if (code != QLM_OK) return code;
        const std::uint8_t f = echo.Byte(QLM_H_FLAGS);
        if (echo.Byte(QLM_H_ADDRESS) != 0 && (f & QLM_F_REPLY) && !(f & (QLM_F_INITIALIZING | QLM_F_RUNNING)) &&
            echo.Byte(QLM_H_MODE) == mode)
            return QLM_OK;
        if (Since(start) >= kReadyMs) return QLM_E_NOTREADY;
        brelo::Sleep(50);
    }
}

// Fills a settle time with status requests. Failed requests are skipped and do not end the loop.
void CQelm::PollStatus(brelo::HWND wnd, int durationMs) {
    if (durationMs <= 0) return;
    const std::uint64_t start = brelo::ScaledTickCount();
    for (;;) {
        CStatusPacket status(TypePart(), IndexPart());
        // The window gets the address of a local packet, which is gone after this pass, so it must
        // take what it needs while handling the message.
        if (GetStatus(status) == QLM_OK && wnd)
            brelo::SendMessage(wnd, WM_QLM_STATUS, reinterpret_cast<brelo::WPARAM>(&status), 0);
        // The time is read before the sleep, so the loop runs slightly over. With instant replies
        // and a duration of 100, requests go out at 0, 50 and 100 ms and the return follows at
        // 150.
        const std::uint64_t elapsed = Since(start);
        brelo::Sleep(50);
        if (elapsed >= static_cast<std::uint64_t>(durationMs)) return;
    }
}

// The caller's text is written only when every step succeeds; on any error it keeps its old
// content.
std::int32_t CQelm::GetVersion(char text[12]) {
    if (!*m_pSlot) return QLM_E_NOLINK;
    const std::int32_t ready = WaitReady(nullptr, kReadyMs, false);
    if (ready != QLM_OK) return ready;
    std::vector<std::uint8_t> reply;
    const std::int32_t code = Exchange(CVersionPacket(TypePart(), IndexPart()), &reply, true, false);
    if (code != QLM_OK) return code;
    CPacket packet;
    CPacket::Assign(reply.data(), packet);
    // A zeroed buffer: a reply too long to fit shows as an empty text.
    char buffer[12] = {};
    const std::int32_t read = CVersionPacket::GetText(packet, buffer);
    if (read == QLM_OK) std::memcpy(text, buffer, 12);
    return read;
}

std::int32_t CQelm::GetLaminInfo(char text[100]) {
    if (!*m_pSlot) return QLM_E_NOLINK;
    const std::int32_t ready = WaitReady(nullptr, kReadyMs, false);
    if (ready != QLM_OK) return ready;
    std::vector<std::uint8_t> reply;
    const std::int32_t code = Exchange(CLaminInfoPacket(TypePart(), IndexPart()), &reply, true, false);
    if (code != QLM_OK) return code;
    CPacket packet;
    CPacket::Assign(reply.data(), packet);
    return CLaminInfoPacket::GetText(packet, text, 100);
}

std::int32_t CQelm::ReadBackupMemory(std::uint16_t wordAddress, int wordCount, std::vector<std::uint32_t>& words,
                                     int& received) {
    if (!*m_pSlot) return QLM_E_NOLINK;
    const std::int32_t ready = WaitReady(nullptr, kReadyMs, false);
    if (ready != QLM_OK) return ready;
    CBackupMemoryReadPacket request(TypePart(), IndexPart());
    request.SetRange(wordAddress, wordCount);
    std::vector<std::uint8_t> reply;
    const std::int32_t code = Exchange(request, &reply, true, false);
    if (code != QLM_OK) return code;
    CPacket packet;
    CPacket::Assign(reply.data(), packet);
    int count = 0;
    std::vector<std::uint32_t> got;
    const std::int32_t read = CBackupMemoryReadPacket::GetWords(packet, count, got);
    // Both outputs change together and only on success, so a failed read leaves the caller's
    // earlier words and count intact.
    if (read == QLM_OK) {
        words = std::move(got);
        received = count;
    }
    return read;
}

// The common course of most commands: wait for ready, send, let the module settle, then wait for
// completion. The settle time comes first because an echo sent too early could still show the
// module ready before it has started.
std::int32_t CQelm::Command(const CPacket& request, std::uint32_t readyMs, int settleMs, bool poll, brelo::HWND wnd,
                            int completion, bool keepWriteFailure) {
    if (!*m_pSlot) return QLM_E_NOLINK;
    const std::int32_t ready = WaitReady(nullptr, readyMs, false);
    if (ready != QLM_OK) return ready;
    bool rejected = false;
    const std::int32_t sent = ExchangeCommand(request, keepWriteFailure, rejected);
    // Other exchange errors are not returned here. The completion wait that follows finds out by
    // its own echoes what state the module is in.
    if (keepWriteFailure && sent == QLM_E_WRITE) return sent;
    // A refused command did not run: there is nothing to wait for.
    if (rejected) return QLM_E_REJECTED;
    // Polling takes the place of the sleep and lasts at least as long, so the module gets its
    // settle time either way.
    if (poll) PollStatus(wnd, settleMs);
    else brelo::Sleep(static_cast<std::uint32_t>(settleMs));
    switch (completion) {
    case kReady5s: return WaitReady(nullptr, kReadyMs, true);
    case kDone: return WaitDone(poll, wnd);
    case kLaminateDone: return WaitLaminateDone(poll, wnd);
    case kReady50sNoCheck: return WaitReady(nullptr, kBackupWriteMs, false);
    default: return QLM_OK;
    }
}

std::int32_t CQelm::Eject() {
    if (!*m_pSlot) return QLM_E_NOLINK;
    std::uint8_t header[12] = {};
    // The header is needed for the card test below, which is why this method does its own steps
    // and does not go through Command.
    const std::int32_t ready = WaitReady(header, kReadyMs, false);
    if (ready != QLM_OK) return ready;
    // Only a module that reports a card may eject; the multi-input hopper
    // has no such bit.
    if ((*m_pSlot)->nType != 2 && !(header[QLM_H_PARAM] & 0x04)) return QLM_E_NOCARD;
    bool rejected = false;
    ExchangeCommand(CEjectPacket(TypePart(), IndexPart(), 1), false, rejected);
    if (rejected) return QLM_E_REJECTED;
    brelo::Sleep(50);
    return WaitReady(nullptr, kReadyMs, true);
}

std::int32_t CQelm::EjectNoCheck() {
    return Command(CEjectPacket(TypePart(), IndexPart(), 1), kReadyMs, 50, false, nullptr, kReady5s);
}

std::int32_t CQelm::Eject(bool poll, brelo::HWND wnd, std::uint8_t parameter) {
    return Command(CEjectPacket(TypePart(), IndexPart(), parameter), kReadyMs, 50, poll, wnd, kReady5s);
}

std::int32_t CQelm::MultiEject(std::uint8_t parameter, std::uint32_t value, bool noWait) {
    if (!*m_pSlot) return QLM_E_NOLINK;
    const std::int32_t ready = WaitReady(nullptr, kReadyMs, false);
    if (ready != QLM_OK) return ready;
    bool rejected = false;
    ExchangeCommand(CMultiEjectPacket(TypePart(), IndexPart(), parameter, value), false, rejected);
    if (rejected) return QLM_E_REJECTED;
    // The refusal has been checked by now, but the module may still be running. The next command
    // copes with that through its own ready wait.
    if (noWait) return QLM_OK;
    brelo::Sleep(50);
    return WaitReady(nullptr, kReadyMs, true);
}

// The settle time is 2000 ms here against 50 for most commands, so the call takes at least two
// seconds once the module accepts it.
std::int32_t CQelm::Insert() {
    return Command(CInsertPacket(TypePart(), IndexPart(), 0), kReadyMs, 2000, false, nullptr, kReady5s);
}

std::int32_t CQelm::Insert(bool poll, brelo::HWND wnd, std::uint8_t parameter) {
    return Command(CInsertPacket(TypePart(), IndexPart(), parameter), kReadyMs, 2000, poll, wnd, kReady5s);
}

std::int32_t CQelm::CardPass(bool poll, brelo::HWND wnd, std::uint8_t parameter) {
    return Command(CCardPassPacket(TypePart(), IndexPart(), parameter), kReadyMs, 50, poll, wnd, kDone);
}

std::int32_t CQelm::CardPosition(std::uint8_t parameter, std::int32_t position, bool poll, brelo::HWND wnd) {
    CCardPositionPacket request(TypePart(), IndexPart());
    request.SetPosition(parameter, position);
    return Command(request, kReadyMs, 50, poll, wnd, kDone);
}

std::int32_t CQelm::CardPosition(std::uint8_t parameter) {
    CCardPositionPacket request(TypePart(), IndexPart());
    request.SetPosition(parameter, -40);
    return Command(request, kReadyMs, 50, false, nullptr, kReady5s);
}

std::int32_t CQelm::CardRequest() {
    return Command(CCardRequest(TypePart(), IndexPart()), kReadyMs, 50, false, nullptr, kReady5s);
}

std::int32_t CQelm::CardFlip(std::uint8_t parameter) {
    return Command(CCardFlip(TypePart(), IndexPart(), parameter), kReadyMs, 50, false, nullptr, kReady5s);
}

std::int32_t CQelm::ICContact(bool poll, brelo::HWND wnd, bool contact) {
    return Command(CICContact(TypePart(), IndexPart(), contact), kReadyMs, 50, poll, wnd, kDone);
}

// The last argument keeps a failed write as the result. Without it, a module that never got the
// request would answer as ready and the pass would look finished.
std::int32_t CQelm::CardLaminate(bool poll, brelo::HWND wnd, std::uint8_t parameter) {
    return Command(CCardLaminatePacket(TypePart(), IndexPart(), parameter), kReadyMs, 100, poll, wnd, kLaminateDone,
                   true);
}

// Allows up to 50 seconds for the module to become ready before the write and as much again after
// it. The final wait does not look at the error flag.
std::int32_t CQelm::WriteBackupMemory(std::uint16_t wordAddress, int wordCount, const std::uint32_t* words) {
    CBackupMemoryWritePacket request(TypePart(), IndexPart());
    request.SetWords(wordAddress, words, wordCount);
    return Command(request, kBackupWriteMs, 50, false, nullptr, kReady50sNoCheck);
}

// Sends without a ready wait and without reading a reply. QLM_OK therefore says only that the slot
// held a record, not that the module acted.
std::int32_t CQelm::DCMotor(std::uint8_t parameter) {
    if (!*m_pSlot) return QLM_E_NOLINK;
    Exchange(CDCMortorPacket(TypePart(), IndexPart(), parameter), nullptr, false, false);
    brelo::Sleep(20);
    return QLM_OK;
}

std::int32_t CQelm::Reset(std::uint8_t flags) {
    if (!*m_pSlot) return QLM_E_NOLINK;
    const std::int32_t ready = WaitReady(nullptr, kReadyMs, false);
    if (ready != QLM_OK) return ready;
    std::vector<std::uint8_t> reply;
    const std::int32_t code = Exchange(CResetPacket(TypePart(), IndexPart(), flags), &reply, true, false);
    if (code != QLM_OK) return code;
    // A reset that was accepted shows the module running in its reply; any other reply is taken as
    // a failure.
    if (!(reply[QLM_H_FLAGS] & QLM_F_RUNNING)) return QLM_E_MODULE;
    brelo::Sleep(3000);
    // With this flag set, no mode is awaited after the three seconds and the call ends here.
    if (flags & 0x04) return QLM_OK;
    const std::uint64_t start = brelo::ScaledTickCount();
    std::int32_t result;
    // One WaitMode gives up after 5 seconds, which is within the 6000 ms, so a second round
    // starts. That one ends near 10 seconds and stops the loop. Codes other than QLM_E_NOTREADY
    // end it at once.
    do {
        result = WaitMode(flags & 0x01);
    } while (result == QLM_E_NOTREADY && Since(start) <= 6000);
    return result;
}

std::int32_t CQelm::WriteMemory(std::uint32_t offset, const std::uint8_t* data, int length) {
    if (!*m_pSlot) return QLM_E_NOLINK;
    std::int32_t code = WaitReady(nullptr, kMemoryWriteMs, false);
    // The result of the exchange is not kept. Whether the write went through is judged by the
    // second ready wait below, and the test that follows sees only the first wait's code.
    if (code == QLM_OK) Exchange(CMemoryWritePacket(TypePart(), IndexPart(), offset, data, length), nullptr, true, false);
    if (code != QLM_OK) {
        brelo::MessageBox(u"write timeout error 10 sec", u"", brelo::MB_OK | brelo::MB_ICONINFORMATION);
        return code;
    }
    brelo::Sleep(100);
    code = WaitReady(nullptr, kMemoryWriteMs, false);
    if (code != QLM_OK) brelo::MessageBox(u"write timeout error 10 sec", u"", brelo::MB_OK | brelo::MB_ICONINFORMATION);
    return code;
}

}  // namespace pendor

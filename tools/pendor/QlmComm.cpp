// The serial link to a module: the receive ring buffer and the port with
// its reader thread that fills it.
#include "QlmComm.h"

#include <algorithm>
#include <cstring>

#include "platform/DebugOut.h"
#include "platform/MessageBox.h"

namespace pendor {

// A capacity below 1 becomes 1, so the modulo operations on the positions never divide by zero.
CQueue::CQueue(int capacity) : m_Buffer(static_cast<std::size_t>(capacity > 0 ? capacity : 1)), m_nCapacity(capacity > 0 ? capacity : 1) {}

CQueue::~CQueue() = default;

// Never refuses data: when the ring is full, the oldest bytes give way. With capacity 8, head 2
// and 5 bytes held, putting 4 writes one byte at 7 and three at 0 to 2. The head moves to 3 and
// the count stays at 8, one old byte lost.
void CQueue::Put(const std::uint8_t* bytes, int n) {
    std::lock_guard<std::mutex> lock(m_Lock);
    if (!bytes) return;
    while (n > 0) {
        const int tail = (m_nHead + m_nCount) % m_nCapacity;
        int chunk = n;
        if (tail + n > m_nCapacity) chunk = m_nCapacity - tail;
        std::memcpy(m_Buffer.data() + tail, bytes, static_cast<std::size_t>(chunk));
        // The write reached the oldest bytes: they are gone.
        if (m_nCount > 0 && m_nHead >= tail && tail + chunk >= m_nHead) m_nHead = (tail + chunk) % m_nCapacity;
        m_nCount = std::min(m_nCount + chunk, m_nCapacity);
        n -= chunk;
        bytes += chunk;
    }
}

// The caller holds the lock and has limited n to the bytes present. With capacity 8, head 6 and n
// 4, two bytes come from positions 6 and 7 and two from the start.
int CQueue::CopyOut(int head, int n, std::uint8_t* out) const {
    int copied = 0;
    if (head + n > m_nCapacity) {
        const int first = m_nCapacity - head;
        std::memcpy(out, m_Buffer.data() + head, static_cast<std::size_t>(first));
        copied = first;
        n -= first;
        head = 0;
    }
    std::memcpy(out + copied, m_Buffer.data() + head, static_cast<std::size_t>(n));
    return copied + n;
}

// Hands out at most what is there and does not wait for more. Without an output buffer it returns
// 0 and removes nothing.
int CQueue::Get(int n, std::uint8_t* out) {
    std::lock_guard<std::mutex> lock(m_Lock);
    n = std::max(0, std::min(n, m_nCount));
    if (n == 0 || !out) return 0;
    CopyOut(m_nHead, n, out);
    m_nCount -= n;
    m_nHead = (m_nHead + n) % m_nCapacity;
    // An empty ring starts again at 0, so the next Put wraps as late as possible.
    if (m_nCount == 0) m_nHead = 0;
    return n;
}

int CQueue::Peek(std::uint8_t* out, int n) const {
    std::lock_guard<std::mutex> lock(m_Lock);
    n = std::max(0, std::min(n, m_nCount));
    if (n == 0 || !out) return 0;
    return CopyOut(m_nHead, n, out);
}

// A snapshot: the reader thread may add bytes as soon as the lock is free.
int CQueue::Count() const {
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_nCount;
}

CComm::CComm() = default;

CComm::~CComm() { Close(); }

int CComm::Init() {
    m_dwInQueue = 4096;
    m_dwOutQueue = 4096;
    m_bRunning = 0;
    m_nDataBits = 8;
    m_nParity = 0;
    m_nStopBits = 0;
    // A port that cannot be woken is refused here, because Close depends on the wake-up to get the
    // reader out of its wait.
    return m_Port.CanWake() ? 1 : 0;
}

int CComm::Open() {
    if (m_Port.IsOpen() || m_nPort == 0) return 0;
    const std::string device = brelo::SerialCommDevice(m_nPort);
    if (device.empty() || !m_Port.Open(device, m_dwBaudRate)) return 0;
    // On failure the port is closed again; left open, it would make every later Open return 0 at
    // the first check.
    const int ok = SetLine();
    if (!ok) {
        m_bRunning = 0;
        m_Port.Close();
        return 0;
    }
    // Set before the thread starts, because the reader's loop ends as soon as it finds anything
    // but 1.
    m_bRunning = 1;
    m_Thread = std::thread(&CComm::ReaderThread, this);
    return ok;
}

int CComm::SetLine() {
    // The line is always 8 data bits, no parity, one stop bit.
    if (m_nDataBits != 8 || m_nParity != 0 || m_nStopBits != 0) return 0;
    return m_Port.Configure(m_dwBaudRate) ? 1 : 0;
}

// The flag is cleared before the wake-up so that the reader finds it down. Calling this twice is
// fine, as the destructor does after an explicit Close, but the reader thread itself must not call
// it: it would join itself.
int CComm::Close() {
    m_bRunning = 0;
    m_Port.Wake();
    // The reader touches this object after each wake-up: it must be gone
    // before the port and the object may go.
    if (m_Thread.joinable()) m_Thread.join();
    m_Port.Close();
    return 1;
}

// Returns 1 when everything is written. 9000 bytes go out as 4096, 4096 and 808; if a later chunk
// fails, the earlier ones have already been sent.
int CComm::Write(const std::uint8_t* bytes, int length) {
    if (m_bRunning.load() == 0) return 0;
    if (length <= 0) return length;
    while (length > 0) {
        const int chunk = std::min(length, 4096);
        if (!m_Port.Write(bytes, static_cast<std::size_t>(chunk))) return 0;
        bytes += chunk;
        length -= chunk;
    }
    return 1;
}

// The buffer must hold 4096 bytes. Anything beyond that stays in the port for the reader's next
// pass.
int CComm::ReadAvailable(std::uint8_t* buffer) {
    const std::size_t waiting = std::min<std::size_t>(m_Port.BytesWaiting(), 4096);
    if (waiting == 0) return 0;
    const long n = m_Port.Read(buffer, waiting);
    return n > 0 ? static_cast<int>(n) : 0;
}

void CComm::ReaderThread(CComm* link) {
    if (!link->m_Port.CanWake()) {
        brelo::MessageBox(u"Failed to create event for thread!", u"TTY Error!", brelo::MB_OK | brelo::MB_ICONWARNING);
        return;
    }
    std::vector<std::uint8_t> buffer(4096);
    while (link->m_bRunning.load() == 1) {
        const auto w = link->m_Port.WaitForData(-1);
        if (w == brelo::SerialPort::Wait::Woken) break;
        if (w != brelo::SerialPort::Wait::Data) break;  // the line is gone
        // Close may have cleared the flag while the thread was waiting, so it is checked again
        // before the port is read.
        if (link->m_bRunning.load() != 1) break;
        std::fill(buffer.begin(), buffer.end(), 0);
        const int n = link->ReadAvailable(buffer.data());
        if (n > 0) link->m_Queue.Put(buffer.data(), n);
    }
}

}  // namespace pendor

// The serial link to one printer module: the port with its reader thread
// (CComm) and the receive ring buffer the reader fills (CQueue). Nothing
// here knows about frames.
#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/SerialPort.h"

namespace pendor {

// A fixed ring of bytes; when full, new bytes overwrite the oldest.
class CQueue {
public:
    explicit CQueue(int capacity = 4096);
    virtual ~CQueue();

    void Put(const std::uint8_t* bytes, int n);
    // Removes up to n bytes from the head into `out`; the count taken.
    int Get(int n, std::uint8_t* out);
    // Copies up to n bytes from the head without removing them.
    int Peek(std::uint8_t* out, int n) const;
    int Count() const;
    int Capacity() const { return m_nCapacity; }

private:
    int CopyOut(int head, int n, std::uint8_t* out) const;

    std::vector<std::uint8_t> m_Buffer;
    int m_nCapacity;
    int m_nCount = 0;
    int m_nHead = 0;
    mutable std::mutex m_Lock;
};

class CComm {
public:
    CComm();
    virtual ~CComm();
    CComm(const CComm&) = delete;
    CComm& operator=(const CComm&) = delete;

    // Set by the owner before Init.
    std::uint8_t m_nPort = 0;          // N of COMN
    std::uint32_t m_dwBaudRate = 115200;
    // Line settings: 8 data bits, no parity, one stop bit.
    std::uint8_t m_nDataBits = 8;
    std::uint8_t m_nParity = 0;
    std::uint8_t m_nStopBits = 0;
    std::uint32_t m_dwInQueue = 4096;
    std::uint32_t m_dwOutQueue = 4096;

    int Init();
    // Opens COM<port> (the device listed under that name), configures it
    // and starts the reader; 1 ok, 0 failed.
    int Open();
    int SetLine();
    // Stops the reader (waking it), drops DTR, purges and closes; 1.
    int Close();
    // Writes in chunks of at most 4096 bytes; nonzero ok, 0 failed. 0 at
    // once when closed; a length of 0 or less writes nothing and returns it.
    int Write(const std::uint8_t* bytes, int length);
    // Reads what the driver holds, at most 4096 bytes.
    int ReadAvailable(std::uint8_t* buffer);
    bool IsRunning() const { return m_bRunning.load() != 0; }

    CQueue m_Queue;

private:
    static void ReaderThread(CComm* link);

    brelo::SerialPort m_Port;
    std::thread m_Thread;
    std::atomic<int> m_bRunning{0};
};

}  // namespace pendor

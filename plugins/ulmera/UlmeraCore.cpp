// The UHF plug-in's parts: hex text parsing, the receive ring, the serial
// port with its receive thread, and the reader that finds a tag on the
// ports and writes and reads its user memory.
#include "UlmeraCore.h"

#include <algorithm>
#include <chrono>

#include "platform/Clock.h"
#include "platform/Crc.h"
#include "rcp_mfc/RcpMfc.h"

namespace ulmera {

namespace {

int HexDigit(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    return -1;
}

constexpr std::uint32_t kBaud = 115200;
constexpr std::size_t kReadChunk = 1000;
// The receive thread looks at its stop flag at least this often.
constexpr int kPollMs = 100;

}  // namespace

std::size_t ParseHexText(std::u16string_view text, std::uint8_t* out, std::size_t room) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < text.size() && n < room;) {
        const int hi = HexDigit(text[i]);
        if (hi < 0) {
            ++i;  // blanks, line ends and any other character
            continue;
        }
        const int lo = i + 1 < text.size() ? HexDigit(text[i + 1]) : -1;
        if (lo < 0) {
            out[n++] = static_cast<std::uint8_t>(hi);
            ++i;
        } else {
            out[n++] = static_cast<std::uint8_t>(hi << 4 | lo);
            i += 2;
        }
    }
    return n;
}

std::u16string HexPairs(const std::uint8_t* data, std::size_t length) {
    static const char16_t digits[] = u"0123456789ABCDEF";
    std::u16string s;
    for (std::size_t i = 0; i < length; ++i) {
        if (i > 0) s += u' ';
        s += digits[data[i] >> 4];
        s += digits[data[i] & 0xF];
    }
    return s;
}

std::size_t UhfRing::Append(const std::uint8_t* data, std::size_t n) {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t next = (write_ + 1) % kSize;
        if (next == read_) continue;  // full: the byte is dropped
        ring_[write_] = data[i];
        write_ = next;
        ++kept;
    }
    return kept;
}

void UhfRing::Extract(const std::function<void(const Bytes&)>& onFrame) {
    // A frame of L + 8 bytes fits only when L + 8 < kSize (one place stays free).
    while (Waiting() >= 8) {
        if (At(0) != 0xBB) {
            read_ = (read_ + 1) % kSize;
            continue;
        }
        const std::size_t length = static_cast<std::size_t>(At(3)) << 8 | At(4);
        const std::size_t total = length + 8;
        if (total >= kSize) {
            read_ = (read_ + 1) % kSize;  // a false preamble: it can never be whole
            continue;
        }
        if (Waiting() < total) return;
        if (At(5 + length) == 0x7E) {
            Bytes frame(total);
            for (std::size_t i = 0; i < total; ++i) frame[i] = At(i);
            // Over a sound frame from its second byte, CRC included, the CRC is 0.
            if (brelo::Crc(brelo::kCrc16CcittFalse, frame.data() + 1, total - 1) == 0) onFrame(frame);
        }
        read_ = (read_ + total) % kSize;
    }
}

bool CSerialCOM::Open() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!port_.Open(device_, baud_)) return false;
    port_.Purge();
    broken_ = false;
    return true;
}

void CSerialCOM::Close() {
    std::lock_guard<std::mutex> lock(mutex_);
    port_.Close();
}

bool CSerialCOM::EnsureOpen() {
    if (broken_) Close();
    if (IsOpen()) return true;
    return Open();
}

long CSerialCOM::Write(const std::uint8_t* data, std::size_t n) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!port_.IsOpen() || broken_) return -1;
    if (!port_.Write(data, n)) {
        broken_ = true;
        return -1;
    }
    return static_cast<long>(n);
}

long CSerialCOM::Read(std::uint8_t* buffer, std::size_t room) {
    std::lock_guard<std::mutex> lock(mutex_);
    const long n = port_.Read(buffer, room);
    if (n < 0) port_.Close();
    return n;
}

void CSerialCOM::Purge() {
    std::lock_guard<std::mutex> lock(mutex_);
    port_.Purge();
}

bool CSerialCOM::IsOpen() {
    std::lock_guard<std::mutex> lock(mutex_);
    return port_.IsOpen() && !broken_;
}

long CSerialCOM::InputCount() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!port_.IsOpen()) return -1;
    return static_cast<long>(port_.BytesWaiting());
}

bool CSerialCOM::WaitForData(int ms) {
    // Only the receive thread waits, opens and closes, so the port cannot
    // close under this wait.
    return port_.WaitForData(ms) == brelo::SerialPort::Wait::Data;
}

CCommThread::CCommThread(CCommPort* port, std::function<void(const Bytes&)> onFrame)
    : port_(port), onFrame_(std::move(onFrame)), serial_(port != nullptr && port->IsSerialPort()) {
    thread_ = std::thread([this] { ReceiveLoop(); });
}

CCommThread::~CCommThread() {
    stop_ = true;
    if (serial_) static_cast<CSerialCOM*>(port_)->Wake();
    if (thread_.joinable()) thread_.join();
}

void CCommThread::ReceiveLoop() {
    while (!stop_) {
        if (!port_->IsOpen()) {
            port_->EnsureOpen();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        if (serial_) {
            const long waiting = port_->InputCount();
            if (waiting < 0) {
                port_->Close();
                continue;
            }
            if (waiting == 0) {
                static_cast<CSerialCOM*>(port_)->WaitForData(kPollMs);
                continue;
            }
        }
        const long n = port_->Read(buffer_.data(), kReadChunk);
        if (n <= 0) continue;
        ring_.Append(buffer_.data(), static_cast<std::size_t>(n));
        ring_.Extract(onFrame_);
    }
}

UhfReader::UhfReader() = default;

UhfReader::~UhfReader() { ClosePort(); }

void UhfReader::ListSerialPorts() { holder_.ports = brelo::EnumSerialComm(); }

void UhfReader::ClosePort() {
    holder_.thread.reset();
    holder_.port.reset();
    holder_.current.clear();
}

bool UhfReader::OpenReaderPort(const brelo::SerialCommEntry& entry) {
    ClosePort();
    auto port = std::make_unique<CSerialCOM>(entry.device, kBaud);
    if (!port->Open()) return false;
    holder_.current = entry.name;
    holder_.port = std::move(port);
    holder_.thread = std::make_unique<CCommThread>(holder_.port.get(), [this](const Bytes& f) { HandleReply(f); });
    return true;
}

void UhfReader::Arm() {
    std::lock_guard<std::mutex> lock(mutex_);
    armed_ = true;
    signalled_ = -1;
}

int UhfReader::WaitReply(std::uint32_t ms) {
    std::unique_lock<std::mutex> lock(mutex_);
    cv_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return signalled_ >= 0; });
    armed_ = false;
    const int type = signalled_;
    signalled_ = -1;
    return type;
}

void UhfReader::Signal(int type) {
    // Caller holds mutex_. One armed step is woken once.
    if (!armed_) return;
    armed_ = false;
    signalled_ = type;
    cv_.notify_all();
}

std::u16string UhfReader::ReplyText() {
    std::lock_guard<std::mutex> lock(mutex_);
    return reply_;
}

void UhfReader::BeginRun() {
    std::lock_guard<std::mutex> lock(mutex_);
    expected_ = 0;
}

bool UhfReader::EpcSet() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return epcSet_;
}

void UhfReader::SendFrame(const std::uint8_t* frame, int length) {
    if (length <= 0) return;
    Bytes out(frame, frame + length);
    const std::uint32_t crc = brelo::Crc(brelo::kCrc16CcittFalse, out.data() + 1, out.size() - 1);
    out.push_back(static_cast<std::uint8_t>(crc >> 8));
    out.push_back(static_cast<std::uint8_t>(crc));
    if (holder_.port && holder_.port->IsOpen()) holder_.port->Write(out.data(), out.size());
}

void UhfReader::StopInventory() {
    std::uint8_t frame[RCP_FRAME_MAX];
    SendFrame(frame, RCPstopReadTags(frame));
}

void UhfReader::HandleReply(const Bytes& frame) {
    RCP_REPLY reply{};
    const int type = RCPdecoder(frame.data(), static_cast<int>(frame.size()), &reply);
    bool stop = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        switch (type) {
        case RCP_REPLY_TAG: {
            const std::size_t count = reply.count > 2 ? static_cast<std::size_t>(reply.count) - 2 : 0;
            epc_.assign(reply.data + (count > 0 ? 2 : 0), reply.data + (count > 0 ? 2 : 0) + count);
            epcSet_ = true;
            reply_ = HexPairs(epc_.data(), epc_.size());
            if (!reply_.empty()) {
                Signal(type);
                stop = true;
            }
            break;
        }
        case RCP_REPLY_MEMORY: {
            const std::size_t n = std::min(expected_, static_cast<std::size_t>(reply.count));
            reply_.assign(reply.data, reply.data + n);
            Signal(type);
            break;
        }
        case RCP_REPLY_WRITE:
            reply_ = reply.count > 0 && reply.data[0] == 0 ? u"SUCCESS" : u"FAIL";
            Signal(type);
            break;
        case RCP_REPLY_FAILURE:
            Signal(type);
            break;
        default:
            break;
        }
    }
    if (stop) StopInventory();
}

bool UhfReader::FindTag(std::u16string& epcText) {
    ListSerialPorts();
    for (const brelo::SerialCommEntry& entry : holder_.ports) {
        if (!OpenReaderPort(entry)) continue;  // the next port may hold the reader
        Arm();
        std::uint8_t frame[RCP_FRAME_MAX];
        SendFrame(frame, startReadTags(0, 0, 0, frame));
        if (WaitReply(kReplyWaitMs) < 0) continue;
        brelo::Sleep(500);
        epcText = ReplyText();
        return true;
    }
    return false;
}

bool UhfReader::WriteTagText(const std::u16string& text, const std::uint8_t password[4]) {
    Bytes epc;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        expected_ = text.size();
        epc = epc_;
    }
    std::u16string even = text;
    if (even.size() % 2 != 0) even += u'0';
    std::u16string hex;
    static const char16_t digits[] = u"0123456789ABCDEF";
    for (char16_t c : even) {
        hex += digits[(c >> 4) & 0xF];
        hex += digits[c & 0xF];
    }
    std::uint8_t data[254];
    const std::size_t n = ParseHexText(hex, data, sizeof data);
    std::uint8_t frame[RCP_FRAME_MAX];
    Arm();
    SendFrame(frame, writeToTagMemory(password, epc.data(), static_cast<int>(epc.size()), 3, 0, data,
                                      static_cast<int>(n), frame));
    const int type = WaitReply(kReplyWaitMs);
    if (type < 0) return false;
    brelo::Sleep(500);
    // Only a write result of success counts; a refusal of the command does not.
    return type == RCP_REPLY_WRITE && ReplyText() != u"FAIL";
}

bool UhfReader::ReadTagText(const std::uint8_t password[4], std::u16string& text) {
    Bytes epc;
    std::size_t expected;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        epc = epc_;
        expected = expected_;
    }
    const auto words = static_cast<std::uint16_t>((expected + 1) / 2);
    std::uint8_t frame[RCP_FRAME_MAX];
    Arm();
    SendFrame(frame, readFromTagMemory(password, epc.data(), static_cast<int>(epc.size()), 3, 0, words, frame));
    const int type = WaitReply(kReplyWaitMs);
    if (type < 0) return false;
    brelo::Sleep(500);
    if (type != RCP_REPLY_MEMORY) return false;
    text = ReplyText();
    return true;
}

}  // namespace ulmera

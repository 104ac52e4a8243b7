// Kordel's reader monitor: waits for PC/SC reader state changes, words each
// change of a reader's state bits and answer-to-reset as one line, and
// appends it to the log file of the month.
#include "KordelMonitor.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "platform/Format.h"

namespace kordel {
namespace {

// State bits of the reader-state record.
constexpr DWORD kIgnore = 0x1;
constexpr DWORD kChanged = 0x2;
constexpr DWORD kUndetermined = 0x4;
constexpr DWORD kUnavailable = 0x8;
constexpr DWORD kEmpty = 0x10;
constexpr DWORD kPresent = 0x20;
constexpr DWORD kExclusive = 0x80;
constexpr DWORD kInUse = 0x100;
constexpr DWORD kMute = 0x200;

void ClearStates(SCARD_READERSTATE* states) {
    for (int i = 0; i < kMaxReaders; ++i) {
        states[i].dwCurrentState = 0;
        states[i].dwEventState = 0;
    }
}

void DefaultPause(MonitorFlags& flags) {
    for (std::uint32_t waited = 0; waited < kIdlePauseMs && flags.keepRunning; waited += 100) brelo::Sleep(100);
}

}  // namespace

std::string StateLine(const brelo::LocalTime& t, const char* reader, DWORD state, const unsigned char* atr,
                      DWORD atrLength) {
    std::string line = brelo::Format8("%04d-%02d-%02d %02d:%02d:%02d  ", t.year, t.month, t.day, t.hour, t.minute,
                                      t.second);
    line += brelo::Format8("%s:  0x%08X  ", reader ? reader : "", static_cast<std::uint32_t>(state));
    if (state & kIgnore) line += "Reader be ignored.  ";
    if (state & kUnavailable) line += "Reader has been removed.  ";
    if (state & kEmpty) line += "There is NO card in the reader.  ";
    if (state & kMute) {
        line += "There is an unresponsive card in the reader.  ";
    } else if (state & kPresent) {
        line += "There is  a card in the reader.  ";
        if (!(state & (kExclusive | kInUse))) {
            line += "(ATR=";
            const DWORD n = std::min<DWORD>(atrLength, MAX_ATR_SIZE);
            for (DWORD i = 0; i < n; ++i) line += brelo::Format8(" %02X", atr[i]);
            line += ")  ";
        }
    }
    if (state & kExclusive) line += "(exclusive mode)  ";
    if (state & kInUse) line += "(shared mode)     ";
    if (line.size() >= kLineCapacity) line.resize(kLineCapacity - 1);
    return line;
}

std::string LogFileName(const brelo::LocalTime& t) { return brelo::Format8("%04d-%02d-Kordel.log", t.year, t.month); }

bool AppendToLog(const std::string& folder, const brelo::LocalTime& time, const std::string& line) {
    std::string path = LogFileName(time);
    if (!folder.empty()) path = folder + (folder.back() == '/' ? "" : "/") + path;
    int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    const std::string data = line + "\n";
    bool ok = write(fd, data.data(), data.size()) == static_cast<ssize_t>(data.size());
    return close(fd) == 0 && ok;
}

void RunMonitor(PcscApi& api, MonitorFlags& flags, const MonitorHooks& hooks) {
    SCARDCONTEXT context = 0;
    LONG rc = api.EstablishContext(SCARD_SCOPE_SYSTEM, &context);
    if (rc != SCARD_S_SUCCESS) {
        if (hooks.showError) {
            std::string text =
                brelo::Format8("SCardEstablishContext() Failed... (err=%08X)\n", static_cast<std::uint32_t>(rc));
            // The code alone does not tell a user what to do about it.
            if (rc == static_cast<LONG>(SCARD_E_NO_SERVICE))
                text += "The smart-card service (pcscd) is not running: start it and open Kordel again.\n";
            hooks.showError(text);
        }
        return;
    }
    flags.running = true;
    const auto pause = hooks.pause ? hooks.pause : DefaultPause;

    SCARD_READERSTATE states[kMaxReaders];
    std::memset(states, 0, sizeof states);
    static_assert(sizeof(SCARD_READERSTATE::rgbAtr) == MAX_ATR_SIZE);
    std::string names(kReaderBufferSize, '\0');

    while (flags.keepRunning) {
        DWORD length = kReaderBufferSize;
        std::fill(names.begin(), names.end(), '\0');
        if (api.ListReaders(context, names.data(), &length) != SCARD_S_SUCCESS) {
            // No reader attached, or the service is gone: wait a little
            // rather than asking again at once.
            ClearStates(states);
            pause(flags);
            continue;
        }
        length = std::min(length, kReaderBufferSize);
        DWORD count = 0;
        for (DWORD at = 0; at < length && names[at] != '\0' && count < kMaxReaders; ++count) {
            states[count].szReader = names.data() + at;
            states[count].dwCurrentState = states[count].dwEventState;
            at += static_cast<DWORD>(std::strlen(names.data() + at)) + 1;
        }
        if (count == 0) {
            pause(flags);
            continue;
        }
        if (api.GetStatusChange(context, kWaitMs, states, count) != SCARD_S_SUCCESS) continue;

        for (DWORD i = 0; i < count; ++i) {
            const SCARD_READERSTATE& s = states[i];
            if (!(s.dwEventState & kChanged) || (s.dwEventState & kUndetermined) ||
                s.dwEventState == s.dwCurrentState)
                continue;
            const brelo::LocalTime now = brelo::Now();
            const std::string line = StateLine(now, s.szReader, s.dwEventState, s.rgbAtr, s.cbAtr);
            if (hooks.addLine) hooks.addLine(line);
            AppendToLog(hooks.logFolder, now, line);
        }
    }
    api.ReleaseContext(context);
    flags.running = false;
}

}  // namespace kordel

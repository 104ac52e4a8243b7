// The reader monitor of Kordel: watches every PC/SC reader and reports one
// line per state change (reader attached or removed, card in or out, card
// mute, exclusive or shared use, the card's answer-to-reset), and appends
// each line to the log file of the month. Qt-free; the dialog drives it.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "pcsc/PcscApi.h"
#include "platform/Clock.h"

namespace kordel {

// The PC/SC calls the monitor makes (the shared interface, so tests can
// stand in for the service).
using PcscApi = brelo::PcscApi;
using brelo::SystemPcsc;

constexpr int kMaxReaders = 32;
constexpr DWORD kReaderBufferSize = 4096;
constexpr DWORD kWaitMs = 500;            // one wait for a state change
constexpr std::uint32_t kIdlePauseMs = 500;  // pause when no reader is there or listing failed
constexpr std::size_t kLineCapacity = 1024;  // a line holds at most 1023 bytes

// Shared by the dialog and the monitor thread.
struct MonitorFlags {
    std::atomic<bool> keepRunning{false};  // set by Start, cleared by Stop
    std::atomic<bool> running{false};      // set while the thread holds its context
};

struct MonitorHooks {
    // A new line for the list (called on the monitor thread; the receiver
    // hands it to the window thread and returns when it is shown).
    std::function<void(const std::string& line)> addLine;
    // The service could not be reached: a message for the user.
    std::function<void(const std::string& text)> showError;
    // Pause between passes when there is nothing to wait on; by default up
    // to kIdlePauseMs, ending early when keep-running is cleared.
    std::function<void(MonitorFlags& flags)> pause;
    // Folder of the log files; empty: the current folder.
    std::string logFolder;
};

// "YYYY-MM-DD hh:mm:ss  reader:  0x%08X  " and the texts of the state bits.
std::string StateLine(const brelo::LocalTime& time, const char* reader, DWORD eventState,
                      const unsigned char* atr, DWORD atrLength);
// "YYYY-MM-Kordel.log".
std::string LogFileName(const brelo::LocalTime& time);
// Appends `line` and a line feed to the month's log in `folder`; false
// when the file cannot be opened or written.
bool AppendToLog(const std::string& folder, const brelo::LocalTime& time, const std::string& line);

// The monitor thread's body: runs until flags.keepRunning is cleared.
void RunMonitor(PcscApi& api, MonitorFlags& flags, const MonitorHooks& hooks);

}  // namespace kordel

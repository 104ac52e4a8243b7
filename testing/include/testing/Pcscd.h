// A PC/SC service for tests: pcscd in the foreground with the virtual reader
// driver (two readers, "Virtual PCD 00 00" and "Virtual PCD 00 01", on two
// local ports) and virtual cards that a test inserts and removes.
//
// pcscd serves one socket per machine, so tests that use it take a lock
// file first and run one after another, also across test programs.
// Everything started is stopped by Stop() or the destructor; every wait is
// bounded.
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

#include "testing/TempDir.h"

namespace brelo::testing {

class Pcscd {
public:
    static constexpr int kReaders = 2;

    Pcscd();
    ~Pcscd();
    Pcscd(const Pcscd&) = delete;
    Pcscd& operator=(const Pcscd&) = delete;

    // Starts pcscd and waits (bounded) until both readers are listed. False
    // with Error() saying why when the service cannot start at all.
    bool Start();
    // Removes the cards, ends pcscd and releases the lock.
    void Stop();
    bool Running() const { return pcscd_ > 0; }
    const std::string& Error() const { return error_; }

    // Name of reader `slot` as PC/SC lists it.
    static std::string ReaderName(int slot);

    // Inserts a virtual card into reader `slot`: starts the card emulator,
    // which connects to the reader. False when it did not connect in time.
    bool InsertCard(int slot = 0);
    // Takes the card out again (ends the emulator); true when one was in.
    bool RemoveCard(int slot = 0);
    // Answer-to-reset of the virtual card, as the emulator reports it.
    const std::vector<std::uint8_t>& CardAtr() const { return atr_; }

    // pcscd's own output, for failure messages.
    std::string Log() const;

private:
    bool Lock();
    void Unlock();

    TempDir dir_;
    std::string error_;
    int lockFd_ = -1;
    pid_t pcscd_ = -1;
    pid_t cards_[kReaders] = {-1, -1};
    std::vector<std::uint8_t> atr_;
};

}  // namespace brelo::testing

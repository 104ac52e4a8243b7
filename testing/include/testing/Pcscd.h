// A PC/SC service for tests: pcscd in the foreground with the virtual reader
// driver (one reader of two slots on two local ports, by default named
// "Virtual PCD": "Virtual PCD 00 00" and "Virtual PCD 00 01") and
// virtual cards that a test inserts and removes.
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

// A card that answers the UID frames of the contactless readers: FF CA 00
// 00 00 with the UID and 90 00, and the DUALi reader's FD 00 00 00 01 17
// with 00, reply byte 3 = `typeByte`, byte 9 = the UID's size code
// (`sizeCode`, or 1/2/3 for 4/7/10 bytes when negative), the UID from byte
// 10 and 90 00.
struct UidCard {
    std::vector<std::uint8_t> uid;
    std::uint8_t typeByte = 0x08;
    int sizeCode = -1;
};

class Pcscd {
public:
    static constexpr int kReaders = 2;  // slots of each reader

    Pcscd();
    // A reader of the given name; pcscd lists its slots as "<name> 00 00"
    // and "<name> 00 01". (The virtual reader driver serves one reader
    // reliably, so there is one per service.)
    explicit Pcscd(std::string friendlyName);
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

    // Name of slot `slot` of the default reader as PC/SC lists it.
    static std::string ReaderName(int slot);
    // Name of slot `slot` as PC/SC lists it.
    std::string SlotName(int slot) const;
    int Slots() const { return kReaders; }

    // Inserts a virtual card into slot `slot` (0 or 1): starts the card emulator,
    // which connects to the reader. False when it did not connect in time.
    bool InsertCard(int slot = 0);
    // Inserts a card that answers the UID frames.
    bool InsertUidCard(int slot, const UidCard& card);
    // Takes the card out again (ends the emulator); true when one was in.
    bool RemoveCard(int slot = 0);
    // Answer-to-reset of the virtual card, as the emulator reports it.
    const std::vector<std::uint8_t>& CardAtr() const { return atr_; }

    // pcscd's own output, for failure messages.
    std::string Log() const;

private:
    bool Lock();
    void Unlock();
    bool Insert(int slot, const std::string& cardArgs);

    TempDir dir_;
    std::string error_;
    int lockFd_ = -1;
    pid_t pcscd_ = -1;
    std::string friendly_;
    pid_t cards_[kReaders] = {-1, -1};
    std::vector<std::uint8_t> atr_;
};

}  // namespace brelo::testing

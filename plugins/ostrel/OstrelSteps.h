// The DESFire plug-in: writes card fields into a data file of the card's
// application, reads file ranges or the UID back, in the DUALi reader's
// DESFire frames through the host's transmit callback, and logs every
// command it sends.
#pragma once
#include <cstdint>
#include <string>

#include "frame/PluginFrame.h"

namespace ostrel {

using brelo::plugin::Bytes;

enum Command : int {
    kFindCard = 1,
    kSelectApp = 2,
    kAuthenticate = 3,
    kCreateFile = 6,
    kRead = 8,
    kWrite = 9,
};

// The file, offset and byte count of a section (the low bytes of "Fileno",
// "Offset" and "Size"), the data of a write and the authentication key.
struct FrameParams {
    std::uint8_t file = 0, offset = 0, length = 0;
    Bytes data;  // WRITE: exactly `length` bytes
    std::uint8_t keyNo = 1;
    Bytes key = Bytes(16, 0);
};

// The frame of a command; empty for an unknown number.
Bytes BuildFrame(int command, const FrameParams& p);
// The command's name in the log.
const char16_t* CommandName(int command);
// The frame as the log shows it: lower-case hexadecimal pairs, with the
// authentication frame's key number and key masked.
std::u16string LoggedFrame(int command, const Bytes& frame);

// Reader replies: byte 0 the reader's status, byte 1 the card's, then the
// data, then 90 00 for a completed exchange.
bool Completed(const Bytes& reply);
bool CardAccepted(const Bytes& reply);
// The data of a READ reply: the bytes after the two status bytes (without
// the closing 90 00), at most 16, zero-filled to 16.
Bytes ReadValue(const Bytes& reply);

class Ostrel final : public brelo::plugin::WorkerPlugin {
public:
    Ostrel();
    ~Ostrel() override;

protected:
    const char16_t* DisplayName() const override { return u"Ostrel"; }
    const char16_t* Description() const override { return u"Desfire Sample"; }
    void ChooseReader(std::u16string_view readerName) override;
    std::int32_t Prepare() override;
    bool WriteSection(const std::u16string& section) override;
    bool ReadBlockSection(const std::u16string& section) override;
    void ReadUidSection(const std::u16string& section) override;

private:
    // Sends a command and keeps its reply; true when the exchange completed.
    bool Send(int command, const FrameParams& p);
    // The authentication key from the settings file; false when it is malformed.
    bool LoadKey(FrameParams& p) const;
    FrameParams SectionParams(const std::u16string& section) const;
    bool WriteFile(FrameParams p, const Bytes& field);

    bool duali_ = false;
    Bytes reply_;  // of the last command sent
    brelo::plugin::PluginLog log_{"ostrel.log"};
};

}  // namespace ostrel

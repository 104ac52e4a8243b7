// The emulated MIFARE Classic 1K chip and the reader frames that reach it.
#include <algorithm>

#include "vprinter/VirtualPrinter.h"

namespace brelo::vprinter {

namespace {
using Bytes = std::vector<std::uint8_t>;
constexpr int kBlocks = 64;
}  // namespace

// Rebuilds the whole 1K image, so whatever was written to the card before is lost. At most ten UID
// bytes go into memory, while uid keeps the full vector.
void MifareCard::Format(const std::vector<std::uint8_t>& id) {
    uid = id;
    memory.fill(0);
    // Block 0: UID, check byte (for a 4-byte UID), manufacturer data.
    std::uint8_t bcc = 0;
    // The check byte is the XOR of the UID bytes: 04 A1 B2 C3 gives D4.
    for (std::size_t i = 0; i < uid.size() && i < 10; ++i) {
        memory[i] = uid[i];
        bcc ^= uid[i];
    }
    // next is the first free byte after the UID. A 4-byte UID puts the check byte at 4, then 08 at
    // 5 and 04 at 6; a 7-byte UID has no check byte, so they land at 7 and 8. The cap of 10 keeps
    // all of this inside block 0.
    std::size_t next = std::min<std::size_t>(uid.size(), 10);
    if (uid.size() == 4) memory[next++] = bcc;
    memory[next++] = 0x08;  // SAK
    memory[next] = 0x04;    // ATQA
    for (int sector = 0; sector < 16; ++sector) {
        // The trailer is the fourth block of its sector: sector 1 has block 7, at byte 112. Bytes
        // 0-5 hold key A, 6-9 the access bytes and 10-15 key B, the layout Authenticate relies on.
        std::uint8_t* t = &memory[(sector * 4 + 3) * 16];
        std::fill(t, t + 6, 0xFF);
        t[6] = 0xFF;
        t[7] = 0x07;
        t[8] = 0x80;
        t[9] = 0x69;
        std::fill(t + 10, t + 16, 0xFF);
    }
}

void DesfireCard::Format() {
    apps.clear();
    apps[0x000001] = {};
}

// key_ keeps its bytes, but Authenticate refuses to use them until a new key load sets keyLoaded_
// again.
void ContactlessSession::Reset() {
    keyLoaded_ = false;
    authSector_ = -1;
    desfireApp_.reset();
    desfireAuth_ = false;
}

// The order of the tests matters: both UID requests are answered here for every chip, and must
// come before Mifare, which would reject them as unknown commands.
std::vector<std::uint8_t> ContactlessSession::Transmit(Card& card, const std::uint8_t* f, std::size_t n) {
    const Bytes& uid = card.uid;
    if (n >= 6 && f[0] == 0xFD && f[1] == 0x00 && f[5] == 0x17) {
        // UID: byte 3 card kind, byte 9 UID size code (1: 4, 2: 7 bytes).
        Bytes a(10, 0);
        a[3] = card.chip == ChipKind::Desfire ? 0x20 : 0x08;
        a[9] = uid.size() == 7 ? 2 : (uid.size() == 10 ? 3 : 1);
        a.insert(a.end(), uid.begin(), uid.end());
        a.insert(a.end(), {0x90, 0x00});
        return a;
    }
    if (n >= 5 && f[0] == 0xFF && f[1] == 0xCA) {
        Bytes a = uid;
        a.insert(a.end(), {0x90, 0x00});
        return a;
    }
    // The minimum of five bytes lets Desfire read f[1] and f[4] without checking again.
    if (n >= 5 && f[0] == 0xFE) return Desfire(card, f, n);
    if (card.chip == ChipKind::Mifare1K) return Mifare(card.mifare, f, n);
    // FD frames are answered with a leading reader status byte, other frames with the bare two
    // status bytes.
    return n > 0 && f[0] == 0xFD ? Bytes{0x01, 0x6D, 0x00} : Bytes{0x6D, 0x00};
}

namespace {
std::uint32_t Le24(const std::uint8_t* p) {
    return p[0] | (p[1] << 8) | (static_cast<std::uint32_t>(p[2]) << 16);
}
// Reader frame answers: byte 0 the reader's status, byte 1 the card's
// DESFire status (00 done, A0 no such application, AE not authenticated,
// BE out of the file's bounds, DE file exists, F0 no such file), then any
// data, then 90 00 for a completed exchange.
Bytes Answer(std::uint8_t status, const Bytes& data = {}) {
    Bytes a = {0x00, status};
    a.insert(a.end(), data.begin(), data.end());
    a.insert(a.end(), {0x90, 0x00});
    return a;
}
}  // namespace

std::vector<std::uint8_t> ContactlessSession::Desfire(Card& card, const std::uint8_t* f, std::size_t n) {
    if (f[1] == 0x4C) {  // find card: the UID from byte 9
        if (card.chip == ChipKind::None) return {0x01, 0x6A, 0x82};
        Bytes a(9, 0);
        a[8] = static_cast<std::uint8_t>(card.uid.size());
        a.insert(a.end(), card.uid.begin(), card.uid.end());
        a.insert(a.end(), {0x90, 0x00});
        desfireApp_.reset();
        desfireAuth_ = false;
        return a;
    }
    if (card.chip != ChipKind::Desfire || f[1] != 0x3A) return {0x01, 0x6E, 0x00};
    // Recognised from six bytes, so it has to stand before the nine-byte check below.
    if (n >= 6 && f[4] == 0x12 && f[5] == 0x01) {  // authenticate with key 1
        if (!desfireApp_) return Answer(0xAE);
        desfireAuth_ = true;
        return Answer(0x00);
    }
    if (n < 9) return {0x01, 0x67, 0x00};
    const std::uint8_t cmd = f[8];
    // This id is read high byte first, unlike the Le24 fields of the file commands.
    if (cmd == 0x5A && n >= 12) {
        // The application id as the frame spells it, 00 00 01.
        const std::uint32_t id = (static_cast<std::uint32_t>(f[9]) << 16) | (f[10] << 8) | f[11];
        // Cleared before the lookup, so authentication never carries over to another application,
        // even when the selection fails.
        desfireAuth_ = false;
        if (!card.desfire.apps.count(id)) {
            desfireApp_.reset();
            return Answer(0xA0);
        }
        desfireApp_ = id;
        return Answer(0x00);
    }
    if (!desfireApp_) return Answer(0xA0);
    auto& files = card.desfire.apps[*desfireApp_];
    if (cmd == 0xCD && n >= 16) {
        if (!desfireAuth_) return Answer(0xAE);
        const std::uint8_t file = f[9];
        if (files.count(file)) return Answer(0xDE);
        files[file].assign(Le24(f + 13), 0);
        return Answer(0x00);
    }
    // Read and write share one header: file number at 9, offset at 10-12, length at 13-15. Data to
    // write starts at 16.
    if ((cmd == 0xBD || cmd == 0x3D) && n >= 16) {
        const auto it = files.find(f[9]);
        if (it == files.end()) return Answer(0xF0);
        const std::uint32_t offset = Le24(f + 10), length = Le24(f + 13);
        // Testing the offset first keeps the subtraction from wrapping below zero. In a 32-byte
        // file, offset 16 with length 16 passes and length 17 is answered with BE.
        if (offset > it->second.size() || length > it->second.size() - offset) return Answer(0xBE);
        if (cmd == 0xBD) return Answer(0x00, Bytes(it->second.begin() + offset, it->second.begin() + offset + length));
        if (n < 16 + static_cast<std::size_t>(length)) return {0x01, 0x67, 0x00};
        std::copy(f + 16, f + 16 + length, it->second.begin() + offset);
        return Answer(0x00);
    }
    return Answer(0x1C);  // command not known to the card
}

// Clears the sector first, so a failed attempt also ends earlier access. Block 9 lies in sector 2,
// whose trailer is block 11 at byte 176; key B is compared from byte 186.
bool ContactlessSession::Authenticate(MifareCard& card, int block, bool keyB) {
    authSector_ = -1;
    if (!keyLoaded_ || block < 0 || block >= kBlocks) return false;
    const std::uint8_t* trailer = &card.memory[((block / 4) * 4 + 3) * 16];
    if (!std::equal(key_.begin(), key_.end(), trailer + (keyB ? 10 : 0))) return false;
    authSector_ = block / 4;
    return true;
}

std::vector<std::uint8_t> ContactlessSession::Mifare(MifareCard& card, const std::uint8_t* f, std::size_t n) {
    // Neither helper checks its block number; callers must first pass Authenticate or the
    // authorised test, which both limit it to 0-63.
    auto blockData = [&](int block) {
        return Bytes(card.memory.begin() + block * 16, card.memory.begin() + block * 16 + 16);
    };
    auto writeBlock = [&](int block, const std::uint8_t* data) {
        std::copy(data, data + 16, card.memory.begin() + block * 16);
    };

    if (n >= 5 && f[0] == 0xFD) {
        const std::uint8_t cmd = f[1];
        if (cmd == 0x2F && n >= 11 && f[4] == 6) {
            std::copy(f + 5, f + 11, key_.begin());
            keyLoaded_ = true;
            return {0x00, 0x90, 0x00};
        }
        const bool keyB = f[2] == 0x04;
        // FD reads and writes authenticate within the same frame, so they need only a loaded key.
        // The sector they open also stays open for FF frames.
        if (cmd == 0x35 && n >= 6) {
            const int block = f[5];
            if (!Authenticate(card, block, keyB)) return {0x01, 0x63, 0x00};
            Bytes a = {0x00};
            const Bytes d = blockData(block);
            a.insert(a.end(), d.begin(), d.end());
            a.insert(a.end(), {0x90, 0x00});
            return a;
        }
        // The length 0x11 counts the block number and 16 data bytes, hence 5 + 17 = 22 bytes in
        // all.
        if (cmd == 0x37 && n >= 22 && f[4] == 0x11) {
            const int block = f[5];
            if (block == 0) return {0x01, 0x69, 0x86};
            if (!Authenticate(card, block, keyB)) return {0x01, 0x63, 0x00};
            writeBlock(block, f + 6);
            return {0x00, 0x90, 0x00};
        }
        return {0x01, 0x6D, 0x00};
    }

    if (n >= 5 && f[0] == 0xFF) {
        const std::uint8_t ins = f[1];
        if (ins == 0x82 && n >= 11 && f[4] == 6) {
            std::copy(f + 5, f + 11, key_.begin());
            keyLoaded_ = true;
            return {0x90, 0x00};
        }
        if (ins == 0x88 && n >= 6) {
            return Authenticate(card, f[3], f[4] == 0x61) ? Bytes{0x90, 0x00} : Bytes{0x63, 0x00};
        }
        const int block = f[3];
        // One authentication covers the four blocks of a sector, so block 8 also opens 9 to 11. An
        // authSector_ of -1 matches no block.
        const bool authorised = block < kBlocks && authSector_ == block / 4;
        if (ins == 0xB0) {
            if (!authorised) return {0x69, 0x82};
            Bytes a = blockData(block);
            a.insert(a.end(), {0x90, 0x00});
            return a;
        }
        if (ins == 0xD6 && n >= 21 && f[4] == 0x10) {
            if (block == 0) return {0x69, 0x86};
            if (!authorised) return {0x69, 0x82};
            // Writing a trailer replaces the sector's keys: the next Authenticate compares with
            // the new ones, while the current access continues.
            writeBlock(block, f + 5);
            return {0x90, 0x00};
        }
        return {0x6D, 0x00};
    }
    return {0x6E, 0x00};
}

}  // namespace brelo::vprinter

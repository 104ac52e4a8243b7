// The emulated MIFARE Classic 1K chip and the reader frames that reach it.
#include <algorithm>

#include "vprinter/VirtualPrinter.h"

namespace brelo::vprinter {

namespace {
using Bytes = std::vector<std::uint8_t>;
constexpr int kBlocks = 64;
}  // namespace

void MifareCard::Format(const std::vector<std::uint8_t>& id) {
    uid = id;
    memory.fill(0);
    // Block 0: UID, check byte (for a 4-byte UID), manufacturer data.
    std::uint8_t bcc = 0;
    for (std::size_t i = 0; i < uid.size() && i < 10; ++i) {
        memory[i] = uid[i];
        bcc ^= uid[i];
    }
    std::size_t next = std::min<std::size_t>(uid.size(), 10);
    if (uid.size() == 4) memory[next++] = bcc;
    memory[next++] = 0x08;  // SAK
    memory[next] = 0x04;    // ATQA
    for (int sector = 0; sector < 16; ++sector) {
        std::uint8_t* t = &memory[(sector * 4 + 3) * 16];
        std::fill(t, t + 6, 0xFF);
        t[6] = 0xFF;
        t[7] = 0x07;
        t[8] = 0x80;
        t[9] = 0x69;
        std::fill(t + 10, t + 16, 0xFF);
    }
}

void ContactlessSession::Reset() {
    keyLoaded_ = false;
    authSector_ = -1;
}

bool ContactlessSession::Authenticate(MifareCard& card, int block, bool keyB) {
    authSector_ = -1;
    if (!keyLoaded_ || block < 0 || block >= kBlocks) return false;
    const std::uint8_t* trailer = &card.memory[((block / 4) * 4 + 3) * 16];
    if (!std::equal(key_.begin(), key_.end(), trailer + (keyB ? 10 : 0))) return false;
    authSector_ = block / 4;
    authKeyB_ = keyB;
    return true;
}

std::vector<std::uint8_t> ContactlessSession::Transmit(MifareCard& card, const std::uint8_t* f, std::size_t n) {
    auto blockData = [&](int block) {
        return Bytes(card.memory.begin() + block * 16, card.memory.begin() + block * 16 + 16);
    };
    auto writeBlock = [&](int block, const std::uint8_t* data) {
        std::copy(data, data + 16, card.memory.begin() + block * 16);
    };

    if (n >= 5 && f[0] == 0xFD) {
        const std::uint8_t cmd = f[1];
        if (cmd == 0x00 && n >= 6 && f[5] == 0x17) {
            // UID: byte 3 card kind, byte 9 UID size code (1: 4, 2: 7 bytes).
            Bytes a(10, 0);
            a[3] = 0x08;
            a[9] = card.uid.size() == 7 ? 2 : (card.uid.size() == 10 ? 3 : 1);
            a.insert(a.end(), card.uid.begin(), card.uid.end());
            a.insert(a.end(), {0x90, 0x00});
            return a;
        }
        if (cmd == 0x2F && n >= 11 && f[4] == 6) {
            std::copy(f + 5, f + 11, key_.begin());
            keyLoaded_ = true;
            return {0x00, 0x90, 0x00};
        }
        const bool keyB = f[2] == 0x04;
        if (cmd == 0x35 && n >= 6) {
            const int block = f[5];
            if (!Authenticate(card, block, keyB)) return {0x01, 0x63, 0x00};
            Bytes a = {0x00};
            const Bytes d = blockData(block);
            a.insert(a.end(), d.begin(), d.end());
            a.insert(a.end(), {0x90, 0x00});
            return a;
        }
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
        if (ins == 0xCA) {
            Bytes a = card.uid;
            a.insert(a.end(), {0x90, 0x00});
            return a;
        }
        if (ins == 0x82 && n >= 11 && f[4] == 6) {
            std::copy(f + 5, f + 11, key_.begin());
            keyLoaded_ = true;
            return {0x90, 0x00};
        }
        if (ins == 0x88 && n >= 6) {
            return Authenticate(card, f[3], f[4] == 0x61) ? Bytes{0x90, 0x00} : Bytes{0x63, 0x00};
        }
        const int block = f[3];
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
            writeBlock(block, f + 5);
            return {0x90, 0x00};
        }
        return {0x6D, 0x00};
    }
    return {0x6E, 0x00};
}

}  // namespace brelo::vprinter

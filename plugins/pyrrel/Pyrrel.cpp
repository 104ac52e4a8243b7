// The 125 kHz card writer: the card stock's settings read from Pyrrel.ini,
// the reader opened and checked, and the write and verify of a card number
// in each of the five formats.
#include "pyrrel/Pyrrel.h"

#include <cstring>

#include "frame/PluginFrame.h"
#include "platform/Clock.h"
#include "platform/Text.h"
#include "ts_lf_sdk/TsLfSdk.h"

#define PYRREL_API extern "C" __attribute__((visibility("default")))

namespace pyrrel {
namespace {

constexpr int kTagType = 9;
constexpr int kBaud = 19200;
constexpr int kOpenTimeout = 1000;
constexpr int kAnswerMode = 2;
constexpr std::uint8_t kFilter = 0x4B;
// A serial reader that does not open is tried this often, with this pause.
constexpr int kSerialAttempts = 5;
constexpr std::uint32_t kSerialPauseMs = 200;

struct Settings {
    std::uint8_t password[4];
    std::uint8_t configWord[4];
};

bool Hex4(const std::u16string& text, std::uint8_t out[4]) {
    if (text.size() != 8) return false;
    for (std::size_t i = 0; i < 8; ++i) {
        const char16_t c = text[i];
        int v;
        if (c >= u'0' && c <= u'9') v = c - u'0';
        else if (c >= u'A' && c <= u'F') v = c - u'A' + 10;
        else if (c >= u'a' && c <= u'f') v = c - u'a' + 10;
        else return false;
        if (i % 2 == 0) out[i / 2] = static_cast<std::uint8_t>(v << 4);
        else out[i / 2] = static_cast<std::uint8_t>(out[i / 2] | v);
    }
    return true;
}

// The card stock's password and configuration word from Pyrrel.ini.
bool LoadSettings(Settings& s) {
    const std::string path = brelo::plugin::LibraryFolder() + "Pyrrel.ini";
    return Hex4(brelo::U16Trim(brelo::plugin::Setting(path, u"Tag", u"Password")), s.password) &&
           Hex4(brelo::U16Trim(brelo::plugin::Setting(path, u"Tag", u"ConfigWord")), s.configWord);
}

bool CheckReaderVersion(const char v[4]) {
    if (v[0] >= '2' && v[1] >= '4') return v[2] >= '2';
    return (static_cast<unsigned char>(v[2]) & 1) != 0;
}

// Opens the reader; a handle above 0, or -1.
int OpenLfReader() {
    char names[256] = {};
    char version[4] = {};
    char text[32] = {};
    int h = -1;
    if (TSLF_GetUSBDeviceNames(names, 255) != 0) {
        h = TSLF_Open(names, kBaud, 0, kOpenTimeout);
        if (h <= 0) return -1;
        if (TSLF_GetDeviceVersion(h, version, 4, text, 32) == -1) {
            TSLF_GetLastError(h);
            TSLF_Close(h);
            return -1;
        }
    } else if (TSLF_GetCOMDeviceNames(names, 255) != 0) {
        bool opened = false;
        for (int attempt = 0; attempt < kSerialAttempts && !opened; ++attempt) {
            if (attempt > 0) brelo::Sleep(kSerialPauseMs);
            h = TSLF_Open(names, kBaud, 0, kOpenTimeout);
            if (h <= 0) continue;
            if (TSLF_GetDeviceVersion(h, version, 4, text, 32) == -1) {
                TSLF_GetLastError(h);
                TSLF_Close(h);
                continue;
            }
            opened = true;
        }
        if (!opened) return -1;
    } else {
        return -1;
    }
    if (!CheckReaderVersion(version)) {
        TSLF_GetLastError(h);
        TSLF_Close(h);
        return -1;
    }
    TSLF_SetFilter(h, kTagType, &kFilter, 1);
    return h;
}

struct Format {
    unsigned maxFacility;
    unsigned maxCard;
    int (*write)(int, int, int, int, int);
    int (*read)(int, int*, int*);
};

// The steps after the range checks. `write` writes the number, `verify`
// reads it back and compares.
template <typename WriteFn, typename VerifyFn>
std::int32_t Encode(WriteFn write, VerifyFn verify) {
    Settings settings;
    if (!LoadSettings(settings)) return PYRREL_NO_READER;
    const int h = OpenLfReader();
    if (h <= 0) return PYRREL_NO_READER;
    std::int32_t result = PYRREL_OK;
    TSLF_SetAnswerMode(h, kAnswerMode);
    std::uint8_t block6[4] = {};
    std::uint8_t block0[4] = {};
    if (TSLF_Login(h, kTagType, settings.password, 4) > 0) {
        result = PYRREL_LOGIN_REFUSED;
    } else if (TSLF_Read(h, kTagType, 6, block6, 4), (block6[0] ^ block6[1]) != 0xFF || (block6[2] ^ block6[3]) != 0xFF) {
        result = PYRREL_BAD_BLOCK6;
    } else if (TSLF_Read(h, kTagType, 0, block0, 4), std::memcmp(block0, settings.configWord, 4) != 0) {
        result = PYRREL_BAD_CONFIG;
    } else {
        write(h);
        TSLF_Write(h, kTagType, 0, block0, 4, 0);
        if (!verify(h)) result = PYRREL_READBACK_DIFFERS;
    }
    TSLF_Close(h);
    return result;
}

std::int32_t WriteFormat(const Format& f, std::int32_t facility, std::int32_t card) {
    if (static_cast<unsigned>(facility) > f.maxFacility) return PYRREL_BAD_FACILITY;
    if (static_cast<unsigned>(card) < 1 || static_cast<unsigned>(card) > f.maxCard) return PYRREL_BAD_CARD;
    return Encode([&](int h) { f.write(h, kTagType, facility, card, 0); },
                  [&](int h) {
                      int gotFacility = -1, gotCard = -1;
                      f.read(h, &gotFacility, &gotCard);
                      return gotFacility == facility && gotCard == card;
                  });
}

const Format k26{255, 65535, TSLF_Write_FSK26Bit, TSLF_Read_FSK26Bit};
const Format k34{65535, 65535, TSLF_Write_FSK34Bit, TSLF_Read_FSK34Bit};
const Format k35{4095, 1048575, TSLF_Write_FSK35Bit, TSLF_Read_FSK35Bit};
const Format k37{65535, 524287, TSLF_Write_FSK37Bit, TSLF_Read_FSK37Bit};

}  // namespace
}  // namespace pyrrel

PYRREL_API std::int32_t Write_HID26Bit(std::int32_t facility, std::int32_t card) {
    return pyrrel::WriteFormat(pyrrel::k26, facility, card);
}
PYRREL_API std::int32_t Write_HID34Bit(std::int32_t facility, std::int32_t card) {
    return pyrrel::WriteFormat(pyrrel::k34, facility, card);
}
PYRREL_API std::int32_t Write_HID35Bit(std::int32_t facility, std::int32_t card) {
    return pyrrel::WriteFormat(pyrrel::k35, facility, card);
}
PYRREL_API std::int32_t Write_HID37Bit(std::int32_t facility, std::int32_t card) {
    return pyrrel::WriteFormat(pyrrel::k37, facility, card);
}
PYRREL_API std::int32_t Write_HID36Bit(std::int32_t facility, std::int32_t issue, std::int32_t card) {
    if (static_cast<unsigned>(facility) > 255) return PYRREL_BAD_FACILITY;
    if (static_cast<unsigned>(issue) > 1023) return PYRREL_BAD_ISSUE;
    if (static_cast<unsigned>(card) < 1 || static_cast<unsigned>(card) > 65535) return PYRREL_BAD_CARD;
    return pyrrel::Encode([&](int h) { TSLF_Write_FSK36Bit(h, pyrrel::kTagType, facility, card, issue, 0); },
                          [&](int h) {
                              int f = -1, c = -1, i = -1;
                              TSLF_Read_FSK36Bit(h, &f, &c, &i);
                              return f == facility && c == card && i == issue;
                          });
}

// The 125 kHz reader library over a simulated reader: its configuration
// read from ts_lf_sdk.ini, the device lists, open and close, login, block
// read and write, the card-number formats and the log tests read.
#include "ts_lf_sdk/TsLfSdk.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>
#include <string>

#include "platform/Paths.h"
#include "platform/Profile.h"
#include "platform/Text.h"

#define TSLF_API __attribute__((visibility("default")))

namespace {

enum class Kind { None, Usb, Serial };

struct Sim {
    bool loaded = false;
    Kind kind = Kind::Usb;
    std::string name = "LF-USB-1";
    std::string version = "242";
    int openFailures = 0, versionFailures = 0;
    bool present = true;
    std::uint8_t password[4] = {};
    std::uint8_t block0[4] = {};
    std::uint8_t block6[4] = {0x00, 0xFF, 0x00, 0xFF};
    int format = 0, facility = 0, card = 0, issue = 0;
    bool refuseLogin = false, writeNotTaken = false, issueNotTaken = false;

    int nextHandle = 1;
    std::set<int> open;       // open handles
    std::set<int> loggedIn;   // handles whose login the tag accepted
    std::string log, logCopy;
};

std::mutex g_mutex;
Sim g_sim;

std::string Ini() { return brelo::JoinPath(brelo::BreloRoot(), "ts_lf_sdk.ini"); }

std::string Value(const char16_t* section, const char16_t* key, const char16_t* def) {
    return brelo::U16ToUtf8(brelo::GetPrivateProfileString(section, key, def, Ini()));
}
int Int(const char16_t* section, const char16_t* key, int def) {
    return brelo::GetPrivateProfileInt(section, key, def, Ini());
}
int Digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return 0;
}
void Hex4(const std::string& text, std::uint8_t out[4]) {
    for (std::size_t i = 0; i < 4 && 2 * i + 1 < text.size(); ++i)
        out[i] = static_cast<std::uint8_t>(Digit(text[2 * i]) << 4 | Digit(text[2 * i + 1]));
}
std::string Hex(const std::uint8_t* p, int n) {
    std::string s;
    char b[3];
    for (int i = 0; i < n; ++i) {
        std::snprintf(b, sizeof b, "%02X", p[i]);
        s += b;
    }
    return s;
}

// Caller holds g_mutex.
Sim& Load() {
    if (g_sim.loaded) return g_sim;
    Sim s;
    s.loaded = true;
    const std::string kind = Value(u"Reader", u"Kind", u"USB");
    s.kind = kind == "Serial" ? Kind::Serial : kind == "None" ? Kind::None : Kind::Usb;
    s.name = Value(u"Reader", u"Name", s.kind == Kind::Serial ? u"LF-COM-1" : u"LF-USB-1");
    s.version = Value(u"Reader", u"Version", u"242");
    s.openFailures = Int(u"Reader", u"OpenFailures", 0);
    s.versionFailures = Int(u"Reader", u"VersionFailures", 0);
    s.present = Int(u"Tag", u"Present", 1) != 0;
    Hex4(Value(u"Tag", u"Password", u"00000000"), s.password);
    Hex4(Value(u"Tag", u"Block0", u"00000000"), s.block0);
    Hex4(Value(u"Tag", u"Block6", u"00FF00FF"), s.block6);
    s.format = Int(u"Tag", u"Format", 0);
    s.facility = Int(u"Tag", u"Facility", 0);
    s.card = Int(u"Tag", u"Card", 0);
    s.issue = Int(u"Tag", u"Issue", 0);
    s.refuseLogin = Int(u"Faults", u"RefuseLogin", 0) != 0;
    s.writeNotTaken = Int(u"Faults", u"WriteNotTaken", 0) != 0;
    s.issueNotTaken = Int(u"Faults", u"IssueNotTaken", 0) != 0;
    g_sim = s;
    return g_sim;
}

void Log(Sim& s, const std::string& line) { s.log += line + "\n"; }

int DeviceNames(Kind kind, const char* what, char* names, int room) {
    std::lock_guard<std::mutex> lock(g_mutex);
    Sim& s = Load();
    Log(s, std::string(what) + " " + std::to_string(room));
    if (s.kind != kind || names == nullptr || room <= 0) return 0;
    std::snprintf(names, static_cast<std::size_t>(room), "%s", s.name.c_str());
    return 1;
}

// The number writes; caller holds g_mutex.
int WriteNumber(int handle, int tagType, int bits, int facility, int card, int issue, int lock) {
    Sim& s = Load();
    Log(s, "Write_FSK" + std::to_string(bits) + "Bit " + std::to_string(handle) + " " + std::to_string(tagType) + " " +
               std::to_string(facility) + " " + std::to_string(card) + (bits == 36 ? " " + std::to_string(issue) : "") +
               " " + std::to_string(lock));
    if (!s.open.count(handle) || !s.present || !s.loggedIn.count(handle)) return -1;
    if (s.writeNotTaken) return 0;
    s.format = bits;
    s.facility = facility;
    s.card = card;
    if (bits == 36 && !s.issueNotTaken) s.issue = issue;
    return 0;
}

int ReadNumber(int handle, int bits, int* facility, int* card, int* issue) {
    std::lock_guard<std::mutex> lock(g_mutex);
    Sim& s = Load();
    Log(s, "Read_FSK" + std::to_string(bits) + "Bit " + std::to_string(handle));
    if (!s.open.count(handle) || !s.present || s.format != bits) return -1;
    if (facility) *facility = s.facility;
    if (card) *card = s.card;
    if (issue) *issue = s.issue;
    return 0;
}

}  // namespace

extern "C" {

TSLF_API int TSLF_GetUSBDeviceNames(char* names, int room) { return DeviceNames(Kind::Usb, "GetUSBDeviceNames", names, room); }
TSLF_API int TSLF_GetCOMDeviceNames(char* names, int room) { return DeviceNames(Kind::Serial, "GetCOMDeviceNames", names, room); }

TSLF_API int TSLF_Open(const char* name, int baud, int flags, int timeout) {
    std::lock_guard<std::mutex> lock(g_mutex);
    Sim& s = Load();
    int handle = -1;
    if (s.kind != Kind::None && name != nullptr && s.name == name) {
        if (s.openFailures > 0) --s.openFailures;
        else handle = s.nextHandle++;
    }
    if (handle > 0) s.open.insert(handle);
    Log(s, "Open " + std::string(name ? name : "") + " " + std::to_string(baud) + " " + std::to_string(flags) + " " +
               std::to_string(timeout) + " -> " + std::to_string(handle));
    return handle;
}

TSLF_API int TSLF_Close(int handle) {
    std::lock_guard<std::mutex> lock(g_mutex);
    Sim& s = Load();
    const bool known = s.open.erase(handle) != 0;
    s.loggedIn.erase(handle);
    Log(s, "Close " + std::to_string(handle) + (known ? "" : " UNKNOWN"));
    return known ? 0 : -1;
}

TSLF_API int TSLF_GetDeviceVersion(int handle, char* version, int versionRoom, char* text, int textRoom) {
    std::lock_guard<std::mutex> lock(g_mutex);
    Sim& s = Load();
    Log(s, "GetDeviceVersion " + std::to_string(handle) + " " + std::to_string(versionRoom) + " " +
               std::to_string(textRoom));
    if (!s.open.count(handle)) return -1;
    if (s.versionFailures > 0) {
        --s.versionFailures;
        return -1;
    }
    if (version && versionRoom > 0) {
        std::memset(version, 0, static_cast<std::size_t>(versionRoom));
        std::memcpy(version, s.version.data(), std::min<std::size_t>(s.version.size(), static_cast<std::size_t>(versionRoom)));
    }
    if (text && textRoom > 0) std::snprintf(text, static_cast<std::size_t>(textRoom), "LF reader %s", s.version.c_str());
    return 0;
}

TSLF_API int TSLF_GetLastError(int handle) {
    std::lock_guard<std::mutex> lock(g_mutex);
    Log(Load(), "GetLastError " + std::to_string(handle));
    return 0;
}

TSLF_API int TSLF_SetFilter(int handle, int tagType, const std::uint8_t* filter, int length) {
    std::lock_guard<std::mutex> lock(g_mutex);
    Sim& s = Load();
    Log(s, "SetFilter " + std::to_string(handle) + " " + std::to_string(tagType) + " " +
               (filter && length > 0 ? Hex(filter, length) : std::string()) + " " + std::to_string(length));
    return s.open.count(handle) ? 0 : -1;
}

TSLF_API int TSLF_SetAnswerMode(int handle, int mode) {
    std::lock_guard<std::mutex> lock(g_mutex);
    Sim& s = Load();
    Log(s, "SetAnswerMode " + std::to_string(handle) + " " + std::to_string(mode));
    return s.open.count(handle) ? 0 : -1;
}

TSLF_API int TSLF_Login(int handle, int tagType, const std::uint8_t* password, int length) {
    std::lock_guard<std::mutex> lock(g_mutex);
    Sim& s = Load();
    // The password itself stays out of the log.
    Log(s, "Login " + std::to_string(handle) + " " + std::to_string(tagType) + " " + std::to_string(length));
    if (!s.open.count(handle) || !s.present) return -1;
    if (s.refuseLogin || password == nullptr || length != 4 || std::memcmp(password, s.password, 4) != 0) return 1;
    s.loggedIn.insert(handle);
    return 0;
}

TSLF_API int TSLF_Read(int handle, int tagType, int block, std::uint8_t* buffer, int length) {
    std::lock_guard<std::mutex> lock(g_mutex);
    Sim& s = Load();
    Log(s, "Read " + std::to_string(handle) + " " + std::to_string(tagType) + " " + std::to_string(block) + " " +
               std::to_string(length));
    if (!s.open.count(handle) || !s.present || buffer == nullptr || length < 4) return -1;
    if (block == 0) std::memcpy(buffer, s.block0, 4);
    else if (block == 6) std::memcpy(buffer, s.block6, 4);
    else std::memset(buffer, 0, 4);
    return 0;
}

TSLF_API int TSLF_Write(int handle, int tagType, int block, const std::uint8_t* buffer, int length, int lockBlock) {
    std::lock_guard<std::mutex> lock(g_mutex);
    Sim& s = Load();
    Log(s, "Write " + std::to_string(handle) + " " + std::to_string(tagType) + " " + std::to_string(block) + " " +
               (buffer && length > 0 ? Hex(buffer, length) : std::string()) + " " + std::to_string(lockBlock));
    if (!s.open.count(handle) || !s.present || !s.loggedIn.count(handle) || buffer == nullptr || length != 4) return -1;
    if (block == 0) std::memcpy(s.block0, buffer, 4);
    else if (block == 6) std::memcpy(s.block6, buffer, 4);
    return 0;
}

#define TSLF_WRITE(bits)                                                                                   \
    TSLF_API int TSLF_Write_FSK##bits##Bit(int handle, int tagType, int facility, int card, int lockBlock) { \
        std::lock_guard<std::mutex> lock(g_mutex);                                                         \
        return WriteNumber(handle, tagType, bits, facility, card, 0, lockBlock);                           \
    }                                                                                                      \
    TSLF_API int TSLF_Read_FSK##bits##Bit(int handle, int* facility, int* card) {                          \
        return ReadNumber(handle, bits, facility, card, nullptr);                                          \
    }
TSLF_WRITE(26)
TSLF_WRITE(34)
TSLF_WRITE(35)
TSLF_WRITE(37)
#undef TSLF_WRITE

TSLF_API int TSLF_Write_FSK36Bit(int handle, int tagType, int facility, int card, int issue, int lockBlock) {
    std::lock_guard<std::mutex> lock(g_mutex);
    return WriteNumber(handle, tagType, 36, facility, card, issue, lockBlock);
}
TSLF_API int TSLF_Read_FSK36Bit(int handle, int* facility, int* card, int* issue) {
    return ReadNumber(handle, 36, facility, card, issue);
}

TSLF_API void TSLF_SimReload() {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_sim = Sim();
    Load();
}

TSLF_API const char* TSLF_SimLog() {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_sim.logCopy = g_sim.log;
    return g_sim.logCopy.c_str();
}

TSLF_API void TSLF_SimTag(TSLF_SIM_TAG* tag) {
    std::lock_guard<std::mutex> lock(g_mutex);
    Sim& s = Load();
    if (tag == nullptr) return;
    tag->format = s.format;
    tag->facility = s.facility;
    tag->card = s.card;
    tag->issue = s.issue;
    std::memcpy(tag->block0, s.block0, 4);
    std::memcpy(tag->block6, s.block6, 4);
    tag->openHandles = static_cast<int>(s.open.size());
}

}  // extern "C"

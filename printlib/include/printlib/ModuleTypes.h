// Module addressing of the family's printers and the forms every service
// program shares: a printer is a chain of modules behind one device handle of
// BreloCommP; each module has a one-byte address, a state byte and a 64-bit
// status word, and takes raw command buffers addressed to it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace brelo::modules {

// Module address (`ModuleType`): high nibble the kind, low nibble the index of
// the module within its kind (0 for the first).
using ModuleType = std::uint8_t;

enum ModuleKind : std::uint8_t {
    kKindInputHopper = 0x1,
    kKindMultiInputHopper = 0x2,
    kKindEncoder = 0x3,
    kKindPrinter = 0x4,
    kKindLaminator = 0x5,
    kKindFlipper = 0x6,
    kKindOutputHopper = 0x7,
    kKindMultiOutputHopper = 0x8,
    kKindInternalEncoder = 0x9,
};

constexpr ModuleType kNoModule = 0x00;      // empty entry of a module table
constexpr ModuleType kPathEnd = 0xFF;       // card moves: left end (source) / right end (destination)
constexpr ModuleType kPrinterUnit = 0x40;   // the printer unit itself; 0x41-0x4F are its sub-units
constexpr ModuleType kLaserUnit = 0x62;     // a flipper address that is the laser unit
constexpr ModuleType kInternalEncoder = 0x90;

// Product ids of the BRELO-P line (the line the service programs test):
// a block of 16 consecutive ids from a base that is a setting of each
// program ([CONFIG] BaseProductId= of its settings file), this one when unset.
constexpr std::int32_t kBreloPBaseProductId = 0x1200;
constexpr int kProductIdBlock = 16;
constexpr bool InProductBlock(std::int32_t productId, std::int32_t base)
{
    return productId >= base && productId < base + kProductIdBlock;
}

// [CONFIG] BaseProductId of a settings file (decimal or 0x hex); a missing
// file, key or unreadable value gives kBreloPBaseProductId.
std::int32_t ReadBaseProductId(const std::string& iniPath);

constexpr std::uint8_t Kind(ModuleType m) { return static_cast<std::uint8_t>(m >> 4); }
constexpr std::uint8_t Index(ModuleType m) { return static_cast<std::uint8_t>(m & 0x0F); }
constexpr ModuleType Address(std::uint8_t kind, std::uint8_t index)
{
    return static_cast<ModuleType>(((kind & 0x0F) << 4) | (index & 0x0F));
}
constexpr bool IsPrinterSubUnit(ModuleType m) { return Kind(m) == kKindPrinter && m != kPrinterUnit; }

// Module state byte (BreloP_GetModuleState); bits 6 and 7 carry nothing.
enum ModuleState : std::uint8_t {
    kStateActionFail = 0x01,
    kStateActionRunning = 0x02,   // the running flag the relays' waits watch
    kStateDetectCard = 0x04,
    kStateInitializing = 0x08,
    kStateCommandRunning = 0x10,
    kStateCommandFail = 0x20,
};

// Status word (`ModuleStatusWord`): BreloP_GetStatus writes eight bytes,
// little-endian; bit n is bit n of that integer.
using ModuleStatusWord = std::uint64_t;

inline ModuleStatusWord StatusWordFromBytes(const std::uint8_t* bytes, std::size_t count)
{
    ModuleStatusWord w = 0;
    for (std::size_t i = 0; i < count && i < 8; ++i)
        w |= static_cast<ModuleStatusWord>(bytes[i]) << (8 * i);
    return w;
}

// Multi-input hopper: bits 4-9 report hoppers 1 to 6 connected.
constexpr bool HopperConnected(ModuleStatusWord w, int hopper /*1..6*/)
{
    return hopper >= 1 && hopper <= 6 && ((w >> (3 + hopper)) & 1u) != 0;
}

// Printer monitoring buffer (BreloP_ExGetMonitorings): at most 128 bytes of
// little-endian 32-bit words.
constexpr std::size_t kMonitoringSize = 128;

inline std::uint32_t MonitoringWord(const std::uint8_t* buf, std::size_t length, std::size_t index)
{
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        std::size_t at = index * 4 + i;
        if (at < length)
            v |= static_cast<std::uint32_t>(buf[at]) << (8 * i);
    }
    return v;
}

// Raw command buffer (`ModuleCommand`): 1 to 128 bytes for BreloP_ExCmdSend.
constexpr std::size_t kCommandMax = 128;
constexpr std::uint8_t kClassExtension = 0x60;   // command for an extension module
constexpr std::uint8_t kClassPrinter = 0x40;     // command for the printer unit

struct ModuleCommand {
    std::array<std::uint8_t, kCommandMax> bytes{};
    int length = 0;

    const std::uint8_t* data() const { return bytes.data(); }
    std::uint8_t* data() { return bytes.data(); }

    // Class 0x60: [0x60, code, target, id lo, id hi, sub] (6 bytes), and with
    // both 32-bit parameters appended, 14 bytes. The preemption id is left 0
    // for the relay to fill in.
    static ModuleCommand Extension(std::uint8_t code, ModuleType target, std::uint8_t sub)
    {
        ModuleCommand c;
        c.bytes[0] = kClassExtension;
        c.bytes[1] = code;
        c.bytes[2] = target;
        c.bytes[5] = sub;
        c.length = 6;
        return c;
    }
    static ModuleCommand Extension(std::uint8_t code, ModuleType target, std::uint8_t sub,
                                   std::int32_t p1, std::int32_t p2)
    {
        ModuleCommand c = Extension(code, target, sub);
        c.PutInt32(6, p1);
        c.PutInt32(10, p2);
        c.length = 14;
        return c;
    }
    // Class 0x40: [0x40, code, first argument] then n 32-bit arguments.
    static ModuleCommand Printer(std::uint8_t code, std::uint8_t arg)
    {
        ModuleCommand c;
        c.bytes[0] = kClassPrinter;
        c.bytes[1] = code;
        c.bytes[2] = arg;
        c.length = 3;
        return c;
    }
    void AppendInt32(std::int32_t v)
    {
        if (length + 4 <= static_cast<int>(kCommandMax)) {
            PutInt32(static_cast<std::size_t>(length), v);
            length += 4;
        }
    }
    void SetPreemptionId(std::uint16_t id)
    {
        bytes[3] = static_cast<std::uint8_t>(id & 0xFF);
        bytes[4] = static_cast<std::uint8_t>(id >> 8);
    }
    void PutInt32(std::size_t at, std::int32_t v)
    {
        auto u = static_cast<std::uint32_t>(v);
        for (std::size_t i = 0; i < 4 && at + i < kCommandMax; ++i)
            bytes[at + i] = static_cast<std::uint8_t>(u >> (8 * i));
    }
    std::int32_t GetInt32(std::size_t at) const
    {
        std::uint32_t u = 0;
        for (std::size_t i = 0; i < 4 && at + i < kCommandMax; ++i)
            u |= static_cast<std::uint32_t>(bytes[at + i]) << (8 * i);
        return static_cast<std::int32_t>(u);
    }
};

// Descriptor handed with every relayed raw command (the sender owns it).
struct PanelCommandDesc {
    std::int32_t length = 0;           // command bytes to send, 1 to 128
    bool wait = false;                 // wait on the module after a successful send
    bool waitVariant = false;          // extension: true idle, false running; printer toggles: current state
    std::int32_t delayBeforeWait = 0;  // ms between the send and the wait
    std::int32_t delayAfter = 0;       // ms after a successful command
    bool suspendPanels = false;        // disable every panel's controls around the command
};

// Printer unit toggle family [40 70 n]: the bit of monitoring word 1 that
// argument n switches, or -1 for an argument without one. Arguments 2 and
// 4 both watch bit 2.
constexpr std::uint8_t kCodeToggle = 0x70;
constexpr std::uint8_t kToggleLedColour = 0x0E;  // [40 70 0E]: sets the LED colour (word 1 bit 8)
constexpr std::uint32_t kMonitorLedSet = 0x100;
constexpr int ToggleBitOf(std::uint8_t argument)
{
    switch (argument) {
    case 1: return 0;
    case 2: return 2;
    case 3: return 1;
    case 4: return 2;
    case 7: return 3;
    default: return -1;
    }
}

} // namespace brelo::modules

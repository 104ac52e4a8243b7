// The virtual printer behind the stand-in printer libraries: devices, their
// modules and state, the card inside (magnetic stripe, contact chip and an
// emulated MIFARE Classic 1K or DESFire contactless chip), settings and parameter
// blocks, version texts and the laser unit. It is configured from
// $BRELO_ROOT/printers.ini, is safe to call from any thread (one lock around
// every call) and keeps a call log and scheduled faults for tests.
//
// printers.ini:
//   [Printers]  Count=<n>
//   [Printer<k>] (k = 1..n)
//     Library=P | 2            which library lists the device (BreloCommP / BreloComm2)
//     Name=, Id=, DeviceName=  the texts of the device list entry
//     ProductId=<number>       decimal or 0x hex
//     Network=0|1              listed only when the list mask asks for network devices
//     Status=OFFLINE           status text of the device information (empty: on line)
//     Mode=<number>
//     Modules=0x10,0x40,...    module chain (BreloCommP devices)
//     MagEncoder=0x40          module with the magnetic encoder (0: none)
//     ChipStation=0x60         module with the contact-chip station (0: none)
//     ICReader1=, ICReader2=, RFReader1=, RFReader2=   reader names the device
//                              information reports (contact chip 1 and 2,
//                              contactless of the printer and of the flipper)
//     EjectBin=0|1             device parameter block reports an eject bin
//     Version=<text>           firmware version text, three dotted numbers (default "1.3.0")
//     Ribbon=<n>, Orientation=<n>   values of the printer settings blocks
//     Queue=<name>             printer queue ([Queue<k>] Name=) whose driver data
//                              show this device's state (DriverData.cpp)
//     RibbonCapacity=<n>       panels of a full ribbon (0: not counted)
//     RibbonRemaining=<n>      panels left at start (default: the capacity); a card
//                              taken into the printer module uses one, and with none
//                              left the ribbon is empty
//     Card=MIFARE1K|DESFIRE|NONE   contactless chip of the cards fed in
//     CardUid=<hex>            its UID (4 or 7 bytes)
//     Atr=<hex>                answer to reset of the contact chip
//     BadSetup=0|1             opening for printing answers BL_F_INVALIDPARAM
//     Faults=<kind>:<skip>:<count>;...   faults scheduled at start
//                              (kinds CardJam, RibbonOut, EncodingFailure, DeviceVanishes)
//     PrintTime=<ms>           time one card takes to print (default 2000)
//     PrintFaults=<kind>:<card>;...   a fault while printing the card with
//                              that number (1 = the device's first print):
//                              CardJam, RibbonOut or DeviceVanishes
//   [Printers] Output=<folder> where printed cards go (CardPrinting.h);
//                              relative to the folder of printers.ini
//     firmware download keys: vprinter/Firmware.h
//
// Status words written by the status entries:
//   BreloCommP, per module: the kind's sensor bit while the card rests in
//   it (input hopper 29, multi-input hopper 24, printer 25, laminator 24,
//   flipper 30, laser unit 31, output hopper 31), the kind's busy bits while
//   a no-wait command runs (CardTests.h), the fixed bits of ModuleStatus=
//   (ModuleService.h); printer 0x4x bit 15 magnetic encoder present, bits 7,
//   10 and 38 of a firmware download (Firmware.h); printer unit 0x40 bit 0
//   while a raw printer command works, bit 24 key locked, bit 30 manual
//   mode, bit 31 test mode, bit 33 card jam, bit 54 ribbon empty;
//   flipper 0x6x bit 11 contact-chip station present; laser unit 0x62
//   bit 21 the card was turned by the last flip.
//   BreloComm2, two words (Comm2Status.cpp): word 0 bit 0 card inside,
//   bit 1 ribbon empty, bit 2 card jam; the model line's failure and
//   error bits of a card jam, an empty ribbon and a failed encoding in
//   word 1 and (J/L/N, K/M lines) word 0; fixed bits of module 0 and 1.
//   A failed encoding also shows in BreloCommP printer unit 0x40 bit 39;
//   the laser unit 0x62 shows a card jam in bit 35, a failed encoding in
//   bit 37.
#pragma once
#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "printlib/BreloTypes.h"
#include "vprinter/Firmware.h"
#include "vprinter/ModuleService.h"

namespace brelo::vprinter {

enum class Family { CommP, Comm2 };
enum class Fault { CardJam, RibbonOut, EncodingFailure, DeviceVanishes };

struct CallRecord {
    std::string entry;   // exported name
    BHANDLE handle = 0;  // device handle passed (0 when none)
    std::string args;    // the other arguments, as text
    std::int32_t result = 0;
};

// The emulated MIFARE Classic 1K chip: 16 sectors of 4 blocks of 16 bytes;
// every sector trailer starts with the transport keys (all 0xFF).
struct MifareCard {
    std::vector<std::uint8_t> uid;
    std::array<std::uint8_t, 1024> memory{};
    void Format(const std::vector<std::uint8_t>& uid);
};

// The emulated DESFire chip: applications by id, each with its standard
// data files. Cards come with application 00 00 01 and no files.
struct DesfireCard {
    std::map<std::uint32_t, std::map<std::uint8_t, std::vector<std::uint8_t>>> apps;
    void Format();
};

enum class ChipKind { None, Mifare1K, Desfire };

// The key block an encrypted track was loaded with (all zero: plain).
using TrackKey = std::array<std::uint8_t, 16>;

struct Card {
    std::array<std::string, 4> tracks;  // ISO 1, 2, 3 and JIS, as written
    std::array<TrackKey, 4> trackKeys{};
    bool flipped = false;               // turned over by a flipper pass
    ChipKind chip = ChipKind::None;     // contactless chip
    std::vector<std::uint8_t> uid;
    MifareCard mifare;
    DesfireCard desfire;
    std::vector<std::uint8_t> atr;  // contact chip
    std::vector<std::uint8_t> chipMemory = std::vector<std::uint8_t>(256, 0);  // read and update binary
};

// A card that left the printer, for tests to inspect.
struct FinishedCard {
    std::string device;
    bool toEjectBin = false;
    Card card;
};

struct DeviceConfig {
    Family family = Family::CommP;
    std::string name, id, deviceName;
    std::int32_t productId = 0;
    bool network = false;
    std::string status;
    std::int32_t mode = 0;
    std::vector<std::uint8_t> modules;
    std::uint8_t magEncoder = 0;
    std::uint8_t chipStation = 0;
    std::array<std::string, 4> readers;  // IC 1, IC 2, RF 1, RF 2
    bool ejectBin = false;
    std::string version;
    std::int32_t ribbon = 0;
    std::int16_t orientation = 1;
    ChipKind chip = ChipKind::Mifare1K;
    std::vector<std::uint8_t> uid;
    std::vector<std::uint8_t> atr;
    bool badSetup = false;
    std::string queue;
    std::int32_t ribbonCapacity = 0;
    std::int32_t ribbonRemaining = 0;
    std::uint32_t printTimeMs = 2000;
    std::map<int, Fault> printFaults;  // by the number of the print
};

// The contactless reader's side of one exchange with the chip.
class ContactlessSession {
public:
    // Answers one frame: the reader's own FD frames (load key, read and
    // write block, UID), PC/SC-style FF frames (load key, authenticate,
    // read and write binary, get UID) or the reader's FE frames that carry
    // DESFire commands (find card, select application, authenticate,
    // create, read and write a data file).
    std::vector<std::uint8_t> Transmit(Card& card, const std::uint8_t* frame, std::size_t length);
    void Reset();

private:
    std::vector<std::uint8_t> Mifare(MifareCard& card, const std::uint8_t* frame, std::size_t length);
    std::vector<std::uint8_t> Desfire(Card& card, const std::uint8_t* frame, std::size_t length);
    bool Authenticate(MifareCard& card, int block, bool keyB);

    std::array<std::uint8_t, 6> key_{};
    bool keyLoaded_ = false;
    int authSector_ = -1;
    std::optional<std::uint32_t> desfireApp_;
    bool desfireAuth_ = false;
};

struct Device {
    DeviceConfig cfg;
    bool present = true;
    std::optional<Card> card;
    std::uint8_t cardModule = 0;  // module holding the card (BreloCommP)
    std::int32_t cardPosition = 0;
    bool jammed = false;
    // Where the card stuck, as the driver numbers the card path's steps in
    // its error word: 0 in from the hopper, 1 to the print position, 2 out
    // to the stacker, 3-5 to the magnetic, contact and contactless
    // positions, 6 to the rotator, 12 and 13 turning it over.
    std::int32_t jamStep = 2;
    void Jam(std::int32_t step) {
        jammed = true;
        jamStep = step;
    }
    bool ribbonEmpty = false;
    bool encodeFailed = false;  // the last encoding failed (until the card leaves)
    bool laserTurned = false;
    std::int32_t ribbonLeft = 0;
    std::string encodingError;  // why the last encoding failed, until published
    std::string published;      // the state last published for the queue
    std::uint8_t selectedModule = 0x40;
    std::int32_t coercivity = 0;
    std::array<std::string, 4> writeBuffer;
    std::array<std::optional<std::string>, 4> readBuffer;
    bool icPowered = false;
    bool rfPowered = false;
    bool headDown = false;
    ContactlessSession rf;
    ModuleService svc;
    std::map<std::int32_t, std::int32_t> config;
    std::map<std::int32_t, std::vector<std::uint8_t>> devParam2;
    std::vector<std::uint8_t> printerSettings;
    FirmwareState firmware;

    // Service programs' view (CardTests.cpp): a module that runs a
    // command given without waiting shows its busy bits for its next
    // `polls` state reads, then the failed bit when the command failed.
    struct ModuleRun {
        int polls = 0;
        bool failed = false;
        std::uint64_t busy = 0;  // status bits shown while it runs
    };
    std::map<std::uint8_t, ModuleRun> runs;
    int runPolls = 3;  // state reads a no-wait command runs for
    bool manualMode = false;
    std::uint8_t receiver = 0;     // module a no-wait card-in made ready to take the card
    std::uint8_t passFlipper = 0;  // flipper told to pass the next hand-over
    // Card printing (CardPrinting.h).
    std::shared_ptr<struct CardPrint> print;  // the card being printed
    std::int32_t lastPrintResult = 0;       // of the last print that ended
    std::uint16_t lastFinishedJob = 0;      // job id of the last card delivered
    std::int32_t nextJobId = 1;
    int printsStarted = 0;
    bool faultUntilReset = false;           // a print fault shows until the device is opened again
    std::string cardFault;                  // what went wrong with the card inside
    std::string cardValues;                 // the values its print was given
    std::int32_t cardJob = 0;               // and that print's job id
    void* jobCallback = nullptr;            // BreloCommP job events
    std::array<TrackKey, 4> writeKeys{};
    std::array<TrackKey, 4> readKeys{};
    struct Scheduled {
        Fault fault;
        int skip;
        int count;
    };
    std::deque<Scheduled> faults;

    // True when a scheduled fault of this kind fires now.
    bool Fire(Fault f);
    bool HasModule(std::uint8_t m) const;
};

// The whole model; every member runs under the printer's lock.
class Model {
public:
    std::vector<std::unique_ptr<Device>> devices;
    struct Handle {
        Family family;
        Device* device;  // null: opened without a printer
    };
    std::map<BHANDLE, Handle> handles;
    BHANDLE nextHandle = 0x100;
    bool laserConnected = false;
    std::vector<FinishedCard> finished;
    std::string outputFolder;  // printed cards (empty: none written)

    // Device lists and information.
    std::int32_t FillList(Family f, BreloDeviceList* list, bool local, bool network);
    std::int32_t FillInfo(Family f, BreloDeviceInfo* info, const char16_t* name);
    // Opening and closing.
    std::int32_t OpenEmpty(Family f, BHANDLE* h);
    std::int32_t OpenByName(Family f, BHANDLE* h, const char16_t* name);
    std::int32_t Close(BHANDLE h);
    BHANDLE NewHandle();
    // The device behind an open handle, or a result code in `err`.
    Device* DeviceOf(BHANDLE h, std::int32_t& err);

    // Card transport.
    std::int32_t Feed(Device& d, std::uint8_t module);
    std::int32_t MoveCard(Device& d, std::uint8_t from, std::uint8_t to);
    // A card reaching module `to`: a printer module checks the ribbon and
    // uses a panel of a counted one.
    std::int32_t Arrive(Device& d, std::uint8_t to);
    std::int32_t MovePosition(Device& d, std::uint8_t module, std::int32_t position);
    std::int32_t Eject(Device& d, bool toBin);
    // Magnetic stripe.
    std::int32_t SetTrack(Device& d, int track, std::string text, std::int32_t maxLength);
    std::int32_t WriteTracks(Device& d, int mask);
    std::int32_t ReadTracks(Device& d, int mask);
    // Chips.
    std::int32_t ChipPowerOn(Device& d, std::int32_t* length, std::uint8_t* answer);
    std::int32_t RfPowerOn(Device& d, std::int32_t* length, std::uint8_t* answer);
    std::int32_t ChipTransmit(Device& d, std::int32_t length, const std::uint8_t* cmd, std::int32_t* respLength,
                              std::uint8_t* resp);
    std::int32_t RfTransmit(Device& d, std::int32_t length, const std::uint8_t* cmd, std::int32_t* respLength,
                            std::uint8_t* resp);
    void ChipPowerOff(Device& d) { d.icPowered = false; }
    void RfPowerOff(Device& d) { d.rfPowered = false; }
    // Configuration items.
    std::int32_t SetConfig(Device& d, std::int32_t item, std::int32_t value);
    std::int32_t GetConfig(Device& d, std::int32_t item, std::int32_t* value);
    // Status words.
    std::uint64_t StatusP(const Device& d, std::uint8_t module) const;
    std::array<std::uint64_t, 2> Status2(const Device& d) const;
    Device* FindDevice(const std::string& name);
};

// Ends the card prints whose print time is over (CardPrinting.cpp).
void AdvancePrinting(Model& m);
// The card pictures are written on threads of their own while a run goes
// on: this returns once every picture of a delivered card is in its file
// (CardPrinting.cpp). Closing a design and configuring the printers wait so.
void FlushCardPictures();

// Publishes the state of every device with a queue whose state changed
// since its last publish (DriverData.cpp).
void PublishDriverData(Model& m);

class VirtualPrinter {
public:
    static VirtualPrinter& Instance();

    // Reads $BRELO_ROOT/printers.ini again (no devices when it is missing);
    // every open handle, card and scheduled fault is dropped. A value that
    // cannot be used is named on the debug channel and its default taken.
    void Configure();
    // The same from a given file; false when it cannot be read.
    bool Configure(const std::string& path);

    // Runs one library call: the injected result for `entry` when one is
    // pending, else `op` on the model; the call is logged either way.
    template <class F>
    std::int32_t Call(const char* entry, BHANDLE handle, std::string args, F&& op) {
        std::vector<std::string> problems;
        std::int32_t r;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (EnsureConfigured()) problems = problems_;
            AdvanceFirmware(model_);
            AdvancePrinting(model_);
            if (!TakeInjected(entry, r)) r = op(model_);
            PublishDriverData(model_);
            log_.push_back({entry, handle, std::move(args), r});
            if (log_.size() > kMaxLog) log_.pop_front();
        }
        Report(problems);
        return r;
    }

    // Runs `op` on the model under the printer's lock, without logging.
    template <class F>
    auto Locked(F&& op) {
        std::lock_guard<std::mutex> lock(mutex_);
        EnsureConfigured();
        return op(model_);
    }

    // Test API. The call log keeps the latest kMaxLog calls, so a long
    // session's status polling does not grow it without end.
    static constexpr std::size_t kMaxLog = 100000;
    std::vector<CallRecord> CallLog() const;
    std::vector<std::string> CallNames() const;
    void ClearCallLog();
    // A log of its own, beside the call log, of the stand-in libraries
    // being loaded into and unloaded from the process, in order
    // ("BreloCommP (load)", "BreloComm2 (unload)", ...).
    void RecordLibraryEvent(const std::string& event);
    std::vector<std::string> LibraryEvents() const;
    void ClearLibraryEvents();
    // After `skip` calls of `entry` that run as usual, the next `count`
    // calls answer `code` without effect.
    void InjectResult(const std::string& entry, std::int32_t code, int count = 1, int skip = 0);
    // The fault fires on the operations it affects after `skip` of them
    // passed, for `count` of them. False when no such device exists.
    bool ScheduleFault(const std::string& deviceName, Fault fault, int skip = 0, int count = 1);
    // Takes a device away (or brings it back), announced as a device event.
    bool SetDevicePresent(const std::string& deviceName, bool present);
    // The last complete firmware download (header and image) a device took,
    // and the version text a module reports now.
    std::vector<std::uint8_t> LastFirmwareDownload(const std::string& deviceName) const;
    std::string FirmwareVersionOf(const std::string& deviceName, std::uint8_t module) const;
    std::vector<FinishedCard> FinishedCards() const;
    std::size_t OpenHandleCount() const;
    // The card inside a device, if any.
    std::optional<Card> CardInside(const std::string& deviceName) const;
    // Module services (ModuleService.h): status and state bits a module
    // reports besides its own, monitoring words, the action time, the test
    // mode flag. False when no such device exists.
    bool SetModuleStatus(const std::string& deviceName, std::uint8_t module, std::uint64_t bits);
    bool SetModuleState(const std::string& deviceName, std::uint8_t module, std::uint8_t bits);
    bool SetMonitoringWord(const std::string& deviceName, int index, std::uint32_t value);
    bool SetActionTime(const std::string& deviceName, std::uint32_t actionMs, std::uint32_t toggleMs);
    std::optional<ModuleService> ModuleServiceOf(const std::string& deviceName) const;

private:
    VirtualPrinter() = default;
    // True when this call read the configuration.
    bool EnsureConfigured();
    bool ConfigureLocked(const std::string& path);
    // Names each value of the configuration that could not be used on the
    // debug channel; called without the lock, since the channel's sink may
    // call back into the printer.
    static void Report(const std::vector<std::string>& problems);
    bool TakeInjected(const std::string& entry, std::int32_t& result);

    mutable std::mutex mutex_;
    bool configured_ = false;
    Model model_;
    std::deque<CallRecord> log_;
    std::vector<std::string> library_events_;
    std::map<std::string, std::deque<std::optional<std::int32_t>>> injected_;
    std::vector<std::string> problems_;  // of the last configuration read
};

// Argument texts for the call log.
std::string ArgText(const char16_t* s);
std::string ArgText(const char* s);
std::string ArgText(const void* p);
std::string ArgText(std::uint8_t v);
std::string ArgText(std::uint16_t v);
std::string ArgText(std::int32_t v);
std::string ArgText(std::int64_t v);
template <class T>
std::string ArgText(T* p) {
    return ArgText(static_cast<const void*>(p));
}
template <class... A>
std::string Args(const A&... a) {
    std::string s;
    ((s += (s.empty() ? "" : ", ") + ArgText(a)), ...);
    return s;
}

}  // namespace brelo::vprinter

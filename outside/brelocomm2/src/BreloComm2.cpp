// BreloComm2 over the virtual printer: the entries that the virtual printer
// offers. Every other exported name answers BL_F_NOTSUPPORTYET (Defaults.cpp).
//
// Card positions of Move: 0 standby (after encoding), 1 magnetic head,
// 2 chip contact station, 6 contactless antenna, 7 contactless retry.
#include <algorithm>
#include <cstring>

#include "platform/Text.h"
#include "printlib/BreloExports.h"
#include "vprinter/SharedEntries.h"
#include "vprinter/StandIn.h"

using namespace brelo::vprinter;

namespace {

// Standby, position 0, has no name here because no entry requires the card to be there.
constexpr std::int32_t kMagHead = 1, kChipStation = 2, kAntenna = 6, kAntennaRetry = 7;

// False as well when there is no card, whatever cardPosition still holds, so the entries below
// answer a missing card and a misplaced one with the same BL_F_MOVEPOSITION.
bool CardAtPosition(const Device& d, std::int32_t position) { return d.card && d.cardPosition == position; }

// Gives back the block last stored if it has exactly the size asked for. Otherwise, with nothing
// stored or a block of another layout, it builds a zeroed block that carries just the configured
// orientation and ribbon. The caller's block must have room for `size` bytes, and `size` must be
// one of the known layouts, since it is not checked here.
std::int32_t FillSettings(Device& d, void* block, std::int32_t size, int ribbonOffset) {
    if (block == nullptr) return BL_F_INVALIDPARAM;
    auto* b = static_cast<std::uint8_t*>(block);
    if (d.printerSettings.size() == static_cast<std::size_t>(size)) {
        std::copy(d.printerSettings.begin(), d.printerSettings.end(), b);
        return BL_OK;
    }
    std::memset(b, 0, static_cast<std::size_t>(size));
    // The orientation stands at one offset in all the layouts, while the ribbon's offset depends
    // on the layout and comes from the caller. Copying bytes avoids any demand on the block's
    // alignment.
    std::memcpy(b + BreloBlocks::kOrientation, &d.cfg.orientation, 2);
    std::memcpy(b + ribbonOffset, &d.cfg.ribbon, 4);
    return BL_OK;
}

// Doubles as the size check of the two Settings2 entries: only the two exact sizes are known, and
// -1 means that the caller must refuse the call.
int RibbonOffsetFor(std::int32_t size) {
    if (size == BreloBlocks::kPrinterSettings2Large) return BreloBlocks::kRibbon2Large;
    if (size == BreloBlocks::kPrinterSettings2Small) return BreloBlocks::kRibbon2Small;
    return -1;
}

// The text of a track slot: at most `length` bytes, up to the first zero.
// A slot filled to its length carries no terminator, so nothing past it is
// read.
std::string SlotText(const char* slot, std::int32_t length) {
    // A negative length has to stop here, since the cast below would turn it into a huge limit.
    if (slot == nullptr || length <= 0) return {};
    return std::string(slot, ::strnlen(slot, static_cast<std::size_t>(length)));
}

// The longest bit string a track takes at a recording density (bits per
// inch) over the 3.375-inch stripe.
std::int32_t MaxBits(std::int32_t bpi, std::int32_t* max) {
    // The stripe is 27/8 inch long. Multiplying before dividing keeps the fraction until the end:
    // 210 bpi gives 5670 / 8 = 708 bits, rounded down, where 27 / 8 on its own would already be
    // cut to 3. The upper limit on bpi also bounds the product at 108000, far from overflow.
    if (max == nullptr || bpi <= 0 || bpi > 4000) return BL_F_INVALIDPARAM;
    *max = bpi * 27 / 8;
    return BL_OK;
}

}  // namespace

extern "C" {

// Device lists and information.
std::int32_t BreloComm_GetDeviceList(BreloDeviceList* list) {
    // The two fixed flags are what the variants below take from bits 0 and 1 of `kind`, so this
    // call equals kind 1: local printers without network printers.
    return Run(__func__, 0, Args(list), [&](Model& m) { return m.FillList(Family::Comm2, list, true, false); });
}
std::int32_t BreloComm_GetDeviceList2(BreloDeviceList* list, std::int32_t kind) {
    // The two bits are independent: kind 3 asks for both sorts, kind 0 for neither, and higher
    // bits have no effect.
    return Run(__func__, 0, Args(list, kind),
               [&](Model& m) { return m.FillList(Family::Comm2, list, (kind & 1) != 0, (kind & 2) != 0); });
}
std::int32_t BreloCommEx_GetDeviceList2(BreloDeviceList* list, std::int32_t kind) {
    // Bit 0 local printers, bit 1 network printers.
    return Run(__func__, 0, Args(list, kind),
               [&](Model& m) { return m.FillList(Family::Comm2, list, (kind & 1) != 0, (kind & 2) != 0); });
}
std::int32_t BreloComm_GetDeviceInfo(BreloDeviceInfo* info, const char16_t* name, std::int32_t flag) {
    // `flag` goes into the logged arguments only; the name alone selects the printer.
    return Run(__func__, 0, Args(info, name, flag), [&](Model& m) { return m.FillInfo(Family::Comm2, info, name); });
}
std::int32_t BreloComm_GetDeviceInfo2(BreloDeviceInfo* info, const char16_t* name, std::int32_t flag) {
    return Run(__func__, 0, Args(info, name, flag), [&](Model& m) { return m.FillInfo(Family::Comm2, info, name); });
}
std::int32_t BreloCommEx_GetDeviceInfo2(BHANDLE h, BreloDeviceInfo* info, const char16_t* name, std::int32_t flag) {
    // The handle is passed on to Run, but the answer is still looked up by name and not taken from
    // the device behind the handle.
    return Run(__func__, h, Args(info, name, flag), [&](Model& m) { return m.FillInfo(Family::Comm2, info, name); });
}

// Opening and closing.
std::int32_t BreloComm_OpenDevice(BHANDLE* h, std::int32_t a, std::int32_t b) {
    // There is no handle before the open, hence the 0; the new one is to come back through `h`.
    // The numbers a and b are passed to Args and change nothing in how the device is opened.
    return Run(__func__, 0, Args(h, a, b), [&](Model& m) { return m.OpenEmpty(Family::Comm2, h); });
}
std::int32_t BreloComm_OpenDevice2(BHANDLE* h, std::int32_t a, std::int32_t b) {
    return Run(__func__, 0, Args(h, a, b), [&](Model& m) { return m.OpenEmpty(Family::Comm2, h); });
}
std::int32_t BreloCommEx_OpenDevice2(BHANDLE* h, std::int32_t a, std::int32_t b) {
    return Run(__func__, 0, Args(h, a, b), [&](Model& m) { return m.OpenEmpty(Family::Comm2, h); });
}
std::int32_t BreloComm_OpenDevice4(BHANDLE* h, const char16_t* name, std::int32_t a, std::int32_t b) {
    return Run(__func__, 0, Args(h, name, a, b), [&](Model& m) { return m.OpenByName(Family::Comm2, h, name); });
}
std::int32_t BreloComm_CloseDevice(BHANDLE h) {
    return Run(__func__, h, "", [&](Model& m) { return m.Close(h); });
}
std::int32_t BreloDCL_OpenDevice2(BHANDLE* h, const char16_t* name, std::int32_t a, std::int32_t orientation) {
    // The orientation is only recorded with the arguments; it is not applied to the opened device
    // here.
    return Run(__func__, 0, Args(h, name, a, orientation),
               [&](Model& m) { return m.OpenByName(Family::Comm2, h, name); });
}
std::int32_t BreloDCL_OpenDevice4(BHANDLE* h, const char16_t* name, std::int32_t a, std::int32_t orientation,
                                  void* buffer1, std::int32_t size1, void* buffer2, std::int32_t size2) {
    return Run(__func__, 0, Args(h, name, a, orientation, buffer1, size1, buffer2, size2), [&](Model& m) {
        // A null buffer is accepted as long as its size is 0. The check stands before the open, so
        // a refused call leaves no open handle behind that the caller does not know of. The
        // buffers' contents are not used for opening.
        if (size1 < 0 || size2 < 0 || (size1 > 0 && buffer1 == nullptr) || (size2 > 0 && buffer2 == nullptr))
            return BL_F_INVALIDPARAM;
        return m.OpenByName(Family::Comm2, h, name);
    });
}
std::int32_t BreloDCL_CloseDevice(BHANDLE h) {
    return Run(__func__, h, "", [&](Model& m) { return m.Close(h); });
}

// Status, configuration and version.
std::int32_t BreloComm_GetStatus(BHANDLE h, std::uint64_t* status) {
    return OnDevice(__func__, h, Args(status), [&](Model& m, Device& d) {
        // Both words of the caller's 16-byte record.
        if (status == nullptr) return BL_F_INVALIDPARAM;
        // Both words are taken from one Status2 call, so they describe the same moment.
        const auto words = m.Status2(d);
        status[0] = words[0];
        status[1] = words[1];
        return BL_OK;
    });
}
std::int32_t BreloCommEx_SetConfig(BHANDLE h, std::int32_t item, std::int32_t value) {
    return OnDevice(__func__, h, Args(item, value), 
                    [&](Model& m, Device& d) { return m.SetConfig(d, item, value); });
}
std::int32_t BreloCommEx_GetConfig(BHANDLE h, std::int32_t item, std::int32_t* value) {
    return OnDevice(__func__, h, Args(item, value), 
                    [&](Model& m, Device& d) { return m.GetConfig(d, item, value); });
}
std::int32_t BreloCommEx_GetVersion(BHANDLE h, char16_t* text, std::int32_t* length) {
    // GiveText takes the length before the text, the reverse of this entry's own order. The
    // configured version is UTF-8 and the caller gets UTF-16.
    return OnDevice(__func__, h, Args(text, length),
                    [&](Model&, Device& d) { return GiveText(brelo::Utf8ToU16(d.cfg.version), length, text); });
}
std::int32_t BreloComm_GetPrinterSettings(BHANDLE h, void* block) {
    return OnDevice(__func__, h, Args(block), [&](Model&, Device& d) {
        // This entry has no size parameter, so the caller must provide the full kPrinterSettings2
        // bytes.
        return FillSettings(d, block, BreloBlocks::kPrinterSettings2, BreloBlocks::kRibbon2);
    });
}
std::int32_t BreloComm_SetPrinterSettings(BHANDLE h, const void* block) {
    return OnDevice(__func__, h, Args(block), [&](Model&, Device& d) {
        if (block == nullptr) return BL_F_INVALIDPARAM;
        const auto* b = static_cast<const std::uint8_t*>(block);
        // The bytes are copied, so the caller may free or reuse its block afterwards. They are
        // kept as they are: the configuration in d.cfg does not follow an orientation or ribbon
        // set this way.
        d.printerSettings.assign(b, b + BreloBlocks::kPrinterSettings2);
        return BL_OK;
    });
}
std::int32_t BreloComm_GetPrinterSettings2(BHANDLE h, void* block, std::int32_t* size) {
    return OnDevice(__func__, h, Args(block, size), [&](Model&, Device& d) {
        if (size == nullptr) return BL_F_INVALIDPARAM;
        // *size is read to choose the layout and is not changed. A null block is refused later, in
        // FillSettings.
        const int offset = RibbonOffsetFor(*size);
        if (offset < 0) return BL_F_INVALIDPARAM;
        return FillSettings(d, block, *size, offset);
    });
}
std::int32_t BreloComm_SetPrinterSettings2(BHANDLE h, const void* block, std::int32_t size) {
    return OnDevice(__func__, h, Args(block, size), [&](Model&, Device& d) {
        if (block == nullptr || RibbonOffsetFor(size) < 0) return BL_F_INVALIDPARAM;
        const auto* b = static_cast<const std::uint8_t*>(block);
        // The length of the stored vector is the only record of its layout. FillSettings compares
        // it with the size asked for, so a block stored in the large layout is not handed out as
        // the small one.
        d.printerSettings.assign(b, b + size);
        return BL_OK;
    });
}

// Print ids belong to printing, which the virtual printer does not offer yet.
std::int32_t BreloCommEx_GetLastPrnId(BHANDLE h, std::int32_t* id, std::int32_t flag) {
    // The answer is fixed and `id` is left unwritten, so a caller must not read it after this
    // call.
    return Run(__func__, h, Args(id, flag), [](Model&) { return BL_F_NOTSUPPORTYET; });
}
std::int32_t BreloCommEx_GetPrintPrnId(BHANDLE h, std::int32_t* id, std::int32_t flag) {
    return Run(__func__, h, Args(id, flag), [](Model&) { return BL_F_NOTSUPPORTYET; });
}

// Card transport.
std::int32_t BreloComm_CardIn(BHANDLE h) {
    return OnDevice(__func__, h, "", [&](Model& m, Device& d) {
        // The feed comes first and the fault is asked for only once it has succeeded, so a failed
        // feed returns its own error and does not use up a ribbon fault. When the ribbon does run
        // out, the card is already inside the printer and ribbonEmpty stays set after the call.
        const std::int32_t r = m.Feed(d, 0);
        // The card taken in goes to the print head: a ribbon that runs out shows here.
        if (r == BL_OK && d.Fire(Fault::RibbonOut)) {
            d.ribbonEmpty = true;
            return BL_F_EMPTYRIBBON;
        }
        return r;
    });
}
std::int32_t BreloComm_CardOut(BHANDLE h) {
    return OnDevice(__func__, h, "", [&](Model& m, Device& d) { return m.Eject(d, false); });
}
std::int32_t BreloComm_CardOutBack(BHANDLE h) {
    return OnDevice(__func__, h, "", [&](Model& m, Device& d) { return m.Eject(d, false); });
}
std::int32_t BreloComm_Move(BHANDLE h, std::int32_t position) {
    return OnDevice(__func__, h, Args(position), [&](Model& m, Device& d) {
        // Positions 3, 4 and 5, like anything else outside the list, are refused before the model
        // is asked, so the card stays where it is.
        switch (position) {
            case 0: case kMagHead: case kChipStation: case kAntenna: case kAntennaRetry: break;
            default: return BL_F_INVALIDPARAM;
        }
        // The card's present module is passed back in, so this asks for a new position within the
        // same module.
        return m.MovePosition(d, d.cardModule, position);
    });
}
std::int32_t BreloComm_ICHContact(BHANDLE h) {
    return OnDevice(__func__, h, "", [&](Model&, Device& d) {
        // The contact head may come down only on a card in the chip station; elsewhere the state
        // stays unchanged.
        if (!CardAtPosition(d, kChipStation)) return BL_F_MOVEPOSITION;
        d.headDown = true;
        return BL_OK;
    });
}
std::int32_t BreloComm_ICHDiscontact(BHANDLE h) {
    return OnDevice(__func__, h, "", [&](Model&, Device& d) {
        // Lifting the head needs no card or position and may be repeated. The chip loses its power
        // together with the contact, so both flags are cleared.
        d.headDown = false;
        d.icPowered = false;
        return BL_OK;
    });
}

// Magnetic stripe: four groups of (track flag, 8-bit text, length).
std::int32_t BreloComm_MagSetAllBufferEx(BHANDLE h, std::int32_t f1, const char* t1, std::int32_t l1, std::int32_t f2,
                                         const char* t2, std::int32_t l2, std::int32_t f3, const char* t3,
                                         std::int32_t l3, std::int32_t f4, const char* t4, std::int32_t l4) {
    const char* slots[4] = {t1, t2, t3, t4};
    const std::int32_t lengths[4] = {l1, l2, l3, l4};
    std::string texts[4];
    // The texts are read before OnDevice is called because the log needs them as well as the
    // lambda. They live until the entry returns, which keeps the c_str() pointers given to Args
    // valid.
    for (int i = 0; i < 4; ++i) texts[i] = SlotText(slots[i], lengths[i]);
    // The log shows each slot's text as read, never more than its length.
    auto shown = [&](int i) { return slots[i] == nullptr ? nullptr : texts[i].c_str(); };
    return OnDevice(__func__, h, Args(f1, shown(0), l1, f2, shown(1), l2, f3, shown(2), l3, f4, shown(3), l4),
                    [&](Model& m, Device& d) {
        const std::int32_t flags[4] = {f1, f2, f3, f4};
        for (int i = 0; i < 4; ++i) {
            // A track whose flag is 0 is skipped with its pointer and length unexamined. Slots are
            // handled in order and the first error ends the call without undoing earlier ones:
            // with t1 good, t2 null and both flags set, track index 0 has been set when
            // BL_F_INVALIDPARAM comes back.
            if (flags[i] == 0) continue;
            if (slots[i] == nullptr) return BL_F_INVALIDPARAM;
            const std::int32_t r = m.SetTrack(d, i, texts[i], lengths[i]);
            if (r != BL_OK) return r;
        }
        return BL_OK;
    });
}
std::int32_t BreloComm_MagWriteAction2(BHANDLE h, std::int32_t mask, std::int32_t core, std::int32_t density1,
                                       std::int32_t density2, std::int32_t density3) {
    return OnDevice(__func__, h, Args(mask, core, density1, density2, density3), [&](Model& m, Device& d) {
        // The card must have been moved to the magnetic head first. Only the mask reaches the
        // model; the core and the densities are just recorded with the arguments.
        if (!CardAtPosition(d, kMagHead)) return BL_F_MOVEPOSITION;
        return m.WriteTracks(d, mask);
    });
}
std::int32_t BreloComm_MagReadAction2(BHANDLE h, std::int32_t mask, std::int32_t mode) {
    return OnDevice(__func__, h, Args(mask, mode), [&](Model& m, Device& d) {
        // Same condition as for writing; `mode` has no influence on the reading.
        if (!CardAtPosition(d, kMagHead)) return BL_F_MOVEPOSITION;
        return m.ReadTracks(d, mask);
    });
}
std::int32_t BreloComm_MagGetAllBufferEx(BHANDLE h, std::int32_t f1, char* t1, std::int32_t* l1, std::int32_t f2,
                                         char* t2, std::int32_t* l2, std::int32_t f3, char* t3, std::int32_t* l3,
                                         std::int32_t f4, char* t4, std::int32_t* l4) {
    return OnDevice(__func__, h, Args(f1, t1, l1, f2, t2, l2, f3, t3, l3, f4, t4, l4), [&](Model&, Device& d) {
        const std::int32_t flags[4] = {f1, f2, f3, f4};
        char* texts[4] = {t1, t2, t3, t4};
        std::int32_t* lengths[4] = {l1, l2, l3, l4};
        for (int i = 0; i < 4; ++i) {
            if (flags[i] == 0) continue;
            // *lengths[i] is the room on entry and the number of bytes given on return. A negative
            // value is refused because the cast to size_t below would make it an enormous room.
            if (texts[i] == nullptr || lengths[i] == nullptr || *lengths[i] < 0) return BL_F_INVALIDPARAM;
            // No read result is held for this track, which is different from an empty one: an
            // empty string passes and gives length 0.
            if (!d.readBuffer[i]) return BL_F_MAGRW;
            const std::string& s = *d.readBuffer[i];
            const std::size_t room = static_cast<std::size_t>(*lengths[i]);
            // Nothing is written for this track and its length keeps the caller's value, so the
            // size needed is not reported. Tracks before it in the same call have already been
            // delivered.
            if (s.size() > room) return BL_F_INSUFFICIENTBUF;
            // A full buffer carries its text without a terminator; the
            // length tells how much was given.
            std::memcpy(texts[i], s.data(), s.size());
            // For a text of 5 bytes, room 6 gets a zero at index 5, while room 5 is filled exactly
            // and gets none.
            if (s.size() < room) texts[i][s.size()] = 0;
            *lengths[i] = static_cast<std::int32_t>(s.size());
        }
        return BL_OK;
    });
}
std::int32_t BreloComm_MagBitModeGetMaxSize(std::int32_t bpi, std::int32_t* max) {
    // A pure calculation that needs no open device; the variant below differs only in passing a
    // handle to Run.
    return Run(__func__, 0, Args(bpi, max), [&](Model&) { return MaxBits(bpi, max); });
}
std::int32_t BreloComm_MagBitModeGetMaxSize2(BHANDLE h, std::int32_t bpi, std::int32_t* max) {
    return Run(__func__, h, Args(bpi, max), [&](Model&) { return MaxBits(bpi, max); });
}

// Chips.
std::int32_t BreloComm_ICPowerOn(BHANDLE h, std::int32_t slot, std::int32_t* length, std::uint8_t* atr) {
    return OnDevice(__func__, h, Args(slot, length, atr), [&](Model& m, Device& d) {
        // A card that has left the station is refused before the model is asked. The slot number
        // is only logged.
        if (!CardAtPosition(d, kChipStation)) return BL_F_MOVEPOSITION;
        return m.ChipPowerOn(d, length, atr);
    });
}
std::int32_t BreloComm_ICPowerOff(BHANDLE h, std::int32_t slot) {
    // __func__ is passed along because inside the shared function it would name that function and
    // not this entry.
    return shared::ChipPowerOff(__func__, h, Args(slot));
}
std::int32_t BreloComm_ICTransmit(BHANDLE h, std::int32_t mode, std::int32_t length, const std::uint8_t* cmd,
                                  std::int32_t* respLength, std::uint8_t* resp) {
    // `mode` is part of the logged arguments only; the shared step gets the command, its length
    // and the place for the response.
    return shared::ChipTransmit(__func__, h, Args(mode, length, cmd, respLength, resp), length, cmd, respLength, resp);
}
std::int32_t BreloComm_RFPowerOn(BHANDLE h, std::int32_t slot, std::int32_t* value, std::int32_t* length,
                                 std::uint8_t* answer) {
    return OnDevice(__func__, h, Args(slot, value, length, answer), [&](Model& m, Device& d) {
        // The field comes on at the antenna, and at the retry position from
        // which a failed power-on is tried once more.
        if (!CardAtPosition(d, kAntenna) && !CardAtPosition(d, kAntennaRetry)) return BL_F_MOVEPOSITION;
        const std::int32_t r = m.RfPowerOn(d, length, answer);
        // Written only after a successful power-on, and optional: a caller may pass null. After a
        // failure the caller's value stays as it was.
        if (r == BL_OK && value != nullptr) *value = 0;
        return r;
    });
}
std::int32_t BreloComm_RFPowerOff(BHANDLE h, std::int32_t slot) {
    return shared::RfPowerOff(__func__, h, Args(slot));
}
std::int32_t BreloComm_RFTransmit(BHANDLE h, std::int32_t mode, std::int32_t length, const std::uint8_t* cmd,
                                  std::int32_t* respLength, std::uint8_t* resp) {
    return shared::RfTransmit(__func__, h, Args(mode, length, cmd, respLength, resp), length, cmd, respLength, resp);
}

}  // extern "C"

// Loading and unloading the library show in the printer's call log, so tests
// see the order in which a program loads its printer libraries.
namespace {
// The attribute makes the loader run this by itself when the library is loaded, before main if the
// program is linked to it, so it must not count on anything that main sets up.
__attribute__((constructor)) void OnLibraryLoad() { VirtualPrinter::Instance().RecordLibraryEvent("BreloComm2 (load)"); }
__attribute__((destructor)) void OnLibraryUnload() { VirtualPrinter::Instance().RecordLibraryEvent("BreloComm2 (unload)"); }
}  // namespace

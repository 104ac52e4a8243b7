// BreloCommP over the virtual printer: the entries that the virtual printer
// offers. Every other exported name answers BL_F_NOTSUPPORTYET (Defaults.cpp).
#include <algorithm>
#include <cstring>

#include "platform/Text.h"
#include "printlib/BreloExports.h"
#include "vprinter/CardTests.h"
#include "vprinter/LaserUnit.h"
#include "vprinter/Scanner.h"
#include "vprinter/SharedEntries.h"
#include "vprinter/StandIn.h"

using namespace brelo::vprinter;

namespace {

// Drives the virtual printer's devices: an entry checks its arguments and the module, then reads
// or changes the Device inside a lambda given to OnDevice, or works on the Model through Run. The
// card's module and position decide which later calls succeed: a contact chip is powered at
// position 2, a contactless one at position 3. Magnetic text is set per track first, then written
// under a track mask; after a read, text and key are fetched from the device's read side. The
// laser connection is one flag on the Model, shared by all devices.
bool CardAt(const Device& d, std::uint8_t module, std::int32_t position) {
    return d.card && d.cardModule == module && d.cardPosition == position;
}

}  // namespace

extern "C" {

// Device lists and information.
std::int32_t BreloP_GetDeviceList(BreloDeviceList* list) {
    return Run(__func__, 0, Args(list), [&](Model& m) { return m.FillList(Family::CommP, list, true, false); });
}
// Mask 1 asks for the same list as BreloP_GetDeviceList, 3 for both kinds and 0 for neither.
std::int32_t BreloP_ExGetDeviceList(BreloDeviceList* list, std::int32_t mask) {
    // Bit 0 local printers, bit 1 network printers.
    return Run(__func__, 0, Args(list, mask),
               [&](Model& m) { return m.FillList(Family::CommP, list, (mask & 1) != 0, (mask & 2) != 0); });
}
std::int32_t BreloP_GetDeviceInfo(BreloDeviceInfo* info, const char16_t* name, std::int32_t flag) {
    return Run(__func__, 0, Args(info, name, flag), [&](Model& m) { return m.FillInfo(Family::CommP, info, name); });
}

// Opening and closing.
std::int32_t BreloP_OpenDevice(BHANDLE* h, std::int32_t a, std::int32_t b) {
    // The call runs with handle 0 because the device handle comes into being only through this
    // open; h is where the caller wants it.
    return Run(__func__, 0, Args(h, a, b), [&](Model& m) { return m.OpenEmpty(Family::CommP, h); });
}
std::int32_t BreloP_ExOpenDevice(BHANDLE* h, std::int32_t a, std::int32_t b) {
    return Run(__func__, 0, Args(h, a, b), [&](Model& m) { return m.OpenEmpty(Family::CommP, h); });
}
std::int32_t BreloP_CloseDevice(BHANDLE h) {
    return Run(__func__, h, "", [&](Model& m) { return m.Close(h); });
}
std::int32_t BreloPDCL_OpenDevice(BHANDLE* h, const char16_t* name, std::int32_t a, std::int32_t orientation) {
    return Run(__func__, 0, Args(h, name, a, orientation),
               [&](Model& m) { return m.OpenByName(Family::CommP, h, name); });
}
std::int32_t BreloPDCL_ExOpenDevice(BHANDLE* h, const char16_t* name, std::int32_t a, std::int32_t mode) {
    return Run(__func__, 0, Args(h, name, a, mode), [&](Model& m) { return m.OpenByName(Family::CommP, h, name); });
}
std::int32_t BreloPDCL_CloseDevice(BHANDLE h) {
    return Run(__func__, h, "", [&](Model& m) { return m.Close(h); });
}
// The chosen module stays selected on the device and decides what BreloP_GetVersion reports. A
// module that fails the check leaves the earlier selection as it was.
std::int32_t BreloP_ExSelectDevice(BHANDLE h, std::uint8_t module) {
    return OnDevice(__func__, h, Args(module), [&](Model&, Device& d) {
        if (!HasFirmwareModule(d, module)) return BL_F_NOTEXISTMODULE;
        d.selectedModule = module;
        return BL_OK;
    });
}

// Printer information and modules.
std::int32_t BreloP_GetVersion(BHANDLE h, char16_t* text, std::int32_t* length) {
    // There is no module parameter: the version is that of d.selectedModule, so select the module
    // with BreloP_ExSelectDevice beforehand.
    return OnDevice(__func__, h, Args(text, length),
                    [&](Model&, Device& d) {
                        return GiveText(brelo::Utf8ToU16(FirmwareVersion(d, d.selectedModule)), length, text);
                    });
}
// All three outputs are required, and nothing is written unless all are given. With a capacity of
// 250 and 40 panels left, a and b become 40 and 250; once ribbonEmpty is set they become 0 and
// 250, whatever ribbonLeft says. A negative ribbonLeft is answered as 0.
std::int32_t BreloP_GetRibbonInfo(BHANDLE h, std::uint8_t module, std::int32_t* type, std::int32_t* a,
                                  std::int32_t* b) {
    return OnDevice(__func__, h, Args(module, type, a, b), [&](Model&, Device& d) {
        if (!d.HasModule(module)) return BL_F_NOTEXISTMODULE;
        if (type == nullptr || a == nullptr || b == nullptr) return BL_F_INVALIDPARAM;
        *type = d.cfg.ribbon;
        // A counted ribbon answers the panels left and the panels of a full
        // ribbon; a printer without a ribbon counter keeps its fixed answer.
        if (d.cfg.ribbonCapacity > 0) {
            *a = d.ribbonEmpty ? 0 : std::max<std::int32_t>(0, d.ribbonLeft);
            *b = d.cfg.ribbonCapacity;
        } else {
            *a = d.ribbonEmpty ? 0 : 100;
            *b = 0;
        }
        return BL_OK;
    });
}
std::int32_t BreloP_GetConnectedDevices(BHANDLE h, BreloPModuleList* list) {
    return OnDevice(__func__, h, Args(list), [&](Model&, Device& d) {
        if (list == nullptr) return BL_F_INVALIDPARAM;
        // Clearing the whole structure sets count to 0 for the loop below and leaves the unused
        // module slots at zero.
        std::memset(list, 0, sizeof(*list));
        for (std::uint8_t m : d.cfg.modules) {
            // At most 32 modules are listed. Further ones are left out and the call still answers
            // BL_OK, so a count of 32 can mean a full list.
            if (list->count >= 32) break;
            list->modules[list->count++] = m;
        }
        return BL_OK;
    });
}
std::int32_t BreloP_GetStatus(BHANDLE h, std::uint8_t module, std::uint64_t* status) {
    return OnDevice(__func__, h, Args(module, status), [&](Model& m, Device& d) {
        // The pointer is tested before the module, so a null status with an absent module answers
        // BL_F_INVALIDPARAM.
        if (status == nullptr) return BL_F_INVALIDPARAM;
        if (!d.HasModule(module)) return BL_F_NOTEXISTMODULE;
        *status = m.StatusP(d, module);
        return BL_OK;
    });
}
std::int32_t BreloP_ExSetConfig(BHANDLE h, std::int32_t item, std::int32_t value) {
    return OnDevice(__func__, h, Args(item, value), 
                    [&](Model& m, Device& d) { return m.SetConfig(d, item, value); });
}
std::int32_t BreloP_ExGetConfig(BHANDLE h, std::int32_t item, std::int32_t* value) {
    return OnDevice(__func__, h, Args(item, value), 
                    [&](Model& m, Device& d) { return m.GetConfig(d, item, value); });
}

// Settings and parameter blocks.
std::int32_t BreloP_GetPrinterSettings(BHANDLE h, std::uint8_t module, void* block) {
    // The settings block belongs to the device, not to one module: the module is only checked for
    // presence, so what was stored through one module is read back through another.
    return OnDevice(__func__, h, Args(module, block), [&](Model&, Device& d) {
        if (block == nullptr) return BL_F_INVALIDPARAM;
        if (!d.HasModule(module)) return BL_F_NOTEXISTMODULE;
        auto* b = static_cast<std::uint8_t*>(block);
        // Only a stored block of exactly the full size is used, which is the size
        // BreloP_SetPrinterSettings saves. From then on the bytes come back as stored, and the
        // configured ribbon and orientation no longer enter the answer.
        if (d.printerSettings.size() == static_cast<std::size_t>(BreloBlocks::kPrinterSettingsP)) {
            std::copy(d.printerSettings.begin(), d.printerSettings.end(), b);
            return BL_OK;
        }
        // Before anything has been stored, a block is built from the configuration: zero
        // throughout, apart from a two-byte orientation and the ribbon type, which is put at both
        // ribbon offsets.
        std::memset(b, 0, BreloBlocks::kPrinterSettingsP);
        std::memcpy(b + BreloBlocks::kOrientation, &d.cfg.orientation, 2);
        std::memcpy(b + BreloBlocks::kRibbonP, &d.cfg.ribbon, 4);
        std::memcpy(b + BreloBlocks::kRibbon1P, &d.cfg.ribbon, 4);
        return BL_OK;
    });
}
std::int32_t BreloP_SetPrinterSettings(BHANDLE h, std::uint8_t module, const void* block) {
    return OnDevice(__func__, h, Args(module, block), [&](Model&, Device& d) {
        if (block == nullptr) return BL_F_INVALIDPARAM;
        if (!d.HasModule(module)) return BL_F_NOTEXISTMODULE;
        const auto* b = static_cast<const std::uint8_t*>(block);
        // No size is passed, so the caller's block must hold at least kPrinterSettingsP bytes.
        // They are copied, and the caller may release the block after the call.
        d.printerSettings.assign(b, b + BreloBlocks::kPrinterSettingsP);
        return BL_OK;
    });
}
std::int32_t BreloP_ExGetDevParam(BHANDLE h, void* block, std::int32_t* size) {
    return OnDevice(__func__, h, Args(block, size), [&](Model&, Device& d) {
        if (block == nullptr || size == nullptr) return BL_F_INVALIDPARAM;
        // The caller's buffer has to reach the end of the four-byte flags word, even for a printer
        // whose own block turns out to be shorter than that.
        if (*size < BreloBlocks::kDevParamFlags + 4) return BL_F_INSUFFICIENTBUF;
        // A printer may report a block too short to hold the flags word.
        const std::int32_t n = std::min({*size, BreloBlocks::kDevParam, d.firmware.devParamSize});
        auto* b = static_cast<std::uint8_t*>(block);
        std::memset(b, 0, static_cast<std::size_t>(n));
        std::uint32_t flags = d.cfg.ejectBin ? BreloBlocks::kDevParamEjectBin : 0;
        if (d.firmware.downloadFlag) flags |= BreloBlocks::kDevParamDownload;
        // When devParamSize makes n end before the flags word, the flags are left out, and the
        // caller can tell only from the smaller size returned.
        if (n >= BreloBlocks::kDevParamFlags + 4) std::memcpy(b + BreloBlocks::kDevParamFlags, &flags, 4);
        *size = n;
        return BL_OK;
    });
}
std::int32_t BreloP_ExGetDevParam2(BHANDLE h, std::uint8_t module, const char16_t* unit, std::int32_t id,
                                   void* value, std::int32_t size) {
    return OnDevice(__func__, h, Args(module, unit, id, value, size), [&](Model&, Device& d) {
        if (value == nullptr || size <= 0) return BL_F_INVALIDPARAM;
        if (!d.HasModule(module)) return BL_F_NOTEXISTMODULE;
        // The size is in bytes: never more than the caller's buffer is written.
        auto* out = static_cast<std::uint8_t*>(value);
        // Module 0x62 has its own parameter store and does not touch devParam2. The comma
        // expression makes the lambda answer BL_OK after the read, so an id cannot cause an error
        // code here.
        if (module == 0x62) return ReadLaserParam(d, id, out, static_cast<std::size_t>(size)), BL_OK;
        std::memset(out, 0, static_cast<std::size_t>(size));
        // Values are kept by id alone, so every module other than 0x62 sees the same ones, and
        // unit plays no part in the lookup.
        const auto& stored = d.devParam2[id];
        // The shorter length wins: 4 stored bytes read into a 10-byte buffer give those 4 and 6
        // zeros from the clearing above, while 10 stored bytes read into 4 are cut without an
        // error.
        std::copy_n(stored.begin(), std::min<std::size_t>(stored.size(), static_cast<std::size_t>(size)), out);
        return BL_OK;
    });
}
std::int32_t BreloP_ExSetDevParam2(BHANDLE h, std::uint8_t module, const char16_t* unit, std::int32_t id,
                                   const void* value, std::int32_t size) {
    return OnDevice(__func__, h, Args(module, unit, id, value, size), [&](Model&, Device& d) {
        if (value == nullptr || size <= 0) return BL_F_INVALIDPARAM;
        if (!d.HasModule(module)) return BL_F_NOTEXISTMODULE;
        const auto* in = static_cast<const std::uint8_t*>(value);
        if (module == 0x62) return WriteLaserParam(d, id, in, static_cast<std::size_t>(size)), BL_OK;
        // The old value is replaced together with its length: storing 2 bytes over 8 leaves 2, not
        // 2 new ones followed by 6 old ones.
        d.devParam2[id].assign(in, in + size);
        return BL_OK;
    });
}

// Card moves.
std::int32_t BreloP_CardIn(BHANDLE h, std::uint8_t module, std::int32_t side, std::int32_t noWait) {
    return OnDevice(__func__, h, Args(module, side, noWait),
                    [&](Model& m, Device& d) { return service::CardIn(m, d, module, side, noWait != 0); });
}
std::int32_t BreloP_CardOut(BHANDLE h, std::uint8_t module, std::int32_t side, std::int32_t noWait) {
    return OnDevice(__func__, h, Args(module, side, noWait),
                    [&](Model& m, Device& d) { return service::CardOut(m, d, module, side, noWait != 0); });
}
std::int32_t BreloP_CardMove(BHANDLE h, std::uint8_t from, std::uint8_t to, std::int32_t flag) {
    return OnDevice(__func__, h, Args(from, to, flag), [&](Model& m, Device& d) { return m.MoveCard(d, from, to); });
}
std::int32_t BreloP_CardMovePosition(BHANDLE h, std::uint8_t module, std::int32_t position) {
    return OnDevice(__func__, h, Args(module, position),
                    [&](Model& m, Device& d) { return m.MovePosition(d, module, position); });
}
std::int32_t BreloP_CardMoveSensor(BHANDLE h, std::uint8_t module, std::int32_t option, std::int32_t distance,
                                   std::int32_t speed) {
    return OnDevice(__func__, h, Args(module, option, distance, speed), [&](Model&, Device& d) {
        if (!d.HasModule(module)) return BL_F_NOTEXISTMODULE;
        // The card must be in the module named by the caller; a card elsewhere in the printer
        // counts as no card.
        if (!d.card || d.cardModule != module) return BL_F_NOCARDISINSIDE;
        // Option 3 stops the card at the module's contactless reader; any
        // other positioning move takes it away from the reader.
        const std::int32_t position = option == 3 ? 3 : 0;
        // The position changes only when the card reaches or leaves the contactless reader. From
        // 0, option 3 gives 3; from 3, option 1 gives 0; from 2, option 1 changes nothing, so a
        // card at the contact station still passes the check in BreloP_ICPowerOn2. Option 3 with
        // the card already at 3 keeps a running contactless session.
        if (position != d.cardPosition && (d.cardPosition == 3 || position == 3)) {
            // Power and session state end with the move in either direction, so a card that has
            // just come to the reader starts unpowered and needs BreloP_RFPowerOn2.
            d.rfPowered = false;
            d.rf.Reset();
            d.cardPosition = position;
        }
        return BL_OK;
    });
}
// The empty turn is open to module 0x62 only, and only without a jam; a jammed unit with no card
// falls through to BL_F_NOCARDISINSIDE. With a card in the module, a turn either sets laserTurned
// or ends in a jam.
std::int32_t BreloP_Flip(BHANDLE h, std::uint8_t module, std::int32_t a, std::int32_t b) {
    return OnDevice(__func__, h, Args(module, a, b), [&](Model&, Device& d) {
        if (!d.HasModule(module)) return BL_F_NOTEXISTMODULE;
        // The laser unit turns its holder also when it is empty (the issuing
        // engine checks the turn before a card comes).
        if (module == 0x62 && !d.card && !d.jammed) {
            d.laserTurned = true;
            return BL_OK;
        }
        if (!d.card || d.cardModule != module) return BL_F_NOCARDISINSIDE;
        // An existing jam fails at once, and Fire is not asked for a new fault. Since jammed stays
        // set, later flips of this card fail too until something else clears it.
        if (d.jammed || d.Fire(Fault::CardJam)) {
            d.jammed = true;
            d.laserTurned = false;
            return BL_F_CARDMOVE;
        }
        // The flag is set and not toggled, so two successful flips in a row leave it true.
        d.laserTurned = true;
        return BL_OK;
    });
}
std::int32_t BreloP_CardEject(BHANDLE h, std::uint8_t module) {
    return OnDevice(__func__, h, Args(module), [&](Model& m, Device& d) {
        if (!d.card || d.cardModule != module) return BL_F_NOCARDISINSIDE;
        return m.Eject(d, false);
    });
}
std::int32_t BreloP_CardEjectBin(BHANDLE h, std::uint8_t module, std::uint8_t bin) {
    return OnDevice(__func__, h, Args(module, bin), [&](Model& m, Device& d) {
        // Either is enough: a configured eject bin, or bin being the number of a fitted module.
        if (!d.cfg.ejectBin && !d.HasModule(bin)) return BL_F_NOTEXISTMODULE;
        if (!d.card || d.cardModule != module) return BL_F_NOCARDISINSIDE;
        // The number of the bin is not handed on. The second argument, true, is what sets this
        // call apart from BreloP_CardEject, which passes false.
        return m.Eject(d, true);
    });
}

// Contact head and chips.
std::int32_t BreloP_ICHContact(BHANDLE h, std::uint8_t module) {
    // Lowering the head asks only that the module exists; neither a card nor its position is
    // checked until the chip is powered.
    return OnDevice(__func__, h, Args(module), [&](Model&, Device& d) {
        if (!d.HasModule(module)) return BL_F_NOTEXISTMODULE;
        d.headDown = true;
        return BL_OK;
    });
}
std::int32_t BreloP_ICHDiscontact(BHANDLE h, std::uint8_t module) {
    return OnDevice(__func__, h, Args(module), [&](Model&, Device& d) {
        if (!d.HasModule(module)) return BL_F_NOTEXISTMODULE;
        d.headDown = false;
        // A lifted head no longer touches the chip, so its power state has to fall with it;
        // lowering the head again does not bring the power back.
        d.icPowered = false;
        return BL_OK;
    });
}
std::int32_t BreloP_ICPowerOn2(BHANDLE h, std::uint8_t module, std::int32_t* length, std::uint8_t* atr) {
    return OnDevice(__func__, h, Args(module, length, atr), [&](Model& m, Device& d) {
        // One code covers three cases: no card inside, a card in another module, and a card at a
        // position other than 2.
        if (!CardAt(d, module, 2)) return BL_F_MOVEPOSITION;
        return m.ChipPowerOn(d, length, atr);
    });
}
std::int32_t BreloP_ICPowerOff(BHANDLE h, std::int32_t a) {
    return shared::ChipPowerOff(__func__, h, Args(a));
}
// The module appears only in the argument text; the call takes the same path as BreloP_ICPowerOff,
// with no check that the card is in that module.
std::int32_t BreloP_ICPowerOff2(BHANDLE h, std::uint8_t module) {
    return shared::ChipPowerOff(__func__, h, Args(module));
}
std::int32_t BreloP_ICTransmit(BHANDLE h, std::int32_t mode, std::int32_t length, const std::uint8_t* cmd,
                               std::int32_t* respLength, std::uint8_t* resp) {
    return shared::ChipTransmit(__func__, h, Args(mode, length, cmd, respLength, resp), length, cmd, respLength, resp);
}
// Differs from BreloP_ICTransmit only in the first argument, which goes into the argument text.
// Both forms hand the same length, command and response buffers to shared::ChipTransmit.
std::int32_t BreloP_ICTransmit2(BHANDLE h, std::uint8_t module, std::int32_t length, const std::uint8_t* cmd,
                                std::int32_t* respLength, std::uint8_t* resp) {
    return shared::ChipTransmit(__func__, h, Args(module, length, cmd, respLength, resp), length, cmd, respLength, resp);
}
std::int32_t BreloP_RFPowerOn2(BHANDLE h, std::uint8_t module, std::int32_t* length, std::uint8_t* answer) {
    return OnDevice(__func__, h, Args(module, length, answer), [&](Model& m, Device& d) {
        // BreloP_CardMoveSensor with option 3 brings the card to this position; a later call with
        // another option takes it away, and powering on then answers BL_F_MOVEPOSITION.
        if (!CardAt(d, module, 3)) return BL_F_MOVEPOSITION;
        return m.RfPowerOn(d, length, answer);
    });
}
std::int32_t BreloP_RFPowerOff(BHANDLE h, std::int32_t a) {
    return shared::RfPowerOff(__func__, h, Args(a));
}
std::int32_t BreloP_RFPowerOff2(BHANDLE h, std::uint8_t module) {
    return shared::RfPowerOff(__func__, h, Args(module));
}
std::int32_t BreloP_RFTransmit(BHANDLE h, std::int32_t mode, std::int32_t length, const std::uint8_t* cmd,
                               std::int32_t* respLength, std::uint8_t* resp) {
    return shared::RfTransmit(__func__, h, Args(mode, length, cmd, respLength, resp), length, cmd, respLength, resp);
}
std::int32_t BreloP_RFTransmit2(BHANDLE h, std::uint8_t module, std::int32_t length, const std::uint8_t* cmd,
                                std::int32_t* respLength, std::uint8_t* resp) {
    // The frame's bytes are logged, so tests see what the reader received.
    const std::int32_t shown = cmd == nullptr ? 0 : std::clamp(length, 0, 300);
    // Only the logged bytes are limited: of a 1000-byte command 300 are shown, while the full
    // length goes on to the reader. A null command or a negative length shows none, which keeps
    // HexBytes from reading through a bad pointer or count.
    return shared::RfTransmit(__func__, h, Args(module, length) + ", [" + HexBytes(cmd, shown) + "], " +
                              Args(respLength, resp), length, cmd, respLength, resp);
}

// Magnetic encoder.
std::int32_t BreloP_SetEncConfig(BHANDLE h, std::uint8_t module, std::int32_t a, std::int32_t coercivity) {
    return OnDevice(__func__, h, Args(module, a, coercivity), [&](Model&, Device& d) {
        if (!service::IsMagModule(d, module)) return BL_F_NOTEXISTMODULE;
        // Both ends are allowed: 150 and 800 pass, 149 and 801 are refused and leave the former
        // coercivity in force.
        if (coercivity < 150 || coercivity > 800) return BL_F_SETENCCONFIG;
        d.coercivity = coercivity;
        return BL_OK;
    });
}
std::int32_t BreloP_SetEncBuffer(BHANDLE h, std::uint8_t module, std::uint8_t track, std::int32_t maxLength,
                                 const char16_t* text) {
    return OnDevice(__func__, h, Args(module, track, maxLength, text), [&](Model& m, Device& d) {
        if (!service::IsMagModule(d, module)) return BL_F_NOTEXISTMODULE;
        const int index = service::TrackIndex(track);
        if (index < 0 || text == nullptr) return BL_F_INVALIDPARAM;
        const std::int32_t r = m.SetTrack(d, index, brelo::U16ToUtf8(text), maxLength);
        // Text set here carries no key of the caller's, so the key that BreloP_SetCryptoEncBuffer
        // may have left for this track is reset. If SetTrack refuses the text, the key stays as it
        // was.
        if (r == BL_OK) d.writeKeys[index] = {};
        return r;
    });
}
std::int32_t BreloP_WriteEncoder(BHANDLE h, std::uint8_t module, std::uint8_t mask, std::uint8_t mode) {
    return OnDevice(__func__, h, Args(module, mask, mode), [&](Model& m, Device& d) {
        if (!service::IsMagModule(d, module)) return BL_F_NOTEXISTMODULE;
        // The last argument tells MagReady that this is a write; BreloP_ReadEncoder passes false.
        // The check has to come first because the key loop below dereferences d.card.
        if (!service::MagReady(d, module, true)) return BL_F_NOCARDISINSIDE;
        const std::int32_t r = m.WriteTracks(d, mask);
        // Each written track takes its key along onto the card, so a later read can tell which key
        // belongs to the text. Mask 5 has bits 0 and 2 set and copies keys 0 and 2. After a failed
        // write the card's keys are left alone.
        if (r == BL_OK)
            for (int i = 0; i < 4; ++i)
                if (mask & (1 << i)) d.card->trackKeys[i] = d.writeKeys[i];
        return r;
    });
}
// The scanner test must stay ahead of the magnetic checks, since there the mask picks the scanner
// and not a set of tracks. It applies to modules 0x60 to 0x6F; for any other module the same mask
// goes on to the track path.
std::int32_t BreloP_ReadEncoder(BHANDLE h, std::uint8_t module, std::uint8_t mask, std::uint8_t mode) {
    return OnDevice(__func__, h, Args(module, mask, mode), [&](Model& m, Device& d) {
        // Encoder 0x10 of a flipper is its bar-code scanner: a scan.
        if (mask == scanner::kEncoder && (module & 0xF0) == 0x60) return scanner::Scan(m, d, module);
        if (!service::IsMagModule(d, module)) return BL_F_NOTEXISTMODULE;
        if (!service::MagReady(d, module, false)) return BL_F_NOCARDISINSIDE;
        const std::int32_t r = m.ReadTracks(d, mask);
        // The keys are taken over from the card together with the read, because the card may be
        // gone by the time the text is fetched. Tracks outside the mask keep the keys of an
        // earlier read.
        if (r == BL_OK)
            for (int i = 0; i < 4; ++i)
                if (mask & (1 << i)) d.readKeys[i] = d.card->trackKeys[i];
        return r;
    });
}
std::int32_t BreloP_FetchEncoder(BHANDLE h, std::uint8_t module, std::uint8_t mask) {
    return OnDevice(__func__, h, Args(module, mask), [&](Model&, Device& d) {
        if (!service::IsMagModule(d, module)) return BL_F_NOTEXISTMODULE;
        // Nothing is read from the card here; the loop only asks whether data is waiting. Mask 3
        // needs tracks 0 and 1, one empty buffer among them is enough for BL_F_MAGRW, and mask 0
        // always passes for a magnetic module.
        for (int i = 0; i < 4; ++i)
            if ((mask & (1 << i)) && !d.readBuffer[i]) return BL_F_MAGRW;
        return BL_OK;
    });
}
std::int32_t BreloP_GetEncBuffer(BHANDLE h, std::uint8_t module, std::uint8_t track, std::int32_t* length,
                                 char16_t* text) {
    return OnDevice(__func__, h, Args(module, track, length, text), [&](Model&, Device& d) {
        if (!service::IsMagModule(d, module)) return BL_F_NOTEXISTMODULE;
        const int index = service::TrackIndex(track);
        if (index < 0) return BL_F_INVALIDPARAM;
        // A track without read data is an error of its own, distinct from a track that was read
        // and holds an empty text.
        if (!d.readBuffer[index]) return BL_F_MAGRW;
        // The caller of this entry gives no key, so a default one stands in its place beside the
        // key that came with the read. BreloP_GetCryptoEncBuffer makes the same call with the
        // caller's key.
        const std::string plain = service::TrackText(*d.readBuffer[index], d.readKeys[index], {});
        return GiveText(brelo::Utf8ToU16(plain), length, text);
    });
}

// Laser unit: no device handle.
std::int32_t BreloP_LaserConnect() {
    // No handle is involved: one present CommP printer with module 0x62 is enough, and the search
    // stops at the first. Without one, the flag keeps its former value.
    return Run(__func__, 0, "", [](Model& m) {
        for (const auto& d : m.devices)
            if (d->present && d->cfg.family == Family::CommP && d->HasModule(0x62)) {
                m.laserConnected = true;
                return BL_OK;
            }
        return BL_F_FOUNDNODEV;
    });
}
std::int32_t BreloP_LaserDisconnect() {
    return Run(__func__, 0, "", [](Model& m) {
        // Succeeds also when nothing was connected, so a program may call it during any cleanup.
        m.laserConnected = false;
        return BL_OK;
    });
}
std::int32_t BreloP_LaserCheckPort() {
    return Run(__func__, 0, "", [](Model& m) {
        if (!m.laserConnected) return BL_F_DEVIO;
        // The devices are searched again because the connected flag outlives the printer: if the
        // printer with the laser unit is no longer present, the port check fails although
        // BreloP_LaserConnect succeeded earlier.
        for (const auto& d : m.devices)
            if (d->present && d->cfg.family == Family::CommP && d->HasModule(0x62)) return BL_OK;
        return BL_F_DEVIO;
    });
}

}  // extern "C"

// Loading and unloading the library show in the printer's call log, so tests
// see the order in which a program loads its printer libraries.
namespace {
// The constructor attribute makes the loader run this before dlopen returns, or before main when
// the program is linked against the library, so the event comes ahead of any entry the program
// calls.
__attribute__((constructor)) void OnLibraryLoad() { VirtualPrinter::Instance().RecordLibraryEvent("BreloCommP (load)"); }
// Runs when the library is unloaded, or at normal process exit if it is still loaded then.
__attribute__((destructor)) void OnLibraryUnload() { VirtualPrinter::Instance().RecordLibraryEvent("BreloCommP (unload)"); }
}  // namespace

// Devices, cards and their operations. Every function here runs under the
// virtual printer's lock.
#include <algorithm>
#include <cstring>

#include "platform/Clock.h"
#include "platform/Text.h"
#include "vprinter/CardPrinting.h"
#include "vprinter/CardTests.h"
#include "vprinter/VirtualPrinter.h"

namespace brelo::vprinter {

namespace {

constexpr std::int32_t kTrackLimit[4] = {76, 37, 104, 69};

bool IsHopper(std::uint8_t module) { return (module & 0xF0) == 0x10; }
bool IsPrinterModule(std::uint8_t module) { return (module & 0xF0) == 0x40; }

bool NameMatches(const DeviceConfig& c, const char16_t* name) {
    if (name == nullptr) return false;
    const std::string n = brelo::U16ToUtf8(name);
    return !n.empty() && (n == c.deviceName || n == c.name);
}

// Copies `data` into a caller's buffer of `*length` bytes; the length
// becomes the number of bytes given back.
std::int32_t GiveBytes(const std::vector<std::uint8_t>& data, std::int32_t* length, std::uint8_t* out) {
    if (length == nullptr || out == nullptr) return BL_F_INVALIDPARAM;
    if (*length < 0 || static_cast<std::size_t>(*length) < data.size()) return BL_F_INSUFFICIENTBUF;
    std::copy(data.begin(), data.end(), out);
    *length = static_cast<std::int32_t>(data.size());
    return BL_OK;
}

}  // namespace

bool Device::Fire(Fault f) {
    for (auto it = faults.begin(); it != faults.end(); ++it) {
        if (it->fault != f) continue;
        if (it->skip > 0) {
            --it->skip;
            return false;
        }
        if (--it->count <= 0) faults.erase(it);
        return true;
    }
    return false;
}

bool Device::HasModule(std::uint8_t m) const {
    return std::find(cfg.modules.begin(), cfg.modules.end(), m) != cfg.modules.end();
}

Device* Model::FindDevice(const std::string& name) {
    for (auto& d : devices)
        if (d->cfg.deviceName == name || d->cfg.name == name) return d.get();
    return nullptr;
}

std::int32_t Model::FillList(Family f, BreloDeviceList* list, bool local, bool network) {
    if (list == nullptr) return BL_F_INVALIDPARAM;
    std::memset(list, 0, sizeof(*list));
    for (const auto& d : devices) {
        if (d->cfg.family != f || !d->present) continue;
        if (d->cfg.network ? !network : !local) continue;
        if (list->count >= kBreloMaxDevices) break;
        BreloDeviceListEntry& e = list->entries[list->count++];
        brelo::U16CopyTo(e.name, std::size(e.name), brelo::Utf8ToU16(d->cfg.name));
        brelo::U16CopyTo(e.idText, std::size(e.idText), brelo::Utf8ToU16(d->cfg.id));
        brelo::U16CopyTo(e.deviceName, std::size(e.deviceName), brelo::Utf8ToU16(d->cfg.deviceName));
        e.productId = d->cfg.productId;
    }
    return BL_OK;
}

std::int32_t Model::FillInfo(Family f, BreloDeviceInfo* info, const char16_t* name) {
    if (info == nullptr || name == nullptr) return BL_F_INVALIDPARAM;
    for (const auto& d : devices) {
        if (d->cfg.family != f || !d->present || !NameMatches(d->cfg, name)) continue;
        std::memset(info, 0, sizeof(*info));
        brelo::U16CopyTo(info->deviceName, std::size(info->deviceName), brelo::Utf8ToU16(d->cfg.deviceName));
        brelo::U16CopyTo(info->status, std::size(info->status),
                         brelo::Utf8ToU16(d->cfg.status.empty() ? "ONLINE" : d->cfg.status));
        info->mode = d->cfg.mode;
        info->productId = d->cfg.productId;
        char16_t* readers[4] = {info->icReader1, info->icReader2, info->rfReader1, info->rfReader2};
        for (int i = 0; i < 4; ++i) brelo::U16CopyTo(readers[i], 64, brelo::Utf8ToU16(d->cfg.readers[i]));
        return BL_OK;
    }
    return BL_F_NOTEXISTDEV;
}

BHANDLE Model::NewHandle() {
    // 0 means no device, and a handle still open is never given twice.
    while (nextHandle == 0 || handles.count(nextHandle)) ++nextHandle;
    return nextHandle++;
}

std::int32_t Model::OpenEmpty(Family f, BHANDLE* h) {
    if (h == nullptr) return BL_F_INVALIDPARAM;
    const BHANDLE id = NewHandle();
    handles[id] = {f, nullptr};
    *h = id;
    return BL_OK;
}

std::int32_t Model::OpenByName(Family f, BHANDLE* h, const char16_t* name) {
    if (h == nullptr || name == nullptr || *name == 0) return BL_F_INVALIDPARAM;
    for (auto& d : devices) {
        if (d->cfg.family != f || !d->present || !NameMatches(d->cfg, name)) continue;
        if (d->cfg.badSetup) return BL_F_INVALIDPARAM;
        // Opening again resets a fault that a print left.
        if (d->faultUntilReset) {
            d->ribbonEmpty = false;
            d->faultUntilReset = false;
        }
        const BHANDLE id = NewHandle();
        handles[id] = {f, d.get()};
        *h = id;
        return BL_OK;
    }
    return BL_F_NOTEXISTDEV;
}

std::int32_t Model::Close(BHANDLE h) {
    auto it = handles.find(h);
    if (it == handles.end()) return BL_F_INVALIDHANDLE;
    // The pictures of the cards printed through the handle are in their files.
    FlushCardPictures();
    if (it->second.device != nullptr) it->second.device->svc.Closed(h);
    handles.erase(it);
    return BL_OK;
}

Device* Model::DeviceOf(BHANDLE h, std::int32_t& err) {
    auto it = handles.find(h);
    if (it == handles.end()) {
        err = BL_F_INVALIDHANDLE;
        return nullptr;
    }
    Device* d = it->second.device;
    if (d == nullptr) {
        err = BL_F_DEVNOTOPENED;
        return nullptr;
    }
    if (d->present && d->Fire(Fault::DeviceVanishes)) d->present = false;
    if (!d->present) {
        err = BL_F_DEVIO;
        return nullptr;
    }
    err = BL_OK;
    return d;
}

std::int32_t Model::Feed(Device& d, std::uint8_t module) {
    if (d.card) return BL_F_CARDISINSIDE;
    Card c;
    c.chip = d.cfg.chip;
    if (c.chip != ChipKind::None) c.uid = d.cfg.uid;
    if (c.chip == ChipKind::Mifare1K) c.mifare.Format(d.cfg.uid);
    if (c.chip == ChipKind::Desfire) c.desfire.Format();
    c.atr = d.cfg.atr;
    d.card = std::move(c);
    d.writeBuffer = {};  // a new card gets nothing of the one before
    d.cardModule = module;
    d.cardPosition = 0;
    d.readBuffer = {};
    // A card that jams on its way in stays inside until it is taken out.
    if (d.Fire(Fault::CardJam)) {
        d.Jam(0);
        return BL_F_CARDMOVE;
    }
    return BL_OK;
}

std::int32_t Model::MoveCard(Device& d, std::uint8_t from, std::uint8_t to) {
    if (!d.HasModule(from) || !d.HasModule(to)) return BL_F_NOTEXISTMODULE;
    if (d.jammed) return BL_F_CARDMOVE;
    if (!d.card) {
        if (!IsHopper(from)) return BL_F_NOCARDISINSIDE;
        const std::int32_t r = Feed(d, from);
        if (r != BL_OK) return r;
    } else if (d.cardModule != from) {
        return BL_F_NOCARDISINSIDE;
    }
    if (d.Fire(Fault::CardJam)) {
        d.Jam(IsPrinterModule(to) ? 1 : (to & 0xF0) == 0x60 ? 6 : 2);
        return BL_F_CARDMOVE;
    }
    if (const std::int32_t r = Arrive(d, to); r != BL_OK) return r;
    d.cardModule = to;
    d.cardPosition = 0;
    d.icPowered = d.rfPowered = false;
    d.laserTurned = false;
    d.readBuffer = {};
    return BL_OK;
}

std::int32_t Model::Arrive(Device& d, std::uint8_t to) {
    if (!IsPrinterModule(to)) return BL_OK;
    const bool counted = d.cfg.ribbonCapacity > 0;
    if (d.Fire(Fault::RibbonOut) || (counted && d.ribbonLeft <= 0)) {
        d.ribbonEmpty = true;
        return BL_F_EMPTYRIBBON;
    }
    if (counted) --d.ribbonLeft;
    return BL_OK;
}

std::int32_t Model::MovePosition(Device& d, std::uint8_t module, std::int32_t position) {
    if (!d.card || d.cardModule != module) return BL_F_NOCARDISINSIDE;
    if (d.jammed) return BL_F_CARDMOVE;
    if (d.Fire(Fault::CardJam)) {
        d.Jam(module == d.cfg.magEncoder ? 3 : module == d.cfg.chipStation ? 4 : 5);
        return BL_F_MOVEPOSITION;
    }
    if (position != d.cardPosition) {
        d.icPowered = d.rfPowered = false;
        d.rf.Reset();
    }
    d.cardPosition = position;
    return BL_OK;
}

std::int32_t Model::Eject(Device& d, bool toBin) {
    if (!d.card) return BL_F_NOCARDISINSIDE;
    printing::CardLeaves(*this, d, toBin ? "reject bin" : "ejected");
    finished.push_back({d.cfg.deviceName, toBin, std::move(*d.card)});
    d.card.reset();
    d.cardModule = 0;
    d.cardPosition = 0;
    d.jammed = d.encodeFailed = false;
    d.icPowered = d.rfPowered = d.headDown = d.laserTurned = false;
    d.rf.Reset();
    d.readBuffer = {};
    return BL_OK;
}

std::int32_t Model::SetTrack(Device& d, int track, std::string text, std::int32_t maxLength) {
    if (track < 0 || track > 3 || maxLength < 0) return BL_F_INVALIDPARAM;  // an empty text clears the track
    const std::int32_t limit = std::min(maxLength, kTrackLimit[track]);
    if (static_cast<std::int32_t>(text.size()) > limit) return BL_F_INVALIDPARAM;
    d.writeBuffer[track] = std::move(text);
    return BL_OK;
}

std::int32_t Model::WriteTracks(Device& d, int mask) {
    if (!d.card) return BL_F_NOCARDISINSIDE;
    if ((mask & 0x0F) == 0) return BL_F_INVALIDPARAM;
    if (d.Fire(Fault::EncodingFailure)) {
        d.encodingError = "Magnetic stripe encoding failed";
        d.encodeFailed = true;
        return BL_F_MAGRW;
    }
    for (int i = 0; i < 4; ++i)
        if (mask & (1 << i)) d.card->tracks[i] = d.writeBuffer[i];
    return BL_OK;
}

std::int32_t Model::ReadTracks(Device& d, int mask) {
    if (!d.card) return BL_F_NOCARDISINSIDE;
    if ((mask & 0x0F) == 0) return BL_F_INVALIDPARAM;
    for (int i = 0; i < 4; ++i)
        if (mask & (1 << i)) d.readBuffer[i] = d.card->tracks[i];
    return BL_OK;
}

std::int32_t Model::ChipPowerOn(Device& d, std::int32_t* length, std::uint8_t* answer) {
    if (!d.card) return BL_F_NOCARDISINSIDE;
    const bool fired = d.Fire(Fault::EncodingFailure);
    if (fired || d.card->atr.empty()) {
        d.encodingError = "Contact chip encoding failed";
        if (fired) d.encodeFailed = true;
        return BL_F_ENCODING;
    }
    const std::int32_t r = GiveBytes(d.card->atr, length, answer);
    if (r == BL_OK) d.icPowered = true;
    return r;
}

std::int32_t Model::RfPowerOn(Device& d, std::int32_t* length, std::uint8_t* answer) {
    if (!d.card) return BL_F_NOCARDISINSIDE;
    const bool fired = d.Fire(Fault::EncodingFailure);
    if (fired || d.card->chip == ChipKind::None) {
        d.encodingError = "Contactless chip encoding failed";
        if (fired) d.encodeFailed = true;
        return BL_F_ENCODING;
    }
    // Card type, ATQA, SAK, UID length, then the UID in bytes 5 to 11.
    const auto& uid = d.card->uid;
    const bool desfire = d.card->chip == ChipKind::Desfire;
    const std::uint8_t atqa0 = desfire ? 0x44 : 0x04, atqa1 = desfire ? 0x03 : 0x00, sak = desfire ? 0x20 : 0x08;
    std::vector<std::uint8_t> a = {0x00, atqa0, atqa1, sak, static_cast<std::uint8_t>(uid.size())};
    a.insert(a.end(), uid.begin(), uid.end());
    a.resize(12, 0);
    const std::int32_t r = GiveBytes(a, length, answer);
    if (r == BL_OK) {
        d.rfPowered = true;
        d.rf.Reset();
    }
    return r;
}

std::int32_t Model::ChipTransmit(Device& d, std::int32_t length, const std::uint8_t* cmd, std::int32_t* respLength,
                                 std::uint8_t* resp) {
    if (!d.card || !d.icPowered) return BL_F_ENCODING;
    if (cmd == nullptr || length < 4) return BL_F_INVALIDPARAM;
    std::vector<std::uint8_t> answer;
    std::vector<std::uint8_t>& mem = d.card->chipMemory;
    const std::size_t offset = static_cast<std::size_t>(cmd[2]) << 8 | cmd[3];
    if (cmd[1] == 0xB0 && length >= 5) {
        // READ BINARY: Le bytes from the offset (0 means 256).
        const std::size_t n = cmd[4] ? cmd[4] : 256;
        if (offset + n > mem.size()) {
            answer = {0x6B, 0x00};
        } else {
            answer.assign(mem.begin() + std::ptrdiff_t(offset), mem.begin() + std::ptrdiff_t(offset + n));
            answer.insert(answer.end(), {0x90, 0x00});
        }
    } else if (cmd[1] == 0xD6 && length >= 5) {
        // UPDATE BINARY: Lc bytes at the offset.
        const std::size_t n = cmd[4];
        if (static_cast<std::size_t>(length) < 5 + n) answer = {0x67, 0x00};
        else if (offset + n > mem.size()) answer = {0x6B, 0x00};
        else {
            std::copy(cmd + 5, cmd + 5 + n, mem.begin() + std::ptrdiff_t(offset));
            answer = {0x90, 0x00};
        }
    } else if (cmd[1] == 0xA4) {
        answer = {0x90, 0x00};  // SELECT
    } else if (cmd[1] == 0x84 && length >= 5) {
        // GET CHALLENGE: a fixed sequence keeps the exchange repeatable.
        for (int i = 0; i < cmd[4]; ++i) answer.push_back(static_cast<std::uint8_t>(0xA5 ^ i));
        answer.insert(answer.end(), {0x90, 0x00});
    } else {
        answer = {0x6D, 0x00};
    }
    return GiveBytes(answer, respLength, resp);
}

std::int32_t Model::RfTransmit(Device& d, std::int32_t length, const std::uint8_t* cmd, std::int32_t* respLength,
                               std::uint8_t* resp) {
    if (!d.card || !d.rfPowered) return BL_F_ENCODING;
    if (cmd == nullptr || length <= 0) return BL_F_INVALIDPARAM;
    return GiveBytes(d.rf.Transmit(*d.card, cmd, static_cast<std::size_t>(length)), respLength, resp);
}

std::int32_t Model::SetConfig(Device& d, std::int32_t item, std::int32_t value) {
    d.config[item] = value;
    return BL_OK;
}

std::int32_t Model::GetConfig(Device& d, std::int32_t item, std::int32_t* value) {
    if (value == nullptr) return BL_F_INVALIDPARAM;
    const auto it = d.config.find(item);
    *value = it == d.config.end() ? 0 : it->second;
    return BL_OK;
}

std::uint64_t Model::StatusP(const Device& d, std::uint8_t module) const {
    // The card's sensors, busy bits and fixed bits of the module kinds.
    std::uint64_t s = d.svc.StatusBits(module, brelo::TickCount()) | service::ServiceStatusBits(d, module);
    if (IsPrinterModule(module)) {
        s |= FirmwareStatusBits(d, module);
        if (d.cfg.magEncoder == module) s |= 1u << 15;
        if (module == 0x40) {
            if (d.jammed) s |= 1ull << 33;  // failed to move card
            // An empty ribbon: the search for the next panel failed (bit 55)
            // and the ribbon is empty (bit 54). The firmware sets bit 54
            // only together with an error bit, as a real printer does.
            if (d.ribbonEmpty) s |= (1ull << 54) | (1ull << 55);
            if (d.encodeFailed) s |= 1ull << 39;  // magnetic read/write failed
        }
    } else if (module == 0x62) {
        if (d.laserTurned) s |= 1u << 21;
        if (d.jammed) s |= 1ull << 35;        // card move failed
        if (d.encodeFailed) s |= 1ull << 37;  // magnetic read/write failed
    } else if ((module & 0xF0) == 0x60) {
        if (d.cfg.chipStation == module) s |= 1u << 11;
    }
    return s;
}

}  // namespace brelo::vprinter

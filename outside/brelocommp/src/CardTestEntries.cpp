// BreloCommP entries the card printer test program drives: card moves
// through the module chain (CardMove2 also serves the diagnostics
// program), the flipper's pass orders, manual mode and the encrypted
// magnetic tracks.
#include <algorithm>

#include "platform/Text.h"
#include "printlib/BreloExports.h"
#include "vprinter/CardTests.h"
#include "vprinter/StandIn.h"

using namespace brelo::vprinter;

namespace {

// Serves card moves, flipper passes, manual mode and keyed magnetic tracks by handing the device
// and the arguments that matter to service functions. The keyed entries work like the plain track
// entries and share their buffers: a key is stored beside the text when it is set, goes to the
// card with BreloP_WriteEncoder, and comes back with BreloP_ReadEncoder, after which the text is
// fetched with a key from the caller. Keys are 16 bytes read through a bare pointer, so callers
// must supply all 16.
std::string KeyText(const std::uint8_t* key) { return key ? HexBytes(key, 16) : "null"; }

// Copies the key, so the caller's bytes are not needed after the call. A null pointer would give a
// value-initialized key; both entries that use this function refuse null before they get here.
TrackKey KeyOf(const std::uint8_t* key) {
    TrackKey k{};
    if (key) std::copy(key, key + 16, k.begin());
    return k;
}

}  // namespace

extern "C" {

// The call flips the mode and does not report the new one: a second call undoes the first, so a
// program has to keep count itself.
std::int32_t BreloP_ToggleManualMode(BHANDLE h) {
    return OnDevice(__func__, h, "", [](Model&, Device& d) {
        d.manualMode = !d.manualMode;
        return BL_OK;
    });
}

std::int32_t BreloP_CardMove2(BHANDLE h, std::uint8_t from, std::uint8_t line, std::uint8_t to, std::uint8_t b,
                              std::int32_t i) {
    return OnDevice(__func__, h, Args(from, line, to, b, i),
                    [&](Model& m, Device& d) { return service::CardMove2(m, d, from, line, to); });
}

std::int32_t BreloP_CardEject2(BHANDLE h, std::uint8_t module, std::int32_t a, std::uint8_t dest,
                               std::int32_t param) {
    return OnDevice(__func__, h, Args(module, a, dest, param),
                    [&](Model& m, Device& d) { return service::CardEject2(m, d, module, dest, param); });
}

std::int32_t BreloP_CardPass(BHANDLE h, std::uint8_t flipper, std::uint8_t mode, std::int32_t a, std::int32_t b) {
    return OnDevice(__func__, h, Args(flipper, mode, a, b),
                    [&](Model&, Device& d) { return service::CardPass(d, flipper, mode); });
}

std::int32_t BreloP_CardFlipPass(BHANDLE h, std::uint8_t flipper, std::uint8_t mode, std::int32_t a) {
    return OnDevice(__func__, h, Args(flipper, mode, a),
                    [&](Model&, Device& d) { return service::CardFlipPass(d, flipper, mode); });
}

std::int32_t BreloP_CardMoveQuick(BHANDLE h, std::uint8_t module, std::uint8_t side, std::int32_t a,
                                  std::int32_t b) {
    return OnDevice(__func__, h, Args(module, side, a, b),
                    [&](Model& m, Device& d) { return service::CardMoveQuick(m, d, module, side); });
}

std::int32_t BreloP_SetCryptoEncBuffer(BHANDLE h, std::uint8_t module, std::uint8_t track, std::int32_t maxLength,
                                       const char16_t* text, const std::uint8_t* key) {
    // The argument text is built before the lambda checks anything, which is why KeyText has to
    // cope with a null key.
    return OnDevice(__func__, h, Args(module, track, maxLength, text) + ", key " + KeyText(key),
                    [&](Model& m, Device& d) {
                        if (!service::IsMagModule(d, module)) return BL_F_NOTEXISTMODULE;
                        const int index = service::TrackIndex(track);
                        if (index < 0 || text == nullptr || key == nullptr) return BL_F_INVALIDPARAM;
                        const std::int32_t r = m.SetTrack(d, index, brelo::U16ToUtf8(text), maxLength);
                        // The key is replaced only after SetTrack has accepted the text, so a
                        // refused text does not leave its key beside the older one.
                        if (r == BL_OK) d.writeKeys[index] = KeyOf(key);
                        return r;
                    });
}

std::int32_t BreloP_GetCryptoEncBuffer(BHANDLE h, std::uint8_t module, std::uint8_t track, std::int32_t* length,
                                       char16_t* text, const std::uint8_t* key) {
    return OnDevice(__func__, h, Args(module, track, length, text) + ", key " + KeyText(key),
                    [&](Model&, Device& d) {
                        if (!service::IsMagModule(d, module)) return BL_F_NOTEXISTMODULE;
                        const int index = service::TrackIndex(track);
                        if (index < 0 || key == nullptr) return BL_F_INVALIDPARAM;
                        if (!d.readBuffer[index]) return BL_F_MAGRW;
                        // TrackText gets both keys, the one that came with the read and the one
                        // given now. The call returns text and no error of its own, so BL_F_MAGRW
                        // above means only that nothing was read.
                        const std::string read = service::TrackText(*d.readBuffer[index], d.readKeys[index], KeyOf(key));
                        return GiveText(brelo::Utf8ToU16(read), length, text);
                    });
}

}  // extern "C"

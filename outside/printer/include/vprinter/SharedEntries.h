// The entries that both stand-in printer libraries offer over the same step:
// each library's exported name logs itself with its own arguments and
// forwards here, so the step is written once.
#pragma once
#include <cstdint>
#include <string>
#include <utility>

#include "vprinter/Documents.h"
#include "vprinter/StandIn.h"

namespace brelo::vprinter::shared {

// Chips and contactless cards.
inline std::int32_t ChipPowerOff(const char* entry, BHANDLE h, std::string args) {
    return OnDevice(entry, h, std::move(args), [](Model& m, Device& d) {
        m.ChipPowerOff(d);
        return BL_OK;
    });
}
inline std::int32_t ChipTransmit(const char* entry, BHANDLE h, std::string args, std::int32_t length,
                                 const std::uint8_t* cmd, std::int32_t* respLength, std::uint8_t* resp) {
    return OnDevice(entry, h, std::move(args),
                    [&](Model& m, Device& d) { return m.ChipTransmit(d, length, cmd, respLength, resp); });
}
inline std::int32_t RfPowerOff(const char* entry, BHANDLE h, std::string args) {
    return OnDevice(entry, h, std::move(args), [](Model& m, Device& d) {
        m.RfPowerOff(d);
        return BL_OK;
    });
}
inline std::int32_t RfTransmit(const char* entry, BHANDLE h, std::string args, std::int32_t length,
                               const std::uint8_t* cmd, std::int32_t* respLength, std::uint8_t* resp) {
    return OnDevice(entry, h, std::move(args),
                    [&](Model& m, Device& d) { return m.RfTransmit(d, length, cmd, respLength, resp); });
}

// The open design document and its fields.
inline std::int32_t CloseDocument(const char* entry, BHANDLE h) {
    return Run(entry, h, "", [&](Model& m) { return docs::Close(m, h); });
}
inline std::int32_t FieldCount(const char* entry, BHANDLE h, std::int32_t* count) {
    return Run(entry, h, Args(count), [&](Model& m) { return docs::FieldCount(m, h, count); });
}
inline std::int32_t FieldName(const char* entry, BHANDLE h, std::int32_t index, char16_t* name, std::int32_t chars) {
    return Run(entry, h, Args(index, name, chars), [&](Model& m) { return docs::FieldName(m, h, index, name, chars); });
}
inline std::int32_t FieldValue(const char* entry, BHANDLE h, const char16_t* name, char16_t* value) {
    return Run(entry, h, Args(name, value), [&](Model& m) { return docs::FieldValue(m, h, name, value); });
}
inline std::int32_t SetFieldValue(const char* entry, BHANDLE h, const char16_t* name, const char16_t* value) {
    return Run(entry, h, Args(name, value), [&](Model& m) { return docs::SetFieldValue(m, h, name, value); });
}
inline std::int32_t FieldLinkedUnitInfo2(const char* entry, BHANDLE h, const char16_t* name, UnitInfo2* info,
                                         std::int32_t flag) {
    return Run(entry, h, Args(name, info, flag), [&](Model& m) { return docs::FieldLinkedUnitInfo2(m, h, name, info); });
}

}  // namespace brelo::vprinter::shared

// BreloCommP over the virtual printer: firmware download, the extended
// status and the write-back of the device parameters under the system
// password.
#include <algorithm>
#include <cstring>

#include "platform/Text.h"
#include "printlib/BreloExports.h"
#include "vprinter/PrintJobs.h"
#include "vprinter/StandIn.h"

using namespace brelo::vprinter;

extern "C" {

std::int32_t BreloP_ExWriteData(BHANDLE h, const std::uint8_t* data, std::int32_t length) {
    return OnDevice(__func__, h, Args(data, length),
                    [&](Model& m, Device& d) {
                        if (jobs::IsPrintData(d, data, length)) return jobs::TakePrintData(m, d, data, length);
                        return WriteFirmwareData(m, d, data, length);
                    });
}

// 64 bytes; bytes 18 and 19 as configured, the rest 0.
std::int32_t BreloP_GetStatusEx(BHANDLE h, std::uint8_t module, void* record, std::int32_t* size) {
    return OnDevice(__func__, h, Args(module, record, size), [&](Model&, Device& d) {
        if (record == nullptr || size == nullptr || *size <= 0) return BL_F_INVALIDPARAM;
        if (!HasFirmwareModule(d, module)) return BL_F_NOTEXISTMODULE;
        std::uint8_t ex[64] = {};
        ex[18] = d.firmware.statusEx18;
        ex[19] = d.firmware.statusEx19;
        const std::int32_t n = std::min<std::int32_t>(*size, 64);
        std::memcpy(record, ex, static_cast<std::size_t>(n));
        *size = n;
        return BL_OK;
    });
}

// Only the download flag of the flags word is kept; only under the
// configured system password.
std::int32_t BreloP_ExSetDevParam(BHANDLE h, const void* record, std::int32_t size, const char16_t* password) {
    return OnDevice(__func__, h, Args(record, size, static_cast<const void*>(password)), [&](Model&, Device& d) {
        if (record == nullptr || size < BreloBlocks::kDevParamFlags + 4) return BL_F_INVALIDPARAM;
        const std::string& expected = d.firmware.systemPassword;
        if (password == nullptr || expected.empty() || brelo::U16ToUtf8(password) != expected)
            return BL_F_INVALIDPARAM;
        std::uint32_t flags = 0;
        std::memcpy(&flags, static_cast<const std::uint8_t*>(record) + BreloBlocks::kDevParamFlags, 4);
        d.firmware.downloadFlag = (flags & BreloBlocks::kDevParamDownload) != 0;
        return BL_OK;
    });
}

}  // extern "C"

// The table-driven CRC: a table built for a parameter set, update and
// compute over bytes, and one kept table for each of the protocols' sets.
#include "platform/Crc.h"

namespace brelo {

CrcTable::CrcTable(const CrcParams& params) : params_(params) {
    if (params_.width < 8) params_.width = 8;
    if (params_.width > 32) params_.width = 32;
    mask_ = params_.width == 32 ? 0xFFFFFFFFu : ((1u << params_.width) - 1u);
    const std::uint32_t top = 1u << (params_.width - 1);
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t c = i << (params_.width - 8);
        for (int bit = 0; bit < 8; ++bit) c = (c & top) ? ((c << 1) ^ params_.poly) : (c << 1);
        table_[i] = c & mask_;
    }
}

std::uint32_t CrcTable::Update(std::uint32_t crc, const void* data, std::size_t n) const {
    const auto* p = static_cast<const std::uint8_t*>(data);
    const int shift = params_.width - 8;
    crc &= mask_;
    for (std::size_t i = 0; i < n; ++i) crc = ((crc << 8) ^ table_[((crc >> shift) ^ p[i]) & 0xFF]) & mask_;
    return crc;
}

std::uint32_t CrcTable::Compute(const void* data, std::size_t n) const {
    return (Update(params_.init, data, n) ^ params_.xorOut) & mask_;
}

namespace {
bool Same(const CrcParams& a, const CrcParams& b) {
    return a.width == b.width && a.poly == b.poly && a.init == b.init && a.xorOut == b.xorOut;
}
}  // namespace

std::uint32_t Crc(const CrcParams& params, const void* data, std::size_t n) {
    static const CrcTable umts(kCrc16Umts);
    static const CrcTable ccitt(kCrc16CcittFalse);
    static const CrcTable crc32(kCrc32Msb);
    if (Same(params, kCrc16Umts)) return umts.Compute(data, n);
    if (Same(params, kCrc16CcittFalse)) return ccitt.Compute(data, n);
    if (Same(params, kCrc32Msb)) return crc32.Compute(data, n);
    return CrcTable(params).Compute(data, n);
}

}  // namespace brelo

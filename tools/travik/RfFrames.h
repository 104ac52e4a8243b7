// The contactless reader's command frames and the decoding of its answers.
#pragma once
#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace travik {

using Frame = std::vector<std::uint8_t>;

// The side byte of a block frame: 0x00 for side 1 ("A Side"), 0x04 else.
constexpr std::uint8_t RfSideByte(std::uint32_t side) { return side == 1 ? 0x00 : 0x04; }

Frame RfUidFrame();
Frame RfAuthFrame(const std::array<std::uint8_t, 6>& key);
Frame RfWriteFrame(std::uint32_t side, std::int32_t block, const std::array<std::uint8_t, 16>& data);
Frame RfReadFrame(std::uint32_t side, std::int32_t block);

// The key edit's text as six bytes: only 0-9 and A-F count, two digits a
// byte, ending at the first missing digit.
std::array<std::uint8_t, 6> RfKeyOf(const QString& text);
// The identifier of a read-identifier answer; empty when the answer names
// none or does not hold all of it.
Frame RfDecodeUid(const std::uint8_t* answer, std::int32_t length);
// The data of a successful read-block answer (at most 16 bytes), or none.
std::optional<Frame> RfDecodeBlock(const std::uint8_t* answer, std::int32_t length);
// Bytes as "%02X " with the trailing blank removed.
QString HexText(const std::uint8_t* bytes, std::int32_t length);

}  // namespace travik

// The contactless reader's frames: uid, authentication, block write and
// read, the key of a text, and the decoding of uid and block answers.
#include "RfFrames.h"

#include <algorithm>

#include "platform/FormatQt.h"

namespace travik {

Frame RfUidFrame() { return {0xFD, 0x00, 0x00, 0x00, 0x01, 0x17}; }

Frame RfAuthFrame(const std::array<std::uint8_t, 6>& key) {
    Frame f = {0xFD, 0x2F, 0x00, 0x00, 0x06};
    f.insert(f.end(), key.begin(), key.end());
    return f;
}

Frame RfWriteFrame(std::uint32_t side, std::int32_t block, const std::array<std::uint8_t, 16>& data) {
    Frame f = {0xFD, 0x37, RfSideByte(side), 0x00, 0x11, static_cast<std::uint8_t>(block & 0xFF)};
    f.insert(f.end(), data.begin(), data.end());
    return f;
}

Frame RfReadFrame(std::uint32_t side, std::int32_t block) {
    return {0xFD, 0x35, RfSideByte(side), 0x00, 0x01, static_cast<std::uint8_t>(block & 0xFF)};
}

std::array<std::uint8_t, 6> RfKeyOf(const QString& text) {
    QString digits;
    for (QChar c : text)
        if ((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F')) digits += c;
    const auto nibble = [](QChar c) { return c <= u'9' ? c.unicode() - u'0' : c.unicode() - u'A' + 10; };
    std::array<std::uint8_t, 6> key{};
    // A byte without its second digit stays 0.
    for (int i = 0; i < 6 && 2 * i + 1 < digits.size(); ++i)
        key[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(nibble(digits[2 * i]) << 4 | nibble(digits[2 * i + 1]));
    return key;
}

Frame RfDecodeUid(const std::uint8_t* a, std::int32_t length) {
    if (a == nullptr || length < 4 || a[0] != 0 || a[3] == 0xFF) return {};
    int size = 4;
    if (a[3] != 0x42) {
        if (length < 10) return {};
        size = a[9] == 2 ? 7 : a[9] == 3 ? 10 : 4;
    }
    if (length < 10 + size) return {};
    return Frame(a + 10, a + 10 + size);
}

std::optional<Frame> RfDecodeBlock(const std::uint8_t* a, std::int32_t length) {
    if (a == nullptr || length < 3 || a[0] != 0 || a[length - 2] != 0x90 || a[length - 1] != 0x00) return std::nullopt;
    return Frame(a + 1, a + 1 + std::min(length - 3, 16));
}

QString HexText(const std::uint8_t* bytes, std::int32_t length) {
    QString s;
    for (std::int32_t i = 0; i < length; ++i) s += brelo::QFormat(QStringLiteral("%02X "), bytes[i]);
    if (s.endsWith(u' ')) s.chop(1);
    return s;
}

}  // namespace travik

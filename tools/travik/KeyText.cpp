// The magnetic page's key text: hexadecimal pairs to characters and back,
// and the 16-byte key block of a text in either form.
#include "KeyText.h"

namespace travik {

namespace {

int HexValue(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9') return u - u'0';
    if (u >= u'A' && u <= u'F') return u - u'A' + 10;
    if (u >= u'a' && u <= u'f') return u - u'a' + 10;
    return -1;
}

}  // namespace

QString HexTextToChars(const QString& text) {
    QString digits;
    for (QChar c : text) {
        if (c == u' ' || c == u'\t') continue;
        if (HexValue(c) < 0) break;
        digits += c.toUpper();
    }
    QString out;
    for (int i = 0; i + 1 < digits.size(); i += 2)
        out += QChar(static_cast<char16_t>(HexValue(digits[i]) * 16 + HexValue(digits[i + 1])));
    return out;
}

QString CharsToHexText(const QString& text) {
    QString out;
    for (QChar c : text) {
        if (!out.isEmpty()) out += u' ';
        out += QString::asprintf("%02X", static_cast<unsigned>(c.unicode() & 0xFF));
    }
    return out;
}

KeyBlock KeyTextToBytes(const QString& text) {
    // By way of the hexadecimal form: each digit pair is one byte.
    KeyBlock block{};
    const QString hex = HexTextToChars(CharsToHexText(text));
    for (int i = 0; i < hex.size() && i < 16; ++i) block[static_cast<std::size_t>(i)] = hex[i].unicode() & 0xFF;
    return block;
}

KeyBlock KeyBlockOf(const QString& keyText, bool hexMode) {
    return KeyTextToBytes(hexMode ? HexTextToChars(keyText) : keyText);
}

}  // namespace travik

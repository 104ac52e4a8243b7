// The leading integer of a typed text: blanks, an optional sign and the
// digits after them, held within the int range.
#include "properties/TextNumber.h"

#include <algorithm>
#include <climits>

int LeadingInt(const QString& text) {
    qsizetype i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) ++i;
    bool neg = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) neg = text[i++] == u'-';
    long long v = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i)
        v = std::min<long long>(v * 10 + (text[i].unicode() - u'0'), 1LL << 32);
    return static_cast<int>(std::clamp<long long>(neg ? -v : v, INT_MIN, INT_MAX));
}

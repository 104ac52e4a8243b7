// Sequence formulas: =SEQ("format", start, end, step).
#include <QRegularExpression>
#include <algorithm>
#include <climits>

#include "database/CBreloDB.h"
#include "platform/FormatQt.h"

namespace {

// Leading integer of an item: optional sign and digits, 0 without digits.
int ItemValue(const QString& item, bool& hasDigits) {
    int i = 0;
    bool neg = false;
    if (i < item.size() && (item[i] == u'+' || item[i] == u'-')) {
        neg = item[i] == u'-';
        ++i;
    }
    long long v = 0;
    hasDigits = false;
    while (i < item.size() && item[i].isDigit() && item[i].unicode() < 128) {
        hasDigits = true;
        v = std::min<long long>(v * 10 + (item[i].unicode() - u'0'), 1LL << 31);
        ++i;
    }
    v = neg ? -v : v;
    return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX));
}

// The first check of the format text: one '%', with a 'd' close behind it.
bool PassesCharacterCheck(const QString& f) {
    const int len = static_cast<int>(f.size());
    int percents = 0;
    for (int j = 0; j < len; ++j) {
        if (f[j] != u'%') continue;
        ++percents;
        const int after = len - 1 - j;
        if (after >= 1 && f[j + 1] == u'.') return false;
        if (after >= 2) {
            const bool d = f[j + 1] == u'd' || f[j + 2] == u'd' || (after >= 3 && f[j + 3] == u'd');
            if (!d) return false;
        }
    }
    return percents == 1;
}

struct SeqParts {
    QString format;
    QStringList items;
};

// Splits a formula into its format and number items; false when its shape
// is wrong. `format` is set as soon as it is known.
// With `blanksBeforeQuote` white space before the opening quote is skipped
// (the first value of a formula is shown even where the check refuses it).
bool SplitFormula(const QString& text, SeqParts& parts, bool blanksBeforeQuote = false) {
    const QString t = text.trimmed();
    if (t.size() <= 6 || t[4] != u'(' || t.back() != u')' || !t.contains(QLatin1String("=SEQ("))) return false;
    QString args = t.mid(5, t.size() - 6);
    if (blanksBeforeQuote) {
        qsizetype lead = 0;
        while (lead < args.size() && args[lead].isSpace()) ++lead;
        args.remove(0, lead);
    }
    const int firstQ = static_cast<int>(args.indexOf(u'"'));
    const int lastQ = static_cast<int>(args.lastIndexOf(u'"'));
    if (firstQ != 0 || lastQ <= firstQ) return false;
    parts.format = args.mid(1, lastQ - 1);
    // No comma after the format: no number items (the format still counts
    // as taken).
    const int comma = static_cast<int>(args.indexOf(u',', lastQ));
    if (comma < 0) return true;
    for (const QString& item : args.mid(comma + 1).split(u',')) parts.items << item.trimmed();
    return true;
}

}  // namespace

bool IsValidSeqFormat(const QString& format) {
    static const QRegularExpression re(QStringLiteral("^[^%]*%[-0]*[0-9]{0,2}d[^%]*$"));
    return PassesCharacterCheck(format) && re.match(format).hasMatch();
}

QString FormatSeqValue(const QString& format, int value, int capacity) {
    if (!IsValidSeqFormat(format) || capacity <= 0) return {};
    return brelo::QFormat(format, value).left(capacity - 1);
}

int FormatText(char16_t* buffer, int size, const QString& format, int value) {
    if (!buffer || size <= 0) return 1;
    const QString s = FormatSeqValue(format, value, size);
    brelo::U16CopyTo(buffer, static_cast<std::size_t>(size), s.toStdU16String());
    return 1;
}

bool CBreloDB::ParseSEQ(const QString& text) {
    m_seq_start = m_seq_end = m_seq_step = 0;
    m_seq_format.clear();
    SeqParts parts;
    const bool shaped = SplitFormula(text, parts);
    if (!parts.format.isNull() && !IsValidSeqFormat(parts.format)) return false;
    if (!shaped) return false;
    m_seq_format = parts.format;
    if (parts.items.size() < 3) return false;
    int v[3];
    for (int i = 0; i < 3; ++i) {
        bool digits = false;
        v[i] = ItemValue(parts.items[i], digits);
        if (v[i] == -1 && parts.items[i] != QLatin1String("-1")) return false;
    }
    const int start = v[0], end = v[1], step = v[2];
    if (step == 0 || start == end || (start < end && step < 0) || (start > end && step > 0)) return false;
    m_seq_start = start;
    m_seq_end = end;
    m_seq_step = step;
    return true;
}

QString CBreloDB::ComputeSEQ(const QString& formula) {
    // The same reading as ParseSEQ, so a format holding a comma is kept whole;
    // only blanks before the opening quote are allowed here.
    SeqParts parts;
    if (!SplitFormula(formula, parts, true) || parts.items.isEmpty()) return {};
    bool digits = false;
    return FormatSeqValue(parts.format, ItemValue(parts.items[0], digits), 4096);
}

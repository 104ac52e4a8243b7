// The date and time layouts of imported cells per locale: the month and
// weekday names, the samples the format dialog offers, and the parse and
// print of a cell text under a layout's code.
#include "dataio/CellFormats.h"

#include <QDate>
#include <cmath>

namespace cellfmt {

namespace {

// One locale's lists. The sample at a position and the layout at that position belong together:
// the user picks a sample, MakeCode stores its position, and Layout looks that position up in the
// layouts. Insert or remove entries in both lists at once.
struct LocaleTable {
    const char* name;
    const char* dates;        // samples, separated by '\t'
    const char* times;
    const char* dateLayouts;  // layouts, separated by '\t'
    const char* timeLayouts;
};

// Shared by the CHS and CHT rows, so a change here shifts the positions of both. The order must
// match CJK_DATE_LAYOUTS entry by entry.
#define CJK_DATES                                                                                               \
    "2012年3月14日\t2012年3月\t3月14日\t2012-3-14\t2012-3-14 1:30 PM\t2012-3-14 13:30\t12-3-14\t3-14\t3-14-12\t" \
    "03-14-12\t14-Mar\t14-Mar-12\tMar-12\tM\tM-12"
// Names in braces are replaced by PrintLayout and everything else is copied as it stands. Case
// matters: {h} is the 24-hour clock and {H} the 12-hour one, {M} is the month and {m} the minute,
// {Y} the full year and {y} its last two digits.
#define CJK_DATE_LAYOUTS                                                                                  \
    "{Y}年{M}月{D}日\t{Y}年{M}月\t{M}月{D}日\t{Y}-{M}-{D}\t{Y}-{M}-{D} {H}:{m}{P}\t{Y}-{M}-{D} {h}:{m}\t" \
    "{y}-{M}-{D}\t{M}-{D}\t{M}-{D}-{y}\t{MM}-{DD}-{y}\t{DD}-{en3}\t{DD}-{en3}-{y}\t{en3}-{y}\t{en1}\t{en1}-{y}"
#define FOUR_TIMES "13:30\t1:30 PM\t13:30:55\t1:30:55 PM"
#define FOUR_TIME_LAYOUTS "{h}:{m}\t{H}:{m}{P}\t{h}:{m}:{s}\t{H}:{m}:{s}{P}"
// Adjacent string literals are joined, so the '\t' at the start of the added part separates it
// from the four before. An entry added to FOUR_TIMES would move the last two to new positions.
#define SIX_TIMES FOUR_TIMES "\t30:55.2\t37:30:55"
// The sixth layout counts hours beyond a day, as its sample shows.
#define SIX_TIME_LAYOUTS FOUR_TIME_LAYOUTS "\t{m}:{s}.{ms}\t{th}:{m}:{s}"

// The row order is part of the codes: row 2 is ENG and must stay equal to kEnglish, and codes
// handed out earlier point to other locales if rows are moved. New locales belong at the end,
// together with a higher kLocaleCount.
const LocaleTable kTables[kLocaleCount] = {
    {"CHS", CJK_DATES, FOUR_TIMES, CJK_DATE_LAYOUTS, FOUR_TIME_LAYOUTS},
    {"CHT", CJK_DATES, FOUR_TIMES, CJK_DATE_LAYOUTS, FOUR_TIME_LAYOUTS},
    {"ENG",
     "3-14\t3-14-12\t03-14-12\t14-Mar\t14-Mar-12\tMar-12\tMarch-12\tMarch 14, 2012\t3-14-12 1:30 PM\t3-14-12 13:30\tM\tM-12\t"
     "3-14-2012\t14-Mar-2012",
     SIX_TIMES,
     "{M}-{D}\t{M}-{D}-{y}\t{MM}-{DD}-{y}\t{DD}-{en3}\t{DD}-{en3}-{y}\t{en3}-{y}\t{en}-{y}\t{en} {D}, {Y}\t"
     "{M}-{D}-{y} {H}:{m}{P}\t{M}-{D}-{y} {h}:{m}\t{en1}\t{en1}-{y}\t{M}-{D}-{Y}\t{D}-{en3}-{Y}",
     SIX_TIME_LAYOUTS},
    {"ESP",
     "14-3\t14-3-12\t14-03-12\t14-mar.\t14-mar.-12\tmar.-12\tmarzo-12\t14 de marzo de 2012\t14-3-12 1:30 PM\t14-3-12 13:30\t"
     "m\tm-12\t14-3-2012\t14-mar.-2012",
     SIX_TIMES,
     "{D}-{M}\t{D}-{M}-{y}\t{D}-{MM}-{y}\t{D}-{es3}\t{D}-{es3}-{y}\t{es3}-{y}\t{es}-{y}\t{D} de {es} de {Y}\t"
     "{D}-{M}-{y} {H}:{m}{P}\t{D}-{M}-{y} {h}:{m}\t{es1}\t{es1}-{y}\t{D}-{M}-{Y}\t{D}-{es3}-{Y}",
     SIX_TIME_LAYOUTS},
    {"FRA",
     "14-3\t14-3-12\t14-03-12\t14-mars\t14-mars-12\tmars-12\t14 mars 2012\t14-3-12 1:30 PM\t14-3-12 13:30\tm\tm-12\t"
     "3-14-2012\t14-mars-2012",
     SIX_TIMES,
     "{D}-{M}\t{D}-{M}-{y}\t{D}-{MM}-{y}\t{D}-{fr3}\t{D}-{fr3}-{y}\t{fr3}-{y}\t{D} {fr3} {Y}\t{D}-{M}-{y} {H}:{m}{P}\t"
     "{D}-{M}-{y} {h}:{m}\t{es1}\t{es1}-{y}\t{M}-{D}-{Y}\t{D}-{fr3}-{Y}",
     SIX_TIME_LAYOUTS},
    {"JPN",
     "2012年3月14日\t2012年3月\t3月14日\t2012-3-14\t2012-3-14 1:30 PM\t2012-3-14 13:30\t3-14\t3-14-12\t03-14-12\t14-Mar\t"
     "14-Mar-12\tMar-12\tMarch-12\tM\tM-12",
     FOUR_TIMES "\t13時30分\t13時30分55秒",
     "{Y}年{M}月{D}日\t{Y}年{M}月\t{M}月{D}日\t{Y}-{M}-{D}\t{Y}-{M}-{D} {H}:{m}{P}\t{Y}-{M}-{D} {h}:{m}\t{M}-{D}\t"
     "{M}-{D}-{y}\t{MM}-{DD}-{y}\t{DD}-{en3}\t{DD}-{en3}-{y}\t{en3}-{y}\t{en}-{y}\t{en1}\t{en1}-{y}",
     FOUR_TIME_LAYOUTS "\t{h}時{m}分\t{h}時{m}分{s}秒"},
    {"KOR",
     "2012-03-14\t2012년 3월 14일 수요일\t2012년 3월 14일\t12年 3月 14日\t2012년 3월\t3월 14일\t12-3-14\t12-3-14 13:30\t"
     "12-3-14 오후 1:30\t12-3-14 1:30 PM\t12/3/14\t2012-3-14\t2012/3/14\t3/14\t3/14/12\t03/14/12\t14-Mar\t14-Mar-12\t"
     "Mar-12\tMarch-12\tM\tM-12",
     "오후 1:30:55\t13:30\t13:30:55\t오후 1:30\t1:30 PM\t1:30:55 PM\t13시 30분\t13시 30분 55초\t오후 1시 30분",
     "{Y}-{MM}-{DD}\t{Y}년 {M}월 {D}일 {wd}\t{Y}년 {M}월 {D}일\t{y}年 {M}月 {D}日\t{Y}년 {M}월\t{M}월 {D}일\t{y}-{M}-{D}\t"
     "{y}-{M}-{D} {h}:{m}\t{y}-{M}-{D} {K}{H}:{m}\t{y}-{M}-{D} {H}:{m}{P}\t{y}/{M}/{D}\t{Y}-{M}-{D}\t{Y}/{M}/{D}\t"
     "{M}/{D}\t{M}/{D}/{y}\t{MM}/{D}/{y}\t{DD}-{en3}\t{DD}-{en3}-{y}\t{en3}-{y}\t{en}-{y}\t{en1}\t{en1}-{y}",
     "{K}{H}:{m}:{s}\t{h}:{m}\t{h}:{m}:{s}\t{K}{H}:{m}\t{H}:{m}{P}\t{H}:{m}:{s}{P}\t{h}시 {m}분\t{h}시 {m}분 {s}초\t"
     "{K}{H}시 {m}분"},
    {"PER", "14-3-2012\t2012-03-14\t14-3-2012 1:30 PM", "13:30:55\t1:30 PM",
     "{D}-{M}-{Y}\t{Y}-{MM}-{DD}\t{D}-{M}-{Y} {H}:{m}{P}", "{h}:{m}:{s}\t{H}:{m}{P}"},
    {"PTB",
     "14-03-2012\t14-3-12\t14-03-12\t14-mar\t14-mar-12\tmar-12\t14-3-12 1:30 PM\t14-3-12 13:30\tm\tm-12\t14-3-2012\t"
     "14-mar-2012",
     SIX_TIMES,
     "{D}-{MM}-{Y}\t{D}-{M}-{y}\t{D}-{MM}-{y}\t{D}-{pt3}\t{D}-{pt3}-{y}\t{pt3}-{y}\t{D}-{M}-{y} {H}:{m}{P}\t"
     "{D}-{M}-{y} {h}:{m}\t{es1}\t{es1}-{y}\t{D}-{M}-{Y}\t{D}-{pt3}-{Y}",
     SIX_TIME_LAYOUTS},
    {"RUS", "14-3\t14-3-12\t14-03-12\t14-03-12 1:30 PM\t14-03-12 13:30", SIX_TIMES,
     "{D}-{M}\t{D}-{M}-{y}\t{D}-{MM}-{y}\t{D}-{MM}-{y} {H}:{m}{P}\t{D}-{MM}-{y} {h}:{m}", SIX_TIME_LAYOUTS},
};

// The month tables are indexed by month - 1 and need twelve entries. They are printed through
// fromLatin1, so a name with characters outside Latin-1 would come out garbled.
const char* const kEn3[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char* const kEn[] = {"January", "February", "March",     "April",   "May",      "June",
                           "July",    "August",   "September", "October", "November", "December"};
const char* const kEs3[] = {"ene.", "feb.", "mar.", "abr.", "may.", "jun.", "jul.", "ago.", "sep.", "oct.", "nov.", "dic."};
const char* const kEs[] = {"enero", "febrero", "marzo",      "abril",   "mayo",      "junio",
                           "julio", "agosto",  "septiembre", "octubre", "noviembre", "diciembre"};
const char* const kFr3[] = {"janv.", "fevr.", "mars", "avr.", "mai", "juin", "juil", "aout", "sept.", "oct.", "nov.", "dec."};
const char* const kPt3[] = {"jan", "fev", "mar", "abr", "mai", "jun", "jul", "ago", "set", "out", "nov", "dez"};
// Starts with Sunday because Qt numbers Monday 1 to Sunday 7, and the remainder by 7 turns Sunday
// into 0.
const char* const kWeekdays[] = {"일요일", "월요일", "화요일", "수요일", "목요일", "금요일", "토요일"};

QStringList Split(const char* s) { return QString::fromUtf8(s).split(u'\t'); }

// QChar::isDigit also accepts digits of other scripts, so the code limit keeps this to ASCII 0 to
// 9. An empty text does not count as digits.
bool DigitsOnly(const QString& t) {
    if (t.isEmpty()) return false;
    for (QChar c : t)
        if (!c.isDigit() || c.unicode() > 127) return false;
    return true;
}

}  // namespace

QStringList LocaleNames() {
    QStringList out;
    for (const auto& t : kTables) out << QString::fromLatin1(t.name);
    return out;
}

// An unknown locale gives an empty list. The index of a sample plus 1 is the position MakeCode
// expects.
QStringList Samples(int locale, bool time) {
    if (locale < 0 || locale >= kLocaleCount) return {};
    return Split(time ? kTables[locale].times : kTables[locale].dates);
}

// Packs the choice into one number that Layout takes apart again: English, time, sixth entry is 3
// * 10000 + 200 + 6 = 30206. The position must stay within 1 to 99, or it would run into the digit
// for date or time.
int MakeCode(int locale, bool time, int position) { return (locale + 1) * 10000 + (time ? 200 : 100) + position; }

// Reverses MakeCode: 30206 gives locale 2, kind 2 and position 6, hence "{th}:{m}:{s}". Code 0
// gives locale -1 and so an empty layout, as does a position past the end of the list.
QString Layout(int code) {
    const int locale = code / 10000 - 1;
    const int kind = code / 100 % 100;
    const int pos = code % 100;
    if (locale < 0 || locale >= kLocaleCount || (kind != 1 && kind != 2) || pos < 1) return {};
    const QStringList l = Split(kind == 2 ? kTables[locale].timeLayouts : kTables[locale].dateLayouts);
    return pos <= l.size() ? l[pos - 1] : QString();
}

// The layout of the code plays no part in reading: the three numbers are taken as year, month, day
// or as hour, minute, second, whatever order the layout prints. The text may be six digits, eight
// digits, or groups of digits with other characters between them.
bool ParseDateTime(int code, const QString& text, DateParts& p, bool* filled) {
    p = DateParts{};
    if (filled) *filled = false;
    const bool date = code / 100 % 10 == 1;
    int a = 0, b = 0, c = 0;
    if (DigitsOnly(text)) {
        // Six digits are three pairs, read by kind: "120314" is 14 March 2012 as a date and
        // 12:03:14 as a time.
        if (text.size() == 6) {
            a = text.mid(0, 2).toInt(), b = text.mid(2, 2).toInt(), c = text.mid(4, 2).toInt();
        } else if (text.size() == 8) {
            // Year, month and day for either kind; a time then prints zeros.
            p.year = text.mid(0, 4).toInt(), p.month = text.mid(4, 2).toInt(), p.day = text.mid(6, 2).toInt();
            // Tested before the century is added; otherwise "00000000" would count as filled
            // because its year becomes 2000.
            if (filled) *filled = p.year || p.month || p.day;
            if (p.year < 100) p.year += 2000;
            return p.month >= 1 && p.month <= 12 && p.day >= 1 && p.day <= 31;
        } else {
            return false;
        }
    } else {
        QString groups[3];
        int group = 0, separators = 0;
        // Each character that is not a digit starts a new group. "2012-3-14 13:30" fills the three
        // groups with 2012, 3 and 14, and the rest is passed over. Two separators in a row leave
        // an empty group, so "2012. 3. 14" is refused below.
        for (QChar ch : text) {
            if (ch.isDigit() && ch.unicode() < 128) {
                if (group < 3) groups[group] += ch;
            } else {
                ++separators;
                ++group;
            }
        }
        if (separators < 2 || groups[0].isEmpty() || groups[1].isEmpty() || groups[2].isEmpty()) return false;
        for (const QString& g : groups)
            if (g.size() > 19) return false;
        bool ok = true;
        const qlonglong va = groups[0].toLongLong(&ok), vb = groups[1].toLongLong(&ok), vc = groups[2].toLongLong(&ok);
        // Values beyond any field fail the range checks below.
        a = static_cast<int>(std::min<qlonglong>(va, 1000000)), b = static_cast<int>(std::min<qlonglong>(vb, 1000000)),
        c = static_cast<int>(std::min<qlonglong>(vc, 1000000));
    }
    // Set before the range checks, so that ConvertCellText can tell "2012.13.14", a date out of
    // range, from a plain number such as "40982.5", which never fills three groups.
    if (filled) *filled = a || b || c;
    if (date) {
        // Two-digit years belong to this century: 12 becomes 2012 and 99 becomes 2099.
        p.year = a < 100 ? a + 2000 : a, p.month = b, p.day = c;
        return p.month >= 1 && p.month <= 12 && p.day >= 1 && p.day <= 31;
    }
    p.hour = a, p.minute = b, p.second = c;
    // Hour 24 is let through; PrintLayout shows it as 12 without a morning or afternoon marker.
    return p.hour <= 24 && p.minute <= 59 && p.second <= 59;
}

// Walks the layout once, copying plain characters and replacing names in braces. With 13:30,
// "{H}:{m}{P}" gives "1:30 PM". A name it does not know is put out again with its braces, so a
// mistyped layout shows up in the result.
QString PrintLayout(const QString& layout, const DateParts& p) {
    QString out;
    const int h = p.hour;
    const bool pm = h >= 12 && h < 24;
    // Hours 13 to 23 lose 12 and hour 24 shows as 12. Hour 0 stays 0, so five past midnight prints
    // as "0:05 AM".
    const int h12 = h >= 13 && h <= 23 ? h - 12 : (h == 24 ? 12 : h);
    const bool marker = h != 24;
    // A time read from text has month 0; the clamp keeps the index inside the month tables if its
    // layout names a month.
    const int mi = std::clamp(p.month, 1, 12) - 1;
    auto two = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    for (int i = 0; i < layout.size();) {
        if (layout[i] != u'{') {
            out += layout[i++];
            continue;
        }
        // An opening brace without a closing one ends the replacing, and the rest of the layout is
        // copied as text.
        const int e = layout.indexOf(u'}', i);
        if (e < 0) {
            out += layout.mid(i);
            break;
        }
        const QString t = layout.mid(i + 1, e - i - 1);
        i = e + 1;
        if (t == u"Y") out += QString::number(p.year);
        else if (t == u"y") out += QString::number(p.year % 100);
        else if (t == u"M") out += QString::number(p.month);
        else if (t == u"MM") out += two(p.month);
        else if (t == u"D") out += QString::number(p.day);
        else if (t == u"DD") out += two(p.day);
        else if (t == u"h") out += QString::number(h);
        else if (t == u"th") out += QString::number(p.days * 24 + h);
        else if (t == u"H") out += QString::number(h12);
        else if (t == u"m") out += two(p.minute);  // minutes and seconds always show two digits
        else if (t == u"s") out += two(p.second);
        else if (t == u"ms") out += QString::number(p.millisecond);
        else if (t == u"P") out += marker ? (pm ? QStringLiteral(" PM") : QStringLiteral(" AM")) : QString();
        else if (t == u"K") out += marker ? (pm ? QStringLiteral("오후 ") : QStringLiteral("오전 ")) : QString();
        else if (t == u"en3") out += QString::fromLatin1(kEn3[mi]);
        else if (t == u"en") out += QString::fromLatin1(kEn[mi]);
        else if (t == u"es3") out += QString::fromLatin1(kEs3[mi]);
        else if (t == u"es") out += QString::fromLatin1(kEs[mi]);
        else if (t == u"fr3") out += QString::fromLatin1(kFr3[mi]);
        else if (t == u"pt3") out += QString::fromLatin1(kPt3[mi]);
        else if (t == u"en1") out += QString::fromLatin1(kEn3[mi]).left(1);
        else if (t == u"es1") out += QString::fromLatin1(kEs3[mi]).left(1);
        else if (t == u"wd") {
            // The parse checks the day against 31, not against the month, so 31 February can
            // arrive here. It has no weekday, and the name is then left out.
            const QDate d(p.year, p.month, p.day);
            if (d.isValid()) out += QString::fromUtf8(kWeekdays[d.dayOfWeek() % 7]);
        } else out += u'{' + t + u'}';
    }
    return out;
}

// Code 0 copies the text. Otherwise the text is first read as a written date or time, and a plain
// number that filled no part is then taken as a day count. When the result is false, `out` has not
// been touched.
bool ConvertCellText(int code, const QString& text, QString& out) {
    if (code == 0) {
        out = text;
        return true;
    }
    DateParts p;
    bool filled = false;
    const bool ok = ParseDateTime(code, text, p, &filled);
    // Digits and dots alone make a text numeric, which also covers "2012.3.14". That is why
    // `filled` is asked as well: a text that gave parts is judged by the parse and not read as a
    // number.
    bool numeric = !text.isEmpty();
    for (QChar c : text)
        if (!(c.isDigit() && c.unicode() < 128) && c != u'.') numeric = false;
    if (!numeric || filled) {
        if (!ok) return false;
    } else {
        // An automation date: days since 30 December 1899, the fraction the time.
        bool conv = false;
        // For example "40982.5" is 40982 days after 30 December 1899, which is 14 March 2012, and
        // half a day, which is 12:00.
        const double v = text.toDouble(&conv);
        // The comparison is written as !(v >= 0) so that a value that is not a number is refused
        // too.
        if (!conv || !(v >= 0) || v >= 2958466.0) return false;  // outside the dates: left as read
        long long days = static_cast<long long>(std::floor(v));
        long long ms = std::llround((v - static_cast<double>(days)) * 86400000.0);
        // Rounding can lift a fraction just below 1 to a full day. Without the carry the hour
        // would become 24 on the old date instead of 0 on the next one.
        if (ms >= 86400000) ms -= 86400000, ++days;
        const QDate d = QDate(1899, 12, 30).addDays(days);
        p = DateParts{};
        p.year = d.year(), p.month = d.month(), p.day = d.day();
        p.hour = static_cast<int>(ms / 3600000), p.minute = static_cast<int>(ms / 60000 % 60);
        p.second = static_cast<int>(ms / 1000 % 60), p.millisecond = static_cast<int>(ms % 1000);
        // Used by {th}, which adds whole days as hours: 1.5 prints as 36:00:00. Times read from
        // text keep 0 here, so for them {th} equals {h}.
        p.days = days;
    }
    // A code without a layout still succeeds and hands the text back unchanged.
    const QString layout = Layout(code);
    out = layout.isEmpty() ? text : PrintLayout(layout, p);
    return true;
}

}  // namespace cellfmt

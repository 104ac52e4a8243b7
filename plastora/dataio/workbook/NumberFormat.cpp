// Number format codes of workbook cells, applied in the 1900 date system.
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Workbook.h"

namespace wb {

std::string PlainDecimal(double v) {
    if (!std::isfinite(v)) return std::isnan(v) ? "NaN" : (v > 0 ? "inf" : "-inf");
    if (v == 0) return "0";
    char buf[400];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    if (r.ec != std::errc()) return std::string();
    return std::string(buf, r.ptr);
}

std::string BuiltinFormat(int id) {
    switch (id) {
    case 0: return "General";
    case 1: return "0";
    case 2: return "0.00";
    case 3: return "#,##0";
    case 4: return "#,##0.00";
    case 9: return "0%";
    case 10: return "0.00%";
    case 11: return "0.00E+00";
    case 12: return "# ?/?";
    case 13: return "# ?\?/??";
    case 14: return "mm-dd-yy";
    case 15: return "d-mmm-yy";
    case 16: return "d-mmm";
    case 17: return "mmm-yy";
    case 18: return "h:mm AM/PM";
    case 19: return "h:mm:ss AM/PM";
    case 20: return "h:mm";
    case 21: return "h:mm:ss";
    case 22: return "m/d/yy h:mm";
    case 37: return "#,##0 ;(#,##0)";
    case 38: return "#,##0 ;[Red](#,##0)";
    case 39: return "#,##0.00;(#,##0.00)";
    case 40: return "#,##0.00;[Red](#,##0.00)";
    case 45: return "mm:ss";
    case 46: return "[h]:mm:ss";
    case 47: return "mmss.0";
    case 48: return "##0.0E+0";
    case 49: return "@";
    default: return std::string();
    }
}

// ---------------------------------------------------------------- dates

namespace {

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// Days from 1 January 1970 of a civil date (proleptic Gregorian).
long long DaysFromCivil(int y, int m, int d) {
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

void CivilFromDays(long long z, int& y, int& m, int& d) {
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long yy = static_cast<long long>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yy + (m <= 2));
}

const long long kEpoch = DaysFromCivil(1899, 12, 30);  // serial 0 for serials from 61 on
constexpr double kMaxSerial = 2958466.0;               // 1 January 10000

}  // namespace

bool SerialFromDateTime(int y, int mo, int d, int h, int mi, double s, double& serial) {
    if (y < 1900 || y > 9999 || mo < 1 || mo > 12 || d < 1 || d > 31) return false;
    long long days;
    if (y == 1900 && mo == 2 && d == 29) {
        days = 60;
    } else {
        static const int len[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
        if (d > len[mo - 1] + (mo == 2 && IsLeap(y))) return false;
        days = DaysFromCivil(y, mo, d) - kEpoch;
        if (days < 61) days -= 1;  // before the system's extra day
    }
    serial = static_cast<double>(days) + (h * 3600.0 + mi * 60.0 + s) / 86400.0;
    return true;
}

bool DateTimeFromSerial(double serial, DateTimeParts& out) {
    if (!(serial >= 0) || serial >= kMaxSerial) return false;
    long long days = static_cast<long long>(std::floor(serial));
    // Milliseconds of the day, rounded so 0.5625 is exactly 13:30.
    long long ms = std::llround((serial - static_cast<double>(days)) * 86400000.0);
    if (ms >= 86400000) {
        ms -= 86400000;
        ++days;
    }
    if (days == 60) {
        out.year = 1900, out.month = 2, out.day = 29;
    } else if (days == 0) {
        out.year = 1900, out.month = 1, out.day = 0;
    } else {
        CivilFromDays(kEpoch + days + (days < 61 ? 1 : 0), out.year, out.month, out.day);
    }
    out.hour = static_cast<int>(ms / 3600000);
    out.minute = static_cast<int>(ms / 60000 % 60);
    out.second = static_cast<int>(ms / 1000 % 60);
    out.millisecond = static_cast<int>(ms % 1000);
    return true;
}

// ---------------------------------------------------------------- format codes

namespace {

// One section of a code split at unquoted ';'.
std::vector<std::string> Sections(const std::string& code) {
    std::vector<std::string> out(1);
    bool quoted = false;
    for (size_t i = 0; i < code.size(); ++i) {
        const char c = code[i];
        if (c == '"') quoted = !quoted;
        if (c == '\\' && !quoted && i + 1 < code.size()) {
            out.back() += c;
            out.back() += code[++i];
            continue;
        }
        if (c == ';' && !quoted) {
            out.emplace_back();
            continue;
        }
        out.back() += c;
    }
    return out;
}

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

const char* const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                               "July",    "August",   "September", "October", "November", "December"};
const char* const kDays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

std::string Two(int v) {
    char b[16];
    std::snprintf(b, sizeof b, "%02d", v);
    return b;
}

// What a date or time section shows for a value outside the dates the
// spreadsheets know (before 1900 or after 9999, negative times): their
// overflow mark, in place of a number the user never sees there.
const char* const kOverflow = "###";

// Date and time sections. In the 1904 date system day 0 is 1 January 1904,
// 1,462 days after the 1900 system's; times and elapsed durations do not
// move.
std::string FormatDate(const std::string& sec, double value, bool date1904) {
    DateTimeParts p;
    const double serial = date1904 ? value + kDays1904 : value;
    if (!(value >= 0) || !DateTimeFromSerial(serial, p)) return kOverflow;
    const bool ampm = [&] {
        for (size_t i = 0; i + 1 < sec.size(); ++i)
            if ((Lower(sec[i]) == 'a' && (sec.compare(i, 5, "AM/PM") == 0 || sec.compare(i, 5, "am/pm") == 0)) ||
                (Lower(sec[i]) == 'a' && i + 2 < sec.size() && sec[i + 1] == '/' && Lower(sec[i + 2]) == 'p'))
                return true;
        return false;
    }();
    // Fractions of a second shown: round to them.
    std::string out;
    bool lastWasHour = false;
    long long weekday = 0;
    {
        const long long serialDays = static_cast<long long>(std::floor(serial));
        weekday = ((serialDays + 6) % 7 + 7) % 7;  // serial 1 (1900-01-01) is Sunday in the 1900 system
    }
    for (size_t i = 0; i < sec.size();) {
        const char c = sec[i];
        const char l = Lower(c);
        if (c == '"') {
            const size_t e = sec.find('"', i + 1);
            out += sec.substr(i + 1, (e == std::string::npos ? sec.size() : e) - i - 1);
            i = e == std::string::npos ? sec.size() : e + 1;
            continue;
        }
        if (c == '\\' && i + 1 < sec.size()) {
            out += sec[i + 1];
            i += 2;
            continue;
        }
        if (c == '_' && i + 1 < sec.size()) {
            out += ' ';
            i += 2;
            continue;
        }
        if (c == '[') {
            const size_t e = sec.find(']', i);
            const std::string in = sec.substr(i + 1, (e == std::string::npos ? sec.size() : e) - i - 1);
            const double total = value;
            if (!in.empty() && Lower(in[0]) == 'h') {
                out += std::to_string(static_cast<long long>(std::floor(total * 24 + 1e-9)));
                lastWasHour = true;
            } else if (!in.empty() && Lower(in[0]) == 'm') {
                out += std::to_string(static_cast<long long>(std::floor(total * 1440 + 1e-9)));
            } else if (!in.empty() && Lower(in[0]) == 's') {
                out += std::to_string(static_cast<long long>(std::floor(total * 86400 + 0.5)));
            }
            i = e == std::string::npos ? sec.size() : e + 1;
            continue;
        }
        size_t n = 1;
        while (i + n < sec.size() && Lower(sec[i + n]) == l) ++n;
        if (l == 'y') {
            out += n <= 2 ? Two(p.year % 100) : std::to_string(p.year);
            lastWasHour = false;
        } else if (l == 'd') {
            if (n == 1) out += std::to_string(p.day);
            else if (n == 2) out += Two(p.day);
            else if (n == 3) out += std::string(kDays[weekday]).substr(0, 3);
            else out += kDays[weekday];
            lastWasHour = false;
        } else if (l == 'h') {
            int h = p.hour;
            if (ampm) h = h % 12 == 0 ? 12 : h % 12;
            out += n >= 2 ? Two(h) : std::to_string(h);
            lastWasHour = true;
        } else if (l == 'm') {
            // Minutes right after hours or right before seconds, else months.
            bool minute = lastWasHour;
            if (!minute) {
                size_t j = i + n;
                while (j < sec.size() && !std::isalpha(static_cast<unsigned char>(sec[j]))) ++j;
                minute = j < sec.size() && Lower(sec[j]) == 's';
            }
            if (minute) {
                out += n >= 2 ? Two(p.minute) : std::to_string(p.minute);
            } else if (n == 1) {
                out += std::to_string(p.month);
            } else if (n == 2) {
                out += Two(p.month);
            } else if (n == 3) {
                out += std::string(kMonths[p.month - 1]).substr(0, 3);
            } else if (n == 5) {
                out += kMonths[p.month - 1][0];
            } else {
                out += kMonths[p.month - 1];
            }
            lastWasHour = false;
        } else if (l == 's') {
            out += n >= 2 ? Two(p.second) : std::to_string(p.second);
            if (i + n < sec.size() && sec[i + n] == '.') {
                size_t z = 0;
                while (i + n + 1 + z < sec.size() && sec[i + n + 1 + z] == '0') ++z;
                if (z > 0) {
                    char b[8];
                    std::snprintf(b, sizeof b, "%03d", p.millisecond);
                    out += '.';
                    out += std::string(b).substr(0, std::min<size_t>(z, 3));
                    n += 1 + z;
                }
            }
            lastWasHour = false;
        } else if (l == 'a' && (sec.compare(i, 5, "AM/PM") == 0 || sec.compare(i, 5, "am/pm") == 0)) {
            out += p.hour < 12 ? "AM" : "PM";
            n = 5;
        } else if (l == 'a' && i + 2 < sec.size() && sec[i + 1] == '/' && Lower(sec[i + 2]) == 'p') {
            out += p.hour < 12 ? "A" : "P";
            n = 3;
        } else {
            out += sec.substr(i, n);
        }
        i += n;
    }
    return out;
}

// `v` with `decimals` places as the spreadsheets show it: from the 15
// significant digits a double holds (123456789012345678 shows as
// 123456789012346000, no digits invented below them), halves rounded away
// from zero (printf rounds the binary value, so 1.25 would show as 1.2).
std::string Fixed(double v, int decimals) {
    if (!std::isfinite(v) || v == 0) {
        char b[64];
        std::snprintf(b, sizeof b, "%.*f", decimals, std::isfinite(v) ? 0.0 : v);
        return b;
    }
    char e[32];
    std::snprintf(e, sizeof e, "%.14e", std::fabs(v));  // d.dddddddddddddde+XX
    std::string digits(1, e[0]);
    digits.append(e + 2, 14);
    // The decimal point lies after `point` digits.
    int point = std::atoi(std::strchr(e, 'e') + 1) + 1;
    if (point < 1) {
        digits.insert(0, static_cast<size_t>(1 - point), '0');
        point = 1;
    }
    const size_t keep = static_cast<size_t>(point + decimals);
    if (keep < digits.size()) {
        const bool up = digits[keep] >= '5';
        digits.resize(keep);
        for (size_t k = keep; up; --k) {
            if (k == 0) {
                digits.insert(0, 1, '1');
                ++point;
                break;
            }
            if (digits[k - 1] == '9') {
                digits[k - 1] = '0';
                continue;
            }
            ++digits[k - 1];
            break;
        }
    } else {
        digits.append(keep - digits.size(), '0');
    }
    std::string out = v < 0 ? "-" : "";
    out += digits.substr(0, static_cast<size_t>(point));
    if (decimals > 0) out += "." + digits.substr(static_cast<size_t>(point));
    return out;
}

// A fraction section ("# ?/?", "# ??/??", "?/8", "0 #/##"): the placeholders
// of the whole part (before a space), of the numerator and of the
// denominator, or a fixed denominator; false when `sec` is no fraction.
struct FractionParts {
    std::string whole, numerator, denominator, prefix, between, suffix;
    int fixed = 0;  // a denominator given as a number
};

bool ParseFraction(const std::string& sec, FractionParts& f) {
    std::string plain;  // the section with quoted texts and escapes as literals
    bool quoted = false;
    for (size_t i = 0; i < sec.size(); ++i) {
        const char c = sec[i];
        if (c == '"') { quoted = !quoted; continue; }
        if (quoted) { plain += '\x01'; continue; }
        if (c == '\\' && i + 1 < sec.size()) { ++i; plain += '\x01'; continue; }
        if (c == '[') { const size_t e = sec.find(']', i); i = e == std::string::npos ? sec.size() : e; continue; }
        plain += c;
    }
    const size_t slash = plain.find('/');
    if (slash == std::string::npos) return false;
    const auto isPlace = [](char c) { return c == '#' || c == '0' || c == '?'; };
    // The numerator: the placeholders right before the slash.
    size_t nb = slash;
    while (nb > 0 && isPlace(plain[nb - 1])) --nb;
    if (nb == slash) return false;
    f.numerator = plain.substr(nb, slash - nb);
    // The denominator: placeholders or digits right after it.
    size_t de = slash + 1;
    while (de < plain.size() && (isPlace(plain[de]) || std::isdigit(static_cast<unsigned char>(plain[de])))) ++de;
    const std::string den = plain.substr(slash + 1, de - slash - 1);
    if (den.empty()) return false;
    if (den.find_first_not_of("0123456789") == std::string::npos && den.find_first_not_of('0') != std::string::npos)
        f.fixed = std::atoi(den.c_str());
    else if (den.find_first_of("0123456789") != std::string::npos && den.find_first_not_of("#0?") != std::string::npos)
        return false;
    f.denominator = den;
    // The whole part: placeholders before the numerator, apart from it.
    size_t we = nb;
    while (we > 0 && !isPlace(plain[we - 1])) --we;
    size_t wb = we;
    while (wb > 0 && isPlace(plain[wb - 1])) --wb;
    f.whole = plain.substr(wb, we - wb);
    f.prefix = plain.substr(0, wb);
    f.between = plain.substr(we, nb - we);
    f.suffix = plain.substr(de);
    for (std::string* t : {&f.prefix, &f.between, &f.suffix})
        for (char& c : *t)
            if (c == '\x01') c = ' ';
    return true;
}

// The closest fraction n/d of x (0 <= x < 1) with d at most maxDen.
void ClosestFraction(double x, long long maxDen, long long& n, long long& d) {
    n = 0;
    d = 1;
    double best = x;
    // Walk the continued fraction's convergents and their semiconvergents.
    long long p0 = 0, q0 = 1, p1 = 1, q1 = 0;
    double r = x;
    for (int k = 0; k < 64; ++k) {
        const double a = std::floor(r);
        const long long ai = static_cast<long long>(a);
        for (long long t = 1; t <= ai; ++t) {
            const long long p = t * p1 + p0, q = t * q1 + q0;
            if (q > maxDen) break;
            const double e = std::fabs(x - static_cast<double>(p) / static_cast<double>(q));
            if (e < best - 1e-15) {
                best = e;
                n = p;
                d = q;
            }
        }
        const long long p2 = ai * p1 + p0, q2 = ai * q1 + q0;
        if (q2 > maxDen) break;
        p0 = p1; q0 = q1; p1 = p2; q1 = q2;
        const double f = r - a;
        if (f < 1e-12) break;
        r = 1 / f;
    }
}

// A number through its placeholders: '0' pads with zeros, '?' with spaces
// (on the left for a whole part and a numerator, on the right for a
// denominator), '#' not at all.
std::string Placed(long long v, const std::string& places, bool padRight) {
    std::string digits = std::to_string(v);
    const int width = static_cast<int>(places.size());
    int i = width - 1 - static_cast<int>(digits.size());
    std::string pad;
    for (; i >= 0; --i) {
        const char c = padRight ? places[places.size() - 1 - static_cast<size_t>(i)] : places[static_cast<size_t>(i)];
        if (c == '0') pad += '0';
        else if (c == '?') pad += ' ';
    }
    if (padRight) {
        std::string spaces;
        for (char c : pad) spaces += c == '0' ? ' ' : c;  // zeros never follow a denominator
        return digits + spaces;
    }
    return pad + digits;
}

std::string FormatFraction(const FractionParts& f, double value, bool negSection) {
    const bool neg = value < 0 && !negSection;
    double a = std::fabs(value);
    long long whole = 0;
    if (!f.whole.empty()) {
        whole = static_cast<long long>(std::floor(a));
        a -= static_cast<double>(whole);
    }
    long long n = 0, d = 1;
    if (f.fixed > 0) {
        d = f.fixed;
        n = std::llround(a * static_cast<double>(d));
    } else {
        long long maxDen = 1;
        for (size_t k = 0; k < f.denominator.size() && k < 9; ++k) maxDen *= 10;
        ClosestFraction(a - std::floor(a), maxDen - 1, n, d);
        n += static_cast<long long>(std::floor(a)) * d;
    }
    if (!f.whole.empty() && n >= d && d > 0) {
        whole += n / d;
        n %= d;
    }
    std::string out = (neg && (whole != 0 || n != 0) ? "-" : "") + f.prefix;
    const std::string fracWidth(f.numerator.size() + 1 + f.denominator.size(), ' ');
    if (f.whole.empty()) {
        out += f.between + Placed(n, f.numerator, false) + "/" + Placed(d, f.denominator, true);
    } else if (n == 0) {
        // A whole number: the fraction's place stays blank; zero shows as 0.
        out += Placed(whole, f.whole, false) + f.between + fracWidth;
    } else {
        // No whole part: its '#' places show nothing, '0' a zero, '?' a space.
        std::string w;
        if (whole != 0) w = Placed(whole, f.whole, false);
        else
            for (char c : f.whole)
                if (c != '#') w += c == '0' ? '0' : ' ';
        out += w + f.between + Placed(n, f.numerator, false) + "/" + Placed(d, f.denominator, true);
    }
    return out + f.suffix;
}

// Numeric sections: digits, decimals, grouping, percent, scientific, literals.
std::string FormatNumeric(const std::string& sec, double value, bool negSection) {
    if (FractionParts f; ParseFraction(sec, f)) return FormatFraction(f, value, negSection);
    std::string prefix, suffix;
    int decimals = 0, minInt = 0, intPlaces = 0;
    bool grouping = false, percent = false, inDigits = false, afterPoint = false, sci = false, seenDigit = false;
    int expDigits = 0;
    for (size_t i = 0; i < sec.size(); ++i) {
        const char c = sec[i];
        std::string& lit = seenDigit ? suffix : prefix;
        if (c == '"') {
            const size_t e = sec.find('"', i + 1);
            lit += sec.substr(i + 1, (e == std::string::npos ? sec.size() : e) - i - 1);
            i = e == std::string::npos ? sec.size() : e;
            continue;
        }
        if (c == '\\' && i + 1 < sec.size()) {
            lit += sec[++i];
            continue;
        }
        if (c == '_' && i + 1 < sec.size()) {
            lit += ' ';
            ++i;
            continue;
        }
        if (c == '*' && i + 1 < sec.size()) {
            ++i;
            continue;
        }
        if (c == '[') {
            const size_t e = sec.find(']', i);
            i = e == std::string::npos ? sec.size() : e;
            continue;
        }
        if (sci) {
            if (c == '0' || c == '#') ++expDigits;
            else if (c != '+' && c != '-') suffix += c;
            continue;
        }
        if (c == '0' || c == '#' || c == '?') {
            seenDigit = inDigits = true;
            if (afterPoint) ++decimals;
            else ++intPlaces, minInt += c == '0';
            continue;
        }
        if (c == '.' && inDigits && !afterPoint) {
            afterPoint = true;
            continue;
        }
        if (c == '.' && !seenDigit) {
            seenDigit = inDigits = afterPoint = true;
            continue;
        }
        if (c == ',' && inDigits && !afterPoint) {
            grouping = true;
            continue;
        }
        if ((c == 'E' || c == 'e') && seenDigit && i + 1 < sec.size() && (sec[i + 1] == '+' || sec[i + 1] == '-')) {
            sci = true;
            continue;
        }
        if (c == '%') percent = true;
        lit += c;
        if (seenDigit) inDigits = false;
    }
    double v = negSection ? std::fabs(value) : value;
    if (percent) v *= 100;
    std::string body;
    if (!seenDigit) return prefix + suffix;
    if (sci) {
        // The exponent: with more than one whole-part place ("##0.0E+0") a
        // multiple of their number, the mantissa taking up to that many
        // digits before the point.
        const int places = std::max(1, intPlaces);
        int ex = 0;
        std::string mant = Fixed(v, decimals);
        if (v != 0) {
            const int e = static_cast<int>(std::floor(std::log10(std::fabs(v))));
            ex = places > 1 ? (e >= 0 ? e / places * places : -((-e + places - 1) / places) * places) : e;
            for (int pass = 0; pass < 3; ++pass) {
                mant = Fixed(v / std::pow(10.0, ex), decimals);
                if (std::fabs(std::atof(mant.c_str())) < std::pow(10.0, places)) break;
                ex += places;  // rounding carried into one more place
            }
        }
        std::string exs = std::to_string(std::abs(ex));
        while (static_cast<int>(exs.size()) < expDigits) exs = "0" + exs;
        return prefix + mant + "E" + (ex < 0 ? "-" : "+") + exs + suffix;
    }
    std::string s = Fixed(v, decimals);
    bool neg = false;
    if (!s.empty() && s[0] == '-') {
        neg = true;
        s.erase(0, 1);
    }
    std::string ip = s.substr(0, s.find('.'));
    std::string fp = s.find('.') == std::string::npos ? std::string() : s.substr(s.find('.'));
    if (ip == "0" && minInt == 0) ip.clear();
    while (static_cast<int>(ip.size()) < minInt) ip = "0" + ip;
    if (grouping) {
        std::string g;
        for (size_t k = 0; k < ip.size(); ++k) {
            if (k > 0 && (ip.size() - k) % 3 == 0) g += ',';
            g += ip[k];
        }
        ip = g;
    }
    body = ip + fp;
    if (neg && body.find_first_not_of("0.,") != std::string::npos) body = "-" + body;
    return prefix + body + suffix;
}

bool SectionIsDate(const std::string& sec) {
    bool quoted = false;
    for (size_t i = 0; i < sec.size(); ++i) {
        const char c = sec[i];
        if (c == '"') quoted = !quoted;
        if (quoted) continue;
        if (c == '\\' || c == '_' || c == '*') {
            ++i;
            continue;
        }
        if (c == '[') {
            const size_t e = sec.find(']', i);
            if (e != std::string::npos && e > i + 1) {
                const char k = Lower(sec[i + 1]);
                if (k == 'h' || k == 'm' || k == 's') return true;
            }
            i = e == std::string::npos ? sec.size() : e;
            continue;
        }
        const char l = Lower(c);
        if (l == 'y' || l == 'd' || l == 'h' || l == 's' || l == 'm') return true;
    }
    return false;
}

std::string General(double v) {
    // Up to 11 significant digits, as the spreadsheet's general format shows.
    if (v == 0) return "0";
    const double a = std::fabs(v);
    char b[64];
    if (a >= 1e11 || a < 1e-9) {
        std::snprintf(b, sizeof b, "%.5E", v);
        std::string s = b;
        const size_t e = s.find('E');
        std::string m = s.substr(0, e);
        while (m.find('.') != std::string::npos && (m.back() == '0' || m.back() == '.')) {
            const bool dot = m.back() == '.';
            m.pop_back();
            if (dot) break;
        }
        const int ex = std::atoi(s.c_str() + e + 1);
        std::snprintf(b, sizeof b, "E%c%02d", ex < 0 ? '-' : '+', std::abs(ex));
        return m + b;
    }
    const int intDigits = a >= 1 ? static_cast<int>(std::floor(std::log10(a))) + 1 : 1;
    std::snprintf(b, sizeof b, "%.*f", std::max(0, 10 - intDigits + (a < 1 ? 1 : 0)), v);
    std::string s = b;
    if (s.find('.') != std::string::npos) {
        while (s.back() == '0') s.pop_back();
        if (s.back() == '.') s.pop_back();
    }
    if (s == "-0") s = "0";
    return s;
}

// A text section: an unquoted, unescaped @ (the cell's text) in it.
bool SectionIsText(const std::string& sec) {
    bool quoted = false;
    for (size_t i = 0; i < sec.size(); ++i) {
        if (sec[i] == '"') quoted = !quoted;
        else if (!quoted && sec[i] == '\\') ++i;
        else if (!quoted && sec[i] == '@') return true;
    }
    return false;
}

}  // namespace

bool IsDateFormat(const std::string& code) {
    if (code.empty() || code == "General") return false;
    return SectionIsDate(Sections(code).front());
}

std::string FormatNumber(const std::string& code, double value, bool date1904) {
    if (code.empty() || code == "General" || code == "@") return General(value);
    // Numbers take the first three sections that are not for text (a
    // section with @, or the fourth); "mmmm yyyy;@" is one section for every
    // number. A code of text sections alone shows numbers as General does.
    std::vector<std::string> secs;
    {
        const std::vector<std::string> all = Sections(code);
        for (size_t k = 0; k < all.size() && k < 3; ++k)
            if (!SectionIsText(all[k])) secs.push_back(all[k]);
    }
    if (secs.empty()) return General(value);
    // Bracketed conditions are rare in card data; sections follow the sign.
    const std::string* sec = &secs[0];
    bool negSection = false;
    if (value < 0 && secs.size() >= 2 && !secs[1].empty()) {
        sec = &secs[1];
        negSection = true;
    } else if (value == 0 && secs.size() >= 3 && !secs[2].empty()) {
        sec = &secs[2];
    }
    if (*sec == "General") return General(value);
    if (SectionIsDate(*sec)) return FormatDate(*sec, value, date1904);
    return FormatNumeric(*sec, value, negSection);
}

}  // namespace wb

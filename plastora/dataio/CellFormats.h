// Date and time layouts of imported sheet cells: the sample lists the
// format dialog offers per locale, the codes it hands back, and the parse
// and print of one cell text under a code.
//
// Code = (locale index + 1) * 10000 + 100 (date) or 200 (time) + position.
#pragma once
#include <QString>
#include <QStringList>

namespace cellfmt {

constexpr int kLocaleCount = 10;
constexpr int kEnglish = 2;

// "CHS", "CHT", "ENG", ... in list order.
QStringList LocaleNames();
// Sample texts of a locale and kind (14 March 2012, 13:30:55).
QStringList Samples(int locale, bool time);
int MakeCode(int locale, bool time, int position);
// The layout of a code; empty when the code names none.
QString Layout(int code);

struct DateParts {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, millisecond = 0;
    long long days = 0;  // whole days of an automation date (hours beyond 24)
};

// Reads a text as a date (code's hundreds digit 1) or a time; `filled` tells
// whether any part got a value other than zero, also when the read failed.
bool ParseDateTime(int code, const QString& text, DateParts& parts, bool* filled = nullptr);
// Prints parts in a layout.
QString PrintLayout(const QString& layout, const DateParts& parts);
// Rewrites one cell text under a code: false leaves the cell as it is.
bool ConvertCellText(int code, const QString& text, QString& out);

}  // namespace cellfmt

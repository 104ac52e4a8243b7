// QString adapter for the formatter (header-only: platform itself never links Qt).
#pragma once
#include <QString>
#include <vector>

#include "platform/Format.h"

namespace brelo {

inline FormatArg QArg(const QString& s) { return FormatArg(s.toStdU16String()); }

namespace detail {
template <typename T>
inline FormatArg ToFormatArg(const T& v) { return FormatArg(v); }
inline FormatArg ToFormatArg(const QString& v) { return FormatArg(v.toStdU16String()); }
}  // namespace detail

// Formats a QString format with any mix of QString and plain arguments.
template <typename... Args>
QString QFormat(const QString& format, const Args&... args) {
    return QString::fromStdU16String(
        FormatV(format.toStdU16String(), std::vector<FormatArg>{detail::ToFormatArg(args)...}));
}

}  // namespace brelo

// The one type-safe formatter for printf-style formats ("0x%08X", "%s", "%d").
//
// Arguments are carried as typed values, never read from a va_list, so a
// format that comes from a file, a database or a user cannot read memory:
// a missing argument formats as 0 / empty, a surplus argument is ignored and
// a conversion that does not fit its argument is converted sensibly.
//
// Supported: flags "-+ #0", width and precision (also "*"), length modifiers
// (h hh l ll L z j t I64 I32, ignored), conversions d i u o x X c C s S f F e E
// g G p n(ignored) and "%%".
#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace brelo {

class FormatArg {
public:
    enum class Kind { Int, UInt, Double, Text, Pointer };

    FormatArg(bool v) : kind_(Kind::Int), i_(v ? 1 : 0) {}
    FormatArg(char v) : kind_(Kind::Int), i_(static_cast<unsigned char>(v)) {}
    FormatArg(char16_t v) : kind_(Kind::UInt), u_(v) {}
    template <typename T,
              std::enable_if_t<std::is_integral_v<T> && std::is_signed_v<T> && !std::is_same_v<T, char> &&
                                   !std::is_same_v<T, bool>,
                               int> = 0>
    FormatArg(T v) : kind_(Kind::Int), i_(static_cast<std::int64_t>(v)) {}
    template <typename T,
              std::enable_if_t<std::is_integral_v<T> && std::is_unsigned_v<T> && !std::is_same_v<T, bool> &&
                                   !std::is_same_v<T, char16_t>,
                               int> = 0>
    FormatArg(T v) : kind_(Kind::UInt), u_(static_cast<std::uint64_t>(v)) {}
    template <typename E, std::enable_if_t<std::is_enum_v<E>, int> = 0>
    FormatArg(E v) : FormatArg(static_cast<std::underlying_type_t<E>>(v)) {}
    FormatArg(double v) : kind_(Kind::Double), d_(v) {}
    FormatArg(float v) : kind_(Kind::Double), d_(v) {}
    FormatArg(std::u16string_view v) : kind_(Kind::Text), text_(v) {}
    FormatArg(const std::u16string& v) : kind_(Kind::Text), text_(v) {}
    FormatArg(const char16_t* v) : kind_(Kind::Text), text_(v ? std::u16string(v) : std::u16string()) {}
    // Narrow texts are taken as UTF-8.
    FormatArg(std::string_view v);
    FormatArg(const std::string& v) : FormatArg(std::string_view(v)) {}
    FormatArg(const char* v) : FormatArg(std::string_view(v ? v : "")) {}
    FormatArg(const void* v) : kind_(Kind::Pointer), u_(reinterpret_cast<std::uintptr_t>(v)) {}
    FormatArg(std::nullptr_t) : kind_(Kind::Pointer), u_(0) {}

    Kind kind() const { return kind_; }
    std::int64_t AsInt() const;
    std::uint64_t AsUInt() const;
    double AsDouble() const;
    std::u16string AsText() const;

private:
    Kind kind_;
    std::int64_t i_ = 0;
    std::uint64_t u_ = 0;
    double d_ = 0;
    std::u16string text_;
};

// Formats `format` with `args`.
std::u16string FormatV(std::u16string_view format, const std::vector<FormatArg>& args);
// Narrow form: format and result in UTF-8.
std::string FormatV8(std::string_view format, const std::vector<FormatArg>& args);

template <typename... Args>
std::u16string Format(std::u16string_view format, const Args&... args) {
    return FormatV(format, std::vector<FormatArg>{FormatArg(args)...});
}

template <typename... Args>
std::string Format8(std::string_view format, const Args&... args) {
    return FormatV8(format, std::vector<FormatArg>{FormatArg(args)...});
}

}  // namespace brelo

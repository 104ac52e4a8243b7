// A zero-terminated UTF-16 text of fixed capacity (in characters, terminator
// included): longer texts are cut to capacity - 1.
#pragma once
#include <QString>
#include <cstddef>

#include "platform/Text.h"

template <std::size_t N>
struct FixedText {
    char16_t buf[N] = {};

    static constexpr std::size_t capacity() { return N; }
    void Set(const QString& s) { brelo::U16CopyTo(buf, N, s.toStdU16String()); }
    FixedText& operator=(const QString& s) {
        Set(s);
        return *this;
    }
    void Clear() { buf[0] = 0; }
    bool IsEmpty() const { return buf[0] == 0; }
    QString str() const { return QString::fromStdU16String(brelo::U16FromFixed(buf, N)); }
    operator QString() const { return str(); }  // NOLINT: read as a text wherever one is wanted
    std::string utf8() const { return str().toStdString(); }
    const char16_t* c_str() const { return buf; }
};

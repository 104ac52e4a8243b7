// QString adapters for the text helpers (header-only: platform itself never
// links Qt).
#pragma once
#include <QString>
#include <string_view>

#include "platform/Text.h"

namespace brelo {

// The text's UTF-16 units, without a copy; valid while the text is.
inline std::u16string_view U16View(const QString& text) {
    return {reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())};
}

// U16LeadingInt of a QString.
inline int LeadingInt(const QString& text, bool* digits = nullptr) { return U16LeadingInt(U16View(text), digits); }

}  // namespace brelo

// Debug output (the debugger channel): written to stderr when the
// environment variable BRELO_DEBUG_OUTPUT is set, and always passed to a
// sink that tests can install to capture it.
#pragma once
#include <functional>
#include <string>
#include <string_view>

#include "platform/Format.h"

namespace brelo {

void DebugOutput(std::u16string_view text);

template <typename... Args>
void DebugOutputF(std::u16string_view format, const Args&... args) {
    DebugOutput(Format(format, args...));
}

// Installs a capturing sink (nullptr removes it). Thread-safe.
using DebugSink = std::function<void(const std::u16string&)>;
void SetDebugOutputSink(DebugSink sink);

}  // namespace brelo

// Debug output: the line to stderr when asked by the environment, and to
// the sink tests install.
#include "platform/DebugOut.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "platform/Text.h"

namespace brelo {

namespace {
std::mutex g_sinkMutex;
DebugSink g_sink;
}  // namespace

void DebugOutput(std::u16string_view text) {
    std::u16string copy(text);
    if (std::getenv("BRELO_DEBUG_OUTPUT")) {
        std::string u8 = U16ToUtf8(copy);
        std::fprintf(stderr, "%s\n", u8.c_str());
    }
    std::lock_guard<std::mutex> lock(g_sinkMutex);
    if (g_sink) g_sink(copy);
}

void SetDebugOutputSink(DebugSink sink) {
    std::lock_guard<std::mutex> lock(g_sinkMutex);
    g_sink = std::move(sink);
}

}  // namespace brelo

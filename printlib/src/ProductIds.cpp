// The base product id of the printer modules, read from a settings file,
// the default kept when the value is missing or not a valid number.
#include <cerrno>
#include <cstdlib>

#include "platform/Profile.h"
#include "platform/Text.h"
#include "printlib/ModuleTypes.h"

namespace brelo::modules {

std::int32_t ReadBaseProductId(const std::string& iniPath) {
    const std::string text = U16ToUtf8(GetPrivateProfileString(u"CONFIG", u"BaseProductId", u"", iniPath));
    if (text.empty()) return kBreloPBaseProductId;
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(text.c_str(), &end, 0);
    if (errno != 0 || end == text.c_str() || *end != '\0' || v < 0 || v > 0x7FFFFFF0L) return kBreloPBaseProductId;
    return static_cast<std::int32_t>(v);
}

}  // namespace brelo::modules

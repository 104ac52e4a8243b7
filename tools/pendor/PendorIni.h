// Pendor.ini beside the program: read only, every key with a default, so a
// missing file or key means the default. Texts are cut as the program's
// buffers cut them: 255 characters, 127 for the button flags.
#pragma once
#include <string>

namespace pendor {

std::string PendorIniPath();
std::u16string PendorIniString(const std::u16string& section, const std::u16string& key, const std::u16string& def);
int PendorIniInt(const std::u16string& section, const std::u16string& key, int def);
// A button of a "..._BUTTON" section is enabled when its value reads as the
// integer 1 (the default is "1").
bool PendorButtonEnabled(const std::u16string& section, const std::u16string& key);

}  // namespace pendor

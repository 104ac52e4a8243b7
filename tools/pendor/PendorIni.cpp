// Reading Pendor.ini beside the program: texts, numbers and the button
// flags, each with its default.
#include "PendorIni.h"

#include "platform/Paths.h"
#include "platform/Profile.h"
#include "platform/Text.h"

namespace pendor {

std::string PendorIniPath() { return brelo::ProgramFolder() + "Pendor.ini"; }

// The cut comes after the lookup, so a default longer than 255 characters is shortened just like a
// text from the file.
std::u16string PendorIniString(const std::u16string& section, const std::u16string& key, const std::u16string& def) {
    std::u16string v = brelo::GetPrivateProfileString(section, key, def, PendorIniPath());
    if (v.size() > 255) v.resize(255);
    return v;
}

int PendorIniInt(const std::u16string& section, const std::u16string& key, int def) {
    return brelo::GetPrivateProfileInt(section, key, def, PendorIniPath());
}

// A missing key falls back to the text "1" and so enables the button. Being nonzero is not enough:
// a value of 2 disables it as 0 does.
bool PendorButtonEnabled(const std::u16string& section, const std::u16string& key) {
    std::u16string v = brelo::GetPrivateProfileString(section, key, u"1", PendorIniPath());
    if (v.size() > 127) v.resize(127);
    return brelo::U16ToInt(v) == 1;
}

}  // namespace pendor

// Resource and command ids of the watcher.
#pragma once

namespace sentrel {

enum : int {
    IDD_SENTREL_DIALOG = 102,
    IDR_MAINFRAME = 128,
    IDR_TRAYMENU = 130,
    ID_CLOSE = 32772,
    ID_UNINSTALL = 32773,
    ID_TITLE = 32780,
    ID_DISPLAY_POPUP = 32785,
    ID_DISPLAY_ALWAYS = 32786,
    ID_DISPLAY_OFF = 32788,
    ID_RIBBON_WARN_COUNT = 32789,
};

inline constexpr unsigned kStatusTimer = 999123;

}  // namespace sentrel

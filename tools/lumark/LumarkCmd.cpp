// A small command client of Lumark for trying it by hand: sends one
// command to the running Lumark of this user and prints its result.
//   LumarkCmd version | connect [folder] | isconnected | laser | disconnect | quit
// connect passes the folder (default: the current one) as the client's
// folder. The exit status is 0 when the command was delivered, 2 when no
// Lumark runs, 1 for a command it does not know.
#include <QCoreApplication>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "LumarkRecords.h"
#include "framework/Messages.h"
#include "platform/Text.h"

using namespace lumark;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const std::string command = argc > 1 ? argv[1] : "";
    static const struct {
        const char* name;
        std::int32_t cmd;
    } kCommands[] = {{"version", RQX_GETEXEVER}, {"connect", RQX_CONNECT}, {"isconnected", RQX_ISCONNECTED},
                     {"laser", RQX_LASER},       {"disconnect", RQX_DISCONNECT}, {"quit", RQX_QUIT}};
    std::int32_t cmd = -1;
    for (const auto& c : kCommands)
        if (command == c.name) cmd = c.cmd;
    if (cmd < 0) {
        std::fprintf(stderr, "usage: LumarkCmd version | connect [folder] | isconnected | laser | disconnect | quit\n");
        return 1;
    }
    const brelo::HWND lumark = brelo::FindWindow(u"LUMARK");
    if (lumark == nullptr) {
        std::fprintf(stderr, "Lumark is not running (start build/bin/Lumark first)\n");
        return 2;
    }
    RQX_REQUEST r;
    std::memset(&r, 0, sizeof r);
    r.cmd = cmd;
    if (cmd == RQX_CONNECT) {
        std::error_code ec;
        const std::string folder = argc > 2 ? argv[2] : std::filesystem::current_path(ec).string();
        brelo::U16CopyTo(r.folder, 260, brelo::Utf8ToU16(folder));
    }
    brelo::COPYDATASTRUCT cds{1, sizeof r, &r};
    const auto result = static_cast<std::int32_t>(
        brelo::SendMessage(lumark, brelo::WM_COPYDATA, 0, reinterpret_cast<brelo::LPARAM>(&cds)));
    std::printf("%s: %d\n", command.c_str(), result);
    return 0;
}

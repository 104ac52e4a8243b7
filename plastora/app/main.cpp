// Plastora: the card design and issuing program.
#include <QApplication>
#include <cstdio>
#include <cstdlib>

#include "app/ProgramLinks.h"
#include "framework/DialogServices.h"
#include "shell/Application.h"

namespace {

// An empty variable counts as unset. A platform named in QT_QPA_PLATFORM is enough by itself, so
// "offscreen" passes with no display.
bool HasDisplay() {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (platform && *platform) return true;
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (wayland && *wayland);
}

}  // namespace

int main(int argc, char** argv) {
    // This must come before QApplication is constructed, because Qt aborts the process when it
    // cannot reach a display.
    if (!HasDisplay()) {
        std::fprintf(stderr,
                     "Plastora needs a display, and none was found (DISPLAY and WAYLAND_DISPLAY are not set).\n"
                     "Run it on a virtual display:   xvfb-run -a -s \"-screen 0 1280x1024x24\" %s [file]\n"
                     "or without any display:        QT_QPA_PLATFORM=offscreen %s [file]\n",
                     argv[0], argv[0]);
        return 2;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Plastora"));
    brelo::InstallQtDialogServices();
    // Declared after app, so it is destroyed first, while Qt still exists.
    CDApp theApp([](CMainFrame& frame) { return ProgramNeighbours(frame); });
    QStringList args = QApplication::arguments();
    // Drops the program's own name.
    args.removeFirst();
    if (!theApp.InitInstance(args)) return 1;
    const int rc = QApplication::exec();
    const int exitCode = theApp.ExitInstance();
    // A nonzero event loop code wins: 5 and 3 give 5, 0 and 3 give 3.
    return rc != 0 ? rc : exitCode;
}

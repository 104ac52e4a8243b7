// The application object of the targets whose readers need Qt's GUI
// classes, made once for the whole process (offscreen, no display).
#include <QApplication>
#include <cstdlib>

#include "FuzzSupport.h"

namespace brelo::fuzz {

void EnsureGuiApplication() {
    static int argc = 1;
    static char name[] = "brelo-fuzz";
    static char* argv[] = {name, nullptr};
    if (QCoreApplication::instance()) return;
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Lives as long as the process.
    static QApplication* app = new QApplication(argc, argv);
    (void)app;
}

}  // namespace brelo::fuzz

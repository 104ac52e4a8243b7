// Lumark's one window, its About box, shown on a real X server (Xvfb; also
// with a 150 % scale factor) as its menu command opens it and taken from
// the screen: drawn, inside the screen, every text whole.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>
#include <string>

#include "CommandServer.h"
#include "testing/WindowShot.h"

namespace lumark {
namespace {

TEST(LumarkScreenshot, AboutBox) {
    const char* bin = std::getenv("BRELO_BIN_DIR");
    ASSERT_NE(bin, nullptr);
    AboutDialog about(std::string(bin) + "/Lumark");
    brelo::testing::ExpectCleanModal([&] { about.exec(); }, QStringLiteral("lumark_about.png"));
}

}  // namespace
}  // namespace lumark

// gtest main that runs the tests inside an offscreen QApplication.
#include <gtest/gtest.h>

#include "testing/TempDir.h"

#include <QApplication>
#include <cstdlib>

int main(int argc, char** argv) {
    brelo::testing::FindTestFolders();
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

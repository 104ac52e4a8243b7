// gtest main for tests without Qt.
#include <gtest/gtest.h>

#include "testing/TempDir.h"

int main(int argc, char** argv) {
    brelo::testing::FindTestFolders();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

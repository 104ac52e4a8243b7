// The reader monitor's window with lines of two readers, shown on a real X
// server (Xvfb; also with a 150 % scale factor) and taken from the screen:
// drawn, inside the screen, every text whole; kept in build/artifacts.
#include <gtest/gtest.h>

#include <QListWidget>

#include "FakePcsc.h"
#include "KordelDlg.h"
#include "framework/Messages.h"
#include "testing/TempDir.h"
#include "testing/WindowShot.h"

namespace kordel::test {
namespace {

TEST(KordelScreenshot, WindowWithLines) {
    brelo::testing::TempDir dir;
    FakePcsc fake;
    fake.passes = {
        Step({"Reader A", "Reader B"}, {0x12, 0x22}, {{}, {0x3B, 0x8F}}),
    };
    CKordelDlg dlg(fake, dir.path());
    ASSERT_TRUE(dlg.Create());
    dlg.widget()->move(20, 20);
    ASSERT_TRUE(brelo::PumpMessagesUntil([&] { return dlg.List()->count() >= 2; }, 5000));
    brelo::testing::ExpectCleanWindow(dlg.widget(), QStringLiteral("kordel_main.png"));
    dlg.EndDialog(brelo::IDCANCEL);
}

}  // namespace
}  // namespace kordel::test

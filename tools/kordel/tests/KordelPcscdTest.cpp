// Kordel's dialog against pcscd with the virtual reader and a virtual card.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QListWidget>
#include <algorithm>
#include <chrono>
#include <fstream>

#include "KordelDlg.h"
#include "framework/Messages.h"
#include "platform/Format.h"
#include "testing/Pcscd.h"
#include "testing/TempDir.h"

namespace kordel::test {
namespace {

using brelo::testing::Pcscd;

std::vector<std::string> ListLines(CKordelDlg& dlg) {
    std::vector<std::string> out;
    for (int i = 0; i < dlg.List()->count(); ++i) out.push_back(dlg.List()->item(i)->text().toStdString());
    return out;
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines) out += l + "\n";
    return out;
}

// Waits until a line holds every one of `parts`; returns its index or -1.
int WaitForLine(CKordelDlg& dlg, const std::vector<std::string>& parts, int from = 0) {
    int found = -1;
    brelo::PumpMessagesUntil(
        [&] {
            std::vector<std::string> lines = ListLines(dlg);
            for (int i = from; i < static_cast<int>(lines.size()); ++i) {
                bool all = true;
                for (const std::string& p : parts) all = all && lines[i].find(p) != std::string::npos;
                if (all) {
                    found = i;
                    return true;
                }
            }
            return false;
        },
        20000);
    return found;
}

// The log is written in the current folder: run in a folder of our own.
class ScopedCurrentFolder {
public:
    explicit ScopedCurrentFolder(const std::string& folder) {
        char buf[4096];
        if (getcwd(buf, sizeof buf)) old_ = buf;
        ok_ = chdir(folder.c_str()) == 0;
    }
    ~ScopedCurrentFolder() {
        if (!old_.empty() && chdir(old_.c_str()) != 0) ADD_FAILURE() << "cannot return to " << old_;
    }
    bool ok() const { return ok_; }

private:
    std::string old_;
    bool ok_ = false;
};

TEST(KordelWithPcscd, ReportsReadersAndTheCardAndLogsThem) {
    Pcscd pcscd;
    if (!pcscd.Start()) GTEST_SKIP() << "the PC/SC service cannot start here: " << pcscd.Error();
    brelo::testing::TempDir dir;
    ScopedCurrentFolder cwd(dir.path());
    ASSERT_TRUE(cwd.ok());

    // A card in the second reader, held in exclusive use before the monitor
    // starts. (The service reports no change when only the sharing of a
    // card changes, so the state shows when it is first read.)
    ASSERT_TRUE(pcscd.InsertCard(1)) << pcscd.Error();
    SCARDCONTEXT ctx = 0;
    ASSERT_EQ(SCardEstablishContext(SCARD_SCOPE_SYSTEM, nullptr, nullptr, &ctx), SCARD_S_SUCCESS);
    SCARDHANDLE card = 0;
    DWORD protocol = 0;
    const std::string name1 = Pcscd::ReaderName(1);
    ASSERT_EQ(SCardConnect(ctx, name1.c_str(), SCARD_SHARE_EXCLUSIVE, SCARD_PROTOCOL_T0 | SCARD_PROTOCOL_T1, &card,
                           &protocol),
              SCARD_S_SUCCESS);

    CKordelDlg dlg;
    ASSERT_TRUE(dlg.Create());
    const std::string reader0 = Pcscd::ReaderName(0) + ":  0x";
    const std::string reader1 = Pcscd::ReaderName(1) + ":  0x";
    // Both readers are listed at the start: the first without a card, the
    // second with its card in exclusive use, without the answer-to-reset.
    ASSERT_GE(WaitForLine(dlg, {reader0, "There is NO card in the reader.  "}), 0) << pcscd.Log();
    const int exclusive = WaitForLine(dlg, {reader1, "There is  a card in the reader.  (exclusive mode)  "});
    ASSERT_GE(exclusive, 0) << Joined(ListLines(dlg));
    EXPECT_EQ(ListLines(dlg)[exclusive].find("ATR"), std::string::npos);
    SCardDisconnect(card, SCARD_LEAVE_CARD);
    SCardReleaseContext(ctx);

    const int before = dlg.List()->count();
    ASSERT_TRUE(pcscd.InsertCard(0)) << pcscd.Error();
    std::string atr = "(ATR=";
    for (unsigned char b : pcscd.CardAtr()) atr += brelo::Format8(" %02X", b);
    atr += ")  ";
    const int inserted = WaitForLine(dlg, {reader0, "There is  a card in the reader.  " + atr}, before);
    ASSERT_GE(inserted, 0) << atr;

    ASSERT_TRUE(pcscd.RemoveCard(0));
    const int removed = WaitForLine(dlg, {reader0, "There is NO card in the reader.  "}, inserted + 1);
    ASSERT_GE(removed, 0);

    const auto t0 = std::chrono::steady_clock::now();
    dlg.OnStop();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0);
    RecordProperty("stop_ms", static_cast<int>(ms.count()));
    std::printf("Stop took %d ms\n", static_cast<int>(ms.count()));
    EXPECT_FALSE(dlg.HasThread());
    EXPECT_FALSE(dlg.MonitorRunning());

    // Every line shown is in the month's log file, in the same order.
    std::vector<std::string> logged;
    std::ifstream in(dir.File(LogFileName(brelo::Now())));
    for (std::string line; std::getline(in, line);) logged.push_back(line);
    EXPECT_EQ(logged, ListLines(dlg));
    dlg.EndDialog(brelo::IDCANCEL);
}

}  // namespace
}  // namespace kordel::test

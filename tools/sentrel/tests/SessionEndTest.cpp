// The end of the session: the X display goes away under the mouse hook's
// pointer thread and under Sentrel itself.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "framework/Messages.h"
#include "testing/TempDir.h"
#include "watch/watch.h"

namespace {

using namespace std::chrono_literals;

// The ceiling of each wait: generous, for a busy machine; a wait ends as
// soon as what it waits for is there.
constexpr qint64 kCeilingMs = 30000;

// A virtual X server of its own on a display number no other test uses.
class OwnDisplay {
public:
    OwnDisplay() {
        for (int n = 300 + static_cast<int>(::getpid() % 500); n < 1300 && name_.empty(); n += 7) {
            if (QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(n))) continue;
            server_.start(QStringLiteral("Xvfb"), {QStringLiteral(":%1").arg(n), QStringLiteral("-screen"), QStringLiteral("0"),
                                                   QStringLiteral("640x480x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
            if (!server_.waitForStarted(5000)) return;
            QElapsedTimer t;
            t.start();
            while (!QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)) && t.elapsed() < 10000 &&
                   server_.state() == QProcess::Running)
                std::this_thread::sleep_for(20ms);
            if (server_.state() == QProcess::Running) name_ = ":" + std::to_string(n);
        }
    }
    ~OwnDisplay() { End(); }
    const std::string& Name() const { return name_; }
    // The sockets the server holds open: its listening ones and one for
    // each client connected.
    int Sockets() const {
        int n = 0;
        const QString fds = QStringLiteral("/proc/%1/fd").arg(server_.processId());
        for (const QString& fd : QDir(fds).entryList(QDir::Files | QDir::System))
            n += QFile::symLinkTarget(fds + QLatin1Char('/') + fd).contains(QLatin1String("socket:"));
        return n;
    }
    void End() {
        if (server_.state() == QProcess::NotRunning) return;
        server_.terminate();
        if (!server_.waitForFinished(5000)) server_.kill();
        server_.waitForFinished(5000);
    }

private:
    QProcess server_;
    std::string name_;
};

std::string CallLog() {
    std::string s(watchCallLog(nullptr, 0) + 1, '\0');
    watchCallLog(s.data(), static_cast<int>(s.size()));
    s.resize(s.size() - 1);
    return s;
}

}  // namespace

// The pointer thread ends when its display goes away, the process goes on,
// and unhooking joins the thread.
TEST(SessionEnd, ThePointerThreadEndsWithItsDisplay) {
    OwnDisplay display;
    if (display.Name().empty()) GTEST_SKIP() << "no Xvfb";
    const char* old = std::getenv("DISPLAY");
    const std::string saved = old ? old : "";
    ::setenv("DISPLAY", display.Name().c_str(), 1);
    watchClearLog();
    brelo::HWND w = brelo::RegisterWindow([](brelo::HWND, brelo::UINT, brelo::WPARAM, brelo::LPARAM) -> brelo::LRESULT { return 0; });
    const int before = display.Sockets();
    ASSERT_EQ(setMyHook(w), 1);
    // The display ends once the pointer thread is connected to it (on a
    // busy machine that may take a while).
    QElapsedTimer t;
    t.start();
    while (display.Sockets() <= before && t.elapsed() < kCeilingMs) std::this_thread::sleep_for(20ms);
    display.End();
    t.restart();
    while (CallLog().find("display lost") == std::string::npos && t.elapsed() < kCeilingMs)
        std::this_thread::sleep_for(20ms);
    EXPECT_NE(CallLog().find("display lost"), std::string::npos) << CallLog();
    EXPECT_EQ(clearMyHook(w), 1);
    brelo::UnregisterWindow(w);
    if (old) ::setenv("DISPLAY", saved.c_str(), 1);
    else ::unsetenv("DISPLAY");
}

// Sentrel on the X11 platform, its display ended as at a logout: the
// program ends by itself, with status 0 and no signal.
TEST(SessionEnd, SentrelEndsWithStatusZeroWhenItsDisplayEnds) {
    OwnDisplay display;
    if (display.Name().empty()) GTEST_SKIP() << "no Xvfb";
    brelo::testing::TempDir root;
    QProcess sentrel;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("BRELO_ROOT", QString::fromStdString(root.path()));
    env.insert("DISPLAY", QString::fromStdString(display.Name()));
    env.insert("QT_QPA_PLATFORM", "xcb");
    sentrel.setProcessEnvironment(env);
    sentrel.setProgram(QString::fromStdString(brelo::testing::BinDir() + "/Sentrel"));
    sentrel.setStandardErrorFile(QString::fromStdString(root.path() + "/err"));
    const int before = display.Sockets();
    sentrel.start();
    ASSERT_TRUE(sentrel.waitForStarted(kCeilingMs));
    // Running: its tray window and the pointer thread are up, each with
    // its connection to the display.
    QElapsedTimer t;
    t.start();
    while (display.Sockets() < before + 2 && sentrel.state() == QProcess::Running && t.elapsed() < kCeilingMs)
        std::this_thread::sleep_for(20ms);
    ASSERT_EQ(sentrel.state(), QProcess::Running);
    display.End();
    ASSERT_TRUE(sentrel.waitForFinished(kCeilingMs));
    std::string err;
    QFile f(QString::fromStdString(root.path() + "/err"));
    if (f.open(QIODevice::ReadOnly)) err = f.readAll().toStdString();
    EXPECT_EQ(sentrel.exitStatus(), QProcess::NormalExit) << err;
    EXPECT_EQ(sentrel.exitCode(), 0) << err;
}

// Lumark's program frame: the single-instance lock, the hidden command
// window published to clients, the shared block, its menu and the message
// loop.
#include "CommandServer.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <QApplication>
#include <QSocketNotifier>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>
#include <csignal>
#include <cerrno>
#include <memory>

#include "framework/Messages.h"
#include "platform/Clock.h"
#include "platform/Paths.h"
#include "platform/Text.h"
#include "platform/VersionInfo.h"

namespace lumark {

namespace {
constexpr const char16_t* kTitle = u"Lumark";
constexpr const char16_t* kClass = u"LUMARK";
constexpr const char* kMutexName = "__MTX_LUMARK_AVOID_DUP_1543201472_";
constexpr int kIdmAbout = 104, kIdmExit = 105;

std::u16string Replace(std::u16string s, std::u16string_view from, std::u16string_view to) {
    for (std::size_t at = 0; (at = s.find(from, at)) != std::u16string::npos; at += to.size()) s.replace(at, from.size(), to);
    return s;
}

// The single-instance mutex as a lock file: an instance holds a shared lock
// for its lifetime; the mutex "exists" while someone holds one.
class InstanceMutex {
public:
    bool Open() {
        std::string folder = brelo::PrivateTempFolder();
        if (folder.empty()) return false;
        fd_ = ::open((folder + kMutexName).c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        return fd_ >= 0;
    }
    bool Exists() {
        if (fd_ < 0) return false;
        if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
            ::flock(fd_, LOCK_UN);
            return false;
        }
        return true;
    }
    bool Create() {
        if (fd_ < 0 && !Open()) return false;
        for (int i = 0; i < 200; ++i) {
            if (::flock(fd_, LOCK_SH | LOCK_NB) == 0) return true;
            ::usleep(10000);
        }
        return false;
    }
    ~InstanceMutex() {
        if (fd_ >= 0) ::close(fd_);
    }

private:
    int fd_ = -1;
};

// Ctrl+C in a terminal (SIGINT) and a polite kill (SIGTERM) end Lumark the
// way a quit command does, so the exit steps run and the shared block goes.
// The handler only writes a byte to a pipe; the loop reads it.
int g_signalPipe[2] = {-1, -1};

void OnEndSignal(int) {
    const char b = 1;
    const int saved = errno;
    if (g_signalPipe[1] >= 0) (void)!::write(g_signalPipe[1], &b, 1);
    errno = saved;
}

class EndSignals {
public:
    EndSignals() {
        if (::pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
        notifier_ = std::make_unique<QSocketNotifier>(g_signalPipe[0], QSocketNotifier::Read);
        QObject::connect(notifier_.get(), &QSocketNotifier::activated, [] {
            char b[16];
            while (::read(g_signalPipe[0], b, sizeof b) > 0) {
            }
            QCoreApplication::exit(0);
        });
        struct sigaction sa {};
        sa.sa_handler = OnEndSignal;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = SA_RESTART;
        for (int sig : {SIGINT, SIGTERM}) {
            ::sigaction(sig, &sa, &old_[sig == SIGINT ? 0 : 1]);
            // A start with the signal blocked (inherited) would never see it.
            sigset_t one;
            sigemptyset(&one);
            sigaddset(&one, sig);
            ::pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
        }
    }
    ~EndSignals() {
        if (g_signalPipe[0] < 0) return;
        ::sigaction(SIGINT, &old_[0], nullptr);
        ::sigaction(SIGTERM, &old_[1], nullptr);
        notifier_.reset();
        ::close(g_signalPipe[0]);
        ::close(g_signalPipe[1]);
        g_signalPipe[0] = g_signalPipe[1] = -1;
    }

private:
    std::unique_ptr<QSocketNotifier> notifier_;
    struct sigaction old_[2] {};
};

}  // namespace

AboutDialog::AboutDialog(const std::string& programFile, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("About"));
    brelo::VersionInfo vi(programFile);
    vi.Read();
    brelo::VersionInfoRecord rec;
    vi.GetInfo(rec);
    std::u16string ver = Replace(brelo::U16FromFixed(rec.ProductVersion, 256), u", ", u".");
    auto* icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    auto* text = new QLabel(QStringLiteral("%1, Version %2\n%3")
                                .arg(QString::fromStdU16String(kTitle), QString::fromStdU16String(ver),
                                     QString::fromStdU16String(brelo::U16FromFixed(rec.LegalCopyright, 256))),
                            this);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* row = new QHBoxLayout;
    row->addWidget(icon, 0, Qt::AlignTop);
    row->addWidget(text, 1);
    auto* col = new QVBoxLayout(this);
    col->addLayout(row);
    col->addWidget(buttons);
    setFixedSize(sizeHint().expandedTo(QSize(320, 0)));
}

int RunLumark(int argc, char** argv) {
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);

    InstanceMutex mutex;
    brelo::HWND previous = brelo::FindWindow(kClass);
    bool opened = mutex.Open();
    if (opened && mutex.Exists() && previous) {
        LogLine(u"[%s] Use previous Lumark.", kClass);
        return 0;
    }
    if (!mutex.Create()) {
        LogLine(u"[%s] CreateMutex failed. (error=%d)", kClass, errno);
        return -1;
    }

    // Ready for an ending signal before the window is published: whoever
    // finds the window may send one at once; the loop serves it when it runs.
    EndSignals endSignals;
    CLumark lumark;
    int exitCode = 0;
    brelo::HWND hwnd = nullptr;
    hwnd = brelo::RegisterWindow([&](brelo::HWND self, brelo::UINT msg, brelo::WPARAM w, brelo::LPARAM l) -> brelo::LRESULT {
        switch (msg) {
        case brelo::WM_COPYDATA: return lumark.OnCopyData(reinterpret_cast<const brelo::COPYDATASTRUCT*>(l));
        case brelo::WM_COMMAND:
            if (brelo::LoWord(w) == kIdmAbout) {
                AboutDialog about(brelo::ProgramFilePath());
                about.exec();
                return 0;
            }
            if (brelo::LoWord(w) == kIdmExit) {
                brelo::PostMessage(self, brelo::WM_CLOSE);
                return 0;
            }
            return 0;
        case brelo::WM_CLOSE:
            // Destroying the window ends the loop with code 0.
            exitCode = 0;
            QCoreApplication::exit(0);
            return 0;
        case brelo::WM_PAINT: return 0;
        default: return 0;
        }
    });
    if (!hwnd || !brelo::PublishWindow(hwnd, kClass)) {
        LogLine(u"[%s] InitInstance failed. (error=%d)", kClass, errno);
        return -1;
    }
    lumark.SetCommandWindow(hwnd);

    brelo::VersionInfo vi(brelo::ProgramFilePath());
    vi.Read();
    brelo::VersionInfoRecord rec;
    vi.GetInfo(rec);
    LogLine(u"[%s] exe : \"%s\"", kClass, brelo::ProgramFilePath());
    LogLine(u"[%s] ver : %s (%s)", kClass, Replace(brelo::U16FromFixed(rec.ProductVersion, 256), u", ", u"."),
            brelo::U16FromFixed(rec.PrivateBuild, 256));

    lumark.Init(hwnd);
    exitCode = app.exec();

    // Ending: no more commands, then the shared block and the controller.
    brelo::UnregisterWindow(hwnd);
    brelo::StopWindowChannel();
    lumark.Uninit();
    lumark.CloseAtExit();
    return exitCode;
}

}  // namespace lumark

// The PC/SC service for tests: the lock shared across test programs,
// pcscd started in the foreground with the virtual reader driver, and the
// virtual cards inserted and removed per slot.
#include "testing/Pcscd.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>
#include <winscard.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace brelo::testing {
namespace {

// The virtual reader driver listens for cards on this port and the next.
constexpr int kPort = 0x9C41;
constexpr const char* kLockFile = "/tmp/brelo-pcscd.lock";
constexpr const char* kPidFile = "/run/pcscd/pcscd.pid";
constexpr const char* kDriver = "/usr/lib/pcsc/drivers/serial/libifdvpcd.so";
constexpr const char* kPython = "/usr/bin/python3";
constexpr const char* kVirtualCardPath = "/usr/lib/python3/site-packages/virtualsmartcard";

using Clock = std::chrono::steady_clock;

// Polling in this helper waits for real time on purpose: it must not be
// shortened by the sleep scale of the code under test.
void Nap(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

bool WaitExit(pid_t pid, int ms) {
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < end) {
        int status = 0;
        pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid || r < 0) return true;
        Nap(20);
    }
    return false;
}

void EndProcess(pid_t& pid) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    if (!WaitExit(pid, 5000)) {
        kill(pid, SIGKILL);
        WaitExit(pid, 5000);
    }
    pid = -1;
}

// Reader state as the service reports it now; 0 when it cannot be asked.
DWORD ReaderState(const std::string& reader) {
    SCARDCONTEXT ctx = 0;
    if (SCardEstablishContext(SCARD_SCOPE_SYSTEM, nullptr, nullptr, &ctx) != SCARD_S_SUCCESS) return 0;
    SCARD_READERSTATE st{};
    st.szReader = reader.c_str();
    st.dwCurrentState = SCARD_STATE_UNAWARE;
    LONG rc = SCardGetStatusChange(ctx, 0, &st, 1);
    SCardReleaseContext(ctx);
    return rc == SCARD_S_SUCCESS ? st.dwEventState : 0;
}

bool WaitReaderState(const std::string& reader, DWORD bit, int ms) {
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < end) {
        if (ReaderState(reader) & bit) return true;
        Nap(50);
    }
    return false;
}

std::vector<std::string> ListedReaders() {
    std::vector<std::string> out;
    SCARDCONTEXT ctx = 0;
    if (SCardEstablishContext(SCARD_SCOPE_SYSTEM, nullptr, nullptr, &ctx) != SCARD_S_SUCCESS) return out;
    char buf[4096];
    DWORD len = sizeof buf;
    if (SCardListReaders(ctx, nullptr, buf, &len) == SCARD_S_SUCCESS) {
        for (const char* p = buf; p < buf + len && *p; p += std::strlen(p) + 1) out.emplace_back(p);
    }
    SCardReleaseContext(ctx);
    return out;
}

pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& env, int outFd, int errFd) {
    std::vector<std::string> store = args;
    std::vector<char*> argv;
    for (std::string& a : store) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> envStore = env;
    std::vector<char*> envp;
    for (std::string& e : envStore) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    if (outFd >= 0) posix_spawn_file_actions_adddup2(&fa, outFd, 1);
    if (errFd >= 0) posix_spawn_file_actions_adddup2(&fa, errFd, 2);
    pid_t pid = -1;
    int rc = posix_spawn(&pid, store[0].c_str(), &fa, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&fa);
    return rc == 0 ? pid : -1;
}

std::vector<std::string> Environment(const std::string& pythonPath) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "PYTHONPATH=", 11) != 0) env.emplace_back(*e);
    if (!pythonPath.empty()) env.push_back("PYTHONPATH=" + pythonPath);
    return env;
}

// Reads one line from `fd` within `ms`; false on timeout or end of file.
bool ReadLine(int fd, int ms, std::string& line) {
    line.clear();
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < end) {
        pollfd p{fd, POLLIN, 0};
        int left = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count());
        if (poll(&p, 1, left > 0 ? left : 0) <= 0) continue;
        char ch;
        ssize_t got = read(fd, &ch, 1);
        if (got <= 0) return false;
        if (ch == '\n') return true;
        line.push_back(ch);
    }
    return false;
}

}  // namespace

Pcscd::Pcscd() : Pcscd("Virtual PCD") {}

Pcscd::Pcscd(std::string friendlyName) : friendly_(std::move(friendlyName)) {}

Pcscd::~Pcscd() { Stop(); }

std::string Pcscd::ReaderName(int slot) { return "Virtual PCD 00 0" + std::to_string(slot); }

std::string Pcscd::SlotName(int slot) const { return friendly_ + " 00 0" + std::to_string(slot); }

bool Pcscd::Lock() {
    lockFd_ = open(kLockFile, O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (lockFd_ < 0) {
        error_ = std::string("cannot open ") + kLockFile;
        return false;
    }
    const auto end = Clock::now() + std::chrono::seconds(180);
    while (flock(lockFd_, LOCK_EX | LOCK_NB) != 0) {
        if (Clock::now() >= end) {
            error_ = "another test kept the PC/SC service for three minutes";
            close(lockFd_);
            lockFd_ = -1;
            return false;
        }
        Nap(100);
    }
    return true;
}

void Pcscd::Unlock() {
    if (lockFd_ >= 0) close(lockFd_);
    lockFd_ = -1;
}

bool Pcscd::Start() {
    if (Running()) return true;
    error_.clear();
    if (access("/usr/sbin/pcscd", X_OK) != 0 || access(kDriver, R_OK) != 0) {
        error_ = "pcscd or the virtual reader driver is not installed";
        return false;
    }
    if (!Lock()) return false;
    {
        std::ifstream pidFile(kPidFile);
        pid_t other = 0;
        if (pidFile >> other && other > 0 && kill(other, 0) == 0) {
            error_ = "another pcscd (pid " + std::to_string(other) + ") is running";
            Unlock();
            return false;
        }
    }
    const std::string conf = dir_.File("reader.conf.d");
    dir_.Write("reader.conf.d/vpcd", "FRIENDLYNAME \"" + friendly_ + "\"\n"
                                     "DEVICENAME   /dev/null:" + std::to_string(kPort) + "\n"
                                     "LIBPATH      " + std::string(kDriver) + "\n"
                                     "CHANNELID    " + std::to_string(kPort) + "\n");
    int logFd = open(dir_.File("pcscd.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    pcscd_ = Spawn({"/usr/sbin/pcscd", "--foreground", "--config", conf}, Environment(""), logFd, logFd);
    if (logFd >= 0) close(logFd);
    if (pcscd_ <= 0) {
        pcscd_ = -1;
        error_ = "pcscd could not be started";
        Unlock();
        return false;
    }
    const auto end = Clock::now() + std::chrono::seconds(15);
    while (Clock::now() < end) {
        int status = 0;
        if (waitpid(pcscd_, &status, WNOHANG) == pcscd_) {
            pcscd_ = -1;
            error_ = "pcscd ended at start: " + Log();
            Unlock();
            return false;
        }
        std::vector<std::string> readers = ListedReaders();
        int found = 0;
        for (int slot = 0; slot < kReaders; ++slot)
            for (const std::string& r : readers) found += r == SlotName(slot);
        if (found == kReaders) return true;
        Nap(50);
    }
    error_ = "pcscd did not list the virtual readers in time: " + Log();
    Stop();
    return false;
}

void Pcscd::Stop() {
    for (pid_t& card : cards_) EndProcess(card);
    EndProcess(pcscd_);
    Unlock();
}

bool Pcscd::Insert(int slot, const std::string& cardArgs) {
    if (!Running() || slot < 0 || slot >= Slots() || cards_[slot] > 0) return false;
    const std::string shim = dir_.File("shim");
    // The card emulator imports the crypto library under its older name.
    dir_.Write("shim/Crypto/__init__.py", "import Cryptodome\n__path__ = Cryptodome.__path__\n");
    const std::string script = dir_.Write(
        "vicc.py",
        "import sys, logging\n"
        "from virtualsmartcard.VirtualSmartcard import VirtualICC\n"
        "from virtualsmartcard.VirtualSmartcard import SmartcardOS\n"
        "card = VirtualICC(None, 'iso7816', 'localhost', int(sys.argv[1]), logginglevel=logging.ERROR)\n"
        "if len(sys.argv) > 2:\n"
        "    uid, kind, code = bytes.fromhex(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])\n"
        "    if code < 0:\n"
        "        code = {7: 2, 10: 3}.get(len(uid), 1)\n"
        "    class UidOS(SmartcardOS):\n"
        "        def __init__(self, base):\n"
        "            self.base = base\n"
        "        def getATR(self):\n"
        "            return self.base.getATR()\n"
        "        def execute(self, msg):\n"
        "            if msg[:2] == b'\\xff\\xca':\n"
        "                return uid + b'\\x90\\x00'\n"
        "            if msg[:2] == b'\\xfd\\x00' and len(msg) >= 6 and msg[5] == 0x17:\n"
        "                head = bytearray(10)\n"
        "                head[3], head[9] = kind, code\n"
        "                return bytes(head) + uid + b'\\x90\\x00'\n"
        "            return self.base.execute(msg)\n"
        "    card.os = UidOS(card.os)\n"
        "sys.stdout.write(card.os.getATR().hex() + '\\n')\n"
        "sys.stdout.flush()\n"
        "card.run()\n");
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return false;
    int errFd = open(dir_.File("vicc.log").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    std::vector<std::string> args = {kPython, script, std::to_string(kPort + slot)};
    std::istringstream more(cardArgs);
    for (std::string a; more >> a;) args.push_back(a);
    cards_[slot] = Spawn(args,
                         Environment(std::string(kVirtualCardPath) + ":" + shim), fds[1], errFd);
    close(fds[1]);
    if (errFd >= 0) close(errFd);
    std::string line;
    bool ok = cards_[slot] > 0 && ReadLine(fds[0], 15000, line);
    close(fds[0]);
    if (!ok || line.size() % 2 != 0 || line.empty()) {
        error_ = "the virtual card did not start";
        EndProcess(cards_[slot]);
        return false;
    }
    atr_.clear();
    for (size_t i = 0; i + 1 < line.size(); i += 2)
        atr_.push_back(static_cast<std::uint8_t>(std::strtoul(line.substr(i, 2).c_str(), nullptr, 16)));
    if (!WaitReaderState(SlotName(slot), SCARD_STATE_PRESENT, 10000)) {
        error_ = "the reader did not see the virtual card";
        return false;
    }
    return true;
}

bool Pcscd::InsertCard(int slot) { return Insert(slot, ""); }

bool Pcscd::InsertUidCard(int slot, const UidCard& card) {
    std::string hex;
    for (std::uint8_t b : card.uid) {
        static const char digits[] = "0123456789abcdef";
        hex += digits[b >> 4];
        hex += digits[b & 15];
    }
    return Insert(slot, hex + " " + std::to_string(card.typeByte) + " " + std::to_string(card.sizeCode));
}

bool Pcscd::RemoveCard(int slot) {
    if (slot < 0 || slot >= Slots() || cards_[slot] <= 0) return false;
    EndProcess(cards_[slot]);
    return WaitReaderState(SlotName(slot), SCARD_STATE_EMPTY, 10000);
}

std::string Pcscd::Log() const {
    std::ifstream in(dir_.File("pcscd.log"));
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace brelo::testing

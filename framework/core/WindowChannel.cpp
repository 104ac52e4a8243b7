// Window messages between processes of one user over Unix-domain sockets
// (wire format and folder layout in framework/WindowChannel.h).
#include "framework/WindowChannel.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "MessagesInternal.h"
#include "framework/Messages.h"
#include "platform/Paths.h"
#include "platform/Text.h"

namespace brelo {
namespace {

using namespace wire;
using Clock = std::chrono::steady_clock;

void Put16(unsigned char* p, std::uint16_t v) {
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
}
void Put32(unsigned char* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}
void Put64(unsigned char* p, std::uint64_t v) {
    for (int i = 0; i < 8; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}
std::uint16_t Get16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::uint32_t Get32(const unsigned char* p) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}
std::uint64_t Get64(const unsigned char* p) {
    std::uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}

std::uint32_t HandlePid(HWND h) { return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(h) >> 32); }

// The channel folder: private to the user, or "" when it cannot be made so.
std::string ChannelFolder() {
    std::string base = PrivateTempFolder();
    if (base.empty()) return {};
    std::string dir = base + "windows";
    ::mkdir(dir.c_str(), 0700);
    struct stat st{};
    if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) return {};
    if ((st.st_mode & 0777) != 0700 && ::chmod(dir.c_str(), 0700) != 0) return {};
    return dir + "/";
}

std::string SocketPath(const std::string& folder, std::uint32_t pid) {
    return folder + std::to_string(pid) + ".sock";
}

std::string ClassKey(std::u16string_view name) {
    std::string u8 = U16ToUtf8(U16ToUpperAscii(name));
    std::string hex;
    char buf[3];
    for (unsigned char c : u8) {
        std::snprintf(buf, sizeof buf, "%02x", c);
        hex += buf;
    }
    return hex;
}

bool FillAddress(const std::string& path, sockaddr_un& addr) {
    std::memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    if (path.size() >= sizeof addr.sun_path) return false;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    return true;
}

// True when the process at the other end runs as this user.
bool PeerIsSameUser(int fd) {
    struct ucred cred{};
    socklen_t len = sizeof cred;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || len != sizeof cred) return false;
    return cred.uid == ::geteuid();
}

// Waits until fd is readable/writable or the deadline passes; serving the
// calling thread's sent messages meanwhile when `serve` is set.
bool WaitFd(int fd, short events, Clock::time_point deadline, bool serve) {
    for (;;) {
        if (detail::MessagingShutDown()) return false;
        auto now = Clock::now();
        if (now >= deadline) return false;
        int slice = static_cast<int>(
            std::min<long long>(20, std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count() + 1));
        pollfd p{fd, events, 0};
        int r = ::poll(&p, 1, slice);
        if (r > 0) return true;
        if (r < 0 && errno != EINTR) return false;
        if (serve)
            while (detail::ServeOneSentHere()) {
            }
    }
}

bool WriteAll(int fd, const unsigned char* data, std::size_t n, Clock::time_point deadline) {
    while (n > 0) {
        ssize_t w = ::send(fd, data, n, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (w > 0) {
            data += w;
            n -= static_cast<std::size_t>(w);
            continue;
        }
        if (w < 0 && errno == EINTR) continue;
        if (w < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!WaitFd(fd, POLLOUT, deadline, false)) return false;
            continue;
        }
        return false;
    }
    return true;
}

bool ReadAll(int fd, unsigned char* data, std::size_t n, Clock::time_point deadline, bool serve) {
    while (n > 0) {
        ssize_t r = ::recv(fd, data, n, MSG_DONTWAIT);
        if (r > 0) {
            data += r;
            n -= static_cast<std::size_t>(r);
            continue;
        }
        if (r == 0) return false;  // peer gone
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            if (!WaitFd(fd, POLLIN, deadline, serve)) return false;
            continue;
        }
        return false;
    }
    return true;
}

// A far future for waits that have no bound of their own (a send without
// timeout waits as long as the peer lives).
Clock::time_point Forever() { return Clock::now() + std::chrono::hours(24 * 365); }

// ---- server side ------------------------------------------------------

struct Connection {
    int fd = -1;
    std::thread thread;
    std::atomic<bool> done{false};
};

struct Server {
    std::mutex m;
    std::string folder;
    std::string socketPath;
    int listenFd = -1;
    int wake[2] = {-1, -1};
    std::thread listener;
    bool running = false;
    std::map<std::uintptr_t, std::u16string> published;  // handle -> upper-case class name
    std::list<std::unique_ptr<Connection>> conns;
};

Server& Srv() {
    static Server* s = new Server;  // lives until exit; threads may still use it
    return *s;
}

std::u16string PublishedName(HWND h) {
    std::lock_guard<std::mutex> lk(Srv().m);
    auto it = Srv().published.find(reinterpret_cast<std::uintptr_t>(h));
    return it == Srv().published.end() ? std::u16string() : it->second;
}

void Reply(int fd, std::uint16_t status, std::int64_t result, const std::vector<unsigned char>* data) {
    std::vector<unsigned char> out(kWireReplySize + (data ? data->size() : 0));
    Put32(&out[0], kWireMagic);
    Put16(&out[4], kWireVersion);
    Put16(&out[6], status);
    Put64(&out[8], static_cast<std::uint64_t>(result));
    Put32(&out[16], static_cast<std::uint32_t>(data ? data->size() : 0));
    if (data && !data->empty()) std::memcpy(&out[kWireReplySize], data->data(), data->size());
    WriteAll(fd, out.data(), out.size(), Clock::now() + std::chrono::seconds(10));
}

void ServeConnection(Connection* c) {
    int fd = c->fd;
    // Nothing is read from a peer of another user.
    if (!PeerIsSameUser(fd)) {
        ::shutdown(fd, SHUT_RDWR);
        c->done = true;
        return;
    }
    auto deadline = Clock::now() + std::chrono::seconds(10);
    unsigned char head[kWireRequestSize];
    if (!ReadAll(fd, head, sizeof head, deadline, false)) {
        c->done = true;
        return;
    }
    std::uint32_t size = Get32(&head[40]);
    if (Get32(&head[0]) != kWireMagic || Get16(&head[4]) != kWireVersion || size > kWireMaxData) {
        Reply(fd, kWireRefused, 0, nullptr);
        c->done = true;
        return;
    }
    auto block = std::make_shared<std::vector<unsigned char>>(size);
    if (size > 0 && !ReadAll(fd, block->data(), size, deadline, false)) {
        c->done = true;
        return;
    }
    std::uint16_t kind = Get16(&head[6]);
    HWND hwnd = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(Get64(&head[8])));
    if (kind == kWireFind) {
        std::u16string name(size / 2, u'\0');
        for (std::size_t i = 0; i < name.size(); ++i) name[i] = static_cast<char16_t>(Get16(&(*block)[2 * i]));
        std::u16string key = U16ToUpperAscii(name);
        std::int64_t found = 0;
        {
            std::lock_guard<std::mutex> lk(Srv().m);
            for (auto& [h, n] : Srv().published)
                if (n == key && detail::IsLocalWindow(reinterpret_cast<HWND>(h))) {
                    found = static_cast<std::int64_t>(h);
                    break;
                }
        }
        Reply(fd, kWireDelivered, found, nullptr);
        c->done = true;
        return;
    }
    // Only published windows are reachable from other processes.
    if (kind != kWireSend || PublishedName(hwnd).empty()) {
        Reply(fd, kind == kWireSend ? kWireNoWindow : kWireRefused, 0, nullptr);
        c->done = true;
        return;
    }
    UINT msg = Get32(&head[16]);
    std::uint32_t flags = Get32(&head[20]);
    WPARAM w = static_cast<WPARAM>(Get64(&head[24]));
    std::uint64_t l = Get64(&head[32]);
    LRESULT result = 0;
    bool delivered;
    bool copyData = (flags & kWireCopyData) != 0 && msg == WM_COPYDATA;
    if (copyData) {
        auto cds = std::make_shared<COPYDATASTRUCT>();
        cds->dwData = static_cast<std::uintptr_t>(l);
        cds->cbData = size;
        cds->lpData = size ? block->data() : nullptr;
        delivered = detail::SendOwnCopy(hwnd, msg, w, block, cds, &result);
    } else if (msg == WM_COPYDATA) {
        // A WM_COPYDATA without its block: the receiver sees a null record.
        delivered = detail::IsLocalWindow(hwnd);
        result = delivered ? SendMessage(hwnd, msg, w, 0) : 0;
    } else {
        LRESULT r = 0;
        delivered = SendMessageTimeout(hwnd, msg, w, static_cast<LPARAM>(l), SMTO_NORMAL, 0xFFFFFFFFu, &r);
        result = r;
    }
    Reply(fd, delivered ? kWireDelivered : kWireNoWindow, delivered ? result : 0,
          delivered && copyData ? block.get() : nullptr);
    c->done = true;
}

void ReapConnections(bool all) {
    std::list<std::unique_ptr<Connection>> finished;
    {
        std::lock_guard<std::mutex> lk(Srv().m);
        for (auto it = Srv().conns.begin(); it != Srv().conns.end();) {
            if (all || (*it)->done) {
                finished.push_back(std::move(*it));
                it = Srv().conns.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (auto& c : finished) {
        if (all && !c->done) {
            // A connection that is answering finishes its reply first; the
            // others are cut off. A connection may wait for a window of this
            // thread, so sends are served meanwhile.
            auto serveUntil = [&](Clock::time_point until) {
                while (!c->done && Clock::now() < until)
                    if (!detail::ServeOneSentHere()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
            };
            serveUntil(Clock::now() + std::chrono::seconds(1));
            if (!c->done) ::shutdown(c->fd, SHUT_RDWR);
            serveUntil(Clock::now() + std::chrono::seconds(5));
        }
        if (c->done) {
            if (c->thread.joinable()) c->thread.join();
            ::close(c->fd);
        } else {
            // Still inside a call: it ends with that call; its socket is
            // already shut down and stays open until the process ends.
            c->thread.detach();
            c.release();
        }
    }
}

void ListenLoop() {
    Server& s = Srv();
    for (;;) {
        pollfd p[2] = {{s.listenFd, POLLIN, 0}, {s.wake[0], POLLIN, 0}};
        int r = ::poll(p, 2, 1000);
        if (r < 0 && errno != EINTR) break;
        if (p[1].revents) break;
        ReapConnections(false);
        if (r > 0 && (p[0].revents & POLLIN)) {
            int fd = ::accept4(s.listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (fd < 0) continue;
            auto c = std::make_unique<Connection>();
            c->fd = fd;
            Connection* raw = c.get();
            std::lock_guard<std::mutex> lk(s.m);
            s.conns.push_back(std::move(c));
            raw->thread = std::thread(ServeConnection, raw);
        }
    }
}

void RemoveFiles() {
    Server& s = Srv();
    std::lock_guard<std::mutex> lk(s.m);
    if (!s.socketPath.empty()) ::unlink(s.socketPath.c_str());
    for (auto& [h, name] : s.published) {
        std::string file = s.folder + "class-" + ClassKey(name);
        std::string data;
        if (ReadFile(file, data) && data == std::to_string(h)) ::unlink(file.c_str());
    }
}

// Starts listening (once); false when the channel cannot be opened.
bool StartServer() {
    Server& s = Srv();
    std::lock_guard<std::mutex> lk(s.m);
    if (s.running) return true;
    s.folder = ChannelFolder();
    if (s.folder.empty()) return false;
    s.socketPath = SocketPath(s.folder, static_cast<std::uint32_t>(::getpid()));
    sockaddr_un addr;
    if (!FillAddress(s.socketPath, addr)) return false;
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return false;
    ::unlink(s.socketPath.c_str());  // a left-over of an ended process with our pid
    mode_t old = ::umask(0177);
    int b = ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::umask(old);
    if (b != 0 || ::chmod(s.socketPath.c_str(), 0600) != 0 || ::listen(fd, 64) != 0) {
        ::close(fd);
        return false;
    }
    if (::pipe2(s.wake, O_CLOEXEC) != 0) {
        ::close(fd);
        ::unlink(s.socketPath.c_str());
        return false;
    }
    s.listenFd = fd;
    s.running = true;
    s.listener = std::thread(ListenLoop);
    static bool atExit = false;
    if (!atExit) {
        atExit = true;
        std::atexit(RemoveFiles);
    }
    return true;
}

// ---- client side ------------------------------------------------------

// Connects to the process's socket and checks that it runs as this user.
int ConnectTo(std::uint32_t pid) {
    std::string folder = ChannelFolder();
    if (folder.empty()) return -1;
    sockaddr_un addr;
    if (!FillAddress(SocketPath(folder, pid), addr)) return -1;
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || !PeerIsSameUser(fd)) {
        ::close(fd);
        return -1;
    }
    int fl = ::fcntl(fd, F_GETFL);
    ::fcntl(fd, F_SETFL, fl | O_NONBLOCK);
    return fd;
}

// One request and its reply. False when it was not answered.
bool Exchange(std::uint32_t pid, const unsigned char* head, const unsigned char* data, std::uint32_t size,
              Clock::time_point deadline, bool serve, std::uint16_t& status, std::int64_t& result,
              std::vector<unsigned char>& back) {
    int fd = ConnectTo(pid);
    if (fd < 0) return false;
    std::vector<unsigned char> out(head, head + kWireRequestSize);
    if (size) out.insert(out.end(), data, data + size);
    bool ok = WriteAll(fd, out.data(), out.size(), deadline);
    unsigned char rh[kWireReplySize];
    ok = ok && ReadAll(fd, rh, sizeof rh, deadline, serve);
    ok = ok && Get32(&rh[0]) == kWireMagic && Get16(&rh[4]) == kWireVersion;
    std::uint32_t n = ok ? Get32(&rh[16]) : 0;
    ok = ok && n <= kWireMaxData;
    if (ok) {
        back.assign(n, 0);
        ok = n == 0 || ReadAll(fd, back.data(), n, deadline, serve);
    }
    ::close(fd);
    if (!ok) return false;
    status = Get16(&rh[6]);
    result = static_cast<std::int64_t>(Get64(&rh[8]));
    return true;
}

void MakeHead(unsigned char* head, std::uint16_t kind, std::uint64_t hwnd, std::uint32_t msg, std::uint32_t flags,
              std::uint64_t w, std::uint64_t l, std::uint32_t size) {
    std::memset(head, 0, kWireRequestSize);
    Put32(&head[0], kWireMagic);
    Put16(&head[4], kWireVersion);
    Put16(&head[6], kind);
    Put64(&head[8], hwnd);
    Put32(&head[16], msg);
    Put32(&head[20], flags);
    Put64(&head[24], w);
    Put64(&head[32], l);
    Put32(&head[40], size);
}

}  // namespace

namespace detail {

bool IsRemoteHandle(HWND hwnd) {
    std::uint32_t pid = HandlePid(hwnd);
    return pid != 0 && pid != static_cast<std::uint32_t>(::getpid());
}

bool RemoteSend(HWND hwnd, UINT msg, WPARAM w, LPARAM l, std::optional<std::uint32_t> timeoutMs, LRESULT* result) {
    const COPYDATASTRUCT* cds = nullptr;
    const unsigned char* data = nullptr;
    std::uint32_t size = 0, flags = 0;
    std::uint64_t lp = static_cast<std::uint64_t>(l);
    if (msg == WM_COPYDATA) {
        cds = reinterpret_cast<const COPYDATASTRUCT*>(l);
        lp = 0;
        if (cds) {
            flags = kWireCopyData;
            lp = cds->dwData;
            if (cds->lpData && cds->cbData > 0) {
                if (cds->cbData > kWireMaxData) return false;
                data = static_cast<const unsigned char*>(cds->lpData);
                size = cds->cbData;
            }
        }
    }
    unsigned char head[kWireRequestSize];
    MakeHead(head, kWireSend, reinterpret_cast<std::uintptr_t>(hwnd), msg, flags, w, lp, size);
    auto deadline = timeoutMs ? Clock::now() + std::chrono::milliseconds(*timeoutMs) : Forever();
    std::uint16_t status = 0;
    std::int64_t r = 0;
    std::vector<unsigned char> back;
    if (!Exchange(HandlePid(hwnd), head, data, size, deadline, true, status, r, back)) return false;
    if (status != kWireDelivered) return false;
    // The receiver's block comes back into the sender's.
    if (cds && data && !back.empty())
        std::memcpy(cds->lpData, back.data(), std::min<std::size_t>(back.size(), cds->cbData));
    *result = static_cast<LRESULT>(r);
    return true;
}

void ForgetPublished(HWND hwnd) { UnpublishWindow(hwnd); }

}  // namespace detail

bool PublishWindow(HWND hwnd, std::u16string_view className) {
    if (className.empty() || !detail::IsLocalWindow(hwnd)) return false;
    if (!StartServer()) return false;
    std::u16string key = U16ToUpperAscii(className);
    Server& s = Srv();
    std::string file;
    {
        std::lock_guard<std::mutex> lk(s.m);
        s.published[reinterpret_cast<std::uintptr_t>(hwnd)] = key;
        file = s.folder + "class-" + ClassKey(key);
    }
    return WriteFileAtomic(file, std::to_string(reinterpret_cast<std::uintptr_t>(hwnd)), 0600);
}

void UnpublishWindow(HWND hwnd) {
    Server& s = Srv();
    std::string file, handle = std::to_string(reinterpret_cast<std::uintptr_t>(hwnd));
    {
        std::lock_guard<std::mutex> lk(s.m);
        auto it = s.published.find(reinterpret_cast<std::uintptr_t>(hwnd));
        if (it == s.published.end()) return;
        file = s.folder + "class-" + ClassKey(it->second);
        s.published.erase(it);
    }
    std::string data;
    if (ReadFile(file, data) && data == handle) ::unlink(file.c_str());
}

HWND FindWindow(std::u16string_view className) {
    if (className.empty()) return nullptr;
    std::u16string key = U16ToUpperAscii(className);
    {
        std::lock_guard<std::mutex> lk(Srv().m);
        for (auto& [h, n] : Srv().published)
            if (n == key && detail::IsLocalWindow(reinterpret_cast<HWND>(h))) return reinterpret_cast<HWND>(h);
    }
    std::string folder = ChannelFolder();
    if (folder.empty()) return nullptr;
    std::string data;
    std::string file = folder + "class-" + ClassKey(key);
    struct stat st{};
    if (::lstat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) return nullptr;
    if (!ReadFile(file, data)) return nullptr;
    char* end = nullptr;
    unsigned long long h = std::strtoull(data.c_str(), &end, 10);
    HWND hwnd = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(h));
    if (h == 0 || !detail::IsRemoteHandle(hwnd)) return nullptr;
    // Ask the owner whether it still publishes the window.
    std::vector<unsigned char> name(key.size() * 2);
    for (std::size_t i = 0; i < key.size(); ++i) Put16(&name[2 * i], static_cast<std::uint16_t>(key[i]));
    unsigned char head[kWireRequestSize];
    MakeHead(head, kWireFind, 0, 0, 0, 0, 0, static_cast<std::uint32_t>(name.size()));
    std::uint16_t status = 0;
    std::int64_t r = 0;
    std::vector<unsigned char> back;
    if (!Exchange(HandlePid(hwnd), head, name.data(), static_cast<std::uint32_t>(name.size()),
                  Clock::now() + std::chrono::seconds(5), false, status, r, back))
        return nullptr;
    if (status != kWireDelivered || static_cast<std::uint64_t>(r) != h) return nullptr;
    return hwnd;
}

void StopWindowChannel() {
    Server& s = Srv();
    std::thread listener;
    {
        std::lock_guard<std::mutex> lk(s.m);
        if (!s.running) return;
        s.running = false;
        char b = 1;
        if (::write(s.wake[1], &b, 1) < 0) {
        }
        listener = std::move(s.listener);
    }
    if (listener.joinable()) listener.join();
    RemoveFiles();
    ReapConnections(true);
    std::lock_guard<std::mutex> lk(s.m);
    ::close(s.listenFd);
    ::close(s.wake[0]);
    ::close(s.wake[1]);
    s.listenFd = s.wake[0] = s.wake[1] = -1;
    s.published.clear();
}

}  // namespace brelo

// Command handling, the connection to the controller, pens, the lease and
// the marking.
#include "Lumark.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "platform/Clock.h"
#include "platform/DebugOut.h"
#include "platform/Paths.h"
#include "platform/Text.h"
#include "platform/VersionInfo.h"

namespace lumark {

namespace {
// Serves client commands and owns the controller connection and the shared block. OnCopyData
// copies a record in, Dispatch runs the command, and the record goes back with its result. The
// controller's functions are pointers that hold only between ConnectController and the disconnect,
// so connected_ is tested before they are used. Laser keeps pumping messages while the marking
// thread runs, so Dispatch can be entered again inside it; the marking flag limits what is served
// then. Pens, counters, lease and point scale are shared by all clients' commands.
constexpr const char* kShareBase = "/__SHARE_LUMARK_INFO_1543201472_";
constexpr const char16_t* kClass = u"LUMARK";
}  // namespace

// The user's number is appended as it stands, so user 1000 gets the base name followed by 1000.
std::string ShareNameFor(unsigned user) { return kShareBase + std::to_string(user); }

// The time stamp counts toward the limit. It takes 19 units, so text beyond 1003 units loses its
// end.
void LogLineText(const std::u16string& text) {
    brelo::LocalTime t = brelo::Now();
    std::u16string line = brelo::Format(u"%02d.%02d-%02d:%02d:%02d.%03d ", t.month, t.day, t.hour, t.minute,
                                        t.second, t.millisecond) +
                          text;
    // The whole line, line feed included, fits 1024 units (1023 and the end).
    if (line.size() > 1022) line.resize(1022);
    line += u'\n';
    brelo::DebugOutput(line);
}

std::string DataFolder() { return brelo::BreloRoot() + "/lumark/"; }

// All or nothing: an earlier library is dropped first, and one missing entry undoes the whole
// binding, so no caller meets a half-filled table.
bool MarkEzd::Bind(const std::string& path) {
    Unbind();
    if (!lib.Open(path)) return false;
    bool all = true;
// The list supplies each name once, as member, type and symbol: lmc1_Mark is looked up as
// "lmc1_Mark" with the type lmc1_Mark_t.
#define LUMARK_BIND(n)                                 \
    n = lib.Function<n##_t*>(#n);                      \
    if (!n) all = false;
    MARKEZD_ENTRIES(LUMARK_BIND)
#undef LUMARK_BIND
    if (!all) Unbind();
    return all;
}

// The pointers lead into the library, so they are cleared before it is closed.
void MarkEzd::Unbind() {
#define LUMARK_CLEAR(n) n = nullptr;
    MARKEZD_ENTRIES(LUMARK_CLEAR)
#undef LUMARK_CLEAR
    lib.Close();
}

CLumark::CLumark() = default;
// Covers the ways out on which the exit steps were not run. After a normal end the connection
// flag, view and descriptor are already reset, so nothing is closed twice.
CLumark::~CLumark() {
    CloseAtExit();
    Uninit();
}

// The controller is closed while its function can still be called; only then is the library let
// go.
void CLumark::CloseAtExit() {
    if (connected_ && ezd.lmc1_Close) ezd.lmc1_Close();
    connected_ = false;
    ezd.Unbind();
}

// Returns 0 or an error code. It starts with Uninit, so calling it again replaces the block
// instead of leaking the first mapping.
int CLumark::Init(brelo::HWND hwnd) {
    LogLine(u"%s%s(%d, %08X)", u"", u"CLumark::Init", 1, static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(hwnd)));
    Uninit();
    // The block is the user's own: its name carries the user (so another
    // user's Lumark on the same machine has a block of its own), it is
    // created 0600, and one of another owner is not used.
    shmName_ = ShareNameFor(::geteuid());
    const char* kShareName = shmName_.c_str();
    // O_EXCL tells a new block from one already there, which is opened below instead and must
    // belong to this user.
    int fd = ::shm_open(kShareName, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    int err = fd < 0 ? errno : 0;
    LogLine(u"%s  CreateFileMapping(...) return %08X (LastError:%d)", u"", fd < 0 ? 0 : fd, err == EEXIST ? 183 : err);
    if (fd < 0 && err == EEXIST) {
        fd = ::shm_open(kShareName, O_RDWR | O_CLOEXEC, 0600);
        LogLine(u"%s  OpenFileMapping(...) return %08X (LastError:%d)", u"", fd < 0 ? 0 : fd, fd < 0 ? errno : 0);
        struct stat st{};
        if (fd >= 0 && (::fstat(fd, &st) != 0 || st.st_uid != ::geteuid())) {
            ::close(fd);
            fd = -1;
        }
    }
    // -1 stands in when errno is 0, so a failure is not answered as success.
    if (fd < 0) return errno ? errno : -1;
    // Stored before the next steps, so that Uninit can close it if one of them fails.
    shmFd_ = fd;
    // A new shared object has length zero, and touching a mapping beyond its end would raise
    // SIGBUS.
    if (::ftruncate(fd, sizeof(LUMARK_INFO)) != 0) {
        // Saved first, because the logging and closing in Uninit may change errno.
        int e = errno;
        Uninit();
        return e;
    }
    void* v = ::mmap(nullptr, sizeof(LUMARK_INFO), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (v == MAP_FAILED) {
        int e = errno;
        Uninit();
        return e;
    }
    view_ = v;
    auto* info = static_cast<LUMARK_INFO*>(view_);
    info->pid = static_cast<std::uint32_t>(::getpid());
    info->hwnd = reinterpret_cast<std::uintptr_t>(hwnd);
    LogLine(u"%s  share-mem hwnd_laser : %016I64X", u"", static_cast<std::uint64_t>(info->hwnd));
    return 0;
}

// Does nothing to a block already gone, so it may be repeated. The name is removed only after this
// object had the block mapped; an Init that failed before the mapping leaves it in place.
int CLumark::Uninit() {
    LogLine(u"%s%s()", u"", u"CLumark::Uninit");
    if (view_) {
        if (::munmap(view_, sizeof(LUMARK_INFO)) != 0) {
            LogLine(u"%s  UnmapViewOfFile failed. (error:%d)", u"", errno);
            return -1;
        }
        view_ = nullptr;
        // The block names this process: it goes with it.
        if (!shmName_.empty()) ::shm_unlink(shmName_.c_str());
    }
    if (shmFd_ >= 0) {
        if (::close(shmFd_) != 0) {
            LogLine(u"%s  CloseHandle(share-mem) failed. (error:%d)", u"", errno);
            // Forgotten even when the close fails: the number may already belong to another file,
            // and closing it again could hit that one.
            shmFd_ = -1;
            return -1;
        }
        shmFd_ = -1;
    }
    return 0;
}

// ---- dispatch -----------------------------------------------------------

std::intptr_t CLumark::OnCopyData(const brelo::COPYDATASTRUCT* cds) {
    if (!cds || !cds->lpData) return 0;
    // A record of any other size is not read.
    if (cds->cbData != sizeof(RQX_REQUEST)) return kBadArgument;
    // A local copy is aligned whatever the client's buffer is, and a command that arrives during a
    // marking works on its own record.
    RQX_REQUEST r;
    std::memcpy(&r, cds->lpData, sizeof r);
    std::int32_t res = Dispatch(r);
    // The record goes back to the client with what the command wrote.
    std::memcpy(cds->lpData, &r, sizeof r);
    return res;
}

std::int32_t CLumark::Dispatch(RQX_REQUEST& r) {
    // Starting from the record's own result is what lets a case that sets nothing echo it back.
    std::int32_t res = r.result;
    // While a marking runs, only the stop and the plain queries are served.
    if (marking && r.cmd != RQX_STOPLASER && r.cmd != RQX_ISCONNECTED && r.cmd != RQX_GETEXEVER &&
        r.cmd != RQX_GETPTSCALE) {
        // Laser pumps messages, so this point is reached while an outer Laser call still waits.
        // Anything that changed the entities, the pens or the connection now would do so under the
        // running marking; even RQX_QUIT is turned away.
        r.result = BL_F_PREEMPTION;
        return r.result;
    }
    switch (r.cmd) {
    case RQX_ISCONNECTED:
        LogLine(u"[%s][<<<] RQX_ISCONNECTED cmd.", kClass);
        res = connected_ ? 1 : 0;
        LogLine(u"[%s]      res:%s", kClass, connected_ ? u"Connected" : u"Disconnected");
        break;
    case RQX_CONNECT: {
        LogLine(u"[%s][<<<] RQX_CONNECT cmd.", kClass);
        std::u16string folder;
        // Checked before the old connection is closed, so a bad request leaves that one standing.
        if (!ObjText(reinterpret_cast<const std::uint8_t*>(r.folder), 0, 260, folder)) {
            res = kBadArgument;
            break;
        }
        // A second connect closes the first connection first.
        if (connected_) DisconnectController();
        res = ConnectController(folder, window_);
        break;
    }
    case RQX_DISCONNECT:
        LogLine(u"[%s][<<<] RQX_DISCONNECT cmd.", kClass);
        res = DisconnectController();
        break;
    case RQX_PREEMPT: res = Preempt(r); break;
    case RQX_RELEASE: res = Release(r); break;
    case RQX_CLEARLAYOUT: res = ClearLayout(); break;
    case RQX_SETLAYERPENS: res = SetLayerPens(r); break;
    case RQX_SETPEN:
        LogLine(u"[%s][<<<] RQX_SETPEN cmd.", kClass);
        res = SetPen(r);
        // Building a layout counts as activity and holds the lease, whatever the command's result.
        RefreshLease();
        break;
    case RQX_ADDOBJECT:
        res = AddObjectCommand(r);
        RefreshLease();
        break;
    case RQX_LASER: res = Laser(r); break;
    case RQX_READPORT: {
        if (!connected_) {
            res = kNotConnected;
            break;
        }
        // The value starts at 0 in case the call writes nothing. It goes into the record's field;
        // the member pointScale is left alone.
        int port = 0;
        res = ezd.lmc1_ReadPort(&port);
        // The port value reaches the client in the returned record.
        r.pointScale = port;
        break;
    }
    case RQX_ROTATEALL: res = connected_ ? RotateAllEntities(r.angle) : kNotConnected; break;
    case RQX_SETORIENTATION: res = SetCardOrientation(r.angle); break;
    case RQX_CLEARENTLIB: res = connected_ ? ezd.lmc1_ClearEntLib() : kNotConnected; break;
    case RQX_STOPLASER:
        LogLine(u"[%s][<<<] RQX_STOPLASER cmd.", kClass);
        // During a marking this call comes from the pumped messages, on the thread that waits in
        // Laser. It only asks for the stop; Laser goes on waiting until lmc1_Mark returns.
        res = connected_ ? ezd.lmc1_StopMark() : kNotConnected;
        LogLine(u"[%s]      RQX_STOPLASER.res = %d", kClass, res);
        break;
    case RQX_RELOADCONF:
        LogLine(u"[%s][<<<] RQX_RELOADCONF cmd.", kClass);
        res = connected_ ? ezd.lmc1_InitialReadFormCfgFile() : kNotConnected;
        LogLine(u"[%s]      RQX_RELOADCONF.res = %d", kClass, res);
        break;
    case RQX_SAVEENTLIB: res = SaveEntLib(r); break;
    case RQX_GETEXEVER:
        LogLine(u"[%s][<<<] RQX_GETEXEVER cmd.", kClass);
        res = GetExeVersion();
        LogLine(u"[%s]      RQX_GETEXEVER.res = %d", kClass, res);
        break;
    case RQX_GETPTSCALE:
        LogLine(u"[%s][<<<] RQX_GETPTSCALE cmd.", kClass);
        r.pointScale = pointScale;
        res = 0;
        LogLine(u"[%s]      RQX_GETPTSCALE.res = %d", kClass, res);
        break;
    case RQX_SETPTSCALE:
        LogLine(u"[%s][<<<] RQX_SETPTSCALE cmd.", kClass);
        pointScale = r.pointScale;
        res = 0;
        LogLine(u"[%s]      RQX_SETPTSCALE.res = %d", kClass, res);
        break;
    case RQX_QUIT:
        // Posted, not carried out here, so the command can be answered before the message loop
        // ends.
        if (window_) brelo::PostMessage(window_, brelo::WM_CLOSE);
        break;
    default: break;  // unknown codes answer the result field as sent
    }
    r.result = res;
    return res;
}

// ---- connection ---------------------------------------------------------

std::int32_t CLumark::ConnectController(const std::u16string& folder, brelo::HWND hwnd) {
    // The library comes from the program folder only; the client's folder is
    // the controller's working folder.
    if (!ezd.Bind(brelo::ProgramFolder() + "MarkEzd.so")) return kNotConnected;
    int r = ezd.lmc1_Initial(folder.c_str(), 0, reinterpret_cast<std::uintptr_t>(hwnd));
    // A failed start is closed and unbound as well, so connected_ stays false and the next connect
    // begins afresh.
    if (r != 0) {
        ezd.lmc1_Close();
        ezd.Unbind();
        return r;
    }
    // Pens, entity numbers and exemptions belong to one connection. The lease and the point scale
    // carry over.
    pens = {};
    ownerWindow_ = hwnd;
    connected_ = true;
    counters_ = {};
    exempt.clear();
    MakeTempImageFolder(folder);
    return 0;
}

void CLumark::MakeTempImageFolder(const std::u16string& folder) {
    std::string f = brelo::U16ToUtf8(folder);
    while (f.size() > 1 && (f.back() == '/' || f.back() == '\\')) f.pop_back();
    // Trailing separators were stripped above, so "/work/laser//" gives "/work/laser/TmpImg/".
    // Whoever uses pictureFolder can append a file name directly.
    pictureFolder = f + "/TmpImg/";
    brelo::MakeFolders(pictureFolder, 0700);
}

// The connection counts as ended even when the controller reports an error on closing; that code
// is only passed on.
std::int32_t CLumark::DisconnectController() {
    if (!connected_) return kNotConnected;
    int r = ezd.lmc1_Close();
    connected_ = false;
    ezd.Unbind();
    return r;
}

// The local state is reset even without a connection, though the answer is then kNotConnected.
// Cleared pens have resolution 0, so SetPenHatch uses 0.02 until they are set again. The numbers
// restart together with the emptied library, so names do not collide.
std::int32_t CLumark::ClearLayout() {
    pens = {};
    counters_ = {};
    exempt.clear();
    pointScale = 96;
    if (!connected_) return kNotConnected;
    return ezd.lmc1_ClearEntLib();
}

// ---- pens ---------------------------------------------------------------

std::int32_t CLumark::SetPen(const RQX_REQUEST& r) {
    if (!connected_) return kNotConnected;
    // The number is also the index into the pen table, so the check must come before the access.
    if (r.penNumber < 0 || r.penNumber > 255) return kBadArgument;
    PenEntry& p = pens[static_cast<std::size_t>(r.penNumber)];
    // The entry stays even if the controller then refuses the pen. SetPenHatch reads the
    // resolution from here.
    p.resolution = r.penResolution;
    p.level1 = r.penLevel1;
    p.level2 = r.penLevel2;
    // Form 2 takes frequency and pulse width from the record, the latter divided by 1000, so 2500
    // becomes 2.5. Other forms use fixed values there and a tenth of the first level, so 85
    // becomes 8.5.
    if (r.penForm == 2)
        return ezd.lmc1_SetPenParam(r.penNumber, 1, r.penSpeed, 50.0, 10.0, r.penFrequency, r.penPulseWidth / 1000.0,
                                    100, 200, 0, 200, 4000.0, 500, 100, 0.0, 0.0, 0.1, 0, 1, 0.0);
    return ezd.lmc1_SetPenParam(r.penNumber, 1, r.penSpeed, 50.0, r.penLevel1 / 10.0, 40000, 25.0, 100, 200, 0, 200,
                                4000.0, 500, 100, 0.0, 0.0, 0.1, 0, 1, 0.0);
}

// Sets pens 0 to 2 in one command. The first failure ends it and leaves the pens before it set.
std::int32_t CLumark::SetLayerPens(const RQX_REQUEST& r) {
    if (!connected_) return kNotConnected;
    for (int i = 0; i < 3; ++i) {
        PenEntry& p = pens[static_cast<std::size_t>(i)];
        p.resolution = r.layerResolution;
        p.level1 = r.layerLevels[i];
        // The third pen carries two levels, the third and fourth of the record, and runs at a
        // fixed power of 10.0; the first two take a tenth of their level, so 45 gives 4.5.
        p.level2 = i == 2 ? r.layerLevels[3] : 0;
        double power = i == 2 ? 10.0 : r.layerLevels[i] / 10.0;
        int res = ezd.lmc1_SetPenParam(i, 1, r.layerSpeeds[i], 50.0, power, 40000, 25.0, 100, 200, 0, 200, 4000.0, 500,
                                       100, 0.0, 0.0, 0.1, 0, 1, 0.0);
        if (res != 0) return res;
    }
    return 0;
}

std::int32_t CLumark::SetCardOrientation(std::int32_t angle) {
    // Odd quarter turns stand the card upright: 270 / 90 = 3 is odd, 180 / 90 = 2 is even, and 45
    // / 90 = 0 counts as lying. Only objects added later are mapped by the new size.
    if ((angle / 90) % 2 != 0) {
        cardWpx = 636, cardHpx = 1012, cardWmm = 54, cardHmm = 86;
    } else {
        cardWpx = 1012, cardHpx = 636, cardWmm = 86, cardHmm = 54;
    }
    return 0;
}

// ---- lease --------------------------------------------------------------

std::int32_t CLumark::Preempt(const RQX_REQUEST& r) {
    auto now = static_cast<std::uint32_t>(brelo::TickCount());
    bool free = leaseOwner[0] == 0 && leaseOwner[1] == 0;
    // The unsigned difference stays right when the 32-bit tick count wraps: from 0xFFFFFF00 to
    // 0x00000100 is 512 ms. A lease can be taken over only after more than 60000 ms without a
    // refresh; until then the holder's own request is refused too.
    if (free || static_cast<std::uint32_t>(now - leaseTime) > 60000u) {
        leaseOwner[0] = r.owner[0];
        leaseOwner[1] = r.owner[1];
        leaseTime = now;
        return 0;
    }
    return BL_F_PREEMPTION;
}

std::int32_t CLumark::Release(const RQX_REQUEST& r) {
    // Both halves of the owner must match, so a client whose lease was taken over cannot release
    // the new holder's.
    if (r.owner[0] == leaseOwner[0] && r.owner[1] == leaseOwner[1]) {
        leaseOwner[0] = leaseOwner[1] = 0;
        leaseTime = 0;
        return 0;
    }
    return BL_F_PREEMPTION;
}

void CLumark::RefreshLease() {
    // Zero means that no lease runs, so activity without one does not start one.
    if (leaseTime != 0) leaseTime = static_cast<std::uint32_t>(brelo::TickCount());
}

// ---- marking ------------------------------------------------------------

std::int32_t CLumark::Laser(RQX_REQUEST& r) {
    LogLine(u"[%s][<<<] RQX_LASER cmd.", kClass);
    std::int32_t outcome;
    if (!connected_) {
        outcome = kNotConnected;
    } else {
        // The client's selector 2 becomes 0, a turn of 90; other values turn by 270. Without a
        // turn the record's own result is the starting point, so a record sent with a nonzero
        // result is not marked.
        outcome = r.turnAll == 1 ? TurnAllEntities(r.turnSelector - 2) : r.result;
        // Checked after the turn, because the turned positions are the ones that get marked.
        if (outcome == 0 && r.checkArea != 0) {
            std::u16string name;
            double box[4] = {0, 0, 0, 0};
            std::int32_t c = CheckForbiddenArea(name, box);
            if (c != 0) {
                LogLine(u"[%s]    %d = s_libLaser.LaserMarking()  ===> BL_F_OBJINFORBIDDENAREA(obj:%s, "
                        u"pos(%lf,%lf, %lf,%lf)mm",
                        kClass, c, name, box[0], box[1], box[2], box[3]);
                // The client gets this one code for a controller error during the check as well;
                // the log line keeps the original code.
                outcome = BL_F_OBJINFORBIDDENAREA;
            }
        }
        if (outcome == 0) {
            // MarkingThreadProc: the marking runs on its own thread while this
            // thread keeps serving commands (above all the stop).
            std::atomic<bool> done{false};
            std::atomic<std::int32_t> result{0};
            // Fetched before the thread starts, so the thread itself does not touch ezd.
            auto* mark = ezd.lmc1_Mark;
            // Set before the thread starts and before any message is pumped, so no other command
            // slips in between.
            marking = true;
            std::thread t([&] {
                // The result is written before done, so whoever sees done finds it ready.
                result = mark ? mark(0) : kNotConnected;
                done = true;
            });
            while (!done) {
                brelo::PumpMessages();
                // Tested again after pumping, since messages may have taken a while; a finished
                // marking then need not wait out another pause.
                if (done) break;
                brelo::Sleep(50);
                // Ensures a real pause when the sleep scale is zero or below, so the loop does not
                // spin.
                if (brelo::SleepScale() <= 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            // The thread uses done and result by reference, so it must end before they go out of
            // scope.
            t.join();
            marking = false;
            outcome = result;
            if (outcome == 8) outcome = BL_F_CASEOPEN;
        }
    }
    LogLine(u"[%s]      RQX_LASER.res = 0x%08X(%d)", kClass, static_cast<std::uint32_t>(outcome), outcome);
    // A marking may outlast the 60 seconds, so the lease is counted afresh from its end.
    RefreshLease();
    return outcome;
}

// ---- entity file --------------------------------------------------------

namespace {
// True when `path` names a file inside `folder` (both resolved), reached
// through no link.
bool InsideFolder(const std::string& folder, const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // Fails for a folder that does not exist, which is why SaveEntLib creates it first.
    fs::path base = fs::canonical(folder, ec);
    if (ec) return false;
    fs::path p(path);
    if (p.is_relative()) p = fs::path(folder) / p;
    if (!p.has_filename() || p.filename() == "." || p.filename() == "..") return false;
    // Only the parent is resolved, as the file itself may not exist yet. The parent must exist.
    fs::path parent = fs::canonical(p.parent_path(), ec);
    if (ec) return false;
    auto rel = parent.lexically_relative(base);
    // For a base of /d/lumark, "sub/a" has the relative parent "sub" and passes, while "../a"
    // resolves to /d, gives ".." and is refused.
    if (rel.empty() || *rel.begin() == "..") return false;
    fs::path target = parent / p.filename();
    // symlink_status does not follow a link, so a link in the target's place is seen as one and
    // refused.
    auto st = fs::symlink_status(target, ec);
    if (!ec && fs::exists(st) && !fs::is_regular_file(st)) return false;  // a link or no plain file
    return true;
}
}  // namespace

std::int32_t CLumark::SaveEntLib(RQX_REQUEST& r) {
    // Taken over before any check, so the command can also be sent just to set this flag.
    pictureResolutionFlag = r.pictureResolutionFlag;
    if (r.saveFlag == 0) return r.result;
    std::u16string path;
    if (!ObjText(reinterpret_cast<const std::uint8_t*>(r.entityPath), 0, 260, path)) return kBadArgument;
    if (path.empty()) return r.result;
    if (!connected_) return kNotConnected;
    std::string data = DataFolder();
    brelo::MakeFolders(data, 0700);
    std::string p8 = brelo::U16ToUtf8(path);
    if (!InsideFolder(data, p8)) return kBadArgument;
    std::filesystem::path full(p8);
    // Joined the same way as in InsideFolder, so the file written is the one that was checked.
    if (full.is_relative()) full = std::filesystem::path(data) / full;
    return ezd.lmc1_SaveEntLibToFile(brelo::Utf8ToU16(full.string()).c_str());
}

// ---- version ------------------------------------------------------------

std::int32_t CLumark::GetExeVersion() {
    brelo::VersionInfo vi(brelo::ProgramFilePath());
    vi.Read();
    brelo::VersionInfoRecord rec;
    vi.GetInfo(rec);
    std::string raw = brelo::U16ToUtf8(brelo::U16FromFixed(rec.FileVersion, 256)), text;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        // Only a comma followed by a space becomes a dot; a lone comma stays and ends the parsing
        // below.
        if (raw[i] == ',' && i + 1 < raw.size() && raw[i + 1] == ' ') {
            text += '.';
            ++i;
        } else {
            text += raw[i];
        }
    }
    int n[4] = {0, 0, 0, 0};
    const char* p = text.c_str();
    for (int i = 0; i < 4 && *p; ++i) {
        char* end = nullptr;
        long v = std::strtol(p, &end, 10);
        // Without a digit here the parsing ends and the remaining parts stay 0, so "2.5" gives
        // 2050000.
        if (end == p) break;
        n[i] = static_cast<int>(v);
        p = end;
        if (*p != '.') break;
        ++p;
    }
    return n[0] * 1000000 + n[1] * 10000 + n[2] * 100 + n[3];
}

}  // namespace lumark

// The plug-in host: finds and checks the libraries of the plug-in folder,
// loads one by name for a run, starts it with its record and waits for its
// end, copies a capture's picture, fills the ribbon's plug-in popups and
// binds the capture component.
#include "issuing/PluginManager.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAction>
#include <QMenu>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "core/TraceLog.h"
#include "core/Utils.h"
#include "database/CBreloDB.h"
#include "framework/Ribbon.h"
#include "platform/Clock.h"
#include "platform/Event.h"
#include "platform/Paths.h"
#include "platform/Text.h"

namespace fs = std::filesystem;
using brelo::ribbon::Control;
using brelo::ribbon::ControlType;

namespace {

constexpr char16_t kTag[] = u"CPluginManager";
// PluginStart waits in slices of this length, multiplied by SleepScale. The time limit is tested
// only between two slices, so a time-out can be noticed about one slice late.
constexpr std::uint32_t kPollMs = 200;
// How long a released plug-in may still take to report the end of a run
// that its wait gave up on, before its library is kept loaded for good.
constexpr std::uint32_t kLateEndMs = 1000;

std::u16string Fixed(const char16_t* text, std::size_t capacity) { return brelo::U16FromFixed(text, capacity); }

// An empty folder stays empty, because adding the slash would turn it into the root folder.
std::string WithSlash(std::string folder) {
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

// A library the manager may load: a regular file (not a link) that only its
// owner, this user or root, can write.
bool SafePluginFile(const std::string& path) {
    // lstat looks at the name itself, so a link fails the S_ISREG test instead of passing on the
    // strength of its target.
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    // Mode 0644 or 0755 passes; 0664 is refused for its group write bit and 0777 for both bits.
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) return false;
    return st.st_uid == ::geteuid() || st.st_uid == 0;
}

bool EndsWithNoCase(const std::string& text, const std::string& suffix) {
    // The length test must come first: the sizes are unsigned, so the subtraction below would wrap
    // for a text shorter than the suffix.
    if (text.size() < suffix.size()) return false;
    return brelo::U16EqualsNoCase(brelo::AsciiToU16(text.substr(text.size() - suffix.size())),
                                  brelo::AsciiToU16(suffix));
}

// Reads a terminated UTF-16 text at `offset` of a byte buffer, never past
// `size` bytes nor `maxUnits` units.
std::u16string ReadText(const std::uint8_t* buffer, std::size_t size, std::size_t offset, std::size_t maxUnits) {
    std::u16string out;
    // A unit counts only when both its bytes lie inside the buffer, so an odd last byte is
    // ignored. With size 2132 and offset 1008 at most (2132 - 1008) / 2 = 562 units are read, even
    // when maxUnits is 1023.
    for (std::size_t i = 0; i < maxUnits && offset + 2 * i + 2 <= size; ++i) {
        char16_t c;
        // Copied byte by byte because nothing guarantees that `buffer + offset` is aligned for
        // char16_t.
        std::memcpy(&c, buffer + offset + 2 * i, 2);
        if (c == 0) break;
        out.push_back(c);
    }
    return out;
}

// A field that does not fit whole inside `size` is left out without a report, so callers may pass
// short buffers.
void WriteInt(std::uint8_t* buffer, std::size_t size, std::size_t offset, std::int32_t value) {
    if (offset + 4 <= size) std::memcpy(buffer + offset, &value, 4);
}

// Event objects and libraries of runs that never reported their end: the
// plug-in's thread may still use them, so they live until the process ends.
std::mutex g_keptMutex;
// The vector is allocated once and not deleted, so no destructor at program exit frees the kept
// objects. shared_ptr<void> still remembers how to delete the real type. Hold g_keptMutex while
// using the returned reference.
std::vector<std::shared_ptr<void>>& KeptObjects() {
    static auto* kept = new std::vector<std::shared_ptr<void>>;
    return *kept;
}

}  // namespace

// The ranges are half open: kCmdCaptureFirst + 31 is still a capture command, kCmdCaptureFirst +
// 32 no longer belongs to that range. SelectPlugin uses the result to choose the project field
// that takes the user's choice.
std::uint32_t PluginCommandType(int id) {
    if (id >= kCmdCaptureFirst && id < kCmdCaptureFirst + kCmdRangeSize) return PLUGIN_TYPE_CAPTURE;
    if (id >= kCmdChipFirst && id < kCmdChipFirst + kCmdRangeSize) return PLUGIN_TYPE_CONTACT;
    if (id >= kCmdContactlessFirst && id < kCmdContactlessFirst + kCmdRangeSize) return PLUGIN_TYPE_CONTACTLESS;
    return 0;
}

// The completion event handed to a plug-in that asks to be waited for.
struct CPluginManager::HostEvent : PLUGINEVENT {
    // The plug-in sees only the PLUGINEVENT base and reports its end by calling Signal with that
    // pointer; OnSignal turns the call into a wake-up of the host.
    explicit HostEvent(std::u16string n) : name(std::move(n)) { Signal = &HostEvent::OnSignal; }
    static void OnSignal(PLUGINEVENT* self) {
        // The downcast holds because PluginStart hands out no PLUGINEVENT other than the base part
        // of a HostEvent.
        auto* e = static_cast<HostEvent*>(self);
        // Set before the event, so a thread woken by the event already finds the flag true.
        e->ended = true;
        e->event.Set();
    }
    std::u16string name;  // "_EVT_BDBPI__" and the plug-in name, for the trace
    brelo::Event event{false, false};  // auto-reset
    // Outlasts the auto-reset event, which one successful wait uses up. PluginRelease relies on it
    // to learn that a run ended. Atomic, because the signal may come from a thread of the plug-in.
    std::atomic<bool> ended{false};
};

// One plug-in the scan accepted, with the state of its current use. Entries are shared so that
// PluginRelease can work on one without the lock while a new scan rebuilds the list. The function
// pointers are valid only while `module` is open.
struct CPluginManager::Entry {
    PLUGININFO info{};
    std::string path;
    std::string workFolder;  // with its trailing '/'
    brelo::DynLib module;
    PFN_GetPluginInfo pfnGetPluginInfo = nullptr;
    PFN_StartPlugin pfnStartPlugin = nullptr;
    PFN_EndPlugin pfnEndPlugin = nullptr;
    // Kept untyped because two signatures share this export name; PluginResults picks the right
    // one by whether SetReaderInfo is exported too.
    void* pfnGetOutputInfo = nullptr;  // either form
    PFN_SetReaderInfo pfnSetReaderInfo = nullptr;
    std::shared_ptr<HostEvent> event;
    // False from a StartPlugin that handed the event until the event came.
    bool runEnded = true;
    std::size_t outputNamePos = 0;
    std::vector<CPluginManager::OutputText> outputs;  // PluginResults' copy, in the plug-in's order

    std::u16string Name() const { return Fixed(info.name, 64); }
    // Has to accompany each closing of the module, since the pointers lead into code that may then
    // be unmapped.
    void ClearBindings() {
        pfnGetPluginInfo = nullptr;
        pfnStartPlugin = nullptr;
        pfnEndPlugin = nullptr;
        pfnGetOutputInfo = nullptr;
        pfnSetReaderInfo = nullptr;
    }
};

CPluginManager::CPluginManager() = default;

CPluginManager::~CPluginManager() {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (m_pOutput) m_pOutput[0].value[0] = 0;
    m_pOutput.reset();
    m_nOutputCnt = 0;
    // A module still open here belongs to a use that did not reach PluginRelease. It is unloaded
    // without a call of EndPlugin, and `runEnded` decides whether its library must stay in memory.
    for (auto& e : m_plugins)
        if (e->module.IsOpen()) UnloadEntry(*e, e->runEnded, false);
    m_plugins.clear();
    m_pfnShowCaptureDialog = nullptr;
    m_hCaptureModule.Close();
}

// Ends with '/', so callers append a bare file name to it.
std::string CPluginManager::PluginFolder() const { return WithSlash(brelo::ProgramFolder()) + "plugin/"; }

std::string CPluginManager::PluginSettingsFile(const QString& pluginName) const {
    const std::string folder = PluginFolder();
    const std::u16string want = pluginName.toStdU16String() + u".ini";
    std::error_code ec;
    // The file system may distinguish case, so names are compared one by one: plug-in "Reader"
    // also finds "reader.INI". A folder that cannot be read ends the loop at once and the exact
    // name is returned, which need not exist.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string file = it->path().filename().string();
        if (brelo::U16EqualsNoCase(brelo::Utf8ToU16(file), want)) return folder + file;
    }
    return folder + brelo::U16ToUtf8(want);
}

// Callers hold mutex_. The returned shared pointer keeps the entry alive after they let go of the
// lock, but does not keep its module open.
std::shared_ptr<CPluginManager::Entry> CPluginManager::Find(const char16_t* name) const {
    if (name == nullptr || *name == 0) return nullptr;
    const std::u16string_view want(name, brelo::U16Length(name, 1024));
    // When two libraries report the same name, the one earlier in the list is reached by name and
    // the later one is not.
    for (const auto& e : m_plugins)
        if (brelo::U16EqualsNoCase(e->Name(), want)) return e;
    return nullptr;
}

std::int32_t CPluginManager::PluginGetList(PLUGINLIST* list) {
    WriteTraceLog(u"CPluginManager::PluginGetList", u"############ Enter : PluginGetList #########");
    if (list == nullptr) return -1;
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // The old entries are set aside, not dropped, because an open module, its event and its run
    // state must survive the new scan. Entries not in use vanish with `old` on return.
    std::vector<std::shared_ptr<Entry>> old = std::move(m_plugins);
    m_plugins.clear();
    list->count = 0;
    m_szPluginDir = PluginFolder();

    std::vector<std::string> files;
    std::error_code ec;
    for (fs::directory_iterator it(m_szPluginDir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string file = it->path().filename().string();
        if (EndsWithNoCase(file, ".so")) files.push_back(file);
    }
    // Directory order is unspecified. Sorting gives the same folder the same list again, and with
    // it the same command ids and the same first capture plug-in in FillRibbonMenus.
    std::sort(files.begin(), files.end(), [](const std::string& a, const std::string& b) {
        return brelo::U16CompareNoCase(brelo::Utf8ToU16(a), brelo::Utf8ToU16(b)) < 0;
    });
    for (const std::string& file : files) {
        // Only accepted plug-ins count towards the limit; a library that fails TestFile takes no
        // place.
        if (static_cast<int>(m_plugins.size()) >= kMaxPlugins) break;
        const std::string path = m_szPluginDir + file;
        // A plug-in still in use keeps its entry, so its use can end.
        const auto inUse = std::find_if(old.begin(), old.end(), [&](const std::shared_ptr<Entry>& e) {
            return e->module.IsOpen() && e->path == path;
        });
        if (inUse != old.end()) {
            m_plugins.push_back(*inUse);
            // Taken out of `old` so that the loop after the scan does not add the same entry a
            // second time.
            old.erase(inUse);
            continue;
        }
        auto e = std::make_shared<Entry>();
        if (!TestFile(path, &e->info)) continue;
        e->path = path;
        m_plugins.push_back(std::move(e));
    }
    for (auto& e : old)
        if (e->module.IsOpen()) m_plugins.push_back(e);  // still in use, no longer listed

    // Entries still in use can push m_plugins past the 32 records the list has room for. With 32
    // found and one more in use, 33 are kept and 32 reported; the last can still be reached by
    // name.
    const int listed = std::min<int>(static_cast<int>(m_plugins.size()), kMaxPlugins);
    for (int i = 0; i < listed; ++i) list->info[i] = m_plugins[static_cast<std::size_t>(i)]->info;
    list->count = listed;
    WriteTraceLog(u"CPluginManager::PluginGetList", u"############ Exit : PluginGetList Count = %d#########", listed);
    return 0;
}

// Loads the library just for this probe and closes it again; what remains is the copied record in
// `info`. PluginReady loads it anew for a real use.
bool CPluginManager::TestFile(const std::string& path, PLUGININFO* info) {
    WriteTraceLog(u"CPluginManager::TestFile", u"TestFile Entry");
    if (path.empty() || info == nullptr) return false;
    // Checked before the library is opened, because opening it already runs its initialisers.
    if (!SafePluginFile(path)) {
        WriteTraceLog(u"CPluginManager::TestFile", u"TestFile Fail : not a plug-in file of its own (%s)", path);
        return false;
    }
    brelo::DynLib lib;
    if (!lib.Open(path)) {
        WriteTraceLog(u"CPluginManager::TestFile", u"Load Plugin DLL ERROR = %s", lib.LastError());
        return false;
    }
    const auto pfn1 = lib.Function<PFN_GetPluginInfo>("GetPluginInfo");
    const auto pfn2 = lib.Function<PFN_StartPlugin>("StartPlugin");
    const auto pfn3 = lib.Function<PFN_EndPlugin>("EndPlugin");
    if (!pfn1) WriteTraceLog(u"CPluginManager::TestFile", u"pfn1 = NULL");
    if (!pfn2) WriteTraceLog(u"CPluginManager::TestFile", u"pfn2 = NULL");
    if (!pfn3) WriteTraceLog(u"CPluginManager::TestFile", u"pfn3 = NULL");
    bool ok = false;
    if (pfn1 && pfn2 && pfn3) {
        // Cleared first so that a field the plug-in does not fill reads as zero, for instance a
        // wait flag that then means no wait.
        std::memset(info, 0, sizeof(PLUGININFO));
        ok = pfn1(info) == 0;
        // The name is a text of 64 units whatever the plug-in wrote.
        info->name[63] = 0;
        WriteTraceLog(u"CPluginManager::TestFile", ok ? u"TestFile OK" : u"TestFile Fail");
    } else {
        WriteTraceLog(u"CPluginManager::TestFile", u"TestFile Fail");
    }
    // From here on the three function pointers must not be called.
    lib.Close();
    return ok;
}

std::int32_t CPluginManager::PluginReady(const char16_t* name, const char16_t* workFolder) {
    constexpr char16_t tag[] = u"CPluginManager::PluginReady";
    WriteTraceLog(tag, u"############ Enter : PluginReady #########");
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    for (std::size_t i = 0; i < m_plugins.size(); ++i)
        WriteTraceLog(tag, u"PluginReady : count = %d %s %s", static_cast<int>(i), m_plugins[i]->Name(),
                      name ? std::u16string(name) : std::u16string());
    const auto e = Find(name);
    if (!e) {
        WriteTraceLog(tag, u"PluginReady : BLX_F_INVALIDPLUGINNAME");
        return BLX_F_INVALIDPLUGINNAME;
    }
    // A plug-in serves one use at a time: a second PluginReady before PluginRelease gets this
    // result and leaves the running use as it is.
    if (e->module.IsOpen()) {
        WriteTraceLog(tag, u"PluginReady : BLX_F_PLUGINALREADYLOADED");
        return BLX_F_PLUGINALREADYLOADED;
    }
    WriteTraceLog(tag, u"PluginReady : LoadLibrary");
    // The file may have changed since the scan, so it is checked again before its code is loaded.
    if (!SafePluginFile(e->path) || !e->module.Open(e->path)) {
        WriteTraceLog(tag, u"PluginReady : load failed (%s)", e->module.LastError());
        return BLX_F_PLUGINLOADFAILED;
    }
    // The trailing slash matters later: CopyCapturePicture strips this folder as a plain text
    // prefix to get the bare file name.
    if (workFolder != nullptr && *workFolder != 0)
        e->workFolder = WithSlash(brelo::U16ToUtf8(std::u16string_view(workFolder, brelo::U16Length(workFolder, 1024))));
    else
        e->workFolder = brelo::PrivateTempFolder();
    e->pfnGetPluginInfo = e->module.Function<PFN_GetPluginInfo>("GetPluginInfo");
    e->pfnStartPlugin = e->module.Function<PFN_StartPlugin>("StartPlugin");
    e->pfnEndPlugin = e->module.Function<PFN_EndPlugin>("EndPlugin");
    // This export and SetReaderInfo are optional. Without them the use goes on, and PluginResults
    // or PluginSetInfo answers -1.
    e->pfnGetOutputInfo = e->module.Symbol("GetOutputInfo");
    e->pfnSetReaderInfo = e->module.Function<PFN_SetReaderInfo>("SetReaderInfo");
    // On this failure the module ends up closed again, so the caller owes no PluginRelease and a
    // later PluginReady can try once more.
    if (!e->pfnGetPluginInfo || !e->pfnStartPlugin || !e->pfnEndPlugin) {
        e->ClearBindings();
        e->module.Close();
        WriteTraceLog(tag, u"PluginReady : a required export is missing");
        return BLX_F_PLUGINLOADFAILED;
    }
    // The plug-in learns its own name and settings again; the host keeps
    // what the scan gave.
    PLUGININFO fresh{};
    e->pfnGetPluginInfo(&fresh);

    e->event.reset();
    e->runEnded = true;
    e->outputs.clear();
    // The event exists only for a plug-in that wants to be waited for. Without it PluginStart
    // hands over a null event and returns as soon as StartPlugin does.
    if (e->info.waitFlag != 0) {
        std::u16string eventName = u"_EVT_BDBPI__" + e->Name();
        // Cut to 63 units: the prefix takes 12, so at most 51 units of the plug-in's name remain.
        eventName.resize(std::min<std::size_t>(eventName.size(), 63));
        e->event = std::make_shared<HostEvent>(std::move(eventName));
    }
    WriteTraceLog(tag, u"############ Exit : PluginReady #########");
    return 0;
}

// Takes what it needs under the lock, then starts and waits without it. `*startFailed` is written
// only when StartPlugin itself returns non-zero, so the caller must set it to 0 beforehand to tell
// that case from a host result or a time-out.
std::int32_t CPluginManager::PluginStart(const char16_t* name, std::int32_t* startFailed, const void* data,
                                         std::int32_t size) {
    constexpr char16_t tag[] = u"CPluginManager::PluginStart";
    WriteTraceLog(tag, u"############ Start : PluginStart #########");
    WriteTraceLog(tag, u"PluginStart : %s", name ? std::u16string(name) : std::u16string());
    if (name == nullptr || startFailed == nullptr) {
        WriteTraceLog(tag, u"PluginStart : BLX_F_INVALIDPLUGINNAME");
        return BLX_F_INVALIDPLUGINNAME;
    }
    PFN_StartPlugin start = nullptr;
    // A share of its own, so the event outlives the wait below even if the entry lets go of it.
    std::shared_ptr<HostEvent> event;
    std::uint32_t timeoutSeconds = 0;
    {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        const auto e = Find(name);
        if (!e) return BLX_F_INVALIDPLUGINNAME;
        if (!e->module.IsOpen()) return BLX_F_PLUGINNOTLOADED;
        // A bare pointer into the library: the plug-in must not be released until PluginStart has
        // returned.
        start = e->pfnStartPlugin;
        event = e->event;
        timeoutSeconds = e->info.timeout;
        if (event) {
            // Clears a signal left from an earlier start, which would end the new wait at once.
            // All three resets must precede the call of `start`, because the plug-in may signal
            // before that call returns.
            event->event.Reset();
            event->ended = false;
            e->runEnded = false;
        }
    }
    // The plug-in runs without the manager's lock: its own calls and other
    // threads' short calls go on meanwhile.
    const std::uint64_t begin = brelo::ScaledTickCount();
    WriteTraceLog(tag, u"PluginStart : pfnStart");
    std::int32_t result = start(event.get(), static_cast<const PLUGINDATA*>(data), size);
    if (result != 0) {
        *startFailed = 1;
        if (event) {
            // The entry is looked up again because the lock was free during the call and the list
            // may have changed.
            std::lock_guard<std::recursive_mutex> lock(mutex_);
            if (const auto e = Find(name)) e->runEnded = true;  // nothing was started
        }
        WriteTraceLog(tag, u"PluginStart : Exit with (%d)", result);
        return result;
    }
    if (event) {
        // At least one wait always takes place, and a wait that ends
        // without the plug-in's signal is reported as a time-out.
        const std::uint32_t step =
            std::max<std::uint32_t>(1, static_cast<std::uint32_t>(std::lround(kPollMs * brelo::SleepScale())));
        // Counted from before the StartPlugin call, so time spent inside it uses up the limit too.
        // The factor is widened first, as a 32-bit product would overflow from 4294968 seconds on.
        const std::uint64_t limit = static_cast<std::uint64_t>(timeoutSeconds) * 1000;
        result = kPluginWaitTimeout;
        for (;;) {
            // The wait comes before the time test, so a time-out of 0 still gives the plug-in one
            // slice, and a signal already set is not missed.
            if (event->event.Wait(step)) {
                WriteTraceLog(tag, u"############ CATCH : PLUGIN COMPLETED #########");
                result = 0;
                break;
            }
            if (brelo::ScaledTickCount() - begin > limit) break;
        }
        // After a time-out runEnded stays false. That tells PluginRelease to grant the plug-in a
        // little more time and, if the end still does not come, to keep its library loaded.
        if (result == 0) {
            std::lock_guard<std::recursive_mutex> lock(mutex_);
            if (const auto e = Find(name)) e->runEnded = true;
        }
    }
    WriteTraceLog(tag, u"PluginStart : Exit with (%d)", result);
    return result;
}

// Asks the plug-in for its outputs while holding the lock, and replaces the entry's copy only on
// success. The caller's vector is emptied first, so it holds nothing after a failure.
std::int32_t CPluginManager::PluginResults(const char16_t* name, std::vector<OutputText>* outputs) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (outputs) outputs->clear();
    const auto e = Find(name);
    if (!e) {
        WriteTraceLog(u"CPluginManager::PluginResult", u"PluginResult : idx (%d)", -1);
        return -1;
    }
    if (!e->module.IsOpen() || e->pfnGetOutputInfo == nullptr) return -1;
    std::vector<OutputText> found;
    // The presence of SetReaderInfo decides the signature of GetOutputInfo. Calling through the
    // wrong one would pass the wrong number of pointers.
    if (e->pfnSetReaderInfo != nullptr) {
        const char16_t* t = nullptr;
        const char16_t* n = nullptr;
        std::int32_t l = 0;
        const std::int32_t result = reinterpret_cast<PFN_GetOutputText>(e->pfnGetOutputInfo)(&t, &l, &n);
        if (result != 0) return result;
        OutputText out;
        // The length counts characters and is capped at 4095. A null text or a length of 0 or less
        // gives an empty value, which still counts as an output.
        if (t != nullptr && l > 0) out.value.assign(t, static_cast<std::size_t>(std::min<std::int32_t>(l, 4095)));
        if (n != nullptr) out.name = std::u16string(n, brelo::U16Length(n, 64));
        found.push_back(std::move(out));
    } else {
        std::int32_t used = 0, count = 0;
        // This form returns one block of `used` bytes in which each header is followed directly by
        // `length` bytes of content.
        const PLUGINOUTPUT* first = reinterpret_cast<PFN_GetOutputInfo>(e->pfnGetOutputInfo)(&used, &count);
        if (first == nullptr || used <= 0) return -1;
        // The records are read only within the used length they came with.
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(first);
        const std::size_t total = static_cast<std::size_t>(used);
        std::size_t at = 0;
        for (std::int32_t i = 0; i < count && at + sizeof(PLUGINOUTPUT) <= total; ++i) {
            PLUGINOUTPUT head;
            // Copied out because a content of odd length can leave the next header unaligned.
            std::memcpy(&head, bytes + at, sizeof head);
            at += sizeof head;
            // Written as a subtraction so that a huge length cannot overflow a sum; `at` is at
            // most `total` here. A record that runs past the end stops the walk, but the texts
            // read before it are kept.
            if (head.length > total - at) break;
            if (head.kind == PLUGIN_KIND_TEXT) {
                OutputText out;
                // The length is in bytes: 7 bytes give 3 characters, while `at` still moves on by
                // all 7 to the next header.
                out.value.resize(head.length / 2);
                std::memcpy(out.value.data(), bytes + at, out.value.size() * 2);
                out.name = Fixed(head.name, 32);
                found.push_back(std::move(out));
            }
            at += head.length;
        }
        // Records of other kinds are skipped, so a block without a text record ends here, as does
        // a count of 0 or less.
        if (found.empty()) return -1;
    }
    // Frees the former texts, and with them the memory that pointers from an earlier PluginResult
    // refer to.
    e->outputs = std::move(found);
    if (outputs) *outputs = e->outputs;
    return 0;
}

std::int32_t CPluginManager::PluginResult(const char16_t* name, const char16_t** value, std::int32_t* length,
                                          const char16_t** outputName) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // Takes the same lock a second time on this thread, which is why the mutex is recursive.
    const std::int32_t result = PluginResults(name, nullptr);
    if (result != 0) return result;
    // Neither step can fail: a result of 0 means that the entry was found and holds at least one
    // output, and the lock has been held since.
    const OutputText& first = Find(name)->outputs.front();
    if (value) *value = first.value.c_str();
    if (length) *length = static_cast<std::int32_t>(first.value.size());
    if (outputName) *outputName = first.name.c_str();
    return 0;
}

std::int32_t CPluginManager::PluginSetInfo(const char16_t* name, std::int32_t value) {
    PFN_SetReaderInfo set = nullptr;
    {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        const auto e = Find(name);
        if (!e) {
            WriteTraceLog(u"CPluginManager::PluginSetInfo", u"PluginResult : idx (%d)", -1);
            return -1;
        }
        if (!e->module.IsOpen() || e->pfnSetReaderInfo == nullptr) return -1;
        set = e->pfnSetReaderInfo;
    }
    // Called without the lock, like StartPlugin, so a slow plug-in does not hold up other threads.
    // The plug-in must stay loaded until the call returns.
    return set(value);
}

std::int32_t CPluginManager::PluginRelease(const char16_t* name, void* buffer, std::int32_t size) {
    constexpr char16_t tag[] = u"CPluginManager::PluginRelease";
    std::shared_ptr<Entry> e;
    {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        // The output slot goes before the name is looked up, so it is freed even when the name is
        // unknown or the plug-in not loaded.
        if (m_pOutput) m_pOutput[0].value[0] = 0;
        m_pOutput.reset();
        m_nOutputCnt = 0;
        // Zeroed before EndPlugin, so whatever the plug-in does not write reads as empty and
        // CopyCapturePicture does not take old bytes for a path.
        if (buffer != nullptr && size > 0) std::memset(buffer, 0, static_cast<std::size_t>(size));
        WriteTraceLog(tag, u"PluginRelease : (%s)", name ? std::u16string(name) : std::u16string());
        e = Find(name);
        if (!e) {
            WriteTraceLog(tag, u"PluginRelease : idx (%d)", -1);
            return BLX_F_INVALIDPLUGINNAME;
        }
        if (!e->module.IsOpen()) return BLX_F_PLUGINNOTLOADED;
    }
    // Runs without the lock; `e` holds the entry meanwhile. A null buffer is passed with size 0
    // whatever the caller gave.
    const std::int32_t result = e->pfnEndPlugin(buffer, buffer != nullptr ? size : 0);
    if (e->info.type == PLUGIN_TYPE_CAPTURE && buffer != nullptr && size > 0 && result == 0)
        CopyCapturePicture(*e, static_cast<std::uint8_t*>(buffer), static_cast<std::size_t>(size));
    WriteTraceLog(tag, u"PluginRelease : pfnEnd (%d)", result);
    brelo::Sleep(100);
    bool ended = e->runEnded;
    // Reached after a wait that timed out. The loop watches the lasting `ended` flag in slices of
    // 10 ms for up to kLateEndMs.
    if (!ended && e->event) {
        // EndPlugin ends the work; a run that still reports its end now may
        // be unloaded safely.
        const std::uint64_t begin = brelo::ScaledTickCount();
        while (!e->event->ended && brelo::ScaledTickCount() - begin < kLateEndMs) e->event->event.Wait(10);
        // Read once more after the loop, so a signal that came just as the time ran out still
        // counts.
        ended = e->event->ended;
    }
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // Happens whatever EndPlugin returned, so a failed end does not leave the plug-in blocked for
    // the next PluginReady.
    UnloadEntry(*e, ended);
    WriteTraceLog(tag, u"PluginRelease : FreeLibrary (%d)", 1);
    return result;
}

// Brings an entry back to its idle state, ready for another PluginReady. The caller holds mutex_.
void CPluginManager::UnloadEntry(Entry& e, bool runEnded, bool trace) {
    if (!runEnded) {
        // The plug-in never reported the end of its run: its thread may still
        // run its code and signal its event, so neither goes away.
        if (trace)
            WriteTraceLog(u"CPluginManager::PluginRelease", u"PluginRelease : run not ended, library kept (%s)",
                          e.Name());
        // RTLD_NOLOAD yields a handle only if the library is already loaded, and RTLD_NODELETE
        // marks it to stay mapped. The dlclose gives back just this extra reference. It must run
        // before module.Close(), which could otherwise unmap the code.
        if (void* h = ::dlopen(e.path.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE)) ::dlclose(h);
        std::lock_guard<std::mutex> lock(g_keptMutex);
        // The plug-in holds a raw pointer to the event, so this share keeps it valid after the
        // entry drops its own.
        if (e.event) KeptObjects().push_back(e.event);
    }
    e.event.reset();
    e.ClearBindings();
    e.module.Close();
    e.runEnded = true;
    // Ends the life of the texts PluginResult pointed to.
    e.outputs.clear();
}

// Takes the picture's path from the plug-in's buffer, copies the file to the work folder and puts
// the copy's bare name in place of the path, with the two length fields adjusted.
void CPluginManager::CopyCapturePicture(Entry& e, std::uint8_t* buffer, std::size_t size) {
    std::u16string picture = ReadText(buffer, size, kCapturePathOffset, 100);
    if (picture.empty()) picture = ReadText(buffer, size, kCaptureTextOffset, 1023);
    if (picture.empty()) return;
    std::string copied;
    // When the copy fails the buffer is left as the plug-in filled it, so the caller still sees
    // the original path.
    if (!CopyImageFile(brelo::U16ToUtf8(picture), e.workFolder, copied)) return;
    std::u16string relative = brelo::Utf8ToU16(copied);
    const std::u16string folder = brelo::Utf8ToU16(e.workFolder);
    // CopyImageFile puts the folder in front of the name, so "/w/photo(1).jpg" with work folder
    // "/w/" becomes "photo(1).jpg".
    if (relative.compare(0, folder.size(), folder) == 0) relative.erase(0, folder.size());
    e.outputNamePos = folder.size();
    // The name is written back only where it fits whole with its terminator.
    const std::size_t bytes = (relative.size() + 1) * 2;
    // A name that does not fit is not cut short: the path is emptied, its length set to 0 and the
    // total to 84. The copied picture itself stays in the work folder.
    if (kCapturePathOffset + bytes > size) {
        relative.clear();
        if (kCapturePathOffset + 2 <= size) std::memset(buffer + kCapturePathOffset, 0, 2);
        WriteInt(buffer, size, kCaptureLengthOffset, 0);
        WriteInt(buffer, size, kCaptureSizeOffset, static_cast<std::int32_t>(kCapturePathOffset));
        return;
    }
    // Clears the 200 bytes the path may have used, so no tail of a longer path follows the new
    // name. The subtraction cannot wrap, because the test above showed that `size` exceeds the
    // offset.
    std::memset(buffer + kCapturePathOffset, 0, std::min<std::size_t>(size - kCapturePathOffset, 200));
    std::memcpy(buffer + kCapturePathOffset, relative.c_str(), bytes);
    // Both lengths are in bytes and include the terminator: "photo.jpg" gives (9 + 1) * 2 = 20
    // here and 20 + 84 = 104 as the total.
    WriteInt(buffer, size, kCaptureLengthOffset, static_cast<std::int32_t>(bytes));
    WriteInt(buffer, size, kCaptureSizeOffset, static_cast<std::int32_t>(bytes + kCapturePathOffset));
}

std::u16string CPluginManager::MakeUniqueFileName(std::u16string_view fileName) {
    std::u16string ext;
    std::size_t cut = fileName.size();
    const std::size_t dot = fileName.rfind(u'.');
    // An extension is at most 15 units long with its dot. Anything longer after the last dot
    // counts as part of the name, and the number then goes at the very end.
    if (dot != std::u16string_view::npos && fileName.size() - dot <= 15) {
        ext = std::u16string(fileName.substr(dot));
        cut = dot;
    }
    long long n = 0;
    if (!ext.empty() && cut > 0 && fileName[cut - 1] == u')') {
        const std::size_t open = fileName.rfind(u'(', cut - 1);
        if (open != std::u16string_view::npos) {
            // For "photo(12).jpg" `cut` is 9 and `open` is 5, so two units from position 6 are
            // taken: "12", which leads to "photo(13).jpg".
            const std::u16string_view digits = fileName.substr(open + 1, cut - 1 - open - 1);
            const bool allDigits =
                std::all_of(digits.begin(), digits.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; });
            // Empty brackets are replaced: "photo().jpg" becomes "photo(1).jpg".
            if (digits.empty()) {
                cut = open;
            } else if (allDigits && digits.size() <= 18) {
                // Eighteen digits fit a long long with room for the + 1 below. Longer numbers and
                // other texts in brackets stay in the name: "photo(a).jpg" becomes
                // "photo(a)(1).jpg".
                for (char16_t c : digits) n = n * 10 + (c - u'0');
                cut = open;
            }
        }
    }
    std::u16string out(fileName.substr(0, cut));
    out += u"(" + brelo::Utf8ToU16(std::to_string(n + 1)) + u")" + ext;
    return out;
}

bool CPluginManager::CopyImageFile(const std::string& source, const std::string& folder, std::string& newPath) {
    constexpr char16_t tag[] = u"CPluginManager::CopyImageFile";
    newPath.clear();
    if (source.empty() || folder.empty()) return false;
    const std::size_t slash = source.rfind('/');
    std::string file = slash == std::string::npos ? source : source.substr(slash + 1);
    if (file.empty()) return false;
    const std::string dir = WithSlash(folder);
    WriteTraceLog(tag, u"PluginRelease : pwzImg = %s", source);
    // Each name that exists already is passed over; the bound only stops a
    // folder that refuses every name.
    for (int attempt = 0; attempt < 10000; ++attempt) {
        const std::string target = dir + file;
        // The limit counts UTF-8 bytes of the whole path and is tested for each new name, since
        // names can grow.
        if (target.size() > 1023) return false;
        std::error_code ec;
        // Without an overwrite option an existing target makes the copy fail with file_exists, so
        // no separate test for the name is needed.
        const bool ok = fs::copy_file(source, target, fs::copy_options::none, ec);
        WriteTraceLog(tag, u"PluginRelease : wszNewName = %s, bResult = %d", target, ok ? 1 : 0);
        if (ok) {
            newPath = target;
            return true;
        }
        // Another name would not cure a missing source or a folder that cannot be written, so only
        // a taken name leads to a further attempt.
        if (ec != std::errc::file_exists) return false;
        // Built from the name just tried, so the attempts run photo.jpg, photo(1).jpg,
        // photo(2).jpg.
        file = brelo::U16ToUtf8(MakeUniqueFileName(brelo::Utf8ToU16(file)));
    }
    return false;
}

void CPluginManager::LoadCaptureModule() {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // A failed load leaves the module closed, so the next call tries again.
    if (m_hCaptureModule.IsOpen()) return;
    const std::string path = PluginFolder() + "Camlet.so";
    if (!SafePluginFile(path) || !m_hCaptureModule.Open(path)) return;
    // If the export is absent the pointer stays null and ShowCaptureDialog answers -1.
    m_pfnShowCaptureDialog = m_hCaptureModule.Function<PFN_ShowCaptureDialog>("ShowCaptureDialog");
}

std::int32_t CPluginManager::ShowCaptureDialog(brelo::HWND owner, char16_t* folder, char16_t* name) {
    PFN_ShowCaptureDialog show = nullptr;
    {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        // Only the pointer is read under the lock; holding it while the dialog is open would block
        // the other plug-in calls. The pointer stays valid because the module is closed only by
        // the destructor.
        show = m_pfnShowCaptureDialog;
    }
    if (show == nullptr) return -1;
    return show(owner, folder, name);
}

// Answers from the table of the last FillRibbonMenus, so ids from before a refill may name another
// plug-in.
QString CPluginManager::MenuItemName(int commandId) const {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    for (int i = 0; i < m_nMenuItemCnt; ++i)
        if (m_menuItems[i].id == commandId) return QString::fromStdU16String(Fixed(m_menuItems[i].name, 64));
    return {};
}

std::int32_t CPluginManager::FillRibbonMenus(brelo::ribbon::RibbonModel& model, brelo::ribbon::Group* group) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    m_nMenuItemCnt = 0;
    // Gives null when the group is absent or has no such popup; plug-ins of that kind are then
    // passed over below.
    auto popupOf = [group](int id) -> Control* {
        if (group == nullptr) return nullptr;
        for (Control* c : group->controls)
            if (c->id == id && c->type == ControlType::Popup) return c;
        return nullptr;
    };
    // The order fixes the index `kind` used below: 0 capture, 1 contact, 2 contactless.
    Control* popups[3] = {popupOf(kPopupCapture), popupOf(kPopupChip), popupOf(kPopupContactless)};
    // Disabled first; a popup becomes usable again only when the scan yields a plug-in of its
    // kind.
    for (Control* c : popups)
        if (c) model.SetEnabled(c->id, false);

    LoadCaptureModule();
    PluginGetList(&m_list);
    for (Control* c : popups)
        if (c && c->popup) c->popup->clear();

    // Items placed so far for each kind. The count, not the position in the list, gives the
    // command id: the second contact plug-in gets kCmdChipFirst + 1 wherever it stands.
    int k[3] = {0, 0, 0};
    for (int i = 0; i < m_list.count; ++i) {
        const PLUGININFO& info = m_list.info[i];
        int kind;
        int first;
        if (info.type == PLUGIN_TYPE_CAPTURE) {
            kind = 0;
            first = kCmdCaptureFirst;
        } else if (info.type == PLUGIN_TYPE_CONTACT) {
            kind = 1;
            first = kCmdChipFirst;
        } else if (info.type == PLUGIN_TYPE_CONTACTLESS) {
            kind = 2;
            first = kCmdContactlessFirst;
        } else {
            continue;
        }
        Control* popup = popups[kind];
        if (popup == nullptr || popup->popup == nullptr || k[kind] >= kCmdRangeSize) continue;
        const int id = first + k[kind];
        const QString name = QString::fromStdU16String(Fixed(info.name, 64));
        // One plug-in of a kind is enough to choose it.
        model.SetEnabled(popup->id, true);
        QAction* item = popup->popup->addAction(name);
        item->setCheckable(true);
        // SelectPlugin finds the item again by this value.
        item->setData(id);
        // The model is the connection's context, so the link ends when either the model or the
        // item is destroyed.
        QObject::connect(item, &QAction::triggered, &model, [&model, id] { model.Trigger(id); });
        if (m_nMenuItemCnt < kMaxPlugins) {
            MenuItem& m = m_menuItems[m_nMenuItemCnt++];
            m.id = id;
            brelo::U16CopyTo(m.name, 64, name.toStdU16String());
        }
        // The first capture plug-in is preselected. The other two kinds are checked only if the
        // project names this plug-in and its setup flag is 1.
        int check = 0;
        if (kind == 0)
            check = k[kind] == 0 ? 1 : 0;
        else if (kind == 1)
            check = name == g_BreloDB.m_ic_type.str() && g_BreloDB.m_ic_setup == 1 ? 1 : 0;
        else
            check = name == g_BreloDB.m_rf_type.str() && g_BreloDB.m_rf_setup == 1 ? 1 : 0;
        // With `check` 1 this also writes to the project, so filling the popups stores the first
        // capture plug-in as the choice and may copy settings files.
        SelectPlugin(popup, id, check);
        ++k[kind];
    }
    for (Control* c : popups)
        if (c) model.NotifyChanged(c);
    return 1;
}

namespace {

// True when `path` lies inside `folder` (both made absolute, "..", "." and
// links resolved as far as they exist).
bool InsideFolder(const std::string& path, const std::string& folder) {
    if (folder.empty()) return false;
    std::error_code ec;
    const fs::path p = fs::weakly_canonical(fs::absolute(path, ec), ec);
    if (ec) return false;
    const fs::path f = fs::weakly_canonical(fs::absolute(folder, ec), ec);
    if (ec) return false;
    // Compared part by part, because a text prefix would take "/a/proj2/x" for a file inside
    // "/a/proj".
    auto pi = p.begin();
    for (auto fi = f.begin(); fi != f.end(); ++fi, ++pi) {
        if (fi->empty()) continue;  // the trailing '/' of the folder
        if (pi == p.end() || *pi != *fi) return false;
    }
    return pi != p.end();
}

// The project's copy of a plug-in's settings file and the program's own
// are brought together: the program's file seeds a missing project file,
// and an existing project file wins. A project path outside the project
// folder takes no part.
void SyncSettingsFile(FixedText<1024>& projectPath, const std::string& pluginFile) {
    // A project without a path of its own is pointed straight at the plug-in's file, and nothing
    // is copied.
    if (projectPath.IsEmpty()) {
        projectPath = QString::fromStdString(pluginFile);
        return;
    }
    const std::string project = projectPath.utf8();
    // One file under two paths needs no syncing and must not be copied onto itself.
    if (Utils::SameFile(project, pluginFile)) return;
    if (!InsideFolder(project, g_BreloDB.m_project_dir.utf8())) {
        WriteTraceLog(u"CPluginManager::SelectPlugin", u"SelectPlugin : settings outside the project left alone (%s)",
                      project);
        return;
    }
    std::error_code ec;
    // Succeeds only when the project has no file yet. Otherwise the next line copies the other way
    // and overwrites the plug-in's file. Errors of that second copy are not reported.
    if (fs::copy_file(pluginFile, project, fs::copy_options::none, ec)) return;
    fs::copy_file(project, pluginFile, fs::copy_options::overwrite_existing, ec);
}

}  // namespace

std::int32_t CPluginManager::SelectPlugin(Control* popup, int id, int check) {
    if (popup == nullptr || popup->type != ControlType::Popup || popup->popup == nullptr ||
        popup->popup->actions().isEmpty())
        return 1;
    // Unchecking touches just the item; the choice stored in the project stays.
    if (check == 0) {
        for (QAction* a : popup->popup->actions())
            if (a->data().toInt() == id) a->setChecked(false);
        return 1;
    }
    QString caption;
    bool found = false;
    for (QAction* a : popup->popup->actions()) {
        const bool mine = a->data().toInt() == id;
        // One pass checks the chosen item and unchecks the rest. setChecked does not emit
        // `triggered`, so no command is run from here.
        a->setChecked(mine);
        if (mine) {
            // FillRibbonMenus used the plug-in's name as the item's text, so the stored caption
            // can be compared with that name at the next fill.
            caption = a->text();
            found = true;
        }
    }
    // An id the popup does not hold leaves its items unchecked and the project unchanged.
    if (!found) return 1;
    switch (PluginCommandType(id)) {
        case PLUGIN_TYPE_CAPTURE:
            g_BreloDB.m_capture_plugin = caption;
            break;
        case PLUGIN_TYPE_CONTACT:
            g_BreloDB.m_ic_type = caption;
            SyncSettingsFile(g_BreloDB.m_ic_ini_path, PluginSettingsFile(caption));
            break;
        case PLUGIN_TYPE_CONTACTLESS:
            g_BreloDB.m_rf_type = caption;
            SyncSettingsFile(g_BreloDB.m_rf_ini_path, PluginSettingsFile(caption));
            break;
        default:
            break;
    }
    return 1;
}

// Defined after this file's other globals, so it goes before them at exit.
CPluginManager g_PluginManager;

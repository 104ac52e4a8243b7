// The host of the encoding and capture plug-ins: finds the plug-ins of the
// program folder's "plugin/" folder, loads one by name for a single use,
// starts it with an input record, waits for it when it asks for that,
// passes its optional calls through, ends and unloads it, and copies the
// picture of a capture plug-in into the caller's folder. It also fills the
// ribbon's three plug-in popups, records the user's choice of plug-in in the
// project, and binds the capture component Camlet.
//
// One use: PluginGetList, PluginReady, PluginSetInfo (optional),
// PluginStart, PluginResult (optional), PluginRelease. Every caller that
// got 0 from PluginReady ends with PluginRelease, also after a failure.
//
// Only regular files of the plug-in folder that nobody else can write are
// loaded, always by full path; the current folder is never changed (a
// plug-in finds its own libraries through its run path). Every name lookup
// ignores case.
#pragma once
#include <QString>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/CommandIds.h"
#include "framework/Messages.h"
#include "platform/DynLib.h"
#include "plugins/PluginRecords.h"

namespace brelo::ribbon {
class RibbonModel;
struct Group;
struct Control;
}  // namespace brelo::ribbon

// Results of the plug-in host.
inline constexpr std::int32_t BLX_F_PLUGINLOADFAILED = static_cast<std::int32_t>(0x81100001u);
inline constexpr std::int32_t BLX_F_INVALIDPLUGINNAME = static_cast<std::int32_t>(0x81100002u);
inline constexpr std::int32_t BLX_F_PLUGINNOTLOADED = static_cast<std::int32_t>(0x81100003u);
inline constexpr std::int32_t BLX_F_PLUGINALREADYLOADED = static_cast<std::int32_t>(0x81100004u);
// A wait for a plug-in that ended without its completion.
inline constexpr std::int32_t kPluginWaitTimeout = 258;

inline constexpr int kMaxPlugins = 32;

// The list PluginGetList fills: the count, then one information record per
// plug-in found.
struct PLUGINLIST {
    std::int32_t count;
    PLUGININFO info[kMaxPlugins];
};
static_assert(sizeof(PLUGINLIST) == 4 + 32 * 708);

// The output buffer of a capture plug-in's EndPlugin: total size at byte 4,
// the picture path's byte length at 80, the path at 84 (some plug-ins put a
// text at 1008 instead). Callers pass kCaptureBufferSize bytes.
inline constexpr std::size_t kCaptureSizeOffset = 4;
inline constexpr std::size_t kCaptureLengthOffset = 80;
inline constexpr std::size_t kCapturePathOffset = 84;
inline constexpr std::size_t kCaptureTextOffset = 1008;
inline constexpr std::int32_t kCaptureBufferSize = 2132;

// Ribbon popups of the plug-in group and their command ranges: each range
// holds one command per plug-in a list can hold.
inline constexpr int kPopupCapture = ID_PLUGIN_CAPTURE_POPUP;
inline constexpr int kPopupChip = ID_PLUGIN_CHIP_POPUP;
inline constexpr int kPopupContactless = ID_PLUGIN_CONTACTLESS_POPUP;
inline constexpr int kCmdCaptureFirst = ID_PLUGIN_CAPTURE_FIRST;
inline constexpr int kCmdChipFirst = ID_PLUGIN_CHIP_FIRST;
inline constexpr int kCmdContactlessFirst = ID_PLUGIN_CONTACTLESS_FIRST;
inline constexpr int kCmdRangeSize = kMaxPlugins;
// The plug-in type a plug-in command belongs to (PLUGIN_TYPE_*), 0 for none.
std::uint32_t PluginCommandType(int commandId);

// Camlet's capture dialog: owner window, folder (1024 units: where the
// picture goes), file name (256 units, receives the picture's name); -1
// error, 0 nothing captured, other values captured.
typedef std::int32_t (*PFN_ShowCaptureDialog)(void* owner, char16_t* folder, char16_t* name);

class CPluginManager {
public:
    CPluginManager();
    // Frees the output record, closes the events and unloads every module.
    ~CPluginManager();
    CPluginManager(const CPluginManager&) = delete;
    CPluginManager& operator=(const CPluginManager&) = delete;

    // Scans the plug-in folder into the list; 0, or -1 without a list.
    std::int32_t PluginGetList(PLUGINLIST* list);
    // True when the library at `path` loads, has the three required exports
    // and its GetPluginInfo filled `info` with 0.
    bool TestFile(const std::string& path, PLUGININFO* info);
    // Loads the plug-in for one use; `workFolder` (absent or empty: the
    // private temp folder) receives a capture plug-in's picture.
    std::int32_t PluginReady(const char16_t* name, const char16_t* workFolder = nullptr);
    // Starts the plug-in and, when it asks for that, waits for it: 0 when it
    // completed or asks for no wait, kPluginWaitTimeout when the wait ended
    // without completion, StartPlugin's non-zero result (then *startFailed
    // = 1), or a host result.
    std::int32_t PluginStart(const char16_t* name, std::int32_t* startFailed, const void* data, std::int32_t size);
    // The plug-in's output value: a plug-in that exports SetReaderInfo gives
    // it through the three-value GetOutputInfo, any other through the
    // two-value form, of which the first text record is taken. On 0,
    // `value` (terminated) and `outputName` point into the manager's copy,
    // valid until the next PluginResult or PluginRelease, and `length` is
    // the value's characters. -1 when the name is unknown or the plug-in
    // has no GetOutputInfo; otherwise the plug-in's result (-1 without an
    // output record).
    std::int32_t PluginResult(const char16_t* name, const char16_t** value, std::int32_t* length,
                              const char16_t** outputName);
    // Every output of the plug-in's run, in its order: the one value of the
    // three-value form, or each text record of the two-value form. Results
    // as PluginResult's.
    struct OutputText {
        std::u16string name, value;
    };
    std::int32_t PluginResults(const char16_t* name, std::vector<OutputText>* outputs);
    // SetReaderInfo(value); -1 when the name is unknown or not exported.
    std::int32_t PluginSetInfo(const char16_t* name, std::int32_t value);
    // Frees the output slot, calls EndPlugin(buffer, size), copies a capture
    // plug-in's picture into the work folder (the buffer's name rewritten,
    // only within `size`), and unloads the plug-in; EndPlugin's result or a
    // host result.
    std::int32_t PluginRelease(const char16_t* name, void* buffer, std::int32_t size);

    // Camlet's capture dialog (bound by LoadCaptureModule); -1 when Camlet
    // is not bound.
    std::int32_t ShowCaptureDialog(brelo::HWND owner, char16_t* folder, char16_t* name);
    // Binds plugin/Camlet.so once; nothing when it is missing.
    void LoadCaptureModule();

    // Rebuilds the popups kPopupCapture, kPopupChip and kPopupContactless of
    // `group` from a fresh scan; 1.
    std::int32_t FillRibbonMenus(brelo::ribbon::RibbonModel& model, brelo::ribbon::Group* group);
    // Checks (check 1: and unchecks the popup's other items) or unchecks the
    // item `id` of `popup` and stores the choice in the project; 1.
    std::int32_t SelectPlugin(brelo::ribbon::Control* popup, int id, int check);
    // Copies `source` into `folder` without overwriting: a name that exists
    // there gets "(1)", "(2)" ... before its extension. `newPath` receives
    // the copy's path; true when copied.
    bool CopyImageFile(const std::string& source, const std::string& folder, std::string& newPath);
    // "photo.jpg" -> "photo(1).jpg", "photo(1).jpg" -> "photo(2).jpg".
    static std::u16string MakeUniqueFileName(std::u16string_view fileName);

    // The plug-in folder and the settings file of a plug-in in it
    // ("<name>.ini", found whatever its case; the exact name when none).
    std::string PluginFolder() const;
    std::string PluginSettingsFile(const QString& pluginName) const;
    // The plug-in name of a ribbon command (empty when none).
    QString MenuItemName(int commandId) const;

    // The output slot of the current run, written by the engine's
    // contactless and UHF steps and freed by PluginRelease.
    std::unique_ptr<PLUGINRESULT[]> m_pOutput;  // m_nOutputCnt records
    std::int32_t m_nOutputCnt = 0;

    struct MenuItem {
        std::int32_t id = 0;
        char16_t name[64] = {};
    };
    std::int32_t m_nMenuItemCnt = 0;
    MenuItem m_menuItems[kMaxPlugins] = {};
    PLUGINLIST m_list{};

private:
    struct Entry;
    struct HostEvent;
    std::shared_ptr<Entry> Find(const char16_t* name) const;
    bool LoadEntry(Entry& e);
    // `trace` is false at program exit, when the trace may be gone.
    void UnloadEntry(Entry& e, bool runEnded, bool trace = true);
    void CopyCapturePicture(Entry& e, std::uint8_t* buffer, std::size_t size);

    mutable std::recursive_mutex mutex_;
    std::vector<std::shared_ptr<Entry>> m_plugins;
    std::string m_szPluginDir;
    brelo::DynLib m_hCaptureModule;
    PFN_ShowCaptureDialog m_pfnShowCaptureDialog = nullptr;
};

extern CPluginManager g_PluginManager;

// Travik's main dialog: binds the printer library, lists the printers of
// the tested line, connects, shows the module strip and the live device
// state, hosts the test pages as tabs and runs the batch iteration.
#pragma once
#include <QImage>
#include <QString>
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <type_traits>
#include <vector>

#include "DeviceState.h"
#include "ModuleStrip.h"
#include "SubDlgBase.h"
#include "WorkerThread.h"
#include "framework/Dialog.h"
#include "printlib/BreloCommander.h"

class QComboBox;
class QLabel;
class QTabBar;
class QWidget;

namespace travik {

// Where the card move page records its moves while macro recording runs.
class IMacroRecorder {
public:
    virtual ~IMacroRecorder() = default;
    // `eject`: recorded by "Card Eject" (else by "Card Move").
    virtual void AddMoveItem(std::uint8_t fromModule, std::uint32_t fromPosition, std::uint8_t toModule,
                             std::uint32_t toPosition, bool eject) = 0;
    // Shows or hides the recorder (placed left of `mainWindow`) and refreshes it.
    virtual void Show(bool show, const QRect& mainWindow) = 0;
};

// One recorded move.
struct MacroMove {
    std::uint8_t fromModule = 0xFF;
    std::uint32_t fromPosition = 0;
    std::uint8_t toModule = 0xFF;
    std::uint32_t toPosition = 0;
    bool eject = false;
    bool operator==(const MacroMove&) const = default;
};

// The recorder used until a recording window is installed: it keeps the
// items and shows nothing.
class MacroMoveList : public IMacroRecorder {
public:
    void AddMoveItem(std::uint8_t fromModule, std::uint32_t fromPosition, std::uint8_t toModule,
                     std::uint32_t toPosition, bool eject) override {
        items.push_back({fromModule, fromPosition, toModule, toPosition, eject});
    }
    void Show(bool, const QRect&) override {}
    std::vector<MacroMove> items;
};

// The batch iteration's settings.
struct IterationState {
    class CTravikDlg* owner = nullptr;
    std::int32_t total = 0;
    bool insert = false;
    bool eject = false;
    bool prompt = false;
};

// True when a ShowExpert value switches the expert pages on.
bool IsExpertValue(const std::u16string& value);
// Reads [CONFIG] ShowExpert from a settings file.
bool ReadExpertFlag(const std::string& iniPath);
// The settings file of the running program: <folder><name>.ini.
std::string SettingsFilePath();
// The window title: "<caption> v<version text>".
QString TitleWithVersion(const QString& caption, const QString& fileVersion, const QString& specialBuild);

class CTravikDlg : public brelo::Dialog {
public:
    struct Options {
        std::string libraryPath;  // empty: BreloCommP.so in the program folder
        bool showExpert = false;
        std::int32_t baseProductId;  // first id of the tested line's block
        Options();
    };
    explicit CTravikDlg(Options options = Options(), QWidget* parent = nullptr);
    ~CTravikDlg() override;

    // Services to the pages.
    CBreloCommander& Commander() { return m_Printer; }
    bool IsConnected() const { return m_Printer.IsLoaded() && m_Printer.IsOpened(); }
    const BreloPModuleList& ConnectedModules() const { return m_ModuleList; }
    const std::vector<CSubDlgBase*>& Pages() const { return m_Pages; }
    CSubDlgBase* FindPage(int pageId) const;
    CSubDlgBase* GetSelectedPage() const;
    void AppendTestLog(const QString& text);
    std::uint16_t GetPreemptionId();
    static void SelectComboItem(QComboBox* combo, std::uint32_t value);
    static QString GetModuleLetterName(std::uint8_t module);
    void ShowMacroRecorder(bool show);
    IMacroRecorder* MacroRecorder() { return m_pMacroRecorder.get(); }
    void SetMacroRecorder(std::unique_ptr<IMacroRecorder> recorder) { m_pMacroRecorder = std::move(recorder); }
    std::atomic<int> m_nMacroRecording{0};

    // Commands of the dialog.
    void OnBnClickedDeviceList();
    void OnBnClickedConnect();
    void OnBnClickedPreemption();
    void OnBnClickedReleasePreemption();
    void OnBnClickedCheckManualMode();
    void OnBnClickedManualMode();
    void ToggleExpertPages();
    void ShowPage(int tabIndex);
    QTabBar* Tabs() const { return m_pTabs; }

    // Device state display.
    void StartStatusThread();
    void StopStatusThread();
    bool StatusThreadRunning() const { return m_StatusThread.Running(); }
    // One polling round; false (and the dialog told) when a read failed.
    bool PollDeviceState();
    void ShowDeviceState();
    StateEntries Entries() const;
    QImage StatusImage() const;  // what the area shows now (null when cleared)
    const StripLayout& Strip() const { return m_Strip; }
    QRect StatusArea() const { return DeviceStateArea(m_rcDeviceStatus); }

    // Batch iteration.
    void UpdateBatchControls();
    void OnBnClickedBatch();
    void StartIteration();
    void StopIteration();
    void OnBnClickedIterFinished();
    void OnBnClickedRetryIfError();
    bool IterationRunning() const { return m_IterThread.Running(); }
    bool IterationExists() const { return m_IterThread.Exists(); }

    // The dialog's end: stops the threads, destroys the pages, releases the
    // preemption, closes the device and unbinds the library.
    void OnDestroy();

protected:
    bool OnInitDialog() override;
    // Closing while a macro plays asks the playback to stop and closes
    // once its loop has ended.
    void OnCancel() override;
    bool OnCommand(int id, int code) override;
    brelo::LRESULT WindowProc(brelo::UINT msg, brelo::WPARAM wParam, brelo::LPARAM lParam) override;

private:
    friend class TravikKeyFilter;
    void CreatePages();
    void DestroyPages();
    void LayoutModulePictures();
    void DistributeDeviceInfo();
    void SetTitleWithVersion();
    void RunIterationTest(IterationState state, const std::atomic<bool>& stop);
    void ClearStatusArea();
    QComboBox* Combo(int id) const;
    // Runs `fn` on the dialog's thread (directly when already there).
    template <class F>
    auto OnGui(F fn) -> decltype(fn()) {
        using R = decltype(fn());
        brelo::HWND hwnd = GetSafeHwnd();
        if (hwnd == nullptr || brelo::IsWindowOnCurrentThread(hwnd)) return fn();
        if constexpr (std::is_void_v<R>) {
            brelo::CallOnWindowThread(hwnd, [&] {
                fn();
                return brelo::LRESULT(0);
            });
        } else {
            R result{};
            brelo::CallOnWindowThread(hwnd, [&] {
                result = fn();
                return brelo::LRESULT(0);
            });
            return result;
        }
    }

    Options m_Options;
    CBreloCommander m_Printer{BreloCommPProfile::ServiceTraced};
    QRect m_rcDeviceStatus;
    BreloPModuleList m_ModuleList{};
    mutable std::mutex m_EntriesMutex;
    StateEntries m_Entries{};
    WorkerThread m_StatusThread;
    WorkerThread m_IterThread;
    QString m_strDeviceName;
    StripLayout m_Strip;
    std::array<QImage, 8> m_Pictures;
    std::vector<CSubDlgBase*> m_Pages;
    IterationState m_Iteration;
    std::unique_ptr<IMacroRecorder> m_pMacroRecorder = std::make_unique<MacroMoveList>();
    QTabBar* m_pTabs = nullptr;
    QWidget* m_pTabFrame = nullptr;
    QWidget* m_pStrip = nullptr;
    QLabel* m_pStatusView = nullptr;
    std::mutex m_ImageMutex;
    QImage m_PendingImage;
    // Device pixels to a unit of the status area, read on the GUI thread.
    std::atomic<qreal> m_StatusPixelRatio{1.0};
    QImage m_ShownImage;
    bool m_bDestroyed = false;
    QObject* m_pKeyFilter = nullptr;
};

}  // namespace travik

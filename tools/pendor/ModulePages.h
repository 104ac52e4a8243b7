// The module pages: a page opens its module's link when it is attached (or
// works on its container's shared link) and hands its last echo header to
// the status window. Setup pages read, write, default, save and load the
// configuration words the module keeps in its backup memory and open the
// firmware download; test pages drive the module and show what it reports.
#pragma once
#include <QFont>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "SubDlgBase.h"

class QComboBox;
class QLabel;
class QPaintEvent;
class QPainter;

namespace pendor {

// The rectangle `r` with the insets taken off each side, kept inside `r`
// and never turned inside out: insets made for a larger box shrink in
// proportion and leave a quarter of it (the test pages' pictures).
QRect InsetWithin(const QRect& r, int left, int top, int right, int bottom);

// Widens a drop-down list whose entries are wider than its field, to the
// right, so each one shows whole (the entry is drawn a pixel in from each
// side of the field); a list wide enough keeps its size.
void WidenToEntries(QComboBox* list);

class CTestButton;

class CModulePage : public CSubDlgBase {
public:
    // `openFailFormat` is the page's message for a link that cannot be
    // opened, with the module index and the result ("%X", "%08X").
    CModulePage(brelo::DialogTemplate t, QWidget* parent, const char16_t* openFailFormat);

    int Attach(const ModuleEntry& entry, ModulePortSlot* sharedSlot) override;
    void GetLastEcho(std::uint8_t header[12]) override;
    // The container hides the page: forget the last echo, close the link.
    virtual void Detach();

    // How much smaller the page is laid out than in its own font: 1, or
    // less where the window was given a smaller font to fit the screen.
    // What the page draws in pixels (pictures, bit lists, their fonts)
    // shrinks by it as well, so it keeps its place in its boxes.
    double PixelScale() const;
    // The control's rectangle in the pixels the page's pictures are drawn
    // in: a painter scaled by PixelScale() draws it at the control.
    QRect PictureRect(int id) const;
    // The schematics of the module pictures are measured in the pixels of
    // the page at 96 dpi in its 8-point dialog font (dialog base units 6 by
    // 13); this font is lower, so drawn in the page's own pixels they come
    // out squashed. A painter scaled by SchematicScale() draws those pixels
    // onto the page as laid out, and SchematicRect gives a control's
    // rectangle in them.
    QSizeF SchematicScale() const;
    QRect SchematicRect(int id) const;

protected:
    // "*** Error (%08X (=%d)) ***" with the warning icon.
    void ShowResultError(std::int32_t code);
    const char16_t* m_openFailFormat;
};

// Decimal text as the pages read it: leading blanks, a sign and digits;
// anything else gives 0 (as "%d" scanning leaves its variable).
std::int32_t ParseDecimal(const QString& text);
// The serial-number or title text of four backup words as the reply
// carries them: each group of four characters reversed.
QString DecodeGroupText(const std::vector<std::uint32_t>& words, int received);
// A proposed file name: the text without control characters and without
// characters from 0x80 to 0xFF, followed by `tag` unless it is empty.
QString ProposedFileName(const QString& text, const QString& tag);
// The range check of an item field: 0 none, else the upper bound.
// Clamps with the message "Range is 0 ~ <max>"; true when it clamped.
bool ClampRangeField(brelo::Dialog& page, int id, std::int32_t max);

// One configuration item of a setup page.
struct SetupItem {
    int address;
    int id;
    const char16_t* label;
    std::int32_t rangeMax;   // 0: no range check
    bool editable;
    bool written;            // by "Set Config"
    const char16_t* defaultKey;  // nullptr: none
    bool loaded;             // taken from a loaded file
};

struct SetupPageSpec {
    int templateId;
    int moduleType;
    const char16_t* openFail;
    const char16_t* buttonSection;   // nullptr: every button enabled
    const char16_t* defaultSection;
    const char16_t* fileTag;
    int idGet, idSet, idDefault, idSave, idLoad, idFirm, idFirmHoppers;
    int idVersion, idSerial;
    std::vector<SetupItem> items;    // in file order
    bool serialFromFile;             // the multi-input hopper takes the file's serial number
    bool stackerEcho;                // the output hopper's "Echo" and "Status"
};

class CSetupPage : public CModulePage {
public:
    CSetupPage(brelo::DialogTemplate t, QWidget* parent, const char16_t* openFailFormat);

    // What the container runs when it attaches the page on the setup tab.
    virtual void ReadAtAttach() = 0;
    // The shared "Firmware Download" button: closes the page's link, runs
    // the download dialog on a link of its own and attaches again.
    void OnFirmwareDownload();

    QString VersionText() const;
    QString SerialText() const;
    std::int32_t LastResult() const { return m_nLastResult; }

protected:
    virtual int VersionId() const = 0;
    virtual int SerialId() const = 0;
    virtual int ModuleTypeOfFile() const { return m_Module.nType; }
    // The version into its field; false (and the error shown) on failure.
    bool ReadVersion();
    // Backup words 0-3 into the serial number field.
    bool ReadSerial();
    bool ReadWord(int address, std::int32_t& value);
    bool WriteWord(int address, std::int32_t value);
    // The save dialog proposing the serial number (with `tag` unless the
    // no-tag flag is set); the chosen path or empty.
    QString AskSavePath(const QString& tag);
    QString AskLoadPath();
    bool ButtonFlag(const char16_t* section, const char16_t* key) const;

    std::int32_t m_nLastResult = 0;
    bool m_bNoTag = false;
    bool m_bProgramChange = false;
};

// The input hopper, multi-input hopper, flipper and output hopper pages.
class CItemSetupPage : public CSetupPage {
public:
    CItemSetupPage(const SetupPageSpec& desc, QWidget* parent);

    int Attach(const ModuleEntry& entry, ModulePortSlot* sharedSlot) override;
    void ReadAtAttach() override;
    void OnGetConfig();
    void OnSetConfig();
    void OnSetDefault();
    void OnSaveToFile();
    void OnLoadFromFile();
    bool ReadInfo();
    bool WriteInfo();
    bool SaveConfigFile(const QString& path);
    void LoadConfigFile(const QString& path);
    // The output hopper's "Echo" and "Status".
    void OnEcho();
    void OnStatus();
    // The multi-input hopper's two firmware buttons.
    void OnFirmwareMultiHopper();
    void OnFirmwareHoppers();

    const SetupPageSpec& Desc() const { return m_spec; }
    // Grows the page's group boxes to its width (as wide as its left margin
    // leaves on the right), so a page made wider for a module's other pages
    // is used whole; the controls inside keep their places.
    void FitGroupsToWidth();
    // The container whose attach reopens the shared link (multi-input hopper).
    void SetContainer(CSubDlgBase* container) { m_pContainer = container; }

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, int code) override;
    int VersionId() const override { return m_spec.idVersion; }
    int SerialId() const override { return m_spec.idSerial; }
    brelo::LRESULT WindowProc(brelo::UINT msg, brelo::WPARAM wParam, brelo::LPARAM lParam) override;

    const SetupPageSpec& m_spec;
    CSubDlgBase* m_pContainer = nullptr;
};

class CDlgDispenser : public CItemSetupPage {
public:
    explicit CDlgDispenser(QWidget* parent);
};
class CDlgFlipper : public CItemSetupPage {
public:
    explicit CDlgFlipper(QWidget* parent);
};
class CDlgStacker : public CItemSetupPage {
public:
    explicit CDlgStacker(QWidget* parent);
};
// Works on its container's link.
class CDlgMulti_Dispenser : public CItemSetupPage {
public:
    explicit CDlgMulti_Dispenser(QWidget* parent);
};

// Laminator setup page.
class CDlgLaminator : public CSetupPage {
public:
    explicit CDlgLaminator(QWidget* parent);
    void ReadAtAttach() override;
    // The film index from the laminator information's film character.
    void ReadFilmType();
    void ReadLaminInfo() { ReadFilmType(); }
    void OnGetConfig();
    void OnSetConfig();
    void OnSetDefault();
    void OnSaveToFile();
    void OnLoadFromFile();
    bool SaveConfigFile(const QString& path);
    void LoadConfigFile(const QString& path);
    void ShowTorqueProfile();
    void FillVendorList();
    void FillCountryList();
    void SelectVendor(int code);

    std::uint8_t FilmIndex() const { return m_nFilmIndex; }
    const QString& LaminInfoText() const { return m_strLaminInfo; }
    // The film section of block f.
    static const char16_t* FilmSection(int block);

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, int code) override;
    int VersionId() const override;
    int SerialId() const override;
    int VendorCode() const;

    std::uint8_t m_nFilmIndex = 0;
    QString m_strLcd;
    QString m_strLaminInfo;
};

// Paints a test page's schematics over its group boxes (in page
// coordinates), letting clicks through to what lies beneath.
class CPageCanvas : public QWidget {
public:
    explicit CPageCanvas(std::function<void(QPainter&)> paint);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    std::function<void(QPainter&)> paint_;
};

class CTestPage : public CModulePage {
public:
    using CModulePage::CModulePage;

    // Stops the real-time echo and status timers and clears their check boxes.
    virtual void StopRealTime();
    // The multi-input hopper's test page restarts the real-time functions
    // whose boxes are set when its tab is shown again.
    virtual void ResumeRealTime() {}

    bool IndicatorLit(int id) const;

protected:
    // The fonts and the hidden name labels of the 64 status bits (from
    // `statusSection` of the settings) and the 7 echo bits; `translucent`
    // labels let the pictures beneath show through.
    void BuildBitLabels(const char16_t* statusSection, bool translucent);
    // Shows the names of the echo bits set in `flags` down the echo box.
    void LayoutEchoLabels(int idEchoBox, std::uint8_t flags);
    // Shows the names of the status bits n (1-64) for which shown(n, its bit
    // of m_nLastStatus) holds, in a column below the status box.
    void LayoutStatusLabels(int idStatusBox, const std::function<bool(int n, bool set)>& shown);
    // The box text of a failed request.
    static QString RequestErrorText(std::int32_t code);
    // `px` pixels of the page's own size (PixelScale).
    int Scaled(int px) const;
    // The height of a bit name's row.
    int LabelRow() const;

    int m_idRealTimeEcho = 0;
    int m_idRealTimeStatus = 0;
    unsigned m_timerEcho = 0, m_timerStatus = 0;
    QString m_echoNames[7];
    QString m_statusNames[64];
    std::vector<QLabel*> m_echoLabels, m_statusLabels;
    QFont m_labelFont, m_highlightFont, m_normalFont;
    std::uint64_t m_nLastStatus = 0;
    QWidget* m_canvas = nullptr;
};

// Status words of a status reply: payload bytes 0-3 (and 0-7) big-endian,
// missing bytes counting 0.
std::uint32_t StatusWordOf(const std::uint8_t* payload, int length);
std::uint64_t LastStatusOf(const std::uint8_t* payload, int length);
// The hex text of a status payload: the first L-2 bytes, a blank before
// bytes 4, 8, 9 and 10.
QString StatusHexText(const std::uint8_t* payload, int length);

// The indicator table of a hopper test page.
struct Indicator {
    int bit;
    int id;
    const char16_t* caption;
};

struct HopperTestSpec {
    int templateId;
    int moduleType;
    const char16_t* openFail;
    const char16_t* statusSection;
    const char16_t* buttonSection;
    const char16_t* cardKey;
    int idCard, idEcho, idRealEcho, idStatus, idRealStatus, idEchoBox, idStatusBox;
    std::vector<Indicator> indicators;
    bool autoCardOut;
    // The auto card-out boxes (iteration, count, pause) and the pause's
    // starting text.
    int idIter = 733, idCount = 734, idPause = 735;
    const char16_t* pauseDefault = u"30";
    bool pictures = true;
    unsigned statusPeriodMs = 1000;
};

// The input and output hopper test pages.
class CHopperTestPage : public CTestPage {
public:
    CHopperTestPage(const HopperTestSpec& desc, QWidget* parent);
    CHopperTestPage(const HopperTestSpec& desc, brelo::DialogTemplate t, QWidget* parent);
    ~CHopperTestPage() override;

    int Attach(const ModuleEntry& entry, ModulePortSlot* sharedSlot) override;
    void Detach() override;
    void OnEcho();
    void OnGetStatus();
    void OnRealTimeEcho();
    void OnRealTimeStatus();
    void OnCardCommand();
    // The automatic card-out test: starts it, or stops the running one.
    void OnBnClickedAutoCardOut();
    bool AutoCardOutRunning() const { return m_bRunning; }

    // What the display shows.
    bool LabelShown(int n) const;
    bool EchoLabelShown(int n) const;
    bool DrawFlag(int i) const { return m_draw[i]; }
    std::uint64_t LastStatus() const { return m_nLastStatus; }
    const QString& StatusName(int n) const { return m_statusNames[n - 1]; }

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, int code) override;
    brelo::LRESULT WindowProc(brelo::UINT msg, brelo::WPARAM wParam, brelo::LPARAM lParam) override;
    void Paint(QPainter& p);
    void LayoutStatusBits();
    // Stops the worker and waits for it (also when the link closes).
    void StopAutoCardOut(bool join);
    void AutoCardOutThread();

    const HopperTestSpec& m_spec;
    bool m_draw[7] = {};

    // The automatic card-out block.
    std::thread m_worker;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_abort{false};   // the link closes: end at once
    bool m_bRunning = false;
    std::int32_t m_nCount = 1;
    std::int32_t m_nPauseMs = 0;
    std::atomic<std::int32_t> m_workerResult{0};
    std::atomic<bool> m_workerDone{false};
};

class CDlgDispenser_Test : public CHopperTestPage {
public:
    explicit CDlgDispenser_Test(QWidget* parent);
};
class CDlgStacker_Test : public CHopperTestPage {
public:
    explicit CDlgStacker_Test(QWidget* parent);
};
// What a test page whose tests run on worker threads shows and where.
struct WorkerTestSpec {
    const char16_t* statusSection;
    const char16_t* buttonSection;
    const Indicator* indicators;
    int indicatorCount;
    int idEcho, idRealEcho, idEchoBox, idStatus, idRealStatus, idStatusBox;
    int idJogLeft, idJogRight, idCanvas;
    int statusMinimum;  // the payload "Status" needs; reports need 10
    std::vector<int> testControls;
};

// The flipper's and the laminator's test pages: each test on a worker
// thread, real time suspended meanwhile, status reports of monitored
// commands shown, the conveyor jogged while a button is held.
class CWorkerTestPage : public CTestPage {
public:
    CWorkerTestPage(const WorkerTestSpec& desc, brelo::DialogTemplate t, QWidget* parent, const char16_t* openFail);
    ~CWorkerTestPage() override;

    void Detach() override;
    void OnBnClickedEcho();
    void OnBnClickedGetStatus();
    void OnBnClickedRealTimeEcho();
    void OnBnClickedRealTimeStatus();

    bool WorkerRunning() const { return m_worker.joinable() && !m_workerDone; }
    // Waits (serving this thread's messages) until the worker has ended.
    void JoinWorker();
    int Direction() const { return m_nDirection; }
    bool LabelShown(int n) const;
    bool DrawFlag(int i) const { return m_draw[i]; }
    bool JogRunning(int side) const { return side ? m_bJogRight : m_bJogLeft; }

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, int code) override;
    brelo::LRESULT WindowProc(brelo::UINT msg, brelo::WPARAM wParam, brelo::LPARAM lParam) override;
    // Whether status label n shows (its bit `set`).
    virtual bool ShowLabel(int /*n*/, bool set) const { return set; }
    virtual bool IndicatorOn(const Indicator& ind, std::uint32_t word) const { return (word >> ind.bit) & 1u; }
    virtual void SetDrawFlags(std::uint32_t word) = 0;
    virtual void Paint(QPainter& p) = 0;
    virtual void EnableTestControls(bool on);
    void ShowStatus(const CPacket& status, int minimumPayload);
    void SuspendRealTime();
    void ResumeRealTimeAfterTest();
    // Runs a test on a worker thread: controls off, the commands, the
    // failure box, real time and controls back (on this thread), then `after`.
    void StartWorker(std::function<void()> commands, std::function<void()> after = {});
    // The card in and card out tests, in the page's conveyor direction.
    void StartCardIn();
    void StartCardOut();
    void Ui(std::function<void()> fn);
    void Jog(int side, bool down);
    std::uint8_t CardInParameter() const { return m_nDirection == 1 ? 1 : 0; }
    std::uint8_t CardOutParameter() const { return m_nDirection == 1 ? 0 : 1; }
    // "Failed. (%08X)" and its kin, from any thread.
    static void Fail(const char16_t* format, std::int32_t code);

    const WorkerTestSpec& m_ws;
    bool m_draw[10] = {};
    bool m_bJogLeft = false, m_bJogRight = false;
    int m_nDirection = 0;
    std::atomic<bool> m_bStatusLive{false}, m_bEchoLive{false};
    std::thread m_worker;
    std::atomic<bool> m_workerDone{true};
};

// The flipper test page: card in, out, pass, station moves and the smart
// card tests.
class CDlgFlipper_Test : public CWorkerTestPage {
public:
    explicit CDlgFlipper_Test(QWidget* parent);
    ~CDlgFlipper_Test() override;

    int Attach(const ModuleEntry& entry, ModulePortSlot* sharedSlot) override;

    void OnBnClickedCardIn();
    void OnBnClickedCardOut();
    void OnBnClickedFunctionTest();
    void OnBnClickedCardPass();
    void OnBnClickedMovePosition();
    void OnBnClickedPosition(int which);  // 0-2
    void OnBnClickedMoveBasePosition();
    void OnBnClickedContactTest();
    void OnBnClickedContactlessTest();
    void OnPassChoice();

    // The pre-test check; true when the test may start.
    bool CheckCardBeforeTest(bool cardNeeded, bool smartCard);
    bool IsTransportEmpty();
    void OfferCardRemoval();
    // Reader access of the smart-card tests: the first reader whose name
    // holds one of `patterns`, the card's ATR within 2 s, connect and
    // disconnect; the first PC/SC error or 0.
    static long ReaderAccess(const std::vector<std::string>& patterns, std::string& atrText);
    bool StationPresent() const { return m_bStation; }

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, int code) override;
    bool ShowLabel(int n, bool set) const override;
    bool IndicatorOn(const Indicator& ind, std::uint32_t word) const override;
    void SetDrawFlags(std::uint32_t word) override;
    void Paint(QPainter& p) override;
    void EnableTestControls(bool on) override;
    void DetectICStation();
    void EnableCardControls(bool on);
    void ContactCardTest();
    void ContactlessCardTest();

    bool m_bStation = false;
    int m_nPassChoice = 0;
    std::uint8_t m_nPassMode = 0;
};

// The laminator test page: card in, out, laminating, the automatic run and
// the actuator switches.
class CDlgLaminator_Test : public CWorkerTestPage {
public:
    explicit CDlgLaminator_Test(QWidget* parent);

    void OnBnClickedCardIn();
    void OnBnClickedCardOut();
    void OnBnClickedLaminating();
    void OnBnClickedAutoLaminating();
    void OnBnClickedPan();
    void OnBnClickedHeadUp();
    void OnBnClickedHeadDown();
    void OnBnClickedRibbonWinder();
    bool CheckCardForLaminating();
    bool WinderOn() const { return m_bWinder; }

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, int code) override;
    bool ShowLabel(int n, bool set) const override { return n != 56 && set; }
    void SetDrawFlags(std::uint32_t word) override;
    void Paint(QPainter& p) override;

    std::uint8_t m_nLaminateMode = 0;
    bool m_bWinder = false;
};
// The multi-input hopper's test page: the controller's echo, status and
// card-out test on the container's link, the six hoppers' status and the
// encoding-position commands.
class CDlgMulti_Dispenser_Test : public CHopperTestPage {
public:
    explicit CDlgMulti_Dispenser_Test(QWidget* parent);

    void OnBnClickedHopperStatus(int hopper);
    void OnBnClickedRealTimeHopper(int hopper);
    void OnBnClickedGetCard();
    void OnBnClickedEjectCard();
    // Tab changes: all eight timers stop (the boxes keep their ticks); the
    // "Test" tab starts again those whose boxes are ticked.
    void StopRealTime() override;
    void ResumeRealTime() override;
    bool TimerRunning(int which) const;  // 0 echo, 1 status, 2-7 hoppers 1-6
    QStringList HopperList(int hopper) const;

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, int code) override;
    brelo::LRESULT WindowProc(brelo::UINT msg, brelo::WPARAM wParam, brelo::LPARAM lParam) override;

    QString m_hopperNames[64];
    unsigned m_timerHopper[6] = {};
    QWidget* m_hopperLists[6] = {};
};
// The multi-input hopper's diagnosis page: every 200 ms the controller's
// and the connected hoppers' status, drawn as bit lists and lamp diagrams.
class CDlgMulti_Dispenser_Diag : public CModulePage {
public:
    explicit CDlgMulti_Dispenser_Diag(QWidget* parent);
    ~CDlgMulti_Dispenser_Diag() override;

    void Detach() override;
    void StartRefresh();
    void StopRefresh();
    static unsigned TimerId();
    void Refresh();
    void LayoutFor(int hoppers);
    void OnDispense();
    void OnMoveShifter();
    // Joins an ended Dispense worker and gives the button back.
    void DispenseEnded();

    bool DispenseRunning() const { return m_dispense.joinable(); }
    int LaidOutCount() const { return m_nLaidOut; }
    std::uint32_t Word(int entry, int b) const { return m_words[entry][b]; }
    QRect PanelArea(int entry) const;
    // The set bits' texts of the controller (filtered for `hoppers`) and of a hopper.
    static QStringList ControllerLines(std::uint32_t a, std::uint32_t b, int hoppers);
    static QStringList HopperLines(std::uint32_t a, std::uint32_t b);
    static int ColumnWidthFor(int clientWidth, int hoppers);
    static std::uint8_t DispenseParameter(int hopperChoice, bool noDispense, bool noEject);

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, int code) override;
    brelo::LRESULT WindowProc(brelo::UINT msg, brelo::WPARAM wParam, brelo::LPARAM lParam) override;
    void PaintPanels(QPainter& screen, const QRect& dirty);
    // PanelArea in the pixels the panels are drawn in (PictureRect).
    QRect DrawnPanelArea(int entry) const;
    void DrawController(QPainter& p, const QRect& area);
    void DrawHopper(QPainter& p, const QRect& area, int entry);

    std::uint32_t m_words[7][2] = {};
    int m_nLaidOut = 1;
    bool m_bLaidOut = false;
    unsigned m_nTimer = 0;
    QWidget* m_pCanvas = nullptr;
    std::thread m_dispense;
    std::atomic<bool> m_dispenseDone{false};
};

// Page size in dialog units (the container's display area) of most pages.
// The flipper's test page and the multi-input hopper's diagnosis page need
// more; the main window grows to the largest page of the modules it shows.
inline constexpr int kPageCx = 480;
inline constexpr int kPageCy = 262;
inline constexpr int kFlipperTestCx = 663, kFlipperTestCy = 372;
inline constexpr int kMultiDiagCx = 688, kMultiDiagCy = 334;

}  // namespace pendor

// The setup pages of the input hopper, multi-input hopper, flipper and
// output hopper: one design, an item table per page.
#include <QGroupBox>
#include <QLineEdit>
#include <algorithm>
#include <cstring>

#include "DlgFirmDown.h"
#include "ModulePages.h"
#include "PendorDlg.h"
#include "PendorIds.h"
#include "PendorIni.h"
#include "QlmDataFile.h"
#include "framework/DialogServices.h"
#include "platform/Clock.h"
#include "platform/CodePage.h"
#include "platform/Format.h"
#include "platform/MessageBox.h"

namespace pendor {

using namespace brelo;

namespace {

constexpr std::int32_t kMax1000 = 1000;
constexpr std::int32_t kMaxCount = 999999999;

// Items at addresses 4-8 (and 10) of a page; `ids` are the fields' ids in
// that order.
std::vector<SetupItem> HopperItems(const int ids[5], const char16_t* l4, const char16_t* l5, bool attributeEditable) {
    return {
        {4, ids[0], l4, kMax1000, true, true, u"VALUE02", true},
        {5, ids[1], l5, kMax1000, true, true, u"VALUE03", true},
        {6, ids[2], u"User Work Count :", kMaxCount, true, true, u"VALUE04", true},
        {7, ids[3], u"Maker Work Count :", kMaxCount, false, false, nullptr, false},
        {8, ids[4], u"Device Attribute :", 0, attributeEditable, false, nullptr, attributeEditable},
    };
}

const SetupPageSpec& DispenserSpec() {
    static const int ids[5] = {293, 307, 319, 283, 277};
    static const SetupPageSpec s{IDD_DLG_DISPENSER, 1, u"[Dispenser %X] Open Failed... (code:%08X)",
                                 u"DISPENSER_BUTTON", u"DISPENSER", u"_QLMT_DP",
                                 113, 138, 133, 128, 118, 144, 0, 324, 311,
                                 HopperItems(ids, u"Hook Motor Torque :", u"Out Motor Torque :", false), false, false};
    return s;
}

const SetupPageSpec& MultiSpec() {
    static const int ids[5] = {294, 308, 320, 284, 278};
    static const SetupPageSpec s{IDD_DLG_MULTI_DISPENSER, 2, u"[Multi Dispenser %X] Open Failed... (code:%08X)",
                                 nullptr, u"MULTI DISPENSER", u"_QLMT_DP",
                                 114, 139, 134, 129, 119, 145, 146, 325, 312,
                                 HopperItems(ids, u"Card Out Speed :", u"Shift Speed :", true), true, false};
    return s;
}

const SetupPageSpec& FlipperSpec() {
    static const SetupPageSpec s = [] {
        static const int ids[5] = {295, 309, 321, 285, 279};
        SetupPageSpec f{IDD_DLG_FLIPPER, 6, u"[Flipper %X] Open Failed... (code:%08X)",
                        u"FLIPPER_BUTTON", u"FLIPPER", u"_QLMT_FL",
                        115, 140, 135, 130, 120, 147, 0, 326, 313,
                        HopperItems(ids, u"User Cartridge Out Count:", u"Maker Cartridge Out Count :", false), false,
                        false};
        f.items[4].label = u"Device Attribute : ";
        f.items.push_back({10, 280, u"Scan Start Position : ", 0, true, true, u"VALUE8", true});
        return f;
    }();
    return s;
}

const SetupPageSpec& StackerSpec() {
    static const int ids[5] = {292, 306, 318, 282, 276};
    static const SetupPageSpec s{IDD_DLG_STACKER, 7, u"[Stacker %X] Open Failed... (code:%08X)",
                                 u"STACKER_BUTTON", u"STACKER", u"_QLMT_ST",
                                 112, 137, 132, 127, 117, 143, 0, 323, 310,
                                 HopperItems(ids, u"Hook Motor Torque :", u"Out Motor Torque :", false), false, true};
    return s;
}

enum : int { IDC_STACKER_ECHO = 154, IDC_STACKER_STATUS = 166, IDC_STACKER_STATUS_TEXT = 316 };

DialogTemplate SetupTemplate(const SetupPageSpec& s) {
    DialogTemplate t;
    t.id = s.templateId;
    t.cx = kPageCx;
    t.cy = kPageCy;
    t.style = DLG_CHILD;
    auto& c = t.controls;
    const bool multi = s.idFirmHoppers != 0;
    struct B {
        int id;
        const char16_t* text;
    };
    std::vector<B> buttons = {{s.idGet, u"Get Config"},     {s.idSet, u"Set Config"},
                              {s.idDefault, u"Set Default"}, {s.idSave, u"Save to file"},
                              {s.idLoad, u"Load from file"}};
    if (multi) {
        buttons.push_back({s.idFirm, u"Firmware(Multi Hopper)"});
        buttons.push_back({s.idFirmHoppers, u"Firmware(Hoppers)"});
    } else {
        buttons.push_back({s.idFirm, u"Firmware Download"});
    }
    // The multi-input hopper's row of seven buttons uses its wider page.
    const int bw = multi ? 84 : 70;
    if (multi) t.cx = 8 + 7 * (bw + 3) + 5;
    for (std::size_t i = 0; i < buttons.size(); ++i)
        c.push_back({Ctl::Button, buttons[i].id, buttons[i].text, 8 + static_cast<int>(i) * (bw + 3), 8, bw, 15});
    c.push_back({Ctl::GroupBox, IDC_STATIC, u"Information", 8, 30, 464, 46});
    c.push_back({Ctl::Static, IDC_STATIC, u"Version : ", 20, 44, 120, 8});
    c.push_back({Ctl::Edit, s.idVersion, u"", 150, 42, 120, 13, CTL_READONLY});
    c.push_back({Ctl::Static, IDC_STATIC, u"Serial No. :", 20, 59, 120, 8});
    c.push_back({Ctl::Edit, s.idSerial, u"", 150, 57, 120, 13});
    const int rows = static_cast<int>(s.items.size());
    c.push_back({Ctl::GroupBox, IDC_STATIC, u"Configuration", 8, 82, 464, 18 + rows * 17});
    for (int i = 0; i < rows; ++i) {
        const SetupItem& it = s.items[static_cast<std::size_t>(i)];
        c.push_back({Ctl::Static, IDC_STATIC, it.label, 20, 98 + i * 17, 126, 8});
        c.push_back({Ctl::Edit, it.id, u"", 150, 96 + i * 17, 120, 13, CTL_NUMBER});
    }
    if (s.stackerEcho) {
        const int y = 106 + rows * 17;
        c.push_back({Ctl::Button, IDC_STACKER_ECHO, u"Echo", 8, y, 60, 15});
        c.push_back({Ctl::Button, IDC_STACKER_STATUS, u"Status", 71, y, 60, 15});
        c.push_back({Ctl::Edit, IDC_STACKER_STATUS_TEXT, u"", 136, y + 1, 200, 13, CTL_READONLY});
    }
    return t;
}

}  // namespace

// ---- CSetupPage -----------------------------------------------------------

CSetupPage::CSetupPage(DialogTemplate t, QWidget* parent, const char16_t* openFailFormat)
    : CModulePage(std::move(t), parent, openFailFormat) {}

QString CSetupPage::VersionText() const { return GetDlgItemText(VersionId()); }
QString CSetupPage::SerialText() const { return GetDlgItemText(SerialId()); }

bool CSetupPage::ReadVersion() {
    char text[12] = {};
    m_nLastResult = m_Qelm.GetVersion(text);
    if (m_nLastResult != QLM_OK) {
        ShowResultError(m_nLastResult);
        return false;
    }
    SetDlgItemText(VersionId(), QString::fromStdU16String(AnsiToU16(std::string_view(text, strnlen(text, 12)))));
    return true;
}

bool CSetupPage::ReadSerial() {
    std::vector<std::uint32_t> words;
    int received = 0;
    m_nLastResult = m_Qelm.ReadBackupMemory(0, 4, words, received);
    if (m_nLastResult != QLM_OK) {
        ShowResultError(m_nLastResult);
        return false;
    }
    SetDlgItemText(SerialId(), DecodeGroupText(words, received));
    return true;
}

bool CSetupPage::ReadWord(int address, std::int32_t& value) {
    std::vector<std::uint32_t> words;
    int received = 0;
    m_nLastResult = m_Qelm.ReadBackupMemory(static_cast<std::uint16_t>(address), 1, words, received);
    if (m_nLastResult != QLM_OK) {
        ShowResultError(m_nLastResult);
        return false;
    }
    value = received > 0 && !words.empty() ? static_cast<std::int32_t>(words[0]) : 0;
    return true;
}

bool CSetupPage::WriteWord(int address, std::int32_t value) {
    const std::uint32_t word = static_cast<std::uint32_t>(value);
    m_nLastResult = m_Qelm.WriteBackupMemory(static_cast<std::uint16_t>(address), 1, &word);
    if (m_nLastResult != QLM_OK) {
        ShowResultError(m_nLastResult);
        return false;
    }
    return true;
}

QString CSetupPage::AskSavePath(const QString& tag) {
    FileDialogRequest req;
    req.kind = FileDialogKind::Save;
    req.initialPath = ProposedFileName(SerialText(), m_bNoTag ? QString() : tag);
    req.defaultExt = QStringLiteral("dat");
    req.filter = QStringLiteral("Data File (*.dat)|*.dat||");
    req.flags = OFN_PATHMUSTEXIST;
    const FileDialogResult r = ShowFileDialog(req);
    return r.ok ? WithDefaultExtension(r.path(), req.defaultExt) : QString();
}

QString CSetupPage::AskLoadPath() {
    FileDialogRequest req;
    req.kind = FileDialogKind::Open;
    req.filter = QStringLiteral("Data File (*.dat)|*.dat||");
    req.flags = OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
    const FileDialogResult r = ShowFileDialog(req);
    return r.ok ? r.path() : QString();
}

bool CSetupPage::ButtonFlag(const char16_t* section, const char16_t* key) const {
    return !section || PendorButtonEnabled(section, key);
}

void CSetupPage::OnFirmwareDownload() {
    m_Qelm.ClearLastEcho();
    m_Qelm.Close();
    Sleep(50);
    {
        CDlgFirmDown dlg(widget());
        if (!dlg.Attach(m_Module, nullptr)) return;
        dlg.DoModal();
    }
    Sleep(50);
    if (!Attach(m_Module, nullptr)) Attach(m_Module, nullptr);
}

// ---- the four item pages ----------------------------------------------------

CItemSetupPage::CItemSetupPage(const SetupPageSpec& desc, QWidget* parent)
    : CSetupPage(SetupTemplate(desc), parent, desc.openFail), m_spec(desc) {}

CDlgDispenser::CDlgDispenser(QWidget* parent) : CItemSetupPage(DispenserSpec(), parent) {}
CDlgMulti_Dispenser::CDlgMulti_Dispenser(QWidget* parent) : CItemSetupPage(MultiSpec(), parent) {}
CDlgFlipper::CDlgFlipper(QWidget* parent) : CItemSetupPage(FlipperSpec(), parent) {}
CDlgStacker::CDlgStacker(QWidget* parent) : CItemSetupPage(StackerSpec(), parent) {}

bool CItemSetupPage::OnInitDialog() {
    if (auto* serial = Item<QLineEdit>(m_spec.idSerial)) serial->setMaxLength(16);
    EnableDlgItem(m_spec.idSerial, false);
    for (const SetupItem& it : m_spec.items)
        if (!it.editable) EnableDlgItem(it.id, false);
    const char16_t* sec = m_spec.buttonSection;
    EnableDlgItem(m_spec.idGet, ButtonFlag(sec, u"GETCONFIG"));
    EnableDlgItem(m_spec.idSet, ButtonFlag(sec, u"SETCONFIG"));
    EnableDlgItem(m_spec.idDefault, ButtonFlag(sec, u"SETDEFAULT"));
    EnableDlgItem(m_spec.idSave, ButtonFlag(sec, u"SAVETOFILE"));
    EnableDlgItem(m_spec.idLoad, ButtonFlag(sec, u"LOADFROMFILE"));
    EnableDlgItem(m_spec.idFirm, ButtonFlag(sec, u"FIRMWAREDOWNLOAD"));
    return true;
}

void CItemSetupPage::FitGroupsToWidth() {
    QWidget* page = widget();
    if (!page) return;
    for (QGroupBox* g : page->findChildren<QGroupBox*>(Qt::FindDirectChildrenOnly)) {
        const int w = std::max(g->width(), page->width() - 2 * g->x());
        g->resize(w, g->height());
    }
}

int CItemSetupPage::Attach(const ModuleEntry& entry, ModulePortSlot* sharedSlot) {
    if (!CModulePage::Attach(entry, sharedSlot)) return 0;
    if (m_spec.moduleType == 6) {
        // The attribute and scan position may be set only while the module
        // allows it: status bit 21 set and bit 8 clear.
        CPacket status;
        bool allow = false;
        if (m_Qelm.GetStatus(status) == QLM_OK) {
            const std::uint32_t w = StatusWordOf(status.Payload(), status.PayloadLength());
            allow = (w & (1u << 21)) && !(w & (1u << 8));
        }
        EnableDlgItem(279, allow);
        EnableDlgItem(280, allow);
    }
    return 1;
}

void CItemSetupPage::ReadAtAttach() {
    ReadVersion();
    ReadInfo();
}

bool CItemSetupPage::ReadInfo() {
    if (!ReadSerial()) return false;
    for (const SetupItem& it : m_spec.items) {
        std::int32_t v = 0;
        if (!ReadWord(it.address, v)) return false;
        SetDlgItemText(it.id, QString::number(v));
    }
    return true;
}

bool CItemSetupPage::WriteInfo() {
    for (const SetupItem& it : m_spec.items) {
        if (!it.written) continue;
        if (!WriteWord(it.address, ParseDecimal(GetDlgItemText(it.id)))) return false;
    }
    MessageBox(u"*** Set Config Success ***", u"", MB_OK | MB_ICONWARNING, widget());
    return true;
}

void CItemSetupPage::OnGetConfig() {
    ReadVersion();
    ReadInfo();
}

void CItemSetupPage::OnSetConfig() {
    m_bNoTag = true;
    OnSaveToFile();
    m_bNoTag = false;
    WriteInfo();
}

void CItemSetupPage::OnSetDefault() {
    if (MessageBox(u"Set to default value. \n\ncurrent config setting can be changed.\n\nContinue?", u"",
                   MB_YESNO | MB_ICONWARNING, widget()) != IDYES)
        return;
    for (const SetupItem& it : m_spec.items)
        if (it.defaultKey)
            SetDlgItemText(it.id, QString::fromStdU16String(PendorIniString(m_spec.defaultSection, it.defaultKey, u"0")));
    WriteInfo();
}

void CItemSetupPage::OnSaveToFile() {
    const QString path = AskSavePath(QString::fromStdU16String(m_spec.fileTag));
    if (!path.isEmpty()) SaveConfigFile(path);
}

bool CItemSetupPage::SaveConfigFile(const QString& path) {
    QlmDatFile f;
    f.moduleType = m_spec.moduleType;
    f.formatVersion = QlmDatFormatVersion(f.moduleType);
    f.versionText = VersionText().toStdU16String();
    f.serialText = SerialText().toStdU16String();
    for (const SetupItem& it : m_spec.items) f.words.push_back(ParseDecimal(GetDlgItemText(it.id)));
    return WriteQlmDatFile(path.toStdString(), f, widget());
}

void CItemSetupPage::OnLoadFromFile() {
    const QString path = AskLoadPath();
    if (!path.isEmpty()) LoadConfigFile(path);
}

void CItemSetupPage::LoadConfigFile(const QString& path) {
    QlmDatFile f;
    const QlmDatReadResult r = ReadQlmDatFile(path.toStdString(), m_spec.moduleType, f, widget());
    if (r.status == QlmDatRead::Ignored) return;
    if (m_spec.serialFromFile && r.serialRead) SetDlgItemText(m_spec.idSerial, QString::fromStdU16String(f.serialText));
    for (std::size_t i = 0; i < m_spec.items.size() && static_cast<int>(i) < r.wordsRead; ++i)
        if (m_spec.items[i].loaded) SetDlgItemText(m_spec.items[i].id, QString::number(f.words[i]));
}

void CItemSetupPage::OnEcho() {
    CPacket echo;
    if (m_Qelm.GetEcho(echo) != QLM_OK) return;
    if (HWND main = MainWindow()) brelo::SendMessage(main, WM_APP + 1, reinterpret_cast<WPARAM>(echo.Frame()), 0);
}

void CItemSetupPage::OnStatus() {
    CPacket status;
    const std::int32_t code = m_Qelm.GetStatus(status);
    if (code != QLM_OK) {
        SetDlgItemText(IDC_STACKER_STATUS_TEXT,
                       QString::fromStdU16String(
                           Format(u"*** Error (%08X (=%d)) ***", static_cast<std::uint32_t>(code), code)));
        return;
    }
    // Two little-endian words and bytes 8 and 9; missing bytes count 0.
    std::uint8_t b[10] = {};
    std::memcpy(b, status.Payload(), static_cast<std::size_t>(std::min(10, std::max(0, status.PayloadLength()))));
    auto le = [&](int o) {
        return static_cast<std::uint32_t>(b[o]) | (static_cast<std::uint32_t>(b[o + 1]) << 8) |
               (static_cast<std::uint32_t>(b[o + 2]) << 16) | (static_cast<std::uint32_t>(b[o + 3]) << 24);
    };
    SetDlgItemText(IDC_STACKER_STATUS_TEXT, QString::asprintf("%08X %08X %02X %02X", le(0), le(4), b[8], b[9]));
}

void CItemSetupPage::OnFirmwareMultiHopper() {
    CDlgFirmDown dlg(widget());
    if (!dlg.Attach(m_Module, m_pSharedSlot)) return;
    dlg.DoModal();
}

void CItemSetupPage::OnFirmwareHoppers() {
    m_Qelm.ClearLastEcho();
    m_Qelm.Close();
    Sleep(50);
    {
        CDlgFirmDown dlg(widget());
        dlg.m_nHopperFirmware = 1;
        if (!dlg.Attach(m_Module, nullptr)) return;
        dlg.DoModal();
    }
    Sleep(50);
    if (m_pContainer && !m_pContainer->Attach(m_Module, nullptr)) m_pContainer->Attach(m_Module, nullptr);
}

bool CItemSetupPage::OnCommand(int id, int code) {
    if (code == EN_CHANGE) {
        for (const SetupItem& it : m_spec.items)
            if (it.id == id && it.rangeMax > 0) {
                ClampRangeField(*this, id, it.rangeMax);
                return true;
            }
        return false;
    }
    if (code != BN_CLICKED) return false;
    if (id == m_spec.idGet) OnGetConfig();
    else if (id == m_spec.idSet) OnSetConfig();
    else if (id == m_spec.idDefault) OnSetDefault();
    else if (id == m_spec.idSave) OnSaveToFile();
    else if (id == m_spec.idLoad) OnLoadFromFile();
    else if (id == m_spec.idFirm && m_spec.idFirmHoppers) OnFirmwareMultiHopper();
    else if (id == m_spec.idFirm) OnFirmwareDownload();
    else if (id == m_spec.idFirmHoppers && id) OnFirmwareHoppers();
    else if (m_spec.stackerEcho && id == IDC_STACKER_ECHO) OnEcho();
    else if (m_spec.stackerEcho && id == IDC_STACKER_STATUS) OnStatus();
    else return false;
    return true;
}

LRESULT CItemSetupPage::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_CLOSE) {
        // Closes the page's link (the container's shared link on the
        // multi-input hopper page).
        m_Qelm.ClearLastEcho();
        m_Qelm.Close();
    }
    return CSetupPage::WindowProc(msg, wParam, lParam);
}

}  // namespace pendor

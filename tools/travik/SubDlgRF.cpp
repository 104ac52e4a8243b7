// The "RF" page: the contactless reader's position, field, identifier, key
// and one block read or written, step by step.
#include "SubDlgRF.h"

#include <QComboBox>
#include <QLineEdit>
#include <QWidget>

#include "TravikDlg.h"
#include "TravikIds.h"
#include "platform/CodePage.h"
#include "platform/FormatQt.h"
#include "platform/TextQt.h"

namespace travik {

using namespace brelo;

namespace {

constexpr std::int32_t kRfPosition = 3, kRestorePosition = 4;
constexpr std::int32_t kAnswerSize = 300;

DialogTemplate RfTemplate() {
    DialogTemplate t;
    t.id = IDD_PAGE_RF;
    t.cx = 473;
    t.cy = 241;
    t.controls = {
        {Ctl::Static, IDC_STATIC, u"Curr. Card Module :", 7, 9, 68, 10},
        {Ctl::DropDownList, IDC_RF_MODULE, u"", 77, 7, 86, 100},
        {Ctl::Static, IDC_STATIC, u"Reader :", 175, 9, 30, 10},
        {Ctl::DropDownList, IDC_RF_READER, u"", 207, 7, 180, 100},
        {Ctl::Button, IDC_RF_MOVE, u"Move to RF Position", 7, 28, 100, 16},
        {Ctl::Button, IDC_RF_RESTORE, u"Restore Position", 113, 28, 100, 16},
        {Ctl::Static, IDC_STATIC, u"(debug) dist. :", 225, 31, 54, 10},
        {Ctl::Edit, IDC_RF_DISTANCE, u"70", 281, 29, 30, 13},
        {Ctl::Button, IDC_RF_POWER_ON, u"Power ON", 7, 50, 100, 16},
        {Ctl::Button, IDC_RF_POWER_OFF, u"Power OFF", 113, 50, 100, 16},
        {Ctl::Static, IDC_STATIC, u"ATR :", 7, 73, 24, 10},
        {Ctl::Edit, IDC_RF_ATR, u"", 33, 71, 433, 13, CTL_READONLY},
        {Ctl::Button, IDC_RF_GET_UID, u"Get UID", 7, 90, 60, 16},
        {Ctl::Static, IDC_STATIC, u"UID :", 73, 93, 22, 10},
        {Ctl::Edit, IDC_RF_UID, u"", 97, 91, 200, 13, CTL_READONLY},
        {Ctl::GroupBox, IDC_STATIC, u"Mifare", 7, 112, 459, 100},
        {Ctl::Button, IDC_RF_AUTH, u"Auth.", 14, 126, 60, 16},
        {Ctl::Static, IDC_STATIC, u"Key :", 80, 129, 20, 10},
        {Ctl::Edit, IDC_RF_KEY, u"FF FF FF FF FF FF", 102, 127, 110, 13},
        {Ctl::Static, IDC_STATIC, u"Side :", 222, 129, 22, 10},
        {Ctl::DropDownList, IDC_RF_SIDE, u"", 246, 127, 60, 100},
        {Ctl::Static, IDC_STATIC, u"Block :", 314, 129, 26, 10},
        {Ctl::Edit, IDC_RF_BLOCK, u"4", 342, 127, 30, 13},
        {Ctl::Button, IDC_RF_WRITE, u"Write Block", 14, 150, 60, 16},
        {Ctl::Static, IDC_STATIC, u"Data :", 80, 153, 22, 10},
        {Ctl::Edit, IDC_RF_WRITE_DATA, u"", 104, 151, 200, 13},
        {Ctl::Button, IDC_RF_READ, u"Read Block", 14, 174, 60, 16},
        {Ctl::Static, IDC_STATIC, u"Data :", 80, 177, 22, 10},
        {Ctl::Edit, IDC_RF_READ_DATA, u"", 104, 175, 200, 13},
    };
    return t;
}


void SelectData(QComboBox* c, std::uint32_t data) {
    const int i = c->findData(QVariant::fromValue(data));
    if (i >= 0) c->setCurrentIndex(i);
}

}  // namespace

CSubDlgRF::CSubDlgRF(CTravikDlg* owner) : CSubDlgBase(RfTemplate(), owner, IDD_PAGE_RF, QStringLiteral("RF")) {}

CSubDlgRF::~CSubDlgRF() { DestroyHandle(); }

bool CSubDlgRF::OnInitDialog() {
    CSubDlgBase::OnInitDialog();
    m_pModuleCombo = Combo(IDC_RF_MODULE);
    Combo(IDC_RF_SIDE)->addItem(QStringLiteral("A Side"), QVariant::fromValue(1u));
    Combo(IDC_RF_SIDE)->addItem(QStringLiteral("B Side"), QVariant::fromValue(2u));
    Combo(IDC_RF_SIDE)->setCurrentIndex(0);
    for (int id : {IDC_RF_WRITE_DATA, IDC_RF_READ_DATA}) Item<QLineEdit>(id)->setMaxLength(16);
    return true;
}

void CSubDlgRF::OnDeviceOpened(const QString& deviceName) { FillReaders(Combo(IDC_RF_READER), deviceName, true); }

void CSubDlgRF::OnDeviceClosing() { Combo(IDC_RF_READER)->clear(); }

void CSubDlgRF::SetDeviceInfo(const BreloPModuleList& list) {
    CSubDlgBase::SetDeviceInfo(list);
    QComboBox* modules = m_pModuleCombo;
    modules->clear();
    for (int i = 0; i < std::clamp(m_ModuleList.count, 0, 32); ++i) {
        const std::uint8_t m = static_cast<std::uint8_t>(m_ModuleList.modules[i] & 0xFF);
        if ((m & 0xF0) == 0x40) modules->addItem(QFormat(QStringLiteral("Printer [%02X]"), m), QVariant::fromValue(std::uint32_t{m}));
        else if ((m & 0xF0) == 0x60) modules->addItem(QFormat(QStringLiteral("Flipper [%02X]"), m), QVariant::fromValue(std::uint32_t{m}));
    }
    if (modules->count() > 0) modules->setCurrentIndex(0);
    for (int id : {IDC_RF_POWER_ON, IDC_RF_POWER_OFF, IDC_RF_ATR}) EnableDlgItem(id, modules->count() > 0);
}

bool CSubDlgRF::OnCommand(int id, int code) {
    if (code == CBN_SELCHANGE) {
        if (id == IDC_RF_MODULE) OnModuleChanged();
        else if (id == IDC_RF_READER) OnReaderChanged();
        return id == IDC_RF_MODULE || id == IDC_RF_READER;
    }
    if (code != BN_CLICKED) return false;
    switch (id) {
        case IDC_RF_MOVE: OnMoveToRf(); return true;
        case IDC_RF_RESTORE: OnRestore(); return true;
        case IDC_RF_POWER_ON: OnPowerOn(); return true;
        case IDC_RF_POWER_OFF: OnPowerOff(); return true;
        case IDC_RF_GET_UID: OnGetUid(); return true;
        case IDC_RF_AUTH: OnAuth(); return true;
        case IDC_RF_WRITE: OnWriteBlock(); return true;
        case IDC_RF_READ: OnReadBlock(); return true;
        default: return false;
    }
}

void CSubDlgRF::OnModuleChanged() {
    if (m_bSelecting) return;
    m_bSelecting = 1;
    const std::uint8_t kind = GetSelectedModule() & 0xF0;
    if (kind == 0x40) SelectData(Combo(IDC_RF_READER), 1);
    else if (kind == 0x60) SelectData(Combo(IDC_RF_READER), 2);
    m_bSelecting = 0;
}

void CSubDlgRF::OnReaderChanged() {
    if (m_bSelecting) return;
    m_bSelecting = 1;
    const std::uint32_t reader = SelectedData(Combo(IDC_RF_READER), 0);
    const std::uint32_t kind = reader == 1 ? 0x40 : reader == 2 ? 0x60 : 0;
    QComboBox* modules = m_pModuleCombo;
    for (int i = 0; kind != 0 && i < modules->count(); ++i) {
        if ((modules->itemData(i).toUInt() & 0xF0) == kind) {
            modules->setCurrentIndex(i);
            break;
        }
    }
    m_bSelecting = 0;
}

void CSubDlgRF::Failed(std::int32_t r) {
    AppendLog(MB_ICONWARNING, QFormat(QStringLiteral("Failed - error : 0x%08X"), r));
}

void CSubDlgRF::OnMoveToRf() {
    const std::uint8_t module = GetSelectedModule();
    std::int32_t r;
    if ((module & 0xF0) == 0x40) {
        r = Printer().CardMoveSensor(module, std::int32_t{3}, std::int32_t{0}, std::int32_t{0});
    } else if ((module & 0xF0) == 0x60) {
        if (!CheckPreemption()) return;
        r = Printer().CardMovePosition(module, kRfPosition);
    } else {
        return;
    }
    m_nLastResult = r;
    if (r != 0) Failed(r);
}

void CSubDlgRF::OnRestore() {
    if (!CheckPreemption()) return;
    const std::int32_t r = Printer().CardMovePosition(GetSelectedModule(), kRestorePosition);
    m_nLastResult = r;
    if (r != 0) Failed(r);
}

void CSubDlgRF::OnPowerOn() {
    const std::uint8_t module = GetSelectedModule();
    SetDlgItemText(IDC_RF_ATR, QString());
    widget()->repaint();
    m_pOwner->AppendTestLog(QFormat(QStringLiteral("> RF_POWER_ON (mod:%02X) ... "), module));
    std::int32_t length = 32;
    std::uint8_t atr[32] = {};
    const std::int32_t r = Printer().RFPowerOn2(module, &length, atr);
    m_nLastResult = r;
    m_pOwner->AppendTestLog(r == 0 ? QStringLiteral("OK\n") : QFormat(QStringLiteral("Failed (0x%08X)\n"), r));
    if (r != 0) {
        ShowBox(QFormat(QStringLiteral("Failed - error : 0x%08X"), r), MB_ICONWARNING);
        return;
    }
    const QString text = HexText(atr, std::clamp(length, 0, 32));
    SetDlgItemText(IDC_RF_ATR, text);
    m_pOwner->AppendTestLog(QFormat(QStringLiteral("      ATR : [ %s ]\n"), text));
}

void CSubDlgRF::OnPowerOff() {
    const std::uint8_t module = GetSelectedModule();
    m_pOwner->AppendTestLog(QFormat(QStringLiteral("> RF_POWER_OFF (mod:%02X) ... "), module));
    const std::int32_t r = Printer().RFPowerOff2(module);
    m_nLastResult = r;
    m_pOwner->AppendTestLog(r == 0 ? QStringLiteral("OK\n") : QFormat(QStringLiteral("Failed (0x%08X)\n"), r));
    if (r != 0) ShowBox(QFormat(QStringLiteral("Failed - error : 0x%08X"), r), MB_ICONWARNING);
}

std::int32_t CSubDlgRF::Exchange(const QString& title, const Frame& frame, std::uint8_t* answer,
                                 std::int32_t& length, bool failureBox, bool showAnswer) {
    m_pOwner->AppendTestLog(title);
    std::uint8_t buffer[300] = {};
    std::copy(frame.begin(), frame.end(), buffer);
    length = kAnswerSize;
    const std::int32_t r = Printer().RFTransmit2(GetSelectedModule(), static_cast<std::int32_t>(frame.size()), buffer,
                                                 &length, answer);
    m_nLastResult = r;
    length = std::clamp(length, 0, kAnswerSize);
    if (r != 0) {
        m_pOwner->AppendTestLog(QFormat(QStringLiteral("Failed (0x%08X)\n"), r));
        if (failureBox) ShowBox(QFormat(QStringLiteral("Failed... code=%08X"), r), MB_ICONWARNING);
        return r;
    }
    m_pOwner->AppendTestLog(QStringLiteral("OK\n"));
    if (showAnswer) m_pOwner->AppendTestLog(QFormat(QStringLiteral("      <<< [ %s ]\n"), HexText(answer, length)));
    return r;
}

void CSubDlgRF::OnGetUid() {
    SetDlgItemText(IDC_RF_UID, QString());
    std::uint8_t answer[kAnswerSize] = {};
    std::int32_t length = 0;
    if (Exchange(QStringLiteral("> RF_GET_UID ... "), RfUidFrame(), answer, length, false, false) != 0) return;
    const Frame uid = RfDecodeUid(answer, length);
    const QString text = HexText(uid.data(), static_cast<std::int32_t>(uid.size()));
    SetDlgItemText(IDC_RF_UID, text);
    m_pOwner->AppendTestLog(QFormat(QStringLiteral("      UID : [ %s ]\n"), text));
}

void CSubDlgRF::OnAuth() {
    std::uint8_t answer[kAnswerSize] = {};
    std::int32_t length = 0;
    Exchange(QStringLiteral("> RF_AUTH ... "), RfAuthFrame(RfKeyOf(GetDlgItemText(IDC_RF_KEY))), answer, length, false,
             true);
}

bool CSubDlgRF::ReadBlockAddress(std::int32_t& block) {
    const QString text = GetDlgItemText(IDC_RF_BLOCK);
    if (text.isEmpty()) {
        ShowBox(QStringLiteral("Please, input 'Block' address."), MB_OK);
        return false;
    }
    block = brelo::LeadingInt(text);
    return true;
}

void CSubDlgRF::OnWriteBlock() {
    const std::uint32_t side = SelectedData(Combo(IDC_RF_SIDE), 0);
    std::int32_t block = 0;
    if (!ReadBlockAddress(block)) return;
    const std::string bytes = U16ToAnsi(GetDlgItemText(IDC_RF_WRITE_DATA).left(16).toStdU16String());
    std::array<std::uint8_t, 16> data{};
    std::copy_n(bytes.begin(), std::min<std::size_t>(bytes.size(), 16), data.begin());
    std::uint8_t answer[kAnswerSize] = {};
    std::int32_t length = 0;
    Exchange(QFormat(QStringLiteral("> RF_WRITE_BLOCK block=%d side=%d ... "), block, side),
             RfWriteFrame(side, block, data), answer, length, true, true);
}

void CSubDlgRF::OnReadBlock() {
    const std::uint32_t side = SelectedData(Combo(IDC_RF_SIDE), 0);
    std::int32_t block = 0;
    if (!ReadBlockAddress(block)) return;
    std::uint8_t answer[kAnswerSize] = {};
    std::int32_t length = 0;
    if (Exchange(QFormat(QStringLiteral("> RF_READ_BLOCK block=%d side=%d ... "), block, side),
                 RfReadFrame(side, block), answer, length, true, true) != 0)
        return;
    if (const auto data = RfDecodeBlock(answer, length)) {
        // The block's text ends at its first zero byte.
        const auto end = std::find(data->begin(), data->end(), std::uint8_t{0});
        SetDlgItemText(IDC_RF_READ_DATA, QString::fromStdU16String(AnsiToU16(std::string(data->begin(), end))));
    }
}

}  // namespace travik

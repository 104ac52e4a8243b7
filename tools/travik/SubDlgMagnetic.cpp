// The "Magnetic" page: the encoder's tracks, coercivity and key set up, plain
// or encrypted read and write step by step, and Auto Write and Auto Read
// retrying until they succeed or give up.
#include "SubDlgMagnetic.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QWidget>

#include "TravikDlg.h"
#include "TravikIds.h"
#include "platform/Clock.h"
#include "platform/FormatQt.h"

namespace travik {

using namespace brelo;

const MagTrack kMagTracks[4] = {
    {0x01, 76, 1027, 1032, 1033, 1044, 1049, 1050, u"Track 1"},
    {0x02, 37, 1028, 1034, 1035, 1045, 1051, 1052, u"Track 2"},
    {0x04, 104, 1029, 1036, 1037, 1046, 1053, 1054, u"Track 3"},
    {0x08, 69, 1030, 1038, 1039, 1047, 1055, 1056, u"Track JIS"},
};

namespace {

constexpr int kReadBufferChars = 1025;
constexpr int kPlainKeyLimit = 16, kHexKeyLimit = 47;

DialogTemplate MagneticTemplate() {
    DialogTemplate t;
    t.id = IDD_PAGE_MAGNETIC;
    t.cx = 473;
    t.cy = 241;
    t.controls = {
        {Ctl::Static, IDC_STATIC, u"Curr. Card Module :", 7, 9, 68, 10},
        {Ctl::DropDownList, IDC_MAG_MODULE, u"", 77, 7, 76, 100},
        {Ctl::Static, IDC_STATIC, u"Mode :", 161, 9, 24, 10},
        {Ctl::DropDownList, IDC_MAG_MODE, u"", 187, 7, 56, 100},
        {Ctl::DropDownList, IDC_MAG_FORMAT, u"", 247, 7, 56, 100},
        {Ctl::Static, IDC_STATIC, u"Write :", 311, 9, 26, 10},
        {Ctl::DropDownList, IDC_MAG_ORDER, u"", 339, 7, 56, 100},
        {Ctl::Static, IDC_STATIC, u"Retry :", 7, 27, 26, 10},
        {Ctl::Edit, IDC_MAG_RETRY_COUNT, u"0", 35, 25, 26, 13, CTL_READONLY | CTL_NUMBER},
        {Ctl::Static, IDC_STATIC, u"/", 64, 27, 6, 10},
        {Ctl::Edit, IDC_MAG_RETRY_LIMIT, u"1", 72, 25, 26, 13, CTL_NUMBER},
        {Ctl::Button, IDC_MAG_MOVE, u"Move to Mag. Position", 107, 25, 90, 14},
        {Ctl::Button, IDC_MAG_SET_COERCIVITY, u"Set Coercivity", 203, 25, 62, 14},
        {Ctl::DropDownList, IDC_MAG_COERCIVITY, u"", 269, 25, 60, 100},
        {Ctl::Edit, IDC_MAG_USER_CURRENT, u"800", 333, 25, 36, 13, CTL_NUMBER | CTL_DISABLED},
        {Ctl::CheckBox, IDC_MAG_ENCRYPTED, u"Encrypted Read/Write", 7, 45, 88, 10},
        {Ctl::Edit, IDC_MAG_KEY, u"", 97, 43, 150, 13, CTL_DISABLED},
        {Ctl::CheckBox, IDC_MAG_HEX_KEY, u"Hex String Key", 251, 45, 64, 10, CTL_DISABLED},
        {Ctl::Static, IDC_MAG_KEY_PREVIEW, u"", 319, 45, 147, 10, CTL_HIDDEN},
        {Ctl::Button, IDC_MAG_AUTO_READ, u"Auto Read", 7, 62, 53, 14},
        {Ctl::Button, IDC_MAG_READ, u"Mag. Read", 63, 62, 53, 14},
        {Ctl::Button, IDC_MAG_FETCH, u"Fetch Data", 119, 62, 53, 14},
        {Ctl::Button, IDC_MAG_GET_DATA, u"Get Data", 175, 62, 53, 14},
        {Ctl::Button, IDC_MAG_AUTO_WRITE, u"Auto Write", 240, 62, 54, 14},
        {Ctl::Button, IDC_MAG_RANDOM_FILL, u"Random Fill", 297, 62, 54, 14},
        {Ctl::Button, IDC_MAG_SET_DATA, u"Set Data", 354, 62, 54, 14},
        {Ctl::Button, IDC_MAG_WRITE, u"Mag. Write", 411, 62, 55, 14},
    };
    static const char16_t* const kBoxNames[4] = {u"ISO Track 1", u"ISO Track 2", u"ISO Track 3", u"JIS"};
    for (int i = 0; i < 4; ++i) {
        const MagTrack& tr = kMagTracks[i];
        const int y = 84 + i * 38;
        t.controls.push_back({Ctl::CheckBox, tr.readBox, kBoxNames[i], 7, y, 80, 10});
        t.controls.push_back({Ctl::Edit, tr.readLength, u"", 192, y - 1, 36, 12, CTL_READONLY | CTL_NUMBER});
        t.controls.push_back({Ctl::Edit, tr.readData, u"", 7, y + 12, 221, 13, CTL_READONLY});
        t.controls.push_back({Ctl::CheckBox, tr.writeBox, kBoxNames[i], 240, y, 80, 10});
        t.controls.push_back({Ctl::Edit, tr.writeLength, u"", 430, y - 1, 36, 12, CTL_READONLY | CTL_NUMBER});
        t.controls.push_back({Ctl::Edit, tr.writeData, u"", 240, y + 12, 226, 13});
    }
    return t;
}

void AddItem(QComboBox* c, const QString& text, std::uint32_t data) { c->addItem(text, QVariant::fromValue(data)); }

// The 31 read and write controls and the coercivity controls, enabled
// exactly while the page has a module to work on.
std::vector<int> ModuleControls() {
    std::vector<int> ids = {IDC_MAG_SET_COERCIVITY, IDC_MAG_COERCIVITY, IDC_MAG_READ, IDC_MAG_FETCH,
                            IDC_MAG_GET_DATA, IDC_MAG_SET_DATA, IDC_MAG_WRITE, IDC_MAG_MODE, IDC_MAG_FORMAT};
    for (const MagTrack& t : kMagTracks)
        for (int id : {t.readBox, t.readData, t.readLength, t.writeBox, t.writeData, t.writeLength}) ids.push_back(id);
    return ids;
}

}  // namespace

CSubDlgMagnetic::CSubDlgMagnetic(CTravikDlg* owner)
    : CSubDlgBase(MagneticTemplate(), owner, IDD_PAGE_MAGNETIC, QStringLiteral("Magnetic")) {}

CSubDlgMagnetic::~CSubDlgMagnetic() { DestroyHandle(); }

bool CSubDlgMagnetic::OnInitDialog() {
    CSubDlgBase::OnInitDialog();
    m_pModuleCombo = Combo(IDC_MAG_MODULE);
    AddItem(Combo(IDC_MAG_MODE), QStringLiteral("Normal"), 0);
    AddItem(Combo(IDC_MAG_MODE), QStringLiteral("Bit Mode"), 0x80);
    AddItem(Combo(IDC_MAG_FORMAT), QStringLiteral("Normal"), 0);
    AddItem(Combo(IDC_MAG_FORMAT), QStringLiteral("Ballys"), 0x40);
    Combo(IDC_MAG_ORDER)->addItem(QStringLiteral("All"));
    Combo(IDC_MAG_ORDER)->addItem(QStringLiteral("Interlace"));
    AddItem(Combo(IDC_MAG_COERCIVITY), QStringLiteral("Low-Co"), 200);
    AddItem(Combo(IDC_MAG_COERCIVITY), QStringLiteral("High-Co"), 600);
    AddItem(Combo(IDC_MAG_COERCIVITY), QStringLiteral("Super-Co"), 800);
    AddItem(Combo(IDC_MAG_COERCIVITY), QStringLiteral("User"), 800);
    for (int id : {IDC_MAG_MODE, IDC_MAG_FORMAT, IDC_MAG_ORDER, IDC_MAG_COERCIVITY}) Combo(id)->setCurrentIndex(0);
    for (const MagTrack& t : kMagTracks) {
        const bool iso = t.bit != 0x08;
        CheckDlgButton(t.readBox, iso ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(t.writeBox, iso ? BST_CHECKED : BST_UNCHECKED);
        Item<QLineEdit>(t.writeData)->setMaxLength(t.limit);
        SetDlgItemText(t.readLength, QStringLiteral("0"));
        SetDlgItemText(t.writeLength, QStringLiteral("0"));
    }
    if (auto* key = Item<QLineEdit>(IDC_MAG_KEY)) {
        key->setMaxLength(kPlainKeyLimit);
        key->setAttribute(Qt::WA_InputMethodEnabled, false);
        // The encryption key is a secret: typed unseen, in both forms.
        key->setEchoMode(QLineEdit::Password);
    }
    WatchFocus(IDC_MAG_USER_CURRENT);
    WatchFocus(IDC_MAG_KEY);
    for (int id : ModuleControls()) EnableDlgItem(id, false);
    UpdateControls();
    return true;
}

void CSubDlgMagnetic::SetDeviceInfo(const BreloPModuleList& list) {
    CSubDlgBase::SetDeviceInfo(list);
    QComboBox* modules = m_pModuleCombo;
    modules->clear();
    for (int i = 0; i < std::clamp(m_ModuleList.count, 0, 32); ++i) {
        const std::uint8_t m = static_cast<std::uint8_t>(m_ModuleList.modules[i] & 0xFF);
        if ((m & 0xF0) == 0x40) {
            // A printer module with its own magnetic encoder.
            std::uint64_t status = 0;
            if (Printer().GetStatus(m, &status) == 0 && (status & 0x8000))
                AddItem(modules, QFormat(QStringLiteral("Int-Enc [%02X]"), m), m);
        } else if (m == 0x62) {
            AddItem(modules, QFormat(QStringLiteral("Laser [%02X]"), m), m);
        }
    }
    if (modules->count() > 0) modules->setCurrentIndex(0);
    for (int id : ModuleControls()) EnableDlgItem(id, modules->count() > 0);
}

void CSubDlgMagnetic::UpdateControls() {
    if (m_pModuleCombo == nullptr) return;
    // Without a printer every command of the page would only fail.
    const bool connected = Connected();
    for (int id : ModuleControls()) EnableDlgItem(id, connected && m_pModuleCombo->count() > 0);
    for (int id : {IDC_MAG_MOVE, IDC_MAG_AUTO_WRITE, IDC_MAG_AUTO_READ}) EnableDlgItem(id, connected);
    EnableDlgItem(IDC_MAG_USER_CURRENT, Combo(IDC_MAG_COERCIVITY)->currentIndex() == 3);
}

std::uint8_t CSubDlgMagnetic::ReadMask() const {
    std::uint8_t mask = 0;
    for (const MagTrack& t : kMagTracks)
        if (IsDlgButtonChecked(t.readBox) == BST_CHECKED) mask |= t.bit;
    return mask;
}

std::uint8_t CSubDlgMagnetic::WriteMask() const {
    std::uint8_t mask = 0;
    for (const MagTrack& t : kMagTracks)
        if (IsDlgButtonChecked(t.writeBox) == BST_CHECKED) mask |= t.bit;
    return mask;
}

KeyBlock CSubDlgMagnetic::Key() const {
    return KeyBlockOf(GetDlgItemText(IDC_MAG_KEY), IsDlgButtonChecked(IDC_MAG_HEX_KEY) == BST_CHECKED);
}

bool CSubDlgMagnetic::OnCommand(int id, int code) {
    if (code == EN_CHANGE) {
        for (const MagTrack& t : kMagTracks) {
            if (id == t.readData || id == t.writeData) {
                SetDlgItemText(id == t.readData ? t.readLength : t.writeLength,
                               QString::number(GetDlgItemText(id).size()));
                return true;
            }
        }
        if (id == IDC_MAG_KEY) {
            OnKeyChanged();
            return true;
        }
        return false;
    }
    if (code == EN_KILLFOCUS) {
        if (id == IDC_MAG_USER_CURRENT) OnUserCurrentLeft();
        else if (id == IDC_MAG_KEY) OnKeyLeft();
        return true;
    }
    if (id == IDC_MAG_COERCIVITY && code == CBN_SELCHANGE) {
        UpdateControls();
        if (Combo(IDC_MAG_COERCIVITY)->currentIndex() == 3) {
            if (auto* e = Item<QLineEdit>(IDC_MAG_USER_CURRENT)) {
                e->setEnabled(true);
                e->setFocus();
                e->selectAll();
            }
        }
        UpdateControls();
        return true;
    }
    if (code != BN_CLICKED) return false;
    switch (id) {
        case IDC_MAG_MOVE: OnMoveToMagPosition(); return true;
        case IDC_MAG_SET_COERCIVITY: OnSetCoercivity(); return true;
        case IDC_MAG_RANDOM_FILL: OnRandomFill(); return true;
        case IDC_MAG_SET_DATA: OnSetData(); return true;
        case IDC_MAG_WRITE: OnMagWrite(); return true;
        case IDC_MAG_READ: OnMagRead(); return true;
        case IDC_MAG_FETCH: OnFetchData(); return true;
        case IDC_MAG_GET_DATA: OnGetData(); return true;
        case IDC_MAG_AUTO_WRITE: OnAuto(true); return true;
        case IDC_MAG_AUTO_READ: OnAuto(false); return true;
        case IDC_MAG_ENCRYPTED: {
            const bool on = IsDlgButtonChecked(IDC_MAG_ENCRYPTED) == BST_CHECKED;
            EnableDlgItem(IDC_MAG_KEY, on);
            EnableDlgItem(IDC_MAG_HEX_KEY, on);
            return true;
        }
        case IDC_MAG_HEX_KEY: OnHexKeyClicked(); return true;
        default: break;
    }
    // JIS and the ISO tracks are never ticked together.
    OnTrackBox(id);
    return true;
}

void CSubDlgMagnetic::OnTrackBox(int id) {
    if (IsDlgButtonChecked(id) != BST_CHECKED) return;
    for (bool read : {true, false}) {
        const int jis = read ? kMagTracks[3].readBox : kMagTracks[3].writeBox;
        for (int i = 0; i < 3; ++i) {
            const int iso = read ? kMagTracks[i].readBox : kMagTracks[i].writeBox;
            if (id == iso) CheckDlgButton(jis, BST_UNCHECKED);
            if (id == jis) CheckDlgButton(iso, BST_UNCHECKED);
        }
    }
}

void CSubDlgMagnetic::OnMoveToMagPosition() {
    const std::int32_t r = Printer().CardMovePosition(Module(), std::int32_t{1});
    m_nLastResult = r;
    if (r != 0) AppendLog(kLogWarning, QFormat(QStringLiteral("Move Position : Failed - error : 0x%08X"), r));
}

void CSubDlgMagnetic::OnSetCoercivity() {
    std::int32_t value = static_cast<std::int32_t>(SelectedData(Combo(IDC_MAG_COERCIVITY), 0xFFFFFFFFu));
    if (value < kMinCurrent || value > kMaxCurrent) {
        if (m_bBatch) {
            const std::int32_t clamped = std::clamp(value, kMinCurrent, kMaxCurrent);
            m_pOwner->AppendTestLog(
                QFormat(QStringLiteral("  * user co-er (%d) is out of range. automatically modified (to %d)\r\n"),
                        value, clamped));
            value = clamped;
        } else {
            ShowBox(QFormat(QStringLiteral("Value is out of range (%d ~ %d)"), kMinCurrent, kMaxCurrent),
                    MB_ICONWARNING);
            return;
        }
    }
    const std::int32_t r = Printer().SetEncConfig(Module(), std::int32_t{0}, value);
    m_nLastResult = r;
    if (r != 0) AppendLog(kLogWarning, QFormat(QStringLiteral("Set Coercivity : Failed - error : 0x%08X"), r));
}

void CSubDlgMagnetic::OnUserCurrentLeft() {
    const int value = GetDlgItemInt(IDC_MAG_USER_CURRENT);
    if (value < kMinCurrent || value > kMaxCurrent) {
        AppendLog(kLogWarning,
                  QFormat(QStringLiteral("User Current is out of range. (%d ~ %d)"), kMinCurrent, kMaxCurrent));
        if (auto* e = Item<QLineEdit>(IDC_MAG_USER_CURRENT)) {
            e->setFocus();
            e->selectAll();
        }
        return;
    }
    QComboBox* c = Combo(IDC_MAG_COERCIVITY);
    c->setItemData(c->count() - 1, QVariant::fromValue(static_cast<std::uint32_t>(value)));
}

void CSubDlgMagnetic::OnRandomFill() {
    QRandomGenerator random(static_cast<quint32>(brelo::TickCount()));
    for (const MagTrack& t : kMagTracks) {
        if (IsDlgButtonChecked(t.writeBox) != BST_CHECKED) continue;
        QString digits;
        for (int i = 0; i < t.limit; ++i) digits += QChar(u'0' + random.bounded(10));
        SetDlgItemText(t.writeData, digits);
    }
    m_nLastResult = 0;
}

void CSubDlgMagnetic::OnSetData() {
    const bool encrypted = IsDlgButtonChecked(IDC_MAG_ENCRYPTED) == BST_CHECKED;
    const KeyBlock key = encrypted ? Key() : KeyBlock{};
    for (const MagTrack& t : kMagTracks) {
        if (IsDlgButtonChecked(t.writeBox) != BST_CHECKED) continue;
        const std::u16string text = GetDlgItemText(t.writeData).left(1024).toStdU16String();
        const std::int32_t length = static_cast<std::int32_t>(text.size());
        const std::int32_t r = encrypted ? Printer().SetCryptoEncBuffer(Module(), t.bit, length, text.c_str(), key.data())
                                         : Printer().SetEncBuffer(Module(), t.bit, length, text.c_str());
        m_nLastResult = r;
        if (r != 0) {
            AppendInfo(QFormat(QStringLiteral("Set Data : Failed to %s..."), t.name));
            return;
        }
    }
}

void CSubDlgMagnetic::OnMagWrite() {
    const std::uint8_t module = Module();
    const std::uint8_t mode = static_cast<std::uint8_t>(SelectedData(Combo(IDC_MAG_MODE), 0) |
                                                        SelectedData(Combo(IDC_MAG_FORMAT), 0));
    std::uint8_t mask = WriteMask(), second = 0;
    if (Combo(IDC_MAG_ORDER)->currentIndex() == 1 && mask != 0x08) {
        // Interlace: tracks 1 and 3 first, then track 2 alone.
        second = (mask & 0x02) ? 0x02 : 0;
        mask &= 0x05;
    }
    if (module == 0x62) {
        const std::int32_t r = Printer().CardMovePosition(module, std::int32_t{1});
        m_nLastResult = r;
        if (r != 0) return;
    }
    if (mask != 0) {
        const std::int32_t r = Printer().WriteEncoder(module, mask, mode);
        m_nLastResult = r;
        if (r != 0) {
            QStringList names;
            for (const MagTrack& t : kMagTracks)
                if (mask & t.bit) names << QString::fromStdU16String(t.name);
            AppendLog(kLogWarning,
                      QFormat(QStringLiteral("Mag. Write %s : Failed - error : 0x%08X"), names.join(u", "), r));
            return;
        }
    }
    if (second != 0) {
        const std::int32_t r = Printer().WriteEncoder(module, second, mode);
        m_nLastResult = r;
        if (r != 0) AppendLog(kLogWarning, QFormat(QStringLiteral("Mag. Write Track 2 : Failed - error : 0x%08X"), r));
    }
}

void CSubDlgMagnetic::OnMagRead() {
    const std::uint8_t module = Module();
    std::uint8_t mode = static_cast<std::uint8_t>(SelectedData(Combo(IDC_MAG_MODE), 0));
    std::int32_t r = 0;
    if (module == 0x62) {
        r = Printer().CardMovePosition(module, std::int32_t{6});
        mode |= 0x40;
    }
    if (r == 0) r = Printer().ReadEncoder(module, ReadMask(), mode);
    m_nLastResult = r;
    if (r != 0) AppendLog(kLogWarning, QFormat(QStringLiteral("Mag. Read : Failed - error : 0x%08X"), r));
}

void CSubDlgMagnetic::OnFetchData() {
    const std::int32_t r = Printer().FetchEncoder(Module(), ReadMask());
    m_nLastResult = r;
    if (r != 0) AppendLog(kLogWarning, QFormat(QStringLiteral("Fetch Data : Failed - error : 0x%08X"), r));
}

void CSubDlgMagnetic::OnGetData() {
    const bool encrypted = IsDlgButtonChecked(IDC_MAG_ENCRYPTED) == BST_CHECKED;
    const KeyBlock key = encrypted ? Key() : KeyBlock{};
    for (const MagTrack& t : kMagTracks) {
        if (IsDlgButtonChecked(t.readBox) != BST_CHECKED) continue;
        std::u16string buffer(kReadBufferChars, u'\0');
        std::int32_t length = kReadBufferChars;
        const std::int32_t r = encrypted ? Printer().GetCryptoEncBuffer(Module(), t.bit, &length, buffer.data(), key.data())
                                         : Printer().GetEncBuffer(Module(), t.bit, &length, buffer.data());
        m_nLastResult = r;
        if (r != 0) {
            AppendInfo(QFormat(QStringLiteral("Get Data : Failed from %s..."), t.name));
            return;
        }
        // The text up to its terminator; a missing one ends at the buffer's end.
        buffer[kReadBufferChars - 1] = 0;
        SetDlgItemText(t.readData, QString::fromStdU16String(std::u16string(buffer.c_str())));
    }
}

void CSubDlgMagnetic::OnAuto(bool write) {
    const int limit = GetDlgItemInt(IDC_MAG_RETRY_LIMIT);
    std::atomic<bool>& retried = write ? m_bWriteRetried : m_bReadRetried;
    const int steps[3] = {write ? IDC_MAG_RANDOM_FILL : IDC_MAG_READ, write ? IDC_MAG_SET_DATA : IDC_MAG_FETCH,
                          write ? IDC_MAG_WRITE : IDC_MAG_GET_DATA};
    m_strMessage.clear();
    retried = false;
    for (int k = 0; k <= limit; ++k) {
        m_nLastResult = 0;
        for (int id : steps)
            if (m_nLastResult == 0) SendMessage(WM_COMMAND, MakeWParam(static_cast<std::uint16_t>(id), BN_CLICKED));
        if (m_nLastResult == 0) break;
        if (k < limit) {
            retried = true;
            SetDlgItemText(IDC_MAG_RETRY_COUNT, QString::number(k + 1));
            widget()->repaint();
            brelo::Sleep(100);
        } else {
            AppendLog(0x80000030u, QFormat(QStringLiteral("[ERROR] 0x%08X\n"), m_nLastResult.load()) + m_strMessage);
        }
    }
    m_strMessage.clear();
    SetDlgItemText(IDC_MAG_RETRY_COUNT, QStringLiteral("0"));
    widget()->repaint();
}

// The preview of a hex key tells how many characters the key has, never
// which.
QString CSubDlgMagnetic::KeyPreview(const QString& chars) { return QString(chars.size(), QLatin1Char('*')); }

void CSubDlgMagnetic::OnHexKeyClicked() {
    auto* key = Item<QLineEdit>(IDC_MAG_KEY);
    const bool hex = IsDlgButtonChecked(IDC_MAG_HEX_KEY) == BST_CHECKED;
    ShowDlgItem(IDC_MAG_KEY_PREVIEW, hex);
    const QString text = key->text();
    if (hex) {
        SetDlgItemText(IDC_MAG_KEY_PREVIEW, KeyPreview(text));
        key->setMaxLength(kHexKeyLimit);
        key->setText(CharsToHexText(text));
    } else {
        key->setText(HexTextToChars(text));
        key->setMaxLength(kPlainKeyLimit);
    }
}

void CSubDlgMagnetic::OnKeyChanged() {
    if (IsDlgButtonChecked(IDC_MAG_HEX_KEY) == BST_CHECKED)
        SetDlgItemText(IDC_MAG_KEY_PREVIEW, KeyPreview(HexTextToChars(GetDlgItemText(IDC_MAG_KEY))));
}

void CSubDlgMagnetic::OnKeyLeft() {
    if (IsDlgButtonChecked(IDC_MAG_HEX_KEY) != BST_CHECKED) return;
    QString text = CharsToHexText(HexTextToChars(GetDlgItemText(IDC_MAG_KEY)));
    if (text.size() >= 48) text = text.left(kHexKeyLimit);
    SetDlgItemText(IDC_MAG_KEY, text);
}

}  // namespace travik

// The laser set-up dialog: reads the engraving unit's parameters through
// the printer library, shows and checks its resolution, power, speeds,
// field position and galvo correction, writes them back and saves the
// position and correction into the galvo controller's settings file.
#include "issuing/LaserConfDlg.h"

#include <QComboBox>
#include <QKeyEvent>
#include <algorithm>
#include <cmath>
#include <memory>

#include "database/CBreloDB.h"
#include "dataviews/DialogSupport.h"
#include "issuing/ErrorBox.h"
#include "platform/Paths.h"
#include "printlib/BreloCommander.h"
#include "core/Globals.h"
#include "core/MsgBoxes.h"
#include "database/MsgTexts.h"
#include "core/TraceLog.h"

using namespace brelo;

namespace {

enum : int {
    IDD_LASERCONF = 2141,
    IDC_SERIAL = 2089,
    IDC_VERSION = 2106,
    IDC_DPI = 1683,
    IDC_LEVEL = 1697,
    IDC_TEXT_POWER = 1744,
    IDC_TEXT_SPEED = 1745,
    IDC_LINE_POWER = 1791,
    IDC_LINE_SPEED = 1792,
    IDC_IMAGE_POWER = 1777,
    IDC_IMAGE_SECOND = 1778,
    IDC_IMAGE_SPEED = 1779,
    IDC_FIELD_SIZE = 1751,
    IDC_ANGLE = 1721,
    IDC_OFFSET_X = 1813,
    IDC_OFFSET_Y = 1814,
    IDC_NEGATE_X = 1651,
    IDC_SCALE_X = 1759,
    IDC_ELLIPSE_X = 1756,
    IDC_PARALLEL_X = 1757,
    IDC_TRAPEZOID_X = 1758,
    IDC_NEGATE_Y = 1652,
    IDC_SCALE_Y = 1763,
    IDC_ELLIPSE_Y = 1760,
    IDC_PARALLEL_Y = 1761,
    IDC_TRAPEZOID_Y = 1762,
    IDC_LOAD_DEFAULT = 1604,
    IDC_RELOAD = 1603,
    IDC_STORE = 1612,
    IDC_CLOSE = 1600,
};

constexpr std::uint8_t kLaserModule = 98;
constexpr std::int32_t kParamSerial = 0, kParamVersion = 99, kParamPosition = 100, kParamGalvo = 70,
                       kParamPower = 110, kDefaultOffset = 100;
constexpr std::uint32_t kInvalidParam = 0x80000004u;

// Galvo edits in block order [2..5] and [7..10]; negate boxes [1], [6].
constexpr int kGalvoEdits[8] = {IDC_SCALE_X, IDC_ELLIPSE_X, IDC_PARALLEL_X, IDC_TRAPEZOID_X,
                                IDC_SCALE_Y, IDC_ELLIPSE_Y, IDC_PARALLEL_Y, IDC_TRAPEZOID_Y};
constexpr int GalvoIndex(int edit) { return edit < 4 ? edit + 2 : edit + 3; }

const char16_t* kTag = u"CLaserConfDlg";

DialogTemplate LaserTemplate() {
    DialogTemplate t;
    t.id = IDD_LASERCONF;
    t.caption = u"Laser Setup";
    t.cx = 330;
    t.cy = 236;
    const std::uint32_t ro = CTL_READONLY;
    t.controls = {
        {Ctl::GroupBox, IDC_STATIC, u"Information", 7, 4, 316, 28},
        {Ctl::Static, IDC_STATIC, u"Serial Number", 14, 16, 50, 8},
        {Ctl::Edit, IDC_SERIAL, u"", 66, 14, 96, 12, ro},
        {Ctl::Static, IDC_STATIC, u"Setup Version", 176, 16, 50, 8},
        {Ctl::Edit, IDC_VERSION, u"", 228, 14, 40, 12, ro},

        {Ctl::GroupBox, IDC_STATIC, u"Power", 7, 36, 316, 84},
        {Ctl::Static, IDC_STATIC, u"DPI", 14, 50, 20, 8},
        {Ctl::DropDownList, IDC_DPI, u"", 38, 48, 50, 80},
        {Ctl::Static, IDC_STATIC, u"Power Level", 104, 50, 44, 8},
        {Ctl::DropDownList, IDC_LEVEL, u"", 150, 48, 40, 160},
        {Ctl::Static, IDC_STATIC, u"Power", 60, 64, 44, 8, CTL_CENTER},
        {Ctl::Static, IDC_STATIC, u"Second", 110, 64, 44, 8, CTL_CENTER},
        {Ctl::Static, IDC_STATIC, u"Speed", 160, 64, 44, 8, CTL_CENTER},
        {Ctl::Static, IDC_STATIC, u"Text", 14, 76, 40, 8},
        {Ctl::Edit, IDC_TEXT_POWER, u"", 60, 74, 44, 12, CTL_NUMBER},
        {Ctl::Edit, IDC_TEXT_SPEED, u"", 160, 74, 44, 12, CTL_NUMBER},
        {Ctl::Static, IDC_STATIC, u"Line", 14, 90, 40, 8},
        {Ctl::Edit, IDC_LINE_POWER, u"", 60, 88, 44, 12, CTL_NUMBER},
        {Ctl::Edit, IDC_LINE_SPEED, u"", 160, 88, 44, 12, CTL_NUMBER},
        {Ctl::Static, IDC_STATIC, u"Image", 14, 104, 40, 8},
        {Ctl::Edit, IDC_IMAGE_POWER, u"", 60, 102, 44, 12, CTL_NUMBER},
        {Ctl::Edit, IDC_IMAGE_SECOND, u"", 110, 102, 44, 12, CTL_NUMBER},
        {Ctl::Edit, IDC_IMAGE_SPEED, u"", 160, 102, 44, 12, CTL_NUMBER},

        {Ctl::GroupBox, IDC_STATIC, u"Position", 7, 124, 316, 30},
        {Ctl::Static, IDC_STATIC, u"Field Size", 14, 138, 36, 8},
        {Ctl::Edit, IDC_FIELD_SIZE, u"", 52, 136, 36, 12},
        {Ctl::Static, IDC_STATIC, u"Angle", 94, 138, 24, 8},
        {Ctl::Edit, IDC_ANGLE, u"", 120, 136, 36, 12},
        {Ctl::Static, IDC_STATIC, u"Offset X", 164, 138, 30, 8},
        {Ctl::Edit, IDC_OFFSET_X, u"", 196, 136, 36, 12},
        {Ctl::Static, IDC_STATIC, u"Offset Y", 240, 138, 30, 8},
        {Ctl::Edit, IDC_OFFSET_Y, u"", 272, 136, 36, 12},

        {Ctl::GroupBox, IDC_STATIC, u"Galvo", 7, 158, 316, 52},
        {Ctl::Static, IDC_STATIC, u"Scale", 100, 168, 46, 8, CTL_CENTER},
        {Ctl::Static, IDC_STATIC, u"Ellipse", 150, 168, 46, 8, CTL_CENTER},
        {Ctl::Static, IDC_STATIC, u"Parallelogram", 200, 168, 52, 8, CTL_CENTER},
        {Ctl::Static, IDC_STATIC, u"Trapezoid", 256, 168, 52, 8, CTL_CENTER},
        {Ctl::Static, IDC_STATIC, u"Galvo X", 14, 180, 30, 8},
        {Ctl::CheckBox, IDC_NEGATE_X, u"Negate", 48, 179, 46, 10},
        {Ctl::Edit, IDC_SCALE_X, u"", 100, 178, 46, 12},
        {Ctl::Edit, IDC_ELLIPSE_X, u"", 150, 178, 46, 12},
        {Ctl::Edit, IDC_PARALLEL_X, u"", 200, 178, 52, 12},
        {Ctl::Edit, IDC_TRAPEZOID_X, u"", 256, 178, 52, 12},
        {Ctl::Static, IDC_STATIC, u"Galvo Y", 14, 195, 30, 8},
        {Ctl::CheckBox, IDC_NEGATE_Y, u"Negate", 48, 194, 46, 10},
        {Ctl::Edit, IDC_SCALE_Y, u"", 100, 193, 46, 12},
        {Ctl::Edit, IDC_ELLIPSE_Y, u"", 150, 193, 46, 12},
        {Ctl::Edit, IDC_PARALLEL_Y, u"", 200, 193, 52, 12},
        {Ctl::Edit, IDC_TRAPEZOID_Y, u"", 256, 193, 52, 12},

        {Ctl::Button, IDC_LOAD_DEFAULT, u"Load Default", 7, 216, 70, 14},
        {Ctl::Button, IDC_RELOAD, u"Reload", 83, 216, 60, 14},
        {Ctl::Button, IDC_STORE, u"Store", 197, 216, 60, 14},
        {Ctl::Button, IDC_CLOSE, u"Close", 263, 216, 60, 14},
    };
    return t;
}

// The unit's parameter entries count their buffer in bytes, 4 per value.
template <std::size_t N>
bool ReadBlock(std::int32_t id, std::array<std::int32_t, N>& out) {
    return g_BreloCommander.ExGetDevParam2(kLaserModule, u"", id, out.data(), static_cast<std::int32_t>(N * 4)) == 0;
}
bool WriteValues(std::int32_t id, const std::int32_t* values, int count) {
    return g_BreloCommander.ExSetDevParam2(kLaserModule, u"", id, values, count * 4) == 0;
}

int Percent(std::int32_t v) { return static_cast<int>(std::lround(v * 100.0 / 255.0)); }
std::int32_t FromPercent(std::int64_t p) { return static_cast<std::int32_t>(std::llround(p * 255.0 / 100.0)); }

QString Tenths(std::int32_t v) { return QString::number(v / 10.0, 'f', 1); }
QString TenThousandths(std::int32_t v) { return QString::number(v / 10000.0, 'f', 4); }

}  // namespace

std::int64_t ScaledDecimal(const QString& text, int digits) {
    int i = 0;
    while (i < text.size() && text[i].isSpace()) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
    std::int64_t whole = 0;
    for (; i < text.size() && text[i].isDigit(); ++i) whole = std::min<std::int64_t>(whole * 10 + text[i].digitValue(), 1'000'000'000);
    std::int64_t fraction = 0;
    int taken = 0;
    if (i < text.size() && text[i] == u'.') {
        for (++i; i < text.size() && text[i].isDigit(); ++i)
            if (taken < digits) fraction = fraction * 10 + text[i].digitValue(), ++taken;
    }
    for (; taken < digits; ++taken) fraction *= 10;
    std::int64_t scale = 1;
    for (int k = 0; k < digits; ++k) scale *= 10;
    const std::int64_t v = whole * scale + fraction;
    return negative ? -v : v;
}

CLaserConfDlg::CLaserConfDlg(QWidget* parent) : Dialog(LaserTemplate(), parent) {}

bool CLaserConfDlg::OnInitDialog() {
    // Neither Enter nor Escape closes the dialog or presses a button.
    SwallowEnterAndEscape(*this);
    PlainButtons(*this);

    BeginFrameWaitCursor();
    if (!g_BreloCommander.IsLoaded() && !g_BreloCommander.Load(ProgramFolder() + "BreloCommP.so")) {
        EndFrameWaitCursor();
        EndDialog(IDCANCEL);
        return true;
    }
    auto list = std::make_unique<BreloDeviceList>();
    *list = BreloDeviceList{};
    g_BreloCommander.GetDeviceList(list.get());
    const int n = std::clamp<int>(list->count, 0, kBreloMaxDevices);
    WriteTraceLog(kTag, u"FIND PRINTER BreloCommP = %d", n);
    int laser = -1;
    for (int i = 0; i < n; ++i) {
        const BreloDeviceListEntry& e = list->entries[i];
        WriteTraceLog(kTag, u"PRINTER = %s", QString::fromUtf16(e.deviceName).toStdU16String());
        if (laser < 0 && QString::fromUtf16(e.name).contains(QLatin1String("Graver 5"))) laser = i;
    }
    if (laser < 0) {
        WriteTraceLog(kTag, u"LaserConfDlg - Can't find laser device");
        ShowErrorMsgBox(LookupMsgText("M0100"));
        EndFrameWaitCursor();
        EndDialog(IDCANCEL);
        return true;
    }
    m_deviceName = QString::fromUtf16(list->entries[laser].deviceName);
    WriteTraceLog(kTag, u"LaserConfDlg - Device = %s", m_deviceName.toStdU16String());
    const std::u16string device = m_deviceName.toStdU16String();
    const std::int32_t r = g_BreloCommander.DCLOpenDevice(device.c_str(), 1, 2);
    if (static_cast<std::uint32_t>(r) == kInvalidParam) {
        std::array<std::int32_t, 4> serial{};
        ReadBlock(kParamSerial, serial);
        QString text;
        for (const char* key : {"M0110", "M0111", "M0112", "M0113"}) text += LookupMsgText(key) + QStringLiteral("\r\n");
        ShowErrorMsgBox(text + LookupMsgText("M0114"));
    } else if (r != 0) {
        ShowPrinterError(7, r, 0);
    }
    if (auto* level = Item<QComboBox>(IDC_LEVEL)) {
        for (int i = 1; i <= 25; ++i) level->addItem(QString::number(i));
        level->setCurrentIndex(0);
    }
    if (auto* dpi = Item<QComboBox>(IDC_DPI)) {
        dpi->addItems({QStringLiteral("600"), QStringLiteral("1200")});
        dpi->setCurrentIndex(0);
    }
    EndFrameWaitCursor();
    LoadSettings(false);
    return true;
}

void CLaserConfDlg::ShowPosition(const std::array<std::int32_t, 4>& pos) {
    const bool whole = m_nSetupVersion == 1;
    SetDlgItemText(IDC_FIELD_SIZE, whole ? QString::number(pos[0]) : Tenths(pos[0]));
    SetDlgItemText(IDC_OFFSET_X, Tenths(pos[1]));
    SetDlgItemText(IDC_OFFSET_Y, Tenths(pos[2]));
    SetDlgItemText(IDC_ANGLE, whole ? QString::number(pos[3]) : Tenths(pos[3]));
}

void CLaserConfDlg::EnableGalvo(bool enable) {
    for (int id : kGalvoEdits) EnableDlgItem(id, enable);
    EnableDlgItem(IDC_NEGATE_X, enable);
    EnableDlgItem(IDC_NEGATE_Y, enable);
}

void CLaserConfDlg::ShowGalvo(const std::array<std::int32_t, 11>& galvo) {
    if (m_nSetupVersion == 1) {
        for (int id : kGalvoEdits) SetDlgItemText(id, QString());
        CheckDlgButton(IDC_NEGATE_X, BST_UNCHECKED);
        CheckDlgButton(IDC_NEGATE_Y, BST_UNCHECKED);
        EnableGalvo(false);
        return;
    }
    EnableGalvo(true);
    CheckDlgButton(IDC_NEGATE_X, galvo[1] ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_NEGATE_Y, galvo[6] ? BST_CHECKED : BST_UNCHECKED);
    for (int k = 0; k < 8; ++k) SetDlgItemText(kGalvoEdits[k], TenThousandths(galvo[static_cast<std::size_t>(GalvoIndex(k))]));
}

// Values of one resolution: [1 + dpi + 2 k] for the level and the seven
// power and speed values.
void CLaserConfDlg::ShowPower(const std::array<std::int32_t, 17>& power, int dpi) {
    auto at = [&](int k) { return power[static_cast<std::size_t>(1 + dpi + 2 * k)]; };
    if (auto* level = Item<QComboBox>(IDC_LEVEL)) level->setCurrentIndex(std::clamp(at(0), 1, 25) - 1);
    SetDlgItemInt(IDC_TEXT_POWER, at(1));
    SetDlgItemInt(IDC_LINE_POWER, at(2));
    SetDlgItemInt(IDC_IMAGE_POWER, Percent(at(3)));
    SetDlgItemInt(IDC_IMAGE_SECOND, Percent(at(4)));
    SetDlgItemInt(IDC_TEXT_SPEED, at(5));
    SetDlgItemInt(IDC_LINE_SPEED, at(6));
    SetDlgItemInt(IDC_IMAGE_SPEED, at(7));
}

void CLaserConfDlg::TakeShownPower(std::array<std::int32_t, 17>& power, int dpi) const {
    auto set = [&](int k, std::int64_t v) { power[static_cast<std::size_t>(1 + dpi + 2 * k)] = static_cast<std::int32_t>(v); };
    auto* level = Item<QComboBox>(IDC_LEVEL);
    set(0, (level ? level->currentIndex() : 0) + 1);
    set(1, GetDlgItemInt(IDC_TEXT_POWER));
    set(2, GetDlgItemInt(IDC_LINE_POWER));
    set(3, FromPercent(GetDlgItemInt(IDC_IMAGE_POWER)));
    set(4, FromPercent(GetDlgItemInt(IDC_IMAGE_SECOND)));
    set(5, GetDlgItemInt(IDC_TEXT_SPEED));
    set(6, GetDlgItemInt(IDC_LINE_SPEED));
    set(7, GetDlgItemInt(IDC_IMAGE_SPEED));
}

void CLaserConfDlg::LoadSettings(bool defaults) {
    const int button = defaults ? IDC_LOAD_DEFAULT : IDC_RELOAD;
    const std::int32_t extra = defaults ? kDefaultOffset : 0;
    BeginFrameWaitCursor();
    EnableDlgItem(button, false);
    auto fail = [&] {
        ShowErrorMsgBox(LookupMsgText("M0101"));
        EndFrameWaitCursor();
        EnableDlgItem(button, true);
    };
    std::array<std::int32_t, 4> serial{};
    std::array<std::int32_t, 1> version{};
    std::array<std::int32_t, 4>& pos = defaults ? m_posDef : m_pos;
    if (!ReadBlock(kParamSerial, serial)) return fail();
    QString text;
    for (std::int32_t v : serial)
        for (int shift = 24; shift >= 0; shift -= 8) {
            const char c = static_cast<char>((static_cast<std::uint32_t>(v) >> shift) & 0xFF);
            if (c) text += QLatin1Char(c);
        }
    SetDlgItemText(IDC_SERIAL, text);
    if (!ReadBlock(kParamVersion + extra, version)) return fail();
    m_nSetupVersion = std::max(1, version[0]);
    SetDlgItemInt(IDC_VERSION, m_nSetupVersion);
    if (!ReadBlock(kParamPosition + extra, pos)) return fail();
    ShowPosition(pos);
    std::array<std::int32_t, 11>& galvo = defaults ? m_galvoDef : m_galvo;
    if (!ReadBlock(kParamGalvo + extra, galvo)) return fail();
    ShowGalvo(galvo);
    std::array<std::int32_t, 17>& power = defaults ? m_powerDef : m_power;
    if (!ReadBlock(kParamPower + extra, power)) return fail();
    m_nDpi = m_nPrevDpi = power[0] == 600 ? 0 : 1;
    if (auto* dpi = Item<QComboBox>(IDC_DPI)) {
        const QSignalBlocker quiet(dpi);
        dpi->setCurrentIndex(m_nDpi);
    }
    ShowPower(power, m_nDpi);
    EndFrameWaitCursor();
    if (defaults) m_power = m_powerDef;
    EnableDlgItem(button, true);
}

void CLaserConfDlg::OnDpiChange() {
    auto* dpi = Item<QComboBox>(IDC_DPI);
    const int selected = dpi ? dpi->currentIndex() : 0;
    if (selected < 0 || selected == m_nDpi) return;
    TakeShownPower(m_power, m_nDpi);
    m_nPrevDpi = m_nDpi;
    m_nDpi = selected;
    ShowPower(m_power, m_nDpi);
}

void CLaserConfDlg::OnPowerLevelChange() {
    auto* combo = Item<QComboBox>(IDC_LEVEL);
    const int level = (combo ? combo->currentIndex() : 0) + 1;
    const bool high = m_nDpi == 1;
    SetDlgItemInt(IDC_TEXT_POWER, level + (high ? 34 : 46));
    const auto second = static_cast<std::int32_t>((level - 1) * 2.5 + (high ? 98 : 122));
    SetDlgItemInt(IDC_IMAGE_SECOND, Percent(second));
    SetDlgItemInt(IDC_LINE_POWER, level + 65);
}

int CLaserConfDlg::CheckLaserStatus() {
    std::uint64_t status = 0;
    const std::int32_t r = g_BreloCommander.GetStatus(kLaserModule, &status);
    WriteTraceLog(kTag, u"CheckLaserStatus() - laser status = 0x%08x", static_cast<std::uint32_t>(status));
    const char* key = nullptr;
    if (r != 0) key = "M0102";
    else if (status & (1u << 24)) key = "M0084";
    else if (status & ((1u << 19) | (1u << 17))) key = "M0096";
    if (!key) return 1;
    ShowErrorMsgBox(LookupMsgText(key));
    return 0;
}

void CLaserConfDlg::Store() {
    EnableDlgItem(IDC_STORE, false);
    BeginFrameWaitCursor();
    auto done = [&] {
        EndFrameWaitCursor();
        EnableDlgItem(IDC_STORE, true);
    };
    auto failed = [&] {
        ShowErrorMsgBox(LookupMsgText("M0101"));
        done();
    };
    const std::int32_t version = GetDlgItemInt(IDC_VERSION);
    if (!CheckLaserStatus()) return done();
    bool written = WriteValues(kParamVersion, &version, 1);

    const bool whole = version == 1;
    auto tenths = [&](int id, bool wholeNumber) {
        return wholeNumber ? ScaledDecimal(GetDlgItemText(id), 0) : ScaledDecimal(GetDlgItemText(id), 1);
    };
    const std::int64_t size = tenths(IDC_FIELD_SIZE, whole), offX = tenths(IDC_OFFSET_X, false),
                       offY = tenths(IDC_OFFSET_Y, false), angle = tenths(IDC_ANGLE, whole);
    QString bad;
    if (size < 90 || size > 200) bad += LookupMsgText("M0110") + QStringLiteral("\r\n");
    if (offX < -20 || offX > 20) bad += LookupMsgText("M0111") + QStringLiteral("\r\n");
    if (offY < -20 || offY > 20) bad += LookupMsgText("M0112") + QStringLiteral("\r\n");
    if (angle < -20 || angle > 110) bad += LookupMsgText("M0113") + QStringLiteral("\r\n");
    if (!bad.isEmpty()) {
        ShowErrorMsgBox(bad + LookupMsgText("M0101"));
        return done();
    }
    const std::array<std::int32_t, 4> pos = {static_cast<std::int32_t>(size), static_cast<std::int32_t>(offX),
                                             static_cast<std::int32_t>(offY), static_cast<std::int32_t>(angle)};
    if (!CheckLaserStatus()) return done();
    if (WriteValues(kParamPosition, pos.data(), 4)) m_pos = pos;
    else written = false;
    if (!written) return failed();

    if (version > 1) {
        std::array<std::int32_t, 11> galvo{};
        galvo[0] = m_galvo[0];
        galvo[1] = IsDlgButtonChecked(IDC_NEGATE_X) == BST_CHECKED ? 1 : 0;
        galvo[6] = IsDlgButtonChecked(IDC_NEGATE_Y) == BST_CHECKED ? 1 : 0;
        for (int k = 0; k < 8; ++k) {
            const std::int64_t v = ScaledDecimal(GetDlgItemText(kGalvoEdits[k]), 4);
            const bool scale = k == 0 || k == 4;
            galvo[static_cast<std::size_t>(GalvoIndex(k))] =
                static_cast<std::int32_t>(scale ? std::clamp<std::int64_t>(v, 10000, 1'000'000'000)
                                                : std::clamp<std::int64_t>(v, 8750, 11250));
        }
        if (!CheckLaserStatus()) return done();
        if (!WriteValues(kParamGalvo, galvo.data(), 11)) return failed();
        m_galvo = galvo;
    }

    // The values of the resolution shown, one parameter at a time.
    std::array<std::int32_t, 17> power = m_power;
    TakeShownPower(power, m_nDpi);
    power[0] = m_nDpi == 1 ? 1200 : 600;
    for (int k : {1, 2}) {  // text and line power
        auto& v = power[static_cast<std::size_t>(1 + m_nDpi + 2 * k)];
        v = std::clamp(v, 0, 100);
    }
    for (int k : {5, 6, 7}) {  // speeds
        auto& v = power[static_cast<std::size_t>(1 + m_nDpi + 2 * k)];
        v = std::clamp(v, 0, 1600);
    }
    m_power = power;
    if (!CheckLaserStatus()) return done();
    if (!WriteValues(kParamPower, &power[0], 1)) return failed();
    for (int index = 1 + m_nDpi; index <= 16; index += 2) {
        if (!CheckLaserStatus()) return done();
        if (!WriteValues(kParamPower + index, &power[static_cast<std::size_t>(index)], 1)) return failed();
    }
    done();
}

void CLaserConfDlg::WriteINI() {
    WriteTraceLog(kTag, u"START");
    std::int32_t version = 0;
    if (CheckLaserStatus()) {
        std::array<std::int32_t, 1> read{};
        if (!ReadBlock(kParamVersion, read)) return;
        version = read[0];
    }
    g_BreloDB.SaveLaserPXConfig(version, m_pos.data(), m_galvo.data());
}

void CLaserConfDlg::CancelLaser() {
    {
        const FrameWaitCursor wait;
        WriteTraceLog(kTag, u"LaserConnect()");
        g_BreloCommander.LaserConnect();
        WriteINI();
        WriteTraceLog(kTag, u"LaserDisconnect()");
        g_BreloCommander.LaserDisconnect();
        WriteTraceLog(kTag, u"DCLCloseDevice()");
        g_BreloCommander.DCLCloseDevice();
    }
    EndDialog(IDCANCEL);
}

bool CLaserConfDlg::OnCommand(int id, int code) {
    switch (id) {
    case IDC_RELOAD: return LoadSettings(false), true;
    case IDC_LOAD_DEFAULT: return LoadSettings(true), true;
    case IDC_STORE: return Store(), true;
    case IDC_CLOSE: return CancelLaser(), true;
    case IDC_DPI:
        if (code == CBN_SELCHANGE) OnDpiChange();
        return true;
    case IDC_LEVEL:
        if (code == CBN_SELCHANGE) OnPowerLevelChange();
        return true;
    default: return false;
    }
}

// The laser engraving unit: finding it, reading its calibration into the
// galvo controller's settings file and connecting the printer library to it.
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <memory>
#include <QString>

#include "database/CBreloDB.h"
#include "database/DbMessages.h"
#include "core/TraceLog.h"
#include "platform/Paths.h"
#include "platform/Profile.h"
#include "printlib/BreloCommander.h"

namespace {

// Finds a device by the text Graver 5, reads its calibration over a direct connection, writes that
// to the settings file and then has the library connect the laser. InitLaserPX runs these steps
// and calls SaveLaserPXConfig while the direct connection is still open, because the save asks the
// device for its controller kind again. Both work through m_commp and keep the laser's state in
// m_laser_on.
constexpr std::uint8_t kLaserModule = 0x62;
constexpr std::int32_t kParamField = 100;
constexpr std::int32_t kParamKind = 99;
constexpr std::int32_t kParamGalvo = 70;

void Trace(const char* tag, const QString& text, const QString& arg = QString()) {
    WriteTraceLog(QString::fromLatin1(tag), text, arg);
}

// A text of a fixed record slot, up to its terminator or the slot's end.
QString FixedToQString(const char16_t* text, int capacity) {
    // The bound is tested first, so a slot filled to its last character is not read past its end.
    int n = 0;
    while (n < capacity && text[n]) ++n;
    return QString::fromUtf16(text, n);
}

// The controller kind: 0 and 1 are the same kind; 0 for an unknown one.
int NormalKind(std::uint8_t raw) {
    // A raw 3 gives 0, which both callers take as a failure: they close the device and clear
    // m_laser_on.
    if (raw == 0 || raw == 1) return 1;
    return raw == 2 ? 2 : 0;
}

// "%e" of a value: six decimals and a two-digit exponent at least.
std::u16string E(double v) { return QString::asprintf("%e", v).toStdU16String(); }
std::u16string D(int v) { return QString::number(v).toStdU16String(); }

}  // namespace

QString CBreloDB::LaserConfigPath() const {
    return QString::fromStdString(brelo::JoinPath(brelo::ProgramFolder(), "plug/markcfg7"));
}

int CBreloDB::InitLaserPX(const QString& descriptionIn) {
    const char* tag = "CBreloDB::InitLaserPX";
    QString description = descriptionIn;
    Trace(tag, QStringLiteral("Device Description - %s"), description);
    if (!m_commp) return m_laser_on;
    CBreloCommander& lib = *m_commp;
    if (description.isEmpty()) {
        Trace(tag, QStringLiteral("GetDeviceList()"));
        m_laser_on = 0;
        auto list = std::make_unique<BreloDeviceList>();
        *list = BreloDeviceList{};
        if (lib.GetDeviceList(list.get()) == 0) {
            // The count comes from the library; clamped, it cannot lead past the entries, and a
            // negative one means no devices.
            const int n = std::clamp<int>(list->count, 0, kBreloMaxDevices);
            for (int i = 0; i < n; ++i) {
                const BreloDeviceListEntry& e = list->entries[i];
                // The name is tested but deviceName is taken. The loop goes on after a match, so
                // of two such devices the last one is used.
                if (FixedToQString(e.name, 192).contains(QLatin1String("Graver 5")))
                    description = FixedToQString(e.deviceName, 256);
            }
        }
    }
    // This also tests a description taken from the list, so deviceName must contain the text as
    // well. For any other device m_laser_on is returned as it stands.
    if (!description.contains(QLatin1String("Graver 5"))) return m_laser_on;
    Trace(tag, QStringLiteral("LaserDisconnect() - %s"), description);
    lib.LaserDisconnect();
    Trace(tag, QStringLiteral("DCLOpenDevice()"));
    const std::u16string desc = description.toStdU16String();
    // A failed open only skips the calibration: the settings file keeps its values and
    // LaserConnect is still tried.
    if (lib.DCLOpenDevice(desc.c_str(), 1, 2) == 0) {
        Trace(tag, QStringLiteral("DCLOpenDevice() OK"));
        std::int32_t field[4] = {};
        std::uint8_t rawKind = 0;
        if (lib.ExGetDevParam2(kLaserModule, u"", kParamField, field, static_cast<std::int32_t>(sizeof field)) != 0 ||
            lib.ExGetDevParam2(kLaserModule, u"", kParamKind, &rawKind, 1) != 0) {
            lib.DCLCloseDevice();
            return 0;
        }
        const int kind = NormalKind(rawKind);
        if (kind == 0) {
            Trace(tag, QStringLiteral("Failed to get version => DCLCloseDevice()"));
            lib.DCLCloseDevice();
            m_laser_on = 0;
            return 0;
        }
        std::int32_t galvo[11] = {};
        if (kind == 1) lib.ExGetDevParam2(kLaserModule, u"", kParamGalvo, galvo, static_cast<std::int32_t>(sizeof galvo));
        SaveLaserPXConfig(kind, field, galvo);
    }
    Trace(tag, QStringLiteral("DCLCloseDevice()"));
    lib.DCLCloseDevice();
    Trace(tag, QStringLiteral("LaserConnect()"));
    if (lib.LaserConnect() == 0) m_laser_on = 1;
    return m_laser_on;
}

// Needs the device opened by DCLOpenDevice. A single zero among the fifteen values ends the save
// before the file is touched.
int CBreloDB::SaveLaserPXConfig(int kindIn, const std::int32_t field[4], const std::int32_t galvo[11]) {
    for (int i = 0; i < 4; ++i)
        if (field[i] == 0) return 0;
    for (int i = 0; i < 11; ++i)
        if (galvo[i] == 0) return 0;
    if (!m_commp) return 0;
    // kindIn only fills the buffer beforehand; the kind read from the device decides the scaling
    // below.
    std::uint8_t rawKind = static_cast<std::uint8_t>(kindIn);
    if (m_commp->ExGetDevParam2(kLaserModule, u"", kParamKind, &rawKind, 1) != 0) return 0;
    const int kind = NormalKind(rawKind);
    if (kind == 0) {
        Trace("CBreloDB::SaveLaserPXConfig", QStringLiteral("Failed to get version => DCLCloseDevice()"));
        m_commp->DCLCloseDevice();
        m_laser_on = 0;
        return 0;
    }
    // A raw 1105 becomes 110.5 and is written as 1.105000e+02; with factor, a raw 10125 becomes
    // 1.0125.
    auto tenth = [](std::int32_t v) { return static_cast<double>(v) / 10.0; };
    auto factor = [](std::int32_t v) { return static_cast<double>(static_cast<float>(v) / 10000.0f); };
    // Kind 1 gives size and angle in whole units, kind 2 in tenths, so 110 and 1100 both yield a
    // FIELDSIZE of 1.100000e+02. The offsets are tenths for both.
    const std::vector<brelo::ProfileEntry> entries = {
        {u"LMC_CFG", u"FIELDSIZE", E(kind == 1 ? field[0] : tenth(field[0]))},
        {u"LMC_CFG", u"FIELDOFFSETX", E(tenth(field[1]))},
        {u"LMC_CFG", u"FIELDOFFSETY", E(tenth(field[2]))},
        {u"LMC_CFG", u"FIELDANGLE", E(kind == 1 ? field[3] : tenth(field[3]))},
        {u"LMC_CFG", u"GALVOX", D(galvo[0])},
        {u"LMC_CFG", u"GALVONEGATE0", D(galvo[1])},
        {u"LMC_CFG", u"GALVOASPECT0", E(factor(galvo[2]))},
        {u"LMC_CFG", u"GALVODISTOR0", E(factor(galvo[3]))},
        {u"LMC_CFG", u"GALVOHORVER0", E(factor(galvo[4]))},
        {u"LMC_CFG", u"GALVOTRAPEDISTOR0", E(factor(galvo[5]))},
        {u"LMC_CFG", u"GALVONEGATE1", D(galvo[6])},
        {u"LMC_CFG", u"GALVOASPECT1", E(factor(galvo[7]))},
        {u"LMC_CFG", u"GALVODISTOR1", E(factor(galvo[8]))},
        {u"LMC_CFG", u"GALVOHORVER1", E(factor(galvo[9]))},
        {u"LMC_CFG", u"GALVOTRAPEDISTOR1", E(factor(galvo[10]))},
    };
    // One rewrite of the file: the laser service never reads half a
    // calibration.
    const QString path = LaserConfigPath();
    brelo::MakeFolders(QFileInfo(path).path().toStdString());
    brelo::WritePrivateProfileStrings(entries, path.toStdString(), brelo::ProfileEncoding::Utf16LE);
    return 1;
}

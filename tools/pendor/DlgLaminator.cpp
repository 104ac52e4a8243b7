// The laminator setup page: its configuration words, the film block of the
// film type the module reports, the torque profile and the model, vendor
// and country lists.
#include <QComboBox>
#include <QLineEdit>
#include <QVariant>
#include <algorithm>
#include <cstring>

#include "ModulePages.h"
#include "PendorIds.h"
#include "PendorIni.h"
#include "QlmDataFile.h"
#include "platform/CodePage.h"
#include "platform/Format.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/Profile.h"
#include "platform/Text.h"

namespace pendor {

using namespace brelo;

namespace {

// Two groups are addressed by adding to their first id and must stay without gaps: the 30 profile
// fields from IDC_LM_PROFILE0 and the three radio buttons from IDC_LM_RADIO0.
enum : int {
    IDC_LM_GETCONFIG = 116, IDC_LM_SETCONFIG = 141, IDC_LM_SETDEFAULT = 136, IDC_LM_SAVE = 131,
    IDC_LM_LOAD = 121, IDC_LM_FIRMWARE = 148,
    IDC_LM_VERSION = 327, IDC_LM_SERIAL = 314,
    IDC_LM_MAXTORQUE = 301, IDC_LM_MINTORQUE = 302, IDC_LM_HEADTORQUE = 290,
    IDC_LM_COUNTRY = 180, IDC_LM_COUNTRYNUM = 275, IDC_LM_VENDOR = 183, IDC_LM_VENDORNUM = 322,
    IDC_LM_MODEL = 181, IDC_LM_USERCOUNT = 317, IDC_LM_MAKERCOUNT = 281, IDC_LM_ATTRIBUTE = 276,
    IDC_LM_TAGREADER = 182, IDC_LM_MODESTEMP = 184, IDC_LM_LCD = 280,
    IDC_LM_INSPEED = 282, IDC_LM_OUTSPEED = 277, IDC_LM_MOVESPEED = 283, IDC_LM_HEADRES = 284,
    IDC_LM_STOPMAX = 306, IDC_LM_STOPMIN = 307,
    IDC_LM_PROFILE0 = 225,  // 225-254
    IDC_LM_RADIO0 = 376, IDC_LM_RADIO2 = 378,
    IDC_LM_ATTRGROUP = 712, IDC_LM_ATTRLABEL = 711,
};

// The film block's fields in block order.
constexpr int kFilmIds[10] = {291, 297, 296, 304, 305, 299, 288, 289, 298, 287};
const char16_t* const kFilmLabels[10] = {
    u"Heater Temperature :",        u"Laminating PPS :",        u"Laminate Move With :",
    u"nc :",                        u"Card Lower Laminating Start Pos :", u"Card Laminating Start Pos :",
    u"Film Mortor Torque - :",      u"Film Mortor Torque + :",  u"Laminate With(Pulse) :",
    u"Film Attribute :"};

// Ties a word address in the module's backup memory to its edit field, its label and its key in
// the defaults. The template, the reads, the writes and the default values all go through this
// table.
struct NumberItem {
    int address;
    int id;
    const char16_t* label;
    const char16_t* key;  // default key, nullptr when none
};
// The number items in the order of the page's configuration group.
const NumberItem kItems[] = {
    {4, IDC_LM_MAXTORQUE, u"Film Move Max Torque :", u"VALUE02"},
    {5, IDC_LM_MINTORQUE, u"Film Move Min Torque :", u"VALUE03"},
    {6, IDC_LM_HEADTORQUE, u"Head Mortor Torque :", u"VALUE04"},
    {10, IDC_LM_USERCOUNT, u"User Laminating Count :", u"VALUE08"},
    {11, IDC_LM_MAKERCOUNT, u"Maker Laminating Count:", nullptr},
    {17, IDC_LM_INSPEED, u"In Speed :", u"VALUE17"},
    {18, IDC_LM_OUTSPEED, u"Out Speed : ", u"VALUE18"},
    {19, IDC_LM_MOVESPEED, u"Move Speed : ", u"VALUE19"},
    {20, IDC_LM_HEADRES, u"Head Resister : ", u"VALUE20"},
    {21, IDC_LM_STOPMAX, u"Stop Motor Max Torque :", u"VALUE21"},
    {22, IDC_LM_STOPMIN, u"Stop Motor Min Torque :", u"VALUE22"},
};
// An address that is not in the table yields the first entry, address 4, so a caller must pass a
// listed one or it would work on the wrong field.
const NumberItem& ItemAt(int address) {
    for (const NumberItem& it : kItems)
        if (it.address == address) return it;
    return kItems[0];
}
// Written by "Set Config" (and defaulted by "Set Default") in this order.
constexpr int kWriteOrder[10] = {4, 5, 6, 10, 21, 22, 20, 17, 18, 19};

// The code is what the module and the file hold. It travels as the list item's data, since the
// position in the list may differ from it.
struct Vendor {
    int code;
    const char16_t* text;
};
// Positions and codes part at the end of this list: code 10 stands at position 8 and code 8 at
// position 9.
const Vendor kVendorsModel0[10] = {
    {0, u"MK : Maker"},           {1, u"EU : Europe Partner"},  {2, u"AM : America Partner"},
    {3, u"PJ : Project"},         {4, u"AS : Asia Partner"},    {5, u"ME : Middle East Partner"},
    {6, u"AF : Africa Partner"},  {7, u"CU : Customer"},        {10, u"OC : Oceania Partner"},
    {8, u"LA : Latin America Partner"}};
const Vendor kVendorsModel1[8] = {
    {0, u"HQ : Head Office"}, {1, u"EU : Europe"}, {2, u"NA : North America"}, {3, u"SA : South America"},
    {4, u"AS : Asia"},        {5, u"ME : Middle East"}, {6, u"AF : Africa"}, {7, u"OC : Oceania"}};
// These two codes carry this meaning only for model 0; in the model 1 list 7 is Oceania and 3 is
// South America. Test the model before comparing with them.
constexpr int kCustomerVendor = 7;
constexpr int kProjectVendor = 3;
const char16_t* const kCustomerTitle = u"CUSTOMER";

DialogTemplate LaminatorTemplate() {
    DialogTemplate t;
    t.id = IDD_DLG_LAMINATOR;
    t.cx = kPageCx;
    t.cy = kPageCy;
    t.style = DLG_CHILD;
    auto& c = t.controls;
    const struct {
        int id;
        const char16_t* text;
    } buttons[] = {{IDC_LM_GETCONFIG, u"Get Config"}, {IDC_LM_SETCONFIG, u"Set Config"},
                   {IDC_LM_SETDEFAULT, u"Set Default"}, {IDC_LM_SAVE, u"Save to file"},
                   {IDC_LM_LOAD, u"Load from file"}, {IDC_LM_FIRMWARE, u"Firmware Download"}};
    for (int i = 0; i < 6; ++i) c.push_back({Ctl::Button, buttons[i].id, buttons[i].text, 6 + i * 74, 4, 70, 14});
    // Left: information and the number items.
    c.push_back({Ctl::GroupBox, IDC_STATIC, u"Information", 4, 21, 156, 38});
    c.push_back({Ctl::Static, IDC_STATIC, u"Version : ", 10, 33, 54, 8});
    c.push_back({Ctl::Edit, IDC_LM_VERSION, u"", 66, 31, 88, 11, CTL_READONLY});
    c.push_back({Ctl::Static, IDC_STATIC, u"Serial No. :", 10, 46, 54, 8});
    c.push_back({Ctl::Edit, IDC_LM_SERIAL, u"", 66, 44, 88, 11});
    c.push_back({Ctl::GroupBox, IDC_STATIC, u"Configuration", 4, 62, 156, 196});
    int y = 73;
    // Eleven rows of 14 units from 73 leave y at 227, so the LCD field below covers 239 to 250,
    // inside a group box that ends at 258. One more row would push that field out of the box.
    for (const NumberItem& it : kItems) {
        c.push_back({Ctl::Static, IDC_STATIC, it.label, 10, y + 2, 92, 8});
        c.push_back({Ctl::Edit, it.id, u"", 104, y, 50, 11, CTL_NUMBER});
        y += 14;
    }
    c.push_back({Ctl::Static, IDC_STATIC, u"Device LCD Title Setting : ", 10, y + 2, 92, 8});
    c.push_back({Ctl::Edit, IDC_LM_LCD, u"", 10, y + 12, 144, 11});
    // Middle: the film block.
    c.push_back({Ctl::GroupBox, IDC_STATIC, u"Film Type", 164, 21, 150, 150});
    for (int i = 0; i < 10; ++i) {
        c.push_back({Ctl::Static, IDC_STATIC, kFilmLabels[i], 170, 35 + i * 13, 106, 8});
        c.push_back({Ctl::Edit, kFilmIds[i], u"", 276, 33 + i * 13, 32, 11, CTL_NUMBER});
    }
    // Right: model, vendor, country; the device attribute.
    c.push_back({Ctl::GroupBox, IDC_STATIC, u"Model / Vendor / Country", 318, 21, 158, 56});
    c.push_back({Ctl::Static, IDC_STATIC, u"Model Number :", 324, 33, 66, 8});
    c.push_back({Ctl::DropDownList, IDC_LM_MODEL, u"", 392, 31, 78, 60});
    c.push_back({Ctl::Static, IDC_STATIC, u"Vendor Number :", 324, 47, 66, 8});
    c.push_back({Ctl::DropDownList, IDC_LM_VENDOR, u"", 392, 45, 78, 90});
    c.push_back({Ctl::Static, IDC_STATIC, u"Country Number :", 324, 61, 66, 8});
    c.push_back({Ctl::DropDownList, IDC_LM_COUNTRY, u"", 392, 59, 78, 90});
    // These two hidden fields are stops on the way for OnGetConfig, which puts the numbers it has
    // read into them.
    c.push_back({Ctl::Edit, IDC_LM_COUNTRYNUM, u"", 324, 61, 20, 11, CTL_HIDDEN});
    c.push_back({Ctl::Edit, IDC_LM_VENDORNUM, u"", 324, 47, 20, 11, CTL_HIDDEN});
    // The attribute's group, label and field start hidden here and are shown by OnInitDialog.
    c.push_back({Ctl::GroupBox, IDC_LM_ATTRGROUP, u"Device", 318, 80, 158, 56, CTL_HIDDEN});
    c.push_back({Ctl::Static, IDC_LM_ATTRLABEL, u"Device Attribute : ", 324, 93, 66, 8, CTL_HIDDEN});
    c.push_back({Ctl::Edit, IDC_LM_ATTRIBUTE, u"", 392, 91, 78, 11, CTL_HIDDEN | CTL_NUMBER});
    c.push_back({Ctl::Static, IDC_STATIC, u"Tag Reader Type :", 324, 107, 66, 8});
    c.push_back({Ctl::DropDownList, IDC_LM_TAGREADER, u"", 392, 105, 78, 40});
    c.push_back({Ctl::Static, IDC_STATIC, u"Mode Stemp :", 324, 121, 66, 8});
    c.push_back({Ctl::DropDownList, IDC_LM_MODESTEMP, u"", 392, 119, 78, 40});
    // The card directions are never used.
    c.push_back({Ctl::GroupBox, IDC_STATIC, u"Card Direction", 318, 140, 158, 30, CTL_HIDDEN});
    for (int i = 0; i < 3; ++i) c.push_back({Ctl::DropDownList, 708 + i, u"", 324 + i * 50, 152, 46, 40, CTL_HIDDEN});
    // Bottom: the torque profile, one row shown at a time.
    c.push_back({Ctl::GroupBox, IDC_STATIC, u"Laminating Motor Torque Profile", 164, 176, 312, 82});
    c.push_back({Ctl::Radio, IDC_LM_RADIO0, u"0", 172, 190, 24, 10, CTL_GROUP});
    c.push_back({Ctl::Radio, IDC_LM_RADIO0 + 1, u"1", 200, 190, 24, 10});
    c.push_back({Ctl::Radio, IDC_LM_RADIO0 + 2, u"2", 228, 190, 24, 10});
    // The three rows lie on top of each other at the same place, and ShowTorqueProfile decides
    // which one is seen. Row p, column k has id 225 + 10p + k, so row 1, column 4 is 239.
    for (int k = 0; k < 10; ++k) {
        static const char16_t* const caps[10] = {u"0", u"1", u"2", u"3", u"4", u"5", u"6", u"7", u"8", u"9"};
        c.push_back({Ctl::Static, IDC_STATIC, caps[k], 172 + k * 30, 210, 26, 8, CTL_CENTER});
        for (int p = 0; p < 3; ++p)
            c.push_back({Ctl::Edit, IDC_LM_PROFILE0 + p * 10 + k, u"", 172 + k * 30, 222, 26, 11, CTL_NUMBER});
    }
    return t;
}

QComboBox* Combo(const Dialog& d, int id) { return d.Item<QComboBox>(id); }

// Gives -1 both for a missing list and for a list with nothing selected.
int Selected(const Dialog& d, int id) {
    auto* c = Combo(d, id);
    return c ? c->currentIndex() : -1;
}

void Select(const Dialog& d, int id, int index) {
    if (auto* c = Combo(d, id)) c->setCurrentIndex(index);
}

}  // namespace

CDlgLaminator::CDlgLaminator(QWidget* parent)
    : CSetupPage(LaminatorTemplate(), parent, u"[Laminator %X] Open Failed... (code:%08X)") {}

int CDlgLaminator::VersionId() const { return IDC_LM_VERSION; }
int CDlgLaminator::SerialId() const { return IDC_LM_SERIAL; }

// `block` is the film index, which ReadFilmType gets as the film character minus '2'. Blocks 0 to
// 10, 12 and 22 to 29 fall through to type A; '=' for example gives 11 and so type B.
const char16_t* CDlgLaminator::FilmSection(int block) {
    if (block == 11 || block == 13) return u"LAMINATOR FILM TYPE B";
    if (block >= 14 && block <= 21) return u"LAMINATOR FILM TYPE C";
    return u"LAMINATOR FILM TYPE A";
}

bool CDlgLaminator::OnInitDialog() {
    if (auto* e = Item<QLineEdit>(IDC_LM_SERIAL)) e->setMaxLength(16);
    if (auto* e = Item<QLineEdit>(IDC_LM_LCD)) e->setMaxLength(16);
    if (auto* m = Combo(*this, IDC_LM_MODEL)) m->addItems({QStringLiteral("BL"), QStringLiteral("VN")});
    // The vendor list depends on the model, so the model's entries have to be in place first.
    FillVendorList();
    if (auto* c = Combo(*this, IDC_LM_TAGREADER)) c->addItems({QStringLiteral("Old"), QStringLiteral("New")});
    if (auto* c = Combo(*this, IDC_LM_MODESTEMP)) c->addItems({QStringLiteral("Off"), QStringLiteral("On")});
    Select(*this, IDC_LM_MODEL, 0);
    Select(*this, IDC_LM_TAGREADER, 0);
    Select(*this, IDC_LM_MODESTEMP, 0);
    CheckRadioButton(IDC_LM_RADIO0, IDC_LM_RADIO2, IDC_LM_RADIO0);
    // The user can't edit these; the page fills them from what it reads. The model, vendor and
    // country lists are still read when a file is saved.
    for (int id : {IDC_LM_MAKERCOUNT, IDC_LM_SERIAL, IDC_LM_LCD, IDC_LM_HEADRES, IDC_LM_VENDOR, IDC_LM_COUNTRY,
                   IDC_LM_MODEL})
        EnableDlgItem(id, false);
    for (int id : {IDC_LM_ATTRGROUP, IDC_LM_ATTRLABEL, IDC_LM_ATTRIBUTE}) ShowDlgItem(id, true);
    EnableDlgItem(IDC_LM_ATTRIBUTE, false);
    const char16_t* sec = u"LAMINATOR_BUTTON";
    // Each button is enabled or disabled by its own key in the LAMINATOR_BUTTON section.
    EnableDlgItem(IDC_LM_GETCONFIG, ButtonFlag(sec, u"GETCONFIG"));
    EnableDlgItem(IDC_LM_SETCONFIG, ButtonFlag(sec, u"SETCONFIG"));
    EnableDlgItem(IDC_LM_SETDEFAULT, ButtonFlag(sec, u"SETDEFAULT"));
    EnableDlgItem(IDC_LM_SAVE, ButtonFlag(sec, u"SAVETOFILE"));
    EnableDlgItem(IDC_LM_LOAD, ButtonFlag(sec, u"LOADFROMFILE"));
    EnableDlgItem(IDC_LM_FIRMWARE, ButtonFlag(sec, u"FIRMWAREDOWNLOAD"));
    m_strLcd.clear();
    ShowTorqueProfile();
    return true;
}

void CDlgLaminator::ReadAtAttach() {
    ReadFilmType();
    OnGetConfig();
}

// The second character of the information text names the film: '2' gives index 0 and words 100 to
// 109, 'O' gives 29 and words 390 to 399, the last ones before the torque profile at 400. After a
// failed read or a character outside that range the earlier index stays in use.
void CDlgLaminator::ReadFilmType() {
    char text[100] = {};
    if (m_Qelm.GetLaminInfo(text) != QLM_OK) return;
    // The length is bounded by the buffer, so a text that fills all 100 bytes without a closing
    // zero is still read within it.
    m_strLaminInfo = QString::fromLatin1(text, static_cast<int>(strnlen(text, 100)));
    const auto film = static_cast<unsigned char>(text[1]);
    // Only the thirty blocks exist: a character above 'O' keeps the index,
    // so no film values are ever addressed in the torque profile or beyond.
    if (film >= '2' && film - '2' < 30) m_nFilmIndex = static_cast<std::uint8_t>(film - '2');
}

// Returns the code stored with the entry, not its position: for model 0, position 8 gives 10. With
// no list or no selection it is -1.
int CDlgLaminator::VendorCode() const {
    auto* v = Combo(*this, IDC_LM_VENDOR);
    if (!v || v->currentIndex() < 0) return -1;
    return v->currentData().toInt();
}

// Rebuilds the list for the selected model and falls back to its first vendor and to a country
// list of one entry. A vendor read from the module must therefore be selected after this call, not
// before.
void CDlgLaminator::FillVendorList() {
    auto* v = Combo(*this, IDC_LM_VENDOR);
    if (!v) return;
    v->clear();
    if (Selected(*this, IDC_LM_MODEL) == 1) {
        for (const Vendor& e : kVendorsModel1) v->addItem(QString::fromStdU16String(e.text), e.code);
    } else {
        for (const Vendor& e : kVendorsModel0) v->addItem(QString::fromStdU16String(e.text), e.code);
    }
    v->setCurrentIndex(0);
    if (auto* c = Combo(*this, IDC_LM_COUNTRY)) {
        c->clear();
        c->addItem(QStringLiteral("DC : Default"));
        c->setCurrentIndex(0);
    }
    // Puts back the title last read from the module, replacing whatever the field shows.
    SetDlgItemText(IDC_LM_LCD, m_strLcd);
}

// A code the list lacks is added as an entry of its own, so that VendorCode still returns it and a
// saved file keeps it: 12 appears as "* 0C : 0C". The text shows only the low byte, while the item
// data holds the whole code.
void CDlgLaminator::SelectVendor(int code) {
    auto* v = Combo(*this, IDC_LM_VENDOR);
    if (!v) return;
    const int i = v->findData(code);
    if (i >= 0) {
        v->setCurrentIndex(i);
        return;
    }
    v->addItem(QString::asprintf("* %02X : %02X", code & 0xFF, code & 0xFF), code);
    v->setCurrentIndex(v->count() - 1);
}

// The position in this list is the country number: OnGetConfig selects by it and SaveConfigFile
// stores it. Entries must keep their places, with the default at 0. The vendor has to be selected
// before the call, since it decides the contents.
void CDlgLaminator::FillCountryList() {
    auto* c = Combo(*this, IDC_LM_COUNTRY);
    if (!c) return;
    const int vendor = VendorCode();
    c->clear();
    if (Selected(*this, IDC_LM_MODEL) == 1) {
        c->addItem(QStringLiteral("DC : Default"));
        if (vendor == 2) {
            c->addItem(QStringLiteral("US : North America Region"));
            c->setCurrentIndex(1);
        } else {
            c->setCurrentIndex(0);
        }
        return;
    }
    // Project codes take positions 1 to 15, shown as P1 to PF.
    if (vendor == kProjectVendor) {
        c->addItem(QStringLiteral("DC : Default Code"));
        for (int i = 1; i < 16; ++i) c->addItem(QString::asprintf("P%X : Project Code %d", i, i));
    } else if (vendor == kCustomerVendor) {
        c->addItem(QStringLiteral("DC : Default"));
        const std::string ini = ProgramFolder() + "SubRegion.ini";
        const int max = GetPrivateProfileInt(u"REGION", u"MaxItems", 0, ini);
        // An entry reads "number, name": "1, North" gives n = 1 and the name "North". An entry
        // that does not fit is passed over and the loop goes on with the next.
        for (int i = 1; i <= max; ++i) {
            std::u16string v = GetPrivateProfileString(u"REGION", Format(u"item%d", i), u"", ini);
            if (v.size() > 127) v.resize(127);
            const std::size_t comma = v.find(u',');
            if (comma == std::u16string::npos) continue;  // not an entry
            const long long n = U16ToInt(v.substr(0, comma));
            // Skips the comma and the one character after it. The length test guards substr, which
            // throws for a start past the end: "5," has its comma at 1 and length 2, so the name
            // is empty.
            const std::u16string name = comma + 2 <= v.size() ? v.substr(comma + 2) : std::u16string();
            // The number must be from 1 to the present count, so the default keeps position 0 and
            // no gap arises. With only the default in the list, "1, X" is taken and "2, X" is
            // skipped. Inserting at a position already in use moves the later entries down by one.
            // A name starting with a second space is skipped too.
            if (n <= 0 || n > c->count() || (!name.empty() && name[0] == u' ')) continue;
            c->insertItem(static_cast<int>(n), QString::fromStdU16String(name));
        }
    } else {
        c->addItem(QStringLiteral("DC : Default"));
    }
    c->setCurrentIndex(0);
    SetDlgItemText(IDC_LM_LCD, m_strLcd);
}

// Only visibility changes. The two hidden rows keep their values and are still written to the
// module and saved to a file. With no button checked, row 0 is shown.
void CDlgLaminator::ShowTorqueProfile() {
    const int checked = GetCheckedRadioButton(IDC_LM_RADIO0, IDC_LM_RADIO2);
    const int row = checked ? checked - IDC_LM_RADIO0 : 0;
    for (int p = 0; p < 3; ++p)
        for (int k = 0; k < 10; ++k) ShowDlgItem(IDC_LM_PROFILE0 + p * 10 + k, p == row);
}

// Reads the module word by word into the fields and stops at the first failure, so the fields
// before that point are new and the rest are old. The order counts: the film index comes before
// the film block, the model before the vendor list, and the vendor before the country list.
void CDlgLaminator::OnGetConfig() {
    ReadFilmType();
    if (!ReadVersion()) return;
    if (!ReadSerial()) return;
    // Returns false on a failed read so that each loop below can end the whole method.
    auto readInto = [this](int address, int id) {
        std::int32_t v = 0;
        if (!ReadWord(address, v)) return false;
        SetDlgItemText(id, QString::number(v));
        return true;
    };
    for (int a : {4, 5, 6})
        if (!readInto(a, ItemAt(a).id)) return;
    // The model code: one word, its bytes cut at the first zero and reversed.
    {
        std::vector<std::uint32_t> words;
        int received = 0;
        m_nLastResult = m_Qelm.ReadBackupMemory(9, 1, words, received);
        if (m_nLastResult != QLM_OK) return ShowResultError(m_nLastResult);
        // The buffer starts as zeros, so when no word is received the code is empty and "BL" is
        // selected.
        char b[4] = {};
        if (received > 0 && !words.empty()) std::memcpy(b, words.data(), 4);
        std::u16string code = AnsiToU16(std::string_view(b, strnlen(b, 4)));
        // The word holds the letters back to front: bytes 'N', 'V', 0, 0 are cut to "NV" and
        // turned into "VN", which selects entry 1. Any other text selects entry 0.
        std::reverse(code.begin(), code.end());
        Select(*this, IDC_LM_MODEL, code == u"VN" ? 1 : 0);
        // Done now because the list differs by model; the vendor itself is read and selected near
        // the end.
        FillVendorList();
    }
    for (int a : {10, 11})
        if (!readInto(a, ItemAt(a).id)) return;
    {
        std::int32_t attr = 0;
        if (!ReadWord(12, attr)) return;
        SetDlgItemText(IDC_LM_ATTRIBUTE, QString::number(attr));
        // The tag reader is bit 8 and the mode bit 9 of the attribute: 774, which is 0x306,
        // selects "New" and "On", while 6 selects "Old" and "Off".
        Select(*this, IDC_LM_TAGREADER, (attr >> 8) & 1);
        Select(*this, IDC_LM_MODESTEMP, (attr >> 9) & 1);
    }
    {
        std::vector<std::uint32_t> words;
        int received = 0;
        // Four words are 16 bytes, the length the LCD field is limited to.
        m_nLastResult = m_Qelm.ReadBackupMemory(13, 4, words, received);
        if (m_nLastResult != QLM_OK) return ShowResultError(m_nLastResult);
        // The member has to be updated as well as the field, because FillCountryList may write it
        // back into the field at the end of this method.
        m_strLcd = DecodeGroupText(words, received);
        SetDlgItemText(IDC_LM_LCD, m_strLcd);
    }
    for (int a : {17, 18, 19, 20, 21, 22})
        if (!readInto(a, ItemAt(a).id)) return;
    // Only the block of the reported film is shown: index 3 reads words 130 to 139.
    for (int i = 0; i < 10; ++i)
        if (!readInto(100 + 10 * m_nFilmIndex + i, kFilmIds[i])) return;
    // Words 400 to 429 go to the three rows in turn, ten each, so word 414 lands in row 1, column
    // 4.
    for (int n = 0; n < 30; ++n)
        if (!readInto(400 + n, IDC_LM_PROFILE0 + n)) return;
    std::int32_t country = 0, vendor = 0;
    if (!ReadWord(7, country)) return;
    SetDlgItemText(IDC_LM_COUNTRYNUM, QString::number(country));
    country = ParseDecimal(GetDlgItemText(IDC_LM_COUNTRYNUM));  // after its range check
    if (!ReadWord(8, vendor)) return;
    SetDlgItemText(IDC_LM_VENDORNUM, QString::number(vendor));
    // Must come before FillCountryList, which asks VendorCode which entries to offer.
    SelectVendor(vendor);
    FillCountryList();
    // A number with no entry leaves the list without a selection instead of showing a wrong
    // country.
    if (auto* c = Combo(*this, IDC_LM_COUNTRY)) c->setCurrentIndex(country >= 0 && country < c->count() ? country : -1);
    ShowTorqueProfile();
}

// First offers to save the present settings to a file, then writes the fields to the module.
// Cancelling the file dialog does not stop the writing. The writes end at the first failure, and
// the words already written stay changed. The words for country, vendor, model and maker count, 7
// to 9 and 11, are not written here.
void CDlgLaminator::OnSetConfig() {
    // The flag holds for this one save only; the page's save button runs with it cleared.
    m_bNoTag = true;
    OnSaveToFile();
    m_bNoTag = false;
    std::int32_t attr = ParseDecimal(GetDlgItemText(IDC_LM_ATTRIBUTE));
    // This test stands before the first write, so a refused attribute leaves the module as it was.
    if (attr == 0) {
        MessageBox(u"Please check Device Attribute.\n\nThe value can not be \"0\"", u"", MB_OK | MB_ICONERROR,
                   widget());
        return;
    }
    // Both tests are needed, since code 7 stands for Oceania when model 1 is selected.
    if (Selected(*this, IDC_LM_MODEL) == 0 && VendorCode() == kCustomerVendor) {
        const std::u16string q = Format(u"Customer default setting (CU : Customer):\n\nLCD title \"%s\", card-in from "
                                        u"the rear, card-out to the front.\n\nContinue?",
                                        std::u16string(kCustomerTitle));
        if (MessageBox(q, u"", MB_YESNO | MB_ICONWARNING, widget()) == IDYES) {
            // Sets bits 1 and 2 and keeps the others, so 1 becomes 7. The result has to go back
            // into the field, because the attribute is read from there again before it is written.
            attr |= 6;
            SetDlgItemText(IDC_LM_ATTRIBUTE, QString::number(attr));
            SetDlgItemText(IDC_LM_LCD, QString::fromStdU16String(kCustomerTitle));
        }
    }
    for (int a : kWriteOrder)
        if (!WriteWord(a, ParseDecimal(GetDlgItemText(ItemAt(a).id)))) return;
    attr = ParseDecimal(GetDlgItemText(IDC_LM_ATTRIBUTE));
    std::int32_t next = attr;
    // The two lists decide bits 8 and 9, whatever the field says, and the other bits pass
    // unchanged: 774 with "Old" and "On" becomes 518.
    next = Selected(*this, IDC_LM_TAGREADER) == 1 ? (next | 0x100) : (next & ~0x100);
    next = Selected(*this, IDC_LM_MODESTEMP) == 1 ? (next | 0x200) : (next & ~0x200);
    if (next != attr) SetDlgItemText(IDC_LM_ATTRIBUTE, QString::number(next));
    if (!WriteWord(12, next)) return;
    // Writes only the reported film's ten words; the other 29 blocks stay as they are.
    for (int i = 0; i < 10; ++i)
        if (!WriteWord(100 + 10 * m_nFilmIndex + i, ParseDecimal(GetDlgItemText(kFilmIds[i])))) return;
    for (int n = 0; n < 30; ++n)
        if (!WriteWord(400 + n, ParseDecimal(GetDlgItemText(IDC_LM_PROFILE0 + n)))) return;
    MessageBox(u"*** Set Config Success ***", u"", MB_OK | MB_ICONWARNING, widget());
}

// Works through the fields: the defaults are put into them, and OnSetConfig writes the number
// items from there. Then all thirty film blocks and the torque profile go out as two bulk writes,
// each of which ends the method if it fails.
void CDlgLaminator::OnSetDefault() {
    if (MessageBox(u"Set to default value. \n\ncurrent config setting can be changed.\n\nContinue?", u"",
                   MB_YESNO | MB_ICONWARNING, widget()) != IDYES)
        return;
    // kWriteOrder leaves out address 11, the one item whose key is null, so each lookup here has a
    // key.
    for (int a : kWriteOrder)
        SetDlgItemText(ItemAt(a).id, QString::fromStdU16String(PendorIniString(u"LAMINATOR", ItemAt(a).key, u"0")));
    OnSetConfig();
    // Thirty blocks of ten words, laid out as in the module from address 100: field 2 of film 3 is
    // element 32 and lands at 132. The size must match the count of 300 passed to the write.
    std::vector<std::uint32_t> films(300, 0);
    for (int f = 0; f < 30; ++f)
        for (int i = 0; i < 10; ++i) {
            // Each value passes through its edit field and is parsed from there, so the fields end
            // up showing film 29. OnGetConfig at the end brings back the reported film.
            SetDlgItemText(kFilmIds[i],
                           QString::fromStdU16String(PendorIniString(FilmSection(f), Format(u"VALUE%02d", i + 1), u"0")));
            films[static_cast<std::size_t>(10 * f + i)] = static_cast<std::uint32_t>(ParseDecimal(GetDlgItemText(kFilmIds[i])));
        }
    m_nLastResult = m_Qelm.WriteBackupMemory(100, 300, films.data());
    if (m_nLastResult != QLM_OK) return ShowResultError(m_nLastResult);
    std::vector<std::uint32_t> profile(30, 0);
    // The key carries the word's own address, VALUE400 to VALUE429, unlike the film keys, which
    // count from VALUE01 to VALUE10 in each section.
    for (int n = 0; n < 30; ++n) {
        SetDlgItemText(IDC_LM_PROFILE0 + n,
                       QString::fromStdU16String(PendorIniString(u"LAMINATOR", Format(u"VALUE%d", 400 + n), u"0")));
        profile[static_cast<std::size_t>(n)] = static_cast<std::uint32_t>(ParseDecimal(GetDlgItemText(IDC_LM_PROFILE0 + n)));
    }
    m_nLastResult = m_Qelm.WriteBackupMemory(400, 30, profile.data());
    if (m_nLastResult != QLM_OK) return ShowResultError(m_nLastResult);
    // Reads everything back, so the page shows what the module now holds and not the defaults that
    // were sent.
    OnGetConfig();
    ShowTorqueProfile();
}

void CDlgLaminator::OnSaveToFile() {
    const QString path = AskSavePath(QStringLiteral("_QLMT_LM"));
    if (!path.isEmpty()) SaveConfigFile(path);
}

// The order of the words is the file's layout, and LoadConfigFile finds each one by position: 0 to
// 8 the general settings, 9 to 18 the film block, 19 to 24 words 17 to 22, and 25 to 54 the
// profile. A change here needs the same change there. The vendor is stored as its code, the model
// and country as list positions.
bool CDlgLaminator::SaveConfigFile(const QString& path) {
    QlmDatFile f;
    f.moduleType = m_Module.nType;
    f.formatVersion = 2;
    f.versionText = VersionText().toStdU16String();
    f.serialText = SerialText().toStdU16String();
    auto num = [this](int id) { return ParseDecimal(GetDlgItemText(id)); };
    f.words = {num(IDC_LM_MAXTORQUE), num(IDC_LM_MINTORQUE), num(IDC_LM_HEADTORQUE),
               Selected(*this, IDC_LM_MODEL), VendorCode(), Selected(*this, IDC_LM_COUNTRY),
               num(IDC_LM_USERCOUNT), num(IDC_LM_MAKERCOUNT), num(IDC_LM_ATTRIBUTE)};
    f.lcdTitle = GetDlgItemText(IDC_LM_LCD).toStdU16String();
    for (int id : kFilmIds) f.words.push_back(num(id));
    for (int a : {17, 18, 19, 20, 21, 22}) f.words.push_back(num(ItemAt(a).id));
    for (int n = 0; n < 30; ++n) f.words.push_back(num(IDC_LM_PROFILE0 + n));
    return WriteQlmDatFile(path.toStdString(), f, widget());
}

void CDlgLaminator::OnLoadFromFile() {
    const QString path = AskLoadPath();
    if (!path.isEmpty()) LoadConfigFile(path);
}

// Fills the page only; nothing reaches the module until the settings are written. `ids` mirrors
// the word order of SaveConfigFile, with a 0 holding the place of each word that is not taken, so
// that the later ones stay aligned.
void CDlgLaminator::LoadConfigFile(const QString& path) {
    QlmDatFile f;
    const QlmDatReadResult r = ReadQlmDatFile(path.toStdString(), 5, f, widget());
    if (r.status == QlmDatRead::Ignored) return;
    // The field of each body word the page takes (0: read, not taken).
    std::vector<int> ids = {IDC_LM_MAXTORQUE, IDC_LM_MINTORQUE, IDC_LM_HEADTORQUE, 0, 0, 0, IDC_LM_USERCOUNT, 0,
                            IDC_LM_ATTRIBUTE};
    for (int id : kFilmIds) ids.push_back(id);
    for (int a : {17, 18, 19}) ids.push_back(ItemAt(a).id);
    ids.push_back(0);  // "Head Resister : "
    for (int a : {21, 22}) ids.push_back(ItemAt(a).id);
    for (int n = 0; n < 30; ++n) ids.push_back(IDC_LM_PROFILE0 + n);
    // A file that ends early fills only the fields it has words for, and words beyond the known
    // fields are left aside.
    for (int i = 0; i < r.wordsRead && i < static_cast<int>(ids.size()); ++i) {
        const std::int32_t v = f.words[static_cast<std::size_t>(i)];
        if (!ids[static_cast<std::size_t>(i)]) continue;
        SetDlgItemText(ids[static_cast<std::size_t>(i)], QString::number(v));
        // The lists must follow the loaded attribute: OnSetConfig takes bits 8 and 9 from them and
        // would otherwise write the old choice over the loaded one.
        if (ids[static_cast<std::size_t>(i)] == IDC_LM_ATTRIBUTE) {
            Select(*this, IDC_LM_TAGREADER, (v >> 8) & 1);
            Select(*this, IDC_LM_MODESTEMP, (v >> 9) & 1);
        }
    }
}

bool CDlgLaminator::OnCommand(int id, int code) {
    if (code == EN_CHANGE) {
        // The comma operator runs the clamp and then returns true. These changes also come from
        // texts the page sets itself, which is how OnGetConfig gets the country number
        // range-checked.
        if (id == IDC_LM_MAXTORQUE || id == IDC_LM_MINTORQUE) return ClampRangeField(*this, id, 1000), true;
        if (id == IDC_LM_HEADTORQUE || id == IDC_LM_COUNTRYNUM) return ClampRangeField(*this, id, 999999999), true;
        return false;
    }
    if (code != BN_CLICKED) return false;
    switch (id) {
    case IDC_LM_GETCONFIG: OnGetConfig(); return true;
    case IDC_LM_SETCONFIG: OnSetConfig(); return true;
    case IDC_LM_SETDEFAULT: OnSetDefault(); return true;
    case IDC_LM_SAVE: OnSaveToFile(); return true;
    case IDC_LM_LOAD: OnLoadFromFile(); return true;
    case IDC_LM_FIRMWARE: OnFirmwareDownload(); return true;
    case IDC_LM_RADIO0:
    case IDC_LM_RADIO0 + 1:
    case IDC_LM_RADIO2: ShowTorqueProfile(); return true;
    default: return false;
    }
}

}  // namespace pendor

// The module firmware download dialog: the ".bin" file read whole and
// accepted by the marker of the module's kind, the switch to the boot
// loader, the blocks of 2048 bytes written at their offsets, and the switch
// back to the application.
#include "DlgFirmDown.h"

#include <QComboBox>
#include <QProgressBar>
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>

#include "framework/DialogServices.h"
#include "platform/Clock.h"
#include "platform/Format.h"
#include "platform/FormatQt.h"
#include "platform/MessageBox.h"

namespace pendor {

using namespace brelo;

namespace {

enum : int {
    IDD_DLG_FIRMDOWN = 414,
    IDC_EDIT_PATH = 286,
    IDC_BTN_BROWSE = 149,
    IDC_PROGRESS = 379,
    IDC_BTN_DOWNLOAD = 143,
    IDC_COMBO_REBOOT = 181,
    IDC_COMBO_REBOOTMODE = 182,
    IDC_BTN_REBOOT = 150,
};

// An image of 5000 bytes goes out as three writes, of 2048, 2048 and 904 bytes, at offsets 0, 2048
// and 4096.
constexpr int kBlock = 2048;

// The reboot lists and button are built hidden, yet OnInitDialog fills the lists and OnCommand
// still routes the button to OnReboot.
DialogTemplate FirmDownTemplate() {
    DialogTemplate t;
    t.id = IDD_DLG_FIRMDOWN;
    t.caption = u"Firmware Download";
    t.cx = 300;
    t.cy = 92;
    t.controls = {
        {Ctl::GroupBox, IDC_STATIC, u"Firmware Download", 7, 7, 286, 78},
        {Ctl::Edit, IDC_EDIT_PATH, u"", 16, 22, 212, 13},
        {Ctl::Button, IDC_BTN_BROWSE, u"Browse", 234, 21, 50, 15},
        {Ctl::Progress, IDC_PROGRESS, u"", 16, 42, 268, 12},
        {Ctl::Button, IDC_BTN_DOWNLOAD, u"Download", 176, 62, 52, 15},
        {Ctl::Button, IDCANCEL, u"Cancel", 234, 62, 50, 15},
        {Ctl::Static, IDC_STATIC, u"Reboot :", 16, 64, 30, 8, CTL_HIDDEN},
        {Ctl::DropDownList, IDC_COMBO_REBOOT, u"", 48, 62, 30, 40, CTL_HIDDEN},
        {Ctl::Static, IDC_STATIC, u"Reboot Mode:", 82, 64, 44, 8, CTL_HIDDEN},
        {Ctl::DropDownList, IDC_COMBO_REBOOTMODE, u"", 128, 62, 44, 40, CTL_HIDDEN},
        {Ctl::Button, IDC_BTN_REBOOT, u"Reboot", 120, 62, 50, 15, CTL_HIDDEN},
    };
    return t;
}

// The casts matter: tolower is undefined for a negative value other than EOF, which a plain char
// above 127 can be.
bool EqualNoCase(std::uint8_t a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
}

}  // namespace

// Takes the size by seeking to the end, then reads it all in one go. An empty file succeeds with
// no bytes; every failure leaves `data` empty.
bool ReadWholeFile(const std::string& path, std::vector<std::uint8_t>& data) {
    data.clear();
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    // tellg reports failure as -1, which would turn into a huge size in the resize below.
    if (size < 0) return false;
    in.seekg(0, std::ios::beg);
    data.resize(static_cast<std::size_t>(size));
    // The size test comes first, so an empty file skips the read; a read that comes up short drops
    // the partial bytes.
    if (size > 0 && !in.read(reinterpret_cast<char*>(data.data()), size)) {
        data.clear();
        return false;
    }
    return true;
}

CDlgFirmDown::CDlgFirmDown(QWidget* parent) : CSubDlgBase(FirmDownTemplate(), parent) {}

// Types 1 and 7 share one text, and type 2 takes the same one when `hopperFirmware` is not zero.
// The default text is searched for like any other marker, so for an unlisted type a file passes
// only if it holds that very text.
std::string CDlgFirmDown::MarkerFor(int moduleType, int hopperFirmware) {
    switch (moduleType) {
    case 1:
    case 7: return "Brelo P Hopper/Stacker ver";
    case 2: return hopperFirmware ? "Brelo P Hopper/Stacker ver" : "Brelo P Multi Hopper ver";
    case 5: return "Brelo P Laminator ver";
    case 6: return "Brelo P Flipper ver";
    default: return "Erorr wrong file";
    }
}

bool CDlgFirmDown::ContainsMarker(const std::vector<std::uint8_t>& data, const std::string& marker) {
    const std::size_t m = marker.size();
    if (data.size() <= m) return false;
    // The bound keeps data[pos + k] inside the data: with 10 bytes and a marker of 4, pos runs
    // from 0 to 6 and the last byte looked at is 9.
    for (std::size_t pos = 0; pos + m <= data.size(); ++pos) {
        std::size_t k = 0;
        while (k < m && EqualNoCase(data[pos + k], marker[k])) ++k;
        if (k == m) return true;
    }
    return false;
}

// The prefix is looked for in the marker, not in the data. Of the texts MarkerFor returns only
// "Brelo P Multi Hopper ver" starts with it, and for that one the data is not searched.
bool CDlgFirmDown::Accepts(const std::vector<std::uint8_t>& data, const std::string& marker) {
    static const std::string multi = "brelo p multi";
    // The length test must stand before std::equal, which reads as many characters from the marker
    // as the prefix has.
    const bool controller = marker.size() >= multi.size() &&
                            std::equal(multi.begin(), multi.end(), marker.begin(), [](char a, char b) {
                                return std::tolower(static_cast<unsigned char>(a)) ==
                                       std::tolower(static_cast<unsigned char>(b));
                            });
    return controller || ContainsMarker(data, marker);
}

// Returns 1 when the dialog can work and 0 when its own link did not open. The marker is worked
// out here once, so m_nHopperFirmware has to be set before this call. Packet notification is set
// up only for an own link; with a shared one the method has already returned.
int CDlgFirmDown::Attach(const ModuleEntry& entry, ModulePortSlot* sharedSlot) {
    CSubDlgBase::Attach(entry, sharedSlot);
    m_marker = MarkerFor(entry.nType, m_nHopperFirmware);
    if (sharedSlot) {
        m_Qelm.UseSharedSlot(sharedSlot);
        return 1;
    }
    const std::int32_t code = m_Qelm.Open(entry);
    if (code != QLM_OK) {
        MessageBox(Format(u"[Stacker %X] Open Failed... (code:%08X)", entry.nIndex, static_cast<std::uint32_t>(code)),
                   u"", MB_OK | MB_ICONWARNING, widget());
        return 0;
    }
    m_Qelm.SetNotify(MainWindow(), WM_QLM_PACKET);
    return 1;
}

bool CDlgFirmDown::OnInitDialog() {
    if (auto* c = Item<QComboBox>(IDC_COMBO_REBOOT)) {
        c->addItems({QStringLiteral("Yes"), QStringLiteral("No")});
        c->setCurrentIndex(0);
    }
    if (auto* c = Item<QComboBox>(IDC_COMBO_REBOOTMODE)) {
        c->addItems({QStringLiteral("Boot Loader"), QStringLiteral("Application Mode")});
        c->setCurrentIndex(0);
    }
    return true;
}

CQelm& CDlgFirmDown::Active() { return m_Qelm; }

// A shared link stays open here, since its other users still work on it.
void CDlgFirmDown::CloseOwnLink() {
    if (SharesLink()) return;
    m_Qelm.ClearLastEcho();
    m_Qelm.Close();
}

void CDlgFirmDown::OnBrowse() {
    QString current = GetDlgItemText(IDC_EDIT_PATH).left(1023);
    FileDialogRequest req;
    req.kind = FileDialogKind::Open;
    req.filter = QStringLiteral("Vexolo-P Binary File (*.bin)|*.bin||");
    req.flags = OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
    // Either kind of slash may end the folder, and the later one wins. In "C:\fw\a.bin" the last
    // slash is at 5, so the dialog starts in "C:\fw"; with no slash both searches give -1 and no
    // start folder is set.
    const int slash = std::max(current.lastIndexOf(QLatin1Char('/')), current.lastIndexOf(QLatin1Char('\\')));
    if (slash >= 0) req.initialPath = current.left(slash);
    const FileDialogResult r = ShowFileDialog(req);
    // Cancelling keeps the path that was there, while a refused file empties the field.
    if (!r.ok) return;
    std::vector<std::uint8_t> data;
    if (!ReadWholeFile(r.path().toStdString(), data)) std::fputs("file open error\n", stdout);
    if (Accepts(data, m_marker)) {
        SetDlgItemText(IDC_EDIT_PATH, r.path());
    } else {
        MessageBox(u"The file is not proper firmware...", u"", MB_OK | MB_ICONINFORMATION, widget());
        SetDlgItemText(IDC_EDIT_PATH, QString());
    }
}

// Runs start to end on the GUI thread: check the file, enter the boot loader, write the blocks,
// return to the application, close the link, end the dialog. The early returns all come before the
// first reset, so they leave the module alone and the dialog open.
void CDlgFirmDown::OnDownload() {
    const QString path = GetDlgItemText(IDC_EDIT_PATH).trimmed();
    if (path.isEmpty()) {
        MessageBox(u"Please choose .bin file first...", u"", MB_OK | MB_ICONINFORMATION, widget());
        return;
    }
    // The file is read once, before the module is touched, and checked
    // like a browsed one; the bytes checked are the bytes sent.
    std::vector<std::uint8_t> data;
    if (!ReadWholeFile(path.toStdString(), data)) {
        MessageBox(Format(u"File Open Failed !!!\n\n%s", QArg(path)), u"", MB_OK | MB_ICONINFORMATION, widget());
        return;
    }
    if (!Accepts(data, m_marker)) {
        MessageBox(u"The file is not proper firmware...", u"", MB_OK | MB_ICONINFORMATION, widget());
        return;
    }
    CQelm& link = Active();
    // Reset takes 1 to enter the boot loader and 0 to leave it, or 5 and 4 when m_nHopperFirmware
    // is set; the two calls in this method must use the same pair.
    link.Reset(m_nHopperFirmware ? 5 : 1);
    // Offsets and the gauge's range are int, so the length is capped at the largest int.
    const int length = static_cast<int>(std::min<std::size_t>(data.size(), 0x7FFFFFFF));
    auto* gauge = Item<QProgressBar>(IDC_PROGRESS);
    if (gauge) {
        gauge->setRange(0, length);
        gauge->setValue(0);
    }
    m_nBlocks = 0;
    m_nFailedOffset = -1;
    std::int32_t failure = QLM_OK;
    int offset = 0;
    while (offset < length) {
        const int n = std::min(kBlock, length - offset);
        failure = link.WriteMemory(static_cast<std::uint32_t>(offset), data.data() + offset, n);
        // Leaving before `offset` moves on keeps it at the start of the failed block: if the third
        // write fails, m_nBlocks is 2 and `offset` is 4096.
        if (failure != QLM_OK) break;
        offset += n;
        ++m_nBlocks;
        // The transfer holds the GUI thread: the gauge draws itself at once.
        if (gauge) {
            gauge->setValue(offset);
            gauge->repaint();
        }
    }
    data.clear();
    Sleep(1000);
    if (failure == QLM_OK) {
        // Only a complete image is started; after a failed write the module is not switched back.
        link.Reset(m_nHopperFirmware ? 4 : 0);
    } else {
        m_nFailedOffset = offset;
        MessageBox(Format(u"Firmware download failed at offset %d (code:%08X).\n\nThe module stays in its boot loader.",
                          offset, static_cast<std::uint32_t>(failure)),
                   u"", MB_OK | MB_ICONWARNING, widget());
    }
    CloseOwnLink();
    Sleep(100);
    // The dialog ends with IDOK after a failed write too; a caller tells the two apart by
    // FailedOffset, which is -1 on success.
    EndDialog(IDOK);
}

// The list position is the reverse of the code: entry 0, "Boot Loader", sends 1, while entry 1 or
// a missing list sends 0.
void CDlgFirmDown::OnReboot() {
    auto* mode = Item<QComboBox>(IDC_COMBO_REBOOTMODE);
    const std::int32_t code = Active().Reset(mode && mode->currentIndex() == 0 ? 1 : 0);
    if (code != QLM_OK)
        MessageBox(Format(u"Reboot Error...\r\nError Code : 0x%08X", static_cast<std::uint32_t>(code)), u"",
                   MB_OK | MB_ICONINFORMATION, widget());
}

void CDlgFirmDown::OnCancel() {
    m_Qelm.ClearLastEcho();
    m_Qelm.Close();
    EndDialog(IDCANCEL);
}

bool CDlgFirmDown::OnCommand(int id, int code) {
    if (code != BN_CLICKED) return false;
    switch (id) {
    case IDC_BTN_BROWSE: OnBrowse(); return true;
    case IDC_BTN_DOWNLOAD: OnDownload(); return true;
    case IDC_BTN_REBOOT: OnReboot(); return true;
    default: return false;
    }
}

}  // namespace pendor

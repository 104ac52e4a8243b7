// The "Print" page: a design opened in the printer library with its page
// previews, the print data (or the built-in test card) handed to a printer
// module, its current job read back, printing or laminating started.
#include "SubDlgPrint.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QAbstractButton>
#include <QButtonGroup>
#include <QThread>
#include <array>
#include <cstring>

#include "TravikDlg.h"
#include "TravikIds.h"
#include "framework/DialogServices.h"
#include "platform/Clock.h"
#include "platform/FormatQt.h"

namespace travik {

using namespace brelo;

namespace {

// Handled in WindowProc by an immediate repaint of the page.
constexpr UINT WM_PRINT_REPAINT = WM_APP + 5;
// The high nibble 0xF matches neither the printer kind (0x4) nor the laminator kind (0x5), so the
// kind tests turn this value away too.
constexpr std::uint8_t kNoModule = 0xFF;
// The order is the page numbering: an index here is the page number handed to GetPreviewBitmap,
// GetMyPrnId and GetMyPrnData. Pages 0 and 1 are the front and back of card 1, pages 2 and 3 those
// of card 2, so reordering the ids would select the wrong page.
constexpr std::array<int, 4> kPageRadios{IDC_PRINT_P1_FRONT, IDC_PRINT_P1_BACK, IDC_PRINT_P2_FRONT, IDC_PRINT_P2_BACK};
constexpr int kSettingsSize = BreloBlocks::kPrinterSettingsP;
// Byte offsets of 32-bit fields inside the raw settings record. A sides field of 0 means front
// only and 1 means back only; OnOpen takes any other value as both sides.
constexpr int kCard1Enabled = 904, kCard1Sides = 908, kRibbonType = 5024, kCard2Enabled = 5056, kCard2Sides = 5060,
              kCleared1 = 9208, kCleared2 = 9220;

// memcpy keeps the access legal whatever the alignment of the offset. Nothing checks the range
// here: at + 4 must not exceed the size of the record.
std::int32_t Get32(const std::vector<std::uint8_t>& rec, int at) {
    std::int32_t v = 0;
    std::memcpy(&v, rec.data() + at, 4);
    return v;
}
void Put32(std::vector<std::uint8_t>& rec, int at, std::int32_t v) { std::memcpy(rec.data() + at, &v, 4); }

// The Custom entry only reserves the preview's rectangle; OnInitDialog puts the real view there.
// The ribbon label has an id of its own, unlike the plain captions, because its text is rewritten
// on each module change and read back by OnMake.
DialogTemplate PrintTemplate() {
    DialogTemplate t;
    t.id = IDD_PAGE_PRINT;
    t.cx = 466;
    t.cy = 241;
    t.controls = {
        {Ctl::Static, IDC_STATIC, u"Curr. Card Module :", 7, 9, 68, 10},
        {Ctl::DropDownList, IDC_PRINT_MODULE, u"", 77, 7, 70, 100},
        {Ctl::Static, IDC_PRINT_RIBBON, u"Ribbon :", 157, 9, 150, 10},
        {Ctl::Button, IDC_PRINT_OPEN, u"Open CBD", 7, 28, 50, 14},
        {Ctl::Edit, IDC_PRINT_PATH, u"", 61, 28, 186, 14, CTL_NUMBER},
        {Ctl::Button, IDC_PRINT_BROWSE, u"Browse", 251, 28, 50, 14},
        {Ctl::Static, IDC_STATIC, u"Page", 7, 52, 20, 10},
        {Ctl::Radio, IDC_PRINT_P1_FRONT, u"P1 Front", 31, 51, 45, 10, CTL_GROUP},
        {Ctl::Radio, IDC_PRINT_P1_BACK, u"P1 Back", 81, 51, 45, 10},
        {Ctl::Radio, IDC_PRINT_P2_FRONT, u"P2 Front", 131, 51, 45, 10},
        {Ctl::Radio, IDC_PRINT_P2_BACK, u"P2 Back", 181, 51, 45, 10},
        {Ctl::Static, IDC_STATIC, u">>> Document Preview <<<", 7, 68, 240, 10, CTL_CENTER | CTL_DISABLED},
        {Ctl::Custom, IDC_PRINT_PREVIEW, u"", 7, 80, 240, 151},
        {Ctl::Button, IDC_PRINT_MAKE, u"Make Print Data", 309, 28, 80, 14},
        {Ctl::Static, IDC_STATIC, u"PRN id", 393, 31, 30, 10},
        {Ctl::Edit, IDC_PRINT_MY_ID, u"", 425, 28, 36, 14, CTL_READONLY},
        {Ctl::Button, IDC_PRINT_DELETE, u"Delete Print Data", 309, 48, 80, 14},
        {Ctl::Button, IDC_PRINT_TRANSFER, u"Transfer Print Data", 309, 68, 80, 14},
        {Ctl::Button, IDC_PRINT_GET_ID, u"Get Print Data id", 309, 88, 80, 14},
        {Ctl::Static, IDC_STATIC, u"PRN id", 393, 91, 30, 10},
        {Ctl::Edit, IDC_PRINT_CURR_ID, u"", 425, 88, 36, 14, CTL_READONLY},
        {Ctl::Button, IDC_PRINT_START, u"Start Print/Laminate", 309, 112, 80, 14},
        {Ctl::Static, IDC_STATIC, u"+ Card-In", 393, 115, 32, 10},
        {Ctl::DropDownList, IDC_PRINT_CARD_IN, u"", 425, 112, 36, 60},
        {Ctl::Static, IDC_STATIC, u"Side", 393, 133, 30, 10},
        {Ctl::DropDownList, IDC_PRINT_SIDE, u"", 425, 130, 36, 60},
        {Ctl::Button, IDC_PRINT_CLEAR, u"Clear Document", 309, 152, 80, 14},
    };
    return t;
}

// The preview area: the page's bitmap stretched into the black frame.
class PreviewView : public QWidget {
public:
    // Keeps a pointer to the page's vector, not a copy. The vector object must therefore outlive
    // the view, while its contents may be replaced freely as long as update() follows.
    PreviewView(const std::vector<std::uint8_t>* bitmap, QWidget* parent) : QWidget(parent), bitmap_(bitmap) {}

protected:
    // Relies on the layout CopyPackedBitmap produces: a 40-byte header, optional masks, palette,
    // then pixels. With no bitmap, or one Qt can't decode, just the white area and its frame are
    // drawn.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        p.setPen(Qt::black);
        p.drawRect(rect().adjusted(0, 0, -1, -1));
        if (bitmap_->empty()) return;
        // A file header in front turns the packed bitmap into a BMP file.
        QByteArray file(14, '\0');
        file[0] = 'B', file[1] = 'M';
        const std::uint32_t size = std::uint32_t(14 + bitmap_->size());
        BreloBitmapInfoHeader hdr{};
        std::memcpy(&hdr, bitmap_->data(), sizeof(hdr));
        // A zero biClrUsed means a full palette at 8 bits or less. An 8-bit image with 256 colours
        // has its pixels at 14 + 40 + 1024 = 1078, a plain 24-bit one at 54; compression 3 adds
        // three 4-byte colour masks.
        const std::uint32_t colours = hdr.biBitCount <= 8 ? (hdr.biClrUsed ? hdr.biClrUsed : 1u << hdr.biBitCount) : 0;
        const std::uint32_t bits = 14 + 40 + colours * 4 + (hdr.biCompression == 3 ? 12 : 0);
        // In a BMP file header the total size sits at byte 2 and the pixel offset at byte 10. The
        // four reserved bytes between them stay zero from the fill above.
        std::memcpy(file.data() + 2, &size, 4);
        std::memcpy(file.data() + 10, &bits, 4);
        file.append(reinterpret_cast<const char*>(bitmap_->data()), qsizetype(bitmap_->size()));
        const QImage image = QImage::fromData(file, "BMP");
        if (image.isNull()) return;
        p.setRenderHint(QPainter::SmoothPixmapTransform, true);
        // The one-pixel inset keeps the black frame visible. The image fills the area without
        // regard to its own proportions.
        p.drawImage(rect().adjusted(1, 1, -1, -1), image);
    }

private:
    const std::vector<std::uint8_t>* bitmap_;
};

// Unchecks every page radio (an exclusive radio button cannot be unchecked
// alone).
void UncheckPages(const Dialog& page) {
    for (int id : kPageRadios) {
        auto* b = page.Item<QAbstractButton>(id);
        if (!b) continue;
        QButtonGroup* group = b->group();
        const bool exclusive = b->autoExclusive(), groupExclusive = group && group->exclusive();
        // Exclusivity can come from the button group or from the button's own autoExclusive flag,
        // and either one would refuse to leave no radio checked. Both are lifted for the uncheck
        // and then put back as they were found.
        if (group) group->setExclusive(false);
        b->setAutoExclusive(false);
        b->setChecked(false);
        b->setAutoExclusive(exclusive);
        if (group) group->setExclusive(groupExclusive);
    }
}

}  // namespace

// The table index is the library's ribbon type. Values outside 0 to 11 give the same text as entry
// 10.
QString RibbonName(std::int32_t type) {
    static const char* const kNames[] = {"YMCKO", "YMCKOK", "hYMCKO", "KO", "K", "BO",
                                         "B", "YMC", "YMCFKO", "Rewritable", "Unknown", "hYMCKOKO"};
    if (type < 0 || type > 11) return QStringLiteral("Unknown");
    return QString::fromLatin1(kNames[type]);
}

// Reverses the label text built in OnModuleChanged: from "Ribbon : YMCKO (120/200)" it cuts the
// part between the colon and the parenthesis, trims it to "YMCKO" and returns 0. An empty label or
// an unmatched name also gives 0, so the caller can't tell those from YMCKO. Changing the label's
// format means changing this parser.
std::int32_t RibbonTypeFromLine(const QString& line) {
    const qsizetype colon = line.indexOf(u':');
    if (colon < 0) return 0;
    const qsizetype paren = line.indexOf(u'(', colon + 1);
    if (paren < 0) return 0;
    const QString name = line.mid(colon + 1, paren - colon - 1).trimmed();
    // Whole names are compared, so "hYMCKO" is not mistaken for "YMCKO". Type 10 is skipped, which
    // sends the text "Unknown" to the fallback of 0.
    for (std::int32_t t = 0; t <= 11; ++t)
        if (t != 10 && name.compare(RibbonName(t), Qt::CaseInsensitive) == 0) return t;
    return 0;
}

// The first ".cbd" in the path has to be its ending, in lower case: "card.cbd" passes, while
// "card.CBD" and "a.cbd.cbd" do not.
bool IsDesignPath(const QString& path) {
    const qsizetype at = path.indexOf(QStringLiteral(".cbd"));
    return !path.isEmpty() && at >= 0 && at + 4 == path.size();
}

// Works out the size of a packed bitmap from its header alone, since the caller has just a pointer
// and no length. Returns an empty vector for null or for a header it can't size.
std::vector<std::uint8_t> CopyPackedBitmap(const BreloBitmapInfoHeader* b) {
    if (!b || b->biSize < 40 || b->biWidth <= 0 || b->biHeight == 0 || b->biPlanes != 1) return {};
    const std::uint32_t bitCount = b->biBitCount;
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32) return {};
    const std::uint64_t width = std::uint64_t(b->biWidth);
    // A negative height marks a top-down bitmap. Widening to 64 bits before negating avoids
    // overflow at the smallest 32-bit value; the sign itself stays in the copied header.
    const std::uint64_t height = std::uint64_t(b->biHeight < 0 ? -std::int64_t(b->biHeight) : b->biHeight);
    // Rows are padded to whole 32-bit words: 10 pixels at 24 bits are 240 bits, (240 + 31) / 32 =
    // 8 words, so 32 bytes instead of 30.
    const std::uint64_t stride = ((width * bitCount + 31) / 32) * 4;
    const std::uint64_t colours = bitCount <= 8 ? (b->biClrUsed ? std::min<std::uint64_t>(b->biClrUsed, 256) : 1u << bitCount) : 0;
    const std::uint64_t masks = b->biCompression == 3 ? 12 : 0;
    const std::uint64_t total = 40 + masks + colours * 4 + stride * height;
    if (total > (std::uint64_t{1} << 28)) return {};  // no card bitmap comes near this
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(b);
    std::vector<std::uint8_t> copy(bytes, bytes + total);
    BreloBitmapInfoHeader hdr{};
    std::memcpy(&hdr, copy.data(), sizeof(hdr));
    hdr.biSize = 40;  // the copy holds the basic header only
    // Storing the resolved count lets the paint code arrive at the same palette size: an 8-bit
    // source with biClrUsed 0 is saved with 256.
    hdr.biClrUsed = std::uint32_t(colours);
    std::memcpy(copy.data(), &hdr, sizeof(hdr));
    return copy;
}

CSubDlgPrint::CSubDlgPrint(CTravikDlg* owner)
    : CSubDlgBase(PrintTemplate(), owner, IDD_PAGE_PRINT, QStringLiteral("Print")) {}

// Runs before the members are destroyed, so the handle is released while m_Preview, which the
// preview view points to, still exists.
CSubDlgPrint::~CSubDlgPrint() { DestroyHandle(); }

// The base class initialises first. The combo pointer has to be set here before SetDeviceInfo can
// use it.
bool CSubDlgPrint::OnInitDialog() {
    CSubDlgBase::OnInitDialog();
    m_pModuleCombo = Combo(IDC_PRINT_MODULE);
    QComboBox* cardIn = Combo(IDC_PRINT_CARD_IN);
    // The item data, not the text, is what OnStart passes to PrintStart as the card feed argument.
    cardIn->addItem(QStringLiteral("No"), 0);
    cardIn->addItem(QStringLiteral("Yes"), 1);
    cardIn->setCurrentIndex(0);
    QComboBox* side = Combo(IDC_PRINT_SIDE);
    side->addItem(QStringLiteral("Top"), 0);
    side->addItem(QStringLiteral("Bottom"), 1);
    side->setCurrentIndex(0);
    m_pPreview = new PreviewView(&m_Preview, widget());
    ReplaceControl(IDC_PRINT_PREVIEW, m_pPreview);
    return true;
}

// Sends the Clear button's own command, so that closing a device and clicking Clear take the same
// path through OnClear.
void CSubDlgPrint::OnDeviceClosing() { SendMessage(WM_COMMAND, MakeWParam(IDC_PRINT_CLEAR, BN_CLICKED)); }

// Lists just the modules this page can drive. The low byte of an entry is the module id and its
// high nibble the kind: 0x40 appears as "P [40]", 0x50 as "L [50]", and other kinds are left out.
// The count is clamped to 32 before it is used as a loop bound.
void CSubDlgPrint::SetDeviceInfo(const BreloPModuleList& list) {
    CSubDlgBase::SetDeviceInfo(list);
    m_pModuleCombo->clear();
    for (int i = 0; i < std::clamp(m_ModuleList.count, 0, 32); ++i) {
        const std::uint8_t m = static_cast<std::uint8_t>(m_ModuleList.modules[i] & 0xFF);
        const std::uint8_t kind = m >> 4;
        if (kind == 0x4 || kind == 0x5)
            m_pModuleCombo->addItem(QFormat(kind == 0x4 ? QStringLiteral("P [%02X]") : QStringLiteral("L [%02X]"), m),
                                    QVariant::fromValue(std::uint32_t{m}));
    }
    if (m_pModuleCombo->count() > 0) {
        m_pModuleCombo->setCurrentIndex(0);
        // Posted rather than called, so the ribbon query in OnModuleChanged runs after the list
        // has been set up and this method has returned.
        PostMessage(WM_COMMAND, MakeWParam(IDC_PRINT_MODULE, CBN_SELCHANGE), 0);
    }
}

LRESULT CSubDlgPrint::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_PRINT_REPAINT) {
        widget()->repaint();
        return 0;
    }
    return CSubDlgBase::WindowProc(msg, wParam, lParam);
}

// Page radios are translated to their index through kPageRadios, and the other buttons go to one
// handler each. The combo reacts to a selection change alone; its other notifications are reported
// as unhandled.
bool CSubDlgPrint::OnCommand(int id, int code) {
    if (id == IDC_PRINT_MODULE) {
        if (code == CBN_SELCHANGE) OnModuleChanged();
        return code == CBN_SELCHANGE;
    }
    if (code != BN_CLICKED) return false;
    for (int page = 0; page < 4; ++page)
        if (id == kPageRadios[std::size_t(page)]) {
            OnPage(page);
            return true;
        }
    switch (id) {
        case IDC_PRINT_BROWSE: OnBrowse(); return true;
        case IDC_PRINT_OPEN: OnOpen(); return true;
        case IDC_PRINT_MAKE: OnMake(); return true;
        case IDC_PRINT_DELETE: OnDelete(); return true;
        case IDC_PRINT_TRANSFER: OnTransfer(); return true;
        case IDC_PRINT_GET_ID: OnGetId(); return true;
        case IDC_PRINT_START: OnStart(); return true;
        case IDC_PRINT_CLEAR: OnClear(); return true;
        default: return false;
    }
}

// The text is a format string and must hold exactly one integer conversion for r, such as %08X.
void CSubDlgPrint::Error(const char* what, std::int32_t r) {
    ShowBox(QFormat(QString::fromLatin1(what), r), MB_ICONWARNING);
}

// Print data exists for printer modules only, so a laminator keeps just Start and Card-In enabled.
// With no module selected, those two are disabled as well.
void CSubDlgPrint::OnModuleChanged() {
    const std::uint8_t m = GetSelectedModule();
    const bool printer = (m >> 4) == 0x4 && m != kNoModule;
    for (int id : {IDC_PRINT_MAKE, IDC_PRINT_MY_ID, IDC_PRINT_DELETE, IDC_PRINT_TRANSFER, IDC_PRINT_GET_ID,
                   IDC_PRINT_CURR_ID})
        EnableDlgItem(id, printer);
    EnableDlgItem(IDC_PRINT_START, m != kNoModule);
    EnableDlgItem(IDC_PRINT_CARD_IN, m != kNoModule);
    EnableDlgItem(IDC_PRINT_SIDE, false);
    if (printer) Combo(IDC_PRINT_SIDE)->setCurrentIndex(0);
    QString line;
    if (printer) {
        std::int32_t type = 0, a = 0, b = 0;
        const std::int32_t r = Printer().GetRibbonInfo(m, &type, &a, &b);
        m_nLastResult = r;
        // This line is also input: OnMake derives the ribbon type from it. If the query fails the
        // label is emptied, and OnMake then works with type 0.
        if (r == 0) line = QFormat(QStringLiteral("Ribbon : %s (%d/%d)"), RibbonName(type), a, b);
    }
    SetDlgItemText(IDC_PRINT_RIBBON, line);
}

void CSubDlgPrint::OnBrowse() {
    FileDialogRequest request;
    request.kind = FileDialogKind::Open;
    request.filter = QStringLiteral("Brelo Design File (*.cbd)|*.cbd||");
    request.flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_EXPLORER;
    if (!m_strLastFolder.isEmpty()) request.initialPath = m_strLastFolder;
    const FileDialogResult result = ShowFileDialog(request);
    // Cancelling leaves the path, the remembered folder and the open document as they were.
    if (!result.ok || result.path().isEmpty()) return;
    const QString path = result.path();
    SetDlgItemText(IDC_PRINT_PATH, path);
    // The folder keeps its trailing slash, so "/cards/a.cbd" is remembered as "/cards/".
    m_strLastFolder = path.left(path.lastIndexOf(u'/') + 1);
    PostMessage(WM_COMMAND, MakeWParam(IDC_PRINT_OPEN, BN_CLICKED), 0);
}

void CSubDlgPrint::OnOpen() {
    const QString path = GetDlgItemText(IDC_PRINT_PATH);
    if (!IsDesignPath(path)) {
        ShowBox(QStringLiteral("CBD filename is missing or invalid."), MB_ICONWARNING);
        return;
    }
    const std::u16string wide = path.toStdU16String();
    const std::int32_t r = Printer().OpenDocument(wide.c_str());
    if (r != 0) Error("Failed to load CBD file... (error=0x%08X)", r);
    // Starts zeroed, so if the call fills nothing in, both cards read as disabled and no page is
    // offered.
    std::vector<std::uint8_t> rec(kSettingsSize, 0);
    Printer().GetPrinterSettings(std::uint8_t{0x40}, rec.data());
    const bool card1 = Get32(rec, kCard1Enabled) == 1, card2 = Get32(rec, kCard2Enabled) == 1;
    // Example: card 1 enabled with sides 0 and card 2 disabled gives front only, {true, false,
    // false, false}. With sides 2, both pages of card 1 become available.
    const std::array<bool, 4> enabled{card1 && Get32(rec, kCard1Sides) != 1, card1 && Get32(rec, kCard1Sides) != 0,
                                      card2 && Get32(rec, kCard2Sides) != 1, card2 && Get32(rec, kCard2Sides) != 0};
    // Comes before the enabling loop so that a page picked for an earlier design can't stay
    // checked on a radio that is now disabled; CheckedPage would still report it.
    UncheckPages(*this);
    for (int page = 0; page < 4; ++page) {
        EnableDlgItem(kPageRadios[std::size_t(page)], enabled[std::size_t(page)]);
    }
    for (int page = 0; page < 4; ++page) {
        if (!enabled[std::size_t(page)]) continue;
        CheckDlgButton(kPageRadios[std::size_t(page)], 1);
        // Checking the radio alone doesn't load a picture. The click command does, through OnPage
        // and TakePreview.
        SendMessage(WM_COMMAND, MakeWParam(static_cast<std::uint16_t>(kPageRadios[std::size_t(page)]), BN_CLICKED));
        break;
    }
}

// Returns -1 when no page is checked, which OnMake takes as the request for the built-in test
// card.
int CSubDlgPrint::CheckedPage() const {
    for (int page = 0; page < 4; ++page)
        if (IsDlgButtonChecked(kPageRadios[std::size_t(page)])) return page;
    return -1;
}

// Copies the library's bitmap so that later paints don't depend on the library's buffer. If no
// usable bitmap comes back, the earlier preview stays on screen.
void CSubDlgPrint::TakePreview(std::int32_t page) {
    const BreloBitmapInfoHeader* bitmap = nullptr;
    Printer().GetPreviewBitmap(static_cast<std::uint8_t>(page), &bitmap);
    if (bitmap == nullptr) return;
    std::vector<std::uint8_t> copy = CopyPackedBitmap(bitmap);
    if (copy.empty()) return;
    m_Preview = std::move(copy);
    if (m_pPreview) m_pPreview->update();
}

void CSubDlgPrint::OnPage(int page) { TakePreview(page); }

// The order matters: settings are written first, the test card is drawn if needed, then
// PrintDocument produces the job whose id is shown. A failing settings or print call reports the
// error and stops there.
void CSubDlgPrint::OnMake() {
    const std::int32_t ribbon = RibbonTypeFromLine(GetDlgItemText(IDC_PRINT_RIBBON));
    const int checked = CheckedPage();
    const std::int32_t page = checked < 0 ? 0 : checked;
    const std::uint8_t m = GetSelectedModule();
    std::vector<std::uint8_t> rec(kSettingsSize, 0);
    // The current record is read first so that the fields not set below go back unchanged.
    std::int32_t r = Printer().GetPrinterSettings(m, rec.data());
    if (r != 0) {
        Error("Error while Get/SetPrinterSettings... (error=0x%08X)", r);
        return;
    }
    // Exactly one side of one card is selected. Page 3 gives card 1 disabled and card 2 enabled
    // with sides 1, the back; page 0, also used for the test card, gives card 1 with sides 0, the
    // front.
    Put32(rec, kCard1Enabled, page <= 1 ? 1 : 0);
    Put32(rec, kCard1Sides, page == 0 ? 0 : 1);
    Put32(rec, kCard2Enabled, page >= 2 ? 1 : 0);
    Put32(rec, kCard2Sides, page == 2 ? 0 : 1);
    Put32(rec, kRibbonType, ribbon);
    Put32(rec, kCleared1, 0);
    Put32(rec, kCleared2, 0);
    r = Printer().SetPrinterSettings(m, static_cast<const void*>(rec.data()));
    if (r != 0) {
        Error("Error while Get/SetPrinterSettings... (error=0x%08X)", r);
        return;
    }
    if (checked < 0) {
        // The built-in test card: the background picture on colour ribbons, then a line of text.
        if (ribbon == 0 || ribbon == 1 || ribbon == 2 || ribbon == 7 || ribbon == 8 || ribbon == 11) {
            const std::u16string image = (QCoreApplication::applicationDirPath() + QStringLiteral("/bkgnd.bmp")).toStdU16String();
            Printer().DrawImage(std::uint8_t{0}, std::uint8_t{1}, std::int32_t{0}, std::int32_t{0}, std::int32_t{0},
                                std::int32_t{0}, image.c_str(), std::int32_t{0});
        }
        Printer().DrawText(std::uint8_t{0}, std::uint8_t{2}, std::int32_t{50}, std::int32_t{100}, u"Tahoma",
                           std::int32_t{14}, std::uint8_t{1}, u"Test Print", std::int32_t{0});
        // The test card is drawn on the front of card 1, hence page 0. The direct repaint shows it
        // before PrintDocument is called instead of after this handler returns.
        TakePreview(0);
        widget()->repaint();
    }
    // The job id is kept in a member because OnTransfer needs it later to fetch the data made
    // here.
    r = Printer().PrintDocument(std::int32_t{0x20}, &m_nJobId);
    if (r != 0) {
        Error("Error while PrintDocument... (error=0x%08X)", r);
        return;
    }
    // Cleared before the query, so a failure can't leave the id of an earlier job on display.
    SetDlgItemText(IDC_PRINT_MY_ID, QString());
    std::int32_t id = 0;
    r = Printer().GetMyPrnId(m_nJobId, page, &id);
    // Only the low 16 bits are shown: 0x0001002A appears as "002A". OnGetId formats its value the
    // same way, so the two fields can be compared by eye.
    if (r == 0) SetDlgItemText(IDC_PRINT_MY_ID, QFormat(QStringLiteral("%04X"), std::uint32_t(id) & 0xFFFF));
    else Error("Error while GetMyPrnId... (error=0x%08X)", r);
}

void CSubDlgPrint::OnDelete() {
    const std::int32_t r = Printer().DeleteCurrPrintJob(GetSelectedModule());
    if (r != 0) Error("Error while DeleteCurrPrintJob... (error=0x%08X)", r);
}

// Fetches the data of the job last made by OnMake and writes it out only if the fetch succeeded;
// both failures share one message. The page is taken from the radios as they stand now, with page
// 0 when none is checked.
void CSubDlgPrint::OnTransfer() {
    const int checked = CheckedPage();
    const std::uint8_t* data = nullptr;
    std::int32_t length = 0;
    std::int32_t r = Printer().GetMyPrnData(m_nJobId, std::int32_t{checked < 0 ? 0 : checked}, &data, &length);
    if (r == 0) r = Printer().ExWriteData(data, length);
    if (r != 0) Error("Error while SendPrnData... (error=0x%08X)", r);
}

void CSubDlgPrint::OnGetId() {
    SetDlgItemText(IDC_PRINT_CURR_ID, QString());
    const std::uint8_t m = GetSelectedModule();
    std::int32_t r = Printer().UpdateCurrPrintJob(m);
    if (r != 0) {
        Error("Error while UpatePrintJob... (error=0x%08X)", r);
        return;
    }
    // The update call and the read are separate steps, and the pause gives the update time to take
    // effect. It blocks the calling thread for 100 ms.
    Sleep(100);
    std::int32_t id = 0;
    r = Printer().GetCurrPrintJob(m, &id);
    if (r == 0) SetDlgItemText(IDC_PRINT_CURR_ID, QFormat(QStringLiteral("%04X"), std::uint32_t(id) & 0xFFFF));
    else Error("Error while GetCurrJobId... (error=0x%08X)", r);
}

// Serves both printer and laminator modules; the module id alone tells the library which one to
// start.
void CSubDlgPrint::OnStart() {
    const std::uint8_t m = GetSelectedModule();
    if (m == kNoModule) {
        ShowBox(QStringLiteral("Invalid Module ID..."), MB_ICONWARNING);
        return;
    }
    const std::int32_t feed = std::int32_t(SelectedData(Combo(IDC_PRINT_CARD_IN), 0));
    const std::int32_t r = Printer().PrintStart(m, feed, std::int32_t{0});
    if (r != 0) Error("Error while Print or Laminate... (error=0x%08X)", r);
}

// The page is reset even when CloseDocument fails. Afterwards no radio is checked, so the next
// Make Print Data produces the test card.
void CSubDlgPrint::OnClear() {
    const std::int32_t r = Printer().CloseDocument();
    if (r != 0) Error("Failed to clear document... (error=0x%08X)", r);
    UncheckPages(*this);
    for (int id : kPageRadios) EnableDlgItem(id, false);
    m_Preview.clear();
    if (m_pPreview) m_pPreview->update();
}

}  // namespace travik

// The "New Design" wizard: its four pages (card type, encoding, template,
// name, folder and printer) and the finish page, the reading of templates'
// descriptions and the copying of a chosen template into the new project.
#include "shell/TemplateWizard.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QTabBar>
#include <cstring>

#include "core/Globals.h"
#include "core/MsgBoxes.h"
#include "core/TraceLog.h"
#include "core/Utils.h"
#include "database/CBreloDB.h"
#include "database/EmptyDevice.h"
#include "database/MsgTexts.h"
#include "framework/DialogServices.h"
#include "platform/Profile.h"
#include "shell/ImageButton.h"
#include "shell/ImageViewer.h"
#include "shell/MainFrame.h"
#include "shell/Neighbours.h"
#include "shell/ProjectLocation.h"
#include "shell/RecentFiles.h"

namespace {

// Control ids shared by the two dialog templates below and the code that looks the controls up.
// The finish page also uses the plain numbers 2371 to 2377, which serve both as control ids and as
// text numbers.
enum : int {
    IDC_PAGE_FRAME = 2108,
    IDC_STEP_TABS = 2113,
    IDC_BACK = 1522,
    IDC_NEXT = 1577,
    IDC_WIZARD_CANCEL = 1526,
    IDC_AUTO_START = 1638,
    IDC_PROJECT_NAME = 1825,
    IDC_PROJECT_LOCATION = 2074,
    IDC_BROWSE = 1525,
    IDC_PRINTER = 1633,
    IDC_TEMPLATE_NAME = 2095,
    IDC_SIDES = 2073,
    IDC_ORIENTATION = 2011,
    IDC_ENCODING = 1975,
    IDC_CARD_SIZE = 2076,
};

// Values read from a template's description are kept to this length.
constexpr int kTemplateValueChars = 259;
constexpr int kTemplateNameChars = 99;
constexpr int kFieldListChars = 4095;
const char16_t* const kLaserPrinter = u"Vantro BRELO-P Graver 5";

QString Msg(const char* key) { return LookupMsgText(key); }

// The profile functions take the path as a byte string, so it is converted to the encoding the
// system uses for file names.
std::string Local(const QString& path) { return QFile::encodeName(path).toStdString(); }

// Reads one key of the [Template] section. A missing key comes back empty, and LoadTemplates
// relies on that to tell a template that has no description yet.
QString ReadTemplateValue(const QString& cbp, const char16_t* key) {
    return QString::fromStdU16String(brelo::GetPrivateProfileString(u"Template", key, u"", Local(cbp)))
        .left(kTemplateValueChars);
}

QFont LanguageFont(const CMainFrame* frame, int pixels) {
    // Without a frame the English id is used, which leads to Arial, as does any language not
    // listed here.
    const int lang = frame ? frame->GetLanguageId() : ID_LANGUAGE_ENGLISH;
    QFont f(lang == 1224 ? QStringLiteral("NSimSun")
            : lang == 1226 ? QStringLiteral("PMingLiU")
            : lang == 1234 ? QStringLiteral("MS PGothic")
                           : QStringLiteral("Arial"));
    f.setPixelSize(pixels);
    return f;
}

brelo::DialogTemplate WizardTemplate() {
    using brelo::Ctl;
    brelo::DialogTemplate t;
    t.id = 2172;
    t.caption = u"Template Wizard";
    t.cx = 500;
    t.cy = 300;
    // The tab control is a placeholder that OnInitDialog swaps for a tab bar, and the picture
    // frame only lends its rectangle to the four pages. Captions are empty because they are filled
    // from the message texts at run time.
    t.controls = {
        {Ctl::Custom, IDC_STEP_TABS, u"", 7, 5, 486, 14},
        {Ctl::Picture, IDC_PAGE_FRAME, u"", 7, 22, 486, 250, brelo::CTL_ETCHED},
        {Ctl::CheckBox, IDC_AUTO_START, u"", 7, 281, 220, 10},
        {Ctl::Button, IDC_BACK, u"", 333, 279, 50, 14},
        {Ctl::Button, IDC_NEXT, u"", 388, 279, 50, 14},
        {Ctl::Button, IDC_WIZARD_CANCEL, u"", 443, 279, 50, 14},
    };
    return t;
}

brelo::DialogTemplate FinishTemplate() {
    using brelo::Ctl;
    brelo::DialogTemplate t;
    t.id = 2175;
    // A child dialog, since it is shown as the fourth page inside the wizard.
    t.style = brelo::DLG_CHILD;
    t.cx = 484;
    t.cy = 248;
    const int lx = 80, vx = 170;
    // Controls with an empty caption get their text later: 2371 to 2377 and the location in
    // OnInitDialog, the summary values in SetChoices.
    t.controls = {
        {Ctl::Static, brelo::IDC_STATIC, u"Project name:", lx, 60, 85, 8},
        {Ctl::Edit, IDC_PROJECT_NAME, u"", vx, 58, 200, 13, brelo::CTL_BORDER},
        {Ctl::Static, brelo::IDC_STATIC, u"Location:", lx, 78, 85, 8},
        {Ctl::Static, IDC_PROJECT_LOCATION, u"", vx, 78, 200, 8},
        {Ctl::Button, IDC_BROWSE, u"...", 374, 75, 30, 13},
        {Ctl::Static, 2375, u"", lx, 96, 85, 8},
        {Ctl::DropDownList, IDC_PRINTER, u"", vx, 94, 200, 100},
        {Ctl::Static, 2371, u"", lx, 118, 85, 8},
        {Ctl::Static, IDC_TEMPLATE_NAME, u"", vx, 118, 230, 8},
        {Ctl::Static, 2372, u"", lx, 132, 85, 8},
        {Ctl::Static, IDC_ORIENTATION, u"", vx, 132, 230, 8},
        {Ctl::Static, 2373, u"", lx, 146, 85, 8},
        {Ctl::Static, IDC_SIDES, u"", vx, 146, 230, 8},
        {Ctl::Static, 2374, u"", lx, 160, 85, 8},
        {Ctl::Static, IDC_ENCODING, u"", vx, 160, 230, 8},
        {Ctl::Static, 2376, u"", lx, 174, 85, 8},
        {Ctl::Static, IDC_CARD_SIZE, u"", vx, 174, 230, 8},
        {Ctl::Static, 2377, u"", lx, 200, 320, 8},
    };
    return t;
}

// The finish page paints its title and rule over the dialog's background.
class FinishBackdrop : public QWidget {
public:
    FinishBackdrop(const CMainFrame* frame, QWidget* parent) : QWidget(parent), frame_(frame) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setPen(QColor(0x80, 0x80, 0x80));
        p.drawLine(110, 75, 610, 75);
        p.setFont(LanguageFont(frame_, 20));
        p.setPen(Qt::black);
        // drawText places the baseline, so the font's ascent is added to a top position of 45 and
        // 10 is taken off to raise the title.
        p.drawText(QPoint(130, 45 + QFontMetrics(p.font()).ascent() - 10), LookupResText(2378));
    }

private:
    const CMainFrame* frame_;
};

}  // namespace

// Splits the code chosen on the encoding page into contact, contactless and magnetic. Code 6 gives
// contact and magnetic, 7 gives all three, and 1 gives none. The numbers must agree with the ids
// in the item table of CTemplateEncodeDlg.
EncodingFlags EncodingFlagsOf(int code) {
    return {code == 2 || code == 3 || code == 6 || code == 7, code == 3 || code == 4 || code == 7 || code == 8,
            code >= 5 && code <= 8};
}

// ------------------------------------------------------------ type page

CTemplateTypeDlg::CTemplateTypeDlg(CTemplateDlg* wizard, QWidget* parent) : QWidget(parent), wizard_(wizard) {
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
}

// Draws the four choices as quadrants: landscape left, portrait right, single-sided above,
// dual-sided below. SelectAt divides the page the same way, so the two must be changed together.
void CTemplateTypeDlg::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const int w = width(), h = height();
    p.setPen(QColor(0xa0, 0xa0, 0xa0));
    p.drawLine(w / 2, 40, w / 2, h - 10);
    p.drawLine(10, h / 2, w - 10, h / 2);
    p.setPen(Qt::black);
    // Takes y as the top of the text and adds the ascent, because drawText expects the baseline.
    auto text = [&p](int x, int y, const QString& s) { p.drawText(QPoint(x, y + QFontMetrics(p.font()).ascent()), s); };
    const CMainFrame* frame = wizard_ ? wizard_->Frame() : nullptr;
    p.setFont(LanguageFont(frame, 20));
    text(15, 5, Msg("W0024"));
    text(w / 2 + 10, 5, Msg("W0025"));
    p.setFont(LanguageFont(frame, 16));
    text(25, 50, Msg("W0026"));
    text(w / 2 + 20, 50, Msg("W0026"));
    text(25, h / 2 + 25, Msg("W0027"));
    text(w / 2 + 20, h / 2 + 25, Msg("W0027"));
    const QString folder = g_ProgramFolder + QStringLiteral("TemplateImages/Type/");
    // The order carries meaning: entry i stands for type i + 1, which picks the highlighted
    // picture. Type 3 is the third entry, landscape and dual-sided.
    const struct {
        const char* name;
        QPoint at;
    } pictures[] = {
        {"img_land_single", {w / 2 - w / 4, h / 2 - h / 4}},
        {"img_port_single", {w / 2 + w / 4 + 50, h / 2 - h / 4 - 60}},
        {"img_land_dual", {w / 2 - w / 4 - 10, h / 2 + h / 4 - 30}},
        {"img_port_dual", {w / 2 + w / 4 + 40, h / 2 + h / 4 - 70}},
    };
    for (int i = 0; i < 4; ++i) {
        const QString file = folder + QLatin1String(pictures[i].name) +
                             (m_type == i + 1 ? QStringLiteral("_on.png") : QStringLiteral("_off.png"));
        const QImage img(file);
        if (img.isNull()) continue;
        // Pictures near the right edge are kept inside the page.
        QPoint at = pictures[i].at;
        // On a page 600 wide, a picture 200 wide starts at 395 at the latest, which leaves 5
        // pixels at the edge.
        at.setX(std::min(at.x(), w - img.width() - 5));
        at.setY(std::max(0, std::min(at.y(), h - img.height() - 5)));
        // White goes underneath first, so the dividing lines don't show through transparent parts
        // of a picture.
        p.fillRect(QRect(at, img.size()), Qt::white);
        p.drawImage(at, img);
    }
}

void CTemplateTypeDlg::SelectAt(const QPoint& pt) {
    // With a width of 600, qw is 298: x below 298 is left, 302 and above is right, and 298 to 301
    // is the gap around the line. A click in the gap keeps the earlier choice.
    const int qw = width() / 2 - 2, qh = height() / 2 - 2;
    const bool right = pt.x() >= qw + 4, bottom = pt.y() >= qh + 4;
    if ((!right && pt.x() >= qw) || (!bottom && pt.y() >= qh)) return;  // the gap between quadrants
    // Right adds 1 and bottom adds 2, so top left is 1, top right 2, bottom left 3 and bottom
    // right 4. The later steps test for 1 or 3 to mean landscape, and for up to 2 to mean
    // single-sided.
    m_type = 1 + (right ? 1 : 0) + (bottom ? 2 : 0);
    update();
    wizard_->OnEnableNext(true);
}

void CTemplateTypeDlg::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) SelectAt(e->position().toPoint());
}

// ----------------------------------------------------------- strip pages

CTemplateStripPage::CTemplateStripPage(CTemplateDlg* wizard, QWidget* parent)
    : QWidget(parent), wizard_(wizard), strip_(new CImageViewer(this)) {
    // The handle must exist before a derived page adds its pictures, because GetSafeHwnd is passed
    // to AddImage as the window that hears of clicks.
    CreateHandle();
}

CTemplateStripPage::~CTemplateStripPage() { DestroyHandle(); }

void CTemplateStripPage::resizeEvent(QResizeEvent*) {
    strip_->setGeometry(rect());
    // Items added before the page had its size are laid out again.
    strip_->LayoutItems();
    strip_->UpdateScrollBars();
}

brelo::LRESULT CTemplateStripPage::WindowProc(brelo::UINT msg, brelo::WPARAM wParam, brelo::LPARAM) {
    // The pointer may belong to a button that RemoveAll has since taken away. It is compared with
    // the strip's current items and used only after a match. The two OnItemClicked versions change
    // check marks and the stored choice but not the item list this loop runs over.
    auto* button = reinterpret_cast<CImageButton*>(wParam);
    if (msg == CImageButton::LeftClickMessage()) {
        // The button must still be one of the strip's.
        for (CImageButton* b : strip_->Items())
            if (b == button) OnItemClicked(button);
    } else if (msg == CImageButton::RightClickMessage()) {
        // A right click selects nothing; it just ends the hover tracking of the button.
        for (CImageButton* b : strip_->Items())
            if (b == button) b->StopHoverTracking();
    }
    return 0;
}

CTemplateEncodeDlg::CTemplateEncodeDlg(CTemplateDlg* wizard, QWidget* parent) : CTemplateStripPage(wizard, parent) {
    strip_->SetItemSize(243, 137);
    const QString folder = g_ProgramFolder + QStringLiteral("TemplateImages/Encoding/");
    // The id becomes m_code and is later split by EncodingFlagsOf, while the order in the table is
    // the order in which the items are added. Reordering is harmless to the codes; renumbering is
    // not.
    const struct {
        const char* file;
        int id;
        const char* caption;
    } items[] = {
        {"none", 1, "Blank"},           {"MS", 5, "Magnetic"},
        {"IC", 2, "Contact"},           {"RF", 4, "Contactless"},
        {"MS_IC", 6, "Magnetic_Contact"}, {"MS_RF", 8, "Magnetic_Contactless"},
        {"IC_RF", 3, "Contact_Contactless"}, {"MS_IC_RF", 7, "Magnetic_Contact_Contactless"},
    };
    for (const auto& it : items) {
        const QString caption = QString::fromLatin1(it.caption);
        const QString base = QStringLiteral("img_") + QLatin1String(it.file);
        strip_->AddImage(folder, base + QStringLiteral("_off.bmp"), base + QStringLiteral("_on.bmp"), it.id,
                         GetSafeHwnd(), &caption);
    }
    // The first item, Blank with id 1, is chosen from the start, so m_code is not 0 when the
    // wizard reaches this page. The call runs this class's own OnItemClicked, as the base part is
    // already built.
    if (!strip_->Items().empty()) OnItemClicked(strip_->Items().front());
}

void CTemplateEncodeDlg::OnItemClicked(CImageButton* button) {
    strip_->ClearCheckExcept(button->GetId());
    button->SetChecked(true);
    m_code = button->GetId();
    wizard_->OnEnableNext(true);
}

CTemplateDesignDlg::CTemplateDesignDlg(CTemplateDlg* wizard, QWidget* parent) : CTemplateStripPage(wizard, parent) {
    // The templates are read once, when the wizard is built. Opening designs can take a while,
    // hence the wait cursor. The strip stays empty until SetOrientation is called.
    BeginFrameWaitCursor();
    LoadTemplates();
    EndFrameWaitCursor();
}

namespace {

// Reads a template's design through the printer library: its text and
// barcode fields and its orientation; false when the library cannot read it.
bool InspectTemplate(const QString& design, QString& fields, int& orientation) {
    const std::u16string path = design.toStdU16String();
    // The library's calls return 0 for success. Nothing was opened here, so this is the one exit
    // that skips CloseDocument.
    if (g_BreloCommander.OpenDocument(path.c_str()) != 0) return false;
    bool ok = true;
    std::int32_t count = 0;
    QStringList names;
    if (g_BreloCommander.GetFieldCount(&count) != 0) ok = false;
    for (std::int32_t i = 0; ok && i < count; ++i) {
        // The buffer starts zeroed and the library is told 255 of its 256 characters, so the name
        // stays terminated.
        char16_t name[256] = {};
        if (g_BreloCommander.GetFieldName(i, name, 255) != 0) {
            // Errors after the open leave the loop instead of returning, so that CloseDocument
            // below is still reached.
            ok = false;
            break;
        }
        UnitInfo2 info{};
        info.request = 2;
        if (g_BreloCommander.GetFieldLinkedUnitInfo2(name, &info, 0) != 0) {
            ok = false;
            break;
        }
        // Fields of other kinds are passed over without failing the template.
        if (info.kind == 32 || info.kind == 64) names << QString::fromUtf16(name);
    }
    const BreloBitmapInfoHeader* dib = nullptr;
    if (ok && g_BreloCommander.GetPreviewBitmap(0, &dib) != 0) ok = false;
    // The height of a bitmap header is negative when its rows run from the top down, so its
    // absolute value is compared. 1012 by -638 gives 2, landscape; 638 by 1012, a square picture
    // or no preview gives 1. The header is read while the document is still open.
    orientation = dib && dib->biWidth > std::abs(dib->biHeight) ? 2 : 1;
    g_BreloCommander.CloseDocument();
    // The names are joined with a bar, the form BuildEncodingFieldSpecs splits again. Both outputs
    // are written even when the result is false, so the caller must check the result first.
    fields = names.join(u'|').left(kFieldListChars);
    return ok;
}

}  // namespace

void CTemplateDesignDlg::LoadTemplates() {
    m_templates.clear();
    // The inspection reads the templates through the program's bindings.
    if (OpenEmptyDevice(&g_BreloCommander, &g_BreloComm2Commander) != 0) {
        // If the device can't be opened the list stays empty, without even the empty design.
        // SetOrientation then finds nothing to show and leaves Next disabled.
        CloseEmptyDevice(&g_BreloCommander, &g_BreloComm2Commander);
        return;
    }
    // The empty design has no folder of its own. It must be first in the list and keep this exact
    // name: SetOrientation looks for it at the front, and CreateProject compares the name to
    // decide whether there is anything to copy.
    TemplateInfo empty;
    empty.orientation = 2;
    empty.name = QStringLiteral("Empty");
    empty.posterDir = g_ProgramFolder + QStringLiteral("TemplateImages/Design/");
    empty.posterOn = QStringLiteral("empty_land_on.png");
    empty.posterOff = QStringLiteral("empty_land_off.png");
    if (QFileInfo::exists(empty.posterDir + empty.posterOn) || QFileInfo::exists(empty.posterDir + empty.posterOff))
        m_templates.push_back(empty);
    const QString root = g_ProgramFolder + QStringLiteral("Templates/");
    const QStringList folders = QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& n : folders) {
        const QString folder = root + n + u'/';
        // Folder and project file share a name: folder Visitor must hold Visitor.cbp, or it is
        // skipped.
        const QString cbp = folder + n + QStringLiteral(".cbp");
        if (!QFileInfo(cbp).isFile()) continue;
        TemplateInfo t;
        const QString name = ReadTemplateValue(cbp, u"Name").left(kTemplateNameChars);
        if (!name.isEmpty()) {
            t.name = name;
            // Just the value 1 means portrait; a missing or unreadable number becomes 2,
            // landscape.
            t.orientation = ReadTemplateValue(cbp, u"Orientation").toInt() == 1 ? 1 : 2;
            t.posterDir = ReadTemplateValue(cbp, u"PosterDir");
            // Picture names are appended directly to the folder, so it must end with a slash.
            if (!t.posterDir.isEmpty() && !t.posterDir.endsWith(u'/')) t.posterDir += u'/';
            if (t.posterDir.isEmpty() || !QFileInfo(t.posterDir).isDir()) {
                // A poster folder that is missing or no longer exists, for instance after the
                // templates were moved, is replaced by the template's own folder. The new path is
                // written back, so the next start finds it.
                t.posterDir = folder;
                brelo::WritePrivateProfileString(u"Template", u"PosterDir", folder.toStdU16String(), Local(cbp));
            }
            t.posterOn = ReadTemplateValue(cbp, u"PosterOnFile");
            t.posterOff = ReadTemplateValue(cbp, u"PosterOffFile");
            // Picture names are plain file names inside the poster folder.
            if (t.posterOn.contains(u'/') || t.posterOff.contains(u'/') || t.posterOn.contains(QLatin1String("..")) ||
                t.posterOff.contains(QLatin1String("..")))
                continue;
            if (!QFileInfo::exists(t.posterDir + t.posterOn) || !QFileInfo::exists(t.posterDir + t.posterOff)) continue;
            t.fieldList = ReadTemplateValue(cbp, u"FieldList");
            // Built from the folder found now, not read from the stored CBDPath, so it also holds
            // for a moved template.
            t.designPath = folder + n + QStringLiteral(".cbd");
        } else {
            // A template without its description is read once through the
            // printer library and described in its project file.
            t.name = n.left(kTemplateNameChars);
            t.designPath = folder + n + QStringLiteral(".cbd");
            // A design that can't be read is left out and nothing is written to its file, so it is
            // tried again the next time the wizard is built.
            if (!InspectTemplate(t.designPath, t.fieldList, t.orientation)) continue;
            t.posterDir = folder;
            // Both pictures must have the same extension, and a png pair wins over a bmp pair.
            const char* const exts[] = {"png", "bmp"};
            bool found = false;
            for (const char* ext : exts) {
                t.posterOn = QStringLiteral("%1_on.%2").arg(n, QLatin1String(ext));
                t.posterOff = QStringLiteral("%1_off.%2").arg(n, QLatin1String(ext));
                if (QFileInfo::exists(folder + t.posterOn) && QFileInfo::exists(folder + t.posterOff)) {
                    found = true;
                    break;
                }
            }
            if (!found) continue;
            // Once Name is stored, the next start takes the branch above and doesn't open the
            // design through the library. This is reached only after the posters were found, so an
            // incomplete template is not marked as described.
            brelo::WritePrivateProfileStrings(
                {{u"Template", u"Orientation", QString::number(t.orientation).toStdU16String()},
                 {u"Template", u"Name", t.name.toStdU16String()},
                 {u"Template", u"PosterDir", t.posterDir.toStdU16String()},
                 {u"Template", u"PosterOnFile", t.posterOn.toStdU16String()},
                 {u"Template", u"PosterOffFile", t.posterOff.toStdU16String()},
                 {u"Template", u"FieldList", t.fieldList.toStdU16String()},
                 {u"Template", u"CBDPath", t.designPath.toStdU16String()}},
                Local(cbp), brelo::ProfileEncoding::Utf16LE);
        }
        m_templates.push_back(t);
    }
}

void CTemplateDesignDlg::SetOrientation(int orientation) {
    // Going back and forward without changing the orientation keeps the strip and the chosen
    // template.
    if (m_orientation == orientation) return;
    m_orientation = orientation;
    // The old choice belongs to items about to be removed. Next stays disabled until an item of
    // the new list is chosen, which happens at the end if there is one.
    m_selected = -1;
    m_selected_name.clear();
    wizard_->OnEnableNext(false);
    strip_->RemoveAll();
    if (!m_templates.empty() && m_templates.front().name == QLatin1String("Empty")) {
        TemplateInfo& e = m_templates.front();
        // The empty design suits both directions, so it takes on the requested one here, before
        // the loop filters by orientation.
        e.orientation = orientation;
        e.posterOn = orientation == 2 ? QStringLiteral("empty_land_on.bmp") : QStringLiteral("empty_port_on.bmp");
        e.posterOff = orientation == 2 ? QStringLiteral("empty_land_off.bmp") : QStringLiteral("empty_port_off.bmp");
    }
    if (orientation == 2)
        strip_->SetItemSize(360, 210);
    else
        strip_->SetItemSize(238, 350);
    int id = 1;
    for (const TemplateInfo& t : m_templates) {
        if (t.orientation != orientation) continue;
        // Ids count the shown items from 1, so they are not positions in m_templates: with
        // portrait templates left out, id 2 may be the fifth entry. That is why the choice is also
        // kept by name for FindTemplate.
        strip_->AddImage(t.posterDir, t.posterOff, t.posterOn, id++, GetSafeHwnd(), &t.name);
    }
    strip_->LayoutItems();
    if (!strip_->Items().empty()) OnItemClicked(strip_->Items().front());
}

void CTemplateDesignDlg::OnItemClicked(CImageButton* button) {
    strip_->ClearCheckExcept(button->GetId());
    button->SetChecked(true);
    m_selected = button->GetId();
    m_selected_name = button->Text();
    wizard_->OnEnableNext(true);
}

// Returns the first template of that name, or null. The pointer goes into m_templates and holds
// until that list changes, so callers should copy what they need, as SetChoices does.
const TemplateInfo* CTemplateDesignDlg::FindTemplate(const QString& name) const {
    for (const TemplateInfo& t : m_templates)
        if (t.name == name) return &t;
    return nullptr;
}

// ------------------------------------------------------------ finish page

CTemplateFinishDlg::CTemplateFinishDlg(CTemplateDlg* wizard, QWidget* parent)
    : Dialog(FinishTemplate(), parent), wizard_(wizard) {}

bool CTemplateFinishDlg::OnInitDialog() {
    if (widget()) {
        auto* backdrop = new FinishBackdrop(wizard_ ? wizard_->Frame() : nullptr, widget());
        backdrop->setGeometry(widget()->rect());
        // The backdrop is created after the dialog's controls and would cover them, so it is moved
        // to the bottom.
        backdrop->lower();
    }
    for (int id = 2371; id <= 2377; ++id) SetDlgItemText(id, LookupResText(id));
    SetDlgItemText(IDC_PROJECT_LOCATION, DefaultProjectLocation(true));
    // The same limit that CreateProject applies when it reads the name.
    if (auto* name = Item<QLineEdit>(IDC_PROJECT_NAME)) name->setMaxLength(255);
    FillPrinterList();
    return true;
}

bool CTemplateFinishDlg::OnCommand(int id, int code) {
    if (id == IDC_BROWSE && code == brelo::BN_CLICKED) {
        OnBnClickedBrowse();
        return true;
    }
    return false;
}

void CTemplateFinishDlg::FillPrinterList() {
    auto* combo = Item<QComboBox>(IDC_PRINTER);
    if (!combo) return;
    combo->clear();
    // Without a frame there are no printers of the family to offer.
    NoFrameParts none;
    IFrameParts& parts = wizard_->Frame() ? wizard_->Frame()->Parts() : none;
    combo->addItems(parts.CardPrinters());
    combo->addItem(QString::fromUtf16(kLaserPrinter));
    // The first available printer in list order is preselected. If none is available the choice
    // falls to the first entry; the list has at least the laser printer added above.
    int chosen = 0;
    for (int i = 0; i < combo->count(); ++i)
        if (parts.PrinterAvailable(combo->itemText(i))) {
            chosen = i;
            break;
        }
    combo->setCurrentIndex(chosen);
}

void CTemplateFinishDlg::OnBnClickedBrowse() {
    const QString dir = ChooseProjectLocation();
    // An empty result leaves the location already shown in place.
    if (!dir.isEmpty()) SetDlgItemText(IDC_PROJECT_LOCATION, dir);
}

// Takes over the choices of the first three pages and shows them as a summary. CreateProject works
// from the members stored here, so this must run before it. The template's values are copied, so
// the caller's record need not live on.
void CTemplateFinishDlg::SetChoices(int type, int code, const TemplateInfo& info) {
    m_type = type;
    m_code = code;
    m_design_path = info.designPath;
    m_template_name = info.name;
    m_field_list = info.fieldList;
    SetDlgItemText(IDC_TEMPLATE_NAME, info.name);
    SetDlgItemText(IDC_SIDES, Msg(type <= 2 ? "W0026" : "W0027"));
    SetDlgItemText(IDC_ORIENTATION, Msg(type == 1 || type == 3 ? "W0024" : "W0025"));
    // The same card size with its sides swapped. Type 4 shows 54.0 x 85.6 mm, portrait, and
    // dual-sided above.
    SetDlgItemText(IDC_CARD_SIZE, type == 1 || type == 3 ? QStringLiteral("85.6 x 54.0 mm") : QStringLiteral("54.0 x 85.6 mm"));
    const EncodingFlags f = EncodingFlagsOf(code);
    QStringList parts;
    if (f.magnetic) parts << Msg("W0029");
    if (f.contact) parts << Msg("W0030");
    if (f.contactless) parts << Msg("W0031");
    // Code 8 shows the magnetic and contactless texts joined by a plus sign; code 1 leaves the
    // list empty and shows the text for no encoding.
    SetDlgItemText(IDC_ENCODING, parts.isEmpty() ? Msg("W0028") : parts.join(QStringLiteral(" + ")));
    m_contact = f.contact;
    m_contactless = f.contactless;
    m_magnetic = f.magnetic;
    if (widget()) widget()->setFocus();
}

void CTemplateFinishDlg::BuildEncodingFieldSpecs(bool defaults) {
    // The lists live in the shared database object and are appended to below, so entries of an
    // earlier project must go first.
    g_BreloDB.m_ic_fields.clear();
    g_BreloDB.m_rf_fields.clear();
    // The empty design has no fields to take names from, so each chosen chip kind gets one
    // ready-made field.
    if (defaults) {
        if (m_contact) {
            g_BreloDB.m_ic_setup = 1;
            g_BreloDB.m_ic_fields = QStringLiteral("ICFIELD1|String|100#");
        }
        if (m_contactless) {
            g_BreloDB.m_rf_setup = 1;
            g_BreloDB.m_rf_fields = QStringLiteral("RFFIELD1|String|100#");
        }
        return;
    }
    for (const QString& name : m_field_list.split(u'|', Qt::SkipEmptyParts)) {
        // An entry ends with a hash sign. A field list of Name|Dept on a contact card gives
        // Name|String|100#Dept|String|100#. If the card has both chip kinds, both lists get the
        // same entries.
        const QString entry = name + QStringLiteral("|String|100#");
        if (m_contact) g_BreloDB.m_ic_fields += entry;
        if (m_contactless) g_BreloDB.m_rf_fields += entry;
    }
    if (m_contact) g_BreloDB.m_ic_setup = 1;
    if (m_contactless) g_BreloDB.m_rf_setup = 1;
}

// Returns 1 when the project is made, 0 on failure and -1 when the user cancels at the save
// question. The exits after the wait cursor starts leave it on; OnNext ends it for 0 and -1, and
// the successful path ends it here.
int CTemplateFinishDlg::CreateProject() {
    CMainFrame* frame = wizard_->Frame();
    if (!frame) return 0;
    BeginFrameWaitCursor();
    // Cancel at the save question keeps the open project and the wizard.
    const int saved = frame->SaveProjectIfOpen();
    if (saved < 0) return -1;
    if (saved > 0) frame->CloseProject();
    g_BreloDB.m_open_state = 2;
    g_BreloDB.m_open_type = 2;
    const QString name = GetDlgItemText(IDC_PROJECT_NAME).left(255);
    const QString location = GetDlgItemText(IDC_PROJECT_LOCATION);
    if (!frame->CreateProjectFolder(name, location)) return 0;
    IDesignView* view = frame->DesignView();
    IDesignDocument* doc = view ? view->Document() : nullptr;
    if (m_template_name == QLatin1String("Empty")) {
        // The field lists are filled before CheckDBFile, and in the other branch before the
        // template's settings and files are taken over.
        BuildEncodingFieldSpecs(true);
        if (!frame->CheckDBFile()) return 0;
        if (doc) doc->OnSaveDocument(g_BreloDB.m_cbd_path);
    } else {
        // The path is built from the template's name alone, so a template's Name value must equal
        // its folder name for its files to be found.
        const QString base = g_ProgramFolder + QStringLiteral("Templates/") + m_template_name + u'/' + m_template_name;
        BuildEncodingFieldSpecs(false);
        g_BreloDB.CopyProjectSettings(base + QStringLiteral(".cbp"));
        for (const auto& [from, to] : {std::pair{base + QStringLiteral(".cbd"), g_BreloDB.m_cbd_path.str()},
                                       std::pair{base + QStringLiteral(".cbp"), g_BreloDB.m_cbp_path.str()},
                                       std::pair{base + QStringLiteral(".db"), g_BreloDB.m_db_path.str()}})
            if (!QFileInfo::exists(to)) QFile::copy(from, to);
        // The copied database still has the template's table: for a template called Visitor,
        // Visitor_tbl is renamed to the project's table name. This must come after the copying
        // above.
        g_BreloDB.RenameTable(m_template_name + QStringLiteral("_tbl"), g_BreloDB.m_tbl_name);
        g_BreloDB.CloseDB();
    }
    // The encoding lists reach the project file before it is read back.
    g_BreloDB.SaveCBPOrTell();
    g_BreloDB.LoadCBP(g_BreloDB.m_cbp_path, true);
    frame->SwitchView(2);
    // The type from the first page, 1 to 4. It is set after the project file was read, so the
    // wizard's choice is the one that stands.
    g_BreloDB.m_card_layout = m_type;
    RecentFiles().Add(g_BreloDB.m_cbp_path);
    RecentFiles().Save();
    if (!frame->CheckCBDFile()) return 0;
    auto* combo = Item<QComboBox>(IDC_PRINTER);
    // A printer is bound only when the list has a choice and the design view has a document;
    // otherwise this whole step, with its saves, is passed over.
    if (combo && combo->currentIndex() >= 0 && doc) {
        frame->Parts().BindDesignPrinter(*doc, combo->currentText());
        // The design view binds the printer the project names.
        g_BreloDB.m_printer.device = combo->currentText();
        if (view) {
            view->EnsureEncodingFields(m_magnetic ? 1 : 0);
            view->DoPrintSetup(0);
        }
        frame->SaveCBP();
        g_BreloDB.m_backup_flag = 1;
        g_BreloDB.SaveCBPOrTell();
    }
    if (!frame->CheckCBDInfo()) return 0;
    // The project as made is its first save: its backup copies hold it, so
    // a project nobody touched since closes without a question.
    if (!g_BreloDB.BackupProject()) ShowErrorMsgBox(Msg("M0115"));
    // A failed backup is reported but doesn't undo the project, so the result is still 1.
    EndFrameWaitCursor();
    return 1;
}

// ------------------------------------------------------------------ wizard

CTemplateDlg::CTemplateDlg(CMainFrame* frame, QWidget* parent) : Dialog(WizardTemplate(), parent), frame_(frame) {}

CTemplateDlg::~CTemplateDlg() = default;

QString CTemplateDlg::SettingsFile() { return g_ProgramFolder + QStringLiteral("BRELO_Plastora.ini"); }

bool CTemplateDlg::OnInitDialog() {
    SetWindowText(Msg("W0010"));
    tabs_ = new QTabBar;
    for (const char* key : {"W0011", "W0012", "W0013", "W0014"}) tabs_->addTab(Msg(key));
    ReplaceControl(IDC_STEP_TABS, tabs_);
    // The tabs just show the current step. Moving is left to Back and Next, which check and
    // prepare the pages on the way.
    tabs_->setEnabled(false);
    QWidget* frame = GetDlgItem(IDC_PAGE_FRAME);
    const QRect area = frame ? frame->geometry() : QRect();
    // Leaves the etched frame visible around the pages: a frame of 486 by 250 gives a page of 483
    // by 247, set in by one pixel at the top left.
    const QRect inner(area.left() + 1, area.top() + 1, area.width() - 3, area.height() - 3);
    type_ = new CTemplateTypeDlg(this, widget());
    encode_ = new CTemplateEncodeDlg(this, widget());
    design_ = new CTemplateDesignDlg(this, widget());
    finish_ = new CTemplateFinishDlg(this, widget());
    // The finish page is a dialog, not a plain widget, so its window must be created before it can
    // be placed with the other pages.
    finish_->Create();
    for (QWidget* page : {static_cast<QWidget*>(type_), static_cast<QWidget*>(encode_), static_cast<QWidget*>(design_),
                          static_cast<QWidget*>(finish_->widget())})
        if (page) page->setGeometry(inner);
    SetDlgItemText(IDC_NEXT, Msg("W0002"));
    SetDlgItemText(IDC_WIZARD_CANCEL, Msg("W0003"));
    SetDlgItemText(IDC_AUTO_START, Msg("W0015"));
    const std::u16string autoStart =
        brelo::GetPrivateProfileString(u"Template", u"AUTO_START", u"", Local(SettingsFile()));
    // The comparison is exact: a missing key or any value other than YES leaves the box clear.
    // OnAutoStartClicked writes the matching values.
    CheckDlgButton(IDC_AUTO_START, autoStart == u"YES" ? brelo::BST_CHECKED : brelo::BST_UNCHECKED);
    ShowStep(1);
    ShowDlgItem(IDC_BACK, false);
    EnableDlgItem(IDC_NEXT, true);
    return true;
}

bool CTemplateDlg::OnCommand(int id, int code) {
    if (code != brelo::BN_CLICKED) return false;
    switch (id) {
    case IDC_NEXT: OnNext(); return true;
    case IDC_BACK: OnBack(); return true;
    case IDC_WIZARD_CANCEL: OnCancel(); return true;
    case IDC_AUTO_START: OnAutoStartClicked(); return true;
    default: return false;
    }
}

// Steps count from 1 while tabs and pages count from 0. The order of the array is the order of the
// steps. Buttons are not touched here, so callers set them after the call.
void CTemplateDlg::ShowStep(int step) {
    step_ = step;
    if (tabs_) tabs_->setCurrentIndex(step - 1);
    QWidget* pages[] = {type_, encode_, design_, finish_ ? finish_->widget() : nullptr};
    for (int i = 0; i < 4; ++i)
        if (pages[i]) pages[i]->setVisible(i == step - 1);
}

// Called by the pages when a choice is made or dropped, so a page needs no knowledge of the
// button.
void CTemplateDlg::OnEnableNext(bool enable) { EnableDlgItem(IDC_NEXT, enable); }

void CTemplateDlg::OnNext() {
    switch (step_) {
    case 1:
        ShowStep(2);
        SetDlgItemText(IDC_BACK, Msg("W0001"));
        ShowDlgItem(IDC_BACK, true);
        EnableDlgItem(IDC_BACK, true);
        EnableDlgItem(IDC_NEXT, encode_->m_code != 0);
        break;
    case 2: {
        ShowStep(3);
        EnableDlgItem(IDC_BACK, true);
        // This must come before SetOrientation. If the orientation changed, that call sets Next
        // anew for the new list; if not, it returns at once and the state set here stands.
        EnableDlgItem(IDC_NEXT, design_->m_selected >= 0);
        const int type = type_->m_type;
        // Types 1 and 3 are the landscape quadrants and ask for orientation 2; types 2 and 4 ask
        // for 1.
        design_->SetOrientation(type == 1 || type == 3 ? 2 : 1);
        design_->setFocus();
        break;
    }
    case 3: {
        const TemplateInfo* t = design_->FindTemplate(design_->m_selected_name);
        // Without a matching template the wizard stays on the third page.
        if (!t) return;
        ShowStep(4);
        EnableDlgItem(IDC_BACK, true);
        // The last step reuses the caption of the fourth tab on the button, since it now creates
        // the project. OnBack restores the usual caption.
        SetDlgItemText(IDC_NEXT, Msg("W0014"));
        EnableDlgItem(IDC_NEXT, true);
        finish_->SetChoices(type_->m_type, encode_->m_code, *t);
        break;
    }
    case 4:
        if (const int made = finish_->CreateProject(); made > 0) {
            // frame_ needs no test here: CreateProject returns 0 when there is no frame, so a
            // positive result means there is one.
            frame_->OnProjectOpened();
            EndDialog(brelo::IDOK);
        } else if (made < 0) {
            // The user cancelled at the save question. The wizard stays open with its entries, and
            // no error is shown.
            EndFrameWaitCursor();
        } else {
            // After a failure the dialog also stays open, so the name or location can be changed
            // and tried again.
            if (frame_) frame_->SetProjectModeDesignOnly();
            EndFrameWaitCursor();
            ShowErrorMsgBox(Msg("M0109"));
        }
        break;
    default: break;
    }
}

// Choices on the pages are kept, so Next leads forward again with the same selections.
void CTemplateDlg::OnBack() {
    if (step_ <= 1) return;
    ShowStep(step_ - 1);
    if (step_ == 1)
        ShowDlgItem(IDC_BACK, false);
    else
        SetDlgItemText(IDC_BACK, Msg("W0001"));
    SetDlgItemText(IDC_NEXT, Msg("W0002"));
    // The page now shown was already passed with Next, so its choice is still there and the button
    // can be enabled without asking the page.
    EnableDlgItem(IDC_NEXT, true);
}

void CTemplateDlg::OnAutoStartClicked() {
    const bool on = IsDlgButtonChecked(IDC_AUTO_START) == brelo::BST_CHECKED;
    // Stored at the click, not when the wizard finishes, so the setting remains even if the wizard
    // is cancelled.
    brelo::WritePrivateProfileString(u"Template", u"AUTO_START", on ? u"YES" : u"NO", Local(SettingsFile()));
}

// The backstage view's pages: printing with the four side previews, the
// import and export of card records through the data dialogs, and the
// list of recently used projects, all in the pages' own style sheet.
#include "shell/BackstagePages.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QFrame>
#include <QPainter>
#include <QResizeEvent>
#include <algorithm>

#include "core/CommandIds.h"
#include "core/MsgBoxes.h"
#include "core/TraceLog.h"
#include "core/Utils.h"
#include "database/CBreloDB.h"
#include "database/MsgTexts.h"
#include "database/ProjectUtils.h"
#include "framework/DialogServices.h"
#include "shell/DataDialogs.h"
#include "shell/MainFrame.h"
#include "shell/RecentFiles.h"

using namespace backstage_ids;

namespace {

// The selectors depend on what the helpers below set: AddLabel names its labels "title" and
// "heading", and AddButton gives tab buttons the "tab" property. Renaming either side drops the
// style without any error.
const char* kPageStyle = R"(
QLabel { color: black; }
QLabel#title { font-size: 18pt; color: #1f3f60; }
QLabel#heading { font-size: 14pt; color: black; }
QPushButton { background: white; border: 1px solid #c8ccd2; border-bottom: 2px solid #a9aeb5; border-radius: 2px;
  padding: 6px 10px; color: #1f3f60; }
QPushButton:hover { background: #e8f0f8; border-color: #7ea6d1; }
QPushButton[tab="true"] { text-align: left; padding-left: 14px; border-right: 2px solid #a9aeb5; }
QPushButton[tab="true"]:checked { background: #c9dcf0; border-color: #7ea6d1; font-weight: bold; }
QListWidget { border: none; font-size: 10pt; }
QListWidget::item { padding: 6px 4px; border-bottom: 1px solid #eceef1; }
QListWidget::item:hover { background: #e8f0f8; }
)";

void ShowKeyMessage(const char* key) { ShowErrorMsgBox(LookupMsgText(key)); }

// Returns an empty string when the dialog is cancelled, which the callers take as nothing to do.
// `name` is a pattern such as "*.db" that FileDialogStartPath turns into the starting path.
QString OpenFile(const QString& ext, const QString& name, const QString& filter) {
    brelo::FileDialogRequest req;
    req.kind = brelo::FileDialogKind::Open;
    req.defaultExt = ext;
    req.initialPath = FileDialogStartPath(name);
    req.filter = filter;
    req.flags = brelo::OFN_FILEMUSTEXIST | brelo::OFN_HIDEREADONLY;
    const brelo::FileDialogResult r = brelo::ShowFileDialog(req);
    return r.ok ? r.path() : QString();
}

}  // namespace

// ------------------------------------------------------------ common

IDataDialogs* CBackStagePage::Dialogs() const { return frame_ ? frame_->DataDialogs() : nullptr; }

// Creates no controls, because BuildControls is virtual and a derived page's version cannot be
// reached from this constructor. OnInitDialog builds them later.
CBackStagePage::CBackStagePage(CMainFrame* frame, int templateId) : frame_(frame), template_id_(templateId) {
    setObjectName(QStringLiteral("backstagePage%1").arg(templateId));
    // A QWidget subclass does not draw a style sheet background unless this attribute is set.
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QString::fromLatin1(kPageStyle));
    setFocusPolicy(Qt::NoFocus);
    setMinimumSize(640, 420);
}

// Builds the controls once and returns true for that first call alone. It is called from
// showEvent, OnSetActive and some page methods, so whichever comes first does the work.
bool CBackStagePage::OnInitDialog() {
    if (initialised_) return false;
    // Set before BuildControls, because the database page's SetMode and the recent page's
    // BuildItems call back into this method while the controls are being built. With the flag set
    // later they would recurse without end.
    initialised_ = true;
    BuildControls();
    // Controls that follow the page's size take it now.
    QResizeEvent resize(size(), size());
    // A resize that came before the controls existed had nothing to lay out. This direct call runs
    // the derived page's handler once with the current size.
    resizeEvent(&resize);
    return true;
}

// Covers a page that is shown without having been made active first.
void CBackStagePage::showEvent(QShowEvent* event) {
    OnInitDialog();
    brelo::ribbon::BackstagePage::showEvent(event);
}

// Null for an id that is not registered. The resize handlers count on this, as they can run before
// the controls are built.
QWidget* CBackStagePage::Item(int id) const {
    const auto it = items_.find(id);
    return it == items_.end() ? nullptr : it->second;
}

// The object name decides the style: kTitle and kModeName get the names used by the style sheet,
// others a name such as "label1234". Text wraps except in the title.
QLabel* CBackStagePage::AddLabel(int id, const QString& text, const QRect& at) {
    auto* l = new QLabel(text, this);
    l->setObjectName(id == kTitle       ? QStringLiteral("title")
                     : id == kModeName ? QStringLiteral("heading")
                                       : QStringLiteral("label%1").arg(id));
    l->setGeometry(at);
    l->setWordWrap(id != kTitle);
    // A child added to a parent that is already visible stays hidden until it is shown itself.
    l->show();
    // Ids need to be unique within one page only: 1920 is the vertical separator on the database
    // page and a hidden horizontal line on the print page.
    items_[id] = l;
    return l;
}

QPushButton* CBackStagePage::AddButton(int id, const QString& text, const QRect& at, bool tab) {
    auto* b = new QPushButton(text, this);
    b->setObjectName(QStringLiteral("button%1").arg(id));
    b->setGeometry(at);
    if (tab) {
        // Set before the button is first shown, so the style sheet's tab selector already matches
        // when the style is applied and no restyling is needed.
        b->setProperty("tab", true);
        b->setCheckable(true);
    }
    b->show();
    items_[id] = b;
    return b;
}

QWidget* CBackStagePage::AddLine(int id, const QRect& at, bool vertical) {
    auto* line = new QFrame(this);
    line->setObjectName(QStringLiteral("line%1").arg(id));
    line->setFrameShape(vertical ? QFrame::VLine : QFrame::HLine);
    // A plain frame is drawn in the widget's text colour, which is why the line's colour is set
    // through "color" below.
    line->setFrameShadow(QFrame::Plain);
    line->setStyleSheet(QStringLiteral("color: #d3d6db;"));
    line->setGeometry(at);
    line->show();
    items_[id] = line;
    return line;
}

// Controls are built first, since OnActivated in the derived pages works on them. In the data
// workspace the frame goes to view 3 while a page is active, and OnKillActive takes it to view 1.
void CBackStagePage::OnSetActive() {
    OnInitDialog();
    if (frame_ && frame_->m_iWorkspace == kDataWorkspace) frame_->SwitchView(3);
    OnActivated();
}

void CBackStagePage::OnKillActive() {
    OnDeactivated();
    if (frame_ && frame_->m_iWorkspace == kDataWorkspace) frame_->SwitchView(1);
}

// Closes the backstage and, from the data workspace, brings the frame back to designing. From the
// design workspace nothing beyond the closing happens.
void CBackStagePage::CloseToDesign() {
    if (!frame_) return;
    if (frame_->Ribbon()) frame_->Ribbon()->ShowBackstage(false);
    if (frame_->m_iWorkspace == kDataWorkspace) {
        // Changed before the tab, view and panes are switched, so code reached from those calls
        // already sees the design workspace.
        frame_->m_iWorkspace = kDesignWorkspace;
        frame_->SelectRibbonTab(0);
        frame_->SwitchView(2);
        frame_->ShowWorkspacePanes(true);
    }
}

// ---------------------------------------------------------- database

CBackStageDatabase::CBackStageDatabase(CMainFrame* frame) : CBackStagePage(frame, 2118) {}

void CBackStageDatabase::BuildControls() {
    AddLabel(kTitle, QStringLiteral("Database"), QRect(24, 14, 220, 40));
    AddLine(1921, QRect(24, 58, 200, 1), false);
    QPushButton* import = AddButton(kImportFrom, QStringLiteral("Import From"), QRect(24, 72, 200, 40), true);
    QPushButton* exportTo = AddButton(kExportTo, QStringLiteral("Export To"), QRect(24, 116, 200, 40), true);
    AddLine(1920, QRect(240, 14, 1, 400), true);
    AddLabel(kModeName, QString(), QRect(264, 14, 300, 40));
    AddLine(1916, QRect(264, 58, 1, 1), false)->hide();
    AddLine(1917, QRect(264, 58, 420, 1), false);
    // This caption and the Excel button's are placeholders; SetMode at the end replaces them with
    // "DB" and "EXCEL" and fills the empty labels.
    QPushButton* db = AddButton(kDbButton, QStringLiteral("ODBC"), QRect(264, 76, 110, 64));
    AddLabel(kDbText, QString(), QRect(390, 76, 300, 64));
    QPushButton* excel = AddButton(kExcelButton, QStringLiteral("ODBC"), QRect(264, 150, 110, 64));
    AddLabel(kExcelText, QString(), QRect(390, 150, 300, 64));
    QPushButton* text = AddButton(kTextButton, QStringLiteral("TXT, CSV"), QRect(264, 224, 110, 64));
    AddLabel(kTextText, QStringLiteral("Import records from a comma-separated or plain text file."),
             QRect(390, 224, 300, 64));
    connect(import, &QPushButton::clicked, this, [this] { OnImportFrom(); });
    connect(exportTo, &QPushButton::clicked, this, [this] { OnExportTo(); });
    connect(db, &QPushButton::clicked, this, [this] { OnDatabaseButton(); });
    connect(excel, &QPushButton::clicked, this, [this] { OnExcelButton(); });
    connect(text, &QPushButton::clicked, this, [this] { OnTextButton(); });
    // Has to stay last: SetMode uses the tabs, buttons and labels without checking that they
    // exist.
    SetMode(0);
}

// The separator keeps 14 pixels free above and below, hence the 28. Before the controls exist the
// lookups give null and this only passes the event on.
void CBackStageDatabase::resizeEvent(QResizeEvent* event) {
    // The vertical separator follows the page's height.
    if (QWidget* line = Item(1920)) line->setGeometry(240, 14, 1, std::max(1, height() - 28));
    FitTexts();
    CBackStagePage::resizeEvent(event);
}

// The descriptions beside the buttons keep inside the page: a narrow page
// (a large screen scale) wraps them into more lines.
void CBackStageDatabase::FitTexts() {
    // The labels start at x 390 and keep 12 pixels free on the right. A page 640 wide leaves 238;
    // from 702 on the width stays at 300, and below 522 it stays at 120.
    const int room = std::clamp(width() - 390 - 12, 120, 300);
    for (int id : {kDbText, kExcelText, kTextText})
        if (auto* label = ItemAs<QLabel>(id)) {
            const QRect at = label->geometry();
            // The height grows with the wrapped text but does not fall below 64, the height of the
            // button beside it.
            label->setGeometry(at.x(), at.y(), room, std::max(64, label->heightForWidth(room)));
        }
    if (QWidget* line = Item(1917)) line->setGeometry(264, 58, std::clamp(width() - 264 - 12, 1, 420), 1);
}

// Mode 0 is import and 1 is export. When the page is not built yet, OnInitDialog builds it and
// runs this method once with 0; the call then goes on with the mode asked for.
void CBackStageDatabase::SetMode(int mode) {
    OnInitDialog();
    mode_ = mode;
    const bool import = mode == 0;
    // The two tabs are checkable but not in an exclusive group, so a click on the checked one
    // would clear it. Setting both states here keeps exactly one checked.
    ItemAs<QPushButton>(kImportFrom)->setChecked(import);
    ItemAs<QPushButton>(kExportTo)->setChecked(!import);
    ItemAs<QPushButton>(kDbButton)->setText(QStringLiteral("DB"));
    ItemAs<QPushButton>(kExcelButton)->setText(QStringLiteral("EXCEL"));
    ItemAs<QLabel>(kModeName)->setText(ItemAs<QPushButton>(import ? kImportFrom : kExportTo)->text());
    ItemAs<QLabel>(kDbText)->setText(LookupResText(import ? 2284 : 2274));
    ItemAs<QLabel>(kExcelText)->setText(LookupResText(import ? 2283 : 2273));
    // Text files can be imported but not exported, so the button and its description disappear in
    // export mode.
    Item(kTextButton)->setVisible(import);
    Item(kTextText)->setVisible(import);
    // The texts just changed, and each may need another height at the same width.
    FitTexts();
}

void CBackStageDatabase::OnImportFrom() { SetMode(0); }
void CBackStageDatabase::OnExportTo() { SetMode(1); }

// Saves a modified design before data is moved, but only in the design workspace and when its
// title is the project's name plus ".cbd". A design under any other title is left unsaved.
void CBackStageDatabase::OnActivated() {
    if (!frame_ || frame_->m_iWorkspace != kDesignWorkspace) return;
    IDesignDocument* doc = frame_->DesignView() ? frame_->DesignView()->Document() : nullptr;
    if (!doc || !doc->IsModified()) return;
    // Only the project's own design is saved before records move.
    if (doc->GetTitle() != g_BreloDB.m_project_name.str() + QStringLiteral(".cbd")) return;
    doc->OnSaveDocument(g_BreloDB.m_cbd_path);
    frame_->CheckCBDInfo();
}

// Import needs an open project whose field count is at least 3; otherwise the user gets message
// M0059 and the caller stops.
bool CBackStageDatabase::CanImport() const {
    if (!g_BreloDB.m_project_name.IsEmpty() && g_BreloDB.m_dao_fieldcnt >= 3) return true;
    ShowKeyMessage("M0059");
    return false;
}

// Target 0 is the database button and 1 the Excel button. The field count is checked before the
// database is opened, and the record count after, because it needs the open card database.
void CBackStageDatabase::Export(int target) {
    if (g_BreloDB.m_dao_fieldcnt < 3) {
        ShowKeyMessage("M0059");
        return;
    }
    if (!g_BreloDB.OpenDB() || !g_BreloDB.m_card_db) return;
    // A negative count is treated like an empty table.
    if (g_BreloDB.m_card_db->GetRecordCount(g_BreloDB.m_tbl_name) <= 0) {
        ShowKeyMessage("M0059");
        return;
    }
    // Without a dialogs object the request ends in a trace line and the user sees nothing.
    if (IDataDialogs* d = Dialogs()) d->RunExportRecords(target);
    else WriteTraceLog(u"CBackStageDatabase::Export", u"no export dialog, target %d", target);
}

void CBackStageDatabase::OnDatabaseButton() {
    // The same button serves both modes, so export branches off before the import checks and the
    // file dialog.
    if (mode_ == 1) return Export(0);
    if (!CanImport()) return;
    const QString path = OpenFile(QStringLiteral("db"), QStringLiteral("*.db"), QStringLiteral("Microsoft Access(*.db)|*.db|"));
    if (path.isEmpty()) return;
    // Refuses the project's own database as the source, which would import the records into the
    // table they come from.
    if (Utils::SameFile(path.toStdString(), g_BreloDB.m_db_path.utf8())) {
        ShowKeyMessage("M0060");
        return;
    }
    IDataDialogs* d = Dialogs();
    if (!d) {
        WriteTraceLog(u"CBackStageDatabase::OnDatabaseButton", u"no import dialog");
        return;
    }
    // A result of 0 means the source was not accepted, and the import dialog is not run.
    if (d->ImportDBSetSourcePath(path) == 0) return;
    d->RunImportDB();
}

void CBackStageDatabase::OnExcelButton() {
    if (mode_ == 1) return Export(1);
    if (!CanImport()) return;
    const QString path = OpenFile(QStringLiteral("xlsx;xls"), QStringLiteral("*.xlsx;*.xls"),
                                  QStringLiteral("Microsoft Excel Files (*.xlsx;*.xls)|*.xlsx;*.xls||"));
    if (path.isEmpty()) return;
    BeginFrameWaitCursor();
    IDataDialogs* d = Dialogs();
    // The null test comes first so that the second half is not reached without a dialogs object.
    // Both failures share this branch, which ends the wait cursor begun above; the trace is
    // written for the missing object alone.
    if (!d || d->ImportExcelSetInfo(path) == 0) {
        if (!d) WriteTraceLog(u"CBackStageDatabase::OnExcelButton", u"no import dialog");
        EndFrameWaitCursor();
        return;
    }
    d->RunImportExcel();
}

// No test of the mode is needed, because SetMode hides this button for export.
void CBackStageDatabase::OnTextButton() {
    if (!CanImport()) return;
    const QString path = OpenFile(QStringLiteral("csv;txt"), QStringLiteral("*.csv;*.txt"),
                                  QStringLiteral("CSV, sTXT Files (*.csv;*.txt)|*.csv;*.txt|"));
    if (path.isEmpty()) return;
    IDataDialogs* d = Dialogs();
    if (!d) {
        WriteTraceLog(u"CBackStageDatabase::OnTextButton", u"no import dialog");
        return;
    }
    d->ImportTextSetFilePath(path);
    d->RunImportText();
}

// ------------------------------------------------------------- print

CBackStagePrint::CBackStagePrint(CMainFrame* frame) : CBackStagePage(frame, 2119) {}

void CBackStagePrint::BuildControls() {
    AddLabel(kTitle, QStringLiteral("Print and Preview"), QRect(24, 14, 230, 40));
    AddLine(1915, QRect(24, 58, 210, 1), false);
    AddLabel(kPrintText, QStringLiteral("Print"), QRect(24, 70, 210, 22));
    AddLine(1918, QRect(24, 94, 210, 1), false);
    // Wide enough for "Save Preview" in the page font, with the button's own padding.
    QPushButton* print = AddButton(kPrint, QStringLiteral("Print"), QRect(24, 102, 120, 72));
    AddLabel(kSaveText, QStringLiteral("Save Preview Image to File."), QRect(24, 190, 210, 22));
    AddLine(1919, QRect(24, 214, 210, 1), false);
    QPushButton* save = AddButton(kSavePreview, QStringLiteral("Save Preview"), QRect(24, 222, 120, 72));
    AddLine(1920, QRect(24, 310, 210, 1), false)->hide();
    for (QPushButton* b : {print, save}) {
        // Text below the image (text-image relation 1).
        b->setIconSize(QSize(32, 32));
        // The button's own style sheet adds to the page's, so the colours and borders from
        // kPageStyle remain and just the top padding changes.
        b->setStyleSheet(QStringLiteral("padding-top: 30px;"));
    }
    AddLine(kVerticalLine, QRect(252, 0, 1, 400), true);
    static const char* const kCaptionTexts[4] = {"Page 1 Front Side Preview", "Page 1 Back Side Preview",
                                                  "Page 2 Front Side Preview", "Page 2 Back Side Preview"};
    for (int i = 0; i < 4; ++i) {
        // The positions given in this loop are provisional; LayoutPreviews moves everything but
        // the first caption. Wrapping is turned off to keep each caption on one line.
        AddLabel(kCaptions[i], QString::fromLatin1(kCaptionTexts[i]), QRect(272, 20, 240, 20))->setWordWrap(false);
        AddLine(kCaptionLines[i], QRect(272, 42, 240, 1), false);
        QLabel* box = AddLabel(kBoxes[i], QString(), QRect(272, 48, 240, 150));
        // The boxes are empty labels that mark the places where the page itself paints the
        // previews, so they let mouse events through.
        box->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    }
    connect(print, &QPushButton::clicked, this, [this] { OnPrint(); });
    connect(save, &QPushButton::clicked, this, [this] { OnSavePreview(); });
    LayoutPreviews();
}

// Arranges the four previews in two columns, working down from the first caption. Each position is
// taken from the geometry of the widget above it, so the statements have to keep their order.
void CBackStagePrint::LayoutPreviews() {
    QWidget* caption = Item(kCaptions[0]);
    if (!caption) return;
    if (QWidget* line = Item(kVerticalLine)) line->setGeometry(line->x(), 0, 1, std::max(1, height()));
    const int x = caption->x();
    // Two columns with a gap of 10 after each. A page 640 wide with captions at x 272 gives (640 -
    // 272) / 2 - 10 = 174, and the second column then starts at 456 and ends at 630.
    const int w = (width() - x) / 2 - 10;
    // Multiplied before dividing, since 636 / 1012 alone is 0 in integers. A width of 174 gives a
    // height of 109.
    const int h = w * 636 / 1012;
    auto under = [](QWidget* above, int gap) { return above->y() + above->height() + gap; };
    // Column 1.
    QWidget* line0 = Item(kCaptionLines[0]);
    line0->setGeometry(x, under(caption, 0), w, line0->height());
    QWidget* box0 = Item(kBoxes[0]);
    box0->setGeometry(x, under(line0, 5), w, h);
    QWidget* cap1 = Item(kCaptions[1]);
    cap1->move(x, under(box0, 10));
    QWidget* line1 = Item(kCaptionLines[1]);
    line1->setGeometry(x, under(cap1, 0), w, line1->height());
    QWidget* box1 = Item(kBoxes[1]);
    box1->setGeometry(x, under(line1, 5), w, h);
    // Column 2, beside the first, its caption ending on the first line's top.
    const int x2 = box1->x() + box1->width() + 10;
    QWidget* cap2 = Item(kCaptions[2]);
    // Measured up from the first line, so both columns' lines stay level even if the captions
    // differ in height.
    cap2->move(x2, line0->y() - cap2->height());
    QWidget* line2 = Item(kCaptionLines[2]);
    line2->setGeometry(x2, under(cap2, 0), w, line2->height());
    QWidget* box2 = Item(kBoxes[2]);
    box2->setGeometry(x2, under(line2, 5), w, h);
    QWidget* cap3 = Item(kCaptions[3]);
    cap3->move(x2, under(box2, 10));
    QWidget* line3 = Item(kCaptionLines[3]);
    line3->setGeometry(x2, under(cap3, 0), w, line3->height());
    QWidget* box3 = Item(kBoxes[3]);
    box3->setGeometry(x2, under(line3, 5), w, h);
    // Painting uses these copies. Until they are filled the rectangles are empty and PaintPreviews
    // skips them.
    for (int side = 0; side < 4; ++side) previews_[static_cast<size_t>(side)] = Item(kBoxes[side])->geometry();
    update();
}

void CBackStagePrint::resizeEvent(QResizeEvent* event) {
    CBackStagePage::resizeEvent(event);
    LayoutPreviews();
}

// The bitmaps are made before the layout, whose closing update() then repaints the page with them.
void CBackStagePrint::OnActivated() {
    if (frame_) frame_->MakePreviewBitmaps();
    LayoutPreviews();
}

void CBackStagePrint::OnDeactivated() {
    if (frame_) frame_->FreePreviewBitmaps();
}

// A page can be closed without being deactivated first, so the bitmaps are released here too.
void CBackStagePrint::closeEvent(QCloseEvent* event) {
    if (frame_) frame_->FreePreviewBitmaps();
    CBackStagePage::closeEvent(event);
}

void CBackStagePrint::paintEvent(QPaintEvent* event) {
    CBackStagePage::paintEvent(event);
    QPainter p(this);
    PaintPreviews(p);
}

// Draws the previews into an image of the page's size through the same code as paintEvent. Labels,
// lines and buttons are child widgets and do not appear in it.
QImage CBackStagePrint::RenderPage() {
    QImage img(size(), QImage::Format_RGB32);
    // A new QImage holds undefined pixels, and the previews cover just part of it.
    img.fill(Qt::white);
    QPainter p(&img);
    PaintPreviews(p);
    return img;
}

void CBackStagePrint::PaintPreviews(QPainter& p) {
    // True only with a project open and a design document that reports a wide card; a free design
    // is drawn without the offset.
    const bool wide = frame_ && frame_->DesignView() && frame_->DesignView()->Document() &&
                      !g_BreloDB.m_project_name.IsEmpty() && frame_->DesignView()->Document()->IsWideCard();
    for (int side = 0; side < 4; ++side) {
        const QRect r = previews_[static_cast<size_t>(side)];
        if (r.isEmpty()) continue;
        const QImage bitmap = frame_ ? frame_->GetPreviewBitmap(side) : QImage();
        if (!bitmap.isNull()) {
            // A wide card's picture carries an extra margin: one of 1040 by 664 loses 14 pixels on
            // each side.
            const QPoint origin = wide ? QPoint(14, 14) : QPoint(0, 0);
            QRect target = r;
            QSize source(1012, 636);
            if (bitmap.height() > bitmap.width()) {
                // An upright picture is fitted to the box height and centred. In a box of 174 by
                // 109, a picture of 636 by 1012 is drawn 68 wide, starting 53 pixels from the left
                // edge.
                const double scale = static_cast<double>(r.height()) / bitmap.height();
                const int drawn = static_cast<int>(bitmap.width() * scale);
                const int left = r.left() + r.width() / 2 - drawn / 2;
                target = QRect(QPoint(left, r.top() + 1), QPoint(left + drawn - 1, r.bottom()));
                p.setPen(QPen(QColor(192, 192, 232), 1, Qt::DotLine));
                p.setBrush(Qt::NoBrush);
                // drawRect reaches one pixel further right and down than its rectangle, so this
                // outline lies just outside the picture on all sides.
                p.drawRect(target.adjusted(-1, -1, 0, 0));
                source = QSize(636, 1012);
            }
            // The picture may be smaller than the card: never read past it.
            const QRect from = QRect(origin, source).intersected(bitmap.rect());
            p.setRenderHint(QPainter::SmoothPixmapTransform, true);
            // The part taken is stretched to the whole target, so a picture smaller than the card
            // still fills its place.
            p.drawImage(target, bitmap, from);
        } else {
            p.fillRect(r, Qt::white);
        }
        p.setPen(QPen(bitmap.isNull() ? QColor(0xC0, 0xC0, 0xC0) : QColor(222, 236, 255), 1));
        p.setBrush(Qt::NoBrush);
        // Drawn after the picture, and one pixel smaller because of drawRect's extra pixel, so the
        // border stays inside the box.
        p.drawRect(r.adjusted(0, 0, -1, -1));
    }
}

// The command goes to whichever view is active, so the design has to be brought back first.
// OnSavePreview keeps the same order.
void CBackStagePrint::OnPrint() {
    CloseToDesign();
    if (frame_) frame_->SendCommandToActiveView(ID_FILE_PRINT);
}

void CBackStagePrint::OnSavePreview() {
    CloseToDesign();
    if (frame_) frame_->SendCommandToActiveView(ID_EXPORT_SIDES);
}

// ------------------------------------------------------------ recent

CBackStageRecent::CBackStageRecent(CMainFrame* frame) : CBackStagePage(frame, 2120) {}

void CBackStageRecent::BuildControls() {
    QLabel* title = AddLabel(kTitle, QStringLiteral("Recent Document"), QRect(24, 14, 400, 40));
    title->setWordWrap(false);
    AddLine(kRecentLine, QRect(24, 58, 600, 1), false);
    auto* list = new QListWidget(this);
    list->setObjectName(QStringLiteral("recentList"));
    list->setGeometry(24, 66, 600, 320);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    connect(list, &QListWidget::itemClicked, this, [this] { OnRecentItem(); });
    // Activation adds the Enter key to the mouse click. Neither connection passes the item on,
    // since OnRecentItem reads the list's current one.
    connect(list, &QListWidget::itemActivated, this, [this] { OnRecentItem(); });
    list->show();
    // The list is made here and not by one of the Add helpers, so it has to be entered under its
    // id for later lookups.
    Register(kRecentList, list);
    BuildItems();
}

void CBackStageRecent::resizeEvent(QResizeEvent* event) {
    if (QWidget* line = Item(kRecentLine)) line->setGeometry(24, 58, std::max(1, width() - 48), 1);
    // Margins of 24 at the sides and 14 at the bottom: a page of 640 by 420 gives a list of 592 by
    // 340.
    if (QWidget* list = Item(kRecentList)) list->setGeometry(24, 66, std::max(1, width() - 48), std::max(1, height() - 80));
    CBackStagePage::resizeEvent(event);
}

// Refills the list from the recent files. It runs at each activation, so projects opened since the
// last visit show up.
void CBackStageRecent::BuildItems() {
    OnInitDialog();
    QListWidget* list = List();
    list->clear();
    const CRecentFileList& recent = RecentFiles();
    // Each row needs its own command id, so no more rows are made than there are ids.
    const int count = std::min(recent.GetSize(), kRecentFileCommandCount);
    QStringList shown;
    // All short names are collected before any row is made, because the test for duplicates below
    // has to see the later ones too.
    for (int i = 0; i < count; ++i) shown << recent.GetDisplayName(i);
    for (int i = 0; i < count; ++i) {
        // Empty entries get no row but keep their index: if entry 1 is empty, entry 2 becomes the
        // second row and still carries kFirstRecentFileCommand + 2.
        if (recent[i].isEmpty()) continue;
        const QFileInfo info(recent[i]);
        // Two entries that shorten alike show their whole paths.
        const QString where = shown.count(shown[i]) > 1 ? recent[i] : shown[i];
        auto* item = new QListWidgetItem(info.fileName() + QStringLiteral("\n") + where, list);
        item->setToolTip(recent[i]);
        item->setData(Qt::UserRole, kFirstRecentFileCommand + i);
    }
    if (list->count() == 0) {
        auto* empty = new QListWidgetItem(QStringLiteral("No Recent Document"), list);
        // Without flags the placeholder cannot be selected or clicked as an entry, and it carries
        // no command id.
        empty->setFlags(Qt::NoItemFlags);
    }
}

void CBackStageRecent::OnActivated() { BuildItems(); }

// Closes the backstage, then sends the row's command to the frame.
void CBackStageRecent::OnRecentItem() {
    if (frame_ && frame_->Ribbon()) frame_->Ribbon()->ShowBackstage(false);
    QListWidget* list = List();
    QListWidgetItem* item = list ? list->currentItem() : nullptr;
    // Stays 0 without a current item or for a row that has no command, and then nothing is sent.
    const int id = item ? item->data(Qt::UserRole).toInt() : 0;
    if (id && frame_) frame_->OnCommand(id);
}

// The "Preview / Fields" pane: the side tabs of the record's printed
// preview, the grid of its field values, and the picture editor opened
// from a picture field with its ten settings read back.
#include "dataviews/PaneDlg.h"

#include <QDir>
#include <QEvent>
#include <QHeaderView>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QTabBar>
#include <QVBoxLayout>

#include "database/CBreloDB.h"
#include "database/ProjectUtils.h"
#include "dataviews/ViewHooks.h"
#include "shell/SpreadList.h"
#include "core/Utils.h"

// Parts that are missing or not numbers become 0, and those past the tenth are ignored: "50; 20;x"
// gives 50, 20 and eight zeros. When false is returned the array is untouched, so the caller can
// fill in its own values.
bool ParsePictureSettings(const QString& text, std::array<int, 10>& settings) {
    if (text.isEmpty() || text == QLatin1String(" ")) return false;
    settings.fill(0);
    const QStringList parts = text.split(u';');
    for (int i = 0; i < 10 && i < parts.size(); ++i) settings[static_cast<size_t>(i)] = parts[i].trimmed().toInt();
    return true;
}

// The tabs are added before the signals are connected, because QTabBar reports a current tab as
// soon as the first one is added, and the handlers would then run on a half-built pane. The tab
// numbers in g_BreloDB are set to 0 to match the new tab bars.
CBreloDBPaneDlg::CBreloDBPaneDlg(const DbViewHooks& hooks, QWidget* parent) : QWidget(parent), hooks_(hooks) {
    setObjectName(QStringLiteral("previewFieldsPane"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xFD, 0xFD, 0xFD));
    setPalette(pal);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(4, 4, 4, 7);
    v->setSpacing(2);
    sides_ = new QTabBar(this);
    sides_->setObjectName(QStringLiteral("sideTabs"));
    for (const char* side : {"P1 Front", "P1 Back", "P2 Front", "P2 Back"}) sides_->addTab(QString::fromLatin1(side));
    sides_->setExpanding(false);
    sides_->setStyleSheet(QStringLiteral("QTabBar::tab { min-width: 70px; height: 20px; }"));
    v->addWidget(sides_);
    preview_ = new QLabel(this);
    preview_->setObjectName(QStringLiteral("previewPicture"));
    preview_->setMinimumHeight(200);
    preview_->setAlignment(Qt::AlignCenter);
    v->addWidget(preview_);
    v->addSpacing(3);
    fields_ = new QTabBar(this);
    fields_->setObjectName(QStringLiteral("fieldTabs"));
    fields_->addTab(QStringLiteral("CBD Field"));
    fields_->addTab(QStringLiteral("DB Field"));
    fields_->setExpanding(true);
    v->addWidget(fields_);
    grid_ = new SpreadList(this);
    grid_->setObjectName(QStringLiteral("fieldGrid"));
    grid_->PreSubclassWindow();
    v->addWidget(grid_, 1);
    grid_->SetNotifyCallback([this](brelo::TSpread*, brelo::UINT msg, brelo::WPARAM, brelo::LPARAM lParam) -> brelo::LRESULT {
        // For these two messages lParam carries a pointer to the clicked cell, so null is ruled
        // out before the cast.
        if ((msg == brelo::SSM_CLICK || msg == brelo::SSM_DBLCLK) && lParam) {
            const auto* cell = reinterpret_cast<const brelo::SS_CELLCOORD*>(lParam);
            OnGridCell(cell->Col, cell->Row);
        }
        return 0;
    });
    QObject::connect(sides_, &QTabBar::currentChanged, this, [this](int s) { OnSideTabChanged(s); });
    QObject::connect(fields_, &QTabBar::currentChanged, this, [this](int t) { OnFieldTabChanged(t); });
    // Neither Enter nor Escape closes or changes anything here; a double
    // click on the preview opens the picture under it.
    installEventFilter(this);
    // Keys arrive at the child that has the focus, so the filter must sit on each of them as well
    // as on the pane.
    for (QWidget* w : {static_cast<QWidget*>(sides_), static_cast<QWidget*>(fields_), static_cast<QWidget*>(grid_)})
        w->installEventFilter(this);
    preview_->installEventFilter(this);
    g_BreloDB.AttachPaneGrid(grid_);
    g_BreloDB.m_pane_tab = 0;
    g_BreloDB.m_pane_field_tab = 0;
    InitFieldGrid();
    initialised_ = 1;
}

CBreloDBPaneDlg::~CBreloDBPaneDlg() {
    // Detaches only its own grid: if another pane has attached one since, that one stays
    // registered.
    if (g_BreloDB.m_pane_grid == grid_) {
        g_BreloDB.AttachPaneGrid(nullptr);
    }
}

int CBreloDBPaneDlg::InitFieldGrid() {
    ++inits_;
    grid_->setFrameShape(QFrame::NoFrame);
    grid_->SetOption10(false);
    grid_->SetMaxCols(1);
    grid_->SetMaxRows(0);
    grid_->SetMaxRows(100);
    grid_->SetColWidth(1, 41);
    for (int r = 0; r < 100; ++r) grid_->SetRowHeight(r, 15);
    grid_->SetOption3(true);
    grid_->SetOption4(true);
    grid_->SetReadOnlyStyle();
    // A plain list of labels and values: no header row or column.
    grid_->horizontalHeader()->hide();
    grid_->verticalHeader()->hide();
    grid_->horizontalHeader()->setStretchLastSection(true);
    return 1;
}

void CBreloDBPaneDlg::OnSideTabChanged(int side) {
    // QTabBar reports -1 when it has no current tab, which this range check drops.
    if (side < 0 || side > 3) return;
    // Must be set before the refresh, since ApplyRecordToDesign is passed only the row. Without a
    // current record the preview is loaded directly, with sides counted from 1: the "P2 Front"
    // tab, 2, asks for side 3.
    g_BreloDB.m_pane_tab = side;
    if (g_BreloDB.m_cur_row < 1) {
        g_BreloDB.User().LoadPreview(side + 1);
    } else {
        g_BreloDB.ApplyRecordToDesign(g_BreloDB.m_cur_row);
    }
}

void CBreloDBPaneDlg::OnFieldTabChanged(int tab) {
    // The tab is stored first because ShowRecord is given nothing but the row. A negative index
    // falls back to the first tab.
    g_BreloDB.m_pane_field_tab = tab < 0 ? 0 : tab;
    g_BreloDB.ShowRecord(g_BreloDB.m_cur_row);
}

void CBreloDBPaneDlg::OnGridCell(int col, int row) {
    if (col < 0 || row < 0) return;
    grid_->SetCol(col);
    grid_->SetRow(row);
    if (grid_->GetCellType() != brelo::SS_TYPE_PICTURE) return;
    // The field's name stands in the row above its picture: a click on a picture in row 6 reads
    // the name from row 5.
    const QString name = grid_->GetCellText(col, row - 1);
    if (!name.isEmpty()) EditFieldPicture(name);
}

bool CBreloDBPaneDlg::OnPreviewDoubleClick(int x, int y) {
    const QString field = g_BreloDB.FindPictureFieldAt(x, y);
    if (field.isEmpty()) return false;
    EditFieldPicture(field);
    return true;
}

// Exports the record's picture to a temporary file, gathers its ten settings, hands both to the
// editor and then refreshes the pane. It gives up with 0 before the editor when there is no
// record, key or picture.
int CBreloDBPaneDlg::EditFieldPicture(const QString& name) {
    CBreloDB& db = g_BreloDB;
    // The picture is that of the table column the design field is bound to.
    const int binding = db.FindBinding(name);
    // A name without a binding is taken as the column name itself, so the pane's table columns
    // work here as well as its design fields.
    const QString column = binding < 0 ? name : db.m_bindings[static_cast<size_t>(binding)].column_name.str();
    const QString folder = GetImageTmpFolder();
    QDir().mkpath(folder);
    const QString file = folder + QStringLiteral("preview_pane_img_temp_%1.png").arg(SafeFileNamePart(name));
    const QString settingsColumn = column + QStringLiteral("_CONFIG");
    if (!db.OpenDB() || db.m_cur_row < 1) return 0;
    const int index = static_cast<int>(db.RowKey(db.m_cur_row));
    if (index == 0) return 0;  // no record of that row in the loaded window
    // The export may succeed and still leave an empty file, so the size is tested too. In both
    // cases the file is removed.
    if (!db.m_card_db->SaveBlobToFile(file, db.m_db_path, db.m_tbl_name, column, index) || QFileInfo(file).size() == 0) {
        QFile::remove(file);
        return 0;  // the record has no picture there
    }
    std::array<int, 10> settings{};
    // The record's own settings come first. Only if their text is empty or blank are the design
    // field's values used, with a zoomX of 0 replaced by 10000. If no design field has that name
    // either, all ten stay 0.
    if (!ParsePictureSettings(db.m_card_db->GetCellText(db.m_tbl_name, settingsColumn, index), settings)) {
        for (int f = 0; f < std::min(db.m_cbd_imagecnt, kMaxDesignFields); ++f) {
            if (QString(db.m_field_info[static_cast<size_t>(f)].name) != name) continue;
            const UnitInfo2& u = db.m_unit_info[static_cast<size_t>(f)];
            settings = {u.brightness, u.contrast, u.rotation, u.zoomX == 0 ? 10000 : u.zoomX, u.arrangement,
                        u.offsetX,    u.offsetY,  u.zoomMethod, u.autoPortrait, u.autoEffect};
            break;
        }
    }
    last_settings_ = settings;
    if (hooks_.image_editor) hooks_.image_editor(db.m_tbl_name, name, file, settings);
    db.VerifyFieldInfo();
    // Shows the record again, so that what the editor changed can appear in the pane.
    db.ShowRecord(db.m_cur_row);
    return 1;
}

// Returning true ends the event here, which is how Enter and Escape are swallowed; other keys go
// on to their widget. A double click on the preview is consumed only when a picture field lies
// under it.
bool CBreloDBPaneDlg::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) return true;
    }
    if (watched == preview_ && event->type() == QEvent::MouseButtonDblClick) {
        const QPoint p = static_cast<QMouseEvent*>(event)->position().toPoint();
        return OnPreviewDoubleClick(p.x(), p.y());
    }
    return QWidget::eventFilter(watched, event);
}

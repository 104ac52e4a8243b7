// The import dialogs' shared part: the preview, binding and record grids
// and their handlers, the type check, picture paths, the binding files,
// the concatenation and the import of rows through the import writer.
#include "dataio/ImportDialogBase.h"

#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QStyle>
#include <QTimer>

#include "core/MsgBoxes.h"
#include "core/TraceLog.h"
#include "database/CBreloDB.h"
#include "database/MsgTexts.h"
#include "database/ProjectUtils.h"
#include "dataio/BindingFiles.h"
#include "dataio/ConcatDlg.h"
#include "dataio/DialogKeys.h"
#include "framework/DialogServices.h"

namespace {

// A column is never narrower than its title (a smaller dialog font on a
// small screen leaves the columns' widths in characters too narrow for it).
// Measured again once the window shows, in the header's final font.
void KeepTitlesWhole(SpreadList& g) {
    auto widen = [&g] {
        const QHeaderView* h = g.horizontalHeader();
        const int margin = h->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h);
        for (int col = 1; col <= g.GetMaxCols(); ++col) {
            // The title's width plus the header margin on both sides and 2 spare pixels: 60 with a
            // margin of 4 needs 60 + 8 + 2 = 70. Columns that are already wider keep their width.
            const int need = h->fontMetrics().horizontalAdvance(g.GetCellText(col, 0)) + 2 * margin + 2;
            if (g.GetColWidthInPixels(col) < need) g.SetColWidthInPixels(col, need);
        }
    };
    widen();
    // Runs once control is back in the event loop. The grid is the timer's context object, so Qt
    // drops the call if the grid is destroyed first; the lambda holds only a reference to it.
    QTimer::singleShot(0, &g, widen);
}

constexpr brelo::COLORREF kLockedRowColor = 0xD3D6FF;
constexpr brelo::COLORREF kTitleColor = 0xFFECDE;

// Values made on Windows hold "\": both separators count alike.
QString Slashes(QString s) { return s.replace(u'\\', u'/'); }

// A folder does not count as existing here, since a picture path must lead to a file.
bool Exists(const QString& p) { return !p.isEmpty() && QFileInfo(p).isFile(); }

// Ctrl+A in the preview goes to the dialog's rule instead of the grid's own
// select-all.
class PreviewKeys : public QObject {
public:
    explicit PreviewKeys(CImportDlgBase* d) : m_d(d) {}
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(e);
            // Returning true stops the event, so the grid's own select-all does not run after the
            // dialog's rule. Other keys go on to the grid.
            if (m_d->OnPreviewKeyPress(k->key(), k->modifiers() & Qt::ControlModifier)) return true;
        }
        return QObject::eventFilter(o, e);
    }

private:
    CImportDlgBase* m_d;
};

}  // namespace

// The extension may stand anywhere in the value, and ".gift" is kept from counting as ".gif". The
// match is case-sensitive, which is why LoadSpread_BINDING and CheckFieldType lower the value
// before they ask.
bool NamesPicture(const QString& value) {
    return value.contains(QLatin1String(".bmp")) || value.contains(QLatin1String(".jpg")) ||
           value.contains(QLatin1String(".jpeg")) || value.contains(QLatin1String(".png")) ||
           (value.contains(QLatin1String(".gif")) && !value.contains(QLatin1String(".gift")));
}

// An import needs an open project whose table has more than two fields; otherwise the message is
// shown here and the caller just stops.
bool CheckImportProject() {
    if (QString(g_BreloDB.m_project_name).isEmpty() || g_BreloDB.m_dao_fieldcnt <= 2) {
        ShowErrorMsgBox(LookupMsgText("M0059"));
        return false;
    }
    return true;
}

// The binding grid starts 136 below the preview and is 110 high, so it ends level with the record
// view at top + 246. The caller has to choose y below that. The extra controls go into the list
// after the progress bar and before the buttons.
void AddImportWindowRows(brelo::DialogTemplate& t, const ImportControls& ids, int top, int y, int barWidth,
                         const std::vector<brelo::ControlTemplate>& between) {
    using brelo::Ctl;
    t.controls.insert(t.controls.end(), {
                                            {Ctl::Custom, ids.preview, u"", 7, top, 430, 130},
                                            {Ctl::Custom, ids.binding, u"", 7, top + 136, 430, 110},
                                            {Ctl::Custom, ids.record, u"", 442, top, 131, 246},
                                            {Ctl::Static, brelo::IDC_STATIC, u"Import Progress", 7, y + 3, 56, 8},
                                            {Ctl::Custom, ids.bar, u"", 64, y, barWidth, 14},
                                        });
    t.controls.insert(t.controls.end(), between.begin(), between.end());
    t.controls.insert(t.controls.end(), {
                                            {Ctl::Button, ids.bindSave, u"Binding Save", 316, y, 60, 14},
                                            {Ctl::Button, ids.bindLoad, u"Binding Load", 380, y, 60, 14},
                                            {Ctl::Button, ids.import, u"Import", 465, y, 52, 14},
                                            {Ctl::Button, ids.cancel, u"Cancel", 521, y, 52, 14},
                                        });
}

CImportDlgBase::CImportDlgBase(brelo::DialogTemplate t, const ImportControls& ids, QWidget* parent, QString sourceTitle,
                               int bindingIndex, QString traceName)
    : Dialog(std::move(t), parent),
      m_ids(ids),
      m_sourceTitle(std::move(sourceTitle)),
      m_bindingIndex(bindingIndex),
      m_traceName(std::move(traceName)) {
    m_progress.Message(PBM_SETBKCOLOR, 0, 0xC0C0C0);
    m_progress.Message(PBM_SETBARCOLOR, 0, 0xD3D6FF);
    // The range is in percent because ImportRows passes the writer's percentage straight to
    // SetPos.
    m_progress.SetRange(0, 100);
    m_progress.SetPos(0);
}

CImportDlgBase::~CImportDlgBase() {
    // The filter belongs to this class and is taken off while the preview still exists. It is null
    // when FinishInit did not run.
    if (m_keyFilter) m_preview.removeEventFilter(m_keyFilter.get());
}

// Connects the grid members to the controls of the template, so it has to come before any step
// that fills a grid.
void CImportDlgBase::AttachControls() {
    m_preview.Attach(*this, m_ids.preview);
    m_binding.Attach(*this, m_ids.binding);
    m_record.Attach(*this, m_ids.record);
    ReplaceControl(m_ids.bar, &m_progress);
}

void CImportDlgBase::FinishInit() {
    for (SpreadList* g : {&m_preview, &m_binding, &m_record}) g->SetRangeFont(QStringLiteral("Arial"), 12, 1);
    // Ctrl+A in the preview reaches OnPreviewKeyPress through this filter. It keeps a plain
    // pointer to the dialog, which is valid because the dialog owns the filter.
    m_keyFilter = std::make_unique<PreviewKeys>(this);
    m_preview.installEventFilter(m_keyFilter.get());
    m_preview.setFocus();
    NoDefaultButtons(*this);
}

// Used when there is no record to show: only the heading and blank rows remain.
void CImportDlgBase::EmptyRecordView() {
    m_record.SetMaxCols(1);
    m_record.SetMaxRows(100);
    m_record.SetColWidth(1, 24);
    m_record.SetRow(0);
    m_record.SetCol(1);
    m_record.SetText(m_sourceTitle);
}

// Row 0 of the preview holds the titles. The result counts from 1 and is what an import plan
// stores as a source; with equal titles the first one wins, and -1 means there is none.
int CImportDlgBase::FindColumn(const QString& title) const {
    for (int c = 1; c <= m_colCount; ++c)
        if (m_preview.GetCellText(c, 0) == title) return c;
    return -1;
}

// Builds one row for each bound card field and then the locked rows. The preview must be loaded
// first, since its titles fill the drop-downs. In both layouts column 3 holds the match, so
// HasMatchedField, BuildImportPlan and the binding files can work on either.
void CImportDlgBase::LoadSpread_BINDING() {
    SpreadList& g = m_binding;
    // The database import chooses its source in column 3 itself.
    const int ncol = m_dropInMatched ? 3 : 5;
    g.SetMaxCols(ncol);
    const QString titles5[] = {QStringLiteral("DB Fields"), QStringLiteral("Type"), QStringLiteral("Matched Fields"),
                               QStringLiteral("Function"), m_sourceTitle};
    const QString titles3[] = {QStringLiteral("DB Fields"), QStringLiteral("Type"), m_sourceTitle};
    const QString* titles = m_dropInMatched ? titles3 : titles5;
    // The three-column layout uses the first three widths.
    const int widths[] = {20, 10, 20, 7, 20};
    for (int c = 1; c <= ncol; ++c) {
        g.SetRow(0);
        g.SetCol(c);
        g.SetText(titles[c - 1]);
        g.SetColWidth(c, widths[c - 1]);
    }
    KeepTitlesWhole(g);
    // Drop-down of the sheet's titles, and the string-column list.
    QStringList drop, strings;
    for (int c = 1; c <= m_colCount; ++c) {
        const QString t = m_preview.GetCellText(c, 0);
        // These columns are not offered for a choice: PRTMARK, PRTINFO and a picture's settings
        // column are found by name when the plan is built.
        if (t.isEmpty() || t == u"PRTINFO" || t == u"PRTMARK" || t.contains(QLatin1String("_CONFIG"))) continue;
        if (m_dropInMatched && t == u"INDEX") continue;
        drop << t;
        // With two or more records, the first one decides whether a column holds pictures. Such a
        // column stays in the drop-down but is kept out of the list offered for concatenation.
        if (m_rowCount - 1 > 1 && NamesPicture(m_preview.GetCellText(c, 1).toLower())) continue;
        strings << t + QStringLiteral(":String");
    }
    // The columns NAME and CITY give "NAME:String#CITY:String", the form handed to the Concat
    // dialog.
    m_stringColumns = strings.join(u'#');

    struct Row {
        QString name, type;
        bool locked;
    };
    std::vector<Row> rows;
    const int ncols = g_BreloDB.ColumnCount();
    // Tells whether the card design has a binding for the column; the kind is handed back only
    // when asked for.
    auto boundTo = [](const QString& column, int* kind) {
        for (int b = 0; b < g_BreloDB.m_binding_len; ++b) {
            const BindingEntry& e = g_BreloDB.m_bindings[static_cast<size_t>(b)];
            if (QString(e.column_name) == column) {
                if (kind) *kind = e.kind;
                return true;
            }
        }
        return false;
    };
    for (int i = 0; i < ncols; ++i) {
        const TableColumnEntry& c = g_BreloDB.m_columns[static_cast<size_t>(i)];
        const QString name = c.name;
        // A table column that the design does not use gets no row. The special columns are left
        // out here because they are added below as locked rows.
        if (name == u"PRTINFO" || name == u"PRTMARK" || name == u"INDEX" || name == u"INDEX_" ||
            name.contains(QLatin1String("_CONFIG")) || !boundTo(name, nullptr))
            continue;
        rows.push_back({name, c.type == kTypeBlob ? QStringLiteral("Image") : QStringLiteral("String"), false});
    }
    // Locked rows take no choice from the user. BuildImportPlan looks up PRTMARK and PRTINFO by
    // name and passes over a settings row without a match.
    rows.push_back({QStringLiteral("PRTMARK"), QStringLiteral("String"), true});
    rows.push_back({QStringLiteral("PRTINFO"), QStringLiteral("LString"), true});
    for (int b = 0; b < g_BreloDB.m_binding_len; ++b) {
        const BindingEntry& e = g_BreloDB.m_bindings[static_cast<size_t>(b)];
        if (e.kind == 11) rows.push_back({QString(e.column_name) + QStringLiteral("_CONFIG"), QStringLiteral("String"), true});
    }
    // Matched titles survive a rebuild (a sheet change keeps them).
    QStringList matched;
    // Read before the row count changes. Titles are put back by position: the one in row 2 returns
    // to row 2, which fits because the rows come from the card table and the design, not from the
    // source.
    for (int r = 1; r <= g.GetMaxRows(); ++r) matched << g.GetCellText(3, r);
    g.SetMaxRows(static_cast<int>(rows.size()));
    for (int r = 1; r <= static_cast<int>(rows.size()); ++r) {
        const Row& row = rows[static_cast<size_t>(r - 1)];
        g.SetRow(r);
        g.SetRowHeight(r, 15);
        g.SetCol(1), g.SetText(row.name), g.SetLock(true);
        g.SetCol(2), g.SetText(row.type), g.SetLock(true);
        const QString kept = r - 1 < matched.size() ? matched[r - 1] : QString();
        if (m_dropInMatched) {
            g.SetCol(3);
            if (row.locked) {
                g.SetText(QString()), g.SetLock(true), g.SetRowColor(kLockedRowColor);
            } else {
                // Here the drop-down sits in the match column itself, so the kept title is set as
                // its text.
                g.SetTypeComboBox(drop.join(u'\t'), false), g.SetText(kept);
            }
            continue;
        }
        g.SetCol(3), g.SetText(kept), g.SetLock(true);
        if (row.locked) {
            g.SetRowColor(kLockedRowColor);
            for (int c = 4; c <= 5; ++c) g.SetCol(c), g.SetLock(true);
            continue;
        }
        // Pieces of text can be joined only into a text field, so picture rows get no Concat
        // button. The choice made in column 5 reaches column 3 through OnBindingComboChanged.
        if (row.type == u"String") g.SetCol(4), g.SetTypeButton(QStringLiteral("Concat"));
        g.SetCol(5), g.SetTypeComboBox(drop.join(u'\t'), false);
    }
}

// Shows one preview record as a vertical list. Column c takes the rows 3(c - 1) + 1 to 3(c - 1) +
// 3 for title, value and a thin gap: column 2 has its title in row 4, its value in row 5 and the
// gap in row 6.
void CImportDlgBase::LoadSpread_RECORD(int previewRow) {
    SpreadList& g = m_record;
    // Three rows a column, each with its height: with the grid's redraw
    // off a height is set without the grid laying out its rows each time.
    const bool redraw = g.GetBool(8);
    g.SetBool(8, false);
    g.SetMaxCols(1);
    g.SetMaxRows(3 * m_colCount);
    g.SetColWidth(1, 24);
    g.SetRow(0), g.SetCol(1), g.SetText(m_sourceTitle);
    for (int c = 1; c <= m_colCount; ++c) {
        const int base = 3 * (c - 1);
        g.SetCol(1);
        g.SetRow(base + 1), g.SetRowHeight(base + 1, 15), g.SetText(m_preview.GetCellText(c, 0));
        g.SetRowColor(kTitleColor);
        const QString v = m_preview.GetCellText(c, previewRow);
        // The current cell must be the value's cell before ShowRecordPicture runs, because that
        // method writes wherever the grid's cursor stands.
        g.SetRow(base + 2);
        if (IsPictureValue(v)) {
            g.SetRowHeight(base + 2, 50);
            ShowRecordPicture(previewRow, c, v);
        } else {
            g.SetRowHeight(base + 2, 15);
            g.SetText(v);
        }
        g.SetRow(base + 3), g.SetRowHeight(base + 3, 2), g.SetText(QString());
    }
    // Puts back the earlier setting instead of switching redraw on, so a caller that had it off
    // keeps it off.
    g.SetBool(8, redraw);
}

// Tries the value as given, then beside the project, then relative to the source file; a folder
// chosen by the user goes before all three. The result may name a file that does not exist, so
// ImportRows tests it before use.
QString CImportDlgBase::ResolvePicturePath(const QString& value) {
    const QString v = Slashes(value);
    // Beside the project file, with every "../" removed.
    const QString cbp = Slashes(g_BreloDB.m_cbp_path);
    // With the project in C:/jobs, "../pics/a.jpg" gives C:/jobs/pics/a.jpg.
    QString stripped = v;
    stripped.remove(QStringLiteral("../"));
    m_firstCandidate = cbp.left(cbp.lastIndexOf(u'/')) + u'/' + stripped;
    // Relative to the workbook's folder.
    QString folder = Slashes(m_path).left(Slashes(m_path).lastIndexOf(u'/'));
    QString rest = v;
    // Each leading "../" moves one folder up: a source in C:/data/in with "../pics/a.jpg" gives
    // C:/data/pics/a.jpg. The size test leaves a bare "../" alone.
    while (rest.startsWith(QLatin1String("../")) && rest.size() >= 4) {
        rest.remove(0, 3);
        // Without a slash lastIndexOf gives -1, and left(-1) would return the whole string; the
        // lower limit of 0 makes the folder empty instead.
        folder = folder.left(std::max<qsizetype>(0, folder.lastIndexOf(u'/')));
    }
    while (rest.startsWith(QLatin1String("./")) && rest.size() >= 3) rest.remove(0, 2);
    m_secondCandidate = folder + u'/' + rest;
    if (!m_pictureFolderAsked && !Exists(v) && !Exists(m_firstCandidate) && !Exists(m_secondCandidate)) {
        // Set before the question, so that one missing picture asks once and the following ones do
        // not ask again, whatever the answer was.
        m_pictureFolderAsked = true;
        if (ShowInfoOkCancelBox(LookupMsgText("M0128")) == 1 && m_browseImageFolder) {
            const QString chosen = m_browseImageFolder();
            // A cancelled browser leaves no folder: values stay as they are.
            if (!chosen.isEmpty()) m_pictureFolder = Slashes(chosen) + u'/';
        }
    }
    // Once a folder is chosen it applies to every later value, including those that could be found
    // in another place.
    if (m_pictureFolderAsked && !m_pictureFolder.isEmpty()) return m_pictureFolder + v;
    if (Exists(v)) return v;
    if (Exists(m_firstCandidate)) return m_firstCandidate;
    return m_secondCandidate;
}

// Judges a column by its first record alone: "photo.jpg" makes it an image column, other text a
// string column, and an empty value fits either type. 1 means the field may take the column.
int CImportDlgBase::CheckFieldType(const QString& type, const QString& title) {
    if (m_rowCount - 1 < 1) {
        ShowErrorMsgBox(LookupMsgText("M0007"));
        return 0;
    }
    for (int c = 1; c <= m_colCount; ++c) {
        const QString t = m_preview.GetCellText(c, 0);
        if (t != title || t.contains(QLatin1String("=CON"))) continue;
        const QString v = m_preview.GetCellText(c, 1).toLower();
        if (v.isEmpty()) return 1;
        const QString kind = NamesPicture(v) ? QStringLiteral("Image") : QStringLiteral("String");
        return kind == type ? 1 : 0;
    }
    // No column has this exact title. A text field is refused when the title is part of a settings
    // column's name.
    if (type == u"String") {
        for (int c = 1; c <= m_colCount; ++c) {
            const QString t = m_preview.GetCellText(c, 0);
            if (t.contains(QLatin1String("_CONFIG")) && t.contains(title)) return 0;
        }
    }
    return 1;
}

bool CImportDlgBase::HasMatchedField() const {
    for (int r = 1; r <= m_binding.GetMaxRows(); ++r)
        if (!m_binding.GetCellText(3, r).isEmpty()) return true;
    return false;
}

// Turns the binding grid into a list of target fields with the preview columns that feed each. A
// field without a match still gets an item, with no sources. After false the plan may be half
// filled and must not be used.
bool CImportDlgBase::BuildImportPlan(ImportPlan& plan) {
    WriteTraceLog(m_traceName + QStringLiteral("::BuildImportPlan"), QStringLiteral("#### START IMPORT ####"));
    plan.clear();
    auto typeCode = [](const QString& t) {
        return t == u"String" ? kImportText : t == u"Image" ? kImportPicture : t == u"LString" ? kImportLongText : 0;
    };
    for (int r = 1; r <= m_binding.GetMaxRows(); ++r) {
        const QString name = m_binding.GetCellText(1, r);
        const QString type = m_binding.GetCellText(2, r);
        const QString matched = m_binding.GetCellText(3, r);
        ImportBindItem item;
        item.name = name;
        item.type = typeCode(type);
        if (matched.isEmpty()) {
            // These rows are locked and have no match of their own, so a source column of the same
            // name supplies them if there is one.
            if (name == u"PRTMARK" || name == u"PRTINFO") {
                const int c = FindColumn(name);
                if (c >= 0) item.sources.push_back(c);
            } else if (name.contains(QLatin1String("_CONFIG"))) {
                // No item is made for the locked settings row; settings that go with a picture are
                // added next to the picture's own item below.
                continue;
            }
        } else if (!matched.contains(QLatin1String("=CON"))) {
            // Checked again at import time, because a match can come from a loaded binding file or
            // have been kept from another source table.
            if (!CheckFieldType(type, matched)) {
                ShowErrorMsgBox(LookupMsgText("M0008"));
                return false;
            }
            const int c = FindColumn(matched);
            if (c >= 0) item.sources.push_back(c);
        } else {
            // Every piece of the concatenation, whatever their number.
            const QString args = matched.mid(matched.indexOf(u'(') + 1);
            // "=CON(NAME,CITY)" leaves "NAME,CITY)" after the bracket, which splits into "NAME"
            // and "CITY)"; the closing bracket is then cut off. A piece that matches no title is
            // stored as -1 and keeps its place.
            for (QString part : args.split(u',')) {
                part = part.trimmed();
                if (part.contains(u')')) part.chop(1);
                item.sources.push_back(FindColumn(part));
            }
        }
        plan.push_back(item);
        // A picture brings its settings along: a field matched to PHOTO also looks for a source
        // column PHOTO_CONFIG. The item is added even when there is none, then without a source.
        if (type == u"Image") {
            ImportBindItem cfg;
            cfg.name = name + QStringLiteral("_CONFIG");
            cfg.type = kImportText;
            const int c = FindColumn(matched + QStringLiteral("_CONFIG"));
            if (c >= 0) cfg.sources.push_back(c);
            plan.push_back(cfg);
        }
    }
    return true;
}

void CImportDlgBase::OnBindingComboChanged(int col, int row) {
    m_binding.SetCol(col);
    m_binding.SetRow(row);
    // Read before the cursor moves to column 3. In the five-column layout the choice is in column
    // 5 and is copied across; in the three-column layout both are the same cell.
    const QString title = m_binding.GetText();
    m_binding.SetCol(3);
    // A single blank is the choice that removes the match.
    if (title == u" ") {
        m_binding.SetText(QString());
        return;
    }
    if (CheckFieldType(m_binding.GetCellText(2, row), title)) {
        m_binding.SetText(title);
        return;
    }
    ShowErrorMsgBox(LookupMsgText("M0008"));
    // The cursor was moved to the match column above, so it has to return to the drop-down before
    // the refused choice is reset.
    m_binding.SetCol(col);
    m_binding.SetComboCurSel(-1);
}

// Works on the binding grid's current row, which the caller sets first. An empty expression or a
// picture row changes nothing.
void CImportDlgBase::ApplyConcatResult(const QString& expression) {
    const int row = m_binding.GetRow();
    if (expression.isEmpty() || row < 1 || m_binding.GetCellText(2, row) == u"Image") return;
    m_binding.SetCol(3);
    m_binding.SetText(expression);
}

void CImportDlgBase::OnBindingSave() {
    WriteTraceLog(m_traceName + QStringLiteral("::OnBnClickedBtnBindingFormatSave"), QStringLiteral("START"));
    if (!HasMatchedField()) {
        ShowErrorMsgBox(LookupMsgText("M0010"));
        return;
    }
    auto& mgr = BindingMemCopyMgr::GetInstance();
    // The manager's list for this dialog's index is filled from the grid before the file is
    // written.
    mgr.DataBindingExport(m_binding, m_bindingIndex);
    mgr.WriteBNDFile(g_BreloDB.m_project_dir, g_BreloDB.m_project_name, &m_binding, m_bindingIndex);
}

void CImportDlgBase::OnBindingLoad() {
    auto& mgr = BindingMemCopyMgr::GetInstance();
    if (!mgr.ReadBNDFile(g_BreloDB.m_project_dir, g_BreloDB.m_project_name, &m_binding, m_bindingIndex)) {
        WriteTraceLog(m_traceName + QStringLiteral("::OnBnClickedBtnBindingFormatImport"), QStringLiteral("FAIL BINDING"));
        ShowErrorMsgBox(LookupMsgText("M0090"));
        return;
    }
    // Done only after the file was read; a failed read is reported above and ends the load.
    mgr.DataBindingImport(m_binding, m_bindingIndex);
}

bool CImportDlgBase::OnPreviewKeyPress(int key, bool ctrl) {
    if (!ctrl || key != Qt::Key_A) return false;
    m_preview.SelectActiveRowRange();
    return true;
}

void CImportDlgBase::OnConcatButton() {
    // The Concat dialog hands its result over in this shared string, so it is emptied first and an
    // expression from an earlier use cannot be taken for a new one.
    g_BreloDB.m_concat_expr.clear();
    CConcatDlg dlg(widget());
    dlg.SetFieldList(m_stringColumns);
    if (dlg.DoModal() != brelo::IDOK) return;
    QString& result = g_BreloDB.m_concat_expr;
    if (result.isEmpty()) return;
    int col = 0, row = 0;
    m_binding.GetActiveCell(&col, &row);
    m_binding.SetRow(row);
    if (m_binding.GetCellText(2, m_binding.GetRow()) == u"Image") {
        // The result is a reference, so this also empties the shared string when a picture row
        // cannot take the expression.
        result.clear();
        return;
    }
    ApplyConcatResult(result);
}

bool CImportDlgBase::IsPictureValue(const QString& value) const { return NamesPicture(value); }

void CImportDlgBase::ShowRecordPicture(int previewRow, int column, const QString& value) {
    (void)previewRow;
    (void)column;
    const QString path = ResolvePicturePath(value);
    if (path.isEmpty()) m_record.SetText(QString());
    else m_record.SetTypePictPicture(path);
}

QString CImportDlgBase::PictureFile(int previewRow, int column, const QString& value) {
    (void)previewRow;
    (void)column;
    return ResolvePicturePath(value);
}

QString CImportDlgBase::SourceText(int previewRow, int column) const {
    // The grid takes the column first and then the row, the reverse of this method's parameters.
    return m_preview.TSpread::GetText(column, previewRow);
}

// Builds the plan, opens the writer and lets it pull texts and pictures through the callbacks
// below. Rows are preview rows counted from 1. It returns 1 only when the write succeeded; a
// failed write is reported here, with the remaining rows left selected.
int CImportDlgBase::ImportRows(const std::vector<int>& rows, int firstKeyWhenEmpty) {
    ImportPlan plan;
    if (!BuildImportPlan(plan)) return 0;
    ImportWriter writer;
    if (!writer.Begin(firstKeyWhenEmpty)) return 0;
    // Counted before the first row is written, so a failure can report the real gain: 120 before
    // and 125 after means 5 added.
    const int before = g_BreloDB.m_card_db->GetRecordCount(g_BreloDB.m_tbl_name);
    const auto text = [&](int k, int col) { return SourceText(rows[static_cast<size_t>(k)], col); };
    const auto picture = [&](int k, int column, const QString& value) {
        // The writer counts the chosen rows from 0, so k is a position in the list and not a
        // preview row. A missing file gives an empty string, and the resize is not tried.
        const QString path = PictureFile(rows[static_cast<size_t>(k)], column, value);
        if (!Exists(path)) return QString();
        return g_BreloDB.User().ImageResize(path);
    };
    const auto progress = [&](int percent) { m_progress.SetPos(percent); };
    // Cleared so that an error text found after the write belongs to this import.
    g_BreloDB.m_card_db->ClearLastError();
    const ImportWriter::Outcome out = writer.Write(plan, static_cast<int>(rows.size()), text, picture, progress);
    if (out.ok) return 1;
    // Why the database refused the rows (a full disk, a read-only file).
    const QString cause = g_BreloDB.m_card_db->LastErrorText();
    // The rows written stay; they leave the selection so a second import
    // adds only the rest. The box counts what the table really gained.
    const int added = g_BreloDB.OpenDB() ? g_BreloDB.m_card_db->GetRecordCount(g_BreloDB.m_tbl_name) - before : out.written;
    g_BreloDB.CloseDB();
    // The first row not written: with rows 2, 5, 7 and one written it is 5, and rows 5 and 7
    // remain. It is -1 when the failure came after the last row.
    const int stopRow = out.written < static_cast<int>(rows.size()) ? rows[static_cast<size_t>(out.written)] : -1;
    // The limit keeps the start iterator within the list even if the written count exceeds it.
    std::vector<int> rest(rows.begin() + std::min<size_t>(static_cast<size_t>(out.written), rows.size()), rows.end());
    m_preview.SelModeSendMessage(1, 0, 0, 0);
    for (int r : rest) m_preview.SelModeSendMessage(6, 1, r, r);
    QString message = LookupMsgTextF("D0001", stopRow, added);
    if (!cause.isEmpty()) message += QStringLiteral("\r\n") + LookupMsgTextF("M0176", cause);
    ShowErrorMsgBox(message);
    return 0;
}

// Checks that something is matched and selected, then asks with the number of records. It fills
// m_selRows for ChosenRows; an empty list after a true result stands for all records.
bool CImportDlgBase::PrepareImport() {
    if (!HasMatchedField()) {
        ShowErrorMsgBox(LookupMsgText(m_noBindingKey));
        return false;
    }
    m_selRows.clear();
    for (int r = m_preview.GetNextSelRow(0); r > 0; r = m_preview.GetNextSelRow(r)) m_selRows.push_back(r);
    int count = static_cast<int>(m_selRows.size());
    if (m_selRows.empty()) {
        if (!m_preview.HasSelection() || m_preview.GetSelCount() < 1) {
            ShowErrorMsgBox(LookupMsgText("M0064"));
            return false;
        }
        count = m_rowCount - 1;
    }
    if (ShowInfoOkCancelBox(LookupMsgText("M0069") + u' ' + QString::number(count)) != 1) {
        // The list is dropped on a refusal, so the rows of a cancelled import are not left behind.
        m_selRows.clear();
        return false;
    }
    return true;
}

// True means the message is used up, and WindowProc then returns 0. This holds for the three grid
// messages even when they come from a grid that needs no action.
bool CImportDlgBase::GridNotification(brelo::UINT msg, brelo::WPARAM wParam, brelo::LPARAM lParam) {
    const int id = static_cast<int>(wParam);
    switch (msg) {
    case brelo::SSM_CLICK:
        if (id == m_ids.preview && lParam) {
            const auto* cell = reinterpret_cast<const brelo::SS_CELLCOORD*>(lParam);
            // A click on the title row has no record to show.
            if (cell->Row > 0) LoadSpread_RECORD(cell->Row);
        }
        return true;
    case brelo::SSM_KEYDOWN:
        if (id == m_ids.preview && (lParam == 0x26 || lParam == 0x28)) {
            int col = 0, row = 0;
            // For this message lParam is a key code and not a cell, so the row is taken from the
            // grid's active cell.
            m_preview.GetActiveCell(&col, &row);
            if (row > 0) LoadSpread_RECORD(row);
        }
        return true;
    case brelo::SSM_COMBOSELCHANGE:
        if (id == m_ids.binding && lParam) {
            const auto* cell = reinterpret_cast<const brelo::SS_CELLCOORD*>(lParam);
            OnBindingComboChanged(cell->Col, cell->Row);
        }
        return true;
    default:
        return false;
    }
}

// A failed import ends the wait cursor here in every case; after a success it may stay on, as the
// flag says. The design check runs before the closing message, and OnImported comes last and only
// after a success.
bool CImportDlgBase::OnBnClickedBtnImport() {
    if (!PrepareImport()) return false;
    BeginFrameWaitCursor();
    const int ok = ImportFromSource();
    m_selRows.clear();
    if (!ok || !m_waitCursorStaysAfterImport) EndFrameWaitCursor();
    if (!ok) return false;
    if (m_checkCBDInfo) m_checkCBDInfo();
    ShowInfoMsgBox(LookupMsgText("M0009"));
    OnImported();
    return true;
}

// An empty selection list expands to every record: with m_rowCount 4, title row included, the
// result is 1, 2, 3.
std::vector<int> CImportDlgBase::ChosenRows() const {
    std::vector<int> rows = m_selRows;
    if (rows.empty())
        for (int r = 1; r < m_rowCount; ++r) rows.push_back(r);
    return rows;
}

void CImportDlgBase::RunImport() {
    // Both buttons are off while the import runs, so it can be neither started twice nor cancelled
    // halfway through them. After a failure they come back and the dialog stays open for another
    // try.
    EnableDlgItem(m_ids.import, false);
    EnableDlgItem(m_ids.cancel, false);
    const bool ok = OnBnClickedBtnImport();
    EnableDlgItem(m_ids.import, true);
    EnableDlgItem(m_ids.cancel, true);
    if (ok) EndDialog(brelo::IDOK);
}

bool CImportDlgBase::OnCommand(int id, int code) {
    // In the three-column layout there are no Concat buttons, so the binding grid's commands are
    // not handled here.
    if (id == m_ids.binding && !m_dropInMatched) {
        if (code == static_cast<int>(brelo::SSN_BUTTONCLICKED)) OnConcatButton();
        return true;
    }
    if (id == m_ids.import) {
        if (code == brelo::BN_CLICKED) RunImport();
        return true;
    }
    if (id == m_ids.cancel) {
        OnCancelButton();
        return true;
    }
    if (id == m_ids.bindSave) {
        OnBindingSave();
        return true;
    }
    if (id == m_ids.bindLoad) {
        // Goes through the virtual method, which lets a dialog load its binding by its own rules,
        // as the database import does.
        OnBindingLoadButton();
        return true;
    }
    return id == brelo::IDCANCEL;  // Escape is swallowed
}

brelo::LRESULT CImportDlgBase::WindowProc(brelo::UINT msg, brelo::WPARAM wParam, brelo::LPARAM lParam) {
    if (GridNotification(msg, wParam, lParam)) return 0;
    // The title bar's close box is handled here and still ends the dialog as a cancel, although
    // the IDCANCEL command does nothing in OnCommand. OnCloseBox runs first, while the dialog is
    // still open.
    if (msg == brelo::WM_CLOSE) {
        OnCloseBox();
        EndDialog(brelo::IDCANCEL);
        return 0;
    }
    return Dialog::WindowProc(msg, wParam, lParam);
}

// The project check comes before the file dialog, so no file is asked for when an import is not
// possible. An empty result covers both a refused check and a cancelled dialog.
QString ChooseImportSource(const QString& defaultExt, const QString& initialPath, const QString& filter) {
    if (!CheckImportProject()) return {};
    brelo::FileDialogRequest req;
    req.kind = brelo::FileDialogKind::Open;
    req.defaultExt = defaultExt;
    req.initialPath = FileDialogStartPath(initialPath);
    req.filter = filter;
    req.flags = brelo::OFN_FILEMUSTEXIST | brelo::OFN_HIDEREADONLY;
    const brelo::FileDialogResult res = brelo::ShowFileDialog(req);
    if (!res.ok) return {};
    return res.path();
}

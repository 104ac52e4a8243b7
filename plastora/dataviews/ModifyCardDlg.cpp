// The "Edit Card" dialog: the grid of one card record's fields, sequence
// formulas, pictures from a file, the camera or a capture plug-in, and the
// save buttons that store the record and print or move on.
#include "dataviews/ModifyCardDlg.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPushButton>
#include <cstring>
#include <vector>

#include "database/CBreloDB.h"
#include "database/ProjectUtils.h"
#include "dataviews/DialogSupport.h"
#include "dataviews/RecordDialogGrid.h"
#include "dataviews/RecordPictures.h"
#include "dataviews/ViewHooks.h"
#include "framework/DialogServices.h"
#include "printlib/BreloComm2Commander.h"
#include "printlib/BreloCommander.h"
#include "core/MsgBoxes.h"
#include "database/MsgTexts.h"
#include "core/Utils.h"

namespace {

using brelo::Ctl;

constexpr brelo::COLORREF kFixedRowColor = 0xD3D6FF;
// This is the byte size of the buffer that OnCapturePlugin lends to the release hook. The name is
// read from byte 84 on as 100 two-byte units, so it covers bytes 84 to 283. Offset and length must
// stay inside the buffer, because the memcpy there checks nothing.
constexpr int kPluginRecordSize = 2132;
constexpr int kPluginFileNameAt = 84;
constexpr int kPluginFileNameUnits = 100;  // the name as the plug-in host writes it back

brelo::DialogTemplate EditTemplate() {
    brelo::DialogTemplate t;
    t.id = 2150;
    t.caption = u"Edit Card";
    t.cx = 372;
    t.cy = 236;
    t.controls = {
        {Ctl::Custom, CModifyCardDlg::IDC_GRID, u"", 7, 7, 262, 222},
        {Ctl::CheckBox, CModifyCardDlg::IDC_FIELD_SOURCE, u"CBD / DB Fields", 276, 7, 90, 10},
        {Ctl::Button, CModifyCardDlg::IDC_CAPTURE, u"Capture", 276, 24, 90, 16},
        {Ctl::Button, CModifyCardDlg::IDC_CAPTURE_PLUGIN, u"Capture Plugin Sample", 276, 43, 90, 16},
        {Ctl::Button, CModifyCardDlg::IDC_CLEAR, u"Clear", 276, 62, 90, 16},
        {Ctl::Button, CModifyCardDlg::IDC_MODIFY_PRINT, u"Modify && Print", 276, 156, 90, 16},
        {Ctl::Button, CModifyCardDlg::IDC_MODIFY_NEXT, u"Modify && Next", 276, 175, 90, 16},
        {Ctl::Button, CModifyCardDlg::IDC_MODIFY_CLOSE, u"Modify && Close", 276, 194, 90, 16},
        {Ctl::Button, CModifyCardDlg::IDC_CLOSE_BUTTON, u"Close", 276, 213, 90, 16},
    };
    return t;
}

}  // namespace

// Backslashes become slashes first, so one split on the last separator serves both styles:
// "C:\shots\a.jpg" gives "a.jpg". A name that ends in a separator leaves nothing, and "." or ".."
// would name a folder once appended to a path, so all three cases return an empty string.
// ShowCapturedPicture takes that as no picture.
QString CaptureFileName(const QString& returned) {
    QString name = returned.trimmed();
    name.replace(u'\\', u'/');
    name = name.section(u'/', -1);
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) return {};
    return name;
}

CModifyCardDlg::CModifyCardDlg(const DbViewHooks& hooks, QWidget* parent)
    : Dialog(EditTemplate(), parent), hooks_(hooks) {}

// The grid must be attached before LoadRecord can fill it. The current row is remembered in
// m_record_row, and SaveRecord writes to that remembered row; OnModifyNext is the place that moves
// it on.
bool CModifyCardDlg::OnInitDialog() {
    m_grid.setObjectName(QStringLiteral("editCardGrid"));
    m_grid.Attach(*this, IDC_GRID);
    PlainButtons(*this);
    auto* keys = new KeyHook(widget(), [this](QKeyEvent* k) { return HandleKey(k); });
    widget()->installEventFilter(keys);
    m_grid.installEventFilter(keys);
    // Key events go to the widget that has the focus, so a filter on the dialog alone could miss
    // keys pressed on a button. The loop reaches only the children that exist now; a control
    // created later needs its own filter.
    for (QWidget* w : widget()->findChildren<QWidget*>()) w->installEventFilter(keys);
    // A print-done flag left by an earlier print run is not this record's.
    g_BreloDB.m_print_done = 0;
    m_record_row = g_BreloDB.m_cur_row;
    LoadRecord(m_record_row);
    // Capturing needs a picture row as its target, so both buttons start disabled until a click, a
    // key or a picture choice lands on one.
    EnableCapture(false);
    // The plug-in's name becomes the button caption. Without a hook or a name the template caption
    // stays, and OnCapturePlugin then stops at the same empty name.
    const QString plugin = hooks_.capture_plugin ? hooks_.capture_plugin() : QString();
    if (!plugin.isEmpty()) SetDlgItemText(IDC_CAPTURE_PLUGIN, plugin);
    return true;
}

void CModifyCardDlg::EnableCapture(bool enable) {
    EnableDlgItem(IDC_CAPTURE, enable);
    EnableDlgItem(IDC_CAPTURE_PLUGIN, enable);
}

// Field rows run from 1 to field_rows_ and the locked settings rows follow. With five fields, row
// 5 passes and row 6, PRTMARK, does not.
bool CModifyCardDlg::IsFieldRow(int row) const { return row >= 1 && row <= field_rows_; }

// Fills the grid in two blocks, editable field rows and then locked settings rows, and sets
// field_rows_ to the border between them. Picture paths also go into db.m_columns, which is where
// saving and printing find them, since a picture cell has no text to read back. If the database
// does not open, the rows already in the grid stay.
void CModifyCardDlg::LoadRecord(int row) {
    CBreloDB& db = g_BreloDB;
    m_grid.SetSelectMode(false);
    m_grid.SetOption26(false);
    m_grid.SetOption10(false);
    // Wide enough for the settings rows' names and the button captions.
    recordgrid::SetColumns(m_grid, {17, 8, 28, 5});
    if (!db.OpenDB()) return;
    // A key of 0 stands for no record: the picture branch below then clears the cell instead of
    // reading a blob.
    const int key = static_cast<int>(db.RowKey(row));
    const QString folder = GetImageTmpFolder();
    QDir().mkpath(folder);

    struct Field {
        QString name;
        int kind;
        QString column;
        int number;
    };
    // Both sources are first brought into this one list so that the same loop can build the rows.
    // The number is the index in the source array, not the grid row.
    std::vector<Field> fields;
    // Source 1 lists the table's own columns and ends at the first unnamed one. Skipped columns
    // still use up an index: with INDEX at 0, the column at 1 lands in grid row 1 but keeps number
    // 1. Otherwise the rows are the design fields with their bound columns.
    if (m_field_source == 1) {
        for (int i = 0; i < kMaxDesignFields; ++i) {
            const QString name = db.m_columns[static_cast<size_t>(i)].name;
            if (name.isEmpty()) break;
            if (name == QLatin1String("INDEX") || recordgrid::IsFixedName(name)) continue;
            fields.push_back({name, db.m_columns[static_cast<size_t>(i)].type, name, i});
        }
    } else {
        for (int i = 0; i < db.m_binding_len && i < kMaxDesignFields; ++i) {
            const BindingEntry& b = db.m_bindings[static_cast<size_t>(i)];
            fields.push_back({b.field_name.str(), b.kind, b.column_name.str(), i});
        }
    }
    // For table columns the number is already the index in m_columns. For design fields it is the
    // binding's index, so the column has to be found by name: binding 2 may well belong to column
    // entry 5.
    auto setValueOf = [&](const Field& f, const QString& value) {
        if (m_field_source == 1) {
            db.m_columns[static_cast<size_t>(f.number)].value = value;
            return;
        }
        for (auto& e : db.m_columns)
            if (QString(e.name) == f.column) e.value = value;
    };
    int r = 1;
    for (const Field& f : fields) {
        // SetRow and SetCol choose the cell that the following calls act on. A setter moved ahead
        // of its SetCol would change the previous cell.
        m_grid.SetRow(r);
        m_grid.SetCol(1), m_grid.SetText(f.name), m_grid.SetLock(true);
        m_grid.SetCol(2), m_grid.SetLock(true);
        m_grid.SetCol(3);
        // The type text written here steers the other handlers, which compare it with "String",
        // "LString" and "Image". A kind outside 10 to 12 gets no type text, so they pass over it.
        // The switch is entered with column 3 current, and that is the cell the default case locks
        // first.
        switch (f.kind) {
        case 10:
        case 12:
            m_grid.SetCol(2), m_grid.SetText(f.kind == 10 ? QStringLiteral("String") : QStringLiteral("LString"));
            m_grid.SetCol(3), m_grid.SetText(db.m_card_db->GetCellText(db.m_tbl_name, f.column, key), true);
            m_grid.SetCol(4);
            if (f.kind == 10) {
                m_grid.SetRowHeight(r, 15);
                m_grid.SetTypeButton(QStringLiteral("SEQ"));
            } else {
                m_grid.SetLock(true);
            }
            break;
        case 11: {
            m_grid.SetCol(2), m_grid.SetText(QStringLiteral("Image"));
            m_grid.SetRowHeight(r, 50);
            // The field number keeps the pictures of one record apart: the table column at index 2
            // is written to modify_card_temp_2.jpg. The next record reuses the same names.
            const QString file = folder + (m_field_source == 1 ? QStringLiteral("modify_card_temp_%1.jpg")
                                                               : QStringLiteral("init_spread_temp_%1.jpg"))
                                              .arg(f.number);
            m_grid.SetCol(3);
            // The key is tested first, so no blob is read for a missing record. The column value
            // gets the full extracted file, while the grid shows the resized copy, or the full
            // file if resizing gave nothing.
            if (key != 0 && db.m_card_db->SaveBlobToFile(file, db.m_db_path, db.m_tbl_name, f.column, key) &&
                QFileInfo(file).size() > 0) {
                setValueOf(f, file);
                const QString shown = Utils::ImageResize(file);
                m_grid.SetTypePictPicture(shown.isEmpty() ? file : shown);
            } else {
                // A file of this name may remain from the record loaded before; it is removed and
                // the stored path emptied, so the earlier picture does not pass for this record's.
                QFile::remove(file);
                m_grid.ClearPicture();
                setValueOf(f, QString());
            }
            m_grid.SetCol(4), m_grid.SetTypeButton(QStringLiteral("..."));
            break;
        }
        default:
            m_grid.SetLock(true);
            m_grid.SetCol(4), m_grid.SetLock(true);
            break;
        }
        ++r;
    }
    // r already points one past the last field: three fields leave it at 4 and field_rows_ at 3.
    // The settings rows carry on from r.
    field_rows_ = r - 1;
    QStringList fixed{QStringLiteral("PRTMARK"), QStringLiteral("PRTINFO")};
    QStringList types{QStringLiteral("String"), QStringLiteral("LString")};
    // Names and types are read by the same index below, so both lists must grow together. Table
    // columns supply their existing _CONFIG names; for design fields the name is derived from each
    // picture's column, PHOTO giving PHOTO_CONFIG.
    if (m_field_source == 1) {
        for (int i = 0; i < kMaxDesignFields; ++i) {
            const QString name = db.m_columns[static_cast<size_t>(i)].name;
            if (name.isEmpty()) break;
            if (name.contains(QLatin1String("_CONFIG"))) fixed << name, types << QStringLiteral("String");
        }
    } else {
        for (const Field& f : fields)
            if (f.kind == 11) fixed << f.column + QStringLiteral("_CONFIG"), types << QStringLiteral("String");
    }
    for (int i = 0; i < fixed.size(); ++i, ++r) {
        m_grid.SetRow(r);
        m_grid.SetCol(1), m_grid.SetText(fixed[i]);
        m_grid.SetCol(2), m_grid.SetText(types[i]);
        m_grid.SetRowHeight(r, 15);
        m_grid.SetLockRange(1, r, 4, r, true);
        m_grid.SetRowCellsColor(r, 1, 4, kFixedRowColor);
    }
    // Trims the grid to the rows just written, so a longer earlier list leaves nothing behind.
    // Five fields and three settings rows end with r at 9 and a maximum of 8. The loops in
    // checking, saving and printing run to this maximum.
    m_grid.SetMaxRows(r - 1);
    db.CloseDB();
}

// The three Modify handlers call this before anything is saved. A cell counts when "=SEQ" stands
// anywhere in it, in capitals, and it must also parse. The count rises after the parse, so ten
// formulas pass and the eleventh is refused.
bool CModifyCardDlg::CheckSeqValues() {
    int count = 0;
    for (int r = 1; r <= m_grid.GetMaxRows(); ++r) {
        const QString text = m_grid.GetCellText(3, r);
        if (!text.contains(QLatin1String("=SEQ"))) continue;
        if (!g_BreloDB.ParseSEQ(text)) {
            ShowErrorMsgBox(LookupMsgText("M0014"));
            return false;
        }
        if (++count > 10) {
            ShowErrorMsgBox(LookupMsgText("M0004"));
            return false;
        }
    }
    return true;
}

// Moves the text cells into db.m_columns, checking each one, and calls UpdateRecord only when all
// have passed. Picture rows are skipped because their paths already stand in m_columns. Returns 1
// when the record was stored and 0 after a message.
int CModifyCardDlg::SaveRecord() {
    CBreloDB& db = g_BreloDB;
    for (int r = 1; r <= m_grid.GetMaxRows(); ++r) {
        const QString name = RowName(r);
        const QString type = RowType(r);
        if (recordgrid::IsFixedName(name) || (type != QLatin1String("String") && type != QLatin1String("LString"))) continue;
        // A design field's row carries the field name, so its column comes from the binding. An
        // unbound field, or one whose column is not in the list, is left out of the save without a
        // message.
        const QString column = m_field_source == 1 ? name : db.BoundColumn(name);
        if (column.isEmpty()) continue;
        int entry = -1;
        for (int i = 0; i < db.ColumnCount(); ++i)
            if (QString(db.m_columns[static_cast<size_t>(i)].name).compare(column, Qt::CaseInsensitive) == 0) {
                entry = i;
                break;
            }
        if (entry < 0) continue;
        // The value is cut to 1023 characters and stored before the check, because
        // CheckEAN13Length is given just the entry's index and not the text. A value that fails is
        // emptied again.
        db.m_columns[static_cast<size_t>(entry)].value = m_grid.GetCellText(3, r).left(1023);
        if (!db.CheckEAN13Length(entry)) {
            db.m_columns[static_cast<size_t>(entry)].value = QString();
            ShowErrorMsgBox(LookupMsgText("M0014"));
            return 0;
        }
    }
    if (!db.UpdateRecord(m_record_row, db.m_print_done)) {
        ShowErrorMsgBox(LookupMsgText("M0150"));
        return 0;
    }
    // The flag is cleared only after a successful update, so a save that failed still passes it on
    // at the next try.
    db.m_print_done = 0;
    db.ShowRecord(m_record_row);
    return 1;
}

// Changes the value in memory only; the database is written later, through SaveRecord. A row
// without a matching column is ignored.
void CModifyCardDlg::StoreRowPicture(int row, const QString& path) {
    CBreloDB& db = g_BreloDB;
    const QString name = RowName(row);
    const QString column = m_field_source == 1 ? name : db.BoundColumn(name);
    if (column.isEmpty()) return;
    for (auto& e : db.m_columns)
        if (QString(e.name) == column) {
            e.value = path;
            return;
        }
}

void CModifyCardDlg::ChoosePictureFile(int row) {
    if (RowType(row) == QLatin1String("Image")) {
        EnableCapture(true);
        // An empty result leaves the cell's stored path and m_picture_path as they were. The row
        // is selected in either case.
        const QString resized = ChooseRowPicture(m_grid, row);
        if (!resized.isEmpty()) {
            m_picture_path = resized;
            StoreRowPicture(row, resized);
        }
    }
    m_grid.SelectSingleRow(row);
}

QString CModifyCardDlg::CaptureFolder() const { return RecordCaptureFolder(); }

// Cutting the name down first keeps the file inside the capture folder, whatever path was
// returned. An empty name or a failed resize leaves both the cell and the stored path unchanged;
// otherwise both get the same resized copy.
void CModifyCardDlg::ShowCapturedPicture(int row, const QString& folder, const QString& returned) {
    const QString name = CaptureFileName(returned);
    if (name.isEmpty()) return;
    const QString resized = Utils::ImageResize(folder + name);
    if (resized.isEmpty()) return;
    m_grid.SetCol(3), m_grid.SetRow(row), m_grid.SetTypePictPicture(resized);
    StoreRowPicture(row, resized);
}

// m_busy makes the save and close handlers refuse while the camera is in use, so each way out of
// here must reset it or the dialog could no longer be closed by its buttons. The row is read
// before the camera opens, so the picture goes to the row that was active then.
void CModifyCardDlg::OnCapture() {
    m_busy = 1;
    int col = 0, row = 0;
    m_grid.GetActiveCell(&col, &row);
    if (RowType(row) != QLatin1String("Image")) {
        m_busy = 0;
        EnableCapture(false);
        return;
    }
    {
        FrameWaitCursor wait;
        QString path;
        const int r = CaptureThroughCamera(hooks_, GetSafeHwnd(), CaptureFolder(), path);
        // -1 brings a message, 0 or an empty path changes nothing, and any other result stores the
        // picture.
        if (r == -1) {
            ShowErrorMsgBox(LookupResText(1275));
        } else if (r != 0 && !path.isEmpty()) {
            m_grid.SetCol(3), m_grid.SetRow(row), m_grid.SetTypePictPicture(path);
            StoreRowPicture(row, path);
        }
    }
    m_busy = 0;
}

// The hooks run in the order ready, start, release, each step only after the one before returned
// 0. A missing hook counts as -1, which releases without a message; other codes go through fail.
// Each of these paths calls release once.
void CModifyCardDlg::OnCapturePlugin() {
    m_busy = 1;
    int col = 0, row = 0;
    m_grid.GetActiveCell(&col, &row);
    if (RowType(row) != QLatin1String("Image")) {
        EndFrameWaitCursor();
        EnableCapture(false);
        m_busy = 0;
        return;
    }
    const DbViewHooks& h = hooks_;
    const QString plugin = h.capture_plugin ? h.capture_plugin() : QString();
    if (plugin.isEmpty()) {
        m_busy = 0;
        return;
    }
    {
        FrameWaitCursor wait;
        const QString folder = CaptureFolder();
        auto release = [&](void* out, int size) { return h.plugin_release ? h.plugin_release(plugin, out, size) : -1; };
        // The code shown is the one release returns, as eight hex digits: 26 appears as 0000001a.
        // The unsigned cast makes -1 appear as ffffffff.
        auto fail = [&] {
            const int code = release(nullptr, 0);
            ShowErrorMsgBox(LookupMsgText("M0061") + QStringLiteral(" %1").arg(static_cast<unsigned>(code), 8, 16, QLatin1Char('0')));
        };
        const int ready = h.plugin_ready ? h.plugin_ready(plugin, folder) : -1;
        if (ready == -1) {
            release(nullptr, 0);
        } else if (ready != 0) {
            fail();
        } else {
            const int start = h.plugin_start ? h.plugin_start(plugin) : -1;
            if (start == -1) {
                release(nullptr, 0);
            } else if (start != 0) {
                fail();
            } else {
                // The buffer starts zeroed, so a release that writes nothing leaves the first unit
                // 0 and no picture is taken.
                std::vector<std::uint8_t> record(kPluginRecordSize, 0);
                release(record.data(), kPluginRecordSize);
                char16_t first = 0;
                std::memcpy(&first, record.data(), sizeof first);
                if (first != 0) {
                    // The array is one unit longer than the copy and zeroed, so fromUtf16 finds an
                    // end even when all 100 units are filled.
                    char16_t name[kPluginFileNameUnits + 1] = {};
                    std::memcpy(name, record.data() + kPluginFileNameAt, kPluginFileNameUnits * sizeof(char16_t));
                    ShowCapturedPicture(row, folder, QString::fromUtf16(name));
                }
            }
        }
    }
    m_busy = 0;
}

// The order matters: the record is saved first, then the grid's values go into the bindings, from
// there to the printer library, and only then does printing start. A failed check or save ends it
// before the library is touched. The wait cursor's block closes before the printer selection
// opens.
void CModifyCardDlg::OnModifyPrint() {
    if (!CheckSeqValues() || m_busy) return;
    CBreloDB& db = g_BreloDB;
    {
        FrameWaitCursor wait;
        if (!SaveRecord()) return;
        if (!db.OpenDB()) return;
        for (int r = 1; r <= m_grid.GetMaxRows(); ++r) {
            const QString name = RowName(r);
            if (recordgrid::IsFixedName(name)) continue;
            for (int b = 0; b < db.m_binding_len && b < kMaxDesignFields; ++b) {
                BindingEntry& binding = db.m_bindings[static_cast<size_t>(b)];
                // The name in the row depends on the source, so it is matched with the binding's
                // column for table columns and with its design field otherwise.
                const QString key = m_field_source == 1 ? binding.column_name.str() : binding.field_name.str();
                if (key != name) continue;
                const QString type = RowType(r);
                if (type == QLatin1String("String") || type == QLatin1String("LString")) {
                    binding.value = m_grid.GetCellText(3, r);
                } else if (type == QLatin1String("Image")) {
                    // A picture cell has no text to copy; its file path is taken from m_columns,
                    // where LoadRecord or StoreRowPicture put it.
                    for (const auto& e : db.m_columns)
                        if (QString(e.name) == QString(binding.column_name)) binding.value = e.value.str();
                }
                break;
            }
        }
        // The values go to the library that serves the design's printer.
        const bool commp = db.UseCommP();
        for (int b = 0; b < db.m_binding_len && b < kMaxDesignFields; ++b) {
            const BindingEntry& binding = db.m_bindings[static_cast<size_t>(b)];
            // These strings own the buffers behind the c_str() pointers and must live until
            // SetFieldValue has returned.
            const std::u16string field = binding.field_name.str().toStdU16String();
            const std::u16string value = binding.value.str().toStdU16String();
            if (commp && db.m_commp)
                db.m_commp->SetFieldValue(field.c_str(), value.c_str());
            else if (!commp && db.m_comm2)
                db.m_comm2->SetFieldValue(field.c_str(), value.c_str());
        }
        db.CloseDB();
    }
    const DbViewHooks& h = hooks_;
    // Printing starts only when both hooks are set and the printer selection returned a true
    // value.
    if (h.select_printer_for_print && h.select_printer_for_print() && h.run_print_cont) h.run_print_cont();
}

// Saves, then moves on by one. On the last row, such as 12 of 12, the record is saved and the
// dialog stays on it. The page has to be loaded before LoadRecord, which looks up the new row's
// key.
void CModifyCardDlg::OnModifyNext() {
    if (!CheckSeqValues() || m_busy) return;
    if (!SaveRecord()) return;
    CBreloDB& db = g_BreloDB;
    if (!db.m_grid || m_record_row >= db.m_grid->GetMaxRows()) return;
    const int next = m_record_row + 1;
    // The next record may lie beyond the loaded window of a large table.
    if (next > db.m_page_last) db.LoadRecordPage(next);
    m_record_row = next;
    LoadRecord(next);
    db.m_grid->SelectSingleRow(next);
    db.ShowRecord(next);
    db.m_cur_row = next;
}

void CModifyCardDlg::OnModifyClose() {
    if (!CheckSeqValues() || m_busy) return;
    if (!SaveRecord()) return;
    EndDialog(brelo::IDOK);
}

// Ends with IDOK just as OnModifyClose does, so the dialog's result does not tell whether the
// record was saved.
void CModifyCardDlg::OnCloseButton() {
    if (!m_busy) EndDialog(brelo::IDOK);
}

// Rebuilds the rows from the database, so text typed but not yet saved is replaced.
void CModifyCardDlg::OnFieldSource() {
    if (m_busy) return;
    m_field_source = IsDlgButtonChecked(IDC_FIELD_SOURCE) == brelo::BST_CHECKED ? 1 : 0;
    LoadRecord(g_BreloDB.m_cur_row);
}

// Empties the grid cells and the values in memory, as a cleared picture cell alone would leave its
// path in m_columns. The stored record stays as it is until one of the Modify buttons saves.
void CModifyCardDlg::OnClear() {
    for (int r = 1; r <= field_rows_; ++r) {
        const QString type = RowType(r);
        m_grid.SetCol(3), m_grid.SetRow(r);
        if (type == QLatin1String("Image"))
            m_grid.ClearPicture();
        else if (type == QLatin1String("String") || type == QLatin1String("LString"))
            m_grid.SetText(QString());
    }
    CBreloDB& db = g_BreloDB;
    const int n = m_field_source == 1 ? kMaxTableColumns : db.ColumnCount();
    for (int i = 0; i < n; ++i) {
        if (m_field_source == 1 && db.m_columns[static_cast<size_t>(i)].name.IsEmpty()) break;
        db.m_columns[static_cast<size_t>(i)].value = QString();
    }
}

void CModifyCardDlg::OnGridButton() {
    int col = 0, row = 0;
    m_grid.GetActiveCell(&col, &row);
    const QString type = RowType(row);
    // Column 4 holds the buttons, and settings rows are excluded. LString rows have none, so only
    // the two types below lead anywhere.
    if (col != 4 || !IsFieldRow(row)) return;
    if (type == QLatin1String("String")) {
        EnableCapture(false);
        QString formula;
        if (hooks_.seq_dialog && hooks_.seq_dialog(widget(), formula)) {
            m_grid.SetCol(3), m_grid.SetRow(row), m_grid.SetText(formula, true);
        }
    } else if (type == QLatin1String("Image")) {
        ChoosePictureFile(row);
    }
}

// A click on any cell other than a picture itself turns capturing off again, even in the same row.
void CModifyCardDlg::OnGridClick(int col, int row) {
    EnableCapture(col == 3 && IsFieldRow(row) && RowType(row) == QLatin1String("Image"));
}

void CModifyCardDlg::OnGridDblClick(int col, int row) {
    if (col != 3 || !IsFieldRow(row)) return;
    if (RowType(row) == QLatin1String("Image")) {
        ChoosePictureFile(row);
        return;
    }
    m_grid.SetActiveCell(col, row);
    // The grid counts from 1 and the Qt model from 0, so column 3 of row 5 is index (4, 2). An
    // editor that is already open is left alone.
    if (!m_grid.IsEditModeOn()) m_grid.edit(m_grid.model()->index(row - 1, col - 1));
}

// The callback receives just a row, so here a picture row is enough to enable capturing, whichever
// column is active.
bool CModifyCardDlg::HandleKey(QKeyEvent* k) {
    return recordgrid::HandleKey(*this, m_grid, k, [this](int row) {
        EnableCapture(IsFieldRow(row) && RowType(row) == QLatin1String("Image"));
    });
}

bool CModifyCardDlg::OnCommand(int id, int code) {
    // Grid notifications with another code match no case below and are reported as not handled.
    if (id == IDC_GRID && code == static_cast<int>(brelo::SSN_BUTTONCLICKED)) {
        OnGridButton();
        return true;
    }
    switch (id) {
    case IDC_CAPTURE: OnCapture(); return true;
    case IDC_CAPTURE_PLUGIN: OnCapturePlugin(); return true;
    case IDC_MODIFY_PRINT: OnModifyPrint(); return true;
    case IDC_MODIFY_NEXT: OnModifyNext(); return true;
    case IDC_MODIFY_CLOSE: OnModifyClose(); return true;
    case IDC_CLOSE_BUTTON: OnCloseButton(); return true;
    case IDC_FIELD_SOURCE: OnFieldSource(); return true;
    case IDC_CLEAR: OnClear(); return true;
    default: return false;
    }
}

brelo::LRESULT CModifyCardDlg::WindowProc(brelo::UINT msg, brelo::WPARAM wParam, brelo::LPARAM lParam) {
    const recordgrid::Clicks clicks{[this](int col, int row) { OnGridClick(col, row); },
                                    [this](int col, int row) { OnGridDblClick(col, row); }};
    // The test is for the presence of a result, not its value, so a handled message can still
    // return 0. Messages without one go to the base class.
    if (const auto r = recordgrid::OnMessage(m_grid, msg, lParam, m_busy != 0, clicks)) return *r;
    return Dialog::WindowProc(msg, wParam, lParam);
}

int RunEditCard(const DbViewHooks& hooks) {
    CBreloDB& db = g_BreloDB;
    if (!db.m_grid || db.m_grid->GetMaxRows() < 1) return 0;
    const std::vector<int> rows = db.SelectedRecordRows();
    if (rows.size() > 1) {
        ShowInfoMsgBox(LookupMsgText("M0151"));
        return 0;
    }
    if (rows.empty() || rows.front() < 1) return 0;
    // OnInitDialog takes its record from m_cur_row, so this must be set before DoModal. The
    // earlier exits return 0 without opening the dialog.
    db.m_cur_row = rows.front();
    CModifyCardDlg dlg(hooks);
    return dlg.DoModal();
}

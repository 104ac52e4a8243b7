// Changes to card records that keep the data grid in step: print marks,
// deletion, appending a record, writing an edited record or cell.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

#include "database/CBreloDB.h"
#include "database/DbMessages.h"
#include "platform/FormatQt.h"

namespace {

// Changes card records in the database and brings the record grid into line. Rows chosen in the
// grid are 1-based positions that index the key list of the current query, so marks and deletions
// go by key. Appending and updating walk m_columns, the edited values, and match them by name to
// m_bindings, which tells what each grid column shows. The cursor set by SetRow and SetCol decides
// which cell SetText or a picture call changes.
constexpr std::uint32_t kPrintedColor = 0xC0F4FA;
constexpr std::uint32_t kUnmarkedColor = 0xFFFFFF;
constexpr std::uint32_t kEditedColor = 0xD3D6FF;
constexpr int kBatch = 500;
constexpr int kRecordRowHeight = 40;

bool IsPictureExtension(const QString& path) {
    const QString ext = QFileInfo(path).suffix().toLower();
    return ext == QLatin1String("bmp") || ext == QLatin1String("jpeg") || ext == QLatin1String("png") ||
           ext == QLatin1String("jpg") || ext == QLatin1String("gif");
}

}  // namespace

// Returns 1-based grid rows: all of them, the selected ones, or the cursor's row when none is
// selected. The result is empty only without a grid or without data rows, so a command acts on one
// record even when the user selected nothing.
std::vector<int> CBreloDB::SelectedRecordRows() const {
    std::vector<int> rows;
    if (!m_grid) return rows;
    const int count = m_grid->GetMaxRows();
    if (count < 1) return rows;
    if (m_grid->IsAllSelected()) {
        for (int r = 1; r <= count; ++r) rows.push_back(r);
        return rows;
    }
    for (int r = m_grid->GetNextSelRow(0); r != -1; r = m_grid->GetNextSelRow(r)) rows.push_back(r);
    if (rows.empty()) rows.push_back(m_grid->GetRow());
    return rows;
}

int CBreloDB::MarkSelectedRecords(int mark) {
    const std::vector<int> rows = SelectedRecordRows();
    if (rows.empty()) return 0;
    return MarkRecords(static_cast<int>(rows.size()), rows.data(), mark);
}

// Needs the rows in ascending order without duplicates, since it passes through the key list once
// beside them: rows 2 and 4 take the keys at indexes 1 and 3. A row that never matches would hold
// back the rows after it. A mark of 0 removes the print mark, another value sets it.
int CBreloDB::MarkRecords(int count, const int* rows, int mark) {
    // The card then counts as unprinted (or printed) while the user thinks
    // otherwise: a mark that is not written is always told.
    const auto failed = [&] {
        const QString cause = m_card_db->LastErrorText();
        ShowDbText(brelo::QFormat(MsgText("M0175"), cause.isEmpty() ? MsgText("M0033") : cause));
        return 0;
    };
    // Cleared first so that the cause shown by failed() belongs to this command and not to an
    // earlier one.
    m_card_db->ClearLastError();
    if (!OpenDB()) return failed();
    const std::vector<std::int64_t>* keys = m_card_db->QueryKeys();
    if (!keys) return failed();
    const std::vector<std::int64_t> order = *keys;  // the writes below make the cached list stale
    const int n = static_cast<int>(order.size());
    // The batches of one command are one transaction: either every
    // selected record is marked or none is.
    // A statement ends at every position that is a multiple of the batch size.
    std::vector<std::vector<std::int64_t>> batches(1);
    std::vector<int> marked;
    int next = 0;
    for (int j = 0; j < n && next < count; ++j) {
        if (rows[next] != j + 1) continue;
        ++next;
        marked.push_back(j + 1);
        batches.back().push_back(order[static_cast<size_t>(j)]);
        // Position 0 is a multiple too: with rows 1 to 1200 all selected, the batches hold 1, 500,
        // 500 and 199 keys.
        if (j % kBatch == 0) batches.emplace_back();
    }
    const bool ok = m_card_db->MarkKeys(m_tbl_name, batches, mark != 0);
    // The grid shows the marks as the file holds them: recoloured only
    // when the whole command was written.
    if (ok && m_grid) {
        const int cols = m_grid->GetMaxCols();
        for (int row : marked) m_grid->SetRowCellsColor(row, 2, cols, mark ? kPrintedColor : kUnmarkedColor);
    }
    m_card_db->DataSelect(m_card_db->GetBeforeQuery(), m_page_first, m_page_last);
    return ok ? 1 : failed();
}

int CBreloDB::DeleteRecords() {
    const std::vector<int> rows = SelectedRecordRows();
    if (rows.empty()) return 0;
    const QString text = QStringLiteral("%1 %2").arg(rows.size()).arg(MsgText(rows.size() == 1 ? "D0541" : "M0075"));
    if (!AskDbOkCancel(text)) return 0;
    if (!OpenDB()) return 0;
    const std::vector<std::int64_t>* keys = m_card_db->QueryKeys();
    if (!keys) return 0;
    const std::vector<std::int64_t> order = *keys;
    // Kept because the SelectAll below runs a query of its own; it is put back before
    // LoadRecordPage, so the page comes from the query in force before the deletion.
    const SqlQuery stored = m_card_db->GetBeforeQuery();
    // The row before the first deleted one, where the page is loaded afterwards: deleting rows 5
    // to 7 gives 4, while deleting row 1 gives 0, which is raised to 1 below.
    const int m = *std::min_element(rows.begin(), rows.end()) - 1;
    // The batches of one command are one transaction: either every selected
    // record is deleted or none is, and the grid never lists a deleted one.
    std::vector<std::vector<std::int64_t>> batches(1);
    for (size_t k = 0; k < rows.size(); ++k) {
        const int p = rows[k] - 1;
        if (p < 0 || p >= static_cast<int>(order.size())) continue;
        batches.back().push_back(order[static_cast<size_t>(p)]);
        // Here k = 0 does not split, so 1200 valid rows give batches of 501, 500 and 199 keys.
        if (k > 0 && k % kBatch == 0) batches.emplace_back();
    }
    if (!m_card_db->DeleteKeys(m_tbl_name, batches)) return 0;
    m_card_db->ClearColumns();
    if (!m_card_db->SelectAll(m_tbl_name, false)) return 0;
    m_card_db->ClearColumns();
    m_card_db->SetBeforeQuery(stored);
    LoadRecordPage(m == 0 ? 1 : m);
    return 1;
}

// Appends the values in m_columns as one record and shows it in a new last row; without a grid
// only the record is written. With mark 1 an empty PRTMARK is stored as an asterisk.
int CBreloDB::SaveRecords(int mark) {
    const int rows = m_grid ? m_grid->GetMaxRows() : 0;
    const int newRow = rows + 1;
    if (m_grid) m_grid->SetMaxRows(newRow);
    if (!OpenDB()) return 0;
    m_card_db->ClearColumns();
    for (auto& entry : m_columns) {
        const QString name = entry.name;
        if (name.isEmpty()) break;
        QString value = entry.value;
        const int type = entry.type;
        const QString sqlType = type == 4 ? QStringLiteral("INTEGER") : type == 11 ? QStringLiteral("BLOB") : QStringLiteral("TEXT");
        if (type == 10 || type == 12) {
            if (value.isEmpty() && mark == 1 && name == QLatin1String("PRTMARK")) {
                value = QStringLiteral("*");
                if (m_grid) m_grid->SetRowCellsColor(newRow, 2, m_binding_len + 1, kEditedColor);
            }
            // Binding b stands in grid column b + 2, after the row header and the row number, so
            // three bindings fill columns 2 to 4. The loop goes on after a match because a
            // database column may be bound to several grid columns.
            for (int b = 0; b < m_binding_len && m_grid; ++b) {
                if (QString(m_bindings[static_cast<size_t>(b)].column_name) != name) continue;
                m_grid->SetRowHeight(newRow, kRecordRowHeight);
                m_grid->SetCol(b + 2);
                m_grid->SetRow(newRow);
                m_grid->SetText(value, true);
            }
        } else if (type == 11 && !value.isEmpty()) {
            if (IsPictureExtension(value)) {
                value = m_user->ImageResize(value);
            } else {
                value.clear();
            }
            for (int b = 0; b < m_binding_len && m_grid; ++b) {
                if (QString(m_bindings[static_cast<size_t>(b)].column_name) != name) continue;
                m_grid->SetRowHeight(newRow, kRecordRowHeight);
                m_grid->SetCol(b + 2);
                m_grid->SetRow(newRow);
                if (value.isEmpty())
                    m_grid->ClearPicture();
                else
                    m_grid->SetTypePictPicture(value);
            }
        }
        // Only the key column itself takes the next free key; a column that
        // merely has INDEX in its name (ROW_INDEX) keeps its own value.
        SQLiteColumn* col = nullptr;
        if (name == QLatin1String("INDEX_")) {
            col = m_card_db->AddColumnRecord(QStringLiteral("INDEX_"), sqlType);
            // With a highest key of 41 the new record gets 42; a value entered for INDEX_ is not
            // used.
            if (col) col->AddValue(QString::number(static_cast<qint64>(m_card_db->GetMaxIndex(m_tbl_name)) + 1));
        } else {
            col = m_card_db->AddColumnRecord(name, sqlType);
            if (col) col->AddValue(value);
        }
    }
    if (!m_card_db->InsertRecords(m_tbl_name)) return 0;
    if (m_card_db->IsBeforeQueryEmpty()) {
        if (!m_card_db->SelectAll(m_tbl_name, false)) return 0;
    } else {
        m_card_db->DataSelect(m_card_db->GetBeforeQuery(), m_page_first, m_page_last);
    }
    if (m_grid) {
        m_grid->SetRow(newRow);
        m_grid->SetCol(1);
        m_grid->SetText(QString::number(newRow));
        m_grid->SetCol(0);
        m_grid->SetText(QString::number(newRow));
        if (rows > 0) m_grid->SetRowHeight(newRow, kRecordRowHeight);
    }
    return 1;
}

// Writes the record cell by cell and goes on after a failed one; the result is 0 if at least one
// write failed. Text columns are written only when bound to the grid, apart from the print mark.
int CBreloDB::UpdateRecord(int row, int mark) {
    if (!OpenDB()) return 0;
    const std::int64_t key = RowKey(row);
    // Index of the row within the loaded window: when the window starts at row 501, row 503 has
    // index 2.
    const int pos = row - m_page_first;
    // A row outside the loaded window has no record to write to.
    if (key == 0) {
        CloseDB();
        return 0;
    }
    bool ok = true;
    for (auto& entry : m_columns) {
        const QString name = entry.name;
        if (name.isEmpty()) break;
        QString value = entry.value;
        const int type = entry.type;
        if (type == 11) {
            if (!value.isEmpty()) {
                value = m_user->ImageResize(value);
                // UpdateCell stands to the left of && so that it still runs after an earlier
                // failure; the other way round, the first failed cell would stop the later writes.
                ok = m_card_db->UpdateCell(m_tbl_name, name, 11, static_cast<int>(key), value) && ok;
            }
            for (int b = 0; b < m_binding_len; ++b) {
                if (QString(m_bindings[static_cast<size_t>(b)].column_name) != name) continue;
                // An empty picture is written as an empty text of kind 10, and only for a bound
                // column; without a binding an empty entry changes nothing in the file.
                if (value.isEmpty()) ok = m_card_db->UpdateCell(m_tbl_name, name, 10, static_cast<int>(key), QString()) && ok;
                if (!m_grid) continue;
                m_grid->SetCol(b + 2);
                m_grid->SetRow(row);
                if (value.isEmpty())
                    m_grid->ClearPicture();
                else
                    m_grid->SetTypePictPicture(value);
            }
        } else if (type == 10 || type == 12) {
            if (mark == 1 && name == QLatin1String("PRTMARK")) {
                ok = m_card_db->UpdateCell(m_tbl_name, name, 10, static_cast<int>(key), QStringLiteral("*")) && ok;
                if (SQLiteColumn* c = m_card_db->FindColumn(QStringLiteral("PRTMARK")))
                    c->SetValue(pos, QStringLiteral("*"));
                if (m_grid) m_grid->SetRowCellsColor(row, 2, m_binding_len + 1, kEditedColor);
            }
            for (int b = 0; b < m_binding_len; ++b) {
                if (QString(m_bindings[static_cast<size_t>(b)].column_name) != name) continue;
                if (m_grid) {
                    m_grid->SetCol(b + 2);
                    m_grid->SetRow(row);
                    m_grid->SetText(value, true);
                }
                ok = m_card_db->UpdateCell(m_tbl_name, name, 10, static_cast<int>(key), value) && ok;
                if (SQLiteColumn* c = m_card_db->FindColumn(name)) c->SetValue(pos, value);
            }
        }
    }
    CloseDB();
    return ok ? 1 : 0;
}

int CBreloDB::UpdateGridCell(int row, int col, const QString& value) {
    if (!OpenDB()) return 0;
    const int b = col - 2;
    // Grid columns 0 and 1, the row header and the row number, give -2 and -1 and have no binding.
    if (b < 0 || b >= m_binding_len) return 0;
    const std::int64_t key = RowKey(row);
    const BindingEntry& binding = m_bindings[static_cast<size_t>(b)];
    const QString column = binding.column_name;
    auto sameColumn = [&](int other) { return QString(m_bindings[static_cast<size_t>(other)].column_name) == column; };
    if (binding.column_kind == 10) {
        m_card_db->UpdateCell(m_tbl_name, column, 10, static_cast<int>(key), value);
        if (SQLiteColumn* c = m_card_db->FindColumn(column)) c->SetValue(row - m_page_first, value);
        for (int o = 0; o < m_binding_len && m_grid; ++o) {
            if (!sameColumn(o)) continue;
            m_grid->SetCol(o + 2);
            m_grid->SetRow(row);
            m_grid->SetText(value, true);
        }
    } else if (binding.column_kind == 11) {
        QFile in(value);
        if (!in.exists() || !in.open(QIODevice::ReadOnly)) return 0;
        // The bytes are all in memory before the copy is opened with Truncate, so a value that
        // names the scratch copy itself is not emptied before it is read.
        const QByteArray bytes = in.readAll();
        QString folder = m_project_dir.str();
        if (folder.isEmpty()) return 0;
        if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
        folder += QStringLiteral("ImageTmp/");
        QDir().mkpath(folder);
        // The name is fixed except for the extension: front.PNG is copied to
        // replace_record_temp.png, over the copy of an earlier edit.
        const QString copy = folder + QStringLiteral("replace_record_temp.%1").arg(QFileInfo(value).suffix().toLower());
        QFile out(copy);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(bytes) != bytes.size()) return 0;
        // Closing flushes the buffered bytes, so the file is complete when UpdateCell and the grid
        // are given its path.
        out.close();
        m_card_db->UpdateCell(m_tbl_name, column, 11, static_cast<int>(key), copy);
        for (int o = 0; o < m_binding_len && m_grid; ++o) {
            if (!sameColumn(o)) continue;
            m_grid->SetCol(o + 2);
            m_grid->SetRow(row);
            m_grid->SetRowHeight(row, kRecordRowHeight);
            m_grid->SetTypePictPicture(copy);
        }
    }
    CloseDB();
    return 1;
}

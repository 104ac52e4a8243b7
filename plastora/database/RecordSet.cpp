// The record set of the open project in the data grid: opening it, the
// window of rows that is read and shown, going to a record, searching,
// sorting and the print-mark filters.
#include <algorithm>

#include "database/CBreloDB.h"
#include "database/DbMessages.h"
#include "core/MsgBoxes.h"
#include "core/TraceLog.h"

namespace {

// Keeps a grid as long as the whole record set while reading a window of about 50 rows of it.
// LoadWindow is the centre: it remembers the old window, sets and limits the new one, selects it
// with the query in force and lets SQLite_ViewRecordSet fill the rows. Searches work on keys in
// the table, turn the key found into a position in the record set and read the window around it.
// RowKey and the fill loop rely on m_page_first and the loaded columns describing the same window.
// SQLite_ViewRecordSet closes the database when it has filled the grid, so code that goes on
// reading opens it again.
constexpr std::uint32_t kPrintedColor = 0xC0F4FA;
constexpr int kRecordRowHeight = 40;

void Trace(const char* tag, const QString& format, const QString& arg = QString()) {
    WriteTraceLog(QString::fromLatin1(tag), format, arg);
}

// Position of a key in the record set's order, -1 when it is not there.
int PositionOf(SQLiteWrapper& db, std::int64_t key) {
    // Key 0 is what a search without a result yields, so it counts as not found and no list is
    // read for it.
    if (key == 0) return -1;
    bool keysRead = false;
    const int position = db.PositionOfKey(key, &keysRead);
    // A position of -1 is final when the keys were read; the list of texts is searched only when
    // they were not.
    if (keysRead) return position;
    const QStringList list = db.GetIndexList();
    return static_cast<int>(list.indexOf(QString::number(key)));
}

// A query text without trailing blanks and semicolons.
QString Trimmed(QString sql) {
    while (!sql.isEmpty() && (sql.back().isSpace() || sql.back() == u';')) sql.chop(1);
    return sql;
}

}  // namespace

// The row counts from 1 through the record set and must lie in the loaded window: with
// m_page_first 150, row 190 is read at position 40. The result is 0 when the key column is not
// loaded or its text is not a number.
std::int64_t CBreloDB::RowKey(int row) const {
    SQLiteColumn* key = m_card_db->FindColumn(QStringLiteral("INDEX_"));
    if (!key) return 0;
    return key->GetValue(row - m_page_first).toLongLong();
}

// Without a grid there are 0 rows, which makes the window end at 0. The limit is the present
// length of the grid, so a grid that is too short also shortens the window.
void CBreloDB::ClampWindow() {
    const int rows = m_grid ? m_grid->GetMaxRows() : 0;
    if (m_page_first < 1) m_page_first = 1;
    if (m_page_last > rows) m_page_last = rows;
}

int CBreloDB::LoadWindow(int first, int last) {
    // The old limits are kept because SQLite_ViewRecordSet clears those rows before it fills the
    // new ones; otherwise rows scrolled out of the window would keep their content.
    m_prev_first = m_page_first;
    m_prev_last = m_page_last;
    m_page_first = first;
    m_page_last = last;
    ClampWindow();
    // The query in force is repeated with other limits, so filter and sorting stay as they are.
    m_card_db->DataSelect(m_card_db->GetBeforeQuery(), m_page_first, m_page_last);
    return SQLite_ViewRecordSet(0);
}

// Avoids counting the record set anew for each window: the usual queries are recognised by their
// text, and their size is worked out from cached counts. A query that is not recognised is counted
// by itself, which gives the same number with more work.
int CBreloDB::RecordSetCount() {
    const QString t = QuoteIdent(m_tbl_name);
    SqlQuery set = m_card_db->GetBeforeQuery();
    set.sql = Trimmed(set.sql);
    // A sort keeps the number of records.
    const qsizetype order = set.sql.lastIndexOf(QLatin1String(" ORDER BY "), -1, Qt::CaseInsensitive);
    // With the ordering cut off, a sorted filter compares equal to the plain one: "... WHERE
    // INDEX_ >= 0 ORDER BY Name ASC" is left as "... WHERE INDEX_ >= 0".
    if (order > 0) set.sql = Trimmed(set.sql.left(order));
    // Text and parameters must both agree, since the same text with another parameter selects
    // other records.
    auto is = [&](const SqlQuery& form) { return set.sql == form.sql && set.params == form.params; };
    const QString select = QStringLiteral("SELECT * FROM %1 WHERE ").arg(t);
    const std::vector<SqlParam> star{QStringLiteral("*")};
    // Each filter is known in two spellings, with the value in the text and with a parameter. A
    // change to the text in PrintFilterQuery or MakePrintMarkQuery has to be made here too, or the
    // short way is no longer taken.
    const bool all = is(PrintFilterQuery(0)) || is(SqlQuery(select + QStringLiteral("INDEX_ >= ?"), {std::int64_t{0}}));
    const bool printed = is(PrintFilterQuery(1)) || is(SqlQuery(select + QStringLiteral("PRTMARK = ?"), star));
    const bool unprinted =
        is(PrintFilterQuery(2)) || is(SqlQuery(select + QStringLiteral("(PRTMARK <> ? OR PRTMARK IS NULL)"), star));
    if (all || printed || unprinted) {
        // The whole table and its printed records are counted once per
        // change of the table; the unprinted are the others.
        const int whole = m_card_db->CachedCount(SqlQuery(QStringLiteral("SELECT COUNT(*) FROM %1").arg(t)));
        // The full set leaves out negative keys, so their number is taken off the whole.
        if (all) return whole - m_card_db->CachedCount(SqlQuery(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE INDEX_ < 0").arg(t)));
        const int marked = m_card_db->CachedCount(SqlQuery(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE PRTMARK = '*'").arg(t)));
        // With 500 records of which 120 are marked, the unprinted are 380; records with no mark at
        // all are among them.
        return printed ? marked : whole - marked;
    }
    return m_card_db->GetQueryCount(m_tbl_name);
}

// Opens a record set from its beginning: bindings and grid columns are set up first, because the
// rows are filled by binding, then the first 50 rows are read and the first record is shown. An
// empty query stands for the whole table.
int CBreloDB::SQLite_GetRecordSet(const SqlQuery& query) {
    if (m_tbl_name.IsEmpty()) {
        CloseDB();
        return 0;
    }
    Trace("CBreloDB::SQLite_GetRecordSet", QStringLiteral("m_tbl_name = %s"), m_tbl_name);
    if (!OpenDB()) return 0;
    BuildCBDFieldBinding(false);
    SetupGridColumns();
    // The window of the former set is remembered before the new one starts at row 1, so that its
    // rows are cleared from the grid.
    m_prev_first = m_page_first;
    m_prev_last = m_page_last;
    m_page_first = 1;
    m_page_last = 50;
    if (query.IsEmpty()) {
        if (!m_card_db->SelectAll(m_tbl_name, false)) return 0;
    } else {
        m_card_db->DataSelect(query, 1, 50);
    }
    SQLite_ViewRecordSet(0);
    if (m_grid && m_grid->GetMaxRows() >= 1) {
        m_grid->SetRow(1);
        m_cur_row = m_grid->GetActiveRow();
        m_grid->SelectSingleRow(m_cur_row);
        ShowRecord(m_cur_row);
    }
    // ShowRecord opens the database again after the grid was filled, so it is closed here once
    // more.
    CloseDB();
    return 1;
}

// Below 100 records the table is read whole and an earlier query is dropped; from 100 on the
// earlier query is repeated if there is one. The result is 1 in all cases, also when the database
// could not be opened.
int CBreloDB::SQLite_GetRecordSetThroughScope() {
    Trace("CBreloDB::SQLite_GetRecordSetThroughScope", QStringLiteral("START"));
    if (!OpenDB()) return 1;
    const int n = m_card_db->GetRecordCount(m_tbl_name);
    if (n < 100) {
        SQLite_GetRecordSet(SqlQuery());
    } else if (m_card_db->IsBeforeQueryEmpty()) {
        SQLite_GetRecordSet(SqlQuery(QStringLiteral("SELECT * FROM %1 WHERE INDEX_ >= 0").arg(QuoteIdent(m_tbl_name))));
    } else {
        SQLite_GetRecordSet(m_card_db->GetBeforeQuery());
    }
    return 1;
}

// Fills the window from the loaded columns and sets the grid's length to the whole record set. The
// caller must have selected the window and set m_page_first and m_page_last to match it. With
// clear set, the grid is emptied before it gets its new length.
int CBreloDB::SQLite_ViewRecordSet(int clear) {
    const char* tag = "CBreloDB::SQLite_ViewRecordSet";
    m_filling = 1;
    FrameWaitCursor wait;
    Trace(tag, QStringLiteral("m_binding_len = %s"), QString::number(m_binding_len));
    // Resets the filling mark on each way out of the method, the early returns included; a mark
    // left at 1 would outlast the filling.
    struct FillingOff {
        int& f;
        ~FillingOff() { f = 0; }
    } off{m_filling};
    if (!m_grid) return 0;
    // Without bindings there are no columns to fill, so the grid is emptied, and that counts as
    // success.
    if (m_binding_len <= 0) {
        m_grid->SetMaxRows(0);
        return 1;
    }
    if (!OpenDB()) return 0;
    SQLiteColumn* key = m_card_db->FindColumn(QStringLiteral("INDEX_"));
    if (m_grid->GetMaxRows() > 0) {
        m_grid->SetCol(0);
        // This runs before the length changes, while the row numbers of the old window still fit
        // the grid.
        m_grid->ClearRows(m_prev_first, m_prev_last);
    }
    int k = 0;
    if (key) {
        Trace(tag, QStringLiteral("EXIST DATA"));
        k = key->GetCount();
        if (k < 1) {
            m_grid->SetMaxRows(0);
            m_reload_flag = 1;
        } else {
            // The length comes from the record set and not from the k rows loaded: with 500
            // records and 51 loaded rows the grid has 500 rows, and scrolling asks for the others.
            const int total = RecordSetCount();
            m_grid->SetOption8(false);
            if (clear) m_grid->SetMaxRows(0);
            m_grid->SetMaxRows(total);
        }
    } else {
        Trace(tag, QStringLiteral("NO DATA"));
        m_grid->SetMaxRows(0);
        m_reload_flag = 1;
    }
    Trace(tag, QStringLiteral("Record Count = %s"), QString::number(k));
    SQLiteColumn* mark = m_card_db->FindColumn(QStringLiteral("PRTMARK"));
    const int cols = m_grid->GetMaxCols();
    for (int i = 0; i < k; ++i) {
        const bool down = m_fill_down == 1;
        // Filling upwards starts at the last row and takes the values from the end: in the window
        // 65 to 115, i = 0 puts the last value in row 115 and i = 1 the one before it in row 114.
        // Row and value must run in the same direction, or records would appear under wrong
        // numbers.
        const int row = down ? m_page_first + i : m_page_last - i;
        auto value = [&](SQLiteColumn* c) { return down ? c->GetValue(i) : c->GetValueFromEnd(i); };
        // Pictures are not taken from the loaded columns; the key is needed to read each of them
        // from the table.
        const std::int64_t recordKey = value(key).toLongLong();
        m_grid->SetRowHeight(row, kRecordRowHeight);
        if (mark && value(mark) == QLatin1String("*")) m_grid->SetRowCellsColor(row, 2, cols, kPrintedColor);
        for (int b = 0; b < m_binding_len; ++b) {
            const BindingEntry& binding = m_bindings[static_cast<size_t>(b)];
            // The bindings start at grid column 2; column 0 receives the row number after them.
            m_grid->SetCol(b + 2);
            m_grid->SetRow(row);
            if (binding.column_kind == 10) {
                if (SQLiteColumn* c = m_card_db->FindColumn(binding.column_name)) m_grid->SetText(value(c), true);
            } else if (binding.column_kind == 11) {
                QByteArray bytes;
                if (m_card_db->LoadBlobBytes(m_db_path, m_tbl_name, binding.column_name, static_cast<int>(recordKey), bytes))
                    m_grid->SetTypePictureBytes(bytes);
            }
        }
        m_grid->SetCol(0);
        m_grid->SetRow(row);
        m_grid->SetText(QString::number(row));
    }
    m_grid->SetOption8(true);
    m_active_row_pos = m_grid->GetRowValue(m_grid->GetActiveRow()) + 20;
    // The database is closed even if the caller had opened it, and a close that fails turns the
    // result into 0.
    return CloseDB() ? 1 : 0;
}

// Row 0 asks for the last record. A grid without rows has nothing to load and gives 0.
int CBreloDB::LoadRecordPage(int row) {
    const int rows = m_grid ? m_grid->GetMaxRows() : 0;
    if (rows == 0) return 0;
    const int t = row == 0 ? rows : row;
    m_requested_row = row;
    // The window starts 15 rows above the target: for the last of 200 rows it is 185 to 235, which
    // ClampWindow cuts to 185 to 200. Up to 51 rows fit in one window, which then starts at 1.
    int first = rows > 51 ? t - 15 : 1;
    if (!OpenDB()) return 0;
    if (row == 0 && m_card_db->IsBeforeQueryEmpty()) m_card_db->SetBeforeQuery(SqlQuery());
    LoadWindow(first, first + 50);
    // The row is selected before ShowRecord, which goes by the active cell of the grid whenever
    // the row differs from m_cur_row.
    m_grid->SelectSingleRow(t);
    m_grid->ShowRowPlaced(t);
    ShowRecord(t);
    return 1;
}

int CBreloDB::GoToRecord(int row) {
    const int rows = m_grid ? m_grid->GetMaxRows() : 0;
    FrameWaitCursor wait;
    // Without a grid there are 0 rows, so any number is out of range and ends in the message.
    if (row < 1 || row > rows) {
        ShowDbMessage("M0019");
        return 0;
    }
    // Set before ShowFoundRecord, because ShowRecord accepts a row only when it is the current
    // one.
    m_cur_row = row;
    if (!OpenDB()) return 0;
    ShowFoundRecord(row);
    return 1;
}

// The caller has set m_cur_row to this row and made sure that it lies in the record set; the grid
// must exist.
void CBreloDB::ShowFoundRecord(int row) {
    // The window is read around the row before the grid scrolls, so the rows
    // in view are filled and the scroll asks for no other window.
    const int rows = m_grid->GetMaxRows();
    // Near the end the window is the last 51 rows.
    const int first = rows > 51 ? std::max(1, std::min(row - 25, rows - 50)) : 1;
    LoadWindow(first, first + 50);
    m_grid->SelectSingleRow(row);
    m_grid->ShowRowCentered(row);
    ShowRecord(row);
}

int CBreloDB::ScrollRecordWindow(int top, bool down) {
    // The direction stays set after the call, so later fills use it too until the next scroll.
    m_fill_down = down ? 1 : 0;
    if (!OpenDB()) return 0;
    if (down) {
        // Row 2 at the top would leave out just the first record, so the window starts at 1 and
        // has 52 rows.
        const int first = top == 2 ? 1 : top;
        return LoadWindow(first, top + 50);
    }
    // Scrolling up reads more rows above than below: top 100 gives 65 to 115. Top 20 gives -15 to
    // 35, and ClampWindow raises the start to 1.
    return LoadWindow(top - 35, top + 15);
}


int CBreloDB::FindNextByPrintMark(int printed) {
    // A filter that shows only the opposite mark cannot contain a match, so the message comes
    // without a search.
    if ((printed == 0 && m_print_filter == 1) || (printed == 1 && m_print_filter == 2)) {
        ShowDbMessage("M0019");
        return 0;
    }
    if (!OpenDB()) return 0;
    auto& columns = m_card_db->GetColumns();
    if (columns.empty() || columns.front()->GetCount() == 0) {
        ShowDbMessage("M0059");
        return 0;
    }
    FrameWaitCursor wait;
    // The search goes on from the key of the current row, which must lie in the loaded window. It
    // follows the order of the keys even when the grid is sorted by another column.
    const std::int64_t v = RowKey(m_cur_row);
    const QString t = QuoteIdent(m_tbl_name);
    // The first record after the current one in key order with the mark
    // (an unprinted one has the empty mark or none): the table is walked
    // from the current record on, and only as far as that record.
    const std::int64_t target = m_card_db->QueryInt(
        printed ? SqlQuery(QStringLiteral("SELECT INDEX_ FROM %1 WHERE INDEX_ > ? AND PRTMARK = ? ORDER BY INDEX_ LIMIT 1").arg(t),
                           {v, QStringLiteral("*")})
                : SqlQuery(QStringLiteral("SELECT INDEX_ FROM %1 WHERE INDEX_ > ? AND (PRTMARK = ? OR PRTMARK IS NULL) "
                                          "ORDER BY INDEX_ LIMIT 1")
                               .arg(t),
                           {v, QString()}));
    // The search covers the whole table, so its match can lie outside the record set in force;
    // that is reported like no match at all. The position counts from 0, the grid row from 1.
    const int p = PositionOf(*m_card_db, target);
    if (p < 0) {
        ShowDbMessage("M0019");
        return 0;
    }
    m_cur_row = p + 1;
    ShowFoundRecord(m_cur_row);
    return 1;
}

int CBreloDB::FindNextString(const QString& text) {
    auto& columns = m_card_db->GetColumns();
    if (columns.empty() || columns.front()->GetCount() == 0) {
        ShowDbMessage("M0059");
        return 0;
    }
    // The column definitions are needed to choose the columns to search; they are loaded here
    // unless they are already there.
    if (m_card_db->GetTableColumns().empty() && !m_card_db->LoadColumns(m_tbl_name)) return 0;
    FrameWaitCursor wait;
    const std::int64_t v = RowKey(m_cur_row);
    // The searched columns in table order (the definitions are copied: a
    // window read below replaces them).
    std::vector<QString> names;
    for (const auto& c : m_card_db->GetTableColumns()) {
        // Pictures hold no text to search, and the key and the two print columns are not part of
        // the record's own data.
        if (c->GetType().compare(QLatin1String("BLOB"), Qt::CaseInsensitive) == 0) continue;
        const QString& name = c->GetName();
        if (name == QLatin1String("INDEX_") || name == QLatin1String("PRTMARK") || name == QLatin1String("PRTINFO"))
            continue;
        names.push_back(name);
    }
    // The first column in table order whose first match after the current
    // record lies in the record set wins (a column whose first match is
    // outside the set gives way to the next). One walk of the table in key
    // order from the current record finds every column's first match, and
    // it stops as soon as the winner is certain: when the first column still
    // in the running has its match.
    const int n = static_cast<int>(names.size());
    // The key of each column's first match, with 0 for none yet; out marks the columns that can no
    // longer win. Both use the index of names.
    std::vector<std::int64_t> first(static_cast<size_t>(n), 0);
    std::vector<bool> out(static_cast<size_t>(n), false);
    // The pattern as "+?2": the same text, but not a bare parameter on the
    // right of LIKE, for which SQLite would prepare the statement again each
    // time a new pattern is bound.
    QString sql = QStringLiteral("SELECT INDEX_");
    QString any;
    for (const QString& name : names) {
        const QString like = QuoteIdent(name) + QStringLiteral(" LIKE +?2");
        // Each condition is also selected as a value, so one row tells which of the columns
        // matched, not just that one did.
        sql += QStringLiteral(", ") + like;
        any += (any.isEmpty() ? QString() : QStringLiteral(" OR ")) + like;
    }
    sql += QStringLiteral(" FROM %1 WHERE INDEX_ > ?1 AND (%2) ORDER BY INDEX_").arg(QuoteIdent(m_tbl_name), any);
    // The signs on both sides let the text stand anywhere in the value: "ann" becomes "%ann%".
    const QString pattern = QLatin1Char('%') + text + QLatin1Char('%');
    auto leading = [&]() {
        for (int k = 0; k < n; ++k)
            if (!out[static_cast<size_t>(k)]) return k;
        return n;
    };
    // The last key read. A further walk starts after it, so no record is read twice, and the
    // matches already noted stay valid.
    std::int64_t from = v, found = 0;
    int p = -1;
    while (n > 0 && p < 0) {
        if (!OpenDB()) return 0;
        const int lead = leading();
        if (lead == n) break;
        bool ended = true;
        // Returning true asks for the next row, false ends the walk. With columns A and B, B
        // matching at key 12 and A at 15, the walk passes 12, notes it for B and stops at 15; A
        // then wins although B's match comes earlier.
        m_card_db->QueryIntRows(SqlQuery(sql, {from, pattern}), [&](const std::vector<std::int64_t>& row) {
            from = row[0];
            // The key stands first in the row, so column k is found at k + 1. A match already
            // noted is kept, since later ones have higher keys.
            for (int k = 0; k < n; ++k)
                if (!first[static_cast<size_t>(k)] && row[static_cast<size_t>(k) + 1]) first[static_cast<size_t>(k)] = row[0];
            if (!first[static_cast<size_t>(lead)]) return true;
            ended = false;
            return false;
        });
        // The columns in order: a column with its match decides (found in
        // the set, or out of the running); one without a match is out when
        // the table has ended, else the walk goes on.
        for (int k = lead; k < n && p < 0; ++k) {
            if (out[static_cast<size_t>(k)]) continue;
            if (!first[static_cast<size_t>(k)]) {
                // Columns after this one may have a match, but this one comes first and could
                // still find its own, so the walk has to go on before they are looked at.
                if (!ended) break;
                out[static_cast<size_t>(k)] = true;
                continue;
            }
            // If A's match at 15 is not in the record set, A is out and B's match at 12 is tried
            // next, without another walk.
            p = PositionOf(*m_card_db, first[static_cast<size_t>(k)]);
            if (p >= 0) found = first[static_cast<size_t>(k)];
            else out[static_cast<size_t>(k)] = true;
        }
        if (ended) break;
    }
    if (p >= 0 && found) {
        m_cur_row = p + 1;
        ShowFoundRecord(m_cur_row);
        return 1;
    }
    ShowDbMessage("M0019");
    return 0;
}

SqlQuery CBreloDB::PrintFilterQuery(int kind) const {
    static const char* const kWhere[] = {"INDEX_ >= 0", "PRTMARK = '*'", "(PRTMARK <> '*' OR PRTMARK IS NULL)"};
    // A kind outside 0 to 2 is brought to the nearest one: -1 selects all records and 5 the
    // unprinted.
    return SqlQuery(QStringLiteral("SELECT * FROM %1 WHERE %2").arg(QuoteIdent(m_tbl_name), QLatin1String(kWhere[std::clamp(kind, 0, 2)])));
}

// Without a filter the query is empty, and SortRecordSet then falls back to its own query for the
// whole table.
SqlQuery CBreloDB::MakePrintMarkQuery() const {
    const QString t = QuoteIdent(m_tbl_name);
    switch (m_print_filter) {
        case 1: return SqlQuery(QStringLiteral("SELECT * FROM %1 WHERE PRTMARK = ?").arg(t), {QStringLiteral("*")});
        case 2:
            return SqlQuery(QStringLiteral("SELECT * FROM %1 WHERE (PRTMARK <> ? OR PRTMARK IS NULL)").arg(t),
                            {QStringLiteral("*")});
        default: return SqlQuery();
    }
}

// Repeated calls for one binding go from unsorted to ascending, to descending and back to
// unsorted. The filter by print mark stays in force in all three states.
int CBreloDB::SortRecordSet(int binding) {
    if (binding < 0 || binding >= m_binding_len) return 0;
    if (!OpenDB()) return 0;
    m_card_db->ClearColumns();
    const SqlQuery base = MakePrintMarkQuery();
    m_base_query = base.sql;
    BindingEntry& b = m_bindings[static_cast<size_t>(binding)];
    const QString column = QuoteIdent(b.column_name);
    const QString all = QStringLiteral("SELECT * FROM %1 WHERE INDEX_ >= 0").arg(QuoteIdent(m_tbl_name));
    SqlQuery query;
    // A filter keeps its parameters when the ordering is added; without a filter the full query is
    // ordered instead.
    auto ordered = [&](const char* dir) {
        if (!base.IsEmpty() && !base.sql.contains(QLatin1String("ORDER BY")))
            return SqlQuery(base.sql + QStringLiteral(" ORDER BY %1 %2").arg(column, QLatin1String(dir)), base.params);
        return SqlQuery(all + QStringLiteral(" ORDER BY %1 %2").arg(column, QLatin1String(dir)));
    };
    switch (b.grid_flag) {
        case 0:
            query = ordered("ASC");
            b.grid_flag = 1;
            break;
        case 1:
            query = ordered("DESC");
            b.grid_flag = 2;
            break;
        default:
            // The third state goes back to the plain filter, or to the order of the keys when
            // there is none.
            query = base.IsEmpty() ? SqlQuery(all + QStringLiteral(" ORDER BY INDEX_ ASC")) : base;
            b.grid_flag = 0;
            break;
    }
    const int sorted = binding;
    // Copied now, because b refers to an entry of m_bindings, and the bindings are rebuilt before
    // the headings are written.
    const int state = b.grid_flag;
    m_prev_first = m_page_first;
    m_prev_last = m_page_last;
    m_page_first = 1;
    m_page_last = 50;
    m_card_db->DataSelect(query, 1, 50);
    // Rebuilding the bindings keeps every binding's sort state.
    std::vector<int> states;
    for (int i = 0; i < m_binding_len; ++i) states.push_back(m_bindings[static_cast<size_t>(i)].grid_flag);
    BuildCBDFieldBinding(false);
    for (int i = 0; i < m_binding_len && i < static_cast<int>(states.size()); ++i)
        m_bindings[static_cast<size_t>(i)].grid_flag = states[static_cast<size_t>(i)];
    if (m_binding_len > 0) m_user->SetRibbonState(3);
    if (m_grid) {
        for (int i = 0; i < m_binding_len; ++i) {
            const QString name = m_bindings[static_cast<size_t>(i)].column_name;
            m_grid->SetCol(i + 2);
            // Headings are addressed by a negative row, the same sign by which OnGridHeaderClick
            // recognises them. The other headings get their plain name back, which removes the
            // arrow of an earlier sort.
            m_grid->SetRow(-32766);
            if (i != sorted) {
                m_grid->SetText(name);
                continue;
            }
            m_grid->SetText(state == 1   ? name + QStringLiteral(" \u25B2")
                            : state == 2 ? name + QStringLiteral(" \u25BC")
                                         : name + QStringLiteral("   "));
        }
        m_cur_row = m_grid->GetActiveRow();
    }
    ShowRecord(m_cur_row);
    SQLite_ViewRecordSet(0);
    return 1;
}

int CBreloDB::OnGridHeaderClick(int row, int col) {
    // A cell below the headings, or one of the first two columns, belongs to no binding's heading;
    // the click then shows a record and does not sort.
    if (row >= 0 || col <= 1) {
        ShowRecord(row);
        CloseDB();
        return 1;
    }
    // Grid column 2 is binding 0. A column past the last binding is accepted without any effect.
    const int b = col - 2;
    if (b >= m_binding_len) return 1;
    switch (m_bindings[static_cast<size_t>(b)].kind) {
        case 10:
            if (!OpenDB()) return 0;
            if (m_card_db->HasRecords(m_tbl_name)) SortRecordSet(b);
            return 1;
        case 11: ShowDbMessage("M0018"); return 0;
        default: return 1;
    }
}

int CBreloDB::RefreshRecordPage() {
    // Asked before anything is loaded again, so the answer describes the state that led to the
    // call. The reload itself takes place whether or not something has changed.
    const bool changed = IsCBDChanged() || IsCBPChanged() || IsDBChanged();
    if (!OpenDB()) return 0;
    // The field list comes first, since the fields are checked and the record set is bound after
    // it. A result of 0 can mean a failure here as well as a page without changes.
    if (!SQLite_GetFieldListInTable()) return 0;
    VerifyFieldInfo();
    SQLite_GetRecordSet(m_card_db->GetBeforeQuery());
    return changed ? 1 : 0;
}

int CBreloDB::ResetRecordView() {
    // The first binding without a kind ends the list; the entries after it are no longer counted.
    for (int i = 0; i < m_binding_len; ++i) {
        if (m_bindings[static_cast<size_t>(i)].kind == 0) {
            m_binding_len = i;
            break;
        }
    }
    m_user->InitDataGrid();
    m_user->InitFieldGrid();
    // With -1 there is no current record, so the next ShowRecord turns to the active cell of the
    // grid.
    m_cur_row = -1;
    m_cur_col = -1;
    return 1;
}

// Blanks the rows and gives them their plain height and colour, but keeps their number. Without a
// pane the result is 0.
int CBreloDB::ResetFieldGrid() {
    if (!m_pane_grid) return 0;
    m_pane_grid->SetCol(0);
    for (int i = 1; i <= m_pane_grid->GetMaxRows(); ++i) {
        m_pane_grid->SetCol(1);
        m_pane_grid->SetRow(i);
        m_pane_grid->SetRowHeight(i, 15);
        m_pane_grid->SetRowCellsColor(i, 1, 1, 0xFFFFFF);
        m_pane_grid->SetLock(true);
        // A cell of type 8 has its picture taken away; setting an empty text is meant for the
        // other cells.
        if (m_pane_grid->GetCellType() == 8)
            m_pane_grid->ClearPicture();
        else
            m_pane_grid->SetText(QString());
    }
    return 1;
}

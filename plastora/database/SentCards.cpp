// Cards out at a printer. Before a card goes to the printer its record's
// print information (PRTINFO) gets a trace line, "[SENT <time> <printer>]"
// and a line break in front of what the cell held; the print's result
// writes the print mark and takes the line away in one transaction. A
// trace that outlives the program is a card that was sent and never
// confirmed: the user decides at the next open whether it was printed.
// PRTMARK keeps its meaning ("*" printed), so peers and exported files see
// no new mark.
#include <QDateTime>

#include "core/TraceLog.h"
#include "database/CBreloDB.h"

namespace {

const QString kSentHead = QStringLiteral("[SENT ");

// The trace line at the head of a print information text and what follows
// it; false when the text holds none.
bool SplitSentTrace(const QString& info, QString* trace, QString* rest) {
    const qsizetype end = info.indexOf(u'\n');
    if (!info.startsWith(kSentHead) || end < 0 || !info.left(end).endsWith(u']')) return false;
    if (trace) *trace = info.mid(kSentHead.size(), end - kSentHead.size() - 1);
    if (rest) *rest = info.mid(end + 1);
    return true;
}

bool HasInfoColumn(SQLiteWrapper& db, const QString& table) {
    QStringList defs;
    if (!db.GetColumnDefs(table, defs)) return false;
    for (const QString& d : defs)
        if (d.section(u' ', 0, 0).compare(QLatin1String("PRTINFO"), Qt::CaseInsensitive) == 0) return true;
    return false;
}

// One record's print information, read for a change: the record's key as
// the table's integer, and the text after a trace (the whole text when it
// holds none). False when the key is no record key or the database cannot
// be opened.
struct InfoCell {
    int index = 0;
    bool traced = false;
    QString rest;
};
bool ReadInfoCell(CBreloDB& b, std::int64_t key, InfoCell& cell) {
    if (key <= 0 || key > INT32_MAX || !b.OpenDB()) return false;
    b.m_card_db->ClearLastError();
    cell.index = static_cast<int>(key);
    cell.rest = b.m_card_db->GetCellText(b.m_tbl_name, QStringLiteral("PRTINFO"), cell.index);
    cell.traced = SplitSentTrace(cell.rest, nullptr, &cell.rest);
    return true;
}

}  // namespace

bool CBreloDB::NoteCardSent(std::int64_t key, const QString& printer) {
    InfoCell cell;  // a trace left by an earlier send is replaced
    if (!ReadInfoCell(*this, key, cell)) return false;
    const QString when = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    QString name = printer;
    name.replace(u'\n', u' ').replace(u'\r', u' ');
    const QString trace = kSentHead + when + u' ' + name + QStringLiteral("]\n");
    const bool ok =
        m_card_db->UpdateCell(m_tbl_name, QStringLiteral("PRTINFO"), kTypeText, cell.index, trace + cell.rest);
    if (!ok)
        WriteTraceLog(u"CBreloDB::NoteCardSent", u"no trace for row %d: %s", cell.index, m_card_db->LastErrorText());
    return ok;
}

bool CBreloDB::WriteCardResult(std::int64_t key, const QString& mark) {
    InfoCell cell;
    if (!ReadInfoCell(*this, key, cell)) return false;
    SQLiteWrapper& db = *m_card_db;
    const QString table = m_tbl_name;
    const int index = cell.index;
    if (!cell.traced) return db.UpdateCell(table, QStringLiteral("PRTMARK"), kTypeText, index, mark);
    // The mark and the end of the trace together: a card is never both
    // marked and still taken for unconfirmed, nor freed of its trace
    // without its mark.
    if (!db.BeginTransaction()) return false;
    const bool ok = db.UpdateCell(table, QStringLiteral("PRTMARK"), kTypeText, index, mark) &&
                    db.UpdateCell(table, QStringLiteral("PRTINFO"), kTypeText, index, cell.rest);
    if (!ok) {
        db.RollBack();
        return false;
    }
    return db.CommitTransaction();
}

std::vector<CBreloDB::SentCard> CBreloDB::UnconfirmedCards() {
    std::vector<SentCard> out;
    if (!OpenDB()) return out;
    SQLiteWrapper& db = *m_card_db;
    const QString table = m_tbl_name;
    if (table.isEmpty() || !HasInfoColumn(db, table)) return out;
    std::vector<std::int64_t> keys;
    db.QueryIntRows(SqlQuery(QStringLiteral("SELECT INDEX_ FROM %1 WHERE substr(PRTINFO, 1, 6) = ? ORDER BY INDEX_;")
                                 .arg(QuoteIdent(table)),
                             {kSentHead}),
                    [&](const std::vector<std::int64_t>& row) {
                        if (!row.empty()) keys.push_back(row.front());
                        return true;
                    });
    // The record is named by its first bound text column, as the grid shows it.
    QString label;
    for (int i = 0; i < std::clamp(m_binding_len, 0, kMaxDesignFields) && label.isEmpty(); ++i)
        if (m_bindings[static_cast<std::size_t>(i)].column_kind == kTypeText)
            label = m_bindings[static_cast<std::size_t>(i)].column_name;
    for (const std::int64_t key : keys) {
        if (key <= 0 || key > INT32_MAX) continue;
        const int index = static_cast<int>(key);
        SentCard card;
        card.key = key;
        QString trace;
        if (!SplitSentTrace(db.GetCellText(table, QStringLiteral("PRTINFO"), index), &trace, nullptr)) continue;
        card.when = trace.left(19);
        card.printer = trace.mid(20);
        card.mark = db.GetCellText(table, QStringLiteral("PRTMARK"), index);
        if (!label.isEmpty()) card.label = db.GetCellText(table, label, index);
        out.push_back(card);
    }
    return out;
}

bool CBreloDB::SettleSentCard(std::int64_t key, bool printed) {
    if (printed) return WriteCardResult(key, QStringLiteral("*"));
    // Not printed: the record keeps the mark it had before the send.
    InfoCell cell;
    if (!ReadInfoCell(*this, key, cell)) return false;
    return !cell.traced ||
           m_card_db->UpdateCell(m_tbl_name, QStringLiteral("PRTINFO"), kTypeText, cell.index, cell.rest);
}

// Repair of a damaged card database: a fresh file with the card table's
// columns and every record SQLite can still read; the damaged file is kept
// beside it under a numbered name that never replaces an earlier one. The
// user is told how many records were kept and how many were lost, and where
// the damaged file and the last good backup copy are.
#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <climits>
#include <filesystem>
#include <thread>

#include "core/MsgBoxes.h"
#include "core/Utils.h"
#include "database/CBreloDB.h"
#include "database/DbMessages.h"
#include "platform/FormatQt.h"

namespace {

struct ColumnDef {
    QString name;
    QString type;
};

std::string Local(const QString& path) { return QFile::encodeName(path).toStdString(); }

bool Exec(sqlite3* db, const QString& sql) {
    return sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

bool ReadColumns(sqlite3* db, const QString& table, std::vector<ColumnDef>& out) {
    sqlite3_stmt* st = nullptr;
    const QString sql = QStringLiteral("PRAGMA table_info(%1);").arg(QuoteIdent(table));
    if (sqlite3_prepare16_v2(db, sql.utf16(), -1, &st, nullptr) != SQLITE_OK) return false;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        auto text = [&](int i) {
            const unsigned char* t = sqlite3_column_text(st, i);
            return t ? QString::fromUtf8(reinterpret_cast<const char*>(t)) : QString();
        };
        out.push_back({text(1), text(2)});
    }
    sqlite3_finalize(st);
    return rc == SQLITE_DONE && !out.empty();
}

// The scan of the rows with ? < rowid < ?, in rowid order (ascending or
// descending); null when it cannot be prepared.
sqlite3_stmt* PrepareRange(sqlite3* from, const QString& table, const QString& names, bool ascending) {
    const QString sel = QStringLiteral("SELECT rowid, %1 FROM %2 WHERE rowid > ? AND rowid < ? ORDER BY rowid %3;")
                            .arg(names, QuoteIdent(table), ascending ? QStringLiteral("ASC") : QStringLiteral("DESC"));
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare16_v2(from, sel.utf16(), -1, &s, nullptr) == SQLITE_OK) return s;
    sqlite3_finalize(s);
    return nullptr;
}

// Copies the rows with lo < rowid < hi through the scan `s` (PrepareRange)
// until the first damaged page. `last` is the rowid of the last row copied
// (unchanged when none); true when the range was read to its end.
bool CopyRange(sqlite3_stmt* s, sqlite3_stmt* ins, int columns, sqlite3_int64 lo, sqlite3_int64 hi,
               sqlite3_int64& last) {
    if (!s) return false;
    sqlite3_bind_int64(s, 1, lo);
    sqlite3_bind_int64(s, 2, hi);
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        last = sqlite3_column_int64(s, 0);
        for (int c = 0; c < columns; ++c) sqlite3_bind_value(ins, c + 1, sqlite3_column_value(s, c + 1));
        sqlite3_step(ins);
        sqlite3_reset(ins);
    }
    sqlite3_reset(s);
    return rc == SQLITE_DONE;
}

// Copies every row SQLite can still read: a forward scan up to the first
// damaged page, a backward scan from the end down to the last one, and in
// between a look-up of each rowid on its own (a row on a sound page is
// found without touching a damaged one); from every row found the forward
// scan goes on. The result is the number of records that could not be read:
// the look-ups that ran into a damaged page (a rowid that was never used is
// simply not found), or -1 when the end of the table could not be read and
// so the range of the lost records is not known. The look-ups are bounded
// (each is quick; the bound keeps a repair of a file with huge INDEX_ gaps
// finite).
long long CopyRows(sqlite3* from, sqlite3* to, const QString& table, const std::vector<ColumnDef>& cols,
                   long maxLookups) {
    QStringList names, marks;
    for (const auto& c : cols) {
        names << QuoteIdent(c.name);
        marks << QStringLiteral("?");
    }
    const QString list = names.join(u',');
    const int n = static_cast<int>(cols.size());
    const QString ins = QStringLiteral("INSERT OR IGNORE INTO %1 (%2) VALUES (%3);")
                            .arg(QuoteIdent(table), list, marks.join(u','));
    const QString one = QStringLiteral("SELECT rowid, %1 FROM %2 WHERE rowid = ?;").arg(list, QuoteIdent(table));
    sqlite3_stmt* i = nullptr;
    sqlite3_stmt* s = nullptr;
    // The scans are prepared once: the look-ups start the forward one again
    // from every row they find.
    sqlite3_stmt* forward = PrepareRange(from, table, list, true);
    sqlite3_stmt* backward = nullptr;
    long long unreadable = 0;
    if (sqlite3_prepare16_v2(to, ins.utf16(), -1, &i, nullptr) == SQLITE_OK &&
        sqlite3_prepare16_v2(from, one.utf16(), -1, &s, nullptr) == SQLITE_OK) {
        sqlite3_int64 head = INT64_MIN;  // rows up to here are copied
        if (!CopyRange(forward, i, n, INT64_MIN, INT64_MAX, head)) {
            sqlite3_int64 tail = INT64_MAX;  // rows from here on are copied
            backward = PrepareRange(from, table, list, false);
            CopyRange(backward, i, n, head, INT64_MAX, tail);
            // Card records count from 0; below that only the scans look.
            sqlite3_int64 id = head == INT64_MIN ? 0 : head + 1;
            for (long lookups = 0; id < tail && lookups < maxLookups; ++id, ++lookups) {
                sqlite3_bind_int64(s, 1, id);
                const int rc = sqlite3_step(s);
                const bool found = rc == SQLITE_ROW;
                if (found) {
                    for (int c = 0; c < n; ++c) sqlite3_bind_value(i, c + 1, sqlite3_column_value(s, c + 1));
                    sqlite3_step(i);
                    sqlite3_reset(i);
                } else if (rc != SQLITE_DONE) {
                    ++unreadable;
                }
                sqlite3_reset(s);
                if (found) {
                    sqlite3_int64 last = id;
                    if (CopyRange(forward, i, n, id, tail, last)) break;
                    id = last;
                }
            }
            if (tail == INT64_MAX) unreadable = -1;
        }
    } else {
        unreadable = -1;
    }
    sqlite3_finalize(backward);
    sqlite3_finalize(forward);
    sqlite3_finalize(s);
    sqlite3_finalize(i);
    return unreadable;
}

long long CountRows(sqlite3* db, const QString& table) {
    sqlite3_stmt* st = nullptr;
    long long n = 0;
    const QString sql = QStringLiteral("SELECT COUNT(*) FROM %1;").arg(QuoteIdent(table));
    if (sqlite3_prepare16_v2(db, sql.utf16(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        n = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    return n;
}

}  // namespace

bool CBreloDB::IsSoundDatabase(const QString& path) {
    if (path.isEmpty() || !QFileInfo(path).isFile()) return false;
    sqlite3* db = nullptr;
    sqlite3_stmt* st = nullptr;
    bool sound = false;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(db, "PRAGMA quick_check;", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW) {
        const unsigned char* t = sqlite3_column_text(st, 0);
        sound = t && qstrcmp(reinterpret_cast<const char*>(t), "ok") == 0;
    }
    sqlite3_finalize(st);
    if (db) sqlite3_close(db);
    return sound;
}

QString CBreloDB::CardDatabaseProblem(const QString& path) const {
    if (path.isEmpty() || !QFileInfo(path).isFile()) return QStringLiteral("no such file");
    sqlite3* db = nullptr;
    sqlite3_stmt* st = nullptr;
    QString problem;
    auto reason = [&db](int rc) {
        return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
    };
    int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    if (rc != SQLITE_OK) problem = reason(rc);
    else sqlite3_busy_timeout(db, 1000);
    // The card table, or the user table that the open renames to it.
    QString table = m_tbl_name;
    if (problem.isEmpty()) {
        rc = sqlite3_prepare_v2(db,
                                "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' "
                                "ESCAPE '\\' ORDER BY name = ?1 COLLATE NOCASE DESC, rowid;",
                                -1, &st, nullptr);
        if (rc == SQLITE_OK) rc = sqlite3_bind_text16(st, 1, table.utf16(), -1, SQLITE_TRANSIENT);
        if (rc == SQLITE_OK) rc = sqlite3_step(st);
        if (rc == SQLITE_ROW) table = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        else if (rc != SQLITE_DONE) problem = reason(rc);
        sqlite3_finalize(st);
        st = nullptr;
    }
    // Counting the records reads every page of the table's tree: a file cut
    // short or a missing table is found here, with SQLite's own words.
    if (problem.isEmpty()) {
        const QString sql = QStringLiteral("SELECT COUNT(*) FROM %1;").arg(QuoteIdent(table));
        rc = sqlite3_prepare16_v2(db, sql.utf16(), -1, &st, nullptr);
        if (rc == SQLITE_OK) rc = sqlite3_step(st);
        if (rc != SQLITE_ROW) problem = reason(rc);
        sqlite3_finalize(st);
    }
    if (db) sqlite3_close(db);
    // A file another program holds for a moment is not damaged.
    if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) problem.clear();
    return problem;
}

bool CBreloDB::CardDatabaseUsableOrTold() {
    m_card_db_unusable = false;
    // A missing file is made by the card table creation, not told here.
    if (m_db_path.IsEmpty() || !QFileInfo::exists(m_db_path)) return true;
    QString problem = CardDatabaseProblem(m_db_path);
    if (problem.isEmpty()) return true;
    CloseDB();
    const QString db = QDir::toNativeSeparators(m_db_path.str());
    if (!m_backup_db.IsEmpty() && CardDatabaseProblem(m_backup_db).isEmpty()) {
        const QString copy = QDir::toNativeSeparators(m_backup_db.str());
        if (AskDbOkCancel(brelo::QFormat(MsgText("M0201"), db, problem, copy, GetFileTimeText(m_backup_db)))) {
            m_user->ShowBackupDialog();
            problem = CardDatabaseProblem(m_db_path);
            if (problem.isEmpty()) return true;
        }
    } else {
        ShowDbText(brelo::QFormat(MsgText("M0202"), db, problem, QDir::toNativeSeparators(m_backup_dir.str())));
    }
    // Until the file is replaced nothing reads it: each step would only
    // fail again with a text that says less.
    m_card_db_unusable = true;
    return false;
}

namespace {

// First free name of a kept copy: N<tag>.db, N<tag>_2.db, ...
QString KeptPath(const QString& folder, const QString& project, const QString& tag) {
    QString p = folder + project + tag + QStringLiteral(".db");
    for (int n = 2; QFileInfo::exists(p); ++n) p = folder + project + tag + QStringLiteral("_%1.db").arg(n);
    return p;
}

}  // namespace

bool CBreloDB::RepairDatabase() {
    // Never re-entrant, never on a worker thread, only the card database.
    if (m_repairing || m_db_path.IsEmpty() || !QFileInfo::exists(m_db_path)) return false;
    if (std::this_thread::get_id() != m_owner_thread) return false;
    m_repairing = true;
    BeginFrameWaitCursor();
    CloseDB();

    const QString dbPath = m_db_path;
    const QString folder = QFileInfo(dbPath).absolutePath() + u'/';
    const QString table = m_tbl_name;
    const QString rebuilt = folder + QStringLiteral(".repair-") + QFileInfo(dbPath).fileName();
    bool ok = false;
    sqlite3* from = nullptr;
    sqlite3* to = nullptr;
    std::vector<ColumnDef> cols;
    RepairOutcome outcome;
    QFile::remove(rebuilt);
    QFile::remove(rebuilt + QStringLiteral("-journal"));
    if (sqlite3_open_v2(dbPath.toUtf8().constData(), &from, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
        ReadColumns(from, table, cols) &&
        sqlite3_open_v2(rebuilt.toUtf8().constData(), &to, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) ==
            SQLITE_OK) {
        QString defs = QStringLiteral("INDEX_ INTEGER PRIMARY KEY, PRTMARK TEXT, PRTINFO TEXT");
        for (const auto& c : cols) {
            if (c.name == QLatin1String("INDEX_") || c.name == QLatin1String("PRTMARK") || c.name == QLatin1String("PRTINFO"))
                continue;
            // The declared type is kept when it is a plain type name.
            const bool plain = !c.type.contains(QRegularExpression(QStringLiteral("[^A-Za-z0-9_ (),+-]")));
            defs += QStringLiteral(", ") + QuoteIdent(c.name) + (plain && !c.type.isEmpty() ? u' ' + c.type : QString());
        }
        if (Exec(to, QStringLiteral("CREATE TABLE %1 (%2);").arg(QuoteIdent(table), defs)) && Exec(to, QStringLiteral("BEGIN;"))) {
            // One read transaction over all the reads: the damaged file is
            // locked once, not once for each of up to a million look-ups.
            const bool reading = Exec(from, QStringLiteral("BEGIN;"));
            outcome.unreadable = CopyRows(from, to, table, cols, m_repair_lookups);
            if (reading) Exec(from, QStringLiteral("COMMIT;"));
            ok = Exec(to, QStringLiteral("COMMIT;"));
            outcome.kept = ok ? CountRows(to, table) : 0;
        }
    }
    if (from) sqlite3_close(from);
    if (to && sqlite3_close(to) != SQLITE_OK) ok = false;
    if (ok) {
        std::error_code ec;
        const QString kept = KeptPath(folder, m_project_name, QStringLiteral("_corrupted"));
        std::filesystem::rename(Local(dbPath), Local(kept), ec);
        outcome.damagedCopy = kept;
        if (ec) {
            ok = false;
        } else {
            std::filesystem::rename(Local(rebuilt), Local(dbPath), ec);
            if (ec) {
                std::error_code back;
                std::filesystem::rename(Local(kept), Local(dbPath), back);  // put the damaged file back
                ok = false;
            }
        }
    }
    if (!ok) QFile::remove(rebuilt);
    // The last good backup copy is set aside under a name of its own: the
    // backups that follow copy the repaired file, which lacks the records
    // that could not be read, and must not replace it.
    if (ok && !m_backup_db.IsEmpty() && IsSoundDatabase(m_backup_db)) {
        const QString aside = KeptPath(QFileInfo(m_backup_db.str()).absolutePath() + u'/', m_project_name,
                                       QStringLiteral("_before_repair"));
        if (QFile::copy(m_backup_db, aside)) outcome.goodBackup = aside;
    }
    if (ok) m_last_repair = outcome;
    EndFrameWaitCursor();
    m_repairing = false;
    return ok;
}

QString CBreloDB::RepairReportText() const {
    const RepairOutcome& r = m_last_repair;
    const QString lost = r.unreadable < 0 ? MsgText("D0471") : QString::number(r.unreadable);
    // Only a copy SQLite found sound is named as the last good one.
    const QString backup = !r.goodBackup.isEmpty() ? QDir::toNativeSeparators(r.goodBackup) : MsgText("D0472");
    return brelo::QFormat(MsgText("M0121"), QString::number(r.kept), lost, QDir::toNativeSeparators(r.damagedCopy), backup);
}

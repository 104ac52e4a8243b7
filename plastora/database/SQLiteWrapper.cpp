// The SQLite wrapper: opens, reopens and closes one connection under its
// lock, builds statements with quoted names and bound values, keeps the
// last read's rows, creates and alters the card tables, and inserts,
// updates, marks and deletes their records and pictures.
#include "database/SQLiteWrapper.h"

#include <QDir>
#include <QFileInfo>
#include <unordered_map>

#include <sqlite3.h>

#include <QFile>
#include <algorithm>
#include <QRegularExpression>
#include <climits>
#include <sys/stat.h>

#include "database/CBreloDB.h"
#include "database/DbMessages.h"
#include "core/TraceLog.h"
#include "platform/Clock.h"
#include "platform/FormatQt.h"
#include "platform/TextQt.h"

namespace {

// The columns a rebuilt card table starts with in DropColumns. INTEGER PRIMARY KEY makes INDEX_
// the rowid itself, so a look-up by INDEX_ needs no further index and a copied row keeps its
// number.
constexpr const char* kFixedColumns = "INDEX_ INTEGER PRIMARY KEY, PRTMARK TEXT, PRTINFO TEXT";

// SQLite hands out a null pointer for an SQL NULL; it becomes a null QString, so callers that test
// isEmpty() see NULL and empty text alike.
QString FromUtf8(const unsigned char* text) {
    return text ? QString::fromUtf8(reinterpret_cast<const char*>(text)) : QString();
}

// The device and inode of a file: a file put in the place of another has
// other ones.
bool FileIdentity(const QString& path, std::uint64_t& device, std::uint64_t& inode) {
    struct stat st {};
    // The outputs are written only after stat succeeded. Open and CloseHandle take a false result
    // to mean that the connection cannot be matched to a file, so it is not reused.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return false;
    device = static_cast<std::uint64_t>(st.st_dev);
    inode = static_cast<std::uint64_t>(st.st_ino);
    return true;
}

// A query text without trailing blanks and semicolons, so clauses can follow.
QString StripTail(const QString& sql) {
    // The tail may mix blanks and semicolons: "SELECT 1 ; ;" becomes "SELECT 1". A semicolon
    // further inside the text is left alone.
    QString s = sql;
    while (!s.isEmpty() && (s.back().isSpace() || s.back() == u';')) s.chop(1);
    return s;
}

// A declared column type: words with an optional "(n)" or "(n, m)".
bool IsPlainTypeName(const QString& type) {
    // "VARCHAR(20)", "DECIMAL(10, 2)" and "TEXT NOT NULL" match, "TEXT DEFAULT 0" does not,
    // because a word cannot begin with a digit. The whole type is optional, so an empty or blank
    // text matches too. The expression is compiled once, on first use.
    static const QRegularExpression re(
        QStringLiteral("^\\s*([A-Za-z_][A-Za-z0-9_]*(\\s+[A-Za-z_][A-Za-z0-9_]*)*"
                       "(\\s*\\(\\s*[+-]?\\d+\\s*(,\\s*[+-]?\\d+\\s*)?\\))?)?\\s*$"));
    return re.match(type).hasMatch();
}

// What the user is told after a repair: what it kept and lost and where the
// damaged file and the last good copy are, or that it failed.
void ShowRepairResult(bool ok) {
    // RepairReportText reads the outcome that RepairDatabase stores on success alone, so after a
    // failure the fixed message is shown instead of the figures of an earlier repair.
    if (ok)
        ShowDbText(g_BreloDB.RepairReportText(), true);
    else
        ShowDbMessage("M0027");
}

}  // namespace

// Makes any name usable as an SQL identifier, keywords and names with blanks included. A quote
// inside the name is doubled: a"b becomes "a""b". Names cannot be bound as values, so the
// statements built here rely on this for their table and column names.
QString QuoteIdent(const QString& name) {
    QString out;
    out.reserve(name.size() + 2);
    out += u'"';
    for (QChar c : name) {
        if (c == u'"') out += u'"';
        out += c;
    }
    out += u'"';
    return out;
}

// ---------------------------------------------------------------- SQLiteColumn

int SQLiteColumn::GetTypeCode() const {
    // The comparison is exact and case-sensitive: "text" or "VARCHAR(20)" gives kTypeOther.
    if (m_type == QLatin1String("TEXT")) return kTypeText;
    if (m_type == QLatin1String("BLOB")) return kTypeBlob;
    if (m_type == QLatin1String("INTEGER")) return kTypeInteger;
    return kTypeOther;
}

// Replaces the last value, or adds one when there is none. A column holding one value still holds
// one afterwards; a column holding a and b holds a and the new value.
void SQLiteColumn::SetSingleValue(const QString& v) {
    if (!m_values.empty()) m_values.pop_back();
    m_values.push_back(v);
}

// An index outside the list is ignored and the list does not grow, so a value must exist before it
// can be set. InsertRows adds an empty value to empty columns before it lets a row be filled in.
void SQLiteColumn::SetValue(int i, const QString& v) {
    if (i >= 0 && i < GetCount()) m_values[static_cast<size_t>(i)] = v;
}

// A row beyond the end gives an empty text instead of an error; InsertRows relies on this when a
// column holds fewer values than the first one.
QString SQLiteColumn::GetValue(int i) const {
    if (i < 0 || i >= GetCount()) return {};
    return m_values[static_cast<size_t>(i)];
}

// Counts backwards: with five values, 0 gives the value at index 4 and 1 the one at index 3.
QString SQLiteColumn::GetValueFromEnd(int i) const {
    if (i < 0 || i >= GetCount()) return {};
    return m_values[static_cast<size_t>(GetCount() - 1 - i)];
}

// ---------------------------------------------------------------- lock

SQLiteWrapper::Lock::Lock(SQLiteWrapper& w) : w_(w) {
    // The mutex is recursive, so a method holding a Lock may call others that take their own.
    // m_depth counts the nesting and is changed only while the mutex is held; it tells the
    // destructor which Lock is the outermost.
    w_.m_mutex.lock();
    ++w_.m_depth;
}

SQLiteWrapper::Lock::~Lock() {
    // An inner Lock leaves the queued messages for the outermost one, so no box appears while a
    // calling method is still in the middle of its work.
    if (--w_.m_depth > 0) {
        w_.m_mutex.unlock();
        return;
    }
    // Outermost operation done: show what it raised without holding the
    // connection, so a box marshalled to another thread cannot deadlock.
    std::vector<PendingMessage> pending;
    // The list is taken out as a whole: showing a message or running a repair may start new
    // operations on this wrapper, which queue into a fresh list and not into the one being walked.
    pending.swap(w_.m_pending);
    w_.m_mutex.unlock();
    // Each message once, however many steps of the operation raised it.
    std::vector<std::pair<QString, QString>> shown;
    // The entries are handled in the order they were queued. CheckStep queues the report of a
    // damaged file before "#repair", so the user reads the report before the repair starts.
    for (auto& m : pending) {
        if (m.id == QLatin1String("#repair")) {
            // The repair runs on the thread that owns the project database
            // object and never inside another repair; elsewhere it waits.
            if (std::this_thread::get_id() == w_.m_owner_thread && !g_BreloDB.IsRepairing()) {
                ShowRepairResult(g_BreloDB.RepairDatabase());
            } else {
                // The mutex was released above and has to be taken again for the flag, which the
                // owner thread reads and clears under the same mutex.
                std::lock_guard<std::recursive_mutex> g(w_.m_mutex);
                w_.m_repair_pending = true;
            }
            continue;
        }
        // The same text for two different files counts as two messages; the info flag plays no
        // part in the comparison.
        const std::pair<QString, QString> key{m.id, m.file};
        if (std::find(shown.begin(), shown.end(), key) != shown.end()) continue;
        shown.push_back(key);
        const QByteArray id = m.id.toLatin1();
        if (m.file.isEmpty())
            ShowDbMessage(id.constData(), m.info);
        else
            ShowDbText(brelo::QFormat(g_BreloDB.MsgText(id.toStdString()), QDir::toNativeSeparators(m.file)), m.info);
    }
    // A repair asked for on a worker thread runs at the owner's next operation.
    if (std::this_thread::get_id() == w_.m_owner_thread && !g_BreloDB.IsRepairing()) {
        // The decision is taken under the mutex, the repair runs after its release. The flag is
        // cleared first, so an operation that ends during the repair does not start it a second
        // time.
        bool run = false;
        {
            std::lock_guard<std::recursive_mutex> g(w_.m_mutex);
            if (w_.m_depth == 0 && w_.m_repair_pending) {
                w_.m_repair_pending = false;
                run = true;
            }
        }
        if (run) ShowRepairResult(g_BreloDB.RepairDatabase());
    }
}

// Queues the message only; the destructor of the outermost Lock shows it. Queued without a Lock,
// it would wait until the next operation ends.
void SQLiteWrapper::Notify(const char* msgId, bool info) { m_pending.push_back({QString::fromLatin1(msgId), info, {}}); }

// Chooses the text by the stage that failed and adds the path of the database, so that the user
// can tell which file is meant.
void SQLiteWrapper::NotifyFailure(Failure kind) {
    // The message database keeps its one message: without it there are no
    // other texts to show.
    if (this == g_BreloDB.m_msg_db.get()) {
        Notify("M0123");
        return;
    }
    const char* id = "D0473";
    switch (kind) {
    case Failure::Prepare: id = "D0473"; break;
    case Failure::Step: id = "D0474"; break;
    case Failure::Read: id = "D0475"; break;
    case Failure::Close: id = "D0476"; break;
    case Failure::RollBack: id = "D0477"; break;
    }
    // The file entry must not be empty: the Lock destructor takes an empty one to mean a text
    // without a place for a path. Hence the "?" while no path is known.
    m_pending.push_back({QString::fromLatin1(id), false, m_path.isEmpty() ? QStringLiteral("?") : m_path});
}

// ---------------------------------------------------------------- life cycle

SQLiteWrapper::SQLiteWrapper() : m_owner_thread(std::this_thread::get_id()) {}

// Statements go before connections, because sqlite3_close refuses a connection that still has
// statements. What it refuses is left to sqlite3_close_v2, which lets the connection go once its
// last statement is finalized.
SQLiteWrapper::~SQLiteWrapper() {
    DropKept();
    DropParked();
    if (m_open && m_db) {
        if (sqlite3_close(m_db) == SQLITE_OK) m_db = nullptr;
    }
    if (m_db) sqlite3_close_v2(m_db);
}

bool SQLiteWrapper::IsOpen() const { return m_open; }

void SQLiteWrapper::DropParked() {
    // The kept statement may belong to the parked connection. It is finalized first, otherwise
    // sqlite3_close_v2 would leave the connection, and with it the open file, alive until that
    // statement went.
    if (m_parked.db && m_kept.db == m_parked.db) DropKept();
    if (m_parked.db) sqlite3_close_v2(m_parked.db);
    m_parked = Parked{};
}

// Must run before the connection the statement belongs to is closed with sqlite3_close, which
// otherwise answers SQLITE_BUSY. Without a kept statement it changes nothing.
void SQLiteWrapper::DropKept() {
    if (m_kept.stmt) sqlite3_finalize(m_kept.stmt);
    m_kept = Kept{};
}

// Walks all statements of the connection. True when there are none, or just the kept one and it is
// at rest; a statement that was stepped and not reset still holds its read of the file, and such a
// connection must not be parked.
bool SQLiteWrapper::OnlyKeptStatement(sqlite3* db) const {
    for (sqlite3_stmt* s = sqlite3_next_stmt(db, nullptr); s; s = sqlite3_next_stmt(db, s))
        if (s != m_kept.stmt || sqlite3_stmt_busy(s)) return false;
    return true;
}

// Takes up the connection CloseHandle has parked when it still belongs to the file now at this
// path, and opens a new one otherwise. The caller closes an open connection first, as ReOpen does.
bool SQLiteWrapper::Open(const QString& path) {
    Lock lk(*this);
    if (path.isEmpty()) return false;
    if (m_parked.db) {
        std::uint64_t device = 0, inode = 0;
        // The path alone is not enough. After a repair the rebuilt file stands under the old path,
        // while a connection opened before goes on reading the damaged file under its new name;
        // the inode tells the two apart.
        if (m_parked.path == path && FileIdentity(path, device, inode) && device == m_parked.device &&
            inode == m_parked.inode) {
            m_db = m_parked.db;
            m_parked = Parked{};
            m_path = path;
            m_open = true;
            return true;
        }
        DropParked();
    }
    // A new connection has SQLite's default settings, whatever ApplyFastWrite had set on the one
    // before it.
    m_tuned = false;
    sqlite3* db = nullptr;
    // Creates the file when it is missing. SQLite reads little or nothing of the file at this
    // point, so success does not show that it is a sound database; that comes out with the first
    // statement.
    const int rc = sqlite3_open16(path.utf16(), &db);
    if (rc != SQLITE_OK) {
        // SQLite usually gives a handle even when the open failed, to carry the error, and that
        // handle has to be closed as well.
        if (db) sqlite3_close(db);
        return false;
    }
    m_db = db;
    m_path = path;
    m_open = true;
    return true;
}

bool SQLiteWrapper::ReOpen(const QString& path) {
    Lock lk(*this);
    // A connection that will not close stays the current one, and M0033 is kept for a failed open.
    if (m_open && !Close()) return false;
    if (Open(path)) return true;
    Notify("M0033");
    return false;
}

// Ends the use of the connection, either by parking it for the next Open of the same file or by
// closing it. m_path stays set in both cases. False when nothing was open or when SQLite refused
// to close.
bool SQLiteWrapper::CloseHandle() {
    Lock lk(*this);
    if (!m_db || !m_open) return false;
    std::uint64_t device = 0, inode = 0;
    // Four conditions for parking: the connection has SQLite's default settings, no transaction is
    // open (autocommit is on), no statement is running, and the file can be identified. Open does
    // not set m_tuned when it takes a parked connection back, so a tuned one must be closed for
    // real or its settings would go unnoticed.
    if (!m_tuned && sqlite3_get_autocommit(m_db) != 0 && OnlyKeptStatement(m_db) &&
        FileIdentity(m_path, device, inode)) {
        // There is one parking place, so an earlier occupant is closed before the new one moves
        // in.
        DropParked();
        m_parked = Parked{m_db, m_path, device, inode};
        m_db = nullptr;
        m_open = false;
        return true;
    }
    // The kept statement alone would be enough for sqlite3_close to refuse.
    if (m_kept.db == m_db) DropKept();
    // After a refusal m_db and m_open stay as they are: the connection is still in use and the
    // destructor deals with it later.
    if (sqlite3_close(m_db) != SQLITE_OK) {
        NotifyFailure(Failure::Close);
        return false;
    }
    m_db = nullptr;
    m_open = false;
    return true;
}

// Lets go of the connection after a failure unless another statement still uses it, in which case
// sqlite3_close refuses and everything stays open. Callers must expect m_db to be null afterwards
// and finalize their own statement first, or the close cannot succeed.
void SQLiteWrapper::FailCloseIfFree() {
    if (m_db && m_kept.db == m_db) DropKept();
    if (m_db && sqlite3_close(m_db) == SQLITE_OK) {
        m_db = nullptr;
        m_open = false;
    }
}

void SQLiteWrapper::Reset() {
    Lock lk(*this);
    if (m_open) Close();
    m_columns.clear();
    m_index_list.clear();
    // An empty query is turned into the default one by SetBeforeQuery, so the wrapper is left with
    // the query over the whole card table.
    SetBeforeQuery(SqlQuery());
}

// ---------------------------------------------------------------- statements

bool SQLiteWrapper::PrepareOrFail(const QString& sql, sqlite3_stmt*& stmt) {
    // The pointer is null after each failure. It can also be null after success, when the text
    // holds no statement at all (blank or just a comment), which is why callers test both the
    // result and the pointer.
    stmt = nullptr;
    if (!m_db) {
        NotifyFailure(Failure::Prepare);
        return false;
    }
    if (sqlite3_prepare16_v2(m_db, sql.utf16(), -1, &stmt, nullptr) != SQLITE_OK) {
        if (stmt) sqlite3_finalize(stmt);
        stmt = nullptr;
        // The error text belongs to the connection and has to be copied before FailCloseIfFree may
        // close it.
        m_last_error = QString::fromUtf16(static_cast<const char16_t*>(sqlite3_errmsg16(m_db)));
        WriteTraceLog(QStringLiteral("SQLiteWrapper::Prepare"), QStringLiteral("SQLITE ERROR = %s"), m_last_error);
        NotifyFailure(Failure::Prepare);
        FailCloseIfFree();
        return false;
    }
    return true;
}

// Binds the values in order to slots 1, 2, 3 and so on. One value more than the statement has
// placeholders makes SQLite refuse the slot and gives false; a placeholder left without a value
// counts as NULL.
bool SQLiteWrapper::BindParams(sqlite3_stmt* stmt, const std::vector<SqlParam>& params) {
    int slot = 1;
    for (const auto& p : params) {
        int rc;
        if (const auto* i = std::get_if<std::int64_t>(&p)) {
            rc = sqlite3_bind_int64(stmt, slot, *i);
        } else {
            const QString& s = std::get<QString>(p);
            // The length is in bytes, two for each UTF-16 unit. SQLITE_TRANSIENT makes SQLite take
            // its own copy, so the parameter list need not outlive the call.
            rc = sqlite3_bind_text16(stmt, slot, s.utf16(), static_cast<int>(s.size() * 2), SQLITE_TRANSIENT);
        }
        if (rc != SQLITE_OK) return false;
        ++slot;
    }
    return true;
}

// Ends a loop of CheckStep calls, with rc the code that ended it. The statement is finalized
// before FailCloseIfFree runs, since an open one would keep the connection from closing.
bool SQLiteWrapper::EndRead(sqlite3_stmt*& stmt, int rc) {
    if (rc == SQLITE_DONE) {
        Finish(stmt);
        return true;
    }
    // A failed read: CheckStep has reported the codes it handles itself.
    const bool handled = stmt == nullptr;
    Finish(stmt);
    if (!handled) NotifyFailure(Failure::Read);
    FailCloseIfFree();
    return false;
}

// Sets the caller's pointer to null, so a second call, or one after CheckStep has finalized the
// statement, does nothing.
void SQLiteWrapper::Finish(sqlite3_stmt*& stmt) {
    if (stmt) {
        sqlite3_reset(stmt);
        sqlite3_finalize(stmt);
        stmt = nullptr;
    }
}

// For statements without result rows: the first step has to end with SQLITE_DONE, so a query that
// yields a row gives false.
bool SQLiteWrapper::ExecuteSQL(const SqlQuery& query) {
    Lock lk(*this);
    sqlite3_stmt* stmt = nullptr;
    if (!PrepareOrFail(query.sql, stmt)) return false;
    if (!stmt) return false;
    bool ok = BindParams(stmt, query.params);
    if (ok) ok = CheckStep(stmt) == SQLITE_DONE;
    Finish(stmt);
    return ok;
}

// Makes one step and applies one policy to its failures. The pointer is passed by reference
// because the cases for errors, busy or locked files and damage roll back and finalize the
// statement and leave null behind; EndRead recognizes by this that the failure has been dealt
// with.
int SQLiteWrapper::CheckStep(sqlite3_stmt*& stmt) {
    Lock lk(*this);
    if (!stmt) return SQLITE_ERROR;
    // Counted before the step, so even a write that fails makes the cached keys, counts and column
    // definitions out of date. SQLite regards BEGIN and COMMIT as read-only, so these are not
    // counted.
    if (!sqlite3_stmt_readonly(stmt)) ++m_generation;
    int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW || rc == SQLITE_DONE) return rc;
    m_last_error = QString::fromUtf16(static_cast<const char16_t*>(sqlite3_errmsg16(m_db)));
    WriteTraceLog(QStringLiteral("SQLiteWrapper::CheckStep"), QStringLiteral("SQLITE ERROR = %s"), m_last_error);
    switch (rc) {
    case SQLITE_ERROR:
    case SQLITE_INTERRUPT:
        NotifyFailure(Failure::Step);
        RollBack();
        Finish(stmt);
        return rc;
    case SQLITE_BUSY: {
        // Poll every 100 ms for about one second. The budget counts the
        // pauses asked for as well as the clock, so a shortened sleep in
        // tests shortens the window too.
        const std::uint64_t start = brelo::TickCount();
        std::uint32_t slept = 0;
        for (;;) {
            // With pauses of exactly 100 ms the step is repeated up to eleven times: at once and
            // after each of ten pauses. If the connection has a busy timeout of its own, as
            // UpdateCell sets, one step can use up the second by itself, and the clock ends the
            // loop.
            rc = sqlite3_step(stmt);
            if (rc != SQLITE_BUSY) break;
            if (slept >= 1000 || brelo::TickCount() - start >= 1000) break;
            brelo::Sleep(100);
            slept += 100;
        }
        // The lock was released in time: the caller goes on as if it had not waited. With any
        // other code the operation is given up.
        if (rc == SQLITE_ROW || rc == SQLITE_DONE) return rc;
        Notify("M0122");
        RollBack();
        Finish(stmt);
        return rc;
    }
    // Here the conflict lies within the connection or a shared cache, where waiting would not
    // release it, so the step is not repeated.
    case SQLITE_LOCKED:
        Notify("M0122");
        RollBack();
        Finish(stmt);
        return rc;
    case SQLITE_CORRUPT:
        // The transaction is undone and the statement finalized before the repair is queued, so
        // neither holds on to the damaged file when the repair closes and replaces it.
        RollBack();
        Finish(stmt);
        // One report and one repair per damaged operation: the card
        // database only, and once this operation has let go of the connection.
        if (std::find_if(m_pending.begin(), m_pending.end(), [](const auto& m) { return m.id == QLatin1String("M0119"); }) ==
            m_pending.end()) {
            Notify("M0119");
            if (m_is_card_db && !g_BreloDB.IsRepairing()) Notify("#repair");
        }
        return rc;
    // Other codes, such as an I/O error or a violated constraint, leave the statement with the
    // caller and queue no message: EndRead reports them as a failed read, ExecuteSQL just returns
    // false.
    default:
        return rc;
    }
}

bool SQLiteWrapper::RollBack() {
    Lock lk(*this);
    if (!m_db) return false;
    // Without an open transaction there is nothing to undo.
    if (sqlite3_get_autocommit(m_db)) return true;
    char* err = nullptr;
    if (sqlite3_exec(m_db, "ROLLBACK;", nullptr, nullptr, &err) == SQLITE_OK) return true;
    // The text comes from sqlite3_exec when it gave one and from the connection otherwise;
    // sqlite3_free accepts null.
    WriteTraceLog(QStringLiteral("SQLiteWrapper::RollBack"), QStringLiteral("SQLITE ERROR = %s"),
                 QString::fromUtf8(err ? err : sqlite3_errmsg(m_db)));
    sqlite3_free(err);
    NotifyFailure(Failure::RollBack);
    // Closing a connection also undoes its open transaction, so the close is a second way to reach
    // what the rollback did not.
    FailCloseIfFree();
    return false;
}

// SQLite knows no nested BEGIN: inside an open transaction this gives false. ExecuteKeyBatches
// uses that to join a transaction its caller has begun. No message is queued; the reason is in
// LastErrorText.
bool SQLiteWrapper::BeginTransaction() {
    Lock lk(*this);
    if (!m_db) return false;
    if (sqlite3_exec(m_db, "BEGIN;", nullptr, nullptr, nullptr) == SQLITE_OK) return true;
    m_last_error = QString::fromUtf8(sqlite3_errmsg(m_db));
    return false;
}

QString SQLiteWrapper::LastErrorText() const {
    // The text is written under the mutex on whichever thread failed, so reading it takes the Lock
    // too, and for that the const has to be cast away.
    Lock lk(const_cast<SQLiteWrapper&>(*this));
    return m_last_error;
}

// An error text stays until the next failure replaces it. A caller that wants to judge one
// operation by LastErrorText has to clear it beforehand.
void SQLiteWrapper::ClearLastError() {
    Lock lk(*this);
    m_last_error.clear();
}

bool SQLiteWrapper::CommitTransaction() {
    Lock lk(*this);
    if (!m_db) return false;
    // Autocommit is on when no transaction was begun or when SQLite has already ended it after an
    // error. Nothing would be committed, so the answer is false.
    if (sqlite3_get_autocommit(m_db)) return false;
    // The commit is a step like any other: a reader of the file makes it
    // busy, which is retried and reported by the step policy.
    sqlite3_stmt* stmt = nullptr;
    bool ok = PrepareOrFail(QStringLiteral("COMMIT;"), stmt) && stmt && CheckStep(stmt) == SQLITE_DONE;
    Finish(stmt);
    // CheckStep may have rolled back already; RollBack then finds no open transaction and returns
    // at once. What it catches is a failure that left the transaction open.
    if (!ok) RollBack();
    return ok;
}

void SQLiteWrapper::ApplyFastWrite() {
    // Speed without giving up safety: the rollback journal and NORMAL syncs
    // stay, so an interrupted write never leaves the file half-written.
    if (!m_db) return;
    // Marks the connection for a real close in CloseHandle: these settings last as long as the
    // connection and must not reach the next Open.
    m_tuned = true;
    sqlite3_exec(m_db, "PRAGMA synchronous = NORMAL", nullptr, nullptr, nullptr);
    sqlite3_exec(m_db, "PRAGMA temp_store = memory", nullptr, nullptr, nullptr);
    sqlite3_exec(m_db, "PRAGMA cache_size = 10000", nullptr, nullptr, nullptr);
}

// ---------------------------------------------------------------- reading

QString SQLiteWrapper::InKeyOrder(const QString& stripped) const {
    // Adds ORDER BY INDEX_ to a plain query over the card table and returns any other text
    // unchanged. The window read by LIMIT and OFFSET and the key list of QueryKeys both use it, so
    // that a position means the same record in both. The text must have been through StripTail,
    // since the clause is put directly behind it.
    const QString& table = g_BreloDB.m_tbl_name;
    if (table.isEmpty()) return stripped;
    bool overTable = false;
    for (const QString& head : {QStringLiteral("SELECT * FROM "), QStringLiteral("SELECT INDEX_ FROM ")}) {
        const QString prefix = head + QuoteIdent(table);
        // After the quoted name there must be a blank or the end of the text, so that a list such
        // as "cards", "other" is not taken for a query over the one table.
        overTable = overTable || (stripped.startsWith(prefix, Qt::CaseInsensitive) &&
                                  (stripped.size() == prefix.size() || stripped.at(prefix.size()).isSpace()));
    }
    if (!overTable) return stripped;
    // These queries have an order of their own, or the clause could not simply follow them: behind
    // a LIMIT it is a syntax error, and in a join INDEX_ may be ambiguous. The words are looked
    // for anywhere in the text, so one inside a quoted value also leaves the query unchanged.
    for (const char* clause : {"ORDER BY", "GROUP BY", " LIMIT ", "UNION", "JOIN"})
        if (stripped.contains(QLatin1String(clause), Qt::CaseInsensitive)) return stripped;
    return stripped + QStringLiteral(" ORDER BY INDEX_");
}

// Stands in wherever a query is empty. Records with a negative INDEX_ are left out.
SqlQuery SQLiteWrapper::DefaultQuery() const {
    return SqlQuery(QStringLiteral("SELECT * FROM %1 WHERE INDEX_ >= 0").arg(QuoteIdent(g_BreloDB.m_tbl_name)));
}

// Puts one result row where its kind belongs: Select adds a value to each matching column record,
// so that the values at the same index form a row; TableInfo makes one column definition from each
// row; Index adds the texts to the index list.
void SQLiteWrapper::StoreRow(sqlite3_stmt* stmt, RowKind kind) {
    const int n = sqlite3_column_count(stmt);
    switch (kind) {
    case RowKind::Select:
        // Which column record takes each result column, found at the first row.
        if (m_row_targets.empty()) {
            // The match by name is made once for each read, not once for each row. A result column
            // without a record keeps a null target and its values are passed over.
            m_row_targets.assign(static_cast<std::size_t>(n), nullptr);
            for (int i = 0; i < n; ++i) {
                const QString name = QString::fromUtf8(sqlite3_column_name(stmt, i));
                for (auto& col : m_columns) {
                    if (col->m_name == name) {
                        m_row_targets[static_cast<std::size_t>(i)] = col.get();
                        break;
                    }
                }
            }
        }
        for (int i = 0; i < n && i < static_cast<int>(m_row_targets.size()); ++i)
            if (SQLiteColumn* col = m_row_targets[static_cast<std::size_t>(i)]) col->AddValue(FromUtf8(sqlite3_column_text(stmt, i)));
        break;
    case RowKind::TableInfo: {
        auto col = std::make_unique<SQLiteColumn>();
        for (int i = 0; i < n; ++i) {
            const char* name = sqlite3_column_name(stmt, i);
            if (qstrcmp(name, "name") == 0) col->SetName(FromUtf8(sqlite3_column_text(stmt, i)));
            else if (qstrcmp(name, "type") == 0) col->SetType(FromUtf8(sqlite3_column_text(stmt, i)));
        }
        m_table_columns.push_back(std::move(col));
        break;
    }
    case RowKind::Index:
        for (int i = 0; i < n; ++i) m_index_list.push_back(FromUtf8(sqlite3_column_text(stmt, i)));
        break;
    }
}

// Runs a query to its end and gives each row to StoreRow. The rows are added to what the lists
// already hold, so callers clear them first. True when the last row was reached, also for a result
// without rows.
bool SQLiteWrapper::CallbackRead(const SqlQuery& query, RowKind kind) {
    sqlite3_stmt* stmt = nullptr;
    if (!PrepareOrFail(query.sql, stmt)) return false;
    if (!stmt) return false;
    if (!BindParams(stmt, query.params)) {
        Finish(stmt);
        NotifyFailure(Failure::Prepare);
        FailCloseIfFree();
        return false;
    }
    int rc;
    // The targets point into m_columns. They are cleared before and after the read, so that none
    // is used once those records are replaced.
    m_row_targets.clear();
    while ((rc = CheckStep(stmt)) == SQLITE_ROW) StoreRow(stmt, kind);
    m_row_targets.clear();
    return EndRead(stmt, rc);
}

// Makes empty column records from the definitions. They are copies, so DataSelect can use the same
// definitions for the next window without asking the database. The records are appended; callers
// empty m_columns first.
void SQLiteWrapper::MakeColumnsFromDefs() {
    for (const auto& def : m_table_columns) {
        auto col = std::make_unique<SQLiteColumn>();
        col->SetName(def->m_name);
        col->SetType(def->m_type);
        m_columns.push_back(std::move(col));
    }
}

// The wrapper owns the record. The pointer stays valid while further records are added, because
// the list holds pointers and not the objects, and ends with the next call that clears the
// columns.
SQLiteColumn* SQLiteWrapper::AddColumnRecord(const QString& name, const QString& type) {
    Lock lk(*this);
    auto col = std::make_unique<SQLiteColumn>();
    col->SetName(name);
    col->SetType(type);
    m_columns.push_back(std::move(col));
    return m_columns.back().get();
}

// For a table that does not exist SQLite returns no rows, not an error, so the result is true with
// an empty list.
bool SQLiteWrapper::LoadColumns(const QString& table) {
    Lock lk(*this);
    m_table_columns.clear();
    // The note of what the definitions belong to goes first. DataSelect writes it again after a
    // successful load; otherwise it could take another table's columns for the card table's.
    m_table_columns_of.clear();
    return CallbackRead(SqlQuery(QStringLiteral("PRAGMA table_info(%1);").arg(QuoteIdent(table))), RowKind::TableInfo);
}

bool SQLiteWrapper::SelectAll(const QString& table, bool ordered) {
    Lock lk(*this);
    // The rows held count as current when their number equals the table's. Changed values do not
    // alter that number, so a caller that needs them read anew empties the columns first, as
    // UpdateCell does.
    if (!m_columns.empty() && m_columns.front()->GetCount() == GetRecordCount(table)) return true;
    m_columns.clear();
    if (!LoadColumns(table)) return false;
    MakeColumnsFromDefs();
    SetBeforeQuery(SqlQuery());
    QString sql = QStringLiteral("SELECT * FROM %1").arg(QuoteIdent(table));
    if (ordered) sql += QStringLiteral(" ORDER BY INDEX_ ASC");
    return CallbackRead(SqlQuery(sql), RowKind::Select);
}

// Loads one record with the card table's columns; the table passed in is used for the row itself.
// A missing INDEX_ still gives true, with column records that hold no values.
bool SQLiteWrapper::SelectRecord(const QString& table, int index) {
    Lock lk(*this);
    ClearColumns();
    const QString cardTable = g_BreloDB.m_tbl_name;
    if (!HasRecords(cardTable)) return false;
    if (!LoadColumns(cardTable)) return false;
    MakeColumnsFromDefs();
    return CallbackRead(SqlQuery(QStringLiteral("SELECT * FROM %1 WHERE INDEX_ = ?").arg(QuoteIdent(table)),
                                 {std::int64_t{index}}),
                        RowKind::Select);
}

// Reads records first to last of the query, counted from 1: 26 and 50 mean OFFSET 25 and LIMIT 25.
// With last at 0 the window ends at record 25, or at the table's count when that is smaller. The
// query becomes the one that later counts, key lists and positions refer to.
bool SQLiteWrapper::DataSelect(const SqlQuery& queryIn, int first, int last) {
    Lock lk(*this);
    WriteTraceLog(QStringLiteral("SQLiteWrapper::DataSelect"), QStringLiteral("query = %s"), queryIn.sql);
    // A copy, because UpdateCell passes m_before_query itself, which SetBeforeQuery assigns
    // further down.
    const SqlQuery query = queryIn.IsEmpty() ? DefaultQuery() : queryIn;
    m_columns.clear();
    if (this == g_BreloDB.m_card_db.get()) {
        g_BreloDB.CloseDB();
        g_BreloDB.ReOpenDB(g_BreloDB.m_db_path);
    }
    const QString cardTable = g_BreloDB.m_tbl_name;
    // The whole count is needed only for the default window; an empty
    // table is found without counting every row.
    const int count = last == 0 ? GetRecordCount(cardTable)
                                : (HasRecords(cardTable) ? 1 : 0);
    if (count == 0) return false;
    // The table's columns are read again only when the database changed.
    QFileInfo info(m_path);
    // The generation shows writes made through this wrapper; the time and size of the file show
    // those made by others.
    const QString columnsOf = cardTable + QLatin1Char('|') + m_path + QLatin1Char('|') + QString::number(m_generation) +
                              QLatin1Char('|') + QString::number(info.lastModified().toMSecsSinceEpoch()) +
                              QLatin1Char('|') + QString::number(info.size());
    if (m_table_columns.empty() || columnsOf != m_table_columns_of) {
        m_table_columns_of.clear();
        if (!LoadColumns(cardTable)) return false;
        m_table_columns_of = columnsOf;
    }
    MakeColumnsFromDefs();
    SetBeforeQuery(query);
    const int offset = first == 0 ? 0 : first - 1;
    if (last == 0) last = count < 25 ? count : 25;
    // Near the start the rows are few to walk; further in, the window is
    // found through the query's key list.
    constexpr int kWalkLimit = 200;
    // OFFSET makes SQLite step over all the rows before the window, so its cost grows with the
    // distance. When the key window cannot be read, the walk below is the way out.
    if (offset >= kWalkLimit && ReadWindowByKeys(query, offset, last - offset)) return true;
    SqlQuery page = query;
    page.sql = InKeyOrder(StripTail(query.sql)) + QStringLiteral(" LIMIT %1 OFFSET %2").arg(last - offset).arg(offset);
    return CallbackRead(page, RowKind::Select);
}

// The key list holds for one query with its values, one file and one state of that file. The
// generation notices this wrapper's own writes, the file's time and size those of other
// connections.
bool SQLiteWrapper::KeysCurrent(const SqlQuery& query) const {
    if (!m_keys.valid || m_keys.path != m_path || m_keys.generation != m_generation) return false;
    if (m_keys.query.sql != query.sql || m_keys.query.params != query.params) return false;
    QFileInfo info(m_path);
    return info.lastModified().toMSecsSinceEpoch() == m_keys.fileTime && info.size() == m_keys.fileSize;
}

// Gives the INDEX_ of every record of the current query in its order, read once and kept until the
// query or the file changes. The pointer leads into the wrapper's own list, which the next rebuild
// overwrites; null means that the keys could not be read.
const std::vector<std::int64_t>* SQLiteWrapper::QueryKeys() {
    Lock lk(*this);
    const SqlQuery query = m_before_query.IsEmpty() ? DefaultQuery() : m_before_query;
    if (KeysCurrent(query)) return &m_keys.keys;
    // Marked invalid before anything is read, so a list that broke off halfway is not taken for a
    // complete one later.
    m_keys.valid = false;
    m_keys.keys.clear();
    m_keys.positions.clear();
    m_keys.ascending = true;
    sqlite3_stmt* stmt = nullptr;
    QString sql = QStringLiteral("SELECT INDEX_ FROM (%1)").arg(StripTail(query.sql));
    if (!g_BreloDB.m_tbl_name.IsEmpty()) {
        // Over the card table's whole rows, only the key needs to go through
        // the query's filter and sort.
        const QString prefix = QStringLiteral("SELECT * FROM ") + QuoteIdent(g_BreloDB.m_tbl_name);
        // Example: SELECT * FROM "cards" WHERE PRTMARK = ? becomes SELECT INDEX_ FROM "cards"
        // WHERE PRTMARK = ?. The placeholders stay in their places, so the same values are bound.
        const QString stripped = StripTail(query.sql);
        if (stripped.startsWith(prefix, Qt::CaseInsensitive) &&
            (stripped.size() == prefix.size() || stripped.at(prefix.size()).isSpace()))
            sql = QStringLiteral("SELECT INDEX_ FROM ") + QuoteIdent(g_BreloDB.m_tbl_name) + stripped.mid(prefix.size());
    }
    sql = InKeyOrder(sql);
    // Prepared directly and not through PrepareOrFail, which would queue a message and might close
    // the connection, although callers have another way to read such a query.
    if (!m_db || sqlite3_prepare16_v2(m_db, sql.utf16(), -1, &stmt, nullptr) != SQLITE_OK || !stmt) {
        if (stmt) sqlite3_finalize(stmt);
        return nullptr;  // e.g. a query without INDEX_: the caller walks the rows instead
    }
    if (!BindParams(stmt, query.params)) {
        sqlite3_finalize(stmt);
        return nullptr;
    }
    int rc;
    while ((rc = CheckStep(stmt)) == SQLITE_ROW) m_keys.keys.push_back(sqlite3_column_int64(stmt, 0));
    if (rc != SQLITE_DONE) {
        if (stmt) sqlite3_finalize(stmt);
        m_keys.keys.clear();
        return nullptr;
    }
    sqlite3_finalize(stmt);
    // Strictly rising is what counts: 3, 5, 9 is ascending, while 3, 3 and 5, 2 are not. An empty
    // list is ascending. The window range and the binary search depend on it.
    m_keys.ascending = std::adjacent_find(m_keys.keys.begin(), m_keys.keys.end(),
                                          [](std::int64_t a, std::int64_t b) { return a >= b; }) == m_keys.keys.end();
    // The state of the file is noted together with the keys; KeysCurrent compares it before each
    // further use.
    QFileInfo info(m_path);
    m_keys.query = query;
    m_keys.path = m_path;
    m_keys.generation = m_generation;
    m_keys.fileTime = info.lastModified().toMSecsSinceEpoch();
    m_keys.fileSize = info.size();
    m_keys.valid = true;
    return &m_keys.keys;
}

// Reads the records at the places offset to offset + count - 1 of the key list. False sends
// DataSelect back to walking the rows.
bool SQLiteWrapper::ReadWindowByKeys(const SqlQuery& query, int offset, int count) {
    const std::vector<std::int64_t>* keys = QueryKeys();
    if (!keys) return false;
    // The window is cut at the end of the list: with 230 keys, offset 225 and count 25, end is 230
    // and five records are read.
    const int end = std::min<int>(static_cast<int>(keys->size()), offset + std::max(0, count));
    if (offset >= end) return true;  // past the end: an empty window, as the walk would give
    const QString stripped = StripTail(query.sql);
    if (m_keys.ascending) {
        // The set's records in rising key order: those of the window are
        // the set's records between its first and last key, read in one
        // range of the table's key.
        SqlQuery range(QStringLiteral("SELECT * FROM (%1) WHERE INDEX_ BETWEEN ? AND ? ORDER BY INDEX_").arg(stripped),
                       query.params);
        // The two bounds come after the query's own values, because their placeholders stand
        // behind the inner query. With the keys 3, 5, 9, 12, offset 1 and count 2 they are 5 and
        // 9.
        range.params.push_back(std::int64_t{(*keys)[static_cast<size_t>(offset)]});
        range.params.push_back(std::int64_t{(*keys)[static_cast<size_t>(end - 1)]});
        return CallbackRead(range, RowKind::Select);
    }
    // The keys do not rise, so a range would bring in foreign records. The window's keys are
    // listed one by one, and the rows are put in order after the read, since IN does not promise
    // one.
    SqlQuery q = query;
    QString marks;
    for (int i = offset; i < end; ++i) {
        marks += i == offset ? QStringLiteral("?") : QStringLiteral(",?");
        q.params.push_back(std::int64_t{(*keys)[static_cast<size_t>(i)]});
    }
    // A query over every column of the card table gives each key's row as
    // the table holds it: the rows are read from the table directly, so an
    // ORDER BY of the query is not worked through again for the window.
    const QString table = QuoteIdent(g_BreloDB.m_tbl_name);
    const QString prefix = QStringLiteral("SELECT * FROM ") + table;
    const bool wholeRows = !g_BreloDB.m_tbl_name.IsEmpty() && stripped.startsWith(prefix, Qt::CaseInsensitive) &&
                           (stripped.size() == prefix.size() || stripped.at(prefix.size()).isSpace());
    if (wholeRows) {
        // The query's own values are left out: its conditions are not part of the new statement,
        // and the keys alone have already made the choice.
        std::vector<SqlParam> keyParams(q.params.begin() + static_cast<std::ptrdiff_t>(query.params.size()), q.params.end());
        q = SqlQuery(QStringLiteral("SELECT * FROM %1 WHERE INDEX_ IN (%2)").arg(table, marks), std::move(keyParams));
    } else {
        q.sql = QStringLiteral("SELECT * FROM (%1) WHERE INDEX_ IN (%2)").arg(stripped, marks);
    }
    if (!CallbackRead(q, RowKind::Select)) return false;
    // Back into the query's order.
    SQLiteColumn* keyCol = nullptr;
    for (auto& c : m_columns)
        if (c->GetName() == QLatin1String("INDEX_")) keyCol = c.get();
    // Without the key there is nothing to sort by; the rows stay as SQLite delivered them.
    if (!keyCol) return true;
    std::unordered_map<std::int64_t, int> rank;
    // Each key's place within the window. Should a key occur twice, emplace keeps its first place.
    for (int i = offset; i < end; ++i) rank.emplace((*keys)[static_cast<size_t>(i)], i - offset);
    const int n = keyCol->GetCount();
    std::vector<int> order(static_cast<size_t>(n));
    for (int r = 0; r < n; ++r) {
        auto it = rank.find(keyCol->GetValue(r).toLongLong());
        order[static_cast<size_t>(r)] = it == rank.end() ? n + r : it->second;
    }
    // Place r is filled from read row perm[r]. Example: the window's keys are 7, 2, 9 and the rows
    // arrive as 2, 7, 9; their ranks are 1, 0, 2, so perm becomes 1, 0, 2 and the rows end as 7,
    // 2, 9.
    std::vector<int> perm(static_cast<size_t>(n));
    for (int r = 0; r < n; ++r) perm[static_cast<size_t>(r)] = r;
    std::sort(perm.begin(), perm.end(), [&](int a, int b) { return order[static_cast<size_t>(a)] < order[static_cast<size_t>(b)]; });
    for (auto& c : m_columns) {
        // A column that got no values from this read has nothing to rearrange.
        if (c->GetCount() != n) continue;
        // The new order is built in a list of its own, because writing in place would overwrite
        // values still to be moved.
        std::vector<QString> values(static_cast<size_t>(n));
        for (int r = 0; r < n; ++r) values[static_cast<size_t>(r)] = c->GetValue(perm[static_cast<size_t>(r)]);
        for (int r = 0; r < n; ++r) c->SetValue(r, values[static_cast<size_t>(r)]);
    }
    return true;
}

// An empty query is stored as the default one, so after the first call IsBeforeQueryEmpty is false
// unless a query without text is the default itself.
void SQLiteWrapper::SetBeforeQuery(const SqlQuery& query) {
    Lock lk(*this);
    m_before_query = query.IsEmpty() ? DefaultQuery() : query;
}

SqlQuery SQLiteWrapper::GetBeforeQuery() {
    Lock lk(*this);
    WriteTraceLog(QStringLiteral("SQLiteWrapper::GetBeforeQuery"), QStringLiteral("%s"), m_before_query.sql);
    return m_before_query;
}

bool SQLiteWrapper::IsBeforeQueryEmpty() const { return m_before_query.IsEmpty(); }

QStringList SQLiteWrapper::GetIndexList() {
    Lock lk(*this);
    m_index_list.clear();
    // The key list serves when it can be had. The read below is for the other case; unlike
    // QueryKeys it goes through PrepareOrFail, so its failure is reported to the user.
    if (const std::vector<std::int64_t>* keys = QueryKeys()) {
        m_index_list.reserve(static_cast<int>(keys->size()));
        for (std::int64_t k : *keys) m_index_list.push_back(QString::number(k));
        return m_index_list;
    }
    SqlQuery q;
    if (m_before_query.IsEmpty()) {
        q.sql = InKeyOrder(QStringLiteral("SELECT INDEX_ FROM %1 WHERE INDEX_ >= 0").arg(QuoteIdent(g_BreloDB.m_tbl_name)));
    } else {
        q.sql = QStringLiteral("SELECT INDEX_ FROM (%1)").arg(StripTail(m_before_query.sql));
        q.params = m_before_query.params;
    }
    CallbackRead(q, RowKind::Index);
    return m_index_list;
}

// The place of a record in the current query, counted from 0. -1 stands both for a record the
// query does not contain and for keys that could not be read; keysRead tells the two apart.
int SQLiteWrapper::PositionOfKey(std::int64_t key, bool* keysRead) {
    Lock lk(*this);
    const std::vector<std::int64_t>* keys = QueryKeys();
    if (keysRead) *keysRead = keys != nullptr;
    if (!keys) return -1;
    // A binary search suffices while the keys rise. It gives the first key not below the wanted
    // one, so equality has to be checked.
    if (m_keys.ascending) {
        const auto it = std::lower_bound(keys->begin(), keys->end(), key);
        return it == keys->end() || *it != key ? -1 : static_cast<int>(it - keys->begin());
    }
    // The table of places is built at the first question about a list that does not rise, and
    // QueryKeys empties it with the list it describes.
    if (m_keys.positions.empty() && !keys->empty()) {
        m_keys.positions.reserve(keys->size());
        // The first place of a key, as a walk from the start finds it.
        for (std::size_t i = keys->size(); i-- > 0;) m_keys.positions[(*keys)[i]] = static_cast<int>(i);
    }
    const auto it = m_keys.positions.find(key);
    return it == m_keys.positions.end() ? -1 : it->second;
}

// A failed read also gives 0, because QueryInt does; the messages queued on the way are what tells
// it from an empty table.
int SQLiteWrapper::GetRecordCount(const QString& table) {
    return QueryInt(SqlQuery(QStringLiteral("SELECT COUNT(*) FROM %1;").arg(QuoteIdent(table))));
}

// EXISTS stops at the first row. The answer is kept by CachedCount, so asking again before each
// window costs no read while the file is unchanged.
bool SQLiteWrapper::HasRecords(const QString& table) {
    return CachedCount(SqlQuery(QStringLiteral("SELECT EXISTS (SELECT 1 FROM %1);").arg(QuoteIdent(table)))) != 0;
}

bool SQLiteWrapper::CountsCurrent() const {
    if (m_counts.path != m_path || m_counts.generation != m_generation) return false;
    QFileInfo info(m_path);
    return info.lastModified().toMSecsSinceEpoch() == m_counts.fileTime && info.size() == m_counts.fileSize;
}

int SQLiteWrapper::CachedCount(const SqlQuery& query) {
    Lock lk(*this);
    // Once the file has changed, all the answers are dropped together and the empty list is
    // stamped with the present state.
    if (!CountsCurrent()) {
        QFileInfo info(m_path);
        m_counts = CountList{m_path, m_generation, info.lastModified().toMSecsSinceEpoch(), info.size(), {}};
    }
    // Text and values must both agree, since the same statement with another value has another
    // result.
    for (const auto& [q, n] : m_counts.counts)
        if (q.sql == query.sql && q.params == query.params) return n;
    // QueryInt gives 0 for a failed read too, and kept as an answer that 0 would make a full table
    // look empty. The connection is tested first because the failure may have closed it.
    const std::uint64_t before = m_generation;
    const int n = QueryInt(query);
    // A read that failed (or wrote) is not kept.
    if (m_db && m_generation == before && sqlite3_errcode(m_db) == SQLITE_OK) m_counts.counts.emplace_back(query, n);
    return n;
}

int SQLiteWrapper::GetQueryCount(const QString& table) {
    Lock lk(*this);
    if (m_before_query.IsEmpty()) return GetRecordCount(table);
    // The count is the length of the query's key list, which the windows
    // need anyway: one pass over the rows serves both.
    if (const std::vector<std::int64_t>* keys = QueryKeys()) return static_cast<int>(keys->size());
    SqlQuery q = m_before_query;
    q.sql.replace(QStringLiteral("SELECT *"), QStringLiteral("SELECT Count(*)"));
    return QueryInt(q);
}

// For an empty table max() is NULL, which is read as 0, the same as for a table whose highest
// record is number 0.
int SQLiteWrapper::GetMaxIndex(const QString& table) {
    return QueryInt(SqlQuery(QStringLiteral("SELECT max(INDEX_) FROM %1;").arg(QuoteIdent(table))));
}

// A missing record, a NULL cell and a failed read all give an empty text.
QString SQLiteWrapper::GetCellText(const QString& table, const QString& column, int index) {
    return QueryText(SqlQuery(QStringLiteral("SELECT %1 FROM %2 WHERE INDEX_ = ?;").arg(QuoteIdent(column), QuoteIdent(table)),
                              {std::int64_t{index}}));
}

// The first column of the first row, or 0 when there is no row or the read fails. The statement is
// finalized before returning, so that it does not stop the connection from closing.
int SQLiteWrapper::QueryInt(const SqlQuery& query) {
    Lock lk(*this);
    sqlite3_stmt* stmt = nullptr;
    if (!PrepareOrFail(query.sql, stmt) || !stmt) return 0;
    int v = 0;
    if (BindParams(stmt, query.params) && CheckStep(stmt) == SQLITE_ROW) v = sqlite3_column_int(stmt, 0);
    Finish(stmt);
    return v;
}

// Calls row with the integer values of each result row until it returns false or the rows end. The
// statement is kept for the next call with the same text, which saves preparing it when the same
// query runs again and again with other values.
bool SQLiteWrapper::QueryIntRows(const SqlQuery& query,
                                 const std::function<bool(const std::vector<std::int64_t>&)>& row) {
    Lock lk(*this);
    sqlite3_stmt* stmt = nullptr;
    if (m_kept.stmt && m_db && m_kept.db == m_db && m_kept.sql == query.sql) {
        stmt = m_kept.stmt;
        // Taken out of m_kept while it runs, so DropKept cannot finalize the statement the loop is
        // stepping.
        m_kept = Kept{};
    } else {
        DropKept();
        if (!PrepareOrFail(query.sql, stmt) || !stmt) return false;
    }
    if (!BindParams(stmt, query.params)) {
        Finish(stmt);
        return false;
    }
    std::vector<std::int64_t> values(static_cast<size_t>(sqlite3_column_count(stmt)));
    while (CheckStep(stmt) == SQLITE_ROW) {
        for (size_t c = 0; c < values.size(); ++c) values[c] = sqlite3_column_int64(stmt, static_cast<int>(c));
        if (!row(values)) break;
    }
    // A statement that failed was finalized by CheckStep; one that ran is
    // kept, reset and without its values.
    if (stmt && m_db && sqlite3_db_handle(stmt) == m_db) {
        // The reset ends the read and releases the file; a statement still running would also keep
        // CloseHandle from parking the connection. Clearing the bindings keeps old values out of
        // the next run.
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        m_kept = Kept{stmt, m_db, query.sql};
    } else {
        Finish(stmt);
    }
    // Says that the statement could be prepared and bound, not that all rows were read: a failing
    // step ends the loop in the same way as the last row and leaves its text in LastErrorText.
    return true;
}

QString SQLiteWrapper::QueryText(const SqlQuery& query) {
    Lock lk(*this);
    sqlite3_stmt* stmt = nullptr;
    if (!PrepareOrFail(query.sql, stmt) || !stmt) return {};
    QString v;
    if (BindParams(stmt, query.params) && CheckStep(stmt) == SQLITE_ROW) v = FromUtf8(sqlite3_column_text(stmt, 0));
    Finish(stmt);
    return v;
}

// Adds one "NAME TYPE" entry for each column, in the order of the table, to what out already
// holds. Places 1 and 2 of a table_info row are the name and the declared type; a column declared
// without a type gives its name and a blank.
bool SQLiteWrapper::GetColumnDefs(const QString& table, QStringList& out) {
    Lock lk(*this);
    sqlite3_stmt* stmt = nullptr;
    if (!PrepareOrFail(QStringLiteral("PRAGMA table_info(%1);").arg(QuoteIdent(table)), stmt) || !stmt) return false;
    while (CheckStep(stmt) == SQLITE_ROW) {
        out.push_back(FromUtf8(sqlite3_column_text(stmt, 1)) + u' ' + FromUtf8(sqlite3_column_text(stmt, 2)));
    }
    Finish(stmt);
    return true;
}

// User tables are those whose names do not begin with "sqlite_"; the '_' is
// escaped so that it is not LIKE's any-character wildcard.
bool SQLiteWrapper::GetTableCount() {
    // Tells whether there is at least one user table, not how many there are.
    return QueryInt(SqlQuery(
               "SELECT COUNT(*) AS table_count FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\';")) >= 1;
}

bool SQLiteWrapper::IsTableExist(const QString& name) {
    // Any entry of that name counts, an index or a view as well as a table, and upper and lower
    // case differ in this comparison.
    return QueryInt(SqlQuery(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name = ?;"), {name})) >= 1;
}

// Includes SQLite's own tables such as sqlite_sequence, which GetTableCount leaves out.
int SQLiteWrapper::CountTables() { return QueryInt(SqlQuery("SELECT COUNT(*) FROM sqlite_master where type = 'table';")); }

// QueryText reads the first row, so the result is one name even when there are several tables.
QString SQLiteWrapper::GetTableNames() { return QueryText(SqlQuery("SELECT name FROM sqlite_master where type = 'table';")); }

bool SQLiteWrapper::GetFirstUserTable(QString& name) {
    // A failed read and a database without user tables both leave name empty and give false.
    name = QueryText(SqlQuery("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\';"));
    return !name.isEmpty();
}

// Destroys the column records, and with them every pointer that GetColumn, FindColumn or
// AddColumnRecord has given out. ClearColumnValues empties the records but leaves those pointers
// valid.
bool SQLiteWrapper::ClearColumns() {
    Lock lk(*this);
    const bool had = !m_columns.empty();
    m_columns.clear();
    return had;
}

bool SQLiteWrapper::ClearColumnValues() {
    Lock lk(*this);
    if (m_columns.empty()) return false;
    for (auto& c : m_columns) c->ClearValues();
    return true;
}

SQLiteColumn* SQLiteWrapper::GetColumn(int i) {
    Lock lk(*this);
    if (i < 0 || i >= static_cast<int>(m_columns.size())) return nullptr;
    return m_columns[static_cast<size_t>(i)].get();
}

SQLiteColumn* SQLiteWrapper::FindColumn(const QString& name) {
    for (auto& c : m_columns)
        if (c->GetName() == name) return c.get();
    return nullptr;
}

// On success the statement stays on its row, so the caller can read the cell straight from
// SQLite's memory and must then call Finish. On failure there is nothing left to finalize.
bool SQLiteWrapper::StepToCell(const QString& table, const QString& column, int index, sqlite3_stmt*& stmt) {
    ApplyFastWrite();
    const QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE INDEX_ = ?;").arg(QuoteIdent(column), QuoteIdent(table));
    if (!PrepareOrFail(sql, stmt) || !stmt) return false;
    sqlite3_bind_int64(stmt, 1, index);
    if (CheckStep(stmt) == SQLITE_ROW) return true;
    Finish(stmt);
    return false;
}

// An empty cell, a NULL and a missing record all give false and leave bytes as they were.
bool SQLiteWrapper::LoadBlobBytes(const QString& dbPath, const QString& table, const QString& column, int index,
                                  QByteArray& bytes) {
    Lock lk(*this);
    // A grid page loads many pictures: the open connection serves them all.
    if ((!m_open || m_path != dbPath) && !ReOpen(dbPath)) return false;
    sqlite3_stmt* stmt = nullptr;
    if (!StepToCell(table, column, index, stmt)) return false;
    const int n = sqlite3_column_bytes(stmt, 0);
    const void* p = sqlite3_column_blob(stmt, 0);
    const bool ok = n > 0 && p;
    // A copy is needed: the memory behind p belongs to the statement and is gone after Finish.
    if (ok) bytes = QByteArray(static_cast<const char*>(p), n);
    Finish(stmt);
    return ok;
}

bool SQLiteWrapper::SaveBlobToFile(const QString& filePath, const QString& dbPath, const QString& table,
                                   const QString& column, int index) {
    Lock lk(*this);
    if (!ReOpen(dbPath)) return false;
    QFile file(filePath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    sqlite3_stmt* stmt = nullptr;
    if (!StepToCell(table, column, index, stmt)) return false;
    const int n = sqlite3_column_bytes(stmt, 0);
    const void* p = sqlite3_column_blob(stmt, 0);
    bool ok = true;
    // An empty cell leaves an empty file and counts as success, whereas LoadBlobBytes gives false
    // for it.
    if (n > 0 && p) ok = file.write(static_cast<const char*>(p), n) == n;
    // The flush stands first so that it runs even after a short write; with a buffered file a full
    // disk may show only here.
    ok = file.flush() && ok;
    file.close();
    Finish(stmt);
    return ok;
}

// ---------------------------------------------------------------- writing

bool SQLiteWrapper::CreateTable(const QString& table, const QString& definitions) {
    // The definitions go into the statement as they are, so the caller quotes the column names in
    // them. The same holds for AddColumn with a ready definition.
    return ExecuteSQL(SqlQuery(QStringLiteral("CREATE TABLE %1 (%2);").arg(QuoteIdent(table), definitions)));
}

bool SQLiteWrapper::AddColumn(const QString& table, const QString& definition) {
    return ExecuteSQL(SqlQuery(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2;").arg(QuoteIdent(table), definition)));
}

bool SQLiteWrapper::AddColumn(const QString& table, const QString& name, const QString& type) {
    // A type can be neither bound nor quoted, so just plain type names are let through into the
    // statement. An empty type is allowed and gives a column without one.
    if (!IsPlainTypeName(type)) return false;
    return AddColumn(table, type.trimmed().isEmpty() ? QuoteIdent(name) : QuoteIdent(name) + u' ' + type.trimmed());
}

bool SQLiteWrapper::RenameTable(const QString& oldName, const QString& newName) {
    return ExecuteSQL(SqlQuery(QStringLiteral("ALTER TABLE %1 RENAME TO %2;").arg(QuoteIdent(oldName), QuoteIdent(newName))));
}

// Builds a second table without the dropped column and puts it in place of the first: the fixed
// columns are copied, each other column known to g_BreloDB is added and filled by INDEX_, then the
// old table is dropped and the new one takes its name. The old table must have the three fixed
// columns.
bool SQLiteWrapper::DropColumns(const QString& table, const QString& droppedName) {
    Lock lk(*this);
    const QString tmp = QuoteIdent(table + QStringLiteral("_tmp_tbl"));
    const QString old = QuoteIdent(table);
    // One transaction: a failure leaves the table as it was.
    if (!BeginTransaction()) return false;
    // ExecuteSQL may have rolled back through CheckStep already; RollBack then has nothing to do.
    auto fail = [this] {
        RollBack();
        return false;
    };
    if (!ExecuteSQL(SqlQuery(QStringLiteral("CREATE TABLE %1 (%2);").arg(tmp, QLatin1String(kFixedColumns))))) return fail();
    // INDEX_ is copied along with the marks, because the updates below find each record's old row
    // by it.
    if (!ExecuteSQL(SqlQuery(QStringLiteral("INSERT INTO %1 (INDEX_, PRTMARK, PRTINFO) SELECT INDEX_, PRTMARK, PRTINFO FROM %2;")
                                 .arg(tmp, old))))
        return fail();
    for (const auto& entry : g_BreloDB.m_columns) {
        const QString name = entry.name;
        // The first entry without a name ends the list.
        if (name.isEmpty()) break;
        if (name == QLatin1String("INDEX_") || name == QLatin1String("PRTINFO") || name == QLatin1String("PRTMARK") ||
            name == droppedName)
            continue;
        const QString col = QuoteIdent(name);
        // Text columns are declared TEXT again, all others BLOB.
        const char* type = entry.type == kTypeText ? "TEXT" : "BLOB";
        if (!ExecuteSQL(SqlQuery(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3;").arg(tmp, col, QLatin1String(type)))))
            return fail();
        // One sub-select for each row, found through the primary key. The three names are put in
        // by a single arg call, so a name that holds "%1" is not replaced again.
        if (!ExecuteSQL(SqlQuery(QStringLiteral("UPDATE %1 SET %2 = (SELECT %2 FROM %3 WHERE %3.INDEX_ = %1.INDEX_);")
                                     .arg(tmp, col, old))))
            return fail();
    }
    // The old table goes only after every column was filled. In SQLite dropping and renaming
    // belong to the transaction, so a failure up to the commit brings it back.
    if (!ExecuteSQL(SqlQuery(QStringLiteral("DROP TABLE %1;").arg(old)))) return fail();
    if (!ExecuteSQL(SqlQuery(QStringLiteral("ALTER TABLE %1 RENAME TO %2;").arg(tmp, old)))) return fail();
    return CommitTransaction();
}

bool SQLiteWrapper::DeleteWhere(const QString& table, const SqlQuery& condition) {
    // A blank condition is refused, so leaving it out does not pass for a wish to delete
    // everything. The condition is SQL text; its values belong in the parameters.
    if (condition.sql.trimmed().isEmpty()) return false;
    SqlQuery q = condition;
    q.sql = QStringLiteral("DELETE FROM %1 WHERE %2;").arg(QuoteIdent(table), StripTail(condition.sql));
    return ExecuteSQL(q);
}

// True also when no record has this INDEX_: a DELETE that finds nothing succeeds.
bool SQLiteWrapper::DeleteRecord(const QString& table, int index) {
    return ExecuteSQL(SqlQuery(QStringLiteral("DELETE FROM %1 WHERE INDEX_ = ?;").arg(QuoteIdent(table)), {std::int64_t{index}}));
}

bool SQLiteWrapper::UpdateWhere(const QString& table, const SqlQuery& assignments) {
    if (assignments.sql.trimmed().isEmpty()) return false;
    SqlQuery q = assignments;
    // The text holds the assignments and, where wanted, a WHERE clause behind them; without one,
    // each record of the table is changed.
    q.sql = QStringLiteral("UPDATE %1 SET %2;").arg(QuoteIdent(table), StripTail(assignments.sql));
    return ExecuteSQL(q);
}

// For a picture column the value is the path of the file to store, or empty to clear the picture;
// the record is rewritten by ReplaceRecord and the rows shown are read again. Any other type is a
// plain UPDATE that leaves the loaded rows as they are.
bool SQLiteWrapper::UpdateCell(const QString& table, const QString& column, int typeCode, int index, const QString& value) {
    Lock lk(*this);
    if (typeCode == kTypeBlob) {
        if (!SelectRecord(table, index)) return false;
        for (auto& col : m_columns) {
            if (col->m_name == column) {
                // ReplaceRecord takes the path from value 0 of the picture column, so the value
                // just read has to go first.
                col->ClearValues();
                col->AddValue(value);
                break;
            }
        }
        // The column records now hold a single record, so the rows of the current query are read
        // back whether or not the write succeeded. A failed SelectAll turns the result false; the
        // result of DataSelect is not used.
        bool result = ReplaceRecord(table, column, index);
        ClearColumns();
        if (m_before_query.IsEmpty()) {
            if (!SelectAll(g_BreloDB.m_tbl_name, false)) result = false;
        } else {
            DataSelect(m_before_query, g_BreloDB.m_page_first, g_BreloDB.m_page_last);
        }
        return result;
    }
    ApplyFastWrite();
    if (m_db) {
        m_tuned = true;
        // Lets SQLite wait up to a second for a lock by itself. The timeout belongs to the
        // connection, which is marked as tuned and so is closed instead of parked.
        sqlite3_busy_timeout(m_db, 1000);
    }
    // All three have to be taken before the write, which raises the generation and changes the
    // file, so that afterwards the caches would look out of date in any case.
    const std::uint64_t before = m_generation;
    const bool current = KeysCurrent(m_keys.query);
    const bool countsCurrent = CountsCurrent();
    const bool ok = ExecuteSQL(SqlQuery(QStringLiteral("UPDATE %1 SET %2 = ? WHERE INDEX_ = ?;").arg(QuoteIdent(table), QuoteIdent(column)),
                                        {value, std::int64_t{index}}));
    if (ok) {
        KeepKeysAfterColumnWrite(column, before, current);
        KeepCountsAfterColumnWrite(column, before, countsCurrent);
    }
    return ok;
}

void SQLiteWrapper::KeepCountsAfterColumnWrite(const QString& column, std::uint64_t generationBefore,
                                               bool countsWereCurrent) {
    if (!countsWereCurrent || m_counts.generation != generationBefore) return;
    // A count whose query does not name the column cannot have changed. The test looks for the
    // name anywhere in the text: a write to NAME also drops a count over NAME2, which costs one
    // more read but gives no wrong answer.
    std::erase_if(m_counts.counts, [&](const auto& c) { return c.first.sql.contains(column, Qt::CaseInsensitive); });
    QFileInfo info(m_path);
    // The remaining counts are stamped with the state after the write, or CountsCurrent would
    // discard them.
    m_counts.generation = m_generation;
    m_counts.fileTime = info.lastModified().toMSecsSinceEpoch();
    m_counts.fileSize = info.size();
}

// Carries the key list over a write to one column. It applies just when the list was current
// directly before the write; otherwise the new stamp would also cover changes the list has not
// seen.
void SQLiteWrapper::KeepKeysAfterColumnWrite(const QString& column, std::uint64_t generationBefore, bool keysWereCurrent) {
    if (!keysWereCurrent || !m_keys.valid || m_keys.generation != generationBefore) return;
    // A query that does not name the column cannot change its rows or
    // their order through this write.
    if (m_keys.query.sql.contains(column, Qt::CaseInsensitive)) return;
    QFileInfo info(m_path);
    m_keys.generation = m_generation;
    m_keys.fileTime = info.lastModified().toMSecsSinceEpoch();
    m_keys.fileSize = info.size();
}

// Runs the head once for each batch, with the batch's keys as an IN list, all in one transaction.
// SQLite limits the number of values in a statement, which is why the caller divides the keys.
// Empty batches are passed over.
bool SQLiteWrapper::ExecuteKeyBatches(const SqlQuery& head, const std::vector<std::vector<std::int64_t>>& batches) {
    Lock lk(*this);
    // False when a transaction is already open. The batches then become part of it, and its owner
    // commits it or rolls it back.
    const bool transaction = BeginTransaction();
    bool ok = true;
    for (const auto& keys : batches) {
        if (keys.empty()) continue;
        SqlQuery q = head;
        QString marks;
        for (std::int64_t k : keys) {
            marks += marks.isEmpty() ? QStringLiteral("?") : QStringLiteral(",?");
            q.params.push_back(k);
        }
        // With the head UPDATE "cards" SET PRTMARK = ? WHERE INDEX_ IN and the keys 4 and 9, the
        // text ends in IN (?,?); and the values are the mark, 4 and 9: the head's own values come
        // first.
        q.sql = QStringLiteral("%1 (%2);").arg(head.sql, marks);
        if (!(ok = ExecuteSQL(q))) break;
    }
    if (transaction) {
        if (ok)
            ok = CommitTransaction();
        else
            RollBack();
    }
    return ok;
}

bool SQLiteWrapper::MarkKeys(const QString& table, const std::vector<std::vector<std::int64_t>>& batches, bool mark) {
    Lock lk(*this);
    const std::uint64_t before = m_generation;
    // Asks whether the cached key list is up to date for the query it was made from, whichever
    // that is, because marking can leave it valid.
    const bool current = KeysCurrent(m_keys.query);
    const bool countsCurrent = CountsCurrent();
    SqlQuery head(QStringLiteral("UPDATE %1 SET PRTMARK = ? WHERE INDEX_ IN").arg(QuoteIdent(table)));
    head.params.push_back(mark ? QStringLiteral("*") : QString());
    const bool ok = ExecuteKeyBatches(head, batches);
    if (ok) {
        KeepKeysAfterColumnWrite(QStringLiteral("PRTMARK"), before, current);
        KeepCountsAfterColumnWrite(QStringLiteral("PRTMARK"), before, countsCurrent);
    }
    return ok;
}

// Nothing is carried over here: the raised generation makes the cached keys and counts invalid,
// since records are gone.
bool SQLiteWrapper::DeleteKeys(const QString& table, const std::vector<std::vector<std::int64_t>>& batches) {
    return ExecuteKeyBatches(SqlQuery(QStringLiteral("DELETE FROM %1 WHERE INDEX_ IN").arg(QuoteIdent(table))), batches);
}

bool SQLiteWrapper::BindFileBlob(sqlite3_stmt* stmt, int slot, const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    const qint64 size = file.size();
    // sqlite3_bind_blob takes the length as an int.
    if (size < 0 || size > INT_MAX) return false;
    const QByteArray bytes = file.readAll();
    // A read that ended early gives fewer bytes than the size asked before; half a picture is not
    // stored.
    if (bytes.size() != size) return false;
    // The bytes live in this function alone, so SQLite has to make its own copy.
    return sqlite3_bind_blob(stmt, slot, bytes.constData(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT) == SQLITE_OK;
}

// Writes the record anew with INSERT OR REPLACE, taking the picture from a file and each other
// column from the record itself by a sub-select. The old row is deleted in the process, so
// m_columns must hold all the table's columns: one that is missing would lose its value.
bool SQLiteWrapper::ReplaceRecord(const QString& table, const QString& pictureColumn, int index) {
    Lock lk(*this);
    const QString tbl = QuoteIdent(table);
    QStringList names, values;
    const SQLiteColumn* picture = nullptr;
    for (const auto& col : m_columns) {
        names << QuoteIdent(col->m_name);
        if (col->m_name == pictureColumn && !picture) {
            picture = col.get();
            values << QStringLiteral("?");
        } else {
            // One pass over the template: a name holding "%1" stays as it is.
            values << QStringLiteral("(SELECT %1 FROM %2 WHERE INDEX_ = %3)")
                          .arg(QuoteIdent(col->m_name), tbl, QString::number(index));
        }
    }
    if (!picture) return false;
    // A record that is gone is not brought back as a new one holding only
    // the picture: every sub-select would give NULL, INDEX_ included.
    if (QueryInt(SqlQuery(QStringLiteral("SELECT EXISTS (SELECT 1 FROM %1 WHERE INDEX_ = ?);").arg(tbl),
                          {std::int64_t{index}})) == 0)
        return false;
    ApplyFastWrite();
    sqlite3_stmt* stmt = nullptr;
    const QString sql = QStringLiteral("INSERT OR REPLACE INTO %1 (%2) VALUES (%3);").arg(tbl, names.join(u','), values.join(u','));
    if (!PrepareOrFail(sql, stmt) || !stmt) return false;
    const QString v = picture->GetValue(0);
    // No path means no picture: an empty text is stored, not a NULL.
    bool ok = v.isEmpty() ? sqlite3_bind_text16(stmt, 1, u"", 0, SQLITE_STATIC) == SQLITE_OK : BindFileBlob(stmt, 1, v);
    if (ok) ok = CheckStep(stmt) == SQLITE_DONE;
    Finish(stmt);
    return ok;
}

// The number of rows is that of the first column's values. Either all of them are written or,
// after a failure, none.
bool SQLiteWrapper::InsertRecords(const QString& table) {
    Lock lk(*this);
    if (m_columns.empty()) return false;
    return InsertRows(table, m_columns.front()->GetCount(), nullptr, false, nullptr);
}

// Writes rows without holding them all in memory: fill(r) puts row r into value 0 of each column
// and returns false to stop. Rows written before a stop are committed; the result is their number,
// and ok is true only when all the rows were written.
int SQLiteWrapper::InsertRecordStream(const QString& table, int rows, const std::function<bool(int)>& fill, bool& ok) {
    Lock lk(*this);
    int written = 0;
    ok = !m_columns.empty() && InsertRows(table, rows, fill, true, &written);
    return written;
}

bool SQLiteWrapper::InsertRows(const QString& table, int rows, const std::function<bool(int)>& fill, bool keepDone,
                               int* written) {
    QStringList names, marks;
    for (auto& col : m_columns) {
        // An empty column gets one value, so that a fill has a value 0 to set; SetValue does not
        // add one.
        if (col->GetCount() == 0) col->AddValue(QString());
        names << QuoteIdent(col->m_name);
        marks << QStringLiteral("?");
    }
    ApplyFastWrite();
    sqlite3_stmt* stmt = nullptr;
    const QString sql =
        QStringLiteral("INSERT OR REPLACE INTO %1 (%2) VALUES (%3);").arg(QuoteIdent(table), names.join(u','), marks.join(u','));
    if (!PrepareOrFail(sql, stmt) || !stmt) return false;
    // One transaction, the statement prepared once.
    if (!BeginTransaction()) {
        Finish(stmt);
        return false;
    }
    enum Kind { Blob, Int, Text };
    // Worked out once, not for each row. The type need only contain the word, so a declaration
    // with additions still matches; whatever is neither BLOB nor INTEGER is written as text.
    std::vector<Kind> kinds;
    for (auto& col : m_columns)
        kinds.push_back(col->m_type.contains(QLatin1String("BLOB"))      ? Blob
                        : col->m_type.contains(QLatin1String("INTEGER")) ? Int
                                                                          : Text);
    bool ok = true;
    int done = 0;
    // SQLITE_STATIC makes SQLite keep just the pointer, so each text stays here until its row has
    // been stepped. The list has its full size from the start and its buffers are replaced only
    // after the statement was reset.
    std::vector<QByteArray> held(m_columns.size());  // the texts bound to the row being written
    for (int r = 0; r < rows && ok; ++r) {
        // A streamed row is filled into value 0 of each column just before it is written.
        if (fill && !fill(r)) {
            ok = false;
            break;
        }
        const int vi = fill ? 0 : r;
        for (size_t c = 0; c < m_columns.size() && ok; ++c) {
            const int slot = static_cast<int>(c) + 1;
            const QString v = m_columns[c]->GetValue(vi);
            switch (kinds[c]) {
            case Blob:
                // A picture value is the path of a file whose bytes are stored; an empty one
                // stores an empty text. A file that cannot be read ends the import at this row.
                ok = v.isEmpty() ? sqlite3_bind_text16(stmt, slot, u"", 0, SQLITE_STATIC) == SQLITE_OK
                                 : BindFileBlob(stmt, slot, v);
                break;
            case Int:
                ok = sqlite3_bind_int(stmt, slot, brelo::LeadingInt(v)) == SQLITE_OK;
                break;
            case Text: {
                // The card database stores UTF-8: the text goes in as such,
                // without a second conversion inside the library, and from
                // a buffer that lives until the row is written, without a
                // copy of its own.
                QByteArray& utf8 = held[c];
                utf8 = v.toUtf8();
                ok = sqlite3_bind_text(stmt, slot, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_STATIC) ==
                     SQLITE_OK;
                break;
            }
            }
        }
        if (!ok) break;
        // Stepped directly because CheckStep rolls back the whole transaction for several errors,
        // which would lose the rows already written. The generation is therefore raised here.
        if (keepDone) {
            // The rows before a failing one stay: the failed statement alone is undone.
            ++m_generation;
            const int rc = sqlite3_step(stmt);
            if (rc != SQLITE_DONE) {
                m_last_error = QString::fromUtf16(static_cast<const char16_t*>(sqlite3_errmsg16(m_db)));
                WriteTraceLog(QStringLiteral("SQLiteWrapper::InsertRows"), QStringLiteral("SQLITE ERROR = %s"), m_last_error);
                // The caller tells where the import stopped: one message.
                ok = false;
                break;
            }
        } else if (CheckStep(stmt) != SQLITE_DONE) {
            ok = false;
            break;
        }
        // A statement must be reset before new values can be bound to it. The old ones stay bound,
        // but each slot gets a new value in the next round.
        sqlite3_reset(stmt);
        ++done;
    }
    Finish(stmt);
    // Without keepDone the import is all or nothing. With it, the code goes on to commit what was
    // written before the failure.
    if (!ok && !keepDone) {
        RollBack();
        return false;
    }
    // A failure that ended the transaction itself (disk full, I/O) took the earlier rows with it.
    if (sqlite3_get_autocommit(m_db)) done = 0;
    else if (!CommitTransaction()) done = 0;
    // Example: of 100 rows the one with r = 40 fails in a stream; the 40 rows before it are
    // committed, 40 is reported and the result is false. If the commit fails, the number is 0.
    if (written) *written = done;
    return ok && (done == rows);
}

// ---------------------------------------------------------------- text conversions

char16_t* SQLiteWrapper::Utf8ToWide(char16_t* dest, const char* src, int capacity) {
    if (!dest || !src) return nullptr;
    const QString s = QString::fromUtf8(src);
    // The capacity counts UTF-16 units including the closing zero: "abc" needs 4. When the room is
    // too small the result is null and dest stays untouched; the text is not cut.
    if (s.size() + 1 > capacity) return nullptr;
    std::copy(s.utf16(), s.utf16() + s.size(), dest);
    dest[s.size()] = 0;
    return dest;
}

char* SQLiteWrapper::WideToUtf8(char* dest, const char16_t* src, int capacity) {
    if (!dest || !src) return nullptr;
    const QByteArray b = QString::fromUtf16(src).toUtf8();
    // Here the capacity counts bytes, and a character outside ASCII takes more than one: "é" needs
    // 3 with the closing zero.
    if (b.size() + 1 > capacity) return nullptr;
    std::copy(b.constData(), b.constData() + b.size(), dest);
    dest[b.size()] = 0;
    return dest;
}

// ---------------------------------------------------------------- message tables

bool SQLiteWrapper::LoadStringTable(const QString& table, int language) {
    Lock lk(*this);
    // The two tables differ in their column names and in the map they fill: MsgString has text
    // identifiers, any other table is read as one with numbers.
    const bool msg = table == QLatin1String("MsgString");
    const QString suffix = LanguageSuffix(language);
    if (suffix.isEmpty()) {
        // No such language column: the read cannot be made.
        Notify("M0123");
        FailCloseIfFree();
        return false;
    }
    const QString keyCol = msg ? QStringLiteral("msg_ID") : QStringLiteral("str_ID");
    const QString textCol = (msg ? QStringLiteral("msgstr_") : QStringLiteral("str_")) + suffix;
    sqlite3_stmt* stmt = nullptr;
    // Filling the maps may throw (out of memory): the statement must not
    // outlive the read, or the connection could never be closed again.
    struct FinalizeOnExit {
        // A reference, not a copy: it sees the null that CheckStep or EndRead leaves after
        // finalizing, so the statement is not finalized twice. The guard is declared after the
        // Lock and therefore runs while the connection is still held.
        sqlite3_stmt*& s;
        ~FinalizeOnExit() {
            if (s) sqlite3_finalize(s);
        }
    } guard{stmt};
    const QString sql = QStringLiteral("SELECT %1, %2 FROM %3;").arg(QuoteIdent(keyCol), QuoteIdent(textCol), QuoteIdent(table));
    if (!PrepareOrFail(sql, stmt) || !stmt) return false;
    int rc;
    // An identifier that is already in the map gets the new text, so a table can be loaded again
    // over an earlier load. Entries the table does not contain are left in the map.
    while ((rc = CheckStep(stmt)) == SQLITE_ROW) {
        const QString key = FromUtf8(sqlite3_column_text(stmt, 0));
        QString text = FromUtf8(sqlite3_column_text(stmt, 1));
        if (msg)
            g_BreloDB.m_msg_maps[static_cast<size_t>(language)].insert_or_assign(key.toStdString(), std::move(text));
        else
            g_BreloDB.m_res_maps[static_cast<size_t>(language)].insert_or_assign(brelo::LeadingInt(key), std::move(text));
    }
    return EndRead(stmt, rc);
}

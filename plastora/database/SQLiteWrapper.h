// The one way into SQLite for the card-design program: one object wraps one
// connection to one database file and keeps the results of the last read.
//
// Statements: table and column names are always written as quoted
// identifiers (QuoteIdent), values are always bound parameters (SqlQuery).
// One connection is shared by the user-interface thread and the print worker:
// every public operation holds the wrapper's (recursive) lock, and message
// boxes raised under it are shown once the outermost operation has let go.
#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// One bound value of a statement: an integer or a UTF-16 text.
using SqlParam = std::variant<std::int64_t, QString>;

// A statement text with the values for its placeholders, bound in order.
struct SqlQuery {
    QString sql;
    std::vector<SqlParam> params;

    SqlQuery() = default;
    SqlQuery(const QString& text) : sql(text) {}                // NOLINT: implicit on purpose
    SqlQuery(const char* text) : sql(QString::fromUtf8(text)) {}  // NOLINT
    SqlQuery(const QString& text, std::vector<SqlParam> values) : sql(text), params(std::move(values)) {}
    bool IsEmpty() const { return sql.isEmpty(); }
};

// Double-quoted SQL identifier with embedded double quotes doubled.
QString QuoteIdent(const QString& name);

// Column codes of declared types.
enum SqlTypeCode : int { kTypeOther = 0, kTypeInteger = 4, kTypeText = 10, kTypeBlob = 11 };

// One column: name, declared type and one text per result row.
class SQLiteColumn {
public:
    SQLiteColumn() = default;

    QString m_name;
    QString m_type;

    void SetName(const QString& name) { m_name = name; }
    void SetType(const QString& type) { m_type = type; }
    const QString& GetName() const { return m_name; }
    const QString& GetType() const { return m_type; }
    int GetTypeCode() const;
    void AddValue(const QString& v) { m_values.push_back(v); }
    void SetSingleValue(const QString& v);
    void SetValue(int i, const QString& v);
    QString GetValue(int i) const;
    QString GetValueFromEnd(int i) const;
    int GetCount() const { return static_cast<int>(m_values.size()); }
    void ClearValues() { m_values.clear(); }

private:
    std::vector<QString> m_values;
};

using SQLiteColumnList = std::vector<std::unique_ptr<SQLiteColumn>>;

class SQLiteWrapper {
public:
    SQLiteWrapper();
    ~SQLiteWrapper();
    SQLiteWrapper(const SQLiteWrapper&) = delete;
    SQLiteWrapper& operator=(const SQLiteWrapper&) = delete;

    // Life cycle.
    bool Open(const QString& path);
    bool ReOpen(const QString& path);
    bool CloseHandle();
    bool Close() { return CloseHandle(); }
    bool IsOpen() const;
    void Reset();

    // Statements that return no rows; placeholders bound in order.
    bool ExecuteSQL(const SqlQuery& query);
    // Steps once and applies the error policy (busy retry, roll-back,
    // messages, repair of the card database). Clears `stmt` where it
    // finalizes the statement.
    int CheckStep(sqlite3_stmt*& stmt);
    // Rolls back the open transaction; true when none is open.
    bool RollBack();

    // SQLite's text for the last statement that failed (a full disk, a
    // read-only file, ...); empty after ClearLastError when none failed.
    QString LastErrorText() const;
    void ClearLastError();

    // Transactions for writes that belong together.
    bool BeginTransaction();
    bool CommitTransaction();

    // Reading (column records, stored record-set query, counts).
    bool SelectAll(const QString& table, bool ordered);
    bool SelectRecord(const QString& table, int index);
    bool DataSelect(const SqlQuery& query, int first, int last);
    void SetBeforeQuery(const SqlQuery& query);
    SqlQuery GetBeforeQuery();
    bool IsBeforeQueryEmpty() const;
    QStringList GetIndexList();
    // The record keys (INDEX_) of the stored query in its order: built once
    // per query and kept until the database changes, so a window far into a
    // large record set is found by position without walking the rows before
    // it. Null when the query has no INDEX_ column or cannot be read.
    const std::vector<std::int64_t>* QueryKeys();
    // Position of a key in QueryKeys' order, -1 when it is not there (or
    // the keys cannot be read: then *keysRead is false); found without
    // walking the list.
    int PositionOfKey(std::int64_t key, bool* keysRead = nullptr);
    int GetRecordCount(const QString& table);
    // True when the table has at least one record (found without counting).
    bool HasRecords(const QString& table);
    // The result of a query that returns one number (a count): read once
    // and kept until the database changes, so a count shown with every
    // window is counted once per change.
    int CachedCount(const SqlQuery& query);
    int GetQueryCount(const QString& table);
    int GetMaxIndex(const QString& table);
    QString GetCellText(const QString& table, const QString& column, int index);
    int QueryInt(const SqlQuery& query);
    // Steps the rows of a query and hands each row's columns as numbers
    // (NULL as 0) to `row` until it returns false or the rows end. False
    // when the query cannot be prepared or bound. The statement is kept for
    // the next call with the same text on the same connection.
    bool QueryIntRows(const SqlQuery& query, const std::function<bool(const std::vector<std::int64_t>&)>& row);
    QString QueryText(const SqlQuery& query);
    bool LoadColumns(const QString& table);
    bool GetColumnDefs(const QString& table, QStringList& out);
    bool GetTableCount();
    bool IsTableExist(const QString& name);
    int CountTables();
    QString GetTableNames();
    bool GetFirstUserTable(QString& name);
    bool ClearColumns();
    bool ClearColumnValues();
    // Column records, for reading and filling in place (not kept across a read).
    SQLiteColumnList& GetColumns() { return m_columns; }
    SQLiteColumn* GetColumn(int i);
    // The column record of that name, or null.
    SQLiteColumn* FindColumn(const QString& name);
    // Appends an empty column record (the callers of InsertRecords fill it).
    SQLiteColumn* AddColumnRecord(const QString& name, const QString& type);
    const SQLiteColumnList& GetTableColumns() const { return m_table_columns; }
    // The picture bytes of one cell (false when the record is missing or the
    // cell is empty); used for grid picture cells.
    bool LoadBlobBytes(const QString& dbPath, const QString& table, const QString& column, int index,
                       QByteArray& bytes);
    bool SaveBlobToFile(const QString& filePath, const QString& dbPath, const QString& table,
                        const QString& column, int index);

    // Writing.
    bool CreateTable(const QString& table, const QString& definitions);
    // `definition` is built by the caller from quoted identifiers and fixed texts.
    bool AddColumn(const QString& table, const QString& definition);
    // A column of that name (quoted here) and declared type (plain type words only).
    bool AddColumn(const QString& table, const QString& name, const QString& type);
    bool RenameTable(const QString& oldName, const QString& newName);
    bool DropColumns(const QString& table, const QString& droppedName);
    // `condition` is what follows WHERE, with its placeholder values.
    bool DeleteWhere(const QString& table, const SqlQuery& condition);
    bool DeleteRecord(const QString& table, int index);
    // `assignments` is what follows SET (it may end with the caller's WHERE part).
    bool UpdateWhere(const QString& table, const SqlQuery& assignments);
    bool UpdateCell(const QString& table, const QString& column, int typeCode, int index, const QString& value);
    // Sets PRTMARK of the records with these keys to "*" (mark) or the empty
    // text, one statement per batch, all in one transaction.
    bool MarkKeys(const QString& table, const std::vector<std::vector<std::int64_t>>& batches, bool mark);
    // Deletes the records with these keys, one statement per batch, all in
    // one transaction: on a failure none is deleted.
    bool DeleteKeys(const QString& table, const std::vector<std::vector<std::int64_t>>& batches);
    bool ReplaceRecord(const QString& table, const QString& pictureColumn, int index);
    bool InsertRecords(const QString& table);
    // Writes `rows` records, each filled into value 0 of the column records
    // by `fill` (row index) just before it is written, with one prepared
    // statement in one transaction. The records before a failing one (a
    // false fill or a failed step) are kept. Returns the records written.
    int InsertRecordStream(const QString& table, int rows, const std::function<bool(int)>& fill, bool& ok);

    // Message tables.
    bool LoadStringTable(const QString& table, int language);

    // Zero-terminated text conversions into a caller's buffer (capacity in
    // units of the target); null when an argument is null or the text with
    // its terminator does not fit.
    static char16_t* Utf8ToWide(char16_t* dest, const char* src, int capacity);
    static char* WideToUtf8(char* dest, const char16_t* src, int capacity);

    // The connection handle, for tests and benchmarks that need SQLite itself.
    sqlite3* Handle() const { return m_db; }
    // Marks this wrapper as the card database's (the corrupt-file repair
    // applies to it only).
    void SetCardDatabase(bool card) { m_is_card_db = card; }

    // The wrapper's lock: held by each operation; callers that need several
    // operations to run together (the print worker) may hold it too.
    class Lock {
    public:
        explicit Lock(SQLiteWrapper& w);
        ~Lock();
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;

    private:
        SQLiteWrapper& w_;
    };

private:
    friend class Lock;
    enum class RowKind { Select, TableInfo, Index };

    bool StepToCell(const QString& table, const QString& column, int index, sqlite3_stmt*& stmt);
    bool PrepareOrFail(const QString& sql, sqlite3_stmt*& stmt);
    bool BindParams(sqlite3_stmt* stmt, const std::vector<SqlParam>& params);
    void Finish(sqlite3_stmt*& stmt);
    // Ends a row loop that stopped with `rc`: true when every row was read,
    // otherwise the read failure is reported and the connection closed.
    bool EndRead(sqlite3_stmt*& stmt, int rc);
    bool CallbackRead(const SqlQuery& query, RowKind kind);
    void StoreRow(sqlite3_stmt* stmt, RowKind kind);
    void ApplyFastWrite();
    bool InsertRows(const QString& table, int rows, const std::function<bool(int)>& fill, bool keepDone, int* written);
    bool BindFileBlob(sqlite3_stmt* stmt, int slot, const QString& path);
    // `head` followed by "(?,?,...)" with each batch's keys bound after the
    // head's own values; one statement per batch, all in one transaction.
    bool ExecuteKeyBatches(const SqlQuery& head, const std::vector<std::vector<std::int64_t>>& batches);
    void MakeColumnsFromDefs();
    void FailCloseIfFree();
    SqlQuery DefaultQuery() const;
    // A query over the card table that names no order, with the order it
    // gives spelled out (the key's): an index the planner may choose (one a
    // user made) does not change the order of the records.
    QString InKeyOrder(const QString& stripped) const;
    void Notify(const char* msgId, bool info = false);
    // The failures the layer reports itself, each with a message of its own.
    enum class Failure { Prepare, Step, Read, Close, RollBack };
    void NotifyFailure(Failure kind);
    void Unlocked();

    struct KeyList {
        bool valid = false;
        SqlQuery query;
        QString path;
        std::uint64_t generation = 0;
        qint64 fileTime = 0;
        qint64 fileSize = 0;
        std::vector<std::int64_t> keys;
        bool ascending = true;  // keys in rising order: positions by binary search
        std::unordered_map<std::int64_t, int> positions;  // otherwise, built on first use
    };
    // Counts kept for the database as it was at one moment.
    struct CountList {
        QString path;
        std::uint64_t generation = 0;
        qint64 fileTime = 0;
        qint64 fileSize = 0;
        std::vector<std::pair<SqlQuery, int>> counts;
    };
    bool KeysCurrent(const SqlQuery& query) const;
    // After a write that changed only `column` of existing rows: the key
    // list stays valid when its query does not name that column.
    void KeepKeysAfterColumnWrite(const QString& column, std::uint64_t generationBefore, bool keysWereCurrent);
    bool CountsCurrent() const;
    // The same for the kept counts (those whose query does not name it).
    void KeepCountsAfterColumnWrite(const QString& column, std::uint64_t generationBefore, bool countsWereCurrent);
    bool ReadWindowByKeys(const SqlQuery& query, int offset, int count);

    // A closed connection kept for the next Open of the same file (the same
    // path, and the same file on disk): reading again after a close costs
    // no new connection and no new read of the schema. Only a connection
    // with a fresh one's settings, no transaction and no statement is kept.
    struct Parked {
        sqlite3* db = nullptr;
        QString path;
        std::uint64_t device = 0, inode = 0;
    };
    void DropParked();
    Parked m_parked;
    // The statement of the last QueryIntRows, reset and kept with its
    // connection (parked with it too), so the same search prepared once
    // runs again without a new parse. Finalized before its connection is
    // closed or when another text is asked for.
    struct Kept {
        sqlite3_stmt* stmt = nullptr;
        sqlite3* db = nullptr;
        QString sql;
    };
    void DropKept();
    // No statement on the connection but the kept one, idle.
    bool OnlyKeptStatement(sqlite3* db) const;
    Kept m_kept;
    bool m_tuned = false;  // settings of the open connection differ from a fresh one's

    sqlite3* m_db = nullptr;
    QString m_path;                   // the file the connection is open on
    QString m_last_error;
    std::uint64_t m_generation = 0;   // counts the statements that may have written
    KeyList m_keys;
    CountList m_counts;
    std::atomic<bool> m_open{false};  // read without the lock by IsOpen
    SQLiteColumnList m_columns;
    std::vector<SQLiteColumn*> m_row_targets;  // the read in progress: column record of each result column
    QStringList m_index_list;
    SqlQuery m_before_query;
    SQLiteColumnList m_table_columns;
    QString m_table_columns_of;  // the table and database state DataSelect read them for
    bool m_is_card_db = false;

    std::thread::id m_owner_thread;  // the thread the repair may run on
    std::recursive_mutex m_mutex;
    int m_depth = 0;                // nesting of held locks on the owning thread
    struct PendingMessage {
        QString id;
        bool info = false;
        QString file;  // the database file the message names
    };
    std::vector<PendingMessage> m_pending;  // messages to show after unlock
    bool m_repair_pending = false;
};

// Conversion of a project's older Access card database into its SQLite card
// database, through the shared Access table reader.
#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

#include "core/TraceLog.h"
#include "database/CBreloDB.h"
#include "database/DbMessages.h"
#include "dobrin/AccessReader.h"
#include "platform/FormatQt.h"

namespace {

using brelo::dobrin::AccessKind;
using brelo::dobrin::AccessReader;

// Picks the SQLite type for a copied column. The insert loop relies on it: whole numbers and bytes
// are bound as such, and the rest goes in as text, so a "007" in a TEXT column keeps its zeros.
const char* DeclaredType(AccessKind kind) {
    switch (kind) {
    case AccessKind::Integer: return "INTEGER";
    case AccessKind::LongBinary: return "BLOB";
    default: return "TEXT";  // text, memo, and the text form of the other kinds
    }
}

// The Access card table: the one named like the project's card table, or
// else the file's only user table.
QString FindCardTable(const AccessReader& reader, const QString& tableName) {
    // With two or more user tables and no name match the result is empty, and the caller refuses
    // the file instead of guessing. A match is returned in the file's own spelling, since that is
    // what OpenTable is given.
    const std::vector<std::string> tables = reader.UserTables();
    for (const std::string& t : tables)
        if (QString::fromStdString(t).compare(tableName, Qt::CaseInsensitive) == 0) return QString::fromStdString(t);
    return tables.size() == 1 ? QString::fromStdString(tables.front()) : QString();
}

// Owns the connection. sqlite3_open_v2 can hand back a handle even when it fails, so the
// destructor closes whatever is there; a null handle means SQLite could not allocate one, hence
// the fixed text in Error.
struct Sqlite {
    sqlite3* db = nullptr;
    ~Sqlite() {
        if (db) sqlite3_close(db);
    }
    bool Exec(const QString& sql) { return sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK; }
    QString Error() const { return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory"); }
};

// Owns a prepared statement, which must be finalized before its connection closes: sqlite3_close
// refuses while one is left.
struct Statement {
    sqlite3_stmt* st = nullptr;
    ~Statement() {
        if (st) sqlite3_finalize(st);
    }
};

}  // namespace

// Returns 1 when the new database is in place and 0 otherwise, with the reason in `error` if the
// caller passed one. Rows are copied in one transaction into a scratch file, which takes the final
// name only after the commit.
int CBreloDB::MDBConvertToSQLite_For32(const QString& mdbPath, const QString& dbPath, const ConversionProgress& progress,
                                        QString* error) {
    auto fail = [error](const QString& why) {
        if (error) *error = why;
        // The reason goes through "%s" so that a percent sign in it is not read as a format.
        WriteTraceLog(QStringLiteral("CBreloDB::MDBConvertToSQLite_For32"), QStringLiteral("%s"), why);
        return 0;
    };
    if (dbPath.isEmpty() || QFileInfo::exists(dbPath)) return fail(QStringLiteral("The card database already exists."));
    const QString tableName = m_tbl_name;
    if (tableName.isEmpty()) return fail(QStringLiteral("The project has no card table name."));

    AccessReader reader;
    if (!reader.Open(QFile::encodeName(mdbPath).toStdString()))
        return fail(QStringLiteral("The Access database cannot be read."));
    const QString source = FindCardTable(reader, tableName);
    if (source.isEmpty() || !reader.OpenTable(source.toStdString()))
        return fail(QStringLiteral("The Access database holds no card table."));

    // The fixed columns first, then the others in the Access order.
    const auto& cols = reader.Columns();
    const int keyCol = reader.FindColumn(u"INDEX_");
    const int markCol = reader.FindColumn(u"PRTMARK");
    const int infoCol = reader.FindColumn(u"PRTINFO");
    // Maps each insert parameter to its Access column. With Access columns Name, INDEX_, PRTMARK,
    // Photo and no PRTINFO, the list is 1, 2, a negative value, 0, 3, and five marks are made.
    std::vector<int> order{keyCol, markCol, infoCol};
    QString definition = QStringLiteral("INDEX_ INTEGER PRIMARY KEY, PRTMARK TEXT, PRTINFO TEXT");
    QString names = QStringLiteral("INDEX_, PRTMARK, PRTINFO");
    for (int i = 0; i < static_cast<int>(cols.size()); ++i) {
        // The fixed columns are already defined above; naming one twice would make CREATE TABLE
        // fail.
        if (i == keyCol || i == markCol || i == infoCol) continue;
        const QString name = QuoteIdent(QString::fromStdString(cols[static_cast<size_t>(i)].name));
        definition += QStringLiteral(", %1 %2").arg(name, QLatin1String(DeclaredType(cols[static_cast<size_t>(i)].kind)));
        names += QStringLiteral(", ") + name;
        order.push_back(i);
    }
    QString marks = QStringLiteral("?");
    for (size_t i = 1; i < order.size(); ++i) marks += QStringLiteral(", ?");

    // Built beside the card database and moved into place when complete.
    const QString scratch = dbPath + QStringLiteral(".converting");
    // A scratch file left by an interrupted run would already hold the table and make CREATE TABLE
    // fail.
    QFile::remove(scratch);
    const QByteArray scratchName = QFile::encodeName(scratch);
    int ok = 0;
    QString why;
    QString readError;  // told in a box of its own: what failed and what had been read
    {
        Sqlite out;
        // Declared after the connection so that it is destroyed first. Both are gone at the end of
        // this block, before the file is renamed.
        Statement insert;
        if (sqlite3_open_v2(scratchName.constData(), &out.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
                SQLITE_OK ||
            !out.Exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(QuoteIdent(tableName), definition)) ||
            !out.Exec(QStringLiteral("BEGIN")) ||
            sqlite3_prepare_v2(out.db,
                               QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(QuoteIdent(tableName), names, marks)
                                   .toUtf8()
                                   .constData(),
                               -1, &insert.st, nullptr) != SQLITE_OK) {
            why = QStringLiteral("The card database cannot be written: %1").arg(out.Error());
        } else {
            const int total = static_cast<int>(reader.RowCount());
            if (progress.setRange) progress.setRange(total);
            int done = 0;
            bool abandoned = false;
            while (why.isEmpty() && reader.Next()) {
                // SQLite accepts new bindings only after the statement has been reset from its
                // last step.
                sqlite3_reset(insert.st);
                sqlite3_clear_bindings(insert.st);
                for (size_t p = 0; p < order.size(); ++p) {
                    const int c = order[p];
                    const int at = static_cast<int>(p) + 1;
                    // A column the Access table lacks is stored as NULL. For INDEX_, the integer
                    // primary key, SQLite then assigns a number itself.
                    if (c < 0 || reader.IsNull(c)) {
                        sqlite3_bind_null(insert.st, at);
                    } else if (cols[static_cast<size_t>(c)].kind == AccessKind::LongBinary) {
                        const std::vector<std::uint8_t> bytes = reader.Bytes(c);
                        // SQLITE_TRANSIENT makes SQLite take its own copy, because the buffer is
                        // gone before the statement is stepped.
                        sqlite3_bind_blob(insert.st, at, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
                    } else {
                        const std::string text = reader.Text(c);
                        bool isNumber = false;
                        const qlonglong number = QString::fromStdString(text).toLongLong(&isNumber);
                        // Text that is no whole number, or is beyond 64 bits, is bound as text
                        // even in an Integer column. SQLite keeps it in an ordinary column but
                        // refuses it for INDEX_, which ends the conversion below.
                        if (cols[static_cast<size_t>(c)].kind == AccessKind::Integer && isNumber)
                            sqlite3_bind_int64(insert.st, at, number);
                        else
                            sqlite3_bind_text(insert.st, at, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
                    }
                }
                // A cell that could not be read whole is no record to keep.
                if (!reader.Error().empty()) break;
                // A repeated INDEX_ value also ends here. `done` counts the rows written, so a
                // failure after 41 rows names record 42.
                if (sqlite3_step(insert.st) != SQLITE_DONE) {
                    why = QStringLiteral("Record %1 cannot be written: %2").arg(done + 1).arg(out.Error());
                    break;
                }
                ++done;
                if (progress.setPosition) progress.setPosition(done);
                if (progress.setStatus)
                    progress.setStatus(QString::asprintf("%d / %d", done, std::max(done, total)));
                if (progress.pump && !progress.pump()) {
                    abandoned = true;
                    break;
                }
            }
            // The walk ends at a read error as at the end of the table: a
            // table read in part is no conversion.
            if (why.isEmpty() && !reader.Error().empty()) {
                why = QStringLiteral("The Access database could not be read whole.");
                readError = brelo::QFormat(MsgText("M0200"), QDir::toNativeSeparators(mdbPath),
                                           QString::fromStdString(reader.Error()), done, total);
            }
            // Only a successful COMMIT sets `ok`. On the other paths the transaction stays open
            // and is rolled back when the connection closes.
            if (abandoned) why = QStringLiteral("The conversion was cancelled.");
            else if (why.isEmpty() && !out.Exec(QStringLiteral("COMMIT")))
                why = QStringLiteral("The card database cannot be written: %1").arg(out.Error());
            else if (why.isEmpty()) ok = 1;
        }
    }
    // The scratch file lies in the same folder, so the rename puts the finished database in place
    // in one step.
    if (ok && std::rename(scratchName.constData(), QFile::encodeName(dbPath).constData()) != 0) {
        ok = 0;
        why = QStringLiteral("The card database cannot be moved into place.");
    }
    if (!ok) {
        QFile::remove(scratch);
        if (!readError.isEmpty()) ShowDbText(readError);
        return fail(why);
    }
    return 1;
}

/*
 * Fixtures the database tests share, built around the global g_BreloDB. Project points that object
 * at a temporary folder and has the sqlite3 tool create the card table, so the code under test
 * does not produce its own input. MessageLog replaces the message box handler while it lives.
 */
#include "DbTestSupport.h"

#include <QProcess>

#include "database/CBreloDB.h"

namespace dbtest {

MessageLog::MessageLog(int answer) {
    // The handler holds this object's address, so the log must stay in place until its destructor
    // restores the previous handler; nested logs must end in reverse order.
    old_ = brelo::SetMessageBoxHandler([this, answer](const brelo::MessageBoxRequest& r) {
        texts_.push_back(QString::fromStdU16String(r.text).toStdString());
        captions_.push_back(QString::fromStdU16String(r.caption).toStdString());
        return answer;
    });
}

MessageLog::~MessageLog() { brelo::SetMessageBoxHandler(old_); }

std::string MessageLog::Joined() const {
    std::string s;
    for (const auto& t : texts_) s += (s.empty() ? "" : ",") + t;
    return s;
}

void MessageLog::Clear() {
    texts_.clear();
    captions_.clear();
}

void InstallIdTexts() {
    for (const char* id : {"M0027", "M0033", "M0115", "M0119", "M0120", "M0121", "M0122", "M0123", "M0124", "D0471",
                           "D0472", "D0473", "D0474", "D0475", "D0476", "D0477"})
        g_BreloDB.m_msg_maps[0][id] = QString::fromLatin1(id);
    // Lookups use the current language's map, and only map 0 was filled.
    g_BreloDB.m_language = 0;
}

bool RunPython(const std::string& script) {
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromStdString(script)});
    if (!p.waitForFinished(60000)) return false;
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

std::string Sqlite3(const std::string& db, const std::string& sql) {
    QProcess p;
    p.start(QStringLiteral("sqlite3"), {QString::fromStdString(db), QString::fromStdString(sql)});
    // Also returned when the tool could not be started.
    if (!p.waitForFinished(60000)) return "<timeout>";
    return p.readAllStandardOutput().trimmed().toStdString();
}

std::string IntegrityCheck(const std::string& db) { return Sqlite3(db, "PRAGMA integrity_check;"); }

Project::Project(int rows, const char* name) {
    g_BreloDB.ResetProject();
    g_BreloDB.m_project_dir = QString::fromStdString(Folder());
    g_BreloDB.m_project_name = QString::fromLatin1(name);
    // Sets m_db_path, which DbPath() reads below.
    g_BreloDB.MakeProjectPaths();
    const std::string table = std::string(name) + "_tbl";
    // The recursion always yields 1, so with rows = 0 the final "0 > 0" keeps the table empty;
    // rows = 3 gives name1 to name3.
    Sqlite3(DbPath(), "CREATE TABLE \"" + table +
                          "\" (INDEX_ INTEGER PRIMARY KEY, PRTMARK TEXT, PRTINFO TEXT, Name TEXT, Photo BLOB);"
                          "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<" +
                          std::to_string(rows) + ") INSERT INTO \"" + table +
                          "\" (INDEX_, PRTMARK, Name) SELECT i, '0', 'name'||i FROM n WHERE " +
                          std::to_string(rows) + " > 0;");
}

Project::~Project() {
    // Runs before dir_ is destroyed, so the database closes first.
    g_BreloDB.CloseDB();
    g_BreloDB.ResetProject();
}

std::string Project::DbPath() const { return g_BreloDB.m_db_path.utf8(); }

}  // namespace dbtest

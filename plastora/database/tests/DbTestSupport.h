// Test support for the card database: message capture, fixture databases
// written by independent tools (python3's sqlite3 module, the sqlite3 CLI).
#pragma once
#include <QString>
#include <QStringList>
#include <string>
#include <vector>

#include "platform/MessageBox.h"
#include "testing/TempDir.h"

namespace dbtest {

// Records every message box (its text) and answers `answer`.
class MessageLog {
public:
    explicit MessageLog(int answer = brelo::IDOK);
    ~MessageLog();
    // Texts of the boxes shown so far; each message id's text is the id itself.
    const std::vector<std::string>& texts() const { return texts_; }
    const std::vector<std::string>& captions() const { return captions_; }
    std::string Joined() const;
    void Clear();

private:
    std::vector<std::string> texts_;
    std::vector<std::string> captions_;
    brelo::MessageBoxHandler old_;
};

// Makes LookupMsgText(id) give the id itself for the ids of the database layer.
void InstallIdTexts();

// Runs python3 with `script`; true when it exited with 0.
bool RunPython(const std::string& script);
// Runs the sqlite3 command-line tool on `db` with `sql`; its standard output.
std::string Sqlite3(const std::string& db, const std::string& sql);
// "ok" when the sqlite3 CLI finds the file sound.
std::string IntegrityCheck(const std::string& db);

// A project folder with the card table `Staff_tbl` in Staff.db; g_BreloDB is
// pointed at it (folder, name, paths) and reset again on destruction.
class Project {
public:
    // rows: card records written by the sqlite3 CLI (Name = 'name<i>').
    explicit Project(int rows = 0, const char* name = "Staff");
    ~Project();
    const brelo::testing::TempDir& dir() const { return dir_; }
    std::string Folder() const { return dir_.path() + "/"; }
    std::string DbPath() const;

private:
    brelo::testing::TempDir dir_;
};

}  // namespace dbtest

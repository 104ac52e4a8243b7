// The one writer of imported records (workbooks, text files, other
// databases): the plan and the card table's column list are read once per
// import, every row goes through one prepared insert in one transaction, and
// the progress bar moves at most once per percent. The records before a
// failing row are kept.
#pragma once
#include <QString>
#include <functional>
#include <vector>

// Type codes of a plan entry.
constexpr int kImportText = 10;
constexpr int kImportPicture = 11;
constexpr int kImportLongText = 12;

// One card-table column to fill: its whole name and every source column
// whose texts, joined with single blanks, form the value (-1: no column).
struct ImportBindItem {
    int type = 0;
    QString name;
    std::vector<int> sources;
};
using ImportPlan = std::vector<ImportBindItem>;

// Set after a successful import so the database page reloads the card table.
extern int FieldsChangedFlag;

class ImportWriter {
public:
    // Source text of import row k (0-based among the rows written) in a
    // source column.
    using TextSource = std::function<QString(int row, int column)>;
    // The picture file to store for a value of import row k taken from a
    // source column (the entry's first; empty: none).
    using PictureSource = std::function<QString(int row, int column, const QString& value)>;
    using Progress = std::function<void(int percent)>;

    struct Outcome {
        bool ok = false;
        int written = 0;  // records added (kept also when a later row failed)
    };

    // Opens the card database, reads its columns and the first new key
    // (`firstWhenEmpty` in an empty table, else the largest key + 1).
    bool Begin(int firstWhenEmpty = 1);
    int FirstIndex() const { return m_first; }
    // Writes `rows` records and closes the database afterwards.
    Outcome Write(const ImportPlan& plan, int rows, const TextSource& text, const PictureSource& picture,
                  const Progress& progress);

private:
    int m_first = 1;
    bool m_begun = false;
};

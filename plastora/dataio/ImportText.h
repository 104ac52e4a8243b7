// The "Import Text" dialog: a comma-separated file in the preview (the
// first record the titles), bound and imported like the other
// import dialogs.
#pragma once
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <vector>

#include "dataio/ImportDialogBase.h"

// The records of a text file, each split at "," into the header record's
// number of fields (trimmed). A field in double quotes may hold commas, line
// breaks and doubled quotes (each one quote); its text inside the quotes is
// kept as it stands. The header count is the number of fields of the first
// record before its first empty one; its line break counts as text.
// The file is opened for reading only. With `utf8` the bytes are read as
// UTF-8 (a byte-order mark dropped); bytes that are not valid UTF-8, or
// every file without `utf8`, go through the system code page.
// The table is held compactly: every cell's text lies in one UTF-8 text,
// found by its start and length (two numbers a cell, no record per cell).
// NUL characters are no text and are left out (nulLines says where).
// A file of 4 GB or more is not read.
struct TextTable {
    int headerCount = 0;
    int lineCount = 0;  // records; record 0: the titles
    QByteArray text;
    std::vector<std::uint32_t> spans;  // per line, headerCount (start, length) pairs into text
    // The records (0: the titles) from which NUL characters were left out.
    std::vector<int> nulLines;

    int LineCount() const { return lineCount; }
    // The cell's UTF-8 bytes (empty outside the table).
    QByteArrayView Bytes(int line, int field) const;
    QString Cell(int line, int field) const;
    // The cell as a grid shows it (brelo::ShownText), made from the first
    // bytes of a long text only.
    QString ShownCell(int line, int field) const;
    QStringList Line(int line) const;
};
bool ReadTextTable(const QString& path, bool utf8, TextTable& table);

class CImportTextDlg : public CImportDlgBase {
public:
    explicit CImportTextDlg(QWidget* parent = nullptr);
    void SetFilePath(const QString& path) { m_path = path; }

    // Reads the file into the preview; false when it cannot be opened.
    bool LoadText();
    // What the window does when it starts (after the file was read).
    void InitGrids();

    // Reads the file as UTF-8 (the default) or through the system code page.
    bool m_utf8 = true;

    // The rows of the preview (0: the titles) named in a message: runs of
    // rows as "4-6", the first dozen runs and then how many rows in all.
    static QString RowList(const std::vector<int>& rows);
    // The message that NUL characters were left out of these rows, or an
    // empty text when there were none.
    QString NulMessage() const;

    // A data row's value straight from the file's table (the preview shows
    // the same table and its cells are never edited).
    QString SourceText(int previewRow, int column) const override;

protected:
    bool OnInitDialog() override;
    std::shared_ptr<const TextTable> m_table;
    // The chosen rows that hold a value: an empty line uses no record
    // number.
    int ImportFromSource() override;
};

// The backstage's "Import data from TXT, CSV": the project check ("M0059"),
// the file chosen in a file dialog, then the dialog. IDOK after an import.
int RunImportText(QWidget* parent = nullptr);

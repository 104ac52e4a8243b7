// Saved column bindings of the three imports: one list per import kind in
// memory, their binding files in the project folder, and the transfers
// between a list and a binding grid (column 3 the bound title, column 5 the
// title drop-down).
#pragma once
#include <QString>
#include <QStringList>
#include <array>

class SpreadList;

class ImportBindingData {
public:
    explicit ImportBindingData(QString extension = {}) : m_ext(std::move(extension)) {}
    QStringList m_items;
    const QString& Extension() const { return m_ext; }
    // The file folder + "/" + name + extension. Written beside the target
    // and renamed over it; false when it cannot be written.
    bool WriteBNDFile(const QString& folder, const QString& name) const;
    // False (and an empty list) when the file cannot be read.
    bool ReadBNDFile(const QString& folder, const QString& name);
    QString FilePath(const QString& folder, const QString& name) const;

private:
    QString m_ext;
};

class BindingMemCopyMgr {
public:
    static BindingMemCopyMgr& GetInstance();
    // Null for an index outside 0 (Excel), 1 (database), 2 (text).
    ImportBindingData* GetBindingData(int index);
    void DataBindingExport(SpreadList& grid, int index);
    bool WriteBNDFile(const QString& folder, const QString& name, SpreadList* grid, int index);
    bool ReadBNDFile(const QString& folder, const QString& name, SpreadList* grid, int index);
    void DataBindingImport(SpreadList& grid, int index);

private:
    BindingMemCopyMgr();
    std::array<ImportBindingData, 3> m_lists;
};

// The recent-file list: 32 entries in the profile section "Recent File
// List" (File1 .. File32, most recent first), names shown with at most 30
// characters.
#pragma once
#include <QString>
#include <QStringList>

class CRecentFileList {
public:
    static constexpr int kSize = 32;
    static constexpr int kDisplayLength = 30;

    void ReadList();
    void WriteList() const;
    void Save() const { WriteList(); }
    void Add(const QString& path);
    void Remove(int index);
    int GetSize() const { return static_cast<int>(entries_.size()); }
    QString operator[](int index) const { return entries_.value(index); }
    const QStringList& Entries() const { return entries_; }
    // The name as shown: the path cut to 30 characters with the file name kept.
    QString GetDisplayName(int index) const;
    // The first entry holding ".cbp" (a substring test), or empty.
    QString FindLastProject() const;

private:
    QStringList entries_;
};

CRecentFileList& RecentFiles();

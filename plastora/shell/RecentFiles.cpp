// The recent-file list kept in the user's profile: read, written back,
// a path moved to the front, entries shortened for display, and the last
// project found for the start-up.
#include "shell/RecentFiles.h"

#include <QFileInfo>

#include "platform/Registry.h"

namespace {
const char16_t* kSection = u"HKEY_CURRENT_USER\\Software\\Vantro\\BreloPlastora\\Brelo ID\\Recent File List";
}

CRecentFileList& RecentFiles() {
    static CRecentFileList list;
    return list;
}

void CRecentFileList::ReadList() {
    entries_.clear();
    for (int i = 1; i <= kSize; ++i) {
        std::u16string v;
        if (!brelo::reg::GetString(kSection, u"File" + QString::number(i).toStdU16String(), v) || v.empty()) continue;
        entries_ << QString::fromStdU16String(v);
    }
}

void CRecentFileList::WriteList() const {
    for (int i = 1; i <= kSize; ++i) {
        const std::u16string name = u"File" + QString::number(i).toStdU16String();
        if (i <= entries_.size())
            brelo::reg::SetString(kSection, name, entries_[i - 1].toStdU16String());
        else
            brelo::reg::DeleteValue(kSection, name);
    }
}

void CRecentFileList::Add(const QString& path) {
    if (path.isEmpty()) return;
    entries_.removeAll(path);
    entries_.prepend(path);
    while (entries_.size() > kSize) entries_.removeLast();
}

void CRecentFileList::Remove(int index) {
    if (index >= 0 && index < entries_.size()) entries_.removeAt(index);
}

// A long path keeps its first folder and as many of the folders nearest the
// file as fit ("/home/.../Brelo/Demo/Demo.cbp"): projects of one name in
// different folders differ in the folders just above them.
QString CRecentFileList::GetDisplayName(int index) const {
    const QString path = entries_.value(index);
    if (path.size() <= kDisplayLength) return path;
    const QStringList parts = path.split(u'/');
    const QString name = parts.last();
    if (name.size() + 4 >= kDisplayLength) return name.left(kDisplayLength);
    const QString gap = QStringLiteral(".../");
    // The first folder with its slashes ("/home/"); none when even the file
    // and one folder above it would not fit beside it.
    QString head = parts.size() > 2 ? parts[0] + u'/' + parts[1] + u'/' : QString();
    if (head.size() + gap.size() + name.size() > kDisplayLength) head.clear();
    QString tail = name;
    for (qsizetype i = parts.size() - 2; i >= 2; --i) {
        const QString longer = parts[i] + u'/' + tail;
        if (head.size() + gap.size() + longer.size() > kDisplayLength) break;
        tail = longer;
    }
    return head + gap + tail;
}

QString CRecentFileList::FindLastProject() const {
    for (const QString& e : entries_)
        if (e.contains(QLatin1String(".cbp"))) return e;
    return {};
}

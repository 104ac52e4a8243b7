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

QString CRecentFileList::GetDisplayName(int index) const {
    const QString path = entries_.value(index);
    if (path.size() <= kDisplayLength) return path;
    const QString name = QFileInfo(path).fileName();
    if (name.size() + 4 >= kDisplayLength) return name.left(kDisplayLength);
    const int keep = kDisplayLength - name.size() - 4;
    return path.left(keep) + QStringLiteral(".../") + name;
}

QString CRecentFileList::FindLastProject() const {
    for (const QString& e : entries_)
        if (e.contains(QLatin1String(".cbp"))) return e;
    return {};
}

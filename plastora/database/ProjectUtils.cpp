// Helpers over the open project: its picture scratch folder, the index
// column of a card row, the resizing of a picture for the card and the
// removal of the scratch files.
#include "database/ProjectUtils.h"

#include <QFileInfo>

#include "core/Utils.h"
#include "database/CBreloDB.h"
#include "database/SQLiteWrapper.h"
#include "platform/Paths.h"
#include "platform/Text.h"

QString GetImageTmpFolder() {
    QString project = g_BreloDB.m_project_dir.str();
    if (project.isEmpty()) return QString();
    if (!project.endsWith(u'/')) project += u'/';
    return project + QStringLiteral("ImageTmp/");
}

QString FileDialogStartFolder() {
    QString folder = g_BreloDB.m_project_dir.str();
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) folder = QString::fromStdString(brelo::DocumentsFolder());
    if (!folder.isEmpty() && !folder.endsWith(u'/')) folder += u'/';
    return folder;
}

QString FileDialogStartPath(const QString& nameOrPath) {
    if (!nameOrPath.isEmpty() && QFileInfo(nameOrPath).isAbsolute()) return nameOrPath;
    return FileDialogStartFolder() + nameOrPath;
}

int GetIndexColumnValue(int row) {
    if (!g_BreloDB.m_card_db || row < 0) return 0;
    for (const auto& column : g_BreloDB.m_card_db->GetColumns()) {
        if (!column || column->GetName().compare(QStringLiteral("INDEX_"), Qt::CaseInsensitive) != 0) continue;
        if (row >= column->GetCount()) return 0;
        return static_cast<int>(brelo::U16ToInt(column->GetValue(row).toStdU16String()));
    }
    return 0;
}

namespace Utils {

QString ImageResize(const QString& path) {
    QString folder = GetImageTmpFolder();
    if (folder.isEmpty()) return QString();
    return ImageResizeInto(path, folder);
}

void DeleteTempFile() {
    QString folder = GetImageTmpFolder();
    if (!folder.isEmpty()) DeleteTempFolder(folder);
}

}  // namespace Utils

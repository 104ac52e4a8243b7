// Utilities over the open project and its card database.
#pragma once
#include <QString>

// Scratch folder of the open project: its folder followed by "ImageTmp/";
// empty while no project folder is set.
QString GetImageTmpFolder();

// INDEX_ of a row (counted from 0) of the card database's current record
// set; 0 when there is no such row or column.
int GetIndexColumnValue(int row);

namespace Utils {
// Utils::ImageResizeInto into the open project's scratch folder; empty
// without a project.
QString ImageResize(const QString& path);
// Empties and removes the open project's scratch folder.
void DeleteTempFile();
}  // namespace Utils

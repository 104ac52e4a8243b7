// Utilities over the open project and its card database.
#pragma once
#include <QString>

// Scratch folder of the open project: its folder followed by "ImageTmp/";
// empty while no project folder is set.
QString GetImageTmpFolder();

// The folder a file dialog of the open project starts in, with its
// trailing '/': the project's folder, the documents folder while no project
// folder exists; never the folder the program was started from.
QString FileDialogStartFolder();
// A dialog's start path: a bare file name or pattern ("*.csv;*.txt") is
// placed in FileDialogStartFolder; an absolute path stays as it is.
QString FileDialogStartPath(const QString& nameOrPath);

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

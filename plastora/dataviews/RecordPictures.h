// The picture steps the record dialogs share: a picture file chosen for a
// grid row, and the two captures (the camera dialog and the image-capture
// plug-in chosen in the ribbon), each ending in a resized copy fit for the
// card.
#pragma once
#include <QString>
#include <cstddef>
#include <cstdint>

#include "framework/Messages.h"

class SpreadList;
struct DbViewHooks;

// The open project's capture folder ("<project>/CaptureFiles/"), made
// when missing.
QString RecordCaptureFolder();

// The open-file dialog for a picture; on OK the resized copy of the chosen
// file is shown in column 3 of `row` (row height 50) and returned. Empty
// when cancelled or when the file cannot be used.
QString ChooseRowPicture(SpreadList& grid, int row);

// The camera dialog of `hooks`: -1 failure (or no capture module), 0 nothing taken,
// 1 a picture whose resized copy is in `path` (empty when it cannot be used).
int CaptureThroughCamera(const DbViewHooks& hooks, brelo::HWND owner, const QString& folder, QString& path);

// The chosen image-capture plug-in of `hooks`, from ready to release. A failed load or
// start is told with M0061 and that step's code; 1 and the resized copy in `path`
// when a picture was captured, else 0.
int CaptureThroughPlugin(const DbViewHooks& hooks, const QString& plugin, const QString& folder, QString& path);

// The picture name of the plug-in host's 2132-byte capture record: empty
// when its first unit is 0, or when the name at byte 84 is empty or not
// terminated within its 50 units.
QString CaptureRecordName(const std::uint8_t* record, std::size_t size);

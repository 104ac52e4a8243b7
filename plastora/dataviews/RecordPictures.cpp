// The record dialogs' picture steps: a picture file chosen for a grid row,
// the camera capture and the capture plug-in, each leaving a resized copy
// in the record's capture folder.
#include "dataviews/RecordPictures.h"

#include <QDir>
#include <cstring>
#include <vector>

#include "database/CBreloDB.h"
#include "database/ProjectUtils.h"
#include "dataviews/ModifyCardDlg.h"
#include "dataviews/ViewHooks.h"
#include "framework/DialogServices.h"
#include "shell/SpreadList.h"
#include "core/MsgBoxes.h"
#include "database/MsgTexts.h"
#include "core/Utils.h"

namespace {

// The name field covers bytes 84 to 183 (50 units of 2 bytes), so it lies well inside the record
// that CaptureThroughPlugin hands to the release step.
constexpr std::size_t kCaptureRecordSize = 2132;
constexpr std::size_t kCaptureNameAt = 84;
constexpr std::size_t kCaptureNameUnits = 50;  // 49 units and the terminator
const char* const kImageFilter =
    "Image Files (*.jpg;*.jpeg;*.gif;*.bmp;*.png;)|*.jpg;*.jpeg;*.gif;*.bmp;*.png;|All Files (*.*)|*.*||";

// The resized copy of a file the capture left in `folder` under `returned`
// (which cannot lead out of the folder).
QString CapturedCopy(const QString& folder, const QString& returned) {
    // `folder` must already end in a slash, as RecordCaptureFolder returns it, because the two
    // parts are simply joined. Without the empty test the folder itself would go to the resize.
    const QString name = CaptureFileName(returned);
    return name.isEmpty() ? QString() : Utils::ImageResize(folder + name);
}

}  // namespace

QString RecordCaptureFolder() {
    QString folder = g_BreloDB.m_project_dir.str();
    // An empty project folder gets no slash, so the result is the relative "CaptureFiles/" and not
    // a folder at the root.
    if (!folder.isEmpty() && !folder.endsWith(u'/')) folder += u'/';
    folder += QStringLiteral("CaptureFiles/");
    QDir().mkpath(folder);
    return folder;
}

QString ChooseRowPicture(SpreadList& grid, int row) {
    brelo::FileDialogRequest req;
    req.kind = brelo::FileDialogKind::Open;
    req.initialPath = FileDialogStartFolder();
    req.filter = QString::fromLatin1(kImageFilter);
    req.flags = brelo::OFN_FILEMUSTEXIST | brelo::OFN_PATHMUSTEXIST;
    const brelo::FileDialogResult r = brelo::ShowFileDialog(req);
    // Both early returns come before the grid is touched, so a cancelled or unusable choice leaves
    // the row as it was.
    if (!r.ok || r.path().isEmpty()) return {};
    const QString resized = Utils::ImageResize(r.path());
    if (resized.isEmpty()) return {};
    grid.SetCol(3), grid.SetRow(row), grid.SetTypePictPicture(resized);
    grid.SetRowHeight(row, 50);
    return resized;
}

int CaptureThroughCamera(const DbViewHooks& hooks, brelo::HWND owner, const QString& folder, QString& path) {
    path.clear();
    QString name;
    // An unset hook counts as a failure. Results other than -1 and 0 all become 1, so callers must
    // still test `path` for empty.
    const int r = hooks.show_capture ? hooks.show_capture(owner, folder, name) : -1;
    if (r == -1) return -1;
    if (r == 0) return 0;
    path = CapturedCopy(folder, name);
    return 1;
}

QString CaptureRecordName(const std::uint8_t* record, std::size_t size) {
    if (!record || size < kCaptureNameAt + kCaptureNameUnits * 2) return {};
    char16_t first = 0;
    // Copied rather than cast, since a byte buffer need not be aligned for char16_t.
    std::memcpy(&first, record, sizeof first);
    if (first == 0) return {};
    char16_t name[kCaptureNameUnits] = {};
    std::memcpy(name, record + kCaptureNameAt, sizeof name);
    std::size_t n = 0;
    while (n < kCaptureNameUnits && name[n] != 0) ++n;
    // n reaches 50 only when no terminator was found, so the longest accepted name has 49 units.
    if (n == 0 || n == kCaptureNameUnits) return {};
    return QString::fromUtf16(name, static_cast<qsizetype>(n));
}

// Every way out calls the release step once: with no buffer after a failed step, with the record
// after a good start.
int CaptureThroughPlugin(const DbViewHooks& h, const QString& plugin, const QString& folder, QString& path) {
    path.clear();
    auto release = [&](void* out, int size) { return h.plugin_release ? h.plugin_release(plugin, out, size) : -1; };
    auto fail = [&](int code) {
        release(nullptr, 0);
        // The cast prints the code as eight hex digits: 5 gives 00000005 and -2 gives fffffffe. A
        // code of -1 never gets here; it ends without a message.
        ShowErrorMsgBox(LookupMsgText("M0061") +
                        QStringLiteral(" %1").arg(static_cast<unsigned>(code), 8, 16, QLatin1Char('0')));
        return 0;
    };
    const int ready = h.plugin_ready ? h.plugin_ready(plugin, folder) : -1;
    if (ready == -1) return release(nullptr, 0), 0;
    if (ready != 0) return fail(ready);
    const int start = h.plugin_start ? h.plugin_start(plugin) : -1;
    if (start == -1) return release(nullptr, 0), 0;
    if (start != 0) return fail(start);
    // Zero-filled, so a release that writes nothing reads as no capture.
    std::vector<std::uint8_t> record(kCaptureRecordSize, 0);
    release(record.data(), static_cast<int>(kCaptureRecordSize));
    const QString name = CaptureRecordName(record.data(), record.size());
    if (name.isEmpty()) return 0;
    path = CapturedCopy(folder, name);
    return 1;
}

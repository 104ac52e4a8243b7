// Recorded card paths: the macro items, their text forms, the busy masks
// the playback waits on, and the small always-on-top window that shows a
// recording as it grows.
#pragma once
#include <QFont>
#include <QString>
#include <cstdint>
#include <vector>

#include "TravikDlg.h"
#include "framework/Dialog.h"

class QPlainTextEdit;

namespace travik {

// One recorded button press of the card move page.
struct MacroItem {
    std::uint32_t kind = 0;  // 0: move, the only kind
    std::uint8_t fromModule = 0xFF;
    std::uint32_t fromPosition = 0;
    std::uint8_t toModule = 0xFF;
    std::uint32_t toPosition = 0;
    std::uint8_t thirdModule = 0xFF;
    std::uint32_t reserved = 0;
    bool eject = false;  // recorded by "Card Eject" (else "Card Move")
};
using Macro = std::vector<MacroItem>;

QString GetMacroItemKindName(const MacroItem& item);
// "MOVE( 40, 00000000, 60, 00000000 );" (empty for another kind).
QString FormatMacroScriptLine(const MacroItem& item);
// "MOVE\tP0 -> F0".
QString FormatMacroRecorderLine(const MacroItem& item);
// The font of the script and recorder lines (Consolas, 11 pixels).
QFont MacroLineFont();
// The status bits that mean a module of this kind is busy.
std::uint64_t MacroBusyMask(std::uint8_t module);
// Appends a line at the end of a multi-line edit, with a line end when it
// has none, and keeps the end in view.
void AppendLine(QPlainTextEdit* edit, QString line);

// Where the recording window of size `own` (with its frame) goes beside the
// main window's frame `main` on the screen's available area `screen`: to its
// left, or to its right when the left has no room, centred on it vertically
// and kept inside the screen (an empty `screen` keeps only x and y >= 0).
QPoint MacroRecorderPlace(const QRect& main, const QSize& own, const QRect& screen);

enum : int { IDC_MACRO_LIST = 1114, IDC_MACRO_COUNT = 1115 };

// The recording window: it appends to the macro it is given (the macro
// page owns it) and shows the items with their count.
class CDlgMacroQuickRecord : public brelo::Dialog, public IMacroRecorder {
public:
    CDlgMacroQuickRecord(CTravikDlg* owner, Macro* macro);
    ~CDlgMacroQuickRecord() override;

    void AddMoveItem(std::uint8_t fromModule, std::uint32_t fromPosition, std::uint8_t toModule,
                     std::uint32_t toPosition, bool eject) override;
    void Show(bool show, const QRect& mainWindow) override;
    void Refresh();

protected:
    bool OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}

private:
    Macro* m_pMacro;
};

}  // namespace travik

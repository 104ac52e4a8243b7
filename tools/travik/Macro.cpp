// Recorded card paths: the text forms of macro items for the script and
// the recorder, the busy mask playback waits on per module, and the small
// recorder window that shows a recording as it grows.
#include "Macro.h"

#include <algorithm>

#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QWidget>

#include "TravikIds.h"
#include "platform/FormatQt.h"

namespace travik {

using namespace brelo;

namespace {

DialogTemplate RecorderTemplate() {
    DialogTemplate t;
    t.id = IDD_MACRO_RECORD;
    t.caption = u"Macro Recording";
    t.cx = 150;
    t.cy = 200;
    t.controls = {
        {Ctl::Static, IDC_MACRO_COUNT, u"0 Macros are Recorded.", 7, 7, 136, 10},
        {Ctl::Edit, IDC_MACRO_LIST, u"", 7, 20, 136, 173, CTL_MULTILINE | CTL_READONLY},
    };
    return t;
}

}  // namespace

QFont MacroLineFont() {
    QFont f = DialogFont(u"Consolas", 8);
    f.setPixelSize(11);
    return f;
}

QString GetMacroItemKindName(const MacroItem& item) { return item.kind == 0 ? QStringLiteral("MOVE") : QString(); }

QString FormatMacroScriptLine(const MacroItem& item) {
    if (item.kind != 0) return QString();
    return QFormat(QStringLiteral("%s( %02X, %08X, %02X, %08X );"), GetMacroItemKindName(item), item.fromModule,
                   item.fromPosition, item.toModule, item.toPosition);
}

QString FormatMacroRecorderLine(const MacroItem& item) {
    return QFormat(QStringLiteral("%s\t%s -> %s"), GetMacroItemKindName(item),
                   CTravikDlg::GetModuleLetterName(item.fromModule), CTravikDlg::GetModuleLetterName(item.toModule));
}

std::uint64_t MacroBusyMask(std::uint8_t module) {
    switch (module >> 4) {
        case 0x1: return 0x00020002;
        case 0x2: return 0x0000FC0B;
        case 0x4: return 0x000005FF;
        case 0x5: return 0x0002007F;
        case 0x6: return 0x00020007;
        case 0x7: return 0x0002000D;
        default: return 0;
    }
}

void AppendLine(QPlainTextEdit* edit, QString line) {
    if (edit == nullptr || line.isEmpty()) return;
    if (!line.endsWith(u'\n')) line += QStringLiteral("\r\n");
    QTextCursor c = edit->textCursor();
    c.movePosition(QTextCursor::End);
    c.insertText(QString(line).remove(u'\r'));
    edit->setTextCursor(c);
    edit->ensureCursorVisible();
}

CDlgMacroQuickRecord::CDlgMacroQuickRecord(CTravikDlg* owner, Macro* macro)
    : Dialog(RecorderTemplate(), owner ? owner->widget() : nullptr), m_pMacro(macro) {}

CDlgMacroQuickRecord::~CDlgMacroQuickRecord() { DestroyHandle(); }

bool CDlgMacroQuickRecord::OnInitDialog() {
    // A tool window above the others, with a caption and no close box.
    widget()->setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    if (auto* list = Item<QPlainTextEdit>(IDC_MACRO_LIST)) list->setFont(MacroLineFont());
    Refresh();
    return true;
}

void CDlgMacroQuickRecord::AddMoveItem(std::uint8_t fromModule, std::uint32_t fromPosition, std::uint8_t toModule,
                                       std::uint32_t toPosition, bool eject) {
    if (m_pMacro == nullptr) return;
    MacroItem item;
    item.fromModule = fromModule;
    item.fromPosition = fromPosition;
    item.toModule = toModule;
    item.toPosition = toPosition;
    item.eject = eject;
    m_pMacro->push_back(item);
    SetDlgItemText(IDC_MACRO_COUNT, QFormat(QStringLiteral("%d Macros are Recorded."), static_cast<int>(m_pMacro->size())));
    AppendLine(Item<QPlainTextEdit>(IDC_MACRO_LIST), FormatMacroRecorderLine(item));
}

void CDlgMacroQuickRecord::Refresh() {
    const int count = m_pMacro ? static_cast<int>(m_pMacro->size()) : 0;
    SetDlgItemText(IDC_MACRO_COUNT, QFormat(QStringLiteral("%d Macros are Recorded."), count));
    auto* list = Item<QPlainTextEdit>(IDC_MACRO_LIST);
    if (list == nullptr) return;
    list->clear();
    if (m_pMacro)
        for (const MacroItem& item : *m_pMacro) AppendLine(list, FormatMacroRecorderLine(item));
}

QPoint MacroRecorderPlace(const QRect& main, const QSize& own, const QRect& screen) {
    const int top = main.top() + (main.height() - own.height()) / 2;
    if (!screen.isValid()) return {std::max(0, main.left() - own.width()), std::max(0, top)};
    const int roomLeft = main.left() - screen.left();
    const int roomRight = screen.right() - main.right();
    int x;
    if (roomLeft >= own.width()) x = main.left() - own.width();
    else if (roomRight >= own.width()) x = main.right() + 1;
    else x = roomLeft >= roomRight ? screen.left() : screen.right() + 1 - own.width();
    x = std::clamp(x, screen.left(), std::max(screen.left(), screen.right() + 1 - own.width()));
    const int y = std::clamp(top, screen.top(), std::max(screen.top(), screen.bottom() + 1 - own.height()));
    return {x, y};
}

void CDlgMacroQuickRecord::Show(bool show, const QRect& mainWindow) {
    if (widget() == nullptr) {
        Create();
        widget()->hide();
    }
    if (!show) {
        widget()->hide();
        return;
    }
    widget()->adjustSize();
    // The frame is known once the window manager has the window; before,
    // the client size stands for it.
    const QSize own = widget()->frameGeometry().size().expandedTo(widget()->size());
    const QScreen* screen = widget()->screen();
    if (mainWindow.isValid()) {
        if (QScreen* at = QGuiApplication::screenAt(mainWindow.center())) screen = at;
    }
    widget()->move(MacroRecorderPlace(mainWindow, own, screen ? screen->availableGeometry() : QRect()));
    widget()->show();
    Refresh();
}

}  // namespace travik

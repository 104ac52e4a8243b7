// Dialogs built from template tables.
//
// A template lists the dialog's size and font and its controls with their
// ids, texts, positions and sizes in dialog units; the builder creates the
// Qt widgets at the matching pixel positions. Dialog units follow the
// dialog font: x pixels = dlu * baseX / 4, y pixels = dlu * baseY / 8, where
// baseX is the rounded average width of the 52 Latin letters and baseY the
// font height.
#pragma once
#include <QDialog>
#include <QFont>
#include <QPointer>
#include <QRect>
#include <QString>
#include <cstdint>
#include <map>
#include <string_view>
#include <vector>

#include "framework/Messages.h"
#include "platform/MessageBox.h"

class QButtonGroup;
class QWidget;

namespace brelo {

enum class Ctl {
    Static,        // text label
    Edit,          // single-line edit (CTL_MULTILINE: multi-line)
    Button,        // push button (CTL_DEFAULT: the default button)
    CheckBox,      // automatic check box
    Radio,         // automatic radio button; CTL_GROUP starts a new group
    GroupBox,      // titled frame
    ComboBox,      // editable drop-down
    DropDownList,  // drop-down list without an edit
    ListBox,
    ListView,      // report list with columns
    Progress,      // progress bar (CTL_MARQUEE: busy indicator)
    Picture,       // picture frame (CTL_ETCHED: an etched frame)
    HScrollBar,
    VScrollBar,
    Slider,
    Custom,        // an empty place the dialog fills with ReplaceControl()
};

enum : std::uint32_t {
    CTL_HIDDEN = 0x0001,
    CTL_DISABLED = 0x0002,
    CTL_READONLY = 0x0004,
    CTL_PASSWORD = 0x0008,
    CTL_MULTILINE = 0x0010,
    CTL_DEFAULT = 0x0020,
    CTL_GROUP = 0x0040,
    CTL_NUMBER = 0x0080,
    CTL_CENTER = 0x0100,
    CTL_RIGHT = 0x0200,
    CTL_MARQUEE = 0x0400,
    CTL_SORT = 0x0800,
    CTL_ETCHED = 0x1000,
    CTL_BORDER = 0x2000,
};

enum : std::uint32_t {
    DLG_NOCAPTION = 0x0001,  // a popup without title bar
    DLG_CHILD = 0x0002,      // embedded in its parent widget (a page)
};

// Ids of the standard buttons and of labels without an id.
enum : int { IDC_STATIC = -1 };

// Check states.
enum : int { BST_UNCHECKED = 0, BST_CHECKED = 1, BST_INDETERMINATE = 2 };

struct ControlTemplate {
    Ctl kind = Ctl::Static;
    int id = IDC_STATIC;
    const char16_t* text = u"";
    int x = 0, y = 0, cx = 0, cy = 0;  // dialog units
    std::uint32_t style = 0;
};

struct DialogTemplate {
    int id = 0;
    const char16_t* caption = u"";
    const char16_t* fontName = u"MS Shell Dlg";
    int fontPoints = 8;
    int cx = 0, cy = 0;  // client size in dialog units
    std::uint32_t style = 0;
    std::vector<ControlTemplate> controls;
};

struct DialogBaseUnits {
    int x = 0;
    int y = 0;
};

// The font a dialog font name stands for on this system, sized as on a
// 96 dpi screen so layouts do not depend on the display.
QFont DialogFont(std::u16string_view faceName, int points);
DialogBaseUnits BaseUnitsOf(const QFont& font);
// A rectangle in dialog units to pixels.
QRect MapDialogRect(const DialogBaseUnits& units, int x, int y, int cx, int cy);
// Makes `font` smaller (down to half its size) until a window of cx x cy
// dialog units with its title bar and borders fits `screen`.
void FitFontToScreen(QFont& font, int cx, int cy, const QSize& screen);
// Gives a label, button or drop-down list whose text is larger than its control a smaller
// font (down to two thirds of its own) in which the text shows whole.
void FitControlText(QWidget* w);

// Enables or disables a control; true when it was disabled before.
bool EnableWindow(QWidget* w, bool enable);

// Creates the widget of one control at its pixel place inside `parent`.
QWidget* CreateControl(const ControlTemplate& t, QWidget* parent, const DialogBaseUnits& units);

// Base of the dialog classes: builds its widgets from the template, reaches
// controls by id and routes their notifications as WM_COMMAND through its
// window handle to OnCommand (and IDOK/IDCANCEL to OnOK/OnCancel).
class Dialog : public MessageWindow {
public:
    explicit Dialog(DialogTemplate t, QWidget* parent = nullptr);
    ~Dialog() override;

    // Builds, initialises and runs the dialog modally; the EndDialog value
    // (IDCANCEL when it was closed otherwise).
    int DoModal();
    // Builds, initialises and shows the dialog without a modal loop.
    bool Create();
    void EndDialog(int result);
    int Result() const { return result_; }

    QDialog* widget() const { return widget_; }
    const DialogTemplate& Template() const { return tmpl_; }
    const DialogBaseUnits& BaseUnits() const { return units_; }

    QWidget* GetDlgItem(int id) const;
    template <typename T>
    T* Item(int id) const { return dynamic_cast<T*>(GetDlgItem(id)); }

    bool SetDlgItemText(int id, const QString& text);
    QString GetDlgItemText(int id) const;
    bool SetDlgItemInt(int id, int value);
    int GetDlgItemInt(int id, bool* ok = nullptr) const;
    bool CheckDlgButton(int id, int state);
    int IsDlgButtonChecked(int id) const;
    // Checks `check` and unchecks the other buttons with ids first..last.
    bool CheckRadioButton(int first, int last, int check);
    // The checked button among first..last, 0 when none is.
    int GetCheckedRadioButton(int first, int last) const;
    bool EnableDlgItem(int id, bool enable);
    bool ShowDlgItem(int id, bool show);
    void SetWindowText(const QString& caption);
    QString GetWindowText() const;
    // Puts `w` in the place of control `id` (same geometry, same id).
    bool ReplaceControl(int id, QWidget* w);
    // The size in dialog units the window may grow to after it is built
    // (pages added to it); the template's own size when not set. A window
    // of that size that would not fit the screen gets a smaller font, so
    // all of it shows. Call before Create or DoModal.
    void SetLargestSize(int cx, int cy) { largest_ = {cx, cy}; }

protected:
    virtual bool OnInitDialog() { return true; }
    virtual void OnOK() { EndDialog(IDOK); }
    virtual void OnCancel() { EndDialog(IDCANCEL); }
    // Notification `code` of control `id`; true when handled.
    virtual bool OnCommand(int id, int code) {
        (void)id;
        (void)code;
        return false;
    }
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    friend class DialogWidget;
    bool Build();
    void Wire(int id, QWidget* w);

    DialogTemplate tmpl_;
    QWidget* parent_ = nullptr;
    QPointer<QDialog> widget_;  // a parent widget may delete it first
    DialogBaseUnits units_;
    std::pair<int, int> largest_{0, 0};
    std::map<int, QWidget*> items_;
    std::vector<QButtonGroup*> radioGroups_;
    int result_ = IDCANCEL;
    bool ended_ = false;
};

}  // namespace brelo

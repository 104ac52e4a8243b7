// The "Object Property" dialog: the pages of the properties all selected
// elements share, on a tab bar. It never changes an element: Preview and OK
// collect the change mask and hand it to the design view (message 0x0C01,
// wParam a pointer to the mask, lParam 1 for a preview, 0 for OK), which
// applies the masked properties from the pages' apply records.
#pragma once
#include <QString>
#include <array>

#include "core/CommandIds.h"
#include "framework/Dialog.h"
#include "model/PropMask.h"
#include "properties/PropPages.h"
#include "shell/ColorGallery.h"

class QTabBar;
class CObjPropDlg;

class Selection;

// What the design view's command 1100 runs over the selection: compares
// it, turns lengths into hundredths of a millimetre and runs the dialog
// modally with the view's window as the target of its previews; IDOK or
// IDCANCEL.
int RunObjectPropertyDialog(const Selection& selection, QWidget* parent, brelo::HWND viewWindow,
                            CommandIcons icons = {});
// Prepares a dialog the way the command does, without running it.
void PrepareObjectPropertyDialog(CObjPropDlg& dlg, brelo::HWND viewWindow, CommandIcons icons = {});
class QFrame;

// Messages of the dialog and of the view.
inline constexpr brelo::UINT UWM_APPLYPROPMASK = 0x0C01;  // to the view; to the dialog: show the page

// Page identifiers (tab item data), in the order the dialog makes them.
enum PropPageId : int { PP_DATA = 0, PP_COMMON = 1, PP_SIZE = 2, PP_IMAGE = 3, PP_TEXT = 4, PP_BARCODE = 5,
                        PP_LASER = 6 };

class CObjPropDlg : public brelo::Dialog {
public:
    enum : int { IDC_PREVIEW = 1067, IDC_TABS = 2110, IDC_SET_DEFAULT = 1660, IDC_OBJECT_FIXED = 2396 };
    // The dialog edits the elements of `selection` (which outlives it).
    explicit CObjPropDlg(const Selection& selection, QWidget* parent = nullptr);
    ~CObjPropDlg() override;

    // The main frame's command icons, for the colour pop-ups.
    void SetCommandBars(CommandIcons icons) { m_icons = std::move(icons); }
    const CommandIcons& CommandBars() const { return m_icons; }
    const Selection& GetSelection() const { return m_selection; }

    // Fills the same-value mask, the common element type, the background
    // lock and every page's common record from the selection.
    static void CompareSelection(const Selection& selection);
    // Converts the length fields: direction 0 dots to hundredths of a
    // millimetre, 1 back; which 0 the common copies, 1 the apply copies.
    static void ConvertUnits(int direction, int which);

    void GetChangeMask(PropMask& mask);
    // Hands a value several pages show to every page but the sender.
    void SyncPages(int sender, int property, int value);
    bool IsSyncing(int property) const { return property != 0 && property == m_nSyncing; }
    void EnablePreview(bool on);
    bool IsPreviewPending() const { return m_bPreview; }
    // Copies a control's text of another page (page code 0 data, 1 common,
    // 2 laser, 3 size, 4 text, 5 image, 6 barcode): 0, or -1 no page, -2 no
    // control, -3 no window.
    int GetPageItemText(int pageCode, int controlId, QString& out, int size) const;

    void OnPreview();
    void OnShowPage();

    // Where Preview and "Set As Default" go: the design view's window
    // (none: nothing is sent).
    void SetViewWindow(brelo::HWND view) { m_hView = view; }
    brelo::HWND ViewWindow() const { return m_hView; }

    CPropPage* Page(int id) const { return m_pages[static_cast<std::size_t>(id)]; }
    QTabBar* Tabs() const { return m_tabs; }
    // The identifiers of the tabs in order.
    std::vector<int> TabIds() const;
    // Selects the tab of a page and shows it (as a click on the tab does).
    bool SelectPage(int id);

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    bool OnCommand(int id, int code) override;
    brelo::LRESULT WindowProc(brelo::UINT msg, brelo::WPARAM wParam, brelo::LPARAM lParam) override;

private:
    void CreatePages();
    void DestroyPages();

    CommandIcons m_icons;
    const Selection& m_selection;
    std::array<CPropPage*, 7> m_pages{};
    QTabBar* m_tabs = nullptr;
    QFrame* m_panel = nullptr;
    brelo::HWND m_hView = nullptr;
    int m_nSyncing = 0;
    bool m_bPreview = false;
};

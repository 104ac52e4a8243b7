// The "Add New Field" dialog: a new data field of the design from its name
// alone, bound to the selected design element and carried into the design
// file, the project file and the card table at once.
#pragma once
#include <QString>
#include <functional>

#include "framework/Dialog.h"

// What the dialog needs of the design view and the frame around it; the
// program installs them, empty links do nothing (a save reports failure).
struct AddFieldLinks {
    // CDView::OnRefreshAfterFieldChange of the active design view.
    std::function<void()> refreshAfterFieldChange;
    // CDView::BindFieldToSelection: binds the first selected element.
    std::function<void(const QString& name)> bindFieldToSelection;
    // Saves the design document to the project's design path.
    std::function<bool()> saveDesign;
    // CMainFrame::CheckCBDInfo.
    std::function<void()> checkCBDInfo;
};
AddFieldLinks& GetAddFieldLinks();

// The checks of a typed name; the message key that refuses it, or empty
// when the name may become a field. `stored` is the name as kept (at most
// 31 characters), which is what must not exist yet.
QString CheckNewFieldName(const QString& typed, QString* stored = nullptr);

class CAddNewFieldDlg : public brelo::Dialog {
public:
    enum : int { IDD = 2123, IDC_NAME = 1781, IDC_OK = 1578, IDC_CANCEL = 1526 };
    explicit CAddNewFieldDlg(QWidget* parent = nullptr);
    // The OK step (button and Enter key); the dialog stays open on an error.
    void OnBnClickedOk();

protected:
    void OnOK() override { OnBnClickedOk(); }
    bool OnCommand(int id, int code) override;
};

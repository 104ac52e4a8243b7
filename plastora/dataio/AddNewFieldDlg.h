// The "Add New Field" dialog: a new data field of the design from its name
// alone, bound to the selected design element and carried into the design
// file, the project file and the card table at once.
#pragma once
#include <QString>

#include "framework/Dialog.h"

// What the dialog asks of the design the field joins: its design view and
// the frame around it. The program implements it over the frame's active
// design view.
class INewFieldDesign {
public:
    virtual ~INewFieldDesign() = default;
    // CDView::OnRefreshAfterFieldChange of the design view.
    virtual void RefreshAfterFieldChange() = 0;
    // CDView::BindFieldToSelection: binds the first selected element.
    virtual void BindFieldToSelection(const QString& name) = 0;
    // Saves the design document to the project's design path; false when
    // it was not written.
    virtual bool SaveDesign() = 0;
    // CMainFrame::CheckCBDInfo.
    virtual void CheckCBDInfo() = 0;
};

// The checks of a typed name; the message key that refuses it, or empty
// when the name may become a field. `stored` is the name as kept (at most
// 31 characters), which is what must not exist yet.
QString CheckNewFieldName(const QString& typed, QString* stored = nullptr);

class CAddNewFieldDlg : public brelo::Dialog {
public:
    enum : int { IDD = 2123, IDC_NAME = 1781, IDC_OK = 1578, IDC_CANCEL = 1526 };
    explicit CAddNewFieldDlg(INewFieldDesign& design, QWidget* parent = nullptr);
    // The OK step (button and Enter key); the dialog stays open on an error.
    void OnBnClickedOk();

protected:
    void OnOK() override { OnBnClickedOk(); }
    bool OnCommand(int id, int code) override;

private:
    INewFieldDesign& design_;
};

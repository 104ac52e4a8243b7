// "New Project": turns the design in the view, or a design file the user
// picks, into a project of its own folder, and opens it.
#pragma once
#include <QString>

#include "framework/Dialog.h"

class CMainFrame;

class CNewProjectDlg : public brelo::Dialog {
public:
    explicit CNewProjectDlg(CMainFrame* frame, QWidget* parent = nullptr);

    static constexpr const char16_t* kPlaceholderName = u"<Enter_Name>";

    // Location "...": the folder browser; the chosen folder with a '/'.
    void OnBnClickedBtnLocation();
    // Design-file "...": the chosen design file to import.
    void OnBnClickedBtnImportFile();
    // The import check box enables the import edit and its button;
    // unchecked it also empties the edit.
    void OnBnClickedCheckImport();
    // OK: makes the project folder with its design and project file and
    // opens the project; after a failed step the dialog comes back with
    // the user's input.
    void OnBnClickedBtnSetProject();

    QString m_new_project_name;  // at most 255 characters
    QString m_new_project_dir;   // at most 1023 characters

protected:
    bool OnInitDialog() override;
    void OnOK() override {}  // Enter acts by the focused control
    bool OnCommand(int id, int code) override;

private:
    class KeyFilter;
    void Recover();
    CMainFrame* frame_;
};

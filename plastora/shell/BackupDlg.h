// "Backup": shown while a project opens whose files differ from their
// backup copies (the last properly saved state). For each of the design,
// project and database file the user keeps the current file or takes back
// its backup copy.
#pragma once
#include <array>

#include "framework/Dialog.h"

class CBackupDlg : public brelo::Dialog {
public:
    explicit CBackupDlg(QWidget* parent = nullptr);

    // Compares each file with its backup copy and captions its two options
    // (the files' times when they differ, "Same File" when not).
    void CompareFile();
    // Takes back the backup copies the user chose (only of files that
    // differ), tells once when any could not be copied, and closes.
    void OnButtonOKClicked();

    // Design, project, database.
    std::array<bool, 3> m_differs{};

protected:
    bool OnInitDialog() override;
    void OnOK() override { OnButtonOKClicked(); }
    bool OnCommand(int id, int code) override;
};

// The "MDB TO SQLite" dialog: offers to convert the open project's older
// Access card database into its SQLite card database, with the progress of
// the conversion, and tells the project database object whether it did.
#pragma once
#include "framework/Dialog.h"

class CConvertDBDlg : public brelo::Dialog {
public:
    explicit CConvertDBDlg(QWidget* parent = nullptr);
    // 1 after a successful conversion, else 0.
    int IsConverted() const { return m_converted; }
    bool IsConverting() const { return m_converting; }

    void OnBnClickedBtnStart();
    void OnBnClickedBtnCancel();

protected:
    bool OnInitDialog() override;
    // Escape: as the close box.
    void OnCancel() override;
    bool OnCommand(int id, int code) override;
    brelo::LRESULT WindowProc(brelo::UINT msg, brelo::WPARAM wParam, brelo::LPARAM lParam) override;

private:
    int m_converted = 0;
    bool m_converting = false;
    bool m_abandon = false;  // the close box was used while converting
};

// Offers the conversion of a project that has only its Access card database:
// the dialog, modal over the active window; its result flag (1 converted).
int OfferAccessConversion();

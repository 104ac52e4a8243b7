// The "Concatenate Fields" dialog: the operator picks text columns of an
// import source in order; OK leaves "=CON(A,B,C)" in the card database's
// shared concatenation text.
#pragma once
#include <QString>
#include <vector>

#include "framework/Dialog.h"

class CConcatDlg : public brelo::Dialog {
public:
    explicit CConcatDlg(QWidget* parent = nullptr);
    // "name:type#name:type"; columns whose name holds ",", "(" or ")" are
    // not offered, since the imports split the expression at those marks.
    void SetFieldList(const QString& list) { m_strFieldList = list; }

    // Add: the combo box's column joins the list unless it is a picture or
    // is listed already.
    void OnBnClickedAdd();
    // OK: builds the expression and closes.
    void OnBnClickedOk();

    struct Field {
        QString name;
        QString type;
    };
    QString m_strFieldList;
    std::vector<Field> m_pFields;
    int m_nChosen = 0;

protected:
    bool OnInitDialog() override;
    void OnOK() override {}      // Enter goes to the focused control
    bool OnCommand(int id, int code) override;
    // The close box frees the list and closes; Escape does not.
    brelo::LRESULT WindowProc(brelo::UINT msg, brelo::WPARAM wParam, brelo::LPARAM lParam) override;
};

// Whether a column name can stand in a concatenation expression.
bool ConcatNameAllowed(const QString& name);

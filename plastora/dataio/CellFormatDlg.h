// The "Format" dialog: per sheet column a type (General, Date, Time) and a
// sample of the chosen locale; Set hands back "title:code|title:code".
#pragma once
#include <QString>
#include <QStringList>

#include "framework/Dialog.h"
#include "shell/SpreadList.h"

class CCellFormatDlg : public brelo::Dialog {
public:
    explicit CCellFormatDlg(QWidget* parent = nullptr);
    void SetFieldList(int count, const QString& titles);

    int m_resultCount = 0;
    QString m_resultList;

    // Rules reached by the window and by tests.
    void OnTypeChanged(int row);
    void OnLocaleChanged();
    void OnBnClickedBtnSet();
    int LocaleIndex() const;
    SpreadList m_grid;

protected:
    bool OnInitDialog() override;
    void OnOK() override {}  // Enter is swallowed; Set ends the dialog
    bool OnCommand(int id, int code) override;
    brelo::LRESULT WindowProc(brelo::UINT msg, brelo::WPARAM wParam, brelo::LPARAM lParam) override;

private:
    void FillSamples(int row);
    int m_count = 0;
    QStringList m_titles;
};

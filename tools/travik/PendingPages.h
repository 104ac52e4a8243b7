// The test pages whose own controls come later (contactless, contact chip,
// print, scanner, expert and macro): empty pages with their tab titles.
#pragma once
#include "SubDlgBase.h"
#include "TravikIds.h"

namespace travik {

class CSubDlgEmpty : public CSubDlgBase {
public:
    CSubDlgEmpty(CTravikDlg* owner, int pageId, const QString& title);
    ~CSubDlgEmpty() override;
    void OnDeviceOpened(const QString&) override {}
    void OnDeviceClosing() override {}
    void UpdateControls() override {}
};

class CSubDlgRF : public CSubDlgEmpty {
public:
    explicit CSubDlgRF(CTravikDlg* owner) : CSubDlgEmpty(owner, IDD_PAGE_RF, QStringLiteral("RF")) {}
};
class CSubDlgIC : public CSubDlgEmpty {
public:
    explicit CSubDlgIC(CTravikDlg* owner) : CSubDlgEmpty(owner, IDD_PAGE_IC, QStringLiteral("IC")) {}
};
class CSubDlgPrint : public CSubDlgEmpty {
public:
    explicit CSubDlgPrint(CTravikDlg* owner) : CSubDlgEmpty(owner, IDD_PAGE_PRINT, QStringLiteral("Print")) {}
};
class CSubDlgBarcode : public CSubDlgEmpty {
public:
    explicit CSubDlgBarcode(CTravikDlg* owner) : CSubDlgEmpty(owner, IDD_PAGE_BARCODE, QStringLiteral("Barcode")) {}
};
class CSubDlgExpert : public CSubDlgEmpty {
public:
    explicit CSubDlgExpert(CTravikDlg* owner) : CSubDlgEmpty(owner, IDD_PAGE_EXPERT, QStringLiteral("Expert")) {}
};
class CSubDlgMacro : public CSubDlgEmpty {
public:
    explicit CSubDlgMacro(CTravikDlg* owner) : CSubDlgEmpty(owner, IDD_PAGE_MACRO, QStringLiteral("Macro")) {}
};

}  // namespace travik

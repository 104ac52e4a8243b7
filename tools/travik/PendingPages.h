// The test page whose own controls come later (scanner): an empty page
// with its tab title.
#pragma once
#include "SubDlgBase.h"
#include "SubDlgExpert.h"
#include "SubDlgIC.h"
#include "SubDlgMacro.h"
#include "SubDlgPrint.h"
#include "SubDlgRF.h"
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

class CSubDlgBarcode : public CSubDlgEmpty {
public:
    explicit CSubDlgBarcode(CTravikDlg* owner) : CSubDlgEmpty(owner, IDD_PAGE_BARCODE, QStringLiteral("Barcode")) {}
};

}  // namespace travik

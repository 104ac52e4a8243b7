// The "Image Control Value Setup" dialog: the spin edits of the normal and
// grand scale steps in percent and move steps shown in millimetres, kept
// in design dots.
#include "properties/ImageControlSetupDlg.h"

#include "model/UnitConverter.h"
#include "properties/PropPage.h"
#include "shell/SpinEdit.h"

namespace {

// Builds and runs a small modal form that edits two sets of step sizes held as plain integers. The
// caller fills m_nScale and m_nMove, the set-up step copies them into six spin edits, and only OK
// copies them back, so a cancelled dialog leaves the arrays as they were. Edits 0 to 2 belong to
// m_nScale and 3 to 5 to m_nMove, which is why the move code uses index i - 3.
brelo::DialogTemplate SetupTemplate() {
    using brelo::Ctl;
    using S = CImageControlSetupDlg;
    brelo::DialogTemplate t;
    t.id = 2179;
    t.caption = u"Image Control Value Setup";
    t.cx = 196;
    t.cy = 104;
    t.controls = {
        {Ctl::GroupBox, brelo::IDC_STATIC, u"Scale", 7, 5, 88, 72},
        {Ctl::Static, brelo::IDC_STATIC, u"Detail", 14, 20, 30, 8, brelo::CTL_HIDDEN},
        {Ctl::Edit, S::IDC_SCALE_DETAIL, u"", 46, 18, 36, 13, brelo::CTL_HIDDEN},
        {Ctl::Static, brelo::IDC_STATIC, u"Normal", 14, 38, 30, 8},
        {Ctl::Edit, S::IDC_SCALE_NORMAL, u"", 46, 36, 36, 13},
        {Ctl::Static, brelo::IDC_STATIC, u"Grand", 14, 56, 30, 8},
        {Ctl::Edit, S::IDC_SCALE_GRAND, u"", 46, 54, 36, 13},
        {Ctl::GroupBox, brelo::IDC_STATIC, u"Offset", 101, 5, 88, 72},
        {Ctl::Static, brelo::IDC_STATIC, u"Detail", 108, 20, 30, 8, brelo::CTL_HIDDEN},
        {Ctl::Edit, S::IDC_MOVE_DETAIL, u"", 140, 18, 36, 13, brelo::CTL_HIDDEN},
        {Ctl::Static, brelo::IDC_STATIC, u"Normal", 108, 38, 30, 8},
        {Ctl::Edit, S::IDC_MOVE_NORMAL, u"", 140, 36, 36, 13},
        {Ctl::Static, brelo::IDC_STATIC, u"Grand", 108, 56, 30, 8},
        {Ctl::Edit, S::IDC_MOVE_GRAND, u"", 140, 54, 36, 13},
        {Ctl::Button, brelo::IDOK, u"OK", 85, 84, 50, 14, brelo::CTL_DEFAULT},
        {Ctl::Button, brelo::IDCANCEL, u"Cancel", 139, 84, 50, 14},
    };
    return t;
}

}  // namespace

CImageControlSetupDlg::CImageControlSetupDlg(QWidget* parent) : Dialog(SetupTemplate(), parent) {}

// Edits 0 and 3 are made without Attach, so they are deleted here by hand. If set-up never ran,
// both pointers are still null and the deletes do nothing.
CImageControlSetupDlg::~CImageControlSetupDlg() {
    // The two "Detail" edits are never placed in the window.
    delete m_edits[0];
    delete m_edits[3];
}

// The two "Detail" ids have no case and give null, although the template lists them as hidden
// controls.
CSpinEdit* CImageControlSetupDlg::Edit(int id) const {
    switch (id) {
    case IDC_SCALE_NORMAL: return m_edits[1];
    case IDC_SCALE_GRAND: return m_edits[2];
    case IDC_MOVE_NORMAL: return m_edits[4];
    case IDC_MOVE_GRAND: return m_edits[5];
    default: return nullptr;
    }
}

bool CImageControlSetupDlg::OnInitDialog() {
    const int ids[6] = {0, IDC_SCALE_NORMAL, IDC_SCALE_GRAND, 0, IDC_MOVE_NORMAL, IDC_MOVE_GRAND};
    for (int i = 0; i < 6; ++i) {
        // Edits are made only once; a second run of the set-up keeps them and just reloads ranges
        // and values.
        if (!m_edits[i]) {
            m_edits[i] = new CSpinEdit();
            if (ids[i]) m_edits[i]->Attach(*this, ids[i]);
        }
        CSpinEdit* e = m_edits[i];
        if (i < 3) {
            e->SetRange(1, 400);
            e->SetStep(1);
            e->SetDecimals(0);
            e->SetUnitKind(2);
            e->SetValue(m_nScale[i]);
        } else {
            // The upper limit already held by the edit is kept; only the lower limit and the step
            // become kDotMm.
            e->SetRange(kDotMm, e->GetMax());
            e->SetStep(kDotMm);
            e->SetDecimals(2);
            e->SetUnitKind(1);
            e->SetValue(UnitConverter::PixelToHiMetric(m_nMove[i - 3], 0));
        }
    }
    return true;
}

void CImageControlSetupDlg::OnOK() {
    // Indexes 0 and 3 are skipped, so the "Detail" steps keep the values the caller set. The cast
    // drops any fraction of a percent.
    for (int i : {1, 2}) m_nScale[i] = static_cast<int>(m_edits[i]->ParseText());
    // This reverses the conversion made in OnInitDialog with the same second argument, 0. Edit 4
    // goes to m_nMove[1] and edit 5 to m_nMove[2].
    for (int i : {4, 5}) m_nMove[i - 3] = UnitConverter::HiMetricToPixel(m_edits[i]->GetValue(), 0);
    EndDialog(brelo::IDOK);
}

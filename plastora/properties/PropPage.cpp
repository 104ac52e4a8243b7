// The common part of the object property pages: the mask of values the
// selection shares, the common element type, the key timer that runs a
// page's checks, and the reporting of changes to the dialog.
#include "properties/PropPage.h"

#include <QEvent>
#include <QKeyEvent>
#include <algorithm>

#include "model/CWObj.h"
#include "model/ElementLists.h"
#include "properties/ObjPropDlg.h"
#include "shell/SpinEdit.h"

namespace {
PropMask g_sameValueMask;
int g_commonType = 0;
constexpr brelo::UINT_PTR kKeyTimer = 1;
}  // namespace

int SelBackgroundLock = 0;
QWidget* SyncingControl = nullptr;
int DataPageKind = 0;
unsigned g_PropKeyTimerMs = 500;

PropMask& GetSameValueMask() { return g_sameValueMask; }
int GetCommonElementType() { return g_commonType; }
void SetCommonElementType(int type) { g_commonType = type; }

bool IsSideBackgroundPicture(const CWObj* element) {
    return element && element->GetType() == ET_IMAGE && ElementLists.InBackground(element);
}

void CTriStateBox::SetState(int state) {
    if (state == brelo::BST_INDETERMINATE) {
        setTristate(true);
        setCheckState(Qt::PartiallyChecked);
    } else {
        setTristate(false);
        setCheckState(state ? Qt::Checked : Qt::Unchecked);
    }
}

int CTriStateBox::State() const {
    switch (checkState()) {
    case Qt::Checked: return brelo::BST_CHECKED;
    case Qt::PartiallyChecked: return brelo::BST_INDETERMINATE;
    default: return brelo::BST_UNCHECKED;
    }
}

void CTriStateBox::nextCheckState() {
    if (checkState() == Qt::PartiallyChecked) {
        setTristate(false);
        setCheckState(Qt::Checked);
        return;
    }
    setTristate(false);
    setCheckState(checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}

// Starts the key timer when a key is released in a watched edit and stops
// it when one is pressed.
class CPropPage::KeyWatch : public QObject {
public:
    explicit KeyWatch(CPropPage* page) : page_(page) {}
    bool eventFilter(QObject* watched, QEvent* event) override { return page_->eventFilter(watched, event); }

private:
    CPropPage* page_;
};

CPropPage::CPropPage(brelo::DialogTemplate t, CObjPropDlg* owner, int exchangeId)
    : Dialog(std::move(t), owner ? owner->widget() : nullptr), m_pOwner(owner), m_nExchangeId(exchangeId) {}

CPropPage::~CPropPage() {
    DestroyHandle();
    delete m_watch;
}

bool CPropPage::OnInitDialog() {
    InitPage();
    // What start-up wrote into the edits is what later checks compare with.
    for (auto& [id, text] : m_kept) text = GetDlgItemText(id);
    m_bStarted = true;
    return true;
}

void CPropPage::NotifyChanged() {
    if (m_bStarted && m_pOwner) m_pOwner->EnablePreview(true);
}

void CPropPage::OnCancel() {
    if (m_pOwner) m_pOwner->SendMessage(brelo::WM_COMMAND, brelo::MakeWParam(brelo::IDCANCEL, brelo::BN_CLICKED));
}

brelo::LRESULT CPropPage::WindowProc(brelo::UINT msg, brelo::WPARAM wParam, brelo::LPARAM lParam) {
    if (msg == brelo::WM_TIMER && wParam == kKeyTimer) {
        KillTimer(kKeyTimer);
        RunChecks();
        return 0;
    }
    return Dialog::WindowProc(msg, wParam, lParam);
}

bool CPropPage::eventFilter(QObject*, QEvent* event) {
    if (event->type() == QEvent::KeyPress) KillTimer(kKeyTimer);
    else if (event->type() == QEvent::KeyRelease) SetTimer(kKeyTimer, g_PropKeyTimerMs);
    return false;
}

void CPropPage::WatchKeys(QWidget* edit) {
    if (!edit) return;
    if (!m_watch) m_watch = new KeyWatch(this);
    edit->installEventFilter(m_watch);
}

CSpinEdit* CPropPage::AttachSpin(int id) {
    auto* e = new CSpinEdit();
    if (!e->Attach(*this, id)) {
        delete e;
        return nullptr;
    }
    m_spins[id] = e;
    m_kept[id] = QString();
    WatchKeys(e);
    return e;
}

CTriStateBox* CPropPage::AttachBox(int id) {
    QWidget* old = GetDlgItem(id);
    auto* b = new CTriStateBox();
    if (old) b->setText(static_cast<QAbstractButton*>(old)->text());
    if (!ReplaceControl(id, b)) {
        delete b;
        return nullptr;
    }
    m_boxes[id] = b;
    QObject::connect(b, &QAbstractButton::clicked, widget(),
                     [this, id] { SendMessage(brelo::WM_COMMAND, brelo::MakeWParam(std::uint16_t(id), brelo::BN_CLICKED)); });
    return b;
}

CSpinEdit* CPropPage::Spin(int id) const {
    auto it = m_spins.find(id);
    return it == m_spins.end() ? nullptr : it->second;
}

CTriStateBox* CPropPage::Box(int id) const {
    auto it = m_boxes.find(id);
    return it == m_boxes.end() ? nullptr : it->second;
}

bool CPropPage::TakeText(int id) {
    const QString now = GetDlgItemText(id);
    QString& kept = m_kept[id];
    if (now == kept) return false;
    kept = now;
    return true;
}

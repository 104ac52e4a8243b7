// The common machinery of the object property pages: a page is a child
// dialog of the object property dialog built from its own template. It
// keeps the last text it saw of every edit, runs its checks on the edits'
// change notifications, on a key timer and on its own OK step, and reports
// changes to the dialog once it has started.
#pragma once
#include <QCheckBox>
#include <QString>
#include <functional>
#include <map>

#include "framework/Dialog.h"
#include "model/PropMask.h"

class CObjPropDlg;
class CSpinEdit;
class CWObj;

// Process-wide selection values the compare sets and the pages read.
PropMask& GetSameValueMask();
int GetCommonElementType();
void SetCommonElementType(int type);
extern int SelBackgroundLock;
// The control whose coupled update is under way (none: null).
extern QWidget* SyncingControl;
// The kind of the data page's element: 5 text, 6 barcode, another type, or
// 9 for more than one element.
extern int DataPageKind;
// Delay of the pages' key timers in milliseconds (tests shorten it).
extern unsigned g_PropKeyTimerMs;

// True when the element is a card side's background picture.
bool IsSideBackgroundPicture(const CWObj* element);

// An automatic three-state box: the first click of an indeterminate box
// makes it a plain check box and checks it; later clicks toggle.
class CTriStateBox : public QCheckBox {
public:
    explicit CTriStateBox(QWidget* parent = nullptr) : QCheckBox(parent) {}
    // 0 unchecked, 1 checked, 2 indeterminate (the three-state box shows 2
    // only while it is still three-state).
    void SetState(int state);
    int State() const;

protected:
    void nextCheckState() override;
};

class CPropPage : public brelo::Dialog {
public:
    CPropPage(brelo::DialogTemplate t, CObjPropDlg* owner, int exchangeId);
    ~CPropPage() override;

    // Clears the page's bits, sets those whose controls hold a value and
    // fills the page's apply record.
    virtual void GetChangeMask(PropMask& mask) = 0;
    // A value several pages show, handed over by the dialog.
    virtual void OnSyncValue(int property, int value) {
        (void)property;
        (void)value;
    }
    // The checks of every edit (the key timer and the OK step run them).
    virtual void RunChecks() {}
    // After the dialog has shown the page.
    virtual void OnShown() {}
    // Enables Preview on the dialog once the page has started.
    void NotifyChanged();
    bool IsStarted() const { return m_bStarted; }
    int ExchangeId() const { return m_nExchangeId; }
    CObjPropDlg* Owner() const { return m_pOwner; }

    CSpinEdit* Spin(int id) const;
    CTriStateBox* Box(int id) const;

protected:
    bool OnInitDialog() final;
    // The page's own start-up; the started flag is set after it.
    virtual void InitPage() = 0;
    void OnOK() override { RunChecks(); }
    void OnCancel() override;
    brelo::LRESULT WindowProc(brelo::UINT msg, brelo::WPARAM wParam, brelo::LPARAM lParam) override;
    bool eventFilter(QObject* watched, QEvent* event);

    // Puts a numeric field in the place of edit `id`.
    CSpinEdit* AttachSpin(int id);
    // Puts a three-state box in the place of check box `id`.
    CTriStateBox* AttachBox(int id);
    // Keeps the edit's text; true when it differs from the text kept before.
    bool TakeText(int id);
    // Watches an edit's keys for the key timer.
    void WatchKeys(QWidget* edit);

private:
    CObjPropDlg* m_pOwner;
    int m_nExchangeId;
    bool m_bStarted = false;
    std::map<int, QString> m_kept;
    std::map<int, CSpinEdit*> m_spins;
    std::map<int, CTriStateBox*> m_boxes;
    class KeyWatch;
    KeyWatch* m_watch = nullptr;
};

// One design dot at 300 dpi, the step of the pages' length fields (mm).
inline constexpr float kDotMm = 0.084667f;

// Marks a control as the starter of a coupled update while it lives: the
// first check to run marks itself and clears the mark when it is done.
class SyncScope {
public:
    explicit SyncScope(QWidget* me) : starter_(SyncingControl == nullptr) {
        if (starter_) SyncingControl = me;
    }
    ~SyncScope() {
        if (starter_) SyncingControl = nullptr;
    }
    SyncScope(const SyncScope&) = delete;
    SyncScope& operator=(const SyncScope&) = delete;

private:
    bool starter_;
};

// Sets or clears one bit of a mask.
inline void SetBit(PropMask& m, int bit, bool on) { m.Set(bit, on); }
// Clears bits first..last.
inline void ClearBits(PropMask& m, int first, int last) {
    for (int b = first; b <= last; ++b) m.Set(b, false);
}

// Numeric entry field with a spin button and a unit behind the number. The
// value is exchanged as a scaled integer (the number times 10 to the power
// of the stored decimals), so pages keep hundredths of a millimetre or
// tenths of a percent without floating point on their side.
#pragma once
#include <QLineEdit>
#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <functional>

#include "framework/Messages.h"

namespace brelo {
class Dialog;
}

class CSpinEdit;

// The spin button beside the field: the upper half steps up, the lower half
// steps down; a press gives the field the keyboard focus first.
class CSpinWnd : public QWidget {
public:
    explicit CSpinWnd(CSpinEdit* owner, QWidget* parent);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;

private:
    CSpinEdit* owner_;
};

class CSpinEdit : public QLineEdit {
public:
    explicit CSpinEdit(QWidget* parent = nullptr);
    ~CSpinEdit() override;

    // Takes the place of edit `id` of the dialog, reports its changes to the
    // dialog as EN_CHANGE and creates the spin button.
    bool Attach(brelo::Dialog& dialog, int id);
    // Creates the spin button beside the field and right-aligns the text.
    void PreSubclassWindow();
    // Who hears of changes: WM_COMMAND (id, EN_CHANGE) to a window, or a
    // function.
    void SetNotify(brelo::HWND owner, int id) {
        owner_ = owner;
        id_ = id;
    }
    void SetOnChange(std::function<void()> fn) { onChange_ = std::move(fn); }

    void SetRange(float lower, float upper) {
        m_fMin = lower;
        m_fMax = upper;
    }
    float GetMin() const { return m_fMin; }
    float GetMax() const { return m_fMax; }
    void SetStep(float step) { m_fStep = step; }
    void SetDecimals(int decimals, int shownDecimals = -1) {
        m_nDecimals = std::max(0, std::min(decimals, 9));
        m_nShowDecimals = shownDecimals < 0 ? m_nDecimals : shownDecimals;
    }
    void SetUnitKind(int kind) { m_nUnitKind = kind; }
    void SetWrap(bool wrap) { m_bWrap = wrap; }
    void SetHasValue(bool has) { m_bHasValue = has; }
    bool HasValue() const { return m_bHasValue; }

    void SetValue(int value);
    void SetDisplayValue(double number);
    int GetValue() const;
    float ParseText() const;
    QString GetUnitText() const;

    void EnableControl(bool enable);
    void ShowSpin(bool show);
    CSpinWnd* Spin() const { return m_spin; }

    void StepUp();
    void StepDown();
    // Rewrites the text on the step grid (what leaving the field does).
    void CommitText();
    double SnapToStep(double x) const;

    bool IsEdited() const { return m_bEdited; }

protected:
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    void moveEvent(QMoveEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void OnTextChanged();
    void Notify();
    void PlaceSpin();
    void SelectNumber();
    // The typed number as a scaled integer, and whether it lies outside the
    // range (then the clamped bound is the value).
    std::int64_t ParseScaled() const;
    double Scale() const;

    int m_nDecimals = 0;
    int m_nShowDecimals = 0;
    int m_nUnitKind = 0;
    bool m_bHasValue = true;
    int m_nValue = 0;
    bool m_bWrap = false;
    bool m_bEdited = true;
    bool m_bStepping = false;
    bool m_bCommit = true;
    bool m_bShowSpin = true;
    float m_fMin = -65536.0f;
    float m_fMax = 65535.0f;
    float m_fStep = 1.0f;
    QPointer<CSpinWnd> m_spin;

    brelo::HWND owner_ = nullptr;
    int id_ = 0;
    std::function<void()> onChange_;
};

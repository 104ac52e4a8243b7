// The mouse tools of the design view: the selection tool (select, move,
// copy by dragging, resize by handles, corner radius, picture pan, arrow
// keys) and the drawing tool (one new element, then back to selecting).
// The view hands them Qt's events as mouse flags, design points and key
// codes.
#pragma once
#include <QPoint>
#include <QString>
#include <optional>
#include <vector>

#include "document/view/Undo.h"

class CGTxt;
class CWObj;
class CDesignView;
class Selection;
class IDesignViewFrame;

// Mouse flags and modifier bits as the tools read them.
enum : int { MK_LBUTTON = 1, MK_RBUTTON = 2, MK_SHIFT = 4, MK_CONTROL = 8 };
enum : int { MOD_CTRL = 1, MOD_ALT = 2, MOD_SHIFT = 4 };
enum : int { VK_SHIFT = 16, VK_CONTROL = 17, VK_MENU = 18, VK_ESCAPE = 27, VK_LEFT = 37, VK_UP = 38,
             VK_RIGHT = 39, VK_DOWN = 40, VK_DELETE = 46 };

// Each tool belongs to one view (which outlives it) and works on it.
class CToolBase {
public:
    CToolBase(CDesignView& view, int kind);
    virtual ~CToolBase() = default;
    virtual void OnLButtonDown(int flags, QPoint p);
    virtual void OnLButtonUp(int flags, QPoint p);
    virtual void OnMouseMove(int flags, QPoint p);
    virtual void OnLButtonDblClk(int, QPoint) {}
    virtual void OnRButtonDown(int flags, QPoint p);
    virtual void OnRButtonUp(int flags, QPoint p);
    virtual void OnRButtonDblClk(int, QPoint) {}
    virtual void OnMouseWheel(int, int, QPoint) {}
    virtual void OnKeyDown(int key, int repeat, int flags);
    virtual void OnKeyUp(int key, int repeat, int flags);

    void AdjustForScroll(QPoint& p) const;
    void SnapPoint(QPoint& p) const;
    CWObj* FindElementAt(QPoint p, int* code) const;
    // The Alt key as the current event gives it (the view sets it).
    static void SetAltDown(bool down);
    static bool AltDown();

    int m_kind;
    int m_button = 0;
    int m_modifiers = 0;
    int m_flags = 0;
    QPoint m_last;
    int m_moved = 0;
    int m_repeat = 0;
    int m_lastKey = 0;

protected:
    int ModifiersOf(int flags) const;
    // Opens the undo step of a drag or key run over `elements`, each
    // snapshotted; none without elements. A step an earlier drag left open
    // stays in the history.
    void OpenStep(int type, const std::vector<CWObj*>& elements);
    // The step in progress stays (the drag ended), or is withdrawn (it
    // changed nothing).
    void KeepStep();
    void WithdrawStep();
    std::optional<UndoStep> m_step;

    CDesignView* View() const { return m_view; }
    IDesignViewFrame& Frame() const;
    // The document's selection; its primary (first) element; makes an
    // element the primary one; the selected elements in order.
    Selection& Sel() const;
    CWObj* Primary() const;
    void MakePrimary(CWObj* e) const;
    std::vector<CWObj*> SelectionVector() const;
    void Redraw() const;
    void Modified() const;
    // The ribbon's face text as it stands, and as a font face for a text
    // (a symbology name left there by a barcode tool is no font: empty
    // then); the ribbon's size, 0 when it shows none.
    QString RibbonFaceText() const;
    QString RibbonFontFace() const;
    int RibbonSize() const;
    // A new text or barcode takes the ribbon's face and size (else the
    // view's defaults). A barcode tool draws the symbology the face box
    // names; when the box names none of the tool's kind, the one the box
    // then offers.
    void TakeRibbonText(CWObj* e, int toolType) const;
    // A clicked text's height: one line of a sample in the ribbon's face
    // and size (else the text's face, else Arial, and 12) with margins of 4.
    int ClickedTextHeight(CGTxt* t) const;

private:
    CDesignView* m_view;
};

class CToolSelect : public CToolBase {
public:
    explicit CToolSelect(CDesignView& view) : CToolBase(view, 0) {}
    void OnLButtonDown(int flags, QPoint p) override;
    void OnLButtonUp(int flags, QPoint p) override;
    void OnMouseMove(int flags, QPoint p) override;
    void OnLButtonDblClk(int flags, QPoint p) override;
    void OnRButtonDown(int flags, QPoint p) override;
    void OnKeyDown(int key, int repeat, int flags) override;
    void OnKeyUp(int key, int repeat, int flags) override;

    static bool IsLocked(const CWObj* e);
    void MoveSelection(int modifiers, QPoint p);
    void ConstrainMove(int modifiers, QPoint& p);
    void ResizeSelection(int modifiers, QPoint p, int final);
    int Mode() const { return m_mode; }
    QPoint PressPoint() const { return m_press; }

private:
    void CopyByDragging();
    void EndEdits(bool cancel);
    void RadiusStep(QPoint p);
    QPoint ToWindow(QPoint design) const;

    QPoint m_press;
    int m_mode = 0;
    int m_panArrange = 0, m_panPortrait = 0, m_panX = 0, m_panY = 0;
};

class CToolDraw : public CToolBase {
public:
    explicit CToolDraw(CDesignView& view) : CToolBase(view, 1) {}
    void OnLButtonDown(int flags, QPoint p) override;
    void OnLButtonUp(int flags, QPoint p) override;
    // The right button draws as the left one, without Shift and Ctrl; a
    // drawing it ends opens the context menu of the new element.
    void OnRButtonDown(int flags, QPoint p) override;
    void OnRButtonUp(int flags, QPoint p) override;
    void OnMouseMove(int flags, QPoint p) override;
    void OnKeyDown(int key, int repeat, int flags) override;
    int GetType() const { return m_type; }
    void SetType(int type) { m_type = type; }
    CWObj* Drawing() const { return m_element; }

private:
    int m_type = 0;
    CWObj* m_element = nullptr;
    QPoint m_press;
    bool m_right = false;  // the drawing runs on the right button
};

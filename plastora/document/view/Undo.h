// The design's undo history: one manager keeps the undo steps (oldest
// first) and the redo steps. A step is one user action over a set of
// elements; each item keeps a private copy of its element taken before the
// change and the mask of the properties the action may change, so undo and
// redo both exchange the masked properties between element and copy. An
// edit records its step through one UndoStep object; every step carries
// the words that name its kind.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <vector>

#include "model/PropMask.h"
#include "model/SelList.h"
#include "model/SelectionEdits.h"

class CDDoc;
class CWObj;

enum UndoActionType : int {
    UA_INSERT = 1, UA_DELETE = 2, UA_MOVE = 3, UA_RESIZE = 4, UA_ROTATE = 5, UA_RADIUS = 6,
    UA_PROPDIALOG = 7, UA_FILL = 8, UA_LINECOLOR = 9, UA_LINEWIDTH = 10, UA_LINESTYLE = 11,
    UA_BINDFIELD = 12, UA_UNBINDFIELD = 13, UA_LASERPOWER = 14, UA_LASERSPEED = 15, UA_LASERANGLE = 16,
    UA_ZORDER = 17, UA_LAYER = 18, UA_FIXED = 19, UA_SIDECOLOR = 22, UA_BGSET = 23, UA_BGDELETE = 24,
    UA_CONTRAST = 25, UA_BRIGHTNESS = 26, UA_COLOREFFECT = 27, UA_AUTOEFFECT = 28, UA_ARRANGE = 29,
    UA_PICSCALE = 30, UA_PICOFFSET = 31, UA_FINDPORTRAIT = 32, UA_ZOOMMETHOD = 33, UA_PICMIRROR = 34,
    UA_PICROTATION = 35, UA_REPLACEPIC = 36, UA_OPACITY = 37, UA_FONTFACE = 38, UA_FONTSIZE = 39,
    UA_TEXTSTYLE = 40, UA_FONT = 41, UA_SPACES = 42, UA_TEXTOPTION = 43, UA_TEXTCOLOR = 44,
    UA_ALIGN = 45, UA_TEXTCONTENT = 46, UA_SYMBOLOGY = 47, UA_BARSIZE = 48, UA_BAROPTIONS = 49,
    UA_BARFLAGS = 50, UA_BARCOLOR = 51, UA_BARDATA = 52, UA_ZIPCODE = 53,
};
inline constexpr int kUndoTypeCount = 53;

// The words that name a step of an action type (what the Edit menu can show
// beside Undo and Redo); empty for a type that is never recorded.
const char* UndoKindDescription(int type);

// 0: only undo offered, 1: only redo, 2: both.
enum UndoState : int { US_UNDO = 0, US_REDO = 1, US_BOTH = 2 };

struct _tagUndoItem {
    CWObj* element = nullptr;  // not owned; null for a data-only item
    PropMask mask;
    std::unique_ptr<CWObj> clone;
    uint32_t color = 0;                           // type 22
    std::array<std::vector<CWObj*>, 3> lists;     // type 17: main, black-panel, overlay lists
    bool hasData = false;
};

struct CUndoData {
    int type = 0;
    // Named after the type the step was opened with; undo and redo of an
    // insert, delete or background step change the type, not the words.
    const char* description = "";
    uint64_t serial = 0;  // tells the steps apart, also after a Clear
    std::vector<CWObj*> remembered;
    std::vector<std::unique_ptr<_tagUndoItem>> items;

    _tagUndoItem* CreateItem(CWObj* element);
    _tagUndoItem* FindItem(const CWObj* element) const;
};

// What the undo rules need of the design view whose design they keep (the
// view hands it to its document's history with CUndo::SetView). Without a view the current
// side is the document's and the view's parts are left out.
class IUndoView {
public:
    virtual ~IUndoView() = default;
    virtual int CurrentSide() = 0;
    // Leaves the background editing of `side` when that side is in it.
    virtual void LeaveBackgroundEdit(int side) = 0;
    virtual void SetSideBackground(int side, int on) = 0;
    // The view draws the side's main, black-panel and overlay lists.
    virtual void UseSideLists(int side) = 0;
};

// The history of one document (its owner, which outlives it).
class CUndo {
public:
    explicit CUndo(CDDoc& doc);
    ~CUndo();
    CUndo(const CUndo&) = delete;
    CUndo& operator=(const CUndo&) = delete;

    // The recording calls UndoStep makes (edits record through UndoStep):
    // a new step (newStep 1, or 0 for the last step) and one snapshot.
    int AddUndo(int newStep, int type, CWObj* element, const SelectionList* list);
    int AddUndo(int newStep, int type, CWObj* element, const std::vector<CWObj*>* list);
    int AddUndoData(int newStep, int type, const void* data, int size, const SelectionList* list);
    int AddUndoList(int newStep, int type, const std::vector<CWObj*>* elements, const SelectionList* remembered);
    void SaveItemState(int type, _tagUndoItem* item, CWObj* element, int size);
    int UndoRedo(int undo);
    int DropLast();
    // The view the rules work on (not owned), or null.
    void SetView(IUndoView* view) { m_view = view; }
    void SetJoinFlag(int flag) { m_join = flag ? 1 : 0; }
    int GetJoinFlag() const { return m_join; }
    void Clear();
    bool CanUndo() const { return !m_undo.empty(); }
    bool CanRedo() const { return !m_redo.empty(); }
    int GetState() const { return m_state; }
    bool IsUndoEnabled() const { return CanUndo() && (m_state == US_UNDO || m_state == US_BOTH); }
    bool IsRedoEnabled() const { return CanRedo() && (m_state == US_REDO || m_state == US_BOTH); }

    // Whether any step names an element (items and remembered lists).
    bool Names(const CWObj* element) const;
    std::size_t UndoCount() const { return m_undo.size(); }
    std::size_t RedoCount() const { return m_redo.size(); }
    const CUndoData* LastUndo() const { return m_undo.empty() ? nullptr : m_undo.back().get(); }
    const CUndoData* LastRedo() const { return m_redo.empty() ? nullptr : m_redo.back().get(); }
    // Frees what the history no longer names (taken-out background pictures,
    // elements a save purged).
    void ReleaseUnnamed();
    // Takes over an element that left every list (a deleted side
    // background): kept while a step names it, freed afterwards.
    void Retire(CWObj* element);

    // The history announces itself: every listener is called after a step
    // was opened, undone, redone or withdrawn and after the history was
    // cleared (so the Undo and Redo commands and whatever shows the
    // design's state follow). A listener may remove itself.
    int AddListener(std::function<void()> listener);
    void RemoveListener(int key);

private:
    std::list<std::unique_ptr<CUndoData>> m_undo;
    std::list<std::unique_ptr<CUndoData>> m_redo;
    std::vector<CWObj*> m_outOfLists;  // owned: background pictures an undo took out
    int m_state = US_UNDO;
    int m_join = 0;
    std::vector<std::pair<int, std::function<void()>>> m_listeners;
    int m_nextListener = 1;
    IUndoView* m_view = nullptr;
    CDDoc& m_doc;
    int CurrentSide() const;
    void ApplyRule(CUndoData& step);
    uint64_t m_nextSerial = 1;
    void NewStep(int type);
    void Announce();
};

// One undo step as one object: opened with its action type over the
// remembered selection, the elements it changes added before each change,
// then committed. A step that is not committed is withdrawn when the object
// goes (a cancelled or failed edit), and Commit withdraws a step to which
// nothing was added. Opening discards the redo steps, as any new step does;
// withdrawing leaves the undo steps as they were. While the history joins
// (UndoJoin), the step's snapshots go into the history's last step, which
// stays whatever this step does.
class UndoStep final : public IElementChangeSink {
public:
    UndoStep(CUndo& history, int type, const SelectionList* remembered);
    UndoStep(CUndo& history, int type, const std::vector<CWObj*>* remembered);
    ~UndoStep() override;
    UndoStep(const UndoStep&) = delete;
    UndoStep& operator=(const UndoStep&) = delete;

    // Snapshots `element` for the step's type, or for `type` (a further
    // property group of the same change).
    void Add(CWObj* element);
    void Add(CWObj* element, int type);
    // A data-only item (the side colour before it changes).
    void AddData(const void* data, int size);
    void Changing(CWObj* element) override { Add(element); }

    // Keeps the step when anything was added to it, else withdraws it;
    // returns whether it was kept.
    bool Commit();
    // Keeps the step even when nothing was added to it (its remembered
    // selection alone is the step).
    void Keep();
    // Withdraws the step now (a later Commit or Keep does nothing).
    void Withdraw();

    int Type() const { return m_type; }
    const char* Description() const { return UndoKindDescription(m_type); }
    // Whether the snapshots go into the step the history already had.
    bool Joined() const { return m_joined; }
    // The snapshots and data items added so far.
    int Count() const { return m_count; }
    bool IsOpen() const { return !m_done; }

private:
    CUndo& m_history;
    int m_type;
    bool m_joined;
    bool m_done = false;
    int m_count = 0;
    uint64_t m_serial = 0;  // the step this object opened; 0 when joined
};

// While one lives, the steps opened join the history's last step and no
// step is withdrawn (the drawing tool's new element and the edit of its
// content that follows are one step).
class UndoJoin {
public:
    explicit UndoJoin(CUndo& history) : m_history(history) { m_history.SetJoinFlag(1); }
    ~UndoJoin() { m_history.SetJoinFlag(0); }
    UndoJoin(const UndoJoin&) = delete;
    UndoJoin& operator=(const UndoJoin&) = delete;

private:
    CUndo& m_history;
};

// The properties a snapshot of a type adds for an element type; the clone
// mask of the type ("full", "props" or none: empty).
PropMask UndoBitsFor(int actionType, int elementType);
PropMask UndoCloneMaskFor(int actionType, int elementType, bool* makesClone);

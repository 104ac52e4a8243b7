// Process-wide state next to the design's elements: the selection list and
// what the selection has in common, the view's clipboard state, the user
// settings new elements read, and the clean-up of all element lists.
#pragma once
#include <QString>
#include <cstdint>
#include <functional>
#include <list>
#include <vector>

#include "model/CGBase.h"

class CWObj;

// Not owning; the first element is the primary selection. The list is
// read here and changed only through the operations below, which announce
// every change.
using SelectionList = std::list<CWObj*>;
const SelectionList& GetSelList();

// A design's copy and paste state: the bounds of what was copied, where the
// next paste goes and where the element menu was opened.
struct ClipState {
    int32_t copyLeft = 0, copyTop = 0, copyRight = 0, copyBottom = 0;  // all 0: empty
    int32_t pasteX = 0, pasteY = 0;
    int32_t contextX = 0, contextY = 0;  // where the element menu was opened
    int32_t pasteAtPoint = 0;
    int32_t copied = 0;

    void GrowCopyBounds(int left, int top, int right, int bottom);
    void ClearCopyBounds();
    // The next paste 8 units right of and below the copied bounds.
    void ResetPastePosition();
};

// Flag 1: the element ends up once at the end; flag 0: it ends up once in
// front and becomes the primary selection.
void SelectElement(CWObj* element, int flag);
void DeselectElement(CWObj* element);
void ClearSelection();
// The selected elements in another order, the first the primary selection;
// an order that is not the selected elements once each changes nothing.
void ReorderSelection(const SelectionList& order);

// Whatever shows the selection (the ribbon's enabled states, the property
// pane) listens here. The list's own operations announce every change of
// the selection, whoever made it (mouse, key, tool, undo, a dialog):
// SelectElement, DeselectElement of a selected element, ClearSelection of
// a non-empty list, RefreshSelectionState (the summary may have changed)
// and the clean-up of the element lists. Listeners run on the caller's
// thread, after the change; a listener may remove itself.
using SelectionListener = std::function<void()>;
// Returns the key that removes the listener again.
int AddSelectionListener(SelectionListener listener);
void RemoveSelectionListener(int key);
// Changes made while a batch is open are announced once, when the
// outermost batch closes (and only when something changed).
class SelectionBatch {
public:
    SelectionBatch();
    ~SelectionBatch();
    SelectionBatch(const SelectionBatch&) = delete;
    SelectionBatch& operator=(const SelectionBatch&) = delete;
};
CWObj* GetFirstSelected();
int IsSelected(const CWObj* element);
RectRecord GetSelectionBounds();
// The bounds of the elements of `list` that have a frame (all 0: none).
RectRecord GetSelectionBounds(const SelectionList& list);
void RefreshSelectionState();
int GetSelTypeMask();
QString GetCurSelText();
int GetSelFontSize();
int GetSelSymbology();

void RemoveFromList(std::vector<CWObj*>& list, CWObj* element);
// Deletes every element of every side's lists and resets the sides' colours.
void ClearAllElementLists();

int GetImageScaleStep(int index);
void SetImageScaleStep(int index, int value);
int GetImageMoveStep(int index);
void SetImageMoveStep(int index, int value);
int GetBarcodeSizeByFrame();
void SetBarcodeSizeByFrame(int value);
int GetTextOption();
void SetTextOption(int value);

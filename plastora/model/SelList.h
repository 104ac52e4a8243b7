// Process-wide state next to the design's elements: the selection list and
// what the selection has in common, the view's clipboard state, the user
// settings new elements read, and the clean-up of all element lists.
#pragma once
#include <QString>
#include <cstdint>
#include <list>
#include <vector>

#include "model/CGBase.h"

class CWObj;

// Not owning; the first element is the primary selection.
using SelectionList = std::list<CWObj*>;
SelectionList& GetSelList();

struct ClipState {
    int32_t copyLeft = 0, copyTop = 0, copyRight = 0, copyBottom = 0;  // all 0: empty
    int32_t pasteX = 0, pasteY = 0;
    int32_t contextX = 0, contextY = 0;  // where the element menu was opened
    int32_t pasteAtPoint = 0;
    int32_t copied = 0;
};

// Flag 1: the element ends up once at the end; flag 0: it is put in front
// and becomes the primary selection.
void SelectElement(CWObj* element, int flag);
void DeselectElement(CWObj* element);
void ClearSelection();
CWObj* GetFirstSelected();
int IsSelected(const CWObj* element);
RectRecord GetSelectionBounds();
void RefreshSelectionState();
int GetSelTypeMask();
QString GetCurSelText();
int GetSelFontSize();
int GetSelSymbology();

ClipState& GetSelectionRecord();
void GrowCopyBounds(int left, int top, int right, int bottom);
void ClearCopyBounds();
void ResetPastePosition();
void ClearClipState();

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

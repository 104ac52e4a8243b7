// A design's selection and its copy and paste state, the user settings new
// elements read, and the clean-up of all element lists.
#pragma once
#include <QString>
#include <cstdint>
#include <functional>
#include <list>
#include <vector>

#include "model/CGBase.h"

class CWObj;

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

// Whatever shows the selection (the ribbon's enabled states, the property
// pane) listens here.
using SelectionListener = std::function<void()>;
// Not owning; the first element is the primary selection.
using SelectionList = std::list<CWObj*>;

// A design's selection: the selected elements, what they have in common
// and who listens. The list is read here and changed only through the
// operations below, which announce every change of the selection, whoever
// made it (mouse, key, tool, undo, a dialog): Select, Deselect of a
// selected element, Clear of a non-empty list, Refresh (the summary may
// have changed) and the clean-up of the element lists. Listeners run on
// the caller's thread, after the change; a listener may remove itself.
class Selection {
public:
    Selection() = default;
    Selection(const Selection&) = delete;
    Selection& operator=(const Selection&) = delete;

    const SelectionList& List() const { return list_; }
    // Flag 1: the element ends up once at the end; flag 0: it ends up once
    // in front and becomes the primary selection.
    void Select(CWObj* element, int flag);
    void Deselect(CWObj* element);
    void Clear();
    // The selected elements in another order, the first the primary
    // selection; an order that is not the selected elements once each
    // changes nothing.
    void Reorder(const SelectionList& order);
    // Takes an element about to be deleted out of the list without an
    // announcement; true when it was selected.
    bool Forget(const CWObj* element);

    // Returns the key that removes the listener again.
    int AddListener(SelectionListener listener);
    void RemoveListener(int key);
    // Changes made while a batch is open are announced once, when the
    // outermost batch closes (and only when something changed).
    class Batch {
    public:
        explicit Batch(Selection& selection);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        Selection& selection_;
    };

    CWObj* First() const { return list_.empty() ? nullptr : list_.front(); }
    int Contains(const CWObj* element) const;
    RectRecord Bounds() const { return BoundsOf(list_); }
    // The bounds of the elements of `list` that have a frame (all 0: none).
    static RectRecord BoundsOf(const SelectionList& list);
    void Refresh();
    int TypeMask() const { return summary_.typeMask; }
    QString Text() const { return summary_.text; }
    int FontSize() const { return summary_.fontSize; }
    int Symbology() const { return summary_.barcodeKind; }

private:
    struct Summary {
        int typeMask = 0;
        QString text = QStringLiteral("?");
        int fontSize = -1;
        int barcodeKind = -1;
    };
    void Announce();
    void RecomputeSummary();

    SelectionList list_;
    Summary summary_;
    std::vector<std::pair<int, SelectionListener>> listeners_;
    int nextKey_ = 1;
    int batchDepth_ = 0;
    bool pending_ = false;
};

void RemoveFromList(std::vector<CWObj*>& list, CWObj* element);
// Deletes every element of every side's lists (taking them out of the
// selection) and resets the sides' colours.
void ClearAllElementLists(Selection& selection);
// The same for lists no selection points into (a design read without a
// document).
void ClearAllElementLists();

int GetImageScaleStep(int index);
void SetImageScaleStep(int index, int value);
int GetImageMoveStep(int index);
void SetImageMoveStep(int index, int value);
int GetBarcodeSizeByFrame();
void SetBarcodeSizeByFrame(int value);
int GetTextOption();
void SetTextOption(int value);

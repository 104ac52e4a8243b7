// The arrangement edits over a selection: align edges or sizes to the
// primary element, centre on the card, space evenly, turn and mirror, and
// the stacking order of a side's panel lists. The frame edits work on the selection
// they are given, report every element to a sink before they change it
// (the undo step records it there) and return the elements whose frame
// they changed, so the caller can place their handles again.
#pragma once
#include <vector>

#include "model/SelList.h"

class CWObj;
struct SideElementLists;

// Told about each element before an edit changes it.
class IElementChangeSink {
public:
    virtual ~IElementChangeSink() = default;
    virtual void Changing(CWObj* element) = 0;
};

enum class SelectionAlign { Left, Right, Top, Bottom, SameWidth, SameHeight, SameSize };

// Whether the alignment changes sizes (a resize) rather than positions.
bool ChangesSize(SelectionAlign how);

// Every other element with a frame takes the primary's edge or size. Every
// element with a frame is reported, the primary too; it stays as it is. No
// primary with a frame: nothing happens.
std::vector<CWObj*> AlignToPrimary(const SelectionList& selection, SelectionAlign how, IElementChangeSink& sink);

// Moves the selection as one block so that its bounds are centred on a
// card `cardWidth` wide (horizontal) or `cardHeight` high.
std::vector<CWObj*> CentreOnCard(const SelectionList& selection, bool horizontal, int cardWidth, int cardHeight,
                                 IElementChangeSink& sink);

// Spreads the elements between the outer two so that the gaps between
// neighbours are equal; the first element (lowest edge) stays. Fewer than
// two elements with a frame: nothing happens.
std::vector<CWObj*> SpaceEvenly(const SelectionList& selection, bool horizontal, IElementChangeSink& sink);

// Turns every element with a frame by 90, 180 or 270 degrees: a picture
// turns its picture (fit and arrangement follow a quarter turn), any other
// element its rotation, and a text its inner margins with it; a quarter
// turn also turns the frame about its centre.
std::vector<CWObj*> TurnSelection(const SelectionList& selection, int angle, IElementChangeSink& sink);

// Mirrors every element with a frame left to right (or top to bottom): a
// picture flips its picture, any other element its frame.
std::vector<CWObj*> MirrorSelection(const SelectionList& selection, bool horizontal, IElementChangeSink& sink);

// The stacking order within each of a side's three panel lists (main,
// overlay, fluorescent; the background list has none). The elements moved
// are the marked ones, those showing their handles (the selection on the
// side shown); marked elements keep their order among themselves.
enum class StackMove { ToFront, ToBack, Forward, Backward };

// Whether a marked element already stands at the end the move goes to
// (last for the front, first for the back): then nothing moves at all.
bool StackBlocked(const SideElementLists& side, StackMove how);

// To front or back: every marked element of a list goes to that end. One
// place forward or back: every run of adjacent marked elements moves past
// the next unmarked one.
void StackMarked(SideElementLists& side, StackMove how);

// Small operations the design view's commands, the property application
// and the grid edits share.
#pragma once
#include <QString>

#include "model/CGBase.h"
#include "model/CWObj.h"

#include "document/DocDevBlock.h"

class CDDoc;

// The document's installed printer setup, and installing one.
DocDevBlock InstalledSetup(const CDDoc& doc);
void InstallSetup(CDDoc& doc, const DocDevBlock& block);

namespace viewedit {

// The element's graphic as one kind, or null.
template <class T>
T* As(const CWObj* e) {
    return e ? dynamic_cast<T*>(e->GetGraphic()) : nullptr;
}

// Whether the element is the background picture of any card side.
bool IsSideBackground(const CWObj* e);
// Brings an angle into 0..359.
int NormaliseAngle(int degrees);
// Turns the frame about its centre for an odd number of quarter turns
// (width and height exchanged); other turns leave it.
void TurnFrameAboutCentre(CGBase* g, int turn);
// A data field takes a new value (cut to 1023 characters; its length is the
// count of characters), and every text and barcode bound to the field, on
// every side and panel, re-reads it.
void SetFieldValueAndRefresh(int fieldIndex, const QString& value);
// Tracker handles follow the element's frame.
void PlaceHandles(CWObj* e);

}  // namespace viewedit

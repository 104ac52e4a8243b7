// A design element: one graphic object placed on a card side, with its
// selection tracker and its edit shadow (a second element of the same type
// that holds the working copy during a gesture or the backup during the
// property dialog). Every transfer between an element and its shadow goes
// through a PropMask.
#pragma once
#include <cstdint>

#include "model/CGBase.h"
#include "model/PropMask.h"

class CGTrack;
class QPainter;
namespace brelo {
class Archive;
struct ArchiveClass;
}

// Laser values of element creation: power, speed/step, unused, angle.
struct LaserRecord {
    int32_t power = 0;
    int32_t speed = 0;
    int32_t unused = 0;
    int32_t angle = 0;
};

// Text properties of element creation, copied as one block over the text
// object's size, style, colour and face.
struct TextPropsRecord {
    int32_t size = 12;
    uint32_t style = 0;  // low byte: 1 bold, 2 italic, 4 underline, 8 strikeout
    uint32_t color = 0;
    char16_t face[32] = u"Arial";
};

// Tracker handle mask of an element type (15 for an unknown type).
int HandleMaskForType(int type);

// The archive class of design elements.
extern const brelo::ArchiveClass kCWObjClass;

class CWObj {
public:
    CWObj(int shadow, CWObj* partner, int type, int handleMask);
    virtual ~CWObj();
    CWObj(const CWObj&) = delete;
    CWObj& operator=(const CWObj&) = delete;

    // Stores or loads the type and the graphic's serial form. A load that
    // fails (truncated stream, unknown type, damaged record) returns false
    // and leaves the element without a graphic; the caller discards it.
    virtual bool Serialize(brelo::Archive& ar);
    virtual void CreateGraphic(int side, int layer, int fixed, const RectRecord& rect, const PenRecord& pen,
                               const FillRecord& fill, const LaserRecord& laser);
    virtual void CopyPropsByMask(const CWObj* src, const PropMask& mask);
    virtual void CopyAllPropsFrom(const CWObj* src);
    virtual void CopyGraphicTo(CWObj* other) const;
    virtual void BeginEdit(int mode);
    virtual void BeginEditBackup(int mode);
    virtual void RestoreGroupsFromShadow(uint32_t groups);
    virtual void RestoreFromShadow(const PropMask& mask);
    virtual void EndEdit();
    virtual void CancelEdit();
    virtual void SwapGroupsWithShadow(uint32_t groups);
    virtual void SwapWithShadow(const PropMask& mask);
    virtual void SwapGroupsWith(CWObj* other, uint32_t groups);
    virtual void SwapPropsByMask(CWObj* other, const PropMask& mask);
    virtual void SwapPropsByMaskRefresh(CWObj* other, const PropMask& mask);
    virtual int HitTest(int x, int y);
    virtual int WriteRecord(void* buffer, int size) const;
    virtual void Draw(QPainter* dc);
    virtual void DrawShadow(QPainter* dc);
    virtual void DrawTracker(QPainter* dc);
    virtual int TrackMouse(int x, int y);

    void SetDeleted(int flag) { m_deleted = flag; }
    int IsDeleted() const { return m_deleted; }
    int IsEditing() const { return m_editing; }
    int IsShadow() const { return m_shadow; }
    int GetType() const { return m_type; }
    int GetEditMode() const { return m_editMode; }
    int IsBackupEdit() const { return m_backupEdit; }
    CGBase* GetGraphic() const { return m_graphic; }
    CGTrack* GetTracker() const { return m_tracker; }
    // The shadow of an owner; null for a shadow.
    CWObj* GetShadow() const { return m_shadow ? nullptr : m_partner; }
    // Owner for a shadow, shadow for an owner.
    CWObj* GetPartner() const { return m_partner; }
    void SetShowMarks(int flag) { m_showMarks = flag; }
    int GetShowMarks() const { return m_showMarks; }
    int m_halfXPending = 0;  // read and cleared by the design view
    int m_halfYPending = 0;

private:
    void CreateTracker(int mask);
    bool MatchesType(const CWObj* other) const;
    void SetIdleLook();

    int32_t m_shadow;
    int32_t m_editing = 0;
    int32_t m_backupEdit = 0;
    CWObj* m_partner;
    int32_t m_editMode = 0;
    int32_t m_type;
    CGBase* m_graphic = nullptr;
    CGTrack* m_tracker = nullptr;
    int32_t m_deleted = 0;
    int32_t m_showMarks = 1;
};

// A new owner element of a type (0-6) with its graphic, shadow and tracker;
// null for another type or when the graphic could not be made.
CWObj* CreateElement(uint8_t side, uint8_t layer, int32_t fixed, int type, const RectRecord& rect,
                     const PenRecord& pen, const FillRecord& fill, const TextPropsRecord& text,
                     const LaserRecord& laser);
// An element to read from a design file: type 0, handle mask 15, no graphic.
CWObj* CreateEmptyElement();
// The graphic object of an element type; null for another type.
CGBase* NewGraphicOfType(int type);

// An element as an object of class "CWObj" (schema 0): the object tag, then
// its serial form. Reading creates it with CreateEmptyElement; a null tag
// gives null with the archive still good. A damaged element, an unknown
// class or a second reference to an element already read fails the archive
// and gives null, with nothing left allocated.
bool WriteElementObject(brelo::Archive& ar, CWObj* element);
CWObj* ReadElementObject(brelo::Archive& ar);

// Kinds of elements bound to a data field: 0x10 image, 0x20 text, 0x40
// barcode, over every element list of the document; 0 for -1.
int FieldUsageMask(int fieldIndex);

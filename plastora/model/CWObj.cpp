// The design element: makes its graphic object of a type and its tracker,
// copies properties to and from its shadow by mask, and creates elements
// from their placement and property records.
#include "model/CWObj.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <cstring>
#include <exception>
#include <new>

#include "model/CGBar.h"
#include "model/CGImg.h"
#include "model/CGShapes.h"
#include "model/CGTrack.h"
#include "model/CGTxt.h"
#include "model/ElementLists.h"
#include "model/FieldLookup.h"
#include "platform/Archive.h"
#include "platform/MessageBox.h"
#include "platform/Text.h"


// The code pairs each design element with a shadow element of the same type, which holds the state
// of an edit until it is accepted. Beginning an edit copies masked properties from the element
// into the shadow, the shadow is drawn as the preview during a gesture, and ending the edit copies
// the properties back. Cancelling copies nothing back. Loading builds the graphic, tracker and
// shadow first and then reads the graphic's data into them. Mask copies and swaps do nothing
// unless both sides have a graphic and the same type.
const brelo::ArchiveClass kCWObjClass{"CWObj", 0};

namespace {

// Bits a gesture copies into the shadow: side, layer, geometry, flips, laser.
constexpr PropMask kGestureMask = PropMask::Of({0, 1, 3, 4, 5, 6, 7, 8, 9, 16, 17, 18});
// Side, layer and geometry.
constexpr PropMask kPlacementGeometryMask = PropMask::Of({0, 1, 3, 4, 5, 6, 7, 8, 9});

}  // namespace

// The results are bit sets for the tracker: 255 is bits 0 to 7, 767 adds bit 9 to those, 129 is
// bits 0 and 7, and 15 is bits 0 to 3.
int HandleMaskForType(int type) {
    switch (type) {
    case ET_RECT: case ET_OVAL: case ET_TEXT: case ET_BARCODE: return 255;
    case ET_RRECT: case ET_IMAGE: return 767;
    case ET_LINE: return 129;
    default: return 15;
    }
}

// The caller owns the result. Null means the type has no graphic class here, and both
// CreateGraphic and Serialize rely on that answer.
CGBase* NewGraphicOfType(int type) {
    switch (type) {
    case ET_RECT: return new CGRect;
    case ET_RRECT: return new CGRRect;
    case ET_OVAL: return new CGOval;
    case ET_LINE: return new CGLine;
    case ET_IMAGE: return new CGImg;
    case ET_TEXT: return new CGTxt;
    case ET_BARCODE: return new CGBar;
    default: return nullptr;
    }
}

CWObj::CWObj(int shadow, CWObj* partner, int type, int handleMask)
    : m_shadow(shadow), m_partner(partner), m_type(type) {
    CreateTracker(handleMask);
}

CWObj::~CWObj() {
    delete m_tracker;
    m_tracker = nullptr;
    // Ownership runs one way: a shadow's partner is the element that owns it, so deleting it from
    // here would destroy the owner a second time.
    if (!m_shadow) {
        delete m_partner;
        m_partner = nullptr;
    }
    delete m_graphic;
    m_graphic = nullptr;
}

void CWObj::CreateTracker(int mask) {
    m_tracker = new CGTrack(mask);
    m_tracker->SetOwner(this);
}

// The type check lets the graphics' mask methods receive an object of their own class behind the
// CGBase reference. An element never matches itself, and a null argument is refused.
bool CWObj::MatchesType(const CWObj* other) const {
    return other && other != this && other->m_type == m_type && other->m_graphic && m_graphic;
}

// Builds the graphic here and then, through one recursive call, an equal one in the shadow. The
// new graphic is made before the old one is deleted, so an exception or an unsupported type leaves
// the existing graphic in place. Nothing is returned, so callers check the graphic afterwards.
void CWObj::CreateGraphic(int side, int layer, int fixed, const RectRecord& rect, const PenRecord& pen,
                          const FillRecord& fill, const LaserRecord& laser) {
    CGBase* g = nullptr;
    try {
        g = NewGraphicOfType(m_type);
    } catch (const std::exception& e) {
        brelo::MessageBox(brelo::Utf8ToU16(e.what()), u"", brelo::MB_OK);
        return;
    }
    if (!g) return;
    delete m_graphic;
    m_graphic = g;
    g->m_side = static_cast<uint8_t>(side);
    g->m_layer = static_cast<uint8_t>(layer);
    g->m_fixed = fixed;
    g->m_x = rect.left;
    g->m_y = rect.top;
    g->m_width = rect.right - rect.left;
    g->m_height = rect.bottom - rect.top;
    g->SetPen(pen);
    g->SetFill(fill);
    g->m_laserPower = laser.power;
    g->m_laserSpeed = laser.speed;
    g->m_laserAngle = laser.angle;
    // This return ends the recursion; without it the shadow would call back into its owner.
    if (m_shadow) return;
    // An existing partner is reused with the type it was constructed with, so code that changes
    // m_type must drop the partner first, as Serialize does.
    if (!m_partner) m_partner = new CWObj(1, this, m_type, HandleMaskForType(m_type));
    m_partner->CreateGraphic(side, layer, fixed, rect, pen, fill, laser);
}

CWObj* CreateElement(uint8_t side, uint8_t layer, int32_t fixed, int type, const RectRecord& rect,
                     const PenRecord& pen, const FillRecord& fill, const TextPropsRecord& text,
                     const LaserRecord& laser) {
    if (type < 0 || type >= kElementTypeCount) return nullptr;
    auto* e = new CWObj(0, nullptr, type, HandleMaskForType(type));
    e->CreateGraphic(side, layer, fixed, rect, pen, fill, laser);
    // CreateGraphic reports failure only by leaving no graphic, so the half-made element is
    // discarded here.
    if (!e->GetGraphic()) {
        delete e;
        return nullptr;
    }
    e->GetTracker()->UpdateHandles();
    if (type == ET_TEXT) {
        auto* t = static_cast<CGTxt*>(e->GetGraphic());
        t->m_size = text.size;
        t->m_style = static_cast<uint8_t>(text.style & 0xFF);
        t->m_textColor = text.color;
        // The array has 32 units and at most 31 are copied, so after the clearing the last unit
        // stays zero and the name is terminated. The factor 2 turns units into bytes.
        std::memset(t->m_face, 0, sizeof t->m_face);
        std::memcpy(t->m_face, text.face, brelo::U16Length(text.face, 31) * 2);
    }
    return e;
}

// Gives ReadElementObject a shell to load into: it has a tracker but no graphic, and its rectangle
// type and mask of 15 are replaced by Serialize.
CWObj* CreateEmptyElement() { return new CWObj(0, nullptr, ET_RECT, 15); }

// The stream holds the type first and then the graphic's own data. On loading, a type that is
// refused leaves the element as it was, because the checks come before anything is deleted.
bool CWObj::Serialize(brelo::Archive& ar) {
    if (ar.IsStoring()) {
        if (!m_graphic) {
            ar.Fail("element without a graphic");
            return false;
        }
        ar.WriteI32(m_type);
        return m_graphic->Serialize(ar);
    }
    const int32_t type = ar.ReadI32();
    if (!ar.Ok()) return false;
    if (type < 0 || type >= kElementTypeCount) {
        ar.Fail("unknown element type");
        return false;
    }
    // A graphic of a class not built into this program is refused like an
    // unknown type.
    CGBase* probe = NewGraphicOfType(type);
    if (!probe) {
        ar.Fail("unsupported element type");
        return false;
    }
    delete probe;
    // The old shadow was built for the old type. Removing it makes CreateGraphic construct one
    // that matches the type just read.
    if (!m_shadow) {
        delete m_partner;
        m_partner = nullptr;
    }
    delete m_graphic;
    m_graphic = nullptr;
    m_type = type;
    delete m_tracker;
    CreateTracker(HandleMaskForType(type));
    // The zero values are placeholders that the read below replaces in this graphic; the shadow
    // keeps them until an edit copies properties into it.
    CreateGraphic(0, 0, 0, RectRecord{}, PenRecord{0, 0, 0}, FillRecord{0, 0, 0}, LaserRecord{});
    if (!m_graphic || !m_graphic->Serialize(ar)) {
        // Never a half-built element: the caller discards it.
        if (!m_shadow) {
            delete m_partner;
            m_partner = nullptr;
        }
        delete m_graphic;
        m_graphic = nullptr;
        // An error the archive has already recorded is kept; the general message is used only when
        // there is none.
        if (ar.Ok()) ar.Fail("damaged element");
        return false;
    }
    m_tracker->SetOwner(this);
    // Handles are placed only now, since the geometry was zero until the graphic had been read.
    m_tracker->UpdateHandles();
    return true;
}

void CWObj::CopyPropsByMask(const CWObj* src, const PropMask& mask) {
    if (!MatchesType(src)) return;
    m_graphic->CopyPropsByMask(*src->m_graphic, mask);
}

void CWObj::CopyAllPropsFrom(const CWObj* src) { CopyPropsByMask(src, PropMask::AllButContent()); }

// Copies from this element into the other, the reverse direction of CopyPropsByMask. Rectangles
// and ovals need just the base properties, images use their own copy routine, and the remaining
// types use the virtual CopyFrom.
void CWObj::CopyGraphicTo(CWObj* other) const {
    if (!other || !other->m_graphic || !m_graphic || other->m_type != m_type) return;
    switch (m_type) {
    case ET_RECT:
    case ET_OVAL:
        other->m_graphic->CopyBaseProps(*m_graphic);
        break;
    case ET_IMAGE:
        static_cast<CGImg*>(other->m_graphic)->CopyImageFrom(*static_cast<const CGImg*>(m_graphic));
        break;
    default:
        other->m_graphic->CopyFrom(*m_graphic);
        break;
    }
}

// Mode 5 copies all but the content and leaves the shadow's look alone. The other modes copy the
// gesture bits and then give the shadow a preview look. The editing flags are set even when there
// is no shadow to fill.
void CWObj::BeginEdit(int mode) {
    m_editing = 1;
    m_editMode = mode;
    m_backupEdit = mode == 5;
    CWObj* shadow = GetShadow();
    if (!shadow || !shadow->m_graphic) return;
    shadow->CopyPropsByMask(this, mode == 5 ? PropMask::AllButContent() : kGestureMask);
    if (mode == 5) return;
    // Modes 2, 3 and 4 preview as an unfilled outline with pen style 2, and the rest as a white
    // filled shape with pen style 0. This is set after the copy so that the copy cannot replace
    // it.
    const bool dotted = mode == 2 || mode == 3 || mode == 4;
    shadow->m_graphic->SetPen(PenRecord{static_cast<uint16_t>(dotted ? 2 : 0), 1, 0});
    shadow->m_graphic->SetFill(FillRecord{dotted ? 0 : 1, 0xFFFFFF, 255});
}

// Differs from BeginEdit in what it copies: mode 5 takes the content too, and the other modes
// leave out bits 16, 17 and 18.
void CWObj::BeginEditBackup(int mode) {
    m_editing = 1;
    m_editMode = mode;
    m_backupEdit = mode == 5;
    CWObj* shadow = GetShadow();
    if (!shadow || !shadow->m_graphic) return;
    shadow->CopyPropsByMask(this, mode == 5 ? PropMask::All() : kPlacementGeometryMask);
    if (mode == 5) return;
    const bool dotted = mode == 2 || mode == 3 || mode == 4;
    shadow->m_graphic->SetPen(PenRecord{static_cast<uint16_t>(dotted ? 2 : 0), 1, 0});
    shadow->m_graphic->SetFill(FillRecord{dotted ? 0 : 1, 0xFFFFFF, 255});
}

void CWObj::RestoreGroupsFromShadow(uint32_t groups) { RestoreFromShadow(MaskFromGroups(groups)); }

// Meant for the owning element, whose partner is the shadow. The editing flag is cleared even if
// the copy was refused.
void CWObj::RestoreFromShadow(const PropMask& mask) {
    CopyPropsByMask(m_partner, mask);
    m_editing = 0;
}

// Pen style 255 with no fill is the same pair that Draw tests before it frames a text or bar code.
void CWObj::SetIdleLook() {
    CWObj* shadow = GetShadow();
    if (!shadow) return;
    if (shadow->m_graphic) {
        shadow->m_graphic->SetPen(PenRecord{255, 1, 0});
        shadow->m_graphic->SetFill(FillRecord{0, 0xFFFFFF, 255});
    }
    shadow->m_tracker->SetHandles(0, 0);
}

void CWObj::EndEdit() {
    if (!m_editing || !m_graphic) return;
    // The flips are noted before the restore overwrites them, so that AfterResize can be told
    // which axes changed.
    const int flipX = m_graphic->GetFlipX(), flipY = m_graphic->GetFlipY();
    // This must come before m_backupEdit is cleared, which selects the groups, and before
    // SetIdleLook, or a mode 5 edit would copy the idle pen and fill into the element.
    RestoreGroupsFromShadow(m_backupEdit ? PG_ALL_BUT_CONTENT : (PG_PLACEMENT | PG_GEOMETRY));
    m_backupEdit = 0;
    SetIdleLook();
    m_editMode = 0;
    if (m_type == ET_LINE) m_tracker->UpdateHandles();
    m_graphic->AfterResize(m_graphic->GetFlipX() != flipX, m_graphic->GetFlipY() != flipY, 1);
}

void CWObj::CancelEdit() {
    if (m_editing) {
        m_editing = 0;
        m_backupEdit = 0;
        SetIdleLook();
        m_editMode = 0;
    }
    // The shadow's content is released even when no edit was active.
    CWObj* shadow = GetShadow();
    if (shadow && shadow->m_graphic) shadow->m_graphic->FreeContent();
}

void CWObj::SwapGroupsWithShadow(uint32_t groups) { SwapWithShadow(MaskFromGroups(groups)); }

void CWObj::SwapWithShadow(const PropMask& mask) { SwapPropsByMask(m_partner, mask); }

void CWObj::SwapGroupsWith(CWObj* other, uint32_t groups) { SwapPropsByMask(other, MaskFromGroups(groups)); }

void CWObj::SwapPropsByMask(CWObj* other, const PropMask& mask) {
    if (!MatchesType(other)) return;
    m_graphic->SwapPropsByMask(*other->m_graphic, mask);
}

void CWObj::SwapPropsByMaskRefresh(CWObj* other, const PropMask& mask) {
    if (!MatchesType(other)) return;
    m_graphic->SwapPropsByMaskRefresh(*other->m_graphic, mask);
}

// Handles are tried first, so where one overlaps the body the handle wins. Zero means nothing was
// hit.
int CWObj::HitTest(int x, int y) {
    const int h = m_tracker->HitHandle(x, y);
    if (h) return h;
    if (!m_graphic) return 0;
    m_graphic->SetHitTolerance(3);
    return m_graphic->HitTest(x, y);
}

int CWObj::WriteRecord(void* buffer, int size) const {
    if (!m_graphic) return 0;
    const int n = m_graphic->WriteRecord(buffer, size);
    // The element, not the graphic, stamps the type into bytes 4 to 7. A null buffer skips the
    // stamp and still returns the graphic's size result.
    if (buffer && n > 0) std::memcpy(static_cast<uint8_t*>(buffer) + 4, &m_type, 4);
    return n;
}

void CWObj::Draw(QPainter* dc) {
    if (m_deleted || !m_graphic) return;
    m_graphic->Draw(dc);
    if (!m_showMarks) return;
    dc->save();
    const RectRecord gr = m_graphic->GetRect();
    if (!m_shadow) {
        QRect caption(QPoint(gr.left - 4, gr.top - 4), QPoint(gr.right + 4, gr.top - 4));
        QFont font(QStringLiteral("Tahoma"));
        font.setPixelSize(12);
        font.setWeight(QFont::Normal);
        const QString label = m_type == ET_IMAGE ? QStringLiteral("IMAGE")
                              : m_type == ET_TEXT ? QStringLiteral("TEXT")
                              : m_type == ET_BARCODE ? QStringLiteral("BAR CODE")
                                                     : QString();
        dc->setFont(font);
        const QFontMetrics fm(font);
        // The field name sits below the type label, or moves up when content hides the label. With
        // the frame's top at 100 the caption starts at 96; a label 15 high puts the name at 96 +
        // 15 + 4 = 115, and without a label it starts at 100.
        int captionBottom = caption.top();
        if (!m_graphic->HasContent()) {
            const QRect measured = fm.boundingRect(QRect(caption.left(), caption.top(), 0, 0),
                                                   Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, label);
            captionBottom = caption.top() + (label.isEmpty() ? 0 : measured.height());
            dc->setPen(ColorFromRef(0xFF00FF));
            // drawText takes a baseline, so the ascent is added to the line's top.
            dc->drawText(QPoint(caption.left(), caption.top() + fm.ascent()), label);
        }
        const int field = m_graphic->GetFieldIndex();
        QString name;
        if ((m_type == ET_IMAGE || m_type == ET_TEXT || m_type == ET_BARCODE) && field >= 0 &&
            LookupField(field, &name, nullptr)) {
            const int top = captionBottom + 4;
            dc->setPen(ColorFromRef(0x0000FF));
            dc->drawText(QPoint(caption.left(), top + fm.ascent()), QStringLiteral("~") + name);
        }
    }
    // Images are always framed when marks are shown; texts and bar codes only when they have
    // neither a pen nor a fill to show their extent.
    if (m_type == ET_IMAGE ||
        ((m_type == ET_TEXT || m_type == ET_BARCODE) && m_graphic->m_penStyle == 255 && m_graphic->m_filled == 0)) {
        QPen pen(ColorFromRef(0xFF6030), 0, Qt::DotLine);
        // A cosmetic pen keeps its width whatever the painter's scale.
        pen.setCosmetic(true);
        dc->setPen(pen);
        dc->setBrush(Qt::NoBrush);
        dc->drawRect(QRectF(gr.left, gr.top, gr.Width(), gr.Height()));
    }
    dc->restore();
}

// Only ordinary gestures have a preview; in a mode 5 edit the shadow serves as a store and stays
// undrawn.
void CWObj::DrawShadow(QPainter* dc) {
    if (m_editing == 1 && m_backupEdit == 0 && m_partner) m_partner->Draw(dc);
}

void CWObj::DrawTracker(QPainter* dc) { m_tracker->Draw(dc); }

int CWObj::TrackMouse(int x, int y) {
    if (m_tracker->GetTrackState() == -1) return -1;
    if (!m_graphic) return 0;
    RectRecord r = m_graphic->GetRect();
    const int edges = m_tracker->GetActiveEdges();
    if (edges == EDGE_BODY) {
        const int dx = x - r.left, dy = y - r.top;
        // An offset of -100 marks a drag that has not started. The first call only records where
        // the body was grabbed. With left at 50 and x at 60 the offset is 10; when x becomes 75,
        // dx is 25, the shift is 15 and left becomes 65, again 10 from the pointer.
        if (m_tracker->GetGrabX() == -100 || m_tracker->GetGrabY() == -100) {
            m_tracker->SetGrabOffset(dx, dy);
        } else {
            const int mx = dx - m_tracker->GetGrabX(), my = dy - m_tracker->GetGrabY();
            r.left += mx;
            r.right += mx;
            r.top += my;
            r.bottom += my;
        }
    }
    if (edges != EDGE_BODY) {
        // The bits combine for corners: 5 moves left and top together.
        if (edges & 1) r.left = x;
        if (edges & 2) r.right = x;
        if (edges & 4) r.top = y;
        if (edges & 8) r.bottom = y;
    }
    // When the dragged side passes the opposite one, the active side is switched for the following
    // moves. With right at 90, pulling the left edge to 100 crosses it, and the drag carries on as
    // one of the right edge.
    if (r.left > r.right) m_tracker->ToggleActiveEdges(3);
    if (r.top > r.bottom) m_tracker->ToggleActiveEdges(12);
    m_graphic->SetRect(r, 1);
    return m_tracker->UpdateHandles();
}

bool WriteElementObject(brelo::Archive& ar, CWObj* element) {
    // False from the tag call means no body is to be written here; the archive's state then tells
    // success from failure.
    if (!ar.WriteObjectTag(element, kCWObjClass)) return ar.Ok();
    return element->Serialize(ar);
}

// The caller owns the result. Null can mean a stored null as well as a failure, so the archive's
// state has to be checked to tell them apart.
CWObj* ReadElementObject(brelo::Archive& ar) {
    const brelo::ArchiveClass* known[] = {&kCWObjClass};
    const brelo::Archive::ObjectTag tag = ar.ReadObjectTag(known, 1);
    if (tag.kind == brelo::Archive::TagKind::Null) return nullptr;
    if (tag.kind == brelo::Archive::TagKind::Reference) {
        // Each element belongs to exactly one list: a repeat would be owned twice.
        ar.Fail("design element stored twice");
        return nullptr;
    }
    if (tag.kind != brelo::Archive::TagKind::NewObject) return nullptr;
    CWObj* e = CreateEmptyElement();
    // The object is registered before its body is read, so it takes its place in the archive's
    // numbering ahead of whatever the body contains.
    ar.MapLoadedObject(e);
    if (!e->Serialize(ar)) {
        delete e;
        return nullptr;
    }
    return e;
}

int FieldUsageMask(int fieldIndex) {
    // Unbound texts carry -1 as their field index, so without this return they would all count as
    // users of the field.
    if (fieldIndex == -1) return 0;
    int mask = 0;
    for (SideElementLists& side : ElementLists.sides) {
        for (const std::vector<CWObj*>* list : {&side.main, &side.overlay, &side.fluorescent}) {
            for (const CWObj* e : *list) {
                if (!e || !e->GetGraphic() || e->GetGraphic()->GetFieldIndex() != fieldIndex) continue;
                // Each kind of element has its own bit, so a field used by an image and two texts
                // gives 0x10 | 0x20 = 0x30. Other types add nothing.
                if (e->GetType() == ET_IMAGE) mask |= 0x10;
                else if (e->GetType() == ET_TEXT) mask |= 0x20;
                else if (e->GetType() == ET_BARCODE) mask |= 0x40;
            }
        }
    }
    return mask;
}

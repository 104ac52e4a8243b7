// The one design document: the content of the card sides (held in the
// model's program-wide lists), the design's printer setup block, which
// card sides are printed and which print layers each side offers. It reads
// and writes design files and hands them to and from the project handling.
#pragma once
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "document/DocDevBlock.h"
#include "model/DocServices.h"
#include "model/FrameRecords.h"
#include "model/SelList.h"

namespace brelo {
class Archive;
}
class CWObj;
class CUndo;

// The design-file version in effect while a file is read or written.
extern FormatVersion& g_DesignFileVer;
// The panel inversion flags (black panel, overlay panel).
extern int32_t& g_InvertBlack;
extern int32_t& g_InvertOverlay;
// Copies of the document's side-printed flags.
extern int g_SidePrinted[4];

// Side background: the colour and the background picture (the first
// element of the side's background list, or none).
uint32_t& SideBackgroundColor(int side);
CWObj* SideBackgroundPicture(int side);

// What a read of a design file came to.
enum class DesignReadResult {
    Ok,
    Refused,  // not a design file, or a newer version declined
    Failed,   // the stream is damaged
};

class IDocumentFrame;

class CDDoc {
public:
    CDDoc();
    ~CDDoc();
    CDDoc(const CDDoc&) = delete;
    CDDoc& operator=(const CDDoc&) = delete;

    // The frame the document belongs to (not owned; it outlives the
    // document), or null: then no caption follows the design.
    void SetFrame(IDocumentFrame* frame) { m_frame = frame; }
    IDocumentFrame* Frame() const { return m_frame; }

    // The design's undo history.
    CUndo& Undo() { return *m_undo; }
    const CUndo& Undo() const { return *m_undo; }
    // The design's copy and paste state.
    ClipState& Clip() { return m_clip; }
    // The design's selection.
    ::Selection& Selection() { return m_selection; }
    const ::Selection& Selection() const { return m_selection; }

    // The framework document's state.
    const QString& GetPathName() const { return m_path; }
    void SetPathName(const QString& path) { m_path = path; }
    QString GetTitle() const;
    bool IsModified() const { return m_modified; }
    void SetModifiedFlag(bool modified = true) { m_modified = modified; }

    // Storing or loading by the archive's direction; a load's result.
    DesignReadResult Serialize(brelo::Archive& ar);
    void DeleteContents();
    int OnNewDocument();
    int OnOpenDocument(const QString& path);
    int OnSaveDocument(const QString& path);
    void OnCloseDocument();

    void PurgeDeletedElements();
    // Undo steps may still refer to elements that a save purges. While a
    // query is installed and says an element is referred to, the purge keeps
    // it alive (out of every list) instead of destroying it; the undo
    // history releases them once it no longer names them. The view of the
    // document installs the query for its own undo history.
    void SetElementReferenceQuery(std::function<bool(const CWObj*)> query);
    void ReleaseKeptElements();
    std::size_t KeptElementCount() const;
    // A step that brings kept elements back (an undone delete, a redone
    // insert) puts each into the list it was purged from, at its old place;
    // elements that were not purged are left alone. Returns how many came back.
    int RestorePurgedElements(const std::vector<CWObj*>& elements);
    void ApplyDocDev(const DocDevBlock& block);
    void SetPrintedSides(int p1Front, int p1Back, int p2Front, int p2Back);
    void SetSideLayers(int side, int colour, int mono, int black, int overlay);
    int GetCurrentSide() const;
    int GetDefaultLayer(int side = -1) const;
    static int IsColourRibbon(int ribbon);
    int HasColourElement(int side) const;
    // Whether a side (0-3) is printed.
    int GetDocInt(int side) const;
    // Whether a side offers a layer (1, 2, 4; any other code: overlay).
    int GetLayerEnabled(int side, int layerCode) const;

    DocDevBlock& Block() { return m_block; }
    const DocDevBlock& Block() const { return m_block; }

    int m_newDesign = 1;
    // Whether closing the document closes the program (else it leaves a
    // new design); a new design sets it again.
    int m_realClose = 1;
    int m_sidePrinted[4] = {1, 0, 0, 0};
    int m_layers[4][4] = {};

private:
    DesignReadResult Load(brelo::Archive& ar);
    void Store(brelo::Archive& ar);
    void LeaveBackgroundEditing();
    bool IsReferenced(const CWObj* element) const;

    // An element a save took out of its list while an undo step named it,
    // and where it stood: side, panel and its index in that list before the
    // purge.
    struct KeptElement {
        CWObj* element;
        int side, panel;
        std::size_t index;
    };
    // The kept elements, destroyed after the undo history that named them.
    struct KeptElements {
        KeptElements() = default;
        KeptElements(const KeptElements&) = delete;
        KeptElements& operator=(const KeptElements&) = delete;
        ~KeptElements();
        std::vector<KeptElement> list;
    };

    QString m_path;
    bool m_modified = false;
    DocDevBlock m_block{};
    IDocumentFrame* m_frame = nullptr;
    std::function<bool(const CWObj*)> m_referenceQuery;
    KeptElements m_kept;
    ::Selection m_selection;  // outlives the undo history
    std::unique_ptr<CUndo> m_undo;
    ClipState m_clip;
};

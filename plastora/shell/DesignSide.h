// What the main frame needs of the design document and the design view.
// The program hands the frame the real document and view behind these
// interfaces (FrameNeighbours::designView); a frame without them shows
// the placeholder design view, an empty card of the current size.
#pragma once
#include <QByteArray>
#include <QPoint>
#include <QRect>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

class QPainter;
class QWidget;

#include "model/FrameRecords.h"  // kDocDevBlockSize

class IDesignDocument {
public:
    virtual ~IDesignDocument() = default;
    virtual bool IsModified() const = 0;
    virtual void SetModifiedFlag(bool modified) = 0;
    // Opens a design file into the document; false when it cannot be read.
    virtual bool OnOpenDocument(const QString& path) = 0;
    // Saves the design to a design file.
    virtual bool OnSaveDocument(const QString& path) = 0;
    // Empties the document (a new, free design).
    virtual void OnCloseDocument() = 0;
    virtual void SetTitle(const QString& title) = 0;
    virtual QString GetTitle() const = 0;
    // The printer set-up block (kDocDevBlockSize bytes); empty when none.
    virtual QByteArray GetDocDev() const = 0;
    // Stores a printer set-up block back into the document.
    virtual void SetDocDev(const QByteArray& block) = 0;
    // The side-enable flag of a card side (0..3).
    virtual int GetDocInt(int side) const = 0;
    // The document device's flag of the wider card (1040 x 664 dots).
    virtual bool IsWideCard() const { return false; }
    // The card's size in dots as the design lays it out: 1012 x 636 (the
    // wider card 1040 x 664), turned for a portrait set-up.
    virtual QSize CardSize() const { return QSize(1012, 636); }
    // Whether closing the document ends it (set) or leaves a fresh design
    // in it (clear: the frame closes a project and stays).
    virtual void SetRealClose(bool realClose) { (void)realClose; }
};

// What the ribbon's font-face and font-size combos show for the selection
// and the current tool (the view's update rules of both combos).
struct FontCombosView {
    bool faceEnabled = false, faceShow = false, modeSet = false;
    QString face;
    int galleryMode = 0;  // 1 faces, 2 linear, 3 two-dimensional symbologies, 0 none
    bool sizeEnabled = false, sizeShow = false;
    int size = 0;  // 0: the sizes differ
};

class Selection;

class IDesignView {
public:
    virtual ~IDesignView() = default;
    virtual QWidget* Widget() = 0;
    virtual IDesignDocument* Document() = 0;
    // The design's selection; null when the view edits no design.
    virtual ::Selection* Selection() { return nullptr; }
    // Zoom in percent, the device position of the card's top-left corner in
    // the view's client area, and a client point in design dots.
    virtual int ZoomPercent() const = 0;
    virtual QPoint CardOrigin() const = 0;
    virtual QPoint ClientToLogical(const QPoint& client) const = 0;
    // The printer resolution the view took from its printer.
    virtual int PrinterDpiX() const = 0;
    virtual int PrinterDpiY() const = 0;
    // 0 page 1 front, 1 page 1 back, 2 page 2 front, 3 page 2 back.
    virtual int CurrentSide() const = 0;
    virtual bool IsBackgroundEditMode() const = 0;
    virtual void SetBackgroundEdit(int side, bool on) = 0;
    virtual void ResetColorPopups() = 0;
    virtual bool IsPreviewPaneVisible() const = 0;
    virtual void ShowFieldDialog(int mode) = 0;
    // The new-design command (57600).
    virtual void OnNewDesign() = 0;
    // A ribbon command routed to the view; true when the view handled it.
    virtual bool OnCommand(int id) = 0;
    // Whether the view enables and checks a command (the update cycle);
    // false when it has no rule for it (the state is left alone).
    virtual bool OnUpdateCommand(int id, bool& enabled, bool& checked) = 0;
    // A property-grid change (message 0x2ADF) applied to the selection.
    virtual std::intptr_t ApplyPropertyGridValue(int code, std::intptr_t item) = 0;
    // Paste state after the clipboard changed.
    virtual void OnClipboardChanged() = 0;
    // Renders a card side, background included, into the painter.
    virtual void RenderSide(int side, QPainter& painter) = 0;
    // Shows a card side (0..3) as the current one.
    virtual void ShowSide(int side) { (void)side; }
    // Drops the printer side masks and loads them again for the sides the
    // document's printer set-up enables.
    virtual void ReloadSideMasks() {}
    // Makes the data fields the project's encodings need (the magnetic
    // tracks too when asked) and lays the card out for the wizard's type.
    virtual void EnsureEncodingFields(int withMagnetic) { (void)withMagnetic; }
    // Binds the design to the printer of its set-up (0: without dialog).
    virtual void DoPrintSetup(int showDialog) { (void)showDialog; }
    // Called after every change of the design's undo history (a step
    // opened, undone, redone or withdrawn, the history cleared); an empty
    // function stops the calls.
    virtual void SetChangeListener(std::function<void()> listener) { (void)listener; }
    // The combos' state from what they show now and whether one is being
    // edited; false when the view has no rules for them.
    virtual bool UpdateFontCombos(const QString& face, bool editingFace, int size, bool editingSize,
                                  FontCombosView& out) {
        (void)face, (void)editingFace, (void)size, (void)editingSize, (void)out;
        return false;
    }
};

// Makes a frame's design view in its view slot (FrameNeighbours).
using DesignViewFactory = std::function<std::unique_ptr<IDesignView>(QWidget* parent)>;
class CMainFrame;
// The design view of a frame given none: the frame's card, edited nowhere.
std::unique_ptr<IDesignView> MakePlaceholderDesignView(CMainFrame& frame, QWidget* parent);

// Reading and writing the design file's object stream: the sides'
// background settings and panel lists, the element lists, fields and
// magnetic section, each gated by the file version, with pictures scaled
// between file and view.
#include "document/DesignFile.h"

#include <cmath>
#include <cstring>

#include "model/CGBase.h"
#include "model/CGFld.h"
#include "model/CWObj.h"
#include "model/DocServices.h"
#include "model/ElementLists.h"
#include "model/MagTrack.h"
#include "model/PictureFiles.h"
#include "model/SelList.h"
#include "platform/Archive.h"

namespace {

// Reads and writes a design as three frames followed by one object stream, using the model's
// program-wide lists, fields, tracks and polarities as source and target. The stream has no index,
// so writer and reader must handle the same values in the same order, with version gates in the
// reader skipping what older files lack. A load reads the signature, then the version and printer
// frames, and the body once the model's format version is set. Picture power is converted on the
// way through, and panel lists are repaired after reading.
std::vector<CWObj*>& Panel(int side, int panel) {
    SideElementLists& s = ElementLists.sides[side];
    return panel == 0 ? s.main : panel == 1 ? s.overlay : s.fluorescent;
}

void Trace(const DesignTrace& t, const char16_t* section) {
    if (t) t(section);
}

void WriteList(brelo::Archive& ar, const std::vector<CWObj*>& list) {
    ar.WriteCount(list.size());
    for (CWObj* e : list) WriteElementObject(ar, e);
}

// Reads one element list; every entry must be a new element. On failure
// the elements read so far are destroyed and the archive is failed.
bool ReadList(brelo::Archive& ar, std::vector<CWObj*>& list) {
    // The count comes from the file, so it is checked against the bytes left before looping: with
    // 60 bytes remaining, at most 10 entries can be real.
    const uint64_t count = ar.ReadCount();
    // An element needs at least its two-byte tag and its type.
    if (!ar.Ok() || count > ar.Remaining() / 6) {
        ar.Fail("element list count beyond the data");
        return false;
    }
    // Elements gather in a local list first, so a failure part way leaves the target list
    // untouched.
    std::vector<CWObj*> loaded;
    for (uint64_t i = 0; i < count; ++i) {
        CWObj* e = ReadElementObject(ar);
        if (!e) {
            ar.Fail("element list entry is not a stored element");
            break;
        }
        loaded.push_back(e);
    }
    if (!ar.Ok()) {
        for (CWObj* e : loaded) delete e;
        return false;
    }
    // Appends to the list and does not replace its content, which is why the caller must start
    // from emptied lists.
    list.insert(list.end(), loaded.begin(), loaded.end());
    return true;
}

void ScalePictures(std::vector<CWObj*>& list, bool toFile) {
    for (CWObj* e : list) {
        // Only pictures carry the scaled power; other elements pass through unchanged in both
        // directions.
        if (!e || e->GetType() != ET_IMAGE || !e->GetGraphic()) continue;
        CGBase* g = e->GetGraphic();
        g->m_laserPower = toFile ? LaserPowerToFile(g->m_laserPower) : LaserPowerFromFile(g->m_laserPower);
    }
}

// Each element of a side's panel list takes the list's side, and a layer
// that belongs to another panel becomes the panel's own.
void NormalisePanel(int side, int panel) {
    // Panel 1 forces layer 4 and panel 2 forces layer 8. The main panel accepts other layers as
    // they are and turns only a stray 4 or 8 into 2.
    for (CWObj* e : Panel(side, panel)) {
        CGBase* g = e ? e->GetGraphic() : nullptr;
        if (!g) continue;
        g->m_side = uint8_t(side);
        const int layer = g->m_layer;
        if (panel == 1 && layer != 4) g->m_layer = 4;
        else if (panel == 2 && layer != 8) g->m_layer = 8;
        else if (panel == 0 && (layer == 4 || layer == 8)) g->m_layer = 2;
    }
}

}  // namespace

// Both round downwards, below zero as above it, so that a power read from a
// file writes back as the same stored value: a damaged, negative power would
// otherwise move towards zero on every save.
int32_t LaserPowerToFile(int32_t percent) { return int32_t(std::floor(double(percent) * 255.0 / 100.0 + 0.5)); }
// Taking the middle of the stored step makes every percentage from 0 to 100 survive a save: 50
// becomes 128, and 128.5 * 100 / 255 = 50.39 floors back to 50. The in-place scaling in
// WriteDesignBody relies on this.
int32_t LaserPowerFromFile(int32_t stored) { return int32_t(std::floor((double(stored) + 0.5) * 100.0 / 255.0)); }

namespace {

void ClearContent(Selection* selection) {
    ClearFieldList();
    RenumberFields();
    GetMagTrackSet().Clear();
    if (selection) {
        // The selection is emptied before the lists so that it does not keep pointers to elements
        // that are about to go.
        selection->Clear();
        ClearAllElementLists(*selection);
    } else {
        ClearAllElementLists();
    }
    // The same defaults that ReadDesignBody sets before it reads the polarities.
    OverlayPolarity = 0;
    FluorescentPolarity = 1;
}

}  // namespace

void ClearDesignContent(Selection& selection) { ClearContent(&selection); }

void ClearDesignContent() { ClearContent(nullptr); }

HeaderResult ReadSignatureFrame(brelo::Archive& ar) {
    _tagFrameSignature sig;
    if (!sig.Serialize(ar)) return HeaderResult::Damaged;
    // A frame that was read whole but is not a design signature is told apart from one that was
    // cut short, so the caller can report a foreign file.
    return sig.IsValid() ? HeaderResult::Ok : HeaderResult::NotDesign;
}

HeaderResult ReadVersionAndPrinterFrames(brelo::Archive& ar, DesignFileHeader& header) {
    _tagFrameVersion ver;
    if (!ver.Serialize(ar) || ver.GetTag() != _tagFrame::TagOf("VER")) {
        ar.Fail("version frame missing");
        return HeaderResult::Damaged;
    }
    header.version.m_major = ver.m_major;
    header.version.m_minor = ver.m_minor;
    header.version.m_build = ver.m_build;
    // The frame reads into a buffer of the full setup size; a larger payload is refused, and a
    // smaller one is trimmed to its real length below.
    std::vector<uint8_t> block(kDocDevBlockSize, 0);
    _tagFramePrinter prn(block.data(), kDocDevBlockSize);
    if (!prn.Serialize(ar) || prn.GetTag() != _tagFrame::TagOf("PRN")) {
        ar.Fail("printer frame missing or larger than the setup block");
        return HeaderResult::Damaged;
    }
    block.resize(size_t(prn.PayloadSize()));
    header.printerPayload = std::move(block);
    return HeaderResult::Ok;
}

void WriteDesignHeader(brelo::Archive& ar, const uint8_t* block, int blockSize) {
    _tagFrameSignature sig;
    sig.Serialize(ar);
    _tagFrameVersion ver;
    ver.m_major = kProgramFormatVersion.major;
    ver.m_minor = kProgramFormatVersion.minor;
    ver.m_build = kProgramFormatVersion.build;
    ver.Serialize(ar);
    // The cast is needed because the frame class takes a writable buffer, which it also uses for
    // reading.
    _tagFramePrinter prn(const_cast<uint8_t*>(block), blockSize);
    prn.Serialize(ar);
}

void WriteDesignBody(brelo::Archive& ar, const DesignFileExtras& extras, const DesignTrace& trace) {
    Trace(trace, u"background image objects");
    // All four sides are written, whether used or not, as a reader at the current version expects
    // four.
    for (int s = 0; s < 4; ++s) {
        ar.WriteI32(extras.backgroundShown[s]);
        ar.WriteU32(ElementLists.sides[s].colors[0]);
    }
    for (int s = 0; s < 4; ++s) WriteList(ar, ElementLists.sides[s].background);
    ar.WriteI32(OverlayPolarity);
    ar.WriteI32(FluorescentPolarity);
    for (int s = 0; s < 4; ++s) {
        for (int p = 0; p < 3; ++p) {
            // The live elements are scaled in place and must be scaled back right after the list
            // is written, or the open design would keep file units. Background lists are written
            // unscaled.
            ScalePictures(Panel(s, p), true);
            WriteList(ar, Panel(s, p));
            ScalePictures(Panel(s, p), false);
        }
    }
    Trace(trace, u"field");
    GetFieldList().Serialize(ar);
    RenumberFields();
    Trace(trace, u"magnetic");
    GetMagTrackSet().Serialize(ar);
    ar.WriteI32(extras.laserModule);
    Trace(trace, u"Font");
    ar.WriteI32(extras.fontResolution72);
    // 400 reserved bytes, matching the block that the reader consumes at the end.
    for (int i = 0; i < 100; ++i) ar.WriteU32(0);
}

bool ReadDesignBody(brelo::Archive& ar, DesignFileExtras& extras, const DesignTrace& trace,
                    const std::function<void()>& afterMagnetic) {
    const bool v7 = DocVersionAtLeast(7), v9 = DocVersionAtLeast(9), v12 = DocVersionAtLeast(12),
               v16 = DocVersionAtLeast(16), v22 = DocVersionAtLeast(22), v30 = DocVersionAtLeast(30),
               v31 = DocVersionAtLeast(31);
    // Files before format 16 hold two sides; reading four from them would take later data for side
    // settings.
    const int sides = v16 ? 4 : 2;
    Trace(trace, u"background image objects");
    // Clears all four flags, since an older file sets only the first two.
    for (int s = 0; s < 4; ++s) extras.backgroundShown[s] = 0;
    for (int s = 0; s < sides; ++s) {
        extras.backgroundShown[s] = ar.ReadI32();
        ElementLists.sides[s].colors[0] = ar.ReadU32();
    }
    for (int s = 0; s < sides && ar.Ok(); ++s) ReadList(ar, ElementLists.sides[s].background);
    if (!ar.Ok()) return false;

    OverlayPolarity = 0;
    FluorescentPolarity = 1;
    if (v7) OverlayPolarity = ar.ReadI32();
    if (v12) FluorescentPolarity = ar.ReadI32();
    else FluorescentPolarity = OverlayPolarity == 0 ? 1 : 0;

    for (int s = 0; s < sides && ar.Ok(); ++s) {
        for (int p = 0; p < 3 && ar.Ok(); ++p) {
            // Nothing is stored for the fluorescent panel before format 9, so not even a count may
            // be read.
            if (p == 2 && !v9) continue;
            // The conversion covers the whole panel list, so elements already there would be
            // converted too; the list must be empty beforehand.
            if (ReadList(ar, Panel(s, p))) ScalePictures(Panel(s, p), false);
        }
    }
    if (!ar.Ok()) return false;

    Trace(trace, u"field");
    ClearFieldList();
    if (!GetFieldList().Serialize(ar)) return false;
    RenumberFields();

    Trace(trace, u"magnetic");
    if (!GetMagTrackSet().Serialize(ar)) {
        ar.Fail("magnetic section damaged");
        return false;
    }
    if (afterMagnetic) afterMagnetic();
    GetMagTrackSet().RepairTracks();

    for (int s = 0; s < 4; ++s)
        for (int p = 0; p < 3; ++p) NormalisePanel(s, p);

    // For files before format 22 the flag stays false and laserModule keeps the caller's value, so
    // a caller can tell a stored value from a kept one.
    extras.laserModuleRead = false;
    if (v22) {
        extras.laserModule = ar.ReadI32();
        extras.laserModuleRead = true;
    }
    Trace(trace, u"Font");
    extras.fontResolution72 = v30 ? ar.ReadI32() : 0;
    if (v31) {
        uint8_t reserved[400];
        ar.ReadBytes(reserved, sizeof(reserved));
    }
    // The trailing values are not checked one by one; a stream that ends within them is caught
    // here.
    return ar.Ok();
}

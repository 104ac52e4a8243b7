// Applying the property dialog's change mask to the selection (message
// 0x0C01): every run starts each element from its edit shadow again, so
// repeated previews never add up; the property command's undo step holds
// the state before the dialog.
#include <QString>

#include "document/CDDoc.h"
#include "document/view/DesignView.h"
#include "document/view/Undo.h"
#include "model/CGTrack.h"
#include "platform/MessageBox.h"
#include "document/view/ViewEdit.h"
#include "model/CGBar.h"
#include "model/CGImg.h"
#include "model/CGTxt.h"
#include "model/ElementRotation.h"
#include "model/SelList.h"
#include "model/PropValues.h"

using namespace viewedit;

namespace {

// The four sides (left, top, right, bottom) as seen through a rotation of
// r degrees, turned back to the stored order.
template <class T>
void TurnSides(T v[4], int r) {
    const T o[4] = {v[0], v[1], v[2], v[3]};
    switch (NormaliseAngle(r)) {
    case 90: v[0] = o[3]; v[1] = o[0]; v[2] = o[1]; v[3] = o[2]; break;
    case 180: v[0] = o[2]; v[1] = o[3]; v[2] = o[0]; v[3] = o[1]; break;
    case 270: v[0] = o[1]; v[1] = o[2]; v[2] = o[3]; v[3] = o[0]; break;
    default: break;
    }
}

QString DataContent() {
    const DataPropValues& d = g_PropValues.data.apply;
    const int n = std::clamp<int>(d.length, 0, DataPropValues::kContentChars - 1);
    int len = 0;
    while (len < n && d.content[len]) ++len;
    return QString::fromUtf16(d.content, len);
}

void ApplyPicture(CGImg* img, PropMask& m, int turn) {
    ImgPropValues& r = PropValuesImage;
    if (m.Test(PB_FINDPORTRAIT) && r.findPortrait == 1) {
        r.zoomMethod = 3;
        r.arrangeH = 4;
        r.arrangeV = 3;
        m.Set(PB_ARRANGEH).Set(PB_ARRANGEV).Set(PB_ZOOMMETHOD);
    }
    if (m.Test(PB_AUTOEFFECT) && r.autoEffect == 1) {
        r.brightness = 0;
        r.contrast = 0;
        m.Set(PB_CONTRAST).Set(PB_BRIGHTNESS);
    }
    int zoom = img->m_zoomMethod;
    uint32_t sx = img->m_scaleX, sy = img->m_scaleY;
    if (m.Test(PB_ZOOMMETHOD)) zoom = r.zoomMethod;
    if (m.Test(PB_SCALEX)) sx = uint32_t(r.ratioX);
    if (m.Test(PB_SCALEY)) sy = uint32_t(r.ratioY);
    if (m.Test(PB_ZOOMMETHOD) || m.Test(PB_SCALEX) || m.Test(PB_SCALEY)) img->SetZoom(zoom, sx, sy, 0);
    int brightness = img->m_brightness, contrast = img->m_contrast;
    if (m.Test(PB_BRIGHTNESS)) brightness = r.brightness;
    if (m.Test(PB_CONTRAST)) contrast = r.contrast;
    if (m.Test(PB_BRIGHTNESS) || m.Test(PB_CONTRAST)) img->SetBrightnessContrast(brightness, contrast, 0);
    if (m.Test(PB_OPACITY)) img->SetOpacity(r.Opacity(), 0);
    if (m.Test(PB_GRAYSCALE)) img->SetGrayscale(r.colorEffect, 0);
    if (m.Test(PB_FINDPORTRAIT)) img->SetFindPortrait(r.findPortrait, 0);
    if (m.Test(PB_AUTOEFFECT)) img->SetAutoEffect(r.autoEffect, 0);
    unsigned arrange = img->m_arrange;
    if (m.Test(PB_ARRANGEH)) arrange = (arrange & ~0x0Fu) | (unsigned(r.arrangeH) & 0x0F);
    if (m.Test(PB_ARRANGEV)) arrange = (arrange & ~0xF0u) | ((unsigned(r.arrangeV) & 0x0F) << 4);
    if (m.Test(PB_ARRANGEH) || m.Test(PB_ARRANGEV)) img->SetArrangeFlags(int(arrange), 0);
    if (m.Test(PB_OFFSETX) || m.Test(PB_OFFSETY)) {
        QPoint at = img->GetImageOffset();
        if (m.Test(PB_OFFSETX)) at.setX(r.offsetX);
        if (m.Test(PB_OFFSETY)) at.setY(r.offsetY);
        img->OffsetImage(at.x(), at.y());
    }
    if (m.Test(PB_ROTATION)) {
        SwapImageFitForRotation(img, zoom, turn, 0);
        RotatedImageArrange(img, arrange, turn, 0);
        img->SetRotation(r.rotation, 0);
    }
    if (m.Test(PB_FLIPX)) img->SetFlipX(r.flipX, 0);
    if (m.Test(PB_FLIPY)) img->SetFlipY(r.flipY, 0);
    img->RebuildImage();
}

void ApplyText(CGTxt* t, const PropMask& m, int oldRotation, int turn) {
    const TxtPropValues& r = PropValuesText;
    // The page shows the spaces as seen on screen; they are stored turned
    // back through the rotation the text ends up with. Without a rotation
    // change that is the text's own rotation.
    int seen[4] = {r.spaceLeft, r.spaceTop, r.spaceRight, r.spaceBottom};
    bool use[4] = {m.Test(PB_MARGINLEFT), m.Test(PB_MARGINTOP), m.Test(PB_MARGINRIGHT), m.Test(PB_MARGINBOTTOM)};
    int stored[4] = {t->m_marginLeft, t->m_marginTop, t->m_marginRight, t->m_marginBottom};
    const int rotation = m.Test(PB_ROTATION) ? PropValuesSize.rotation : oldRotation;
    TurnSides(seen, rotation);
    TurnSides(use, rotation);
    if (m.Test(PB_ROTATION)) TurnSides(stored, turn);
    for (int i = 0; i < 4; ++i)
        if (use[i]) stored[i] = seen[i];
    t->m_marginLeft = uint16_t(stored[0]);
    t->m_marginTop = uint16_t(stored[1]);
    t->m_marginRight = uint16_t(stored[2]);
    t->m_marginBottom = uint16_t(stored[3]);
    if (m.Test(PB_HALIGN)) t->m_align = uint8_t((t->m_align & 0xF0) | (r.hAlign & 0x0F));
    if (m.Test(PB_VALIGN)) t->m_align = uint8_t((t->m_align & 0x0F) | ((r.vAlign & 0x0F) << 4));
    if (m.Test(PB_TEXTOPTION)) t->m_textOption = r.textOption;
    if (m.Test(PB_TEXTLENGTH) || m.Test(PB_TEXT)) {
        const QString text = DataContent();
        t->SetText(text);
        if (t->m_fieldIndex >= 0) SetFieldValueAndRefresh(t->m_fieldIndex, text);
    }
}

void ApplyBarcode(CGBar* b, const PropMask& m, IDesignViewFrame& frame) {
    const BarPropValues& r = g_PropValues.barcode.apply;
    if (m.Test(PB_SYMBOLOGY))
        b->m_code = uint64_t(uint32_t(r.symbology[0])) | (uint64_t(uint32_t(r.symbology[1])) << 32);
    if (m.Test(PB_SHOWDIGIT)) b->m_options = (b->m_options & ~1u) | (r.showDigit ? 1u : 0u);
    if (m.Test(PB_FITFRAME)) b->m_options = (b->m_options & ~2u) | (r.fitWidth ? 2u : 0u);
    if (m.Test(PB_CODABARSTART)) b->m_options = (b->m_options & ~0x0F000000u) | ((uint32_t(r.option1Code) & 0xF) << 24);
    if (m.Test(PB_CODABARSTOP)) b->m_options = (b->m_options & ~0xF0000000u) | ((uint32_t(r.option2Code) & 0xF) << 28);
    if (m.Test(PB_OPTION1)) b->m_option1 = int16_t(r.option1Value);
    if (m.Test(PB_OPTION2)) b->m_option2 = int16_t(r.option2Value);
    // New barcodes take the fit-to-frame choice the user made last.
    if (r.fitWidth == 0 || r.fitWidth == 1) {
        SetBarcodeSizeByFrame(r.fitWidth);
        frame.WriteConfig();
    }
    if (m.Test(PB_DATALENGTH) || m.Test(PB_DATA)) {
        const QString data = DataContent();
        b->SetData(data.toStdU16String());
        if (b->m_fieldIndex >= 0) SetFieldValueAndRefresh(b->m_fieldIndex, data);
    }
    if (m.Test(PB_ZIPCODE)) {
        const DataPropValues& d = g_PropValues.data.apply;
        int len = 0;
        while (len < 99 && d.zip[len]) ++len;
        b->SetZipCode(std::u16string(d.zip, std::size_t(len)));
    }
}

}  // namespace

std::intptr_t CDesignView::OnApplyPropMask(const PropMask* changeMask, std::intptr_t) {
    ConvertPropUnits(PropMmToDots, PropApplyCopy);
    const PropMask given = changeMask ? *changeMask : PropMask{};
    const BasePropValues& base = g_PropValues.base.apply;
    const LaserPropValues& laser = PropValuesLaser;
    for (CWObj* e : Sel().List()) {
        CGBase* g = e ? e->GetGraphic() : nullptr;
        if (!g) continue;
        // Bits dropped for a side background stay local to it.
        PropMask m = given;
        e->RestoreFromShadow(PropMask::All());
        g->m_fixed = m.Test(PB_FIXED) ? 1 : 0;
        auto* img = As<CGImg>(e);
        const bool background = img && IsSideBackground(e);
        if (background) m.Set(3, false).Set(4, false).Set(5, false).Set(6, false).Set(10, false).Set(11, false).Set(12, false);
        SizePropValues size = PropValuesSize;
        if (img && m.Test(PB_ROTATION)) size.rotation = PropValuesImage.rotation;
        const int oldRotation = g->m_rotation;
        if (m.Test(PB_PENSTYLE)) g->m_penStyle = uint16_t(base.lineType);
        if (m.Test(PB_PENWIDTH)) g->m_penWidth = uint16_t(base.lineWidth);
        if (m.Test(PB_PENCOLOR)) g->m_penColor = uint32_t(base.lineColor);
        if (m.Test(PB_FILLED)) g->m_filled = base.fillOn;
        if (m.Test(PB_FILLCOLOR)) g->m_fillColor = uint32_t(base.fillColor);
        if (m.Test(PB_TRANSPARENCY)) g->m_fillTransparency = base.transparency & 0xFF;
        if (m.Test(PB_LASERPOWER)) g->m_laserPower = laser.power;
        if (m.Test(PB_LASERSPEED)) g->m_laserSpeed = laser.speed;
        if (m.Test(PB_LASERANGLE)) g->m_laserAngle = laser.angle;
        if (m.Test(PB_X)) g->m_x = size.left;
        if (m.Test(PB_Y)) g->m_y = size.top;
        if (m.Test(PB_WIDTH)) g->m_width = size.width;
        if (m.Test(PB_HEIGHT)) g->m_height = size.height;
        int turn = 0;
        if (m.Test(PB_ROTATION)) {
            turn = NormaliseAngle(size.rotation - oldRotation);
            if (!background) TurnFrameAboutCentre(g, turn);
            if (!img) g->m_rotation = size.rotation;
        }
        if (img) ApplyPicture(img, m, turn);
        else if (auto* t = As<CGTxt>(e)) ApplyText(t, m, oldRotation, turn);
        else if (auto* b = As<CGBar>(e)) ApplyBarcode(b, m, Frame());
        PlaceHandles(e);
    }
    InvalidateDesign();
    return 0;
}

brelo::LRESULT CDesignView::WindowMessage(brelo::UINT msg, brelo::WPARAM wParam, brelo::LPARAM lParam) {
    switch (msg) {
    case kApplyPropMaskMessage: return OnApplyPropMask(reinterpret_cast<const PropMask*>(wParam), lParam);
    case brelo::WM_COMMAND: OnCommand(brelo::LoWord(wParam)); return 0;
    default: return 0;
    }
}

void CDesignView::OnObjectProperties() {
    if (Sel().TypeMask() == 0 || !Frame().HasPropertyDialog()) return;
    const std::vector<CWObj*> sel(Sel().List().begin(), Sel().List().end());
    UndoStep step(Doc().Undo(), UA_PROPDIALOG, &Sel().List());
    for (CWObj* e : sel) {
        step.Add(e);
        e->BeginEditBackup(5);
        if (CWObj* s = e->GetShadow(); s && s->GetTracker()) s->GetTracker()->SetHandles(0, 0);
        if (e->GetTracker()) e->GetTracker()->SetHandles(1, 0);
    }
    const bool ok = Frame().RunPropertyDialog(*this) == brelo::IDOK;
    if (ok) {
        OnApplyPropMask(&PropChangeMask, 0);
        step.Commit();
    } else {
        step.Withdraw();
    }
    for (auto it = sel.rbegin(); it != sel.rend(); ++it) {
        CWObj* e = *it;
        if (!ok) e->RestoreFromShadow(PropMask::All());
        e->CancelEdit();
        if (!ok)
            if (auto* img = As<CGImg>(e)) img->ApplyAdjustments();
        PlaceHandles(e);
    }
    // A cancelled dialog took every element back: the design is unchanged.
    FinishCommandIf(ok);
    // The pane reads what the dialog changed.
    if (ok) Frame().RefreshPropertiesPane();
}

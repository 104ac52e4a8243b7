// Quarter turns of an element's frame about its centre, and the picture's
// arrangement, fit and scale kept right when its frame turns or is rescaled.
#include "model/ElementRotation.h"

#include <algorithm>

#include "model/CGImg.h"
#include "model/CWObj.h"

void RotateElementFrame(RectRecord* out, CWObj* element, int angle, int notify) {
    if (!element || !element->GetGraphic()) return;
    CGBase* g = element->GetGraphic();
    const int x = g->m_x, y = g->m_y, w = g->m_width, h = g->m_height;
    RectRecord r{x, y, x + w, y + h};
    if ((angle / 90) % 2 != 0) {
        const int nx = x + w / 2 - h / 2, ny = y + h / 2 - w / 2;
        r = {nx, ny, nx + h, ny + w};
        g->SetRect(r.left, r.top, r.right, r.bottom, notify);
    }
    if (out) *out = r;
}

void ScaleImageAboutCenter(CGImg* picture, int scaleX, int scaleY, int rebuild) {
    if (!picture) return;
    const QPoint o = picture->GetImageOffset();
    const int cx = picture->m_width / 2, cy = picture->m_height / 2;
    // An old scale of 0 gives no ratio: that axis keeps its offset.
    const uint32_t oldX = picture->m_scaleX, oldY = picture->m_scaleY;
    const int nx = oldX ? cx - static_cast<int>(float(cx - o.x()) * (float(scaleX) / float(oldX))) : o.x();
    const int ny = oldY ? cy - static_cast<int>(float(cy - o.y()) * (float(scaleY) / float(oldY))) : o.y();
    picture->OffsetImage(nx, ny);
    picture->SetZoom(3, static_cast<uint32_t>(scaleX), static_cast<uint32_t>(scaleY), rebuild);
}

// Codes above 4 are treated like 3 and 4, which the table maps alike.
unsigned RotateArrangeFlags(unsigned flags, int angle) {
    static constexpr unsigned kA[4][5] = {
        {0x00, 0x01, 0x02, 0x04, 0x04},
        {0x00, 0x10, 0x20, 0x04, 0x04},
        {0x02, 0x01, 0x00, 0x04, 0x04},
        {0x20, 0x10, 0x00, 0x04, 0x04},
    };
    static constexpr unsigned kB[4][5] = {
        {0x00, 0x10, 0x20, 0x30, 0x30},
        {0x02, 0x01, 0x00, 0x30, 0x30},
        {0x20, 0x10, 0x00, 0x30, 0x30},
        {0x00, 0x01, 0x02, 0x30, 0x30},
    };
    const int r = ((angle / 90) % 4 + 4) % 4;
    const unsigned h = std::min(flags & 0x0Fu, 4u), v = std::min((flags >> 4) & 0x0Fu, 4u);
    return kA[r][h] | kB[r][v];
}

int RotatedImageArrange(CGImg* picture, unsigned flags, int angle, int rebuild) {
    const unsigned f = RotateArrangeFlags(flags, angle);
    if (picture) picture->SetArrangeFlags(static_cast<int>(f), rebuild);
    return static_cast<int>(f);
}

void SwapImageFitForRotation(CGImg* picture, int zoomMethod, int angle, int rebuild) {
    if (!picture) return;
    if ((angle / 90) % 2 != 0 && (zoomMethod == 0 || zoomMethod == 1)) picture->SetZoom(1 - zoomMethod, 0, 0, rebuild);
}

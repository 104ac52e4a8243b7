// Picture commands of the design view: replacing a picture, the zoom
// modes, the stepwise adjustments, turning inside the frame, saving, the
// step sizes and dropped image files.
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>
#include <optional>

#include "document/CDDoc.h"
#include "document/CardMetrics.h"
#include "document/DesignClip.h"
#include "document/view/DesignView.h"
#include "document/view/Undo.h"
#include "document/view/ViewEdit.h"
#include "framework/DialogServices.h"
#include "model/CGFld.h"
#include "model/CGImg.h"
#include "model/CGTrack.h"
#include "model/ElementLists.h"
#include "model/ElementRotation.h"
#include "model/SelList.h"
#include "platform/MessageBox.h"
#include "core/MsgBoxes.h"
#include "database/MsgTexts.h"

using namespace viewedit;

namespace {

// Non-pictures in the selection are skipped, so out and elements run parallel to each other but
// not to the selection: elements[i] is the element that holds out[i]. Callers need the element for
// undo and handles, the picture for the change.
std::vector<CGImg*> SelectedPictures(const Selection& selection, std::vector<CWObj*>* elements = nullptr) {
    std::vector<CGImg*> out;
    for (CWObj* e : selection.List())
        if (auto* img = As<CGImg>(e)) {
            out.push_back(img);
            if (elements) elements->push_back(e);
        }
    return out;
}

}  // namespace

// Returns false on cancel or an empty path and then leaves *chosen as it was; chosen may be null
// when the caller wants just the answer.
bool CDesignView::OpenImageFileDialog(const QString& initialPath, QString* chosen) {
    brelo::FileDialogRequest req;
    req.kind = brelo::FileDialogKind::Open;
    req.initialPath = initialPath.isEmpty() ? QDir::homePath() : initialPath;
    req.filter = QStringLiteral("Image Files (*.jpg;*.gif;*.png;*.jpeg;*.bmp;)|*.jpg;*.gif;*.png;*.jpeg;*.bmp;|All Files (*.*)|*.*||");
    const brelo::FileDialogResult res = brelo::ShowFileDialog(req);
    if (!res.ok || res.path().isEmpty()) return false;
    if (chosen) *chosen = res.path();
    return true;
}

// Works on the first selected element alone. The undo step is opened and the element recorded
// before the file dialog, so each way out without a new picture has to withdraw the step.
void CDesignView::OnReplacePicture() {
    CWObj* e = Sel().First();
    auto* img = As<CGImg>(e);
    if (!img) return;
    UndoStep step(Doc().Undo(), UA_REPLACEPIC, &Sel().List());
    step.Add(e);
    QString path;
    // A joined step is the drawing's insert step: it stays.
    const bool own = !step.Joined();
    // A cancelled or failed choice changes the design only when the picture
    // was just drawn.
    if (!OpenImageFileDialog(QString::fromStdString(img->GetFullPath()), &path)) {
        step.Withdraw();
        FinishCommandIf(!own);
        return;
    }
    // A file that cannot be read leaves the picture as it was.
    CGImg probe;
    if (!probe.LoadImageFile(path.toStdString())) {
        step.Withdraw();
        ShowErrorMsgBox(LookupResText(2268));
        FinishCommandIf(!own);
        return;
    }
    // The file is read a second time, now into the design's own picture; the probe served to show
    // that it can be read.
    img->LoadImageFile(path.toStdString());
    // The shadow is an element of its own and has to be given the new picture separately. The mask
    // limits the copy to the listed property numbers, so its other properties stay as they are.
    if (CWObj* s = e->GetShadow()) {
        PropMask m = PropMask::Of({7, 19});
        m.SetRange(36, 54);
        s->CopyPropsByMask(e, m);
    }
    // A negative index means that no data field is linked. With a linked field the path becomes
    // the field's value, and the elements of all sides that show the same field must be refreshed,
    // or they would keep the old picture.
    if (CGFld* f = img->m_fieldIndex >= 0 ? FindFieldByIndex(img->m_fieldIndex) : nullptr) {
        const std::u16string v = path.left(1023).toStdU16String();
        f->SetValue(v.c_str());
        for (SideElementLists& s : ElementLists.sides)
            for (auto* list : {&s.main, &s.overlay, &s.fluorescent, &s.background})
                for (CWObj* o : *list) {
                    if (!o->GetGraphic() || o->GetGraphic()->GetFieldIndex() != img->m_fieldIndex) continue;
                    o->GetGraphic()->RefreshFromField();
                    if (auto* p = As<CGImg>(o)) p->ApplyAdjustments();
                }
        OnRefreshAfterFieldChange();
    }
    step.Commit();
    FinishCommand();
}

// The new mode is given to each selected picture, and placement is recorded as a second kind of
// undo entry where the mode can disturb it.
void CDesignView::OnPictureZoomMode(int id) {
    std::vector<CWObj*> elements;
    const auto pictures = SelectedPictures(Sel(), &elements);
    UndoStep step(Doc().Undo(), UA_ZOOMMETHOD, &Sel().List());
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        CGImg* img = pictures[i];
        step.Add(elements[i]);
        // 0x34 is the arrangement OnImageAdjust sets before it moves a picture by an offset. The
        // modes other than keep scale replace it with 0x11, so an earlier stepwise move does not
        // carry over into the new fit.
        if (id != ID_PICTURE_KEEP_SCALE && img->m_arrange == 0x34) {
            // Recorded whenever it changes, so undo brings the placement back.
            step.Add(elements[i], UA_ARRANGE);
            img->SetArrangeFlags(0x11, 0);
        } else if (id == ID_PICTURE_FIT_WIDTH || id == ID_PICTURE_FIT_HEIGHT) {
            step.Add(elements[i], UA_ARRANGE);
        }
        switch (id) {
        case ID_PICTURE_STRETCH: img->SetZoom(2, 0, 0, 1); break;
        case ID_PICTURE_FIT_WIDTH: img->SetZoom(0, 0, 0, 1); break;
        case ID_PICTURE_FIT_HEIGHT: img->SetZoom(1, 0, 0, 1); break;
        // Keep scale passes the picture's present scales back with mode 3, which freezes the size
        // it has now whatever fit produced it.
        default: img->SetZoom(3, img->m_scaleX, img->m_scaleY, 1); break;
        }
    }
    FinishCommandIf(step.Commit());
}

// The command is sorted by comparing id with the last id of each group, so the ids must stay in
// the order contrast, brightness, scale, offset. An id inserted out of order would run the wrong
// branch.
void CDesignView::OnImageAdjust(int id) {
    std::vector<CWObj*> elements;
    const auto pictures = SelectedPictures(Sel(), &elements);
    const int type = id <= ID_CONTRAST_DOWN_20     ? UA_CONTRAST
                     : id <= ID_BRIGHTNESS_DOWN_20 ? UA_BRIGHTNESS
                     : id <= ID_PICTURE_SCALE_FIT  ? UA_PICSCALE
                                                   : UA_PICOFFSET;
    const bool large = id == ID_PICTURE_SCALE_UP_LARGE || id == ID_PICTURE_SCALE_DOWN_LARGE ||
                       id == ID_PICTURE_LEFT_LARGE || id == ID_PICTURE_RIGHT_LARGE || id == ID_PICTURE_UP_LARGE ||
                       id == ID_PICTURE_DOWN_LARGE;
    // Index 0, the first of the three steps that OnPictureSteps edits, is not used by these
    // commands.
    const int index = large ? 2 : 1;
    // Override cursors stack, so this call needs its matching restore below; a return added
    // between them would leave the wait cursor on.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    UndoStep step(Doc().Undo(), type, &Sel().List());
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        CGImg* img = pictures[i];
        CWObj* e = elements[i];
        // A manual contrast or brightness step ends the automatic effect. It is recorded under its
        // own kind before it is switched off, so undo can bring it back.
        if (id <= ID_BRIGHTNESS_DOWN_20 && img->m_autoEffect) {
            step.Add(e, UA_AUTOEFFECT);
            img->SetAutoEffect(0, 0);
        }
        // Scaling and moving likewise end the automatic portrait search, with its own undo entry.
        if (id >= ID_PICTURE_SCALE_UP && img->m_findPortrait) {
            step.Add(e, UA_FINDPORTRAIT);
            img->SetFindPortrait(0, 0);
        }
        if (id <= ID_CONTRAST_DOWN_20) {
            // The table is indexed by the distance from the first contrast id, so its order must
            // follow the ids. A contrast of 95 with the first command gives 105 and is held at
            // 100.
            static const int amount[] = {10, 20, -10, -20};
            step.Add(e, UA_CONTRAST);
            img->SetBrightnessContrast(img->m_brightness,
                                       std::clamp(img->m_contrast + amount[id - ID_CONTRAST_UP_10], -100, 100), 0);
        } else if (id <= ID_BRIGHTNESS_DOWN_20) {
            static const int amount[] = {10, 40, -10, -20};
            step.Add(e, UA_BRIGHTNESS);
            img->SetBrightnessContrast(std::clamp(img->m_brightness + amount[id - ID_BRIGHTNESS_UP_10], -256, 255),
                                       img->m_contrast, 0);
        } else if (id <= ID_PICTURE_SCALE_FIT) {
            // Scaling can change the zoom mode as well as the scales, so both are recorded before
            // either changes.
            step.Add(e, UA_PICSCALE);
            step.Add(e, UA_ZOOMMETHOD);
            if (id == ID_PICTURE_SCALE_FIT) {
                img->SetZoom(0, 0, 0, 0);
            } else {
                // This local step hides the undo step of the same name until the block ends; undo
                // entries must be added before it.
                const int step = GetImageScaleStep(index) * 100;
                const bool up = id <= ID_PICTURE_SCALE_UP_LARGE;
                auto next = [&](uint32_t old) -> int {
                    // The scales are 16-bit values: a step that wraps keeps the old one.
                    const uint16_t o = uint16_t(old);
                    // With a step of 1000, 65000 going up becomes 66000, wraps to 464, is smaller
                    // than before and so 65000 stays. Going down, 500 wraps to 65036 and 500
                    // stays. The two scales are tested separately.
                    const uint16_t n = uint16_t(up ? o + step : o - step);
                    return (up ? n < o : n > o) ? o : n;
                };
                if (!up) img->SetZoom(3, img->m_scaleX, img->m_scaleY, 0);
                ScaleImageAboutCenter(img, next(img->m_scaleX), next(img->m_scaleY), 0);
            }
        } else {
            step.Add(e, UA_ARRANGE);
            step.Add(e, UA_PICOFFSET);
            const int step = GetImageMoveStep(index);
            // The offset is read before the arrangement is changed, so the move starts from where
            // the picture stands now.
            const QPoint at = img->GetImageOffset();
            int dx = 0, dy = 0;
            // These comparisons rely on the id order left, right, up, down, with the large variant
            // closing each pair. From (12, 8) a step of 5 to the right gives (17, 8).
            if (id <= ID_PICTURE_LEFT_LARGE) dx = -step;
            else if (id <= ID_PICTURE_RIGHT_LARGE) dx = step;
            else if (id <= ID_PICTURE_UP_LARGE) dy = -step;
            else dy = step;
            img->SetArrangeFlags(0x34, 0);
            img->OffsetImage(at.x() + dx, at.y() + dy);
        }
        if (img->m_grayscale) {
            img->SetGrayscale(1, 1);
            img->ApplyAdjustments();
        }
        img->RebuildImage();
    }
    const bool changed = step.Commit();
    QGuiApplication::restoreOverrideCursor();
    FinishCommandIf(changed);
}

void CDesignView::OnRotateImage(int angle) {
    std::vector<CWObj*> elements;
    const auto pictures = SelectedPictures(Sel(), &elements);
    if (pictures.empty()) return;
    UndoStep step(Doc().Undo(), UA_ROTATE, &Sel().List());
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        CGImg* img = pictures[i];
        // Turning can touch all six of these, so they are recorded together before the first
        // change.
        for (int t : {UA_ROTATE, UA_PICROTATION, UA_PICOFFSET, UA_ZOOMMETHOD, UA_ARRANGE, UA_PICMIRROR})
            step.Add(elements[i], t);
        // Placement and fit are converted first, from the values the picture has before the turn.
        RotatedImageArrange(img, img->m_arrange, angle, 0);
        SwapImageFitForRotation(img, img->m_zoomMethod, angle, 0);
        // The picture turns inside a frame that stays as it is.
        const RectRecord frame = img->GetRect();
        int rotation = img->m_rotation, fx = img->GetFlipX(), fy = img->GetFlipY();
        img->RotateBy(angle, &rotation, &fx, &fy, 0);
        // The saved frame is put back after RotateBy; the qualified name calls CGImg's own SetRect
        // even if a derived class overrides it. The handles follow last, on the final frame.
        img->CGImg::SetRect(frame.left, frame.top, frame.right, frame.bottom, 0);
        img->ApplyAdjustments();
        PlaceHandles(elements[i]);
    }
    step.Commit();
    FinishCommand();
}

void CDesignView::OnSavePicture() {
    auto* img = As<CGImg>(Sel().First());
    if (!img) return;
    brelo::FileDialogRequest req;
    req.kind = brelo::FileDialogKind::Save;
    req.defaultExt = QStringLiteral("jpg");
    req.initialPath = QStringLiteral("image.jpg");
    req.filter = QStringLiteral("JPG File(*.jpg)|*.jpg|BMP File(*.bmp)|*.bmp|PNG File(*.png)|*.png|");
    const brelo::FileDialogResult res = brelo::ShowFileDialog(req);
    if (!res.ok || res.path().isEmpty()) return;
    img->SaveImageFile(res.path().toStdString());
}

// The dialog edits local copies of the three scale and three move steps. Cancel therefore leaves
// the stored steps alone, and the configuration is written once after all six are set.
void CDesignView::OnPictureSteps() {
    IDesignViewFrame& f = Frame();
    int scale[3], move[3];
    for (int i = 0; i < 3; ++i) {
        scale[i] = GetImageScaleStep(i);
        move[i] = GetImageMoveStep(i);
    }
    if (!f.PictureStepsDialog(scale, move)) return;
    for (int i = 0; i < 3; ++i) {
        SetImageScaleStep(i, scale[i]);
        SetImageMoveStep(i, move[i]);
    }
    f.WriteConfig();
}

// Returns how many pictures were added. Files without a known extension and files that give no
// picture are passed over without a message.
int CDesignView::OnDropFiles(const QStringList& paths) {
    CDDoc* doc = GetDocument();
    const int s = m_currentSide & 3;
    const QSize card = g_CardMetrics.szPaper;
    int added = 0;
    std::optional<UndoStep> step;
    for (const QString& path : paths) {
        const QString name = QFileInfo(path).fileName();
        // The last dot counts and case does not: "Scan.02.JPG" is taken as jpg.
        const int dot = name.lastIndexOf(u'.');
        if (dot < 0) continue;
        const QString ext = name.mid(dot + 1).toLower();
        if (ext != "jpg" && ext != "jpeg" && ext != "jpe" && ext != "bmp" && ext != "png" && ext != "gif") continue;
        CWObj* e = CreatePictureFromFile(path);
        if (!e) continue;
        // The selection is cleared and the undo step opened at the first picture that loads, so a
        // drop without a usable file changes neither.
        if (added == 0) {
            Sel().Clear();
            // All the drop's pictures are one insert step.
            step.emplace(Doc().Undo(), UA_INSERT, &Sel().List());
        }
        ++added;
        auto* img = As<CGImg>(e);
        // Side and layer must be set before the picture is filed below, since the layer decides
        // which list ListFor returns.
        img->m_side = uint8_t(s);
        img->SetLayer(doc ? doc->GetDefaultLayer(s) : 1, 0);
        int w = img->m_srcWidth, h = img->m_srcHeight;
        // Larger pictures shrink by the greater ratio, which keeps their proportions; smaller ones
        // keep their size. On a 1000 x 600 card a 2000 x 1000 picture has ratios 2 and 1.67,
        // becomes 1000 x 500 and is centred at x 0, y 50.
        if (w > card.width() || h > card.height()) {
            const float q = std::max(float(w) / float(card.width()), float(h) / float(card.height()));
            w = int(float(w) / q);
            h = int(float(h) / q);
        }
        const int x = (card.width() - w) >> 1, y = (card.height() - h) >> 1;
        img->SetRect(x, y, x + w, y + h, 1);
        img->ApplyAdjustments();
        PlaceHandles(e);
        ElementLists.ListFor(s, img->GetLayer()).push_back(e);
        Sel().Select(e, 0);
        if (e->GetTracker()) e->GetTracker()->SetHandles(1, 0);
        step->Add(e);
    }
    if (step) step->Commit();
    if (added) FinishCommand();
    return added;
}

bool CDesignView::OnPictureCommand(int id) {
    switch (id) {
    case ID_REPLACE_PICTURE: OnReplacePicture(); return true;
    case ID_PICTURE_STRETCH:
    case ID_PICTURE_FIT_WIDTH:
    case ID_PICTURE_FIT_HEIGHT:
    case ID_PICTURE_KEEP_SCALE: OnPictureZoomMode(id); return true;
    case ID_PICTURE_TURN_180: OnRotateImage(180); return true;
    case ID_PICTURE_TURN_270: OnRotateImage(270); return true;
    case ID_PICTURE_TURN_90: OnRotateImage(90); return true;
    case ID_SAVE_PICTURE: OnSavePicture(); return true;
    case ID_PICTURE_STEPS: OnPictureSteps(); return true;
    default: break;
    }
    // Everything in this id range goes to OnImageAdjust, whose last branch takes whatever the
    // earlier ones leave. False tells the caller that the command is not a picture command.
    if (id >= ID_CONTRAST_UP_10 && id <= ID_PICTURE_DOWN_LARGE) {
        OnImageAdjust(id);
        return true;
    }
    return false;
}

// Any URL is welcome at this point; dropEvent sorts out those that are not local files.
void CDesignView::dragEnterEvent(QDragEnterEvent* ev) {
    if (ev->mimeData()->hasUrls()) ev->acceptProposedAction();
}

void CDesignView::dropEvent(QDropEvent* ev) {
    QStringList paths;
    for (const QUrl& url : ev->mimeData()->urls())
        if (url.isLocalFile()) paths << url.toLocalFile();
    if (!paths.isEmpty()) {
        OnDropFiles(paths);
        ev->acceptProposedAction();
    }
}

/*
 * Runs picture commands, file drops and picture replacement on the design view and checks the
 * image values, frames and undo steps that result. Commands act on the selection, so each test
 * makes and selects its picture before calling OnCommand. Most edits go through
 * ExpectUndoIdentity, which leaves the edit redone for the value checks that follow. Files come
 * from a temporary folder owned by the fixture, and dialog answers are queued before the command
 * that asks for them.
 */
#include "document/view/tests/EditFixture.h"

#include <QFile>
#include <QTemporaryDir>

#include "model/CGTrack.h"
#include "testing/ScriptedDialogs.h"

using namespace edit_test;

namespace {

struct PictureFixture : EditFixture {
    QTemporaryDir dir;
    QString Png(const QString& name, int w, int h) {
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(Qt::blue);
        const QString path = dir.filePath(name);
        // The format is given explicitly, so the file's content is PNG whatever the name's ending
        // looks like.
        img.save(path, "PNG");
        return path;
    }
};

TEST_F(PictureFixture, AdjustmentsAreClampedAndScalesDoNotWrap) {
    struct Case { int id; int contrast, brightness; uint32_t scale; int wantContrast, wantBrightness; uint32_t wantScale; };
    // Scales count hundredths of a percent, so a step of 10 % is 1000: 10000 becomes 11000. From
    // 500 the difference would fall below zero, and 65000 + 1000 = 66000 is past the 16-bit limit
    // of 65535.
    const Case cases[] = {
        {ID_CONTRAST_UP_10, 95, 0, 10000, 100, 0, 10000},  // contrast + 10 stops at 100
        {ID_CONTRAST_DOWN_20, -90, 0, 10000, -100, 0, 10000},
        {ID_BRIGHTNESS_DOWN_20, 0, -250, 10000, 0, -256, 10000},  // brightness - 20 stops at -256
        {ID_BRIGHTNESS_UP_40, 0, 220, 10000, 0, 255, 10000},
        {ID_PICTURE_SCALE_UP, 0, 0, 10000, 0, 0, 11000},  // small step of 10 %
        {ID_PICTURE_SCALE_DOWN, 0, 0, 500, 0, 0, 500},    // the difference wraps: unchanged
        {ID_PICTURE_SCALE_UP, 0, 0, 65000, 0, 0, 65000},  // the sum wraps: unchanged
    };
    // Fixes the small step, so the expected scales do not depend on the setting in force.
    SetImageScaleStep(1, 10);
    for (const Case& c : cases) {
        CWObj* p = AddPicture();
        auto* img = G<CGImg>(p);
        // Brightness comes first in this call, whereas the table lists contrast first. Both
        // setters work on the image directly and add no undo step.
        img->SetBrightnessContrast(c.brightness, c.contrast, 0);
        img->SetZoom(3, c.scale, c.scale, 1);
        Select({p});
        const int type = ExpectUndoIdentity({p}, [&] { view->OnCommand(c.id); });
        // Relies on the numeric order of the command ids: contrast, then brightness, then scale,
        // with the DOWN_20 command last in each of the first two groups.
        EXPECT_EQ(type, c.id <= ID_CONTRAST_DOWN_20     ? UA_CONTRAST
                        : c.id <= ID_BRIGHTNESS_DOWN_20 ? UA_BRIGHTNESS
                                                        : UA_PICSCALE);
        doc.Undo().UndoRedo(0);
        if (c.wantContrast != c.contrast || c.wantBrightness != c.brightness || c.wantScale != c.scale) {
            EXPECT_EQ(img->m_contrast, c.wantContrast) << c.id;
            EXPECT_EQ(img->m_brightness, c.wantBrightness) << c.id;
            EXPECT_EQ(img->m_scaleX, c.wantScale) << c.id;
            EXPECT_EQ(img->m_scaleY, c.wantScale) << c.id;
        }
        if (c.id == ID_PICTURE_SCALE_DOWN) { EXPECT_EQ(img->m_zoomMethod, 3); }
        doc.Undo().Clear();
    }
}

TEST_F(PictureFixture, MovingPlacesByOffsetAndAFitCentresAgain) {
    CWObj* p = AddPicture();
    auto* img = G<CGImg>(p);
    Select({p});
    const QPoint at = img->GetImageOffset();
    EXPECT_EQ(ExpectUndoIdentity({p}, [&] { view->OnCommand(ID_PICTURE_RIGHT); }), UA_PICOFFSET);
    doc.Undo().UndoRedo(0);
    // A move places the picture by its offset, so both alignments go to none.
    EXPECT_EQ(img->m_arrange, 0x34);
    EXPECT_EQ(img->GetImageOffset().x(), at.x() + GetImageMoveStep(1));
    struct Case { int id; int method; };
    // All rows use the same picture, and each asks for a method other than the one the row before
    // it left.
    for (const Case c : {Case{ID_PICTURE_STRETCH, 2}, Case{ID_PICTURE_FIT_WIDTH, 0}, Case{ID_PICTURE_FIT_HEIGHT, 1},
                         Case{ID_PICTURE_KEEP_SCALE, 3}}) {
        // Alignment is put back to none for each row, so that centring by the command shows up as
        // a change to 0x11. Keeping the scale does not centre.
        img->SetArrangeFlags(0x34, 1);
        EXPECT_EQ(ExpectUndoIdentity({p}, [&] { view->OnCommand(c.id); }), UA_ZOOMMETHOD);
        doc.Undo().UndoRedo(0);
        EXPECT_EQ(img->m_zoomMethod, c.method) << c.id;
        EXPECT_EQ(img->m_arrange, c.id == ID_PICTURE_KEEP_SCALE ? 0x34 : 0x11) << c.id;
    }
    // Turning inside the frame keeps the frame.
    const RectRecord frame = img->GetRect();
    // Unlike the grid's rotation item 1370, which swaps the frame's width and height, this command
    // changes just the stored angle.
    EXPECT_EQ(ExpectUndoIdentity({p}, [&] { view->OnCommand(ID_PICTURE_TURN_90); }), UA_ROTATE);
    doc.Undo().UndoRedo(0);
    EXPECT_EQ(img->m_rotation, 90);
    EXPECT_EQ(img->GetRect(), frame);
}

TEST_F(PictureFixture, DroppedPhotosFitTheCardAsOneStep) {
    const QString big = Png("photo.png", 2000, 1000);
    const QString small = Png("logo.PNG", 100, 50);
    QFile txt(dir.filePath("notes.txt"));
    ASSERT_TRUE(txt.open(QIODevice::WriteOnly));
    txt.write("x");
    txt.close();
    CWObj* before = Add(ET_RECT);
    Select({before});
    // The text file and the name without an ending are passed over, and the ending "PNG" is
    // accepted in capitals, so two of the four count.
    EXPECT_EQ(view->OnDropFiles({dir.filePath("notes.txt"), big, dir.filePath("noext"), small}), 2);
    ASSERT_EQ(doc.Selection().List().size(), 2u) << "cleared once, before the first picture";
    CWObj* logo = doc.Selection().First();
    // Smaller than the card, so it keeps its size and is centred: (1012 - 100) / 2 = 456 and (636
    // - 50) / 2 = 293.
    EXPECT_EQ(logo->GetGraphic()->GetRect(), (RectRecord{456, 293, 556, 343}));
    auto& list = ElementLists.sides[0].main;
    // The list holds the rectangle, the photo and the logo in that order, so the photo is last but
    // one.
    CWObj* photo = list[list.size() - 2];
    // The 2000 x 1000 photo is reduced to the card's width: 1012 x 506, with (636 - 506) / 2 = 65
    // left above it.
    EXPECT_EQ(photo->GetGraphic()->GetRect(), (RectRecord{0, 65, 1012, 571}));
    EXPECT_EQ(doc.Undo().UndoCount(), 1u);
    EXPECT_EQ(doc.Undo().LastUndo()->type, UA_INSERT);
    doc.Undo().UndoRedo(1);
    // Undoing an insert marks the elements as deleted but keeps the objects, so both pointers can
    // still be read here.
    EXPECT_TRUE(photo->IsDeleted());
    EXPECT_TRUE(logo->IsDeleted());
    EXPECT_FALSE(before->IsDeleted());
}

TEST_F(PictureFixture, AFailedReplaceKeepsTheOldPicture) {
    CWObj* p = AddPicture();
    auto* img = G<CGImg>(p);
    Select({p});
    const auto record = Record(p);
    // The name ends like a picture's but the content is none, so the replacement fails on loading
    // and not on the choice of file.
    QFile bad(dir.filePath("bad.png"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a picture");
    bad.close();
    brelo::testing::ScriptedDialogs dialogs;
    dialogs.AnswerFileDialog({bad.fileName()});
    dialogs.AnswerMessageBox(brelo::IDOK);  // 2268
    view->OnCommand(ID_REPLACE_PICTURE);
    EXPECT_EQ(Record(p), record);
    EXPECT_FALSE(img->SourcePicture().isNull());
    EXPECT_EQ(doc.Undo().UndoCount(), 0u);
    // A good file replaces it as one step; undo brings the old one back.
    const QString good = Png("new.png", 64, 64);
    dialogs.AnswerFileDialog({good});
    EXPECT_EQ(ExpectUndoIdentity({p}, [&] { view->OnCommand(ID_REPLACE_PICTURE); }), UA_REPLACEPIC);
    doc.Undo().UndoRedo(0);
    EXPECT_EQ(img->SourcePicture().size(), QSize(64, 64));
    dialogs.CancelFileDialog();
    view->OnCommand(ID_REPLACE_PICTURE);
    // Still the one step of the good replacement; cancelling the dialog adds none.
    EXPECT_EQ(doc.Undo().UndoCount(), 1u);
}

}  // namespace

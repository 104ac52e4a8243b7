// The printer libraries open a design made by the design document, list its
// fields, take values and draw previews that show them.
#include <gtest/gtest.h>

#include <QImage>
#include <cstring>

#include "DemoDesign.h"
#include "document/CDDoc.h"
#include "document/CDView.h"
#include "driver/PrintSystem.h"
#include "model/CGFld.h"
#include "model/CGImg.h"
#include "model/CGTxt.h"
#include "model/CWObj.h"
#include "model/ElementLists.h"
#include "platform/Paths.h"
#include "platform/Text.h"
#include "printlib/BreloComm2Commander.h"
#include "printlib/BreloCommander.h"
#include "testing/TempDir.h"

namespace {

using brelo::testing::BinDir;
using brelo::testing::ScopedBreloRoot;
using namespace demodesign;

// Each test gets a fresh fixture: a temporary folder holding the saved demo design and a solid red
// 60 by 80 picture. The tests hand the libraries only file paths, so a design reaches them through
// the saved file and not through doc.
class DesignDocumentTest : public ::testing::Test {
protected:
    void SetUp() override {
        brelo::printsys::Configure();
        path = WriteDemoDesign(doc, dir.path());
        QImage red(60, 80, QImage::Format_RGB32);
        red.fill(qRgb(255, 0, 0));
        photo = dir.path() + "/photo.bmp";
        ASSERT_TRUE(red.save(QString::fromStdString(photo), "BMP"));
    }
    // gtest runs this before it destroys the members, so doc and its folder still exist here.
    void TearDown() override { doc.DeleteContents(); }

    // Members are destroyed in reverse order: doc goes before the folder, and the folder before
    // the root.
    ScopedBreloRoot root;
    brelo::testing::TempDir dir;
    CDDoc doc;
    std::string path;
    std::string photo;
};

TEST_F(DesignDocumentTest, FieldsValuesAndPreviewsThroughBreloCommP) {
    CBreloCommander p;
    ASSERT_TRUE(p.Load(BinDir() + "/BreloCommP.so"));
    ASSERT_EQ(p.OpenDevice(0, 0), 0);
    ASSERT_EQ(p.OpenDocument(brelo::Utf8ToU16(path).c_str()), 0);

    int32_t count = 0;
    ASSERT_EQ(p.GetFieldCount(&count), 0);
    ASSERT_EQ(count, 2);
    char16_t name[256] = {};
    ASSERT_EQ(p.GetFieldName(0, name, 256), 0);
    EXPECT_EQ(std::u16string(name), u"NAME");
    ASSERT_EQ(p.GetFieldName(1, name, 256), 0);
    EXPECT_EQ(std::u16string(name), u"PHOTO");
    // Two fields have the indexes 0 and 1, so 2 is the first index past the end and has to fail.
    EXPECT_NE(p.GetFieldName(2, name, 256), 0);

    UnitInfo2 unit{};
    unit.request = 2;
    ASSERT_EQ(p.GetFieldLinkedUnitInfo2(u"NAME", &unit, 0), 0);
    // The text element answers with kind 32 and the image element below with 16. Position and size
    // come back in the design's own units, so x is 100 here.
    EXPECT_EQ(unit.kind, 32);
    EXPECT_EQ(unit.x, kTextFrame.left);
    EXPECT_EQ(unit.width, kTextFrame.Width());
    ASSERT_EQ(p.GetFieldLinkedUnitInfo2(u"PHOTO", &unit, 0), 0);
    EXPECT_EQ(unit.kind, 16);
    EXPECT_EQ(unit.y, kPictureFrame.top);
    EXPECT_EQ(p.GetFieldLinkedUnitInfo2(u"NOBODY", &unit, 0), BL_F_FIELDNOTFOUND);

    // Without values the bound areas are empty; the bar is drawn.
    const BreloBitmapInfoHeader* bmp = nullptr;
    ASSERT_EQ(p.GetPreviewBitmap(0, &bmp), 0);
    ASSERT_NE(bmp, nullptr);
    EXPECT_EQ(bmp->biSize, 40u);
    EXPECT_EQ(bmp->biWidth, 1012);
    EXPECT_EQ(bmp->biHeight, 636);
    EXPECT_EQ(bmp->biBitCount, 24);
    // A row of 1012 pixels takes 1012 * 3 = 3036 bytes, already a multiple of 4, so the rows carry
    // no padding.
    EXPECT_EQ(bmp->biSizeImage, 3036u * 636u);
    EXPECT_EQ(Dib{bmp}.Ink(kTextFrame), 0);
    EXPECT_EQ(Dib{bmp}.Ink(kPictureFrame), 0);
    // The bar's fill 0xFF0000 keeps blue in the high byte, hence qRgb(0, 0, 255). The counted area
    // lies at least 6 pixels inside the bar, which keeps its edges out, and holds 990 * 60 = 59400
    // pixels.
    EXPECT_GT(Dib{bmp}.Count(RectRecord{10, 570, 1000, 630}, qRgb(0, 0, 255)), 9000);

    ASSERT_EQ(p.SetFieldValue(u"NAME", u"JANE DOE"), 0);
    // A picture field's value is the path of a picture file, not its bytes.
    ASSERT_EQ(p.SetFieldValue(u"PHOTO", brelo::Utf8ToU16(photo).c_str()), 0);
    EXPECT_EQ(p.SetFieldValue(u"NOBODY", u"x"), BL_F_FIELDNOTFOUND);
    char16_t value[1024] = {};
    ASSERT_EQ(p.GetFieldValue(u"NAME", value), 0);
    EXPECT_EQ(std::u16string(value), u"JANE DOE");
    ASSERT_EQ(p.GetPreviewBitmap(0, &bmp), 0);
    const Dib dib{bmp};
    const int ink = dib.Ink(kTextFrame);
    EXPECT_GT(ink, 300) << "the name is drawn";
    // The upper limit of half the frame tells drawn letters from a frame filled solid.
    EXPECT_LT(ink, kTextFrame.Width() * kTextFrame.Height() / 2);
    EXPECT_GT(dib.Count(kPictureFrame, qRgb(255, 0, 0)), 5000) << "the photo is drawn";
    // The back side has nothing on it; the front's picture handed out
    // before stays the front until the front is asked for again.
    const BreloBitmapInfoHeader* front = bmp;
    ASSERT_EQ(p.GetPreviewBitmap(1, &bmp), 0);
    EXPECT_EQ(Dib{bmp}.Ink(RectRecord{0, 0, 1012, 636}), 0);
    EXPECT_NE(front, bmp);
    EXPECT_EQ(Dib{front}.Ink(kTextFrame), ink);
    EXPECT_NE(p.GetPreviewBitmap(4, &bmp), 0);

    // The printer's reading leaves the program's own design alone.
    EXPECT_EQ(ElementLists.sides[0].main.size(), 3u);
    EXPECT_EQ(GetFieldList().GetCount(), 2);

    EXPECT_EQ(p.CloseDocument(), 0);
    // The device is still open here, so the failure comes from the closed document alone.
    EXPECT_NE(p.GetFieldCount(&count), 0);
    p.CloseDevice();
}

TEST_F(DesignDocumentTest, BreloComm2ReadsTheSameDesignAndRefusesDamagedOnes) {
    CBreloComm2Commander c;
    ASSERT_TRUE(c.Load(BinDir() + "/BreloComm2.so"));
    ASSERT_EQ(c.OpenDevice(0, 0), 0);
    ASSERT_EQ(c.OpenDocument(brelo::Utf8ToU16(path).c_str()), 0);
    int32_t count = 0;
    ASSERT_EQ(c.GetFieldCount(&count), 0);
    EXPECT_EQ(count, 2);
    ASSERT_EQ(c.SetFieldValue(u"NAME", u"MAX"), 0);
    const BreloBitmapInfoHeader* bmp = nullptr;
    ASSERT_EQ(c.GetPreviewBitmap(0, &bmp), 0);
    // The limit is lower than for JANE DOE because three letters leave less ink.
    EXPECT_GT(Dib{bmp}.Ink(kTextFrame), 100);

    std::string bytes;
    ASSERT_TRUE(brelo::ReadFile(path, bytes));
    const std::string cut = dir.path() + "/cut.cbd";
    // The start of the design stays intact and only its last ten bytes go, so the reader has to
    // notice the missing end. The text written next is wrong from its first byte.
    brelo::WriteFileAtomic(cut, bytes.substr(0, bytes.size() - 10));
    EXPECT_NE(c.OpenDocument(brelo::Utf8ToU16(cut).c_str()), 0);
    brelo::WriteFileAtomic(cut, "not a design");
    EXPECT_NE(c.OpenDocument(brelo::Utf8ToU16(cut).c_str()), 0);
    EXPECT_NE(c.OpenDocument(u"/no/such/file.cbd"), 0);
    c.CloseDevice();
}

}  // namespace

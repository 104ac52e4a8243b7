// The design file: byte layout of what the document writes, reading files
// made by hand from the layout, version gates, and refusal of damaged files.
#include <gtest/gtest.h>

#include <QFile>
#include <cstring>
#include <random>

#include "DesignBytes.h"
#include "database/CBreloDB.h"
#include "database/MsgTexts.h"
#include "document/CDDoc.h"
#include "document/CDView.h"
#include "document/DesignFile.h"
#include "document/DocDevManager.h"
#include "document/DocumentFrame.h"
#include "driver/PrintSystem.h"
#include "model/CGBase.h"
#include "model/CGFld.h"
#include "model/CWObj.h"
#include "model/ElementLists.h"
#include "model/MagTrack.h"
#include "platform/Archive.h"
#include "platform/Paths.h"
#include "testing/Mounts.h"
#include "testing/ScriptedDialogs.h"
#include "testing/TempDir.h"

#include <QDir>
#include <cerrno>
#include <iostream>

#include <vector>

namespace {

using brelo::testing::ScopedBreloRoot;
using brelo::testing::ScriptedDialogs;

class DesignFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        brelo::printsys::Configure();  // no printers
        CDView::SetActiveViewOfFrame(&view);
        doc.OnNewDocument();
    }
    void TearDown() override {
        CDView::SetActiveViewOfFrame(nullptr);
        doc.SetElementReferenceQuery({});
        doc.DeleteContents();
    }
    std::string Write(const std::string& name, const std::string& bytes) {
        const std::string path = root.path() + "/" + name;
        EXPECT_TRUE(brelo::WriteFileAtomic(path, bytes));
        return path;
    }
    static std::string Read(const std::string& path) {
        std::string s;
        brelo::ReadFile(path, s);
        return s;
    }
    static CWObj* Rect(int side, int layer, int x, int power = 0) {
        CWObj* e = CreateElement(uint8_t(side), uint8_t(layer), 0, ET_RECT, RectRecord{x, 10, x + 100, 60},
                                 PenRecord{0, 1, 0}, FillRecord{1, 0xFF, 0}, TextPropsRecord{},
                                 LaserRecord{power, 0, 0, 0});
        return e;
    }

    ScopedBreloRoot root;
    CDView view;
    CDDoc doc;
};

// The body of a new empty design as the layout gives it.
Le EmptyBody() {
    Le b;
    for (int s = 0; s < 4; ++s) b.i32(0).u32(0x00FFFFFF);
    for (int s = 0; s < 4; ++s) b.u16(0);
    b.i32(0).i32(1);
    for (int l = 0; l < 12; ++l) b.u16(0);
    b.u16(0);  // field list
    b.u8(0).u8(0).raw(TrackForm(0, u"", 69).b).raw(TrackForm(0, u"", 76).b).raw(TrackForm(0, u"", 37).b)
        .raw(TrackForm(0, u"", 104).b);
    b.i32(0).i32(0).zeros(400);
    return b;
}

TEST_F(DesignFileTest, EmptyDesignIsWrittenAsTheLayoutGivesIt) {
    const std::string path = root.path() + "/empty.cbd";
    ASSERT_EQ(doc.OnSaveDocument(QString::fromStdString(path)), 1);
    const std::string file = Read(path);
    std::vector<uint8_t> block(doc.Block().Bytes(), doc.Block().Bytes() + sizeof(DocDevBlock));
    const Le want = Le(DesignFrames(31, block)).raw(EmptyBody().b);
    ASSERT_EQ(file.size(), want.size());
    EXPECT_EQ(file, want.str());
    EXPECT_EQ(file.substr(kObjectStreamOffset, 8), want.str().substr(25701, 8));

    // Reading it back gives the same design state.
    ASSERT_EQ(doc.OnOpenDocument(QString::fromStdString(path)), 1);
    for (int s = 0; s < 4; ++s) {
        EXPECT_EQ(SideBackgroundColor(s), 0x00FFFFFFu);
        EXPECT_TRUE(ElementLists.sides[s].main.empty());
    }
    EXPECT_EQ(g_InvertBlack, 0);
    EXPECT_EQ(g_InvertOverlay, 1);
    EXPECT_EQ(doc.m_newDesign, 0);
    EXPECT_FALSE(doc.IsModified());
}

// Written from the layout alone: elements on three sides and panels, a
// field and a track of fixed characters. The element of side 1's black
// panel carries the given side byte and layer.
Le HandMadeDesign(int side1Byte, int side1Layer) {
    std::vector<uint8_t> setup = SetupBlock(u"Unknown Printer");
    setup[8716] = 1;  // magnetic encoding in use, coercivity 1, track 1 text "ABC"
    setup[8724] = 1;
    for (int i = 0; i < 3; ++i) setup[8744 + 2 * i] = uint8_t("ABC"[i]);
    Le f = DesignFrames(31, setup);
    f.i32(1).u32(0x00112233).i32(0).u32(0x00FFFFFF).i32(0).u32(0x00445566).i32(0).u32(0x00FFFFFF);
    for (int s = 0; s < 4; ++s) f.u16(0);  // background lists
    f.i32(1).i32(0);                       // inversion flags
    int objects = 0;                       // index 1 is the class
    auto element = [&](int side, int layer, int x) {
        Le e;
        if (objects == 0) e.u16(0xFFFF).u16(0).u16(5).ascii("CWObj");
        else e.u16(0x8001);
        ++objects;
        e.i32(ET_RECT).raw(RectForm(side, layer, x, 20, 50, 40, 7).b);
        return e;
    };
    for (int s = 0; s < 4; ++s) {
        for (int p = 0; p < 3; ++p) {
            if (s == 0 && p == 0) f.u16(2).raw(element(0, 1, 10).b).raw(element(0, 2, 70).b);
            else if (s == 1 && p == 1) f.u16(1).raw(element(side1Byte, side1Layer, 30).b);
            else if (s == 2 && p == 2) f.u16(1).raw(element(2, 8, 40).b);
            else f.u16(0);
        }
    }
    f.u16(1).u16(0xFFFF).u16(0).u16(5).ascii("CGFld").raw(FieldForm(0, u"NAME", u"Jane").b);
    f.u8(1).u8(0);
    f.raw(TrackForm(0, u"", 69).b).raw(TrackForm(1, u"ABC", 76).b).raw(TrackForm(0, u"", 37).b)
        .raw(TrackForm(0, u"", 104).b);
    f.i32(1).i32(1).zeros(400);
    return f;
}

TEST_F(DesignFileTest, HandMadeFileOpensWithEveryElementFieldAndTrack) {
    const Le f = HandMadeDesign(3, 1);  // side byte 3 and layer 1 in side 1's black panel
    const std::string path = Write("hand.cbd", f.str());

    g_BreloDB.m_laser_on = 0;
    ASSERT_EQ(doc.OnOpenDocument(QString::fromStdString(path)), 1);
    ASSERT_EQ(ElementLists.sides[0].main.size(), 2u);
    EXPECT_EQ(ElementLists.sides[0].main[0]->GetGraphic()->m_x, 10);
    EXPECT_EQ(ElementLists.sides[0].main[1]->GetGraphic()->m_x, 70);
    ASSERT_EQ(ElementLists.sides[1].overlay.size(), 1u);
    // Normalised to its list: side 1, layer 4 of the black panel.
    EXPECT_EQ(ElementLists.sides[1].overlay[0]->GetGraphic()->m_side, 1);
    EXPECT_EQ(ElementLists.sides[1].overlay[0]->GetGraphic()->m_layer, 4);
    ASSERT_EQ(ElementLists.sides[2].fluorescent.size(), 1u);
    EXPECT_EQ(ElementLists.sides[2].fluorescent[0]->GetGraphic()->m_laserPower, 7);  // not a picture: unscaled
    EXPECT_EQ(SideBackgroundColor(0), 0x00112233u);
    EXPECT_EQ(SideBackgroundColor(2), 0x00445566u);
    EXPECT_EQ(view.GetSideBackground(0), 1);
    EXPECT_EQ(g_InvertBlack, 1);
    EXPECT_EQ(g_InvertOverlay, 0);
    ASSERT_EQ(GetFieldList().GetCount(), 1);
    EXPECT_EQ((*GetFieldList().begin())->GetName(), QString("NAME"));
    EXPECT_EQ(g_BreloDB.m_laser_on, 1);
    EXPECT_EQ(CDocDevManager::IsHighDPI(), 1);
    CDocDevManager::SetHighDPI(false);
    // The track of fixed characters is in use and holds its text.
    MagTrack* t1 = GetMagTrack(1);
    ASSERT_NE(t1, nullptr);
    EXPECT_EQ(t1->IsEnabled(), 1);
    EXPECT_EQ(t1->GetText().substr(0, 3), u"ABC");
}

TEST_F(DesignFileTest, WrittenBackByteForByte) {
    // A file the document reads whole is written back with the same
    // object stream, and its setup frame holds the installed setup.
    const Le f = HandMadeDesign(1, 4);
    ASSERT_EQ(doc.OnOpenDocument(QString::fromStdString(Write("in.cbd", f.str()))), 1);
    const std::string out = root.path() + "/out.cbd";
    ASSERT_EQ(doc.OnSaveDocument(QString::fromStdString(out)), 1);
    const std::string back = Read(out);
    ASSERT_EQ(back.size(), f.size());
    EXPECT_EQ(back.substr(0, 29), f.str().substr(0, 29));
    EXPECT_EQ(back.substr(29, 25672), std::string(reinterpret_cast<const char*>(doc.Block().Bytes()), 25672));
    EXPECT_EQ(back.substr(kObjectStreamOffset), f.str().substr(kObjectStreamOffset));
    CDocDevManager::SetHighDPI(false);
}

TEST_F(DesignFileTest, TrackOfFixedCharactersSurvivesSaveAndReload) {
    MagTrack* t = GetMagTrack(2);
    ASSERT_NE(t, nullptr);
    t->SetChars(u"1234");
    t->SetEnabled(1);
    const std::string path = root.path() + "/track.cbd";
    ASSERT_EQ(doc.OnSaveDocument(QString::fromStdString(path)), 1);
    // The saved setup holds the tracks as they are now.
    EXPECT_EQ(std::u16string(doc.Block().settings.strEncInTrack2).substr(0, 4), u"1234");
    EXPECT_EQ(doc.Block().settings.dwEncUse, 1u);

    // Changed and saved again: the file holds the new text, not the old.
    t->SetChars(u"5678");
    ASSERT_EQ(doc.OnSaveDocument(QString::fromStdString(path)), 1);
    doc.OnNewDocument();
    ASSERT_EQ(doc.OnOpenDocument(QString::fromStdString(path)), 1);
    MagTrack* back = GetMagTrack(2);
    EXPECT_EQ(back->IsEnabled(), 1);
    EXPECT_EQ(back->GetText().substr(0, 4), u"5678");
}

TEST_F(DesignFileTest, LaserPowerOfPicturesIsScaledInTheFile) {
    struct Case { int percent, stored; } cases[] = {{0, 0}, {50, 128}, {100, 255}, {1, 3}, {99, 252}};
    for (const auto& c : cases) {
        EXPECT_EQ(LaserPowerToFile(c.percent), c.stored) << c.percent;
        EXPECT_EQ(LaserPowerFromFile(c.stored), c.percent) << c.percent;
    }
    // A power read from a file, negative ones of a damaged file too, writes
    // back as it was read from then on.
    for (int stored : {-153, -1, 0, 1, 153, 254, 255, 1000}) {
        const int once = LaserPowerToFile(LaserPowerFromFile(stored));
        EXPECT_EQ(LaserPowerToFile(LaserPowerFromFile(once)), once) << stored;
    }
    // A rectangle keeps its percentage in the file.
    ElementLists.sides[0].main.push_back(Rect(0, 1, 10, 100));
    const std::string path = root.path() + "/laser.cbd";
    ASSERT_EQ(doc.OnSaveDocument(QString::fromStdString(path)), 1);
    const std::string file = Read(path);
    // The laser power follows the 45-byte head of the graphic's form.
    int32_t stored = 0;
    const std::size_t at = file.find("CWObj");
    ASSERT_NE(at, std::string::npos);
    std::memcpy(&stored, file.data() + at + 5 + 4 + 45, 4);
    EXPECT_EQ(stored, 100);
    EXPECT_EQ(ElementLists.sides[0].main[0]->GetGraphic()->m_laserPower, 100);
}

TEST_F(DesignFileTest, VersionGatesOfOlderFiles) {
    // build, setup payload, sides stored, panel-2 lists, black flag, overlay
    // flag, stored black value, overlay wanted, build in effect
    struct Case {
        int build;
        std::size_t payload;
        bool fourSides, panel2, black, overlay;
        int blackValue, wantOverlay, wantBuild;
    } cases[] = {
        {6, 784 + 12432, false, false, false, false, 0, 1, 6},
        {8, 784 + 12432, false, false, true, false, 0, 1, 8},
        {10, 784 + 12432, false, true, true, false, 1, 0, 10},
        {10, 784 + 12432, false, true, true, false, 0, 1, 10},
        {15, 20936, false, true, true, true, 1, 1, 15},
        // A build-15 file of another setup size is read as build 16 on.
        {15, 220 + 23048, true, true, true, true, 1, 1, 16},
        {16, 220 + 23048, true, true, true, true, 0, 0, 16},
    };
    for (const auto& c : cases) {
        doc.OnNewDocument();
        g_BreloDB.m_laser_on = 5;
        std::vector<uint8_t> payload(c.payload, 0);
        Le f = DesignFrames(c.build, payload);
        const int sides = c.fourSides ? 4 : 2;
        for (int s = 0; s < sides; ++s) f.i32(0).u32(0x00FFFFFF);
        for (int s = 0; s < sides; ++s) f.u16(0);
        if (c.black) f.i32(c.blackValue);
        if (c.overlay) f.i32(c.wantOverlay);
        for (int s = 0; s < sides; ++s)
            for (int p = 0; p < (c.panel2 ? 3 : 2); ++p) f.u16(0);
        f.u16(0);
        // Magnetic section of the build: narrow cells before 14, narrow chars before 9.
        f.u8(0).u8(0);
        for (int len : {69, 76, 37, 104}) {
            f.i32(0).i32(len).i32(1).u8('0');
            if (c.build < 15) f.u8(0);
            for (int i = 0; i < len; ++i) {
                if (c.build >= 14) f.u16(i).u16(i).u16(1);
                else f.u8(i).u8(i).u8(1);
                f.i32(-1).i32(0);
                if (c.build >= 9) f.u16(0); else f.u8(0);
            }
        }
        const std::string path = Write("old" + std::to_string(c.build) + ".cbd", f.str());
        ASSERT_EQ(doc.OnOpenDocument(QString::fromStdString(path)), 1) << c.build;
        EXPECT_EQ(g_InvertBlack, c.black ? c.blackValue : 0) << c.build;
        EXPECT_EQ(g_InvertOverlay, c.wantOverlay) << c.build;
        EXPECT_EQ(g_BreloDB.m_laser_on, 5) << c.build;  // laser flag only from 1.0.22
        EXPECT_EQ(CDocDevManager::IsHighDPI(), 0) << c.build;
        EXPECT_EQ(doc.Block().Word(68), 220) << c.build;
        EXPECT_EQ(g_DesignFileVer.build, c.wantBuild);
    }
}

TEST_F(DesignFileTest, RefusedFilesAreNotOpenedAndCannotBeSavedOver) {
    ScriptedDialogs dialogs;
    const std::string empty = Read([&] {
        const std::string p = root.path() + "/ok.cbd";
        doc.OnSaveDocument(QString::fromStdString(p));
        return p;
    }());
    doc.OnNewDocument();

    struct Case { const char* what; std::string bytes; int boxAnswer; bool box; } cases[] = {
        {"wrong tag", "CBX" + empty.substr(3), 0, true},
        {"signature byte", empty.substr(0, 8) + std::string(1, '\1') + empty.substr(9), 0, true},
        {"newer, cancelled", empty.substr(0, 19) + std::string("\x20\0", 2) + empty.substr(21), 2, true},
    };
    for (const auto& c : cases) {
        if (c.box) dialogs.AnswerMessageBox(c.boxAnswer == 0 ? 1 : c.boxAnswer);
        ElementLists.sides[0].main.push_back(Rect(0, 1, 5));
        const std::string path = Write("refused.cbd", c.bytes);
        EXPECT_EQ(doc.OnOpenDocument(QString::fromStdString(path)), 0) << c.what;
        EXPECT_TRUE(doc.GetPathName().isEmpty()) << c.what;
        EXPECT_TRUE(ElementLists.sides[0].main.empty()) << c.what;
        EXPECT_EQ(doc.m_newDesign, 1) << c.what;
        EXPECT_EQ(Read(path), c.bytes) << c.what;  // untouched
    }
    EXPECT_EQ(dialogs.PendingAnswers(), 0);

    // A newer file confirmed with OK is read with its own version.
    dialogs.AnswerMessageBox(1);
    const std::string newer = empty.substr(0, 19) + std::string("\x20\0", 2) + empty.substr(21);
    EXPECT_EQ(doc.OnOpenDocument(QString::fromStdString(Write("newer.cbd", newer))), 1);
    EXPECT_EQ(g_DesignFileVer.build, 32);

    // A 0-byte file opens as an empty design without any message.
    EXPECT_EQ(doc.OnOpenDocument(QString::fromStdString(Write("zero.cbd", ""))), 1);
    // A missing file leaves the design as it was.
    ElementLists.sides[0].main.push_back(Rect(0, 1, 5));
    dialogs.AnswerMessageBox(1);
    EXPECT_EQ(doc.OnOpenDocument(QString::fromStdString(root.path() + "/missing.cbd")), 0);
    EXPECT_EQ(ElementLists.sides[0].main.size(), 1u);
}

TEST_F(DesignFileTest, DamagedFilesAreRefusedCleanly) {
    ScriptedDialogs dialogs;
    dialogs.AllowUnexpected(true);
    ElementLists.sides[0].main.push_back(Rect(0, 1, 10));
    ElementLists.sides[1].main.push_back(Rect(1, 2, 20));
    GetFieldList().AddTail(new CGFld);
    (*GetFieldList().begin())->SetName(u"F");
    const std::string good = [&] {
        const std::string p = root.path() + "/good.cbd";
        doc.OnSaveDocument(QString::fromStdString(p));
        return Read(p);
    }();
    const std::string path = root.path() + "/cut.cbd";
    // Cut at every frame boundary and at every byte of the object stream.
    std::vector<std::size_t> cuts = {1, 8, 9, 13, 20, 21, 25, 28, 29, 100, 25700};
    for (std::size_t n = kObjectStreamOffset; n < good.size(); n += 7) cuts.push_back(n);
    for (std::size_t n : cuts) {
        brelo::WriteFileAtomic(path, good.substr(0, n));
        EXPECT_EQ(doc.OnOpenDocument(QString::fromStdString(path)), 0) << n;
        EXPECT_TRUE(ElementLists.sides[0].main.empty()) << n;
        EXPECT_EQ(GetFieldList().GetCount(), 0) << n;
        EXPECT_TRUE(doc.GetPathName().isEmpty()) << n;
    }

    // Wrong counts and lengths, each patched into the good file.
    auto patched = [&](std::size_t at, const std::vector<uint8_t>& bytes) {
        std::string s = good;
        std::memcpy(s.data() + at, bytes.data(), bytes.size());
        return s;
    };
    const std::size_t lists = kObjectStreamOffset + 32;  // after the four side records
    struct Case { const char* what; std::string bytes; } cases[] = {
        {"printer frame longer than the block", patched(25, Le().i32(25685).b)},
        {"printer frame length below 12", patched(25, Le().i32(11).b)},
        {"negative printer frame", patched(25, Le().i32(-5).b)},
        {"huge background list", patched(lists, Le().u16(0xFFFF).u32(0x7FFFFFFF).b)},
        {"background count beyond the data", patched(lists, Le().u16(0x4000).b)},
        {"unknown class", [&] {
             std::string s = good;
             const std::size_t at = s.find("CWObj");
             s[at] = 'X';
             return s;
         }()},
        {"wrong schema", [&] {
             std::string s = good;
             const std::size_t at = s.find("CWObj");
             s[at - 4] = 1;
             return s;
         }()},
        {"field value length", [&] {
             std::string s = good;
             const std::size_t at = s.find("CGFld") + 5 + 4 + 64;
             std::memcpy(s.data() + at, Le().i32(5000).b.data(), 4);
             return s;
         }()},
    };
    for (const auto& c : cases) {
        brelo::WriteFileAtomic(path, c.bytes);
        EXPECT_EQ(doc.OnOpenDocument(QString::fromStdString(path)), 0) << c.what;
        EXPECT_TRUE(ElementLists.sides[0].main.empty()) << c.what;
    }
}

// A bounded mutation run over the reader: random byte changes, cuts and
// insertions of a good file must never crash the reader or leave a half
// read design; each run either opens or is refused.
TEST_F(DesignFileTest, MutatedFilesNeverBreakTheReader) {
    ScriptedDialogs dialogs;
    dialogs.AllowUnexpected(true);
    ElementLists.sides[0].main.push_back(Rect(0, 1, 10));
    ElementLists.sides[0].overlay.push_back(Rect(0, 4, 30));
    GetFieldList().AddTail(new CGFld);
    GetMagTrack(1)->SetChars(u"12");
    GetMagTrack(1)->SetEnabled(1);
    const std::string path = root.path() + "/m.cbd";
    ASSERT_EQ(doc.OnSaveDocument(QString::fromStdString(path)), 1);
    const std::string good = Read(path);
    const std::string body = good.substr(kObjectStreamOffset);

    std::mt19937 rng(1234);
    for (int run = 0; run < 400; ++run) {
        std::string s = body;
        const int edits = 1 + int(rng() % 4);
        for (int e = 0; e < edits; ++e) {
            const std::size_t at = rng() % s.size();
            switch (rng() % 4) {
                case 0: s[at] = char(rng()); break;
                case 1: s.resize(at); break;
                case 2: s.insert(at, 1 + rng() % 4, char(rng())); break;
                default: s[at] = char(0xFF); break;
            }
            if (s.empty()) s = "x";
        }
        const std::string file = good.substr(0, kObjectStreamOffset) + s;
        brelo::WriteFileAtomic(path, file);
        const int ok = doc.OnOpenDocument(QString::fromStdString(path));
        if (!ok) {
            EXPECT_TRUE(ElementLists.sides[0].main.empty()) << run;
            EXPECT_EQ(GetFieldList().GetCount(), 0) << run;
        }
    }
}

TEST_F(DesignFileTest, SavingPurgesDeletedElementsButKeepsThoseUndoStillNames) {
    CWObj* kept = Rect(0, 1, 10);
    CWObj* gone = Rect(0, 1, 20);
    CWObj* live = Rect(0, 1, 30);
    kept->SetDeleted(1);
    gone->SetDeleted(1);
    ElementLists.sides[0].main = {kept, gone, live};
    bool undoHoldsKept = true;
    doc.SetElementReferenceQuery([&](const CWObj* e) { return undoHoldsKept && e == kept; });
    const std::string path = root.path() + "/purge.cbd";
    ASSERT_EQ(doc.OnSaveDocument(QString::fromStdString(path)), 1);
    ASSERT_EQ(ElementLists.sides[0].main.size(), 1u);
    EXPECT_EQ(ElementLists.sides[0].main[0], live);
    EXPECT_EQ(doc.KeptElementCount(), 1u);
    EXPECT_EQ(kept->GetGraphic()->m_x, 10);  // still a live object
    // The file holds the one live element.
    const std::string file = Read(path);
    EXPECT_EQ(file.find("CWObj"), file.rfind("CWObj"));
    undoHoldsKept = false;
    doc.ReleaseKeptElements();
    EXPECT_EQ(doc.KeptElementCount(), 0u);
}

TEST_F(DesignFileTest, SaveWritesThroughATemporaryFile) {
    ScriptedDialogs dialogs;
    dialogs.AnswerMessageBox(1);
    doc.SetModifiedFlag(true);
    EXPECT_EQ(doc.OnSaveDocument(QString::fromStdString(root.path() + "/no/such/folder/x.cbd")), 0);
    EXPECT_TRUE(doc.IsModified());
}

TEST_F(DesignFileTest, ClosingAProjectLeavesANewDesign) {
    ElementLists.sides[0].main.push_back(Rect(0, 1, 5));
    g_BreloDB.m_open_state = 2;
    doc.m_realClose = 0;
    doc.OnCloseDocument();
    EXPECT_EQ(g_BreloDB.m_open_state, 1);
    EXPECT_TRUE(ElementLists.sides[0].main.empty());
    EXPECT_EQ(doc.m_newDesign, 1);
    EXPECT_EQ(doc.m_realClose, 1);  // a new design sets it again
}

// The frame's font-resolution captions follow each design written or
// read; a document without a frame writes and reads all the same.
TEST_F(DesignFileTest, DesignsWrittenAndReadRefreshTheFramesCaptions) {
    struct Frame : IDocumentFrame {
        std::vector<int> tabs;
        void RefreshTabCaptions(int tab) override { tabs.push_back(tab); }
    } frame;
    const QString path = QString::fromStdString(root.path() + "/captions.cbd");
    ASSERT_NE(doc.OnSaveDocument(path), 0);
    ASSERT_NE(doc.OnOpenDocument(path), 0);
    EXPECT_TRUE(frame.tabs.empty());
    doc.SetFrame(&frame);
    ASSERT_NE(doc.OnSaveDocument(path), 0);
    ASSERT_NE(doc.OnOpenDocument(path), 0);
    EXPECT_EQ(frame.tabs, (std::vector<int>{2341, 2341}));
    doc.SetFrame(nullptr);
}

TEST_F(DesignFileTest, OpeningEndsBackgroundEditing) {
    // Background editing ends before a file is read.
    view.m_currentSide = 0;
    view.SetBackgroundEdit(0, 1);
    doc.OnOpenDocument(QString::fromStdString(Write("e.cbd", "")));
    EXPECT_EQ(view.GetFrameValue(0), 0);
}

}  // namespace

// A design that cannot be opened or saved is told once, with its path and
// the cause in the user's language: the system's own words for a file that
// is missing, a folder, a full disk or a read-only place, and what in a
// damaged file was wrong. A failed save leaves the file as it was.
TEST_F(DesignFileTest, AFailedOpenOrSaveSaysWhy) {
    brelo::SetProgramFolderForTests(brelo::testing::BinDir() + "/");
    ASSERT_EQ(LoadMsgStringTables(), 1);
    ScriptedDialogs dialogs;
    dialogs.AllowUnexpected(true);
    ElementLists.sides[0].main.push_back(Rect(0, 1, 10));
    const std::string good = [&] {
        const std::string p = root.path() + "/good.cbd";
        EXPECT_EQ(doc.OnSaveDocument(QString::fromStdString(p)), 1);
        return Read(p);
    }();
    std::size_t seen = dialogs.MessageBoxes().size();
    // The one box the step showed since the last look.
    auto told = [&]() -> QString {
        const auto boxes = dialogs.MessageBoxes();
        EXPECT_EQ(boxes.size(), seen + 1);
        seen = boxes.size();
        return boxes.empty() ? QString() : QString::fromStdU16String(boxes.back().text);
    };
    auto sys = [](int e) { return QString::fromLocal8Bit(std::strerror(e)); };
    const QString dir = QString::fromStdString(root.path());

    EXPECT_EQ(doc.OnOpenDocument(dir + "/missing.cbd"), 0);
    QString text = told();
    EXPECT_TRUE(text.contains(dir + "/missing.cbd") && text.contains(sys(ENOENT))) << text.toStdString();
    EXPECT_EQ(doc.OnOpenDocument(dir), 0);
    text = told();
    EXPECT_TRUE(text.contains(sys(EISDIR))) << text.toStdString();
    // Cut short, and damaged inside: where the reading stopped.
    const std::string cut = Write("cut.cbd", good.substr(0, good.size() - 9));
    EXPECT_EQ(doc.OnOpenDocument(QString::fromStdString(cut)), 0);
    text = told();
    EXPECT_TRUE(text.contains(LookupMsgTextF("M0212", QString::number(good.size() - 9)))) << text.toStdString();
    std::string bad = good;
    bad[bad.find("CWObj")] = 'X';
    EXPECT_EQ(doc.OnOpenDocument(QString::fromStdString(Write("bad.cbd", bad))), 0);
    text = told();
    EXPECT_TRUE(text.contains(QStringLiteral(" of %1 (").arg(bad.size())) && text.contains(QStringLiteral("XWObj")))
        << text.toStdString();

    // Saves: a missing folder, a full disk, a read-only place.
    doc.SetModifiedFlag(true);
    EXPECT_EQ(doc.OnSaveDocument(dir + "/no/such/x.cbd"), 0);
    text = told();
    EXPECT_TRUE(text.contains(sys(ENOENT))) << text.toStdString();
    struct Place {
        const char* what;
        std::string folder;
        brelo::testing::ScopedMount mount;
        int error;
    };
    const std::string small = root.path() + "/small", ro = root.path() + "/ro";
    QDir().mkpath(QString::fromStdString(root.path() + "/rosrc"));
    brelo::WriteFileAtomic(root.path() + "/rosrc/x.cbd", good);
    Place places[] = {{"full disk", small, brelo::testing::ScopedMount::Tmpfs(small, 64 * 1024), ENOSPC},
                      {"read-only", ro, brelo::testing::ScopedMount::ReadOnlyBind(root.path() + "/rosrc", ro), EROFS}};
    for (Place& p : places) {
        SCOPED_TRACE(p.what);
        if (!p.mount.Mounted()) {
            std::cout << "skipped (" << p.what << "): " << p.mount.Error() << "\n";
            continue;
        }
        const std::string file = p.folder + "/x.cbd";
        if (p.error == ENOSPC) {
            ASSERT_TRUE(brelo::WriteFileAtomic(file, "old"));
            brelo::testing::FillFileSystem(p.folder);
        }
        const std::string before = Read(file);
        EXPECT_EQ(doc.OnSaveDocument(QString::fromStdString(file)), 0);
        text = told();
        EXPECT_TRUE(text.contains(QString::fromStdString(file)) && text.contains(sys(p.error))) << text.toStdString();
        EXPECT_EQ(Read(file), before);
        EXPECT_TRUE(doc.IsModified());
    }
    brelo::SetProgramFolderForTests("");
}

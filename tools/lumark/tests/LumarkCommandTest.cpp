// Command table, connection, pens, lease, orientation, entity file and the
// record checks, against the controller stand-in.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "LumarkTestSupport.h"
#include "platform/Clock.h"

using namespace lumark;
using namespace lumark::test;

namespace {

using CommandTest = LumarkFixture;

TEST_F(CommandTest, WithoutControllerEveryControllerCommandAnswers40) {
    struct Case {
        std::int32_t cmd, expected;
    };
    // Four of the codes answer 0 here because they need no controller: the connection query, whose
    // 0 means not connected, the orientation and the two point scale commands. The rest answer 40.
    const Case cases[] = {
        {RQX_ISCONNECTED, 0}, {RQX_DISCONNECT, 40}, {RQX_CLEARLAYOUT, 40}, {RQX_SETLAYERPENS, 40}, {RQX_SETPEN, 40},
        {RQX_ADDOBJECT, 40},  {RQX_LASER, 40},      {RQX_READPORT, 40},    {RQX_ROTATEALL, 40},    {RQX_SETORIENTATION, 0},
        {RQX_CLEARENTLIB, 40}, {RQX_STOPLASER, 40}, {RQX_RELOADCONF, 40},  {RQX_GETPTSCALE, 0},    {RQX_SETPTSCALE, 0},
    };
    for (const Case& c : cases) {
        auto r = Req(c.cmd);
        if (c.cmd == RQX_SETPTSCALE) r.pointScale = 96;
        EXPECT_EQ(Send(r), c.expected) << "command " << c.cmd;
        // The code reaches the client twice, as the return value and in the record's result field,
        // so both must agree.
        EXPECT_EQ(r.result, c.expected) << "command " << c.cmd;
    }
    EXPECT_TRUE(Calls().empty());  // the library was never touched
}

TEST_F(CommandTest, UnknownCodesAndUnsavedEntityFileEchoTheResultField) {
    // These codes have no command behind them. The 77 filled in beforehand must come back, which
    // shows that the field is neither cleared nor set to an error.
    for (std::int32_t cmd : {0, 6, 8, 9, 24, 99, 101, 250}) {
        auto r = Req(cmd);
        r.result = 77;
        EXPECT_EQ(Send(r), 77) << cmd;
    }
    auto r = Req(RQX_SAVEENTLIB);
    r.result = 5;
    // With saveFlag 0 no file is written and the result stays 5, but the picture resolution flag
    // in the same record is still taken over.
    r.saveFlag = 0;
    r.pictureResolutionFlag = 1;
    EXPECT_EQ(Send(r), 5);
    EXPECT_EQ(lm->pictureResolutionFlag, 1);
}

// A layout object whose box reaches beyond 2^28 layout units lies on no
// card: it is refused before any of its sums is made.
TEST_F(CommandTest, ObjectsBeyondTheCoordinateRangeAreRefused) {
    for (std::int32_t kind : {kRect, kRoundRect, kText, kPicture, kBarcode}) {
        // Adding the width of 100 to the largest 32-bit value would overflow, so the range test
        // has to come before the sum.
        Obj far(kind, 2147483647, 10, 100, 100);
        EXPECT_EQ(Send(far), kBadArgument) << kind;
        // The smallest 32-bit value is written as a subtraction because the literal 2147483648
        // does not fit an int.
        Obj wide(kind, 10, 10, -2147483647 - 1, 100);
        EXPECT_EQ(Send(wide), kBadArgument) << kind;
        // The limit itself is allowed, and so is a box starting there: 2^28 + 100 still passes.
        // The not-connected answer proves that the range check let the object through.
        Obj edge(kind, 1 << 28, -(1 << 28), 100, 100);
        EXPECT_EQ(Send(edge), kNotConnected) << kind;  // in range: on to the controller
    }
}

TEST_F(CommandTest, RecordsOfAnotherSizeOrWithoutDataAreNotRead) {
    RQX_REQUEST r = Req(RQX_SETORIENTATION);
    r.angle = 90;
    // One byte short here and one byte long below: the size must match the record exactly, as the
    // fields are read straight from the client's memory.
    brelo::COPYDATASTRUCT cds{0, sizeof r - 1, &r};
    EXPECT_EQ(lm->OnCopyData(&cds), kBadArgument);
    cds.cbData = sizeof r + 1;
    EXPECT_EQ(lm->OnCopyData(&cds), kBadArgument);
    // 1012 is the landscape width. Had the angle of 90 been applied, it would be 636.
    EXPECT_EQ(lm->cardWpx, 1012);  // nothing happened
    // cbData is still one byte too long at this point, yet the answer is 0, so missing data is
    // noticed before the size is compared.
    cds.lpData = nullptr;
    EXPECT_EQ(lm->OnCopyData(&cds), 0);
    EXPECT_EQ(lm->OnCopyData(nullptr), 0);
    // The whole record travels back with what the command wrote.
    RQX_REQUEST g = Req(RQX_GETPTSCALE);
    brelo::COPYDATASTRUCT ok{0, sizeof g, &g};
    EXPECT_EQ(lm->OnCopyData(&ok), 0);
    EXPECT_EQ(g.pointScale, 96);
}

TEST_F(CommandTest, ConnectOpensTheControllerWithTheClientFolder) {
    ASSERT_EQ(Connect(), 0);
    EXPECT_EQ(Cmd(RQX_ISCONNECTED), 1);
    auto init = Last("lmc1_Initial");
    EXPECT_EQ(init["folder"].toString().toStdString(), client.path());
    EXPECT_EQ(init["testMode"].toInt(), 0);
    // The picture folder is a sub-folder of the client's folder.
    struct stat st{};
    // stat succeeds for an existing path, so connecting must have created the folder.
    EXPECT_EQ(::stat((client.path() + "/TmpImg").c_str(), &st), 0);
    // The stored folder ends in a slash, so a file name can be appended directly.
    EXPECT_EQ(lm->pictureFolder, client.path() + "/TmpImg/");

    // A second connect first closes the open connection.
    ClearLog();
    ASSERT_EQ(Connect(), 0);
    auto calls = Calls();
    // Stops the test before the two indexed reads below if fewer calls were logged.
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[0]["call"].toString(), "lmc1_Close");
    EXPECT_EQ(calls[1]["call"].toString(), "lmc1_Initial");

    EXPECT_EQ(Cmd(RQX_DISCONNECT), 0);
    EXPECT_EQ(Cmd(RQX_ISCONNECTED), 0);
    // A second disconnect finds nothing open and answers 40, as if there had never been a
    // connection.
    EXPECT_EQ(Cmd(RQX_DISCONNECT), 40);
}

TEST_F(CommandTest, ConnectFailures) {
    // The controller refuses to open: its code, and the library is closed.
    Ini("MarkMs=0", "lmc1_Initial=7");
    EXPECT_EQ(Connect(), 7);
    EXPECT_EQ(Cmd(RQX_ISCONNECTED), 0);
    // The close must follow even a failed open, since the library was already loaded and called.
    EXPECT_FALSE(Calls("lmc1_Close").empty());

    // A library that lacks one entry, needed or not, is not used: 40.
    for (const char* variant : {"MarkEzd_noMark.so", "MarkEzd_noGetBitmapEntParam3.so"}) {
        brelo::testing::TempDir prog;
        // The variant is copied under the regular library name into a program folder of its own,
        // so the normal loading path picks it up.
        std::filesystem::copy_file(brelo::testing::BinDir() + "/../tests/standins/" + variant,
                                   prog.path() + "/MarkEzd.so");
        brelo::SetProgramFolderForTests(prog.path() + "/");
        EXPECT_EQ(Connect(), 40) << variant;
        EXPECT_EQ(Cmd(RQX_ISCONNECTED), 0);
    }
    // No library at all.
    brelo::testing::TempDir empty;
    brelo::SetProgramFolderForTests(empty.path() + "/");
    EXPECT_EQ(Connect(), 40);
    // A folder with no terminator in its field is refused.
    auto r = Req(RQX_CONNECT);
    // Filling every element leaves no terminator. The answer is the argument error and not 40,
    // although no library can be found now, so the folder field is checked before loading.
    for (auto& c : r.folder) c = u'a';
    EXPECT_EQ(Send(r), kBadArgument);
}

TEST_F(CommandTest, PensAreStoredAndPassedOn) {
    ASSERT_EQ(Connect(), 0);
    ClearLog();
    ASSERT_EQ(SetPen(5, 600, 400, 800), 0);
    auto v = Last("lmc1_SetPenParam");
    EXPECT_EQ(v["pen"].toInt(), 5);
    EXPECT_DOUBLE_EQ(v["speed"].toDouble(), 500);
    // The power is a tenth of the first level: 400 / 10 = 40.
    EXPECT_DOUBLE_EQ(v["power"].toDouble(), 40.0);
    EXPECT_EQ(v["frequency"].toInt(), 40000);
    EXPECT_DOUBLE_EQ(v["pulseWidth"].toDouble(), 25.0);
    EXPECT_EQ(lm->pens[5].resolution, 600);
    EXPECT_EQ(lm->pens[5].level2, 800);

    ASSERT_EQ(SetPen(6, 1200, 400, 800, 2), 0);  // picture form
    auto p = Last("lmc1_SetPenParam");
    // In the picture form the power is fixed at 10 and does not follow the level, which would give
    // 40.
    EXPECT_DOUBLE_EQ(p["power"].toDouble(), 10.0);
    EXPECT_EQ(p["frequency"].toInt(), 30000);
    EXPECT_DOUBLE_EQ(p["pulseWidth"].toDouble(), 2.0);

    // Pen numbers outside the table change nothing.
    ClearLog();
    // The table holds pens 0 to 255, so 256 is the first number past its end and -1 the first
    // before it.
    for (int pen : {-1, 256, 100000}) EXPECT_EQ(SetPen(pen, 600, 1, 2), kBadArgument) << pen;
    Obj o(kRect, 10, 10, 20, 20);
    // An object's pen number is held to the same range, and the object is refused before its curve
    // is added.
    o.Pen(256);
    EXPECT_EQ(Send(o), kBadArgument);
    EXPECT_TRUE(Calls("lmc1_SetPenParam").empty());
    EXPECT_TRUE(Calls("lmc1_AddCurveToLib").empty());

    auto layers = Req(RQX_SETLAYERPENS);
    layers.layerResolution = 300;
    // Four levels serve three pens: the first two pens take one each, and the last value, 900,
    // becomes the second level of the third pen.
    layers.layerLevels[0] = 100, layers.layerLevels[1] = 200, layers.layerLevels[2] = 300, layers.layerLevels[3] = 900;
    layers.layerSpeeds[0] = 1, layers.layerSpeeds[1] = 2, layers.layerSpeeds[2] = 3;
    ASSERT_EQ(Send(layers), 0);
    auto calls = Calls("lmc1_SetPenParam");
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_DOUBLE_EQ(calls[0]["power"].toDouble(), 10.0);
    EXPECT_DOUBLE_EQ(calls[1]["power"].toDouble(), 20.0);
    // The third layer uses the picture form, so its power is 10 and not 300 / 10 = 30.
    EXPECT_DOUBLE_EQ(calls[2]["power"].toDouble(), 10.0);
    EXPECT_DOUBLE_EQ(calls[2]["speed"].toDouble(), 3);
    EXPECT_EQ(lm->pens[2].level2, 900);
    EXPECT_EQ(lm->pens[1].level2, 0);
    // The first failure ends the round.
    Ini("MarkMs=0", "lmc1_SetPenParam=9");
    EXPECT_EQ(Send(layers), 9);
}

TEST_F(CommandTest, LeaseOnAPinnedClock) {
    std::uint64_t tick = 1000000;
    brelo::PinTickCountForTests(&tick);
    // Sends one request at a chosen tick in milliseconds; the clock is pinned again after each
    // change of tick.
    auto ask = [&](std::int32_t cmd, std::uint32_t a, std::uint32_t b, std::uint64_t at) {
        tick = at;
        brelo::PinTickCountForTests(&tick);
        auto r = Req(cmd);
        r.owner[0] = a, r.owner[1] = b;
        return Send(r);
    };
    EXPECT_EQ(ask(RQX_PREEMPT, 1, 2, 1000000), 0);                        // A takes it
    // The holder cannot renew by asking again; inside the lease it is refused like anyone else.
    EXPECT_EQ(ask(RQX_PREEMPT, 1, 2, 1000001), BL_F_PREEMPTION);          // A again, within the lease
    EXPECT_EQ(ask(RQX_PREEMPT, 3, 4, 1000000 + 59000), BL_F_PREEMPTION);  // B after 59 s
    EXPECT_EQ(ask(RQX_PREEMPT, 3, 4, 1000000 + 60000), BL_F_PREEMPTION);  // exactly 60 s
    // The lease must be older than 60000 ms, as exactly 60000 was still refused. The refused
    // attempts did not extend it: the last one was just 1000 ms ago.
    EXPECT_EQ(ask(RQX_PREEMPT, 3, 4, 1000000 + 61000), 0);                // B after 61 s
    // An owner is a pair of numbers and both must match; one equal half does not release the
    // lease.
    EXPECT_EQ(ask(RQX_RELEASE, 3, 9, 1061001), BL_F_PREEMPTION);          // half-matching owner
    EXPECT_EQ(ask(RQX_RELEASE, 9, 4, 1061001), BL_F_PREEMPTION);
    EXPECT_EQ(lm->leaseOwner[0], 3u);
    // Activity refreshes the lease: 59 s after a command, A is still refused.
    tick = 1061000 + 50000;
    brelo::PinTickCountForTests(&tick);
    // The command is sent without a controller and still counts as activity. The next request
    // comes 109000 ms after B took the lease but 59000 ms after this command, so it is refused.
    Cmd(RQX_SETPEN);
    EXPECT_EQ(ask(RQX_PREEMPT, 1, 2, 1061000 + 50000 + 59000), BL_F_PREEMPTION);
    EXPECT_EQ(ask(RQX_RELEASE, 3, 4, 1061000 + 50000 + 59001), 0);
    EXPECT_EQ(lm->leaseTime, 0u);
    // This is 29999 ms after the release, well inside a lease, so it was the release and not the
    // passing of time that freed it.
    EXPECT_EQ(ask(RQX_PREEMPT, 1, 2, 1200000), 0);
    // tick is a local variable, so the pin is removed before it goes out of scope.
    brelo::PinTickCountForTests(nullptr);
}

TEST_F(CommandTest, OrientationByQuarterTurns) {
    struct Case {
        int angle;
        bool portrait;
    };
    // -90 and 270 are the same turn and both give portrait. An angle that is no quarter turn, such
    // as 45, gives landscape.
    for (Case c : {Case{90, true}, {270, true}, {-90, true}, {0, false}, {180, false}, {360, false}, {45, false}}) {
        auto r = Req(RQX_SETORIENTATION);
        r.angle = c.angle;
        EXPECT_EQ(Send(r), 0);
        EXPECT_EQ(lm->cardWpx, c.portrait ? 636 : 1012) << c.angle;
        EXPECT_EQ(lm->cardWmm, c.portrait ? 54 : 86) << c.angle;
    }
}

TEST_F(CommandTest, PointScaleAndPortTravelInTheRecord) {
    auto s = Req(RQX_SETPTSCALE);
    s.pointScale = 72;
    EXPECT_EQ(Send(s), 0);
    auto g = Req(RQX_GETPTSCALE);
    EXPECT_EQ(Send(g), 0);
    EXPECT_EQ(g.pointScale, 72);
    EXPECT_EQ(Cmd(RQX_CLEARLAYOUT), 40);  // not connected, but the tables are cleared
    // The scale of 72 set above is back at its default of 96 even though the command answered 40.
    EXPECT_EQ(lm->pointScale, 96);

    Ini("MarkMs=0\nPort=13");
    ASSERT_EQ(Connect(), 0);
    auto p = Req(RQX_READPORT);
    EXPECT_EQ(Send(p), 0);
    // The port value comes back in the pointScale field, which this command uses for its answer.
    EXPECT_EQ(p.pointScale, 13);
}

TEST_F(CommandTest, EntityFileOnlyInsideTheDataFolder) {
    ASSERT_EQ(Connect(), 0);
    Obj o(kRect, 100, 100, 50, 50);
    ASSERT_EQ(Send(o), 0);
    auto save = [&](const std::string& path) {
        auto r = Req(RQX_SAVEENTLIB);
        r.saveFlag = 1;
        brelo::U16CopyTo(r.entityPath, 260, brelo::Utf8ToU16(path));
        return Send(r);
    };
    std::string data = DataFolder();
    EXPECT_EQ(save(data + "layout.txt"), 0);
    std::string dump;
    ASSERT_TRUE(brelo::ReadFile(data + "layout.txt", dump));
    // rfind from position 0 can match only at the start, so this is a test for the prefix.
    EXPECT_EQ(dump.rfind("RECT0 curve", 0), 0u) << dump;
    EXPECT_EQ(save("plain.txt"), 0);  // a bare name lands in the data folder
    EXPECT_TRUE(std::filesystem::exists(data + "plain.txt"));

    brelo::testing::TempDir outside;
    // The sub-folder must exist, so that the path climbing out through it fails for where it leads
    // and not for a missing folder.
    std::filesystem::create_directories(data + "sub");
    std::filesystem::create_symlink(outside.path(), data + "link");
    // The target does not exist yet. Writing through this link would create it outside the data
    // folder, which the check after the loop would notice.
    std::filesystem::create_symlink(outside.path() + "/target.txt", data + "file-link.txt");
    ClearLog();
    for (const std::string& bad : {outside.path() + "/x.txt", data + "../x.txt", data + "sub/../../x.txt",
                                   data + "link/x.txt", data + "file-link.txt", data + "missing/x.txt", data + ".."})
        EXPECT_EQ(save(bad), kBadArgument) << bad;
    EXPECT_TRUE(Calls("lmc1_SaveEntLibToFile").empty());
    EXPECT_FALSE(std::filesystem::exists(outside.path() + "/target.txt"));
    auto r = Req(RQX_SAVEENTLIB);
    r.saveFlag = 1;
    for (auto& c : r.entityPath) c = u'a';
    EXPECT_EQ(Send(r), kBadArgument);
}

TEST_F(CommandTest, MarkingResultsAndTheAreaCheck) {
    ASSERT_EQ(Connect(), 0);
    Ini("MarkMs=0\nMarkResult=8");
    // Marking result 8 is translated into the case-open code, while other failures such as 3 pass
    // through unchanged.
    EXPECT_EQ(Cmd(RQX_LASER), BL_F_CASEOPEN);
    Ini("MarkMs=0\nMarkResult=3");
    EXPECT_EQ(Cmd(RQX_LASER), 3);
    Ini("MarkMs=0");
    EXPECT_EQ(Cmd(RQX_LASER), 0);

    // An entity outside the area: refused before marking.
    double pts[4] = {0, 0, 50, 10};
    // The curve ends at x = 50, while the card reaches 43, half of its 86 mm. It is added directly
    // at the library, without going through a layout object.
    ASSERT_EQ(lm->ezd.lmc1_AddCurveToLib(pts, 2, u"WIDE", 0, 0), 0);
    ClearLog();
    auto r = Req(RQX_LASER);
    r.checkArea = 1;
    EXPECT_EQ(Send(r), BL_F_OBJINFORBIDDENAREA);
    EXPECT_TRUE(Calls("lmc1_Mark").empty());

    // Turning all before marking: 90 degrees for selector 2, else 270.
    auto t = Req(RQX_LASER);
    // WIDE is still in the list, so there is an entity to turn. The area check is not requested
    // here, so its position does not stop the marking.
    t.turnAll = 1;
    t.turnSelector = 2;
    ClearLog();
    EXPECT_EQ(Send(t), 0);
    EXPECT_DOUBLE_EQ(Last("lmc1_RotateEnt")["angle"].toDouble(), 90.0);
    t.turnSelector = 5;
    EXPECT_EQ(Send(t), 0);
    EXPECT_DOUBLE_EQ(Last("lmc1_RotateEnt")["angle"].toDouble(), 270.0);
}

}  // namespace

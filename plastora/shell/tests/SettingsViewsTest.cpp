// Per-user settings and the interface language; the two views in one slot,
// the panes; the rulers' ticks and mark; the status bar's texts.
#include <QImage>

#include "FrameFixture.h"
#include "model/SelList.h"
#include "model/UnitConverter.h"
#include "platform/Registry.h"
#include "shell/RecentFiles.h"

namespace {

const char16_t* kKey = u"HKEY_CURRENT_USER\\Software\\Vantro\\BreloPlastora";

std::u16string StoredLanguage() {
    std::u16string v;
    brelo::reg::GetString(kKey, u"Language", v);
    return v;
}

// Gives every language column its own texts for tab 2341 and message M0046.
void InstallLanguageTexts() {
    for (const LanguageEntry& e : LanguageTable()) {
        g_BreloDB.m_res_maps[static_cast<size_t>(e.column)][2341] = QStringLiteral("Home ") + QLatin1String(e.code);
        g_BreloDB.m_res_maps[static_cast<size_t>(e.column)][2319] = QStringLiteral("Software\\Vantro\\BreloPlastora");
        g_BreloDB.m_msg_maps[static_cast<size_t>(e.column)]["M0046"] = QStringLiteral("busy ") + QLatin1String(e.code);
    }
}

QString HomeCaption(const CMainFrame& f) { return f.Ribbon()->FindTab(2341)->caption; }

int DarkPixels(const QImage& img) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) n += qGray(img.pixel(x, y)) < 100;
    return n;
}

}  // namespace

TEST_F(FrameTest, ElevenLanguagesSwitchTextsAndLayout) {
    auto frame = MakeFrame();
    InstallLanguageTexts();
    EXPECT_EQ(frame->GetLanguageId(), 1228);
    for (const LanguageEntry& e : LanguageTable()) {
        ASSERT_TRUE(frame->SetLanguage(e.id)) << e.code;
        EXPECT_EQ(HomeCaption(*frame), QStringLiteral("Home ") + QLatin1String(e.code));
        EXPECT_EQ(LookupMsgText("M0046"), QStringLiteral("busy ") + QLatin1String(e.code));
        EXPECT_EQ(g_BreloDB.m_language, e.column);
        EXPECT_EQ(frame->GetLanguageId(), e.id);
        EXPECT_EQ(frame->layoutDirection() == Qt::RightToLeft, e.rtl) << e.code;
        EXPECT_EQ(frame->Ribbon()->IsRightToLeft(), e.rtl);
        EXPECT_EQ(StoredLanguage(), QString::fromLatin1(e.code).toStdU16String());
        // The language popup shows the chosen language's icon (English: 1229).
        EXPECT_EQ(frame->Ribbon()->FindControl(ID_LANGUAGE_POPUP)->icon_id,
                  e.id == ID_LANGUAGE_ENGLISH ? 1229 : e.id + 1);
    }
    // Arabic to Persian keeps right-to-left; Persian to English restores it.
    frame->SetLanguage(1222);
    frame->SetLanguage(1238);
    EXPECT_EQ(frame->layoutDirection(), Qt::RightToLeft);
    frame->SetLanguage(1228);
    EXPECT_EQ(frame->layoutDirection(), Qt::LeftToRight);
}

TEST_F(FrameTest, FailedLanguageSwitchLeavesThePreviousLanguageEverywhere) {
    Unlink("resjpn.so");
    auto frame = MakeFrame();
    InstallLanguageTexts();
    ASSERT_TRUE(frame->SetLanguage(1232));
    for (int id : {1234, 1300, -1}) {
        EXPECT_FALSE(frame->SetLanguage(id)) << id;
        EXPECT_EQ(HomeCaption(*frame), QStringLiteral("Home FRA"));
        EXPECT_EQ(LookupMsgText("M0046"), QStringLiteral("busy FRA"));
        EXPECT_EQ(g_BreloDB.m_language, 4);
        EXPECT_EQ(frame->GetLanguageId(), 1232);
        EXPECT_EQ(StoredLanguage(), u"FRA");
    }
}

TEST_F(FrameTest, StoredLanguageWithoutItsPackIsKept) {
    // Korean stored, its pack missing: the program runs in English and the
    // choice stays, also when other settings are written.
    brelo::reg::SetString(kKey, u"Language", u"KOR");
    Unlink("reskor.so");
    {
        auto frame = MakeFrame();
        EXPECT_EQ(frame->GetLanguageId(), 1228);
        SetImageMoveStep(2, 41);
        frame->WriteConfig();
        EXPECT_EQ(StoredLanguage(), u"KOR");
    }
    ResetDb();
    std::uint32_t v = 0;
    EXPECT_TRUE(brelo::reg::GetDword(kKey, u"ImageMoveGrand", v));
    EXPECT_EQ(v, 41u);
    // The pack back: the next start is Korean again.
    LinkProgramFolder();
    auto frame = MakeFrame();
    EXPECT_EQ(frame->GetLanguageId(), 1236);
    // A switch the user makes is stored.
    ASSERT_TRUE(frame->SetLanguage(1228));
    EXPECT_EQ(StoredLanguage(), u"ENG");
}

TEST_F(FrameTest, LanguagePackMustBeTheLanguagesOwn) {
    // A pack under another language's name is refused.
    Unlink("resesp.so");
    QFile::link(QString::fromStdString(brelo::testing::BinDir()) + "/resrus.so", Prog() + "resesp.so");
    auto frame = MakeFrame();
    EXPECT_FALSE(frame->SetLanguage(1230));
    EXPECT_EQ(frame->GetLanguageId(), 1228);
}

TEST_F(FrameTest, SettingsSurviveARestart) {
    {
        auto frame = MakeFrame();
        SetBarcodeSizeByFrame(1);
        SetTextOption(3);
        SetImageScaleStep(0, 2);
        SetImageScaleStep(2, 30);
        SetImageMoveStep(1, 9);
        SetImageMoveStep(2, 40);
        ASSERT_TRUE(frame->SetLanguage(1236));  // also writes the settings
        RecentFiles().Add(QStringLiteral("/cards/staff.cbp"));
        RecentFiles().WriteList();
        frame->show();
        frame->removeDockWidget(frame->PropertiesPane());
        frame->close();
    }
    ResetDb();
    EXPECT_EQ(GetBarcodeSizeByFrame(), 0);
    auto frame = MakeFrame();
    EXPECT_EQ(GetBarcodeSizeByFrame(), 1);
    EXPECT_EQ(GetTextOption(), 3);
    EXPECT_EQ(GetImageScaleStep(0), 2);
    EXPECT_EQ(GetImageScaleStep(1), 5);
    EXPECT_EQ(GetImageScaleStep(2), 30);
    EXPECT_EQ(GetImageMoveStep(0), 1);
    EXPECT_EQ(GetImageMoveStep(1), 9);
    EXPECT_EQ(GetImageMoveStep(2), 40);
    EXPECT_EQ(frame->GetLanguageId(), 1236);
    EXPECT_EQ(RecentFiles()[0], QStringLiteral("/cards/staff.cbp"));
    std::uint32_t v = 0;
    EXPECT_TRUE(brelo::reg::GetDword(kKey, u"ImageMoveGrand", v));
    EXPECT_EQ(v, 40u);
    std::vector<std::uint8_t> state;
    EXPECT_TRUE(brelo::reg::GetBinary(u"HKEY_CURRENT_USER\\Software\\Vantro\\BreloPlastora\\Brelo ID\\Workspace", u"State", state));
}

TEST_F(FrameTest, StoredLanguageCodeIsMatchedWithoutCase) {
    const std::pair<const char16_t*, int> cases[] = {{u"kor", 1236}, {u"XYZ", 1228}, {u"", 1228}, {u"Are", 1222}};
    for (const auto& [code, id] : cases) {
        brelo::reg::SetString(kKey, u"Language", code);
        auto frame = MakeFrame();
        EXPECT_EQ(frame->GetLanguageId(), id);
        frame.reset();
        ResetDb();
    }
}

TEST_F(FrameTest, ViewsSwapTheirSlotIdsAndOneCarriesTheFirst) {
    auto frame = MakeFrame();
    const std::pair<int, bool> steps[] = {{3, true}, {1, false}, {2, true}, {1, false}, {1, false}, {3, true}, {2, true}};
    for (const auto& [kind, rulers] : steps) {
        frame->SwitchView(kind);
        EXPECT_EQ(frame->DataViewId(), kind == 1 ? kFirstPaneId : kSecondPaneId) << kind;
        EXPECT_EQ(frame->DesignViewId(), kind == 1 ? kSecondPaneId : kFirstPaneId) << kind;
        EXPECT_EQ(frame->AreRulersVisible(), rulers);
    }
    EXPECT_EQ(CMainFrame::PropertiesPaneWidth(1000), 200);
    EXPECT_EQ(CMainFrame::PropertiesPaneWidth(999), 199);
    // The rulers toggle together.
    frame->ToggleRulers();
    EXPECT_FALSE(frame->AreRulersVisible());
    EXPECT_FALSE(frame->TopRuler().isVisibleTo(frame.get()));
    frame->ToggleRulers();
    EXPECT_TRUE(frame->AreRulersVisible());
    // The ribbon's 1461 hides and shows the rulers, the panes stay.
    EXPECT_TRUE(frame->IsPaneVisible());
    frame->OnCommand(ID_SIDE_PANES);
    EXPECT_FALSE(frame->AreRulersVisible());
    frame->OnCommand(ID_SIDE_PANES);
    EXPECT_TRUE(frame->AreRulersVisible());
    EXPECT_TRUE(frame->IsPaneVisible());
    // The side panes have their own switch.
    frame->ToggleSidePanes();
    EXPECT_FALSE(frame->IsPaneVisible());
    frame->ToggleSidePanes();
    EXPECT_TRUE(frame->IsPaneVisible());
    // Thirteen cursors: four drawn ones, nine of the system.
    EXPECT_EQ(frame->Cursors().size(), 13u);
    EXPECT_EQ(frame->Cursors()[4].shape(), Qt::ArrowCursor);
    EXPECT_EQ(frame->Cursors()[12].shape(), Qt::ForbiddenCursor);
}

TEST(Ruler, TicksEveryMillimetreLabelledEveryTen) {
    const double step = static_cast<float>(300 / 25.39);
    EXPECT_NEAR(step, 11.8, 0.05);
    const auto ticks = SRulerBar::Ticks(step, -200, 200, 21);
    auto find = [&](int n) {
        for (const RulerTick& t : ticks)
            if (t.n == n) return t;
        return RulerTick{-999, 0, 0, false};
    };
    EXPECT_EQ(find(10).pos, 118);
    EXPECT_TRUE(find(10).label);
    EXPECT_EQ(find(10).start, 14);  // 2T/3
    EXPECT_EQ(find(5).start, 14);   // 7T/10
    EXPECT_FALSE(find(5).label);
    EXPECT_EQ(find(3).start, 18);   // 9T/10
    EXPECT_EQ(find(-10).pos, -117);
    EXPECT_TRUE(find(-10).label);
    EXPECT_EQ(find(0).pos, 0);
    // Positions outside the range are left out; the range ends are kept.
    for (const RulerTick& t : ticks) {
        EXPECT_GE(t.pos, -200);
        EXPECT_LE(t.pos, 200);
    }
    // 17 mm lies at 201 dots, past the end; -17 mm at -200 (truncated toward zero).
    EXPECT_EQ(find(16).pos, 189);
    EXPECT_EQ(find(17).n, -999);
    EXPECT_EQ(find(-17).pos, -200);
}

TEST(Ruler, PaintsNothingWithoutZoomAndMarksOncePerPosition) {
    QWidget parent;
    SRulerBar ruler;  // destroyed before its parent
    ruler.m_horizontal = true;
    ASSERT_TRUE(ruler.Create(&parent, 0x2808, 1443));
    EXPECT_EQ(ruler.m_create_rect, QRect(QPoint(21, 0), QPoint(1000, 21)));
    ruler.resize(400, SRulerBar::kThickness);
    parent.resize(400, 30);
    parent.show();
    // No zoom: nothing drawn, no mark.
    EXPECT_EQ(DarkPixels(ruler.grab().toImage()), 0);
    ruler.MarkCursor(10, 0);
    EXPECT_EQ(ruler.m_mark, QPoint(-3000, -3000));
    // At 100 %: ticks and labels.
    ruler.m_zoom = 100;
    ruler.m_origin = QPoint(20, 0);
    const QImage plain = ruler.grab().toImage();
    EXPECT_GT(DarkPixels(plain), 40);
    EXPECT_EQ(ruler.MarksDrawn(), 0);
    ruler.MarkCursor(50, 0);
    ruler.MarkCursor(50, 0);
    const QImage marked = ruler.grab().toImage();
    EXPECT_EQ(ruler.MarksDrawn(), 1);
    EXPECT_NE(marked, plain);
    // A repaint draws the mark where it is, once.
    ruler.MarkCursor(80, 0);
    ruler.grab();
    EXPECT_EQ(ruler.MarksDrawn(), 1);
    // So small that "888" is wider than 1000 dots: a tick every 5 mm.
    ruler.m_zoom = 1;
    EXPECT_NEAR(ruler.TickStep(), 5 * static_cast<float>(300 / 25.39), 0.01);
}

TEST_F(FrameTest, StatusPanesShowMillimetres) {
    auto frame = MakeFrame();
    UnitConverter::SetResolution(300, 300);
    EXPECT_EQ(UnitConverter::Convert(300, UnitConverter::DotsToHundredthsMm, 0), 2540);
    EXPECT_EQ(UnitConverter::Convert(2540, UnitConverter::HundredthsMmToDots, 1), 300);
    QRect sel;
    sel.setCoords(0, 0, 300, 150);
    frame->SetStatusPaneValue(1220, sel);
    frame->SetStatusPaneValue(1221, sel);
    SStatusBar* bar = frame->StatusBar();
    EXPECT_EQ(bar->PaneText(bar->CommandToIndex(1220)), QStringLiteral("0.0, 0.0 mm"));
    EXPECT_EQ(bar->PaneText(bar->CommandToIndex(1221)), QStringLiteral("25.4 x 12.7 mm"));
    // The mouse position counts from the card's corner.
    const QPoint corner = frame->DesignView()->ClientToLogical(frame->DesignView()->CardOrigin());
    frame->SetStatusPaneValue(1218, corner + QPoint(300, 150));
    EXPECT_EQ(bar->PaneText(bar->CommandToIndex(1218)), QStringLiteral("25.4 x 12.7 mm"));
    // Panes in order, with their widths; every pane outlined on paint.
    EXPECT_EQ(bar->PaneCount(), 4);
    EXPECT_EQ(bar->PaneId(1), 1220);
    EXPECT_EQ(bar->PaneId(3), 1218);
    EXPECT_EQ(bar->PaneWidth(3), 120);
    frame->show();
    bar->grab();
    EXPECT_EQ(bar->OutlinesDrawn(), 4);
    SStatusBar empty;
    empty.grab();
    EXPECT_EQ(empty.OutlinesDrawn(), 0);
    UnitConverter::SetResolution(0, 0);
}

// Every window a user meets on the main paths of the running program, each
// opened for real over the demo project (the program's links, its frame,
// views and dialogs) on a real X display and captured from the screen, as a
// user sees it: not the window's own picture, which would hide a window the
// X server shows black. Each window must draw (many colours, not mostly
// dark) and show every text whole (the widgets' own font metrics). The
// pictures stay in build/artifacts (build/artifacts/scale<factor> with a
// scale factor; "_openbox" in the name under a window manager).
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QScreen>
#include <QTabBar>
#include <QSet>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QWindow>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "OneCardPrinter.h"
#include "ProgramFrameFixture.h"
#include "database/CBreloDB.h"
#include "document/view/DesignView.h"
#include "framework/DialogServices.h"
#include "framework/Messages.h"
#include "framework/Ribbon.h"
#include "testing/WindowShot.h"
#include "model/CGBase.h"
#include "model/CWObj.h"
#include "model/ElementLists.h"
#include "model/SelList.h"
#include "shell/DataDialogs.h"
#include "shell/Neighbours.h"
#include "testing/ScreenPictures.h"
#include "testing/TextFit.h"

namespace {

using brelo::testing::DistinctColours;

void Pump(int ms) { brelo::testing::PumpFor(ms); }

// Under a window manager the pictures get a name of their own.
bool UnderWindowManager() { return !qEnvironmentVariableIsEmpty("BRELO_WINDOW_MANAGER"); }

QString ArtifactsDir() { return brelo::testing::ScreenArtifactsDir(); }

QImage GrabScreen() {
    return brelo::testing::ScreenFromOutside();
}

// A window's rectangle in the screen's picture (device pixels).
QRect InPicture(const QWidget* w, const QImage& img) {
    const qreal ratio = img.devicePixelRatio() > 0 ? img.devicePixelRatio() : 1.0;
    // While a window manager frames a window, the frame Qt knows may lag
    // behind (not yet around the window): then the window's own rectangle.
    QRect g = w->frameGeometry();
    const QRect inner(w->mapToGlobal(QPoint(0, 0)), w->size());
    if (!g.contains(inner)) g = inner;
    return QRect((QPointF(g.topLeft()) * ratio).toPoint(), (QSizeF(g.size()) * ratio).toSize()).intersected(img.rect());
}

// The share of a window's pixels that are nearly black.
double DarkShare(const QImage& img, const QRect& area) {
    if (area.isEmpty()) return 1.0;
    return double(brelo::testing::DarkPixels(img, area, 60)) / (double(area.width()) * area.height());
}

// How much of what the screen shows where a window stands is the window's
// own picture (0..1): a window the X server never drew, one hidden behind
// another or one drawn black shows something else there.
double ShownShare(const QImage& screen, QWidget* w) {
    const QImage own = w->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const qreal ratio = screen.devicePixelRatio() > 0 ? screen.devicePixelRatio() : 1.0;
    const QPoint at = (QPointF(w->mapToGlobal(QPoint(0, 0))) * ratio).toPoint();
    long same = 0, all = 0;
    for (int y = 0; y < own.height(); y += 3)
        for (int x = 0; x < own.width(); x += 3) {
            const QPoint p = at + QPoint(x, y);
            if (!screen.rect().contains(p)) continue;
            ++all;
            const QRgb a = own.pixel(x, y), b = screen.pixel(p);
            if (std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b)) < 40) ++same;
        }
    return all ? double(same) / double(all) : 0.0;
}

// A drawn window shows more colours than this, less of its area nearly
// black than this share, and its own picture on more than this share.
constexpr int kDrawnColours = 6;
constexpr double kBlackShare = 0.5;
constexpr double kShownShare = 0.8;

// What was seen of one window.
struct Seen {
    QString name;
    bool shown = false;
    QString title;
    std::vector<std::string> cut;
    int colours = 0;
    double dark = 1.0;
    double shownShare = 0.0;
    QSize size;
};

// One window of a chain: its picture's name and how the user leaves it
// (empty: Cancel, i.e. the dialog is rejected or the window closed).
struct Step {
    QString name;
    std::function<void(QWidget*)> leave;
    bool sameWindow = false;  // the next step is this window again (a wizard's next page)
};

bool IsCandidate(const QWidget* w) {
    if (!w->isWindow() || !w->isVisible()) return false;
    const Qt::WindowType type = w->windowType();
    return type != Qt::Popup && type != Qt::ToolTip && type != Qt::Desktop && type != Qt::SplashScreen;
}

// The window's close box, as a user leaves it; Escape where the close box
// is refused.
void Leave(QWidget* w) {
    QPointer<QWidget> p(w);
    w->close();
    QApplication::processEvents();
    if (p && p->isVisible())
        if (auto* d = qobject_cast<QDialog*>(p.data())) d->reject();
}

QPushButton* ButtonWithText(QWidget* w, const QString& text) {
    for (QPushButton* b : w->findChildren<QPushButton*>())
        if (b->isVisible() && b->text().remove(QLatin1Char('&')).contains(text, Qt::CaseInsensitive)) return b;
    return nullptr;
}

// What the screen and the widgets show of window `w`; the screen's
// picture is kept under `name`.
Seen Look(QWidget* w, const QString& name) {
    // A window manager places and frames a new window a moment after it is
    // shown: wait until the window is exposed and stands still.
    QElapsedTimer settle;
    settle.start();
    QRect last = w->frameGeometry();
    for (int still = 0; still < 3 && settle.elapsed() < 2000;) {
        Pump(30);
        const QRect now = w->frameGeometry();
        const bool exposed = w->windowHandle() && w->windowHandle()->isExposed();
        still = (now == last && exposed) ? still + 1 : 0;
        last = now;
    }
    Seen s;
    s.name = name;
    s.shown = true;
    s.title = w->windowTitle();
    s.size = w->size();
    s.cut = brelo::testing::ClippedTexts(w);
    // The X server may put the window's picture on the screen a while
    // after the window is exposed (a busy machine): the screen is read
    // again until it shows the window drawn, up to the ceiling.
    const auto measure = [&](const QImage& shot) {
        const QRect area = InPicture(w, shot);
        s.colours = DistinctColours(shot, area);
        s.dark = DarkShare(shot, area);
        s.shownShare = ShownShare(shot, w);
        return s.colours > kDrawnColours && s.dark < kBlackShare && s.shownShare > kShownShare;
    };
    const QImage shot = brelo::testing::ScreenFromOutsideUntil(measure);
    const QRect area = InPicture(w, shot);
    const QString file = ArtifactsDir() + QStringLiteral("/plastora_window_%1%2")
                                              .arg(name, UnderWindowManager() ? QStringLiteral("_openbox") : QString());
    shot.save(file + QStringLiteral(".png"));
    // The window alone, for a quick look.
    shot.copy(area).save(file + QStringLiteral("_alone.png"));
    return s;
}

// Runs `open` (which may stay in a modal loop) and, from the event loop,
// captures the windows it brings up one after the other, leaving each as
// its step says. Windows nobody expected are captured as extra steps and
// cancelled, so the chain always ends. The wait for the next window ends
// at `timeoutMs` after the last one was left.
std::vector<Seen> Capture(std::vector<Step> steps, const std::function<void()>& open,
                          int timeoutMs = brelo::testing::kScreenWaitCeilingMs) {
    std::vector<Seen> seen;
    QSet<const QWidget*> known;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (IsCandidate(w)) known.insert(w);
    QPointer<QWidget> current;
    QElapsedTimer since, total;
    total.start();
    size_t next = 0;
    QTimer poll;
    poll.setInterval(50);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!current) {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal && !known.contains(modal) && IsCandidate(modal)) current = modal;
            else
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (IsCandidate(w) && !known.contains(w)) current = w;
            if (!current) return;
            since.start();
            return;
        }
        // Shown, laid out and drawn: the window is exposed and has been
        // idle a moment.
        if (!current->windowHandle() || !current->windowHandle()->isExposed() || since.elapsed() < 500) return;
        QWidget* w = current;
        known.insert(w);
        current = nullptr;
        const QString name = next < steps.size() ? steps[next].name : QStringLiteral("unexpected_%1").arg(next);
        poll.stop();
        seen.push_back(Look(w, name));
        // Every page of a window with tabs, each as the user turns to it.
        for (QTabBar* tabs : w->findChildren<QTabBar*>()) {
            if (!tabs->isVisible()) continue;
            const int first = tabs->currentIndex();
            for (int i = 0; i < tabs->count(); ++i) {
                if (i == first || !tabs->isTabEnabled(i) || !tabs->isTabVisible(i)) continue;
                tabs->setCurrentIndex(i);
                Pump(200);
                seen.push_back(Look(w, name + QStringLiteral("_page%1").arg(i + 1)));
            }
            tabs->setCurrentIndex(first);
            Pump(100);
        }
        poll.start();
        const Step step = next < steps.size() ? steps[next] : Step{};
        ++next;
        if (step.leave) step.leave(w);
        else Leave(w);
        if (step.sameWindow) known.remove(w);
        total.restart();
    });
    poll.start();
    open();
    while (next < steps.size() && total.elapsed() < timeoutMs) Pump(50);
    poll.stop();
    // Whatever is still open is closed, so the next window starts clean.
    for (int i = 0; i < 20; ++i) {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) break;
        Leave(modal);
        Pump(50);
    }
    for (size_t i = seen.size(); i < steps.size(); ++i) {
        Seen missing;
        missing.name = steps[i].name;
        seen.push_back(missing);
    }
    Pump(150);
    return seen;
}

// A window drew and shows its texts whole.
void ExpectDrawnAndWhole(const Seen& s) {
    SCOPED_TRACE(s.name.toStdString() + " (\"" + s.title.toStdString() + "\")");
    ASSERT_TRUE(s.shown) << "the window did not come up";
    EXPECT_GT(s.colours, kDrawnColours) << "a blank window";
    EXPECT_LT(s.dark, kBlackShare) << "a black window";
    EXPECT_GT(s.shownShare, kShownShare) << "the screen does not show the window's picture (not drawn, or covered)";
    for (const std::string& cut : s.cut) ADD_FAILURE() << "cut text: " << cut;
}

class WindowsOnScreenTest : public ProgramFrameTest {
protected:
    void SetUp() override {
        // The home folder is the test's own (New Project makes its folder
        // there); the printers are those of a user's first start.
        home_ = qgetenv("HOME");
        const QString home = QString::fromStdString(root_.path()) + QStringLiteral("/home");
        QDir().mkpath(home);
        qputenv("HOME", home.toLocal8Bit());
        UseFirstStartPrinters(root_.path());
        ProgramFrameTest::SetUp();
        brelo::KeepModalWindowsOnTop();  // as the program has it
        ASSERT_TRUE(frame_->OpenProject(CopyDemo()));
        frame_->setGeometry(CMainFrame::WorkAreaGeometry(*QGuiApplication::primaryScreen()));
        frame_->show();
        frame_->activateWindow();
        Pump(600);
    }
    void TearDown() override {
        ProgramFrameTest::TearDown();
        qputenv("HOME", home_);
    }
    QByteArray home_;
    void DataWorkspace() {
        frame_->SetWorkspace(false);
        ASSERT_TRUE(brelo::PumpMessagesUntil([] { return g_BreloDB.m_recordset_loaded == 1; }, 5000));
        Pump(300);
    }
    CDesignView* View() const { return dynamic_cast<CDesignView*>(CDView::GetActiveViewOfFrame()); }
    // Checks the windows; a window that did not come up is explained by
    // the boxes the program answered meanwhile.
    void Check(const std::vector<Seen>& all) {
        for (const Seen& s : all) {
            ExpectDrawnAndWhole(s);
            if (!s.shown)
                for (size_t i = boxesSeen_; i < dialogs_->MessageBoxes().size(); ++i)
                    ADD_FAILURE() << s.name.toStdString() << ": the program answered instead: "
                                  << QString::fromStdU16String(dialogs_->MessageBoxes()[i].text).toStdString();
        }
        boxesSeen_ = dialogs_->MessageBoxes().size();
    }
    size_t boxesSeen_ = 0;
    std::vector<Seen> Command(const QString& name, int id) {
        return Capture({{name, {}}}, [this, id] { frame_->OnCommand(id); });
    }
};

// The frame and every ribbon tab, and what its texts show.
TEST_F(WindowsOnScreenTest, FrameAndRibbonTabs) {
    for (int tab = 0; tab < frame_->Ribbon()->TabCount(); ++tab) {
        frame_->SelectRibbonTab(tab);
        Pump(tab == 5 ? 800 : 300);
        SCOPED_TRACE("tab " + std::to_string(tab));
        // The screen is read until it shows the frame drawn, up to the ceiling.
        const QImage shot = brelo::testing::ScreenFromOutsideUntil([this](const QImage& picture) {
            const QRect area = InPicture(frame_.get(), picture);
            return DistinctColours(picture, area) > 40 && DarkShare(picture, area) < 0.5;
        });
        EXPECT_TRUE(shot.save(ArtifactsDir() + QStringLiteral("/plastora_window_tab%1%2.png")
                                                   .arg(tab)
                                                   .arg(UnderWindowManager() ? QStringLiteral("_openbox") : QString())));
        const QRect area = InPicture(frame_.get(), shot);
        EXPECT_GT(DistinctColours(shot, area), 40);
        EXPECT_LT(DarkShare(shot, area), 0.5);
        for (const std::string& cut : brelo::testing::ClippedTexts(frame_.get())) ADD_FAILURE() << "cut text: " << cut;
        // The window is no larger than the screen, at any scale factor.
        const qreal ratio = shot.devicePixelRatio() > 0 ? shot.devicePixelRatio() : 1.0;
        const QRect g = frame_->frameGeometry();
        EXPECT_LE(qRound((g.x() + g.width()) * ratio), shot.width());
        EXPECT_LE(qRound((g.y() + g.height()) * ratio), shot.height());
        // Groups with room keep their buttons' captions.
        int captioned = 0;
        for (const QToolButton* b : frame_->RibbonWidget()->findChildren<QToolButton*>())
            if (b->isVisible() && !b->text().isEmpty() && b->toolButtonStyle() != Qt::ToolButtonIconOnly &&
                b->objectName().startsWith(QStringLiteral("ctl")))
                ++captioned;
        if (frame_->Ribbon()->TabAt(tab)->id == 2356 || tab == 0)
            std::printf("tab %d: %d captioned buttons\n", tab, captioned);
        if (frame_->Ribbon()->TabAt(tab)->id == 2356) { EXPECT_GT(captioned, 0) << "the Database tab shows no caption"; }
    }
    frame_->SelectRibbonTab(0);
    // The backstage's pages show their texts whole.
    for (int page : {57607, 1050, 1155}) {
        frame_->ShowBackstagePage(page);
        Pump(400);
        const QImage shot = GrabScreen();
        EXPECT_TRUE(shot.save(ArtifactsDir() + QStringLiteral("/plastora_backstage%1.png").arg(page)));
        for (const std::string& cut : brelo::testing::ClippedTexts(frame_.get()))
            ADD_FAILURE() << "backstage page " << page << ": cut text: " << cut;
    }
    frame_->Ribbon()->ShowBackstage(false);
}

// The card database's windows: find text, go to record, the record
// dialogs, the field manager, the queue, the printer choice of Print
// Records and a question box (a real message box).
TEST_F(WindowsOnScreenTest, DatabaseWindows) {
    DataWorkspace();
    Check(Command(QStringLiteral("find_text"), 1182));
    Check(Command(QStringLiteral("go_to_record"), 1180));
    Check(Command(QStringLiteral("add_record"), 1166));
    Check(Command(QStringLiteral("edit_record"), 1168));
    Check(Command(QStringLiteral("manage_fields"), 1070));
    Check(Command(QStringLiteral("print_queue"), 1176));
    // Print Records: the printer choice, then (OK) the run window.
    Check(Capture({{QStringLiteral("print_records"),
                    [](QWidget* w) {
                        if (QPushButton* b = ButtonWithText(w, QStringLiteral("Confirm"))) b->click();
                    }},
                   {QStringLiteral("print_run"), {}}},
                  [this] { frame_->OnCommand(2379); }));
    // Close Database asks first: the real message box, answered Cancel.
    ASSERT_TRUE(brelo::InstallQtDialogServices());
    Check(Command(QStringLiteral("question_box"), 1072));
    brelo::RemoveQtDialogServices();
    EXPECT_TRUE(g_BreloDB.m_card_db != nullptr || g_BreloDB.m_recordset_loaded == 1) << "Cancel closed the database";
}

// The import windows, each over a source file of its kind.
TEST_F(WindowsOnScreenTest, ImportWindows) {
    DataWorkspace();
    IDataDialogs* d = frame_->DataDialogs();
    ASSERT_NE(d, nullptr);
    const QString dir = QString::fromStdString(root_.path()) + QStringLiteral("/Sources");
    QDir().mkpath(dir);
    const QString csv = dir + QStringLiteral("/cards.csv");
    {
        QFile f(csv);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("Name,Department,Number\nAnna Berg,Sales,1001\nOle Dahl,Service,1002\n");
    }
    Check(Capture({{QStringLiteral("import_text"), {}}}, [&] {
        d->ImportTextSetFilePath(csv);
        d->RunImportText();
    }));
    const QString db = dir + QStringLiteral("/other.db");
    ASSERT_TRUE(QFile::copy(g_BreloDB.m_db_path.str(), db));
    Check(Capture({{QStringLiteral("import_database"), {}}}, [&] {
        if (d->ImportDBSetSourcePath(db) != 0) d->RunImportDB();
    }));
    const QString xlsx = QString::fromStdString(brelo::testing::SourceDir()) + QStringLiteral("/fuzz/corpus/fuzz_xlsx/cards.xlsx");
    Check(Capture({{QStringLiteral("import_workbook"), {}}}, [&] {
        if (d->ImportExcelSetInfo(xlsx) != 0) d->RunImportExcel();
    }));
}

// The design's windows: print setup, the print dialog, the property
// dialog of each kind of element on the card, the new-project wizard and
// About.
TEST_F(WindowsOnScreenTest, DesignWindows) {
    frame_->SetWorkspace(true);
    Pump(300);
    Check(Command(QStringLiteral("print_setup"), 1330));
    Check(Command(QStringLiteral("print"), 57607));
    CDesignView* view = View();
    ASSERT_NE(view, nullptr);
    QSet<int> kinds;
    for (CWObj* e : ElementLists.sides[0].main) {
        if (e->IsDeleted() || kinds.contains(e->GetType())) continue;
        kinds.insert(e->GetType());
        // The element alone selected, then the Properties command (a
        // double click might hit an element above it).
        ActiveSelection().Clear();
        ActiveSelection().Select(e, 0);
        Pump(100);
        static const char* const kKinds[] = {"rectangle", "rounded_rectangle", "ellipse", "line",
                                             "picture",   "text",              "barcode"};
        const int type = e->GetType();
        const QString kind = type >= 0 && type < kElementTypeCount ? QLatin1String(kKinds[type]) : QString::number(type);
        Check(
            Capture({{QStringLiteral("properties_") + kind, {}}}, [this] { frame_->OnCommand(ID_OBJECT_PROPERTIES); }));
    }
    EXPECT_GE(kinds.size(), 3) << "the demo card has texts, a picture and a barcode";
    // The kinds the demo card lacks, each drawn with its tool; its dialog
    // through the Properties command of the selection.
    for (const auto& [tool, name] : {std::pair<int, const char*>{1439, "rounded_rectangle"},
                                     {1429, "ellipse"},
                                     {1431, "line"},
                                     {1426, "two_dimensional_barcode"}}) {
        const size_t before = ElementLists.sides[0].main.size();
        frame_->OnCommand(tool);
        view->grab();
        const QPoint a = view->DesignToWindow({700, 440}), b = view->DesignToWindow({900, tool == 1431 ? 440 : 580});
        auto draw = [&] {
            QTest::mousePress(view->viewport(), Qt::LeftButton, {}, a);
            QTest::mouseMove(view->viewport(), a + (b - a) / 2);
            QTest::mouseMove(view->viewport(), b);
            QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, b);
        };
        // A new barcode asks for its data first (answered OK).
        if (tool == 1426)
            Check(Capture({{QStringLiteral("barcode_data"),
                            [](QWidget* w) {
                                if (QPushButton* ok = ButtonWithText(w, QStringLiteral("OK"))) ok->click();
                            }}},
                          draw));
        else
            draw();
        Pump(100);
        ASSERT_EQ(ElementLists.sides[0].main.size(), before + 1) << name << " not drawn";
        Check(Capture({{QStringLiteral("properties_%1").arg(QLatin1String(name)), {}}},
                      [this] { frame_->OnCommand(ID_OBJECT_PROPERTIES); }));
    }
    // The new-project wizard, page by page.
    auto next = [](QWidget* w) {
        if (QPushButton* b = ButtonWithText(w, QStringLiteral("Next"))) b->click();
    };
    Check(Capture({{QStringLiteral("wizard_1"), next, true},
                   {QStringLiteral("wizard_2"), next, true},
                   {QStringLiteral("wizard_3"), next, true},
                   {QStringLiteral("wizard_4"), {}}},
                  [this] { frame_->OnCommand(1053); }));
    Check(Command(QStringLiteral("about"), 57664));
    // New Project: its dialog (the design is left unchanged).
    Check(Command(QStringLiteral("new_project"), 1177));
}

}  // namespace

// The built program itself on a virtual display, driven as a user drives
// it: build/bin/Plastora opens a copy of a small design, a rectangle is
// drawn with the tool, then select all, copy and paste, undo and redo with
// the keys and the quick-access buttons, each step saved with Ctrl+S; the
// saved design file is read back with the design-file reader after every
// save. Keys and clicks go in through the X server (xdotool). Where the
// buttons are is measured on a frame of the same program built in this
// process on the same display, at the same size, over another copy of the
// same design.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QThread>
#include <QToolButton>
#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "../DesignRecords.h"
#include "FrameFixture.h"
#include "app/ProgramLinks.h"
#include "document/DesignFile.h"
#include "framework/Gallery.h"
#include "shell/RibbonGalleries.h"
#include "document/view/DesignView.h"
#include "document/view/Undo.h"
#include "framework/Ribbon.h"
#include "model/CGBase.h"
#include "model/CWObj.h"
#include "model/ElementLists.h"
#include "model/SelList.h"
#include "platform/Archive.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"

namespace {

struct Place {
    int type, x, y, w, h;
    bool operator==(const Place&) const = default;
};

// Moved by d, in the same order: the copies stack as the originals do.
std::vector<Place> Moved(std::vector<Place> p, int d) {
    for (Place& q : p) q.x += d, q.y += d;
    return p;
}

// The front's elements of a design file, read with the design-file reader
// (into the model's content, which nothing else uses by then).
std::vector<Place> ReadDesign(const QString& path) {
    std::vector<Place> out;
    if (!LoadDesignFile(path)) {
        ClearDesignContent();
        return out;
    }
    for (CWObj* e : ElementLists.sides[0].main) {
        const CGBase* g = e->GetGraphic();
        out.push_back({e->GetType(), g->m_x, g->m_y, g->m_width, g->m_height});
    }
    ClearDesignContent();
    return out;
}

// The fill flag and colour of the front's first element (the band) of a
// design file.
std::pair<int, uint32_t> ReadBandFill(const QString& path) {
    ClearDesignContent();
    std::pair<int, uint32_t> out{-1, 0};
    std::string bytes;
    if (!brelo::ReadFile(path.toStdString(), bytes)) return out;
    brelo::Archive ar(bytes.data(), bytes.size());
    DesignFileHeader header;
    DesignFileExtras extras;
    if (ReadSignatureFrame(ar) == HeaderResult::Ok && ReadVersionAndPrinterFrames(ar, header) == HeaderResult::Ok &&
        ReadDesignBody(ar, extras) && !ElementLists.sides[0].main.empty()) {
        const CGBase* g = ElementLists.sides[0].main.front()->GetGraphic();
        out = {g->m_filled, g->m_fillColor};
    }
    ClearDesignContent();
    return out;
}

// Where the program shows what the test clicks, in screen pixels.
struct Spots {
    QPoint rectangleTool, quickUndo, quickRedo;
    QPoint drawFrom, drawTo;  // the rectangle's drag on the card
    QPoint band;              // a point of the blue band that nothing covers
    QPoint fillButton, redSwatch;  // Fill Colour and the gallery's "Red"
};

class DriveProgram : public FrameTest {
protected:
    void SetUp() override {
        if (QGuiApplication::platformName() != QLatin1String("xcb") ||
            QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            GTEST_SKIP() << "needs an X display and xdotool (scripts/install-deps.sh)";
        FrameTest::SetUp();
        neighbours_ = &ProgramNeighbours;
        programDialogs_ = true;
    }
    void TearDown() override {
        if (program_.state() != QProcess::NotRunning) {
            program_.terminate();
            if (!program_.waitForFinished(5000)) program_.kill();
            program_.waitForFinished(2000);
        }
        FrameTest::TearDown();
    }

    // A copy of the demo design alone in a folder of its own.
    QString CopyDesign(const QString& folder) const {
        const QString dir = QString::fromStdString(root_.path()) + QLatin1Char('/') + folder;
        QDir().mkpath(dir);
        const QString path = dir + QStringLiteral("/Card.cbd");
        QFile::copy(QString::fromStdString(brelo::testing::SourceDir()) + QStringLiteral("/plastora/app/tests/data/SixElements.cbd"),
                    path);
        QFile(path).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        return path;
    }

    // The frame of the program, as the program shows it, over a copy of
    // the design: where its buttons and the card are.
    Spots Measure() {
        Spots s;
        auto frame = MakeFrame();
        dialogs_->AnswerMessageBox(brelo::IDOK);  // the design is opened alone
        EXPECT_TRUE(frame->OpenProject(CopyDesign(QStringLiteral("Measured"))));
        if (const QScreen* screen = QGuiApplication::primaryScreen()) frame->setGeometry(screen->availableGeometry());
        frame->showMaximized();
        for (int i = 0; i < 20; ++i) {
            QCoreApplication::processEvents();
            QThread::msleep(10);
        }
        brelo::ribbon::RibbonBar* bar = frame->RibbonWidget();
        bar->EnsureBuilt();
        auto centre = [](QWidget* w) { return w ? w->mapToGlobal(w->rect().center()) : QPoint(); };
        for (const auto& c : frame->Ribbon()->QuickAccess()) {
            if (c->id == ID_EDIT_UNDO) s.quickUndo = centre(bar->WidgetOf(c.get()));
            if (c->id == ID_EDIT_REDO) s.quickRedo = centre(bar->WidgetOf(c.get()));
        }
        if (brelo::ribbon::Control* gallery = frame->Ribbon()->FindControl(ID_TOOL_GALLERY))
            if (QWidget* g = bar->WidgetOf(gallery))
                s.rectangleTool = centre(g->findChild<QToolButton*>(QStringLiteral("item1438")));
        auto* view = dynamic_cast<CDesignView*>(CDView::GetActiveViewOfFrame());
        if (view) {
            view->grab();
            s.drawFrom = view->viewport()->mapToGlobal(view->DesignToWindow({780, 430}));
            s.drawTo = view->viewport()->mapToGlobal(view->DesignToWindow({960, 560}));
            s.band = view->viewport()->mapToGlobal(view->DesignToWindow({600, 135}));
        }
        // The Fill Colour popup as a click opens it, and where its "Red" is.
        if (brelo::ribbon::Control* fill = frame->Ribbon()->FindControl(ID_FILL_COLOR))
            if (QWidget* b = bar->WidgetOf(fill)) {
                s.fillButton = centre(b);
                brelo::ribbon::GalleryControl* g = frame->BackColorPopup()->ColorGallery();
                fill->dropdown->Popup(b->mapToGlobal(QPoint(0, b->height())));
                for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
                for (int i = 0; i < g->Items()->GetItemCount(); ++i)
                    if (!g->Items()->GetItem(i)->IsLabel() && g->Items()->GetItem(i)->GetCaption() == QStringLiteral("Red"))
                        s.redSwatch = g->mapToGlobal(g->ItemRect(i).center());
                fill->dropdown->CloseAll();
            }
        Keep(frame.get(), QStringLiteral("measured_frame"));
        frame->OnDestroy();
        frame.reset();
        QCoreApplication::processEvents();
        ClearDesignContent();
        return s;
    }

    static void Keep(QWidget* w, const QString& name) {
        const QByteArray dir = qgetenv("BRELO_ARTIFACT_DIR");
        if (dir.isEmpty() || !w) return;
        QDir().mkpath(QString::fromLocal8Bit(dir));
        w->grab().save(QString::fromLocal8Bit(dir) + QLatin1Char('/') + name + QStringLiteral(".png"));
    }
    static void Screenshot(const QString& name) {
        const QByteArray dir = qgetenv("BRELO_ARTIFACT_DIR");
        if (dir.isEmpty()) return;
        QDir().mkpath(QString::fromLocal8Bit(dir));
        QProcess::execute(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"),
                                                     QString::fromLocal8Bit(dir) + QLatin1Char('/') + name +
                                                         QStringLiteral(".png")});
    }

    static QString Xdo(const QStringList& args, int timeoutMs = 10000) {
        QProcess p;
        p.start(QStringLiteral("xdotool"), args);
        if (!p.waitForFinished(timeoutMs)) {
            p.kill();
            p.waitForFinished(1000);
            return {};
        }
        return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
    }
    static void Pause(int ms) {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            QCoreApplication::processEvents();
            QThread::msleep(10);
        }
    }
    // The first visible window whose name matches, waited for.
    static QString FindWindow(const QString& name, int timeoutMs) {
        QElapsedTimer t;
        t.start();
        do {
            const QString ids = Xdo({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"), name});
            if (!ids.isEmpty()) return ids.split(QLatin1Char('\n')).first();
            Pause(100);
        } while (t.elapsed() < timeoutMs);
        return {};
    }
    void FocusProgram() { Xdo({QStringLiteral("windowfocus"), QStringLiteral("--sync"), main_}); }
    void Key(const QString& combo) {
        FocusProgram();
        Xdo({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), combo});
        Pause(400);
    }
    void Click(QPoint p) {
        Xdo({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(p.x()), QString::number(p.y())});
        Pause(100);
        Xdo({QStringLiteral("click"), QStringLiteral("1")});
        Pause(400);
    }
    void Drag(QPoint a, QPoint b) {
        const QPoint mid = (a + b) / 2;
        Xdo({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(a.x()), QString::number(a.y())});
        Xdo({QStringLiteral("mousedown"), QStringLiteral("1")});
        Pause(100);
        Xdo({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(mid.x()), QString::number(mid.y())});
        Pause(100);
        Xdo({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(b.x()), QString::number(b.y())});
        Pause(100);
        Xdo({QStringLiteral("mouseup"), QStringLiteral("1")});
        Pause(400);
    }
    // Answers the program's information boxes with their default button
    // (OK) until none is left; true when one was answered.
    bool AnswerBoxes(int timeoutMs) {
        bool any = false;
        for (QString box = FindWindow(QStringLiteral("^INFO$"), timeoutMs); !box.isEmpty();
             box = FindWindow(QStringLiteral("^INFO$"), 500)) {
            Xdo({QStringLiteral("windowfocus"), QStringLiteral("--sync"), box});
            Xdo({QStringLiteral("key"), QStringLiteral("Return")});
            Pause(500);
            any = true;
        }
        return any;
    }
    // Ctrl+S, its question answered, and the design file read back once
    // the program has written it.
    std::vector<Place> SaveAndRead(const QString& what) {
        const QDateTime before = QFileInfo(design_).lastModified();
        const QByteArray old = ReadAll();
        Key(QStringLiteral("ctrl+s"));
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 10000) {
            AnswerBoxes(300);
            if (QFileInfo(design_).lastModified() != before || ReadAll() != old) break;
        }
        Pause(300);
        Screenshot(QStringLiteral("program_") + what);
        return ReadDesign(design_);
    }
    // The program on design_, with a settings root of its own; main_ is
    // its window once the design is open (empty when it did not come up).
    void StartProgram() {
        const QString root = QString::fromStdString(root_.path()) + QStringLiteral("/programRoot");
        QDir().mkpath(root);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("BRELO_ROOT"), root);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        program_.setProcessEnvironment(env);
        program_.setProcessChannelMode(QProcess::ForwardedChannels);
        program_.start(QString::fromStdString(brelo::testing::BinDir()) + QStringLiteral("/Plastora"), {design_});
        ASSERT_TRUE(program_.waitForStarted(10000));
        ASSERT_TRUE(AnswerBoxes(20000)) << "the design did not open";  // the design is opened alone
        main_ = FindWindow(QStringLiteral("Brelo Plastora"), 10000);
    }
    QByteArray ReadAll() const {
        QFile f(design_);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QProcess program_;
    QString design_;
    QString main_;
};

TEST_F(DriveProgram, DrawCopyPasteUndoRedoAndSave) {
    const Spots spots = Measure();
    ASSERT_FALSE(spots.rectangleTool.isNull());
    ASSERT_FALSE(spots.quickUndo.isNull());
    ASSERT_FALSE(spots.quickRedo.isNull());
    ASSERT_FALSE(spots.drawFrom.isNull());

    design_ = CopyDesign(QStringLiteral("Driven"));
    const std::vector<Place> demo = ReadDesign(design_);
    ASSERT_EQ(demo.size(), 6u);

    StartProgram();
    ASSERT_FALSE(main_.isEmpty());
    Pause(500);
    Screenshot(QStringLiteral("program_opened"));

    // A rectangle drawn with the tool of the Home tab.
    FocusProgram();
    Click(spots.rectangleTool);
    Drag(spots.drawFrom, spots.drawTo);
    // Select all, copy and paste with the keys.
    Key(QStringLiteral("ctrl+a"));
    Key(QStringLiteral("ctrl+c"));
    Key(QStringLiteral("ctrl+v"));
    const std::vector<Place> pasted = SaveAndRead(QStringLiteral("pasted"));
    ASSERT_EQ(pasted.size(), 14u) << "draw, select all, copy or paste did not happen";
    const std::vector<Place> drawn(pasted.begin(), pasted.begin() + 7);
    EXPECT_EQ(std::vector<Place>(drawn.begin(), drawn.begin() + 6), demo);
    const Place rect = drawn.back();
    EXPECT_EQ(rect.type, ET_RECT);
    EXPECT_NEAR(rect.x, 780, 16);
    EXPECT_NEAR(rect.y, 430, 16);
    EXPECT_NEAR(rect.w, 180, 16);
    EXPECT_NEAR(rect.h, 130, 16);
    EXPECT_EQ(std::vector<Place>(pasted.begin() + 7, pasted.end()), Moved(drawn, 8)) << "the copies' stacking order";

    Key(QStringLiteral("ctrl+z"));
    EXPECT_EQ(SaveAndRead(QStringLiteral("undone")), drawn) << "Ctrl+Z";
    // The copies a save took out come back with the redo.
    Key(QStringLiteral("ctrl+y"));
    EXPECT_EQ(SaveAndRead(QStringLiteral("redone")), pasted) << "Ctrl+Y";
    FocusProgram();
    Click(spots.quickUndo);
    EXPECT_EQ(SaveAndRead(QStringLiteral("quick_undo")), drawn) << "the quick-access Undo";
    FocusProgram();
    Click(spots.quickRedo);
    EXPECT_EQ(SaveAndRead(QStringLiteral("quick_redo")), pasted) << "the quick-access Redo";
    EXPECT_EQ(program_.state(), QProcess::Running);
}

// The Fill Colour gallery in the running program: the band clicked, Fill
// Colour opened, "Red" clicked; the saved band is filled red and nothing
// was written before Ctrl+S.
TEST_F(DriveProgram, FillGalleryAppliesTheColourClicked) {
    const Spots spots = Measure();
    ASSERT_FALSE(spots.fillButton.isNull());
    ASSERT_FALSE(spots.redSwatch.isNull());
    design_ = CopyDesign(QStringLiteral("Filled"));
    const auto before = ReadBandFill(design_);
    ASSERT_NE(before.second, 0x0000FFu) << "the band is red already";
    StartProgram();
    ASSERT_FALSE(main_.isEmpty());
    Pause(500);
    const QByteArray untouched = ReadAll();
    FocusProgram();
    Click(spots.band);
    Click(spots.fillButton);
    Pause(300);
    Screenshot(QStringLiteral("program_fill_gallery"));
    Click(spots.redSwatch);
    EXPECT_EQ(ReadAll(), untouched) << "the design file changed before Save";
    SaveAndRead(QStringLiteral("filled_red"));
    const auto after = ReadBandFill(design_);
    EXPECT_EQ(after.first, 1);
    EXPECT_EQ(after.second, 0x0000FFu) << "the band's fill after Red";
    EXPECT_EQ(program_.state(), QProcess::Running);
}

}  // namespace

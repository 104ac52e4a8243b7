// Starts Plastora on the demo project on a real (virtual) X display, takes
// a screenshot of the screen and checks that the frame, the ribbon and both
// rulers are drawn. The pictures stay in build/artifacts.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QScreen>
#include <QSet>
#include <QThread>
#include <QWindow>
#include <filesystem>
#include <utility>

#include "testing/WindowShot.h"
#include "app/FrameParts.h"
#include "database/CBreloDB.h"
#include "platform/Paths.h"
#include "shell/Application.h"
#include "shell/BackupDlg.h"
#include "shell/MainFrame.h"
#include "shell/NewProjectDlg.h"
#include "shell/TemplateWizard.h"
#include "testing/ScreenPictures.h"
#include "testing/TempDir.h"

namespace {

using brelo::testing::DarkPixels;
using brelo::testing::DistinctColours;

// Lets the event loop run for a while. Widgets paint from it, so a picture taken straight after a
// change could still show the old state.
void Pump(int ms) { brelo::testing::PumpFor(ms); }

QString ArtifactsDir() {
    // Pictures taken with a scale factor go to a folder of their own.
    return brelo::testing::ScreenArtifactsDir();
}

QImage Grab(CMainFrame* frame) {
    // On a display the screen is grabbed (what a user sees); offscreen the
    // frame renders itself.
    if (QGuiApplication::platformName() == QLatin1String("xcb")) return brelo::testing::ScreenFromOutside();
    // The picture then starts at the frame's own corner and not at the screen's, which OnScreen
    // has to allow for.
    return frame->grab().toImage();
}

// Gives the rectangle of a widget within a picture from Grab. Both functions must choose by the
// same platform test, because it decides whether the picture starts at the screen's corner or the
// frame's.
QRect OnScreen(QWidget* w, CMainFrame* frame, const QImage& img) {
    const QPoint at = QGuiApplication::platformName() == QLatin1String("xcb") ? w->mapToGlobal(QPoint(0, 0))
                                                                              : w->mapTo(frame, QPoint(0, 0));
    // The screen's picture is in device pixels.
    const qreal ratio = img.devicePixelRatio();
    // With a ratio of 2, a widget of 100 by 30 at (10, 20) covers 200 by 60 pixels at (20, 40).
    return QRect((QPointF(at) * ratio).toPoint(), (QSizeF(w->size()) * ratio).toSize());
}

}  // namespace

// Takes one running program through its screens in sequence. Each part puts back what it opened or
// switched, since the next one starts from the same frame.
TEST(FrameScreenshot, FrameRibbonAndRulersAreDrawn) {
    brelo::testing::ScopedBreloRoot root;
    // The program folder is a setting for the whole process. It is set before the application
    // exists and reset only after the application has been destroyed.
    brelo::SetProgramFolderForTests(qgetenv("BRELO_BIN_DIR").toStdString() + "/");
    // The demo project, copied as run.sh copies it.
    const QString demo = QString::fromStdString(root.path()) + QStringLiteral("/Documents/Demo");
    QDir().mkpath(demo);
    const QString src = QString::fromStdString(brelo::testing::DemoDir());
    // QFile::copy does not overwrite, so this relies on the target folder being new.
    for (const QString& f : QDir(src).entryList(QDir::Files)) ASSERT_TRUE(QFile::copy(src + "/" + f, demo + "/" + f));
    {
        CDApp app([](CMainFrame&) {
            FrameNeighbours parts;
            parts.parts = std::make_unique<ProgramFrameParts>();
            return parts;
        });
        // Naming a project here also keeps the template wizard from starting, so it cannot cover
        // the frame in the pictures.
        ASSERT_TRUE(app.InitInstance({demo + QStringLiteral("/Demo.cbp")}));
        CMainFrame* frame = app.MainFrame();
        // The whole screen, as a maximised window (a scale factor makes the
        // screen smaller in the program's own units).
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        frame->setGeometry(screen);
        Pump(1500);
        const QImage design = Grab(frame);
        // The measurements below need a picture, so the test ends here without one.
        ASSERT_FALSE(design.isNull());
        EXPECT_TRUE(design.save(ArtifactsDir() + QStringLiteral("/plastora_frame.png")));

        // Not a blank window: the frame has many colours.
        EXPECT_GT(DistinctColours(design, OnScreen(frame, frame, design)), 40);
        // The ribbon: captions and icons.
        EXPECT_GT(DistinctColours(design, OnScreen(frame->RibbonWidget(), frame, design)), 30);
        // Both rulers carry ticks and labels.
        EXPECT_GT(frame->TopRuler().m_zoom, 0);
        // Counting dark pixels checks what was really painted, while LastTicks below checks what
        // the ruler worked out.
        EXPECT_GT(DarkPixels(design, OnScreen(&frame->TopRuler(), frame, design)), 50);
        EXPECT_GT(DarkPixels(design, OnScreen(&frame->LeftRuler(), frame, design)), 50);
        EXPECT_FALSE(frame->TopRuler().LastTicks().empty());
        EXPECT_FALSE(frame->LeftRuler().LastTicks().empty());

        // Every tab's ribbon, in English and in Arabic (right to left).
        const int ribbonHeight = frame->RibbonWidget()->height();
        // The name is a suffix for the files: tab 0 gives plastora_tab0.png in English and
        // plastora_tab0_arabic.png in Arabic, so the second round does not overwrite the first.
        for (const auto& [language, name] : {std::pair<int, const char*>{1228, ""}, {1222, "_arabic"}}) {
            // The first round uses the language the frame already has, and its full picture was
            // saved above.
            if (language != 1228) {
                ASSERT_TRUE(frame->SetLanguage(language));
                Pump(600);
                EXPECT_TRUE(Grab(frame).save(ArtifactsDir() + QStringLiteral("/plastora_frame%1.png").arg(QLatin1String(name))));
            }
            for (int tab = 0; tab < frame->Ribbon()->TabCount(); ++tab) {
                frame->SelectRibbonTab(tab);
                // Tab 5 is the database tab and gets a longer wait than the others.
                Pump(tab == 5 ? 800 : 250);
                const QImage shot = Grab(frame);
                // The cut lies 20 units below the ribbon and is worked out in the program's own
                // units, then scaled for the picture. A ribbon ending at 150 gives 170, which is
                // 340 pixel rows at a ratio of 2.
                const int bottom = frame->RibbonWidget()->mapToGlobal(QPoint(0, ribbonHeight)).y() + 20;
                EXPECT_TRUE(shot.copy(0, 0, shot.width(), int(bottom * shot.devicePixelRatio()))
                                .save(ArtifactsDir() + QStringLiteral("/plastora_tab%1%2.png").arg(tab).arg(QLatin1String(name))));
                if (tab == 5) {
                    EXPECT_TRUE(shot.save(ArtifactsDir() + QStringLiteral("/plastora_database%1.png").arg(QLatin1String(name))));
                }
            }
            frame->SelectRibbonTab(0);
            Pump(300);
        }
        // Goes back to English for all the pictures that follow.
        ASSERT_TRUE(frame->SetLanguage(1228));
        Pump(400);
        // The backstage, the About box and the loading picture.
        frame->Ribbon()->ShowBackstage(true);
        Pump(400);
        EXPECT_TRUE(Grab(frame).save(ArtifactsDir() + QStringLiteral("/plastora_backstage.png")));
        // Its database and recent pages.
        for (int page : {1050, 1155}) {
            frame->ShowBackstagePage(page);
            Pump(300);
            EXPECT_TRUE(Grab(frame).save(ArtifactsDir() + QStringLiteral("/plastora_backstage_%1.png").arg(page)));
        }
        // The backstage is closed before the galleries, which open from the ribbon's buttons.
        frame->Ribbon()->ShowBackstage(false);
        Pump(200);
        // The open galleries and popups of the first tab, one by one.
        const std::pair<int, const char*> drops[] = {{1271, "fontface"}, {1274, "fontsize"}, {1279, "fontcolor"},
                                                     {2370, "fontoption"}, {2387, "align"}, {1254, "backcolor"},
                                                     {1260, "line"}};
        for (const auto& [id, name] : drops) {
            brelo::ribbon::Control* c = frame->Ribbon()->FindControl(id);
            // Both pointers are used right below, so a missing control or dropdown must end the
            // test, with its number in the message.
            ASSERT_TRUE(c && c->dropdown) << id;
            QWidget* w = frame->RibbonWidget()->WidgetOf(c);
            ASSERT_TRUE(w) << id;
            // Opens at the lower left corner of its button, in screen coordinates.
            c->dropdown->Popup(w->mapToGlobal(QPoint(0, w->height())));
            Pump(300);
            // Checked after the wait, so a popup that closes by itself straight away is noticed.
            EXPECT_TRUE(c->dropdown->isVisible()) << id;
            EXPECT_TRUE(Grab(frame).copy(0, 0, 1280, 700).save(ArtifactsDir() + QStringLiteral("/plastora_gallery_%1.png").arg(QLatin1String(name))));
            // Hidden before the next one opens, so that each picture shows one gallery.
            c->dropdown->hide();
            Pump(100);
        }
        // The line popup's style and width galleries beside it.
        if (brelo::ribbon::Control* line = frame->Ribbon()->FindControl(ID_LINE_COLOR)) {
            QWidget* w = frame->RibbonWidget()->WidgetOf(line);
            line->dropdown->Popup(w->mapToGlobal(QPoint(0, w->height())));
            Pump(200);
            for (int sub : {ID_LINE_STYLE, ID_LINE_WIDTH}) {
                QWidget* b = line->dropdown->ControlOf(sub);
                // The line popup stays open while its two galleries are shown in turn, each
                // starting at the right edge of the button it belongs to. Hiding the line popup
                // has to wait until both are done.
                line->dropdown->SubBar(sub)->Popup(b->mapToGlobal(QPoint(b->width(), 0)));
                Pump(300);
                EXPECT_TRUE(Grab(frame).copy(0, 0, 1280, 700).save(ArtifactsDir() + QStringLiteral("/plastora_gallery_line%1.png").arg(sub)));
                line->dropdown->SubBar(sub)->hide();
            }
            line->dropdown->hide();
        }
        // The language control is looked up with tab 4 in front, because its popup is placed by
        // the position of its button.
        frame->SelectRibbonTab(4);
        Pump(200);
        if (brelo::ribbon::Control* lang = frame->Ribbon()->FindControl(ID_LANGUAGE_POPUP)) {
            QWidget* w = frame->RibbonWidget()->WidgetOf(lang);
            lang->dropdown->Popup(w->mapToGlobal(QPoint(0, w->height())));
            Pump(300);
            EXPECT_TRUE(Grab(frame).copy(0, 0, 1280, 700).save(ArtifactsDir() + QStringLiteral("/plastora_gallery_language.png")));
            lang->dropdown->hide();
        }
        frame->SelectRibbonTab(0);
        Pump(200);
        {
            CAboutDesignDlg about;
            about.show();
            Pump(300);
            EXPECT_FALSE(about.VersionText().isEmpty());
            // The dialogs from here on render themselves instead of being cut from the screen, so
            // other windows cannot cover them.
            EXPECT_TRUE(about.grab().save(ArtifactsDir() + QStringLiteral("/plastora_about.png")));
        }
        {
            LoadingDlg loading;
            loading.show();
            loading.Step();
            Pump(300);
            EXPECT_TRUE(loading.grab().save(ArtifactsDir() + QStringLiteral("/plastora_loading.png")));
        }
        {
            const QByteArray home = qgetenv("HOME");
            // HOME points to the temporary folder before the dialog is built, so paths taken from
            // it lie there. The old value is put back afterwards for the rest of the process.
            qputenv("HOME", QByteArray::fromStdString(root.path()));
            CNewProjectDlg dlg(frame);
            ASSERT_TRUE(dlg.Create());
            Pump(300);
            EXPECT_TRUE(dlg.widget()->grab().save(ArtifactsDir() + QStringLiteral("/plastora_new_project.png")));
            dlg.EndDialog(2);
            qputenv("HOME", home);
        }
        {
            const QByteArray home = qgetenv("HOME");
            qputenv("HOME", QByteArray::fromStdString(root.path()));
            CTemplateDlg dlg(frame);
            ASSERT_TRUE(dlg.Create());
            for (int step = 1; step <= 4; ++step) {
                Pump(300);
                EXPECT_TRUE(dlg.widget()->grab().save(ArtifactsDir() + QStringLiteral("/plastora_wizard_%1.png").arg(step)));
                // Four pages need three steps: page 1 is saved before the first OnNext, and none
                // follows page 4, so the wizard is left without being completed.
                if (step < 4) dlg.OnNext();
            }
            dlg.EndDialog(2);
            qputenv("HOME", home);
        }
        {
            CBackupDlg dlg;
            ASSERT_TRUE(dlg.Create());
            Pump(300);
            EXPECT_TRUE(dlg.widget()->grab().save(ArtifactsDir() + QStringLiteral("/plastora_backup.png")));
            dlg.EndDialog(2);
        }
        frame->close();
        // Runs while the application object still exists. The block's end then destroys it, before
        // the program folder is reset and the temporary root goes.
        app.ExitInstance();
    }
    brelo::SetProgramFolderForTests("");
}

// Exploratory sweep (replaced later).
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QMenu>
#include <QTimer>
#include <cstdio>

#include "FrameFixture.h"
#include "app/ProgramLinks.h"
#include "document/CDDoc.h"
#include "document/view/DesignView.h"
#include "framework/Ribbon.h"
#include "model/SelList.h"
#include "model/ElementLists.h"
#include "platform/MessageBox.h"
#include "driver/PrintSystem.h"
#include "vprinter/VirtualPrinter.h"
#include "vprinter/DriverPrint.h"

namespace {

// The marker makes a file that cannot be opened differ from an empty one, so a file lost or
// created by a command shows up as a change.
QByteArray Bytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

class WorkTest : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        // The printer list must be on disk before VirtualPrinter::Configure is given its path
        // further down.
        const std::string ini = root_.path() + "/printers.ini";
        brelo::WriteFileAtomic(ini, "[Spooler]\nCount=2\n[Queue1]\nName=Vantro BRELO-N Card Printer\nType=5\nPort=USB004\n"
            "[Queue2]\nName=Vantro BRELO-P Card Printer\nType=6\nPort=USB007\n"
            "[Printers]\nCount=2\n[Printer1]\nLibrary=P\nName=BRELO-P Virtual\nId=BRELO-P_VIRTUAL01\n"
            "DeviceName=BRELO-P Virtual USB\nProductId=0x0300\nModules=0x40,0x60\nMagEncoder=0x40\nChipStation=0x60\nCard=MIFARE1K\n"
            "[Printer2]\nLibrary=2\nName=BRELO-S Virtual\nId=BRELO-S_VIRTUAL01\nDeviceName=BRELO-S Virtual USB\nProductId=0x0200\n");
        brelo::printsys::Configure();
        brelo::vprinter::VirtualPrinter::Instance().Configure(ini);
        InstallProgramLinks();
        frame_ = MakeFrame();
    }
    void TearDown() override {
        // OnDestroy needs a live frame, so it runs before the reset. The null check covers a SetUp
        // that stopped before the frame was made.
        if (frame_) frame_->OnDestroy();
        frame_.reset();
        FrameTest::TearDown();
    }
    std::unique_ptr<CMainFrame> frame_;
};

}  // namespace

TEST_F(WorkTest, Sweep) {
    const QString cbp = CopyDemo();
    ASSERT_TRUE(frame_->OpenProject(cbp));
    frame_->show();
    const QString cbd = g_BreloDB.m_cbd_path, db = g_BreloDB.m_db_path;
    // Answers each box in the least committing way: No to a yes/no question, Cancel to one with a
    // cancel button. The previous handler is kept and put back at the end.
    auto old = brelo::SetMessageBoxHandler([](const brelo::MessageBoxRequest& r) {
        std::fprintf(stderr, "   box: %s\n", QString::fromStdU16String(r.text).toUtf8().constData());
        const int type = r.flags & brelo::MB_TYPEMASK;
        if (type == brelo::MB_OK) return int(brelo::IDOK);
        if (type == brelo::MB_YESNO) return int(brelo::IDNO);
        return int(brelo::IDCANCEL);
    });
    // A command that opens a modal dialog does not return until the dialog closes. This timer also
    // fires inside the dialog's own event loop and rejects it, so the sweep goes on.
    QTimer closer;
    closer.setInterval(40);
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (QWidget* p = QApplication::activePopupWidget()) p->close();
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            std::fprintf(stderr, "   dialog: %s %s\n", d->windowTitle().toUtf8().constData(), typeid(*d).name());
            d->reject();
        }
    });
    closer.start();
    std::vector<int> ids;
    for (const auto& tab : frame_->Ribbon()->Tabs())
        for (auto* g : tab->groups)
            for (auto* c : g->controls) ids.push_back(c->id);
    for (int id : {1336, 1330, 1052, 57606, 57604}) ids.push_back(id);
    const bool sel = qgetenv("SWEEP_SEL") == "1";
    for (int id : ids) {
        if (id == 57665 || id == 1178 || id == 1177 || id == 1179) continue;
        // The files are read again for each command, so a difference is put down to that command
        // and not to an earlier one.
        const QByteArray b0 = Bytes(cbd), p0 = Bytes(cbp), d0 = Bytes(db);
        if (sel) { frame_->OnCommand(57642); if (GetSelList().empty()) { auto* v = dynamic_cast<CDesignView*>(CDView::GetActiveViewOfFrame()); std::fprintf(stderr, "view %p isview %d\n", (void*)v, v ? v->IsViewCommand(57642) : -1); if (v) v->OnCommand(57642);} }
        std::fprintf(stderr, "   selected %d of %d side %d\n", int(GetSelList().size()), int(ElementLists.sides[0].main.size()), CDView::GetActiveViewOfFrame() ? CDView::GetActiveViewOfFrame()->GetCurrentSide() : -1);
        // Cleared after the selection step, so a flag found set below comes from the command
        // itself.
        g_Document->SetModifiedFlag(false);
        std::fprintf(stderr, "command %d\n", id);
        frame_->OnCommand(id);
        // Lets events queued by the command run before the flag and files are read.
        QCoreApplication::processEvents();
        const bool mod = g_Document->IsModified();
        // For the three files 1 means unchanged: "modified 0 cbd 1 cbp 1 db 0" tells that the
        // command altered the database file alone. Nothing is asserted here; the output is for
        // reading.
        std::fprintf(stderr, "command %d -> modified %d cbd %d cbp %d db %d\n", id, mod, Bytes(cbd) == b0, Bytes(cbp) == p0, Bytes(db) == d0);
    }
    closer.stop();
    brelo::SetMessageBoxHandler(old);
}

// Whole runs of the issuing engine on virtual printers: the worker of each
// model and spool mode prints three cards and reports them; pause, resume,
// stop and the restart on a new spool flag; faults at a chosen card; the
// job records, the "_CONFIG" adjustment and the magnetic track texts.
#include <gtest/gtest.h>

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <algorithm>
#include <map>

#include "../../../outside/printer/tests/documents/DemoDesign.h"
#include "IssuingSupport.h"
#include "database/CBreloDB.h"
#include "issuing/ErrorBox.h"
#include "issuing/MagneticText.h"
#include "issuing/PrintProcess.h"
#include "document/DocDevManager.h"
#include "model/MagTrack.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "core/Globals.h"
#include "core/TraceLog.h"
#include "testing/TempDir.h"
#include "vprinter/VirtualPrinter.h"

namespace {

using brelo::testing::ScopedBreloRoot;
using brelo::vprinter::VirtualPrinter;

// The print manager's window as the engine sees it: it keeps every
// MID_PRINTRESULT it receives.
class ManagerWindow : public brelo::MessageWindow {
public:
    ManagerWindow() { CreateHandle(); }
    ~ManagerWindow() override { DestroyHandle(); }
    std::vector<std::pair<int, int>> results;  // row id, result

protected:
    brelo::LRESULT WindowProc(brelo::UINT msg, brelo::WPARAM, brelo::LPARAM lParam) override {
        if (msg != brelo::WM_COPYDATA) return 0;
        const auto* cds = reinterpret_cast<const brelo::COPYDATASTRUCT*>(lParam);
        if (cds->dwData == MID_PRINTRESULT && cds->cbData == sizeof(MidPrintResult)) {
            MidPrintResult r;
            std::memcpy(&r, cds->lpData, sizeof r);
            results.emplace_back(r.rowId, r.result);
        }
        return 1;
    }
};

const char* kPrinters =
    "[Printers]\nCount=6\nOutput=cards\n"
    "[Printer1]\nLibrary=2\nName=K\nDeviceName=BRELO-K USB 1\nProductId=0x0300\nMode=1\nPrintTime=3000\n%1\n"
    "[Printer2]\nLibrary=P\nName=P\nDeviceName=BRELO-P USB 2\nProductId=0x1200\nMode=1\nPrintTime=3000\n"
    "Modules=0x10,0x40,0x61,0x70\nMagEncoder=0x40\nChipStation=0x61\nVersion=1.3.0\n%2\n"
    "[Printer3]\nLibrary=2\nName=J\nDeviceName=BRELO-J USB 3\nProductId=0x0100\nMode=1\nPrintTime=3000\n"
    "[Printer4]\nLibrary=2\nName=N\nDeviceName=BRELO-N USB 4\nProductId=0x0500\nMode=1\nPrintTime=3000\n"
    "[Printer5]\nLibrary=2\nName=T\nDeviceName=BRELO-T USB 5\nProductId=0x0800\nMode=1\nPrintTime=3000\n"
    "[Printer6]\nLibrary=P\nName=PX\nDeviceName=BRELO-PX Laser 6\nProductId=0x1200\nPrintTime=3000\n"
    "Modules=0x10,0x40,0x62,0x70\n";

class RunTest : public ::testing::Test {
protected:
    void SetUp() override {
        issuingtest::KeyTexts({"M0002", "M0073", "M0077", "M0083", "M0087", "M0107", "M0117", "F0002"});
        brelo::SetSleepScale(0);
        g_bTraceLog = true;
        // The model lookup asks the program's own bindings.
        ASSERT_TRUE(g_BreloCommander.Load(brelo::testing::BinDir() + "/BreloCommP.so"));
        ASSERT_TRUE(g_BreloComm2Commander.Load(brelo::testing::BinDir() + "/BreloComm2.so"));
        oldBox = brelo::SetMessageBoxHandler([this](const brelo::MessageBoxRequest& r) {
            std::lock_guard<std::mutex> lock(boxLock);
            boxes.push_back(QString::fromStdU16String(r.text));
            if (r.text == u"M0117" && !retryAnswers.empty()) {
                const int a = retryAnswers.front();  // IDRETRY or IDCANCEL
                retryAnswers.erase(retryAnswers.begin());
                return a;
            }
            return static_cast<int>(brelo::IDOK);
        });
        SetPrinterErrorBoxScript([this](CMsgBoxDlg& dlg) {
            ++errorBoxes;
            dlg.EndDialog(brelo::IDOK);
        });
        design = demodesign::WriteDemoDesign(doc, root.path());
        QImage red(40, 60, QImage::Format_RGB32);
        red.fill(qRgb(255, 0, 0));
        photo = QString::fromStdString(root.path() + "/red.png");
        ASSERT_TRUE(red.save(photo));
        g_BreloDB.m_ic_setup = g_BreloDB.m_rf_setup = g_BreloDB.m_mag_encoding = 0;
    }
    void TearDown() override {
        SetPrinterErrorBoxScript(nullptr);
        brelo::SetMessageBoxHandler(oldBox);
        brelo::SetSleepScale(1);
        g_bTraceLog = false;
        g_BreloCommander.Unload();
        g_BreloComm2Commander.Unload();
        g_BreloDB.m_mag_encoding = 0;
        GetMagTrackSet().Create();
    }
    void Write(const QString& k = {}, const QString& p = {}) {
        const QString text = QString::fromLatin1(kPrinters).arg(k, p);
        brelo::WriteFileAtomic(root.path() + "/printers.ini", text.toStdString());
        ASSERT_TRUE(VirtualPrinter::Instance().Configure(root.path() + "/printers.ini"));
    }
    // An engine of a print run dialog on the device, with the demo design
    // and three jobs (rows 1 to 3).
    void Prepare(PrintProcess& e, const char16_t* device, bool spool, int jobs = 3) {
        ASSERT_NE(e.Create(), nullptr);
        // The shortened clock runs a thousand times as fast: the bounds of
        // the waits are given room for a loaded machine.
        e.m_nWaitLimitMs = e.m_nRunWaitLimitMs = 20000000;
        e.m_bManaged = true;
        e.m_hManagerWnd = manager.GetSafeHwnd();
        ASSERT_TRUE(e.SelectModel(device, 7));
        ASSERT_TRUE(e.SetDocument(QString::fromStdString(design)));
        e.m_bSpool = spool;
        for (int row = 1; row <= jobs; ++row) {
            CPrintJob job;
            job.SetRowId(row);
            job.AddFieldValue({QStringLiteral("NAME"), QStringLiteral("Card %1").arg(row)});
            job.AddFieldValue({QStringLiteral("PHOTO"), photo});
            e.AddJob(job);
        }
    }
    // Waits (serving messages) until the run has ended.
    bool WaitEnd(PrintProcess& e) {
        return brelo::PumpMessagesUntil([&] { return !e.HasThread(); }, 20000);
    }
    std::vector<int> States(PrintProcess& e) {
        std::vector<int> s;
        for (int i = 0; i < e.GetJobCount(); ++i) s.push_back(e.GetJob(i)->GetState());
        return s;
    }
    QStringList LogLines() {
        QFile f(QString::fromStdString(root.path() + "/cards/cards.log"));
        if (!f.open(QIODevice::ReadOnly)) return {};
        return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }
    bool HasSide(const char* device, int job) {
        return QFileInfo::exists(QString::fromStdString(root.path() + "/cards/" + issuingtest::PictureName(device) + "-job" +
                                                        std::to_string(job) + "-side0.png"));
    }

    ScopedBreloRoot root;
    CDDoc doc;
    std::string design;
    QString photo;
    ManagerWindow manager;
    brelo::MessageBoxHandler oldBox;
    std::vector<int> retryAnswers;  // answers to the magnetic Retry/Cancel box
    std::mutex boxLock;
    QStringList boxes;  // under boxLock: the worker shows its boxes
    std::atomic<int> errorBoxes{0};
};

using Results = std::vector<std::pair<int, int>>;
const Results kThreeDelivered = {{1, 3}, {1, 1}, {2, 3}, {2, 1}, {3, 3}, {3, 1}};

// One row per worker of the thread table that prints on these printers.
TEST_F(RunTest, EachWorkerPrintsThreeCardsAndReportsThem) {
    struct Case {
        const char16_t* device;
        const char* file;
        bool spool;
        const char16_t* thread;
        bool strictOrder;  // the poller's reports interleave with the worker's
    };
    for (const Case& c : {Case{u"BRELO-J USB 3", "BRELO-J USB 3", false, u"BRELON_PrintThread_QueueType", true},
                          Case{u"BRELO-N USB 4", "BRELO-N USB 4", false, u"BRELON_PrintThread_QueueType", true},
                          Case{u"BRELO-N USB 4", "BRELO-N USB 4", true, u"BRELON_SPOOL_PrintThread_QueueType", true},
                          Case{u"BRELO-T USB 5", "BRELO-T USB 5", false, u"BRELOT_PrintThread_QueueType", true},
                          Case{u"BRELO-T USB 5", "BRELO-T USB 5", true, u"BRELOT_SPOOL_PrintThread_QueueType", true},
                          Case{u"BRELO-K USB 1", "BRELO-K USB 1", false, u"BRELO_PrintThread_QueueType", true},
                          Case{u"BRELO-K USB 1", "BRELO-K USB 1", true, u"BRELO_SPOOL_PrintThread_QueueType", true},
                          Case{u"BRELO-P USB 2", "BRELO-P USB 2", false, u"BRELOP_PrintThread_QueueType", true},
                          Case{u"BRELO-P USB 2", "BRELO-P USB 2", true, u"BRELOP_SPOOL_PrintThread_QueueType",
                               false},
                          Case{u"BRELO-PX Laser 6", "BRELO-PX Laser 6", true, u"BRELOP_PrintThread_QueueType",
                               true}}) {
        SCOPED_TRACE(QString::fromStdU16String(c.thread).toStdString());
        QDir(QString::fromStdString(root.path() + "/cards")).removeRecursively();
        Write();
        manager.results.clear();
        PrintProcess e;
        Prepare(e, c.device, c.spool);
        e.StartPrinting();
        ASSERT_TRUE(WaitEnd(e));
        EXPECT_EQ(e.GetRunState(), 3);
        EXPECT_EQ(States(e), (std::vector<int>{JOB_SUCCESS, JOB_SUCCESS, JOB_SUCCESS}));
        if (c.strictOrder) {
            EXPECT_EQ(manager.results, kThreeDelivered);
        } else {
            Results sorted = manager.results;
            std::stable_sort(sorted.begin(), sorted.end(), [](auto a, auto b) { return a.first < b.first; });
            EXPECT_EQ(sorted, kThreeDelivered);
        }
        const QStringList log = LogLines();
        ASSERT_EQ(log.size(), 3);
        for (int row = 1; row <= 3; ++row) {
            EXPECT_TRUE(log[row - 1].contains(QStringLiteral("NAME=Card %1").arg(row))) << log[row - 1].toStdString();
            EXPECT_TRUE(log[row - 1].endsWith(QStringLiteral("outcome=delivered")));
            EXPECT_TRUE(HasSide(c.file, row));
        }
        EXPECT_FALSE(issuingtest::TraceLines()
                         .filter(QStringLiteral("[PrintProcess::%1]").arg(QString::fromStdU16String(c.thread)))
                         .isEmpty());
        EXPECT_EQ(errorBoxes, 0);
        EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u',').toStdString();
    }
}

// Every card a run prints uses a panel of a counted ribbon, whether the
// printer takes the card in itself or it came through the encoder.
TEST_F(RunTest, EachCardPrintedUsesAPanelOfTheRibbon) {
    for (const char16_t* device : {u"BRELO-K USB 1", u"BRELO-P USB 2"}) {
        SCOPED_TRACE(QString::fromStdU16String(device).toStdString());
        Write(QStringLiteral("RibbonCapacity=20"), QStringLiteral("RibbonCapacity=20"));
        PrintProcess e;
        Prepare(e, device, false);
        e.StartPrinting();
        ASSERT_TRUE(WaitEnd(e));
        EXPECT_EQ(States(e), (std::vector<int>{JOB_SUCCESS, JOB_SUCCESS, JOB_SUCCESS}));
        const std::string name = brelo::U16ToUtf8(device);
        const int left = VirtualPrinter::Instance().Locked([&](brelo::vprinter::Model& m) {
            for (const auto& d : m.devices)
                if (d->cfg.deviceName == name) return int(d->ribbonLeft);
            return -1;
        });
        EXPECT_EQ(left, 17);
    }
}

// Each program run numbers its jobs from 1 again: a later run's pictures
// take new names and the earlier run's stay as they were.
TEST_F(RunTest, ALaterRunKeepsTheEarlierRunsPictures) {
    QDir(QString::fromStdString(root.path() + "/cards")).removeRecursively();
    const QString first = QString::fromStdString(root.path() + "/cards/BRELO-K_USB_1-job1-side0.png");
    const QString second = QString::fromStdString(root.path() + "/cards/BRELO-K_USB_1-job1.2-side0.png");
    QByteArray before;
    for (int run = 0; run < 2; ++run) {
        Write();  // the printer as a new program run finds it: job numbers from 1
        if (run == 1) {
            QImage blue(40, 60, QImage::Format_RGB32);
            blue.fill(qRgb(0, 0, 255));
            ASSERT_TRUE(blue.save(photo));
        }
        PrintProcess e;
        Prepare(e, u"BRELO-K USB 1", false, 1);
        e.StartPrinting();
        ASSERT_TRUE(WaitEnd(e));
        VirtualPrinter::Instance().Configure(root.path() + "/printers.ini");  // every picture written
        QFile f(first);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << run;
        if (run == 0) before = f.readAll();
        else EXPECT_EQ(f.readAll(), before);
    }
    EXPECT_TRUE(QFileInfo::exists(second));
    EXPECT_NE(QImage(second), QImage(first));
}

// A fault at the second card: that card's record is reported failed and has
// no files, the others are delivered and reported; a device that goes away
// ends the run with the rest left READY. Spooled, the printer holds the next
// card too: what it never delivered is reported failed, never printed.
TEST_F(RunTest, FaultAtTheSecondCard) {
    struct Case {
        const char* fault;
        bool commP;
        bool spool;
        int jobs;
        const char* secondOutcome;  // the second card's log line
    };
    for (const Case& c : {Case{"PrintFaults=CardJam:2", false, false, 3, "outcome=ejected fault=card jam"},
                          Case{"PrintFaults=RibbonOut:2", false, false, 3, "outcome=ejected fault=ribbon out"},
                          Case{"PrintFaults=CardJam:2", true, false, 3, "outcome=ejected fault=card jam"},
                          Case{"PrintFaults=DeviceVanishes:2", false, false, 3, "outcome=lost fault=device gone"},
                          Case{"PrintFaults=CardJam:2", false, true, 3, "fault=card jam"},
                          Case{"PrintFaults=RibbonOut:2", false, true, 4, "fault=ribbon out"},
                          Case{"PrintFaults=DeviceVanishes:2", false, true, 3, "outcome=lost fault=device gone"},
                          Case{"PrintFaults=CardJam:2", true, true, 3, "fault=card jam"},
                          Case{"PrintFaults=RibbonOut:2", true, true, 4, "fault=ribbon out"},
                          Case{"PrintFaults=DeviceVanishes:2", true, true, 3, "outcome=lost fault=device gone"}}) {
        SCOPED_TRACE(std::string(c.fault) + (c.commP ? " BRELO-P" : " BRELO-K") + (c.spool ? " spooled" : ""));
        QDir(QString::fromStdString(root.path() + "/cards")).removeRecursively();
        const QString fault = QString::fromLatin1(c.fault);
        Write(c.commP ? QString() : fault, c.commP ? fault : QString());
        manager.results.clear();
        errorBoxes = 0;
        PrintProcess e;
        Prepare(e, c.commP ? u"BRELO-P USB 2" : u"BRELO-K USB 1", c.spool, c.jobs);
        e.StartPrinting();
        ASSERT_TRUE(WaitEnd(e));
        const QStringList log = LogLines();
        // A BRELO-P reset takes a jammed spooled card out without a line.
        const QStringList second = log.filter(QStringLiteral("NAME=Card 2|"));
        if (!c.spool || !c.commP) {
            EXPECT_EQ(second.size(), 1);
        }
        for (const QString& line : second) EXPECT_TRUE(line.endsWith(QString::fromLatin1(c.secondOutcome))) << line.toStdString();
        // Every row is reported printed exactly when its card was delivered,
        // failed when it was sent and not delivered, and at most once.
        std::map<int, int> final;
        std::map<int, int> ends;
        for (const auto& [row, result] : manager.results)
            if (result != 3) {
                final[row] = result;
                ++ends[row];
            }
        const std::vector<int> states = States(e);
        for (int row = 1; row <= c.jobs; ++row) {
            SCOPED_TRACE(row);
            const bool delivered =
                log.filter(QStringLiteral("NAME=Card %1|").arg(row)).filter(QStringLiteral("outcome=delivered")).size() == 1;
            // Plain runs go on after the fault; a spooled run may end at it,
            // so only its first two cards are known.
            if (!c.spool || row <= 2) {
                EXPECT_EQ(delivered, row == 1 || (row == 3 && !c.spool && !QString::fromLatin1(c.fault).contains(u"Vanish")));
            }
            const int state = states[std::size_t(row - 1)];
            EXPECT_LE(ends[row], 1);
            if (delivered) {
                EXPECT_EQ(final[row], 1);
                EXPECT_EQ(state, JOB_SUCCESS);
            } else {
                EXPECT_NE(final.count(row) ? final[row] : 0, 1);
                EXPECT_NE(state, JOB_SUCCESS);
                EXPECT_TRUE(state == JOB_ERROR || state == JOB_READY) << state;
                // A job that was handed to the printer has its end reported.
                if (state == JOB_ERROR) {
                    EXPECT_EQ(final[row], 0);
                }
            }
        }
        const char* dev = c.commP ? "BRELO-P USB 2" : "BRELO-K USB 1";
        EXPECT_TRUE(HasSide(dev, 1));
        EXPECT_FALSE(HasSide(dev, 2));
        EXPECT_GE(errorBoxes, 1);
    }
}

TEST_F(RunTest, PauseResumeStopAndAStartAfterTheStop) {
    Write();
    PrintProcess e;
    Prepare(e, u"BRELO-K USB 1", false);
    e.StartPrinting();
    e.PauseThread();
    EXPECT_EQ(e.GetRunState(), 2);
    // Paused at its loop head, the worker takes no further card.
    brelo::PumpMessagesUntil([] { return false; }, 100);
    const auto paused = States(e);
    EXPECT_LE(std::count(paused.begin(), paused.end(), static_cast<int>(JOB_SUCCESS)), 1);
    EXPECT_TRUE(e.HasThread());
    e.PauseThread();  // resume
    EXPECT_EQ(e.GetRunState(), 0);
    ASSERT_TRUE(WaitEnd(e));
    EXPECT_EQ(States(e), (std::vector<int>{JOB_SUCCESS, JOB_SUCCESS, JOB_SUCCESS}));

    // A stop ends the run at once and leaves the jobs not begun READY; a
    // later Print goes on with them (the stop is cleared).
    PrintProcess s;
    Prepare(s, u"BRELO-K USB 1", false);
    s.PauseThread();  // pause before the start: ignored, a start clears it
    s.StartPrinting();
    s.StopThread();
    EXPECT_FALSE(s.HasThread());
    EXPECT_EQ(s.GetRunState(), 3);
    const auto afterStop = States(s);
    EXPECT_EQ(std::count(afterStop.begin(), afterStop.end(), static_cast<int>(JOB_PRINTING)), 0);
    s.StartPrinting();
    ASSERT_TRUE(WaitEnd(s));
    EXPECT_EQ(States(s), (std::vector<int>{JOB_SUCCESS, JOB_SUCCESS, JOB_SUCCESS}));
}

TEST_F(RunTest, ANewSpoolFlagRestartsTheWorker) {
    Write("PrintTime=200000");  // 200 ms a card at the shortened clock
    PrintProcess e;
    Prepare(e, u"BRELO-K USB 1", false, 4);
    e.StartPrinting();
    e.StartPrinting();  // the same flag: the running worker goes on
    e.m_bSpool = true;
    e.StartPrinting();
    ASSERT_TRUE(WaitEnd(e));
    const QStringList trace = issuingtest::TraceLines();
    // One restart: the second Print with the same flag changed nothing.
    EXPECT_EQ(trace.filter(QStringLiteral("[PrintProcess::StartPrinting] restart")).size(), 1);
    EXPECT_EQ(trace.filter(QStringLiteral("[PrintProcess::BRELO_PrintThread_QueueType] NOT USED SPOOL")).size(), 1);
    EXPECT_EQ(trace.filter(QStringLiteral("[PrintProcess::BRELO_SPOOL_PrintThread_QueueType] USED SPOOL")).size(), 1);
    EXPECT_EQ(States(e), (std::vector<int>{JOB_SUCCESS, JOB_SUCCESS, JOB_SUCCESS, JOB_SUCCESS}));
}

TEST_F(RunTest, NoReadyJobEndsTheRunAfterReadying) {
    Write();
    PrintProcess e;
    Prepare(e, u"BRELO-K USB 1", false, 0);
    e.StartPrinting();
    ASSERT_TRUE(WaitEnd(e));
    EXPECT_EQ(e.GetRunState(), 3);
    EXPECT_TRUE(manager.results.empty());
}

// PHOTO_CONFIG 10;-5;90;5000: the two 16-bit values move by 10 and -5, the
// picture turns by 90 degrees (written and read back first) and its size
// halves; an empty value writes the record back unchanged.
TEST_F(RunTest, ConfigFieldAdjustsThePictureOfItsBaseName) {
    Write();
    PrintProcess e;
    Prepare(e, u"BRELO-K USB 1", false, 0);
    UnitInfo2 before{};
    before.request = 2;
    ASSERT_EQ(e.m_comm2.GetFieldLinkedUnitInfo2(u"PHOTO", &before, 0), 0);
    CPrintJob job;
    job.AddFieldValue({QStringLiteral("PHOTO"), photo});
    job.AddFieldValue({QStringLiteral("PHOTO_CONFIG"), QStringLiteral("10;-5;90;5000")});
    e.ApplyJobFields(job);
    UnitInfo2 after{};
    after.request = 2;
    ASSERT_EQ(e.m_comm2.GetFieldLinkedUnitInfo2(u"PHOTO", &after, 0), 0);
    EXPECT_EQ(after.brightness, before.brightness + 10);
    EXPECT_EQ(after.contrast, before.contrast - 5);
    EXPECT_EQ(after.rotation, (before.rotation + 90));
    // The 300 x 400 frame turned: the fitting zoom is 3/4, then halved.
    EXPECT_EQ(after.zoomX, 10000 * 300 / 400 / 2);
    EXPECT_EQ(after.zoomY, after.zoomX);

    CPrintJob empty;
    empty.AddFieldValue({QStringLiteral("PHOTO_CONFIG"), QString()});
    VirtualPrinter::Instance().ClearCallLog();
    e.ApplyJobFields(empty);
    const auto names = VirtualPrinter::Instance().CallNames();
    EXPECT_EQ(std::count(names.begin(), names.end(), "BreloComm_SetUnitInfo2"), 1);
}

// Tracks 1 and 2 of the design: fixed characters around a cell group bound
// to NAME; track 3 is in use without a field.
void SetUpTracks() {
    MagTrackSet& set = GetMagTrackSet();
    set.Create();
    const CGFld* name = FindFieldByIndex(0);
    ASSERT_NE(name, nullptr);
    MagTrack* t1 = set.GetTrack(1);
    t1->SetEnabled(1);
    t1->SetChars(u"%B          ^");
    ASSERT_EQ(t1->MergeCells(2, 11), 1);
    t1->FindCell(2)->m_fieldIndex = 0;
    t1->m_linkedFields = {*name};
    MagTrack* t2 = set.GetTrack(2);
    t2->SetEnabled(1);
    t2->SetChars(u";        =");
    ASSERT_EQ(t2->MergeCells(1, 8), 1);
    t2->FindCell(1)->m_fieldIndex = 0;
    t2->m_linkedFields = {*name};
    MagTrack* t3 = set.GetTrack(3);
    t3->SetEnabled(1);
    t3->SetChars(u"99 1");
}

CPrintJob NameJob(const QString& name, int row = 1) {
    CPrintJob job;
    job.SetRowId(row);
    job.AddFieldValue({QStringLiteral("NAME"), name});
    return job;
}

TEST_F(RunTest, TrackTextsFromTheLayoutAndTheRecord) {
    SetUpTracks();
    PrintProcess e;
    struct Case {
        const char* name;
        int track;
        const char16_t* text;
    };
    for (const Case& c : {Case{"Ann Lee", 1, u"%BANN LEE   ^"}, Case{"Christopher Long", 1, u"%BCHRISTOPHE^"},
                          Case{"12 34", 2, u";12034000="}, Case{"123456789012", 2, u";12345678="},
                          Case{"", 2, u";00000000="}, Case{"Ann Lee", 3, u"9901"}, Case{"Ann Lee", 0, u""}}) {
        const std::u16string got = e.GetTrackValue(NameJob(QString::fromLatin1(c.name)), c.track);
        EXPECT_EQ(got, c.text) << c.name << " track " << c.track << ": " << QString::fromStdU16String(got).toStdString();
    }
    // A job field that no track field names adds nothing.
    CPrintJob other;
    other.AddFieldValue({QStringLiteral("PHOTO"), QStringLiteral("x")});
    EXPECT_EQ(e.GetTrackValue(other, 1), u"%B          ^");
}

// The stripe written and verified on both libraries; the card carries the
// texts, the trace log only their lengths.
TEST_F(RunTest, MagneticEncodingWritesAndVerifiesTheStripe) {
    for (const bool commP : {false, true}) {
        SCOPED_TRACE(commP ? "BRELO-P" : "BRELO-K");
        Write();
        SetUpTracks();
        g_BreloDB.m_mag_encoding = 1;
        manager.results.clear();
        PrintProcess e;
        Prepare(e, commP ? u"BRELO-P USB 2" : u"BRELO-K USB 1", false, 0);
        e.AddJob(NameJob(QStringLiteral("Ann Lee")));
        const std::size_t before = VirtualPrinter::Instance().FinishedCards().size();
        e.StartPrinting();
        ASSERT_TRUE(WaitEnd(e));
        EXPECT_EQ(manager.results, (Results{{1, 3}, {1, 1}}));
        const auto cards = VirtualPrinter::Instance().FinishedCards();
        ASSERT_EQ(cards.size(), before + 1);
        const auto& tracks = cards.back().card.tracks;
        // The card's tracks: ISO 1, 2, 3, then JIS.
        EXPECT_EQ(tracks[0], "%BANN LEE   ^");
        EXPECT_EQ(tracks[1], ";Ann0Lee0=");
        EXPECT_EQ(tracks[2], "9901");
        EXPECT_EQ(tracks[3], "");
        EXPECT_TRUE(LogLines().last().contains(QStringLiteral("tracks=%BANN LEE   ^|;Ann0Lee0=|9901| ")));
        const QString trace = issuingtest::TraceLines().join(u'\n');
        EXPECT_FALSE(trace.contains(QStringLiteral("ANN LEE")));
        EXPECT_TRUE(trace.contains(QStringLiteral("ENCODING RESULT")));
    }
}

// A failed read-back asks Retry/Cancel: Retry reads the stripe again without
// rewriting it; Cancel fails the card with the magnetic error.
TEST_F(RunTest, ReadBackFailureRetryAndCancel) {
    struct Case {
        std::vector<int> answers;
        Results results;
        int writes, reads;
    };
    for (const Case& c : {Case{{int(brelo::IDRETRY)}, {{1, 3}, {1, 1}}, 1, 2}, Case{{int(brelo::IDCANCEL)}, {{1, 0}}, 1, 1}}) {
        SCOPED_TRACE(c.answers[0]);
        Write();
        SetUpTracks();
        g_BreloDB.m_mag_encoding = 1;
        manager.results.clear();
        retryAnswers = c.answers;
        PrintProcess e;
        Prepare(e, u"BRELO-K USB 1", false, 0);
        e.AddJob(NameJob(QStringLiteral("Ann Lee")));
        VirtualPrinter::Instance().InjectResult("BreloComm_MagGetAllBufferEx", BL_F_MAGRW, 1);
        VirtualPrinter::Instance().ClearCallLog();
        e.StartPrinting();
        ASSERT_TRUE(WaitEnd(e));
        EXPECT_EQ(manager.results, c.results);
        const auto names = VirtualPrinter::Instance().CallNames();
        EXPECT_EQ(std::count(names.begin(), names.end(), "BreloComm_MagWriteAction2"), c.writes);
        EXPECT_EQ(std::count(names.begin(), names.end(), "BreloComm_MagGetAllBufferEx"), c.reads);
        EXPECT_TRUE(boxes.contains(QStringLiteral("M0117")));
        if (c.results.size() == 1) {
            EXPECT_TRUE(boxes.contains(QStringLiteral("M0083")));
        }
        boxes.clear();
    }
}

// The mode bytes: 4 in the write mode for an "ISO Ballys" track, 0x40 in
// the read mode on a BRELO-PX document type; bit mode writes the bits as
// hex digits with 0x80 added to the core value, and verifies them.
TEST_F(RunTest, MagneticModesAndBitMode) {
    struct Case {
        bool commP;
        int standard, deviceType;
        bool bitMode;
        const char* writeEntry;
        const char* writeArgs;  // the call log's arguments
        const char* readEntry;
        const char* readArgs;
        const char* track2;  // on the card
    };
    const Case cases[] = {
        {true, 0, 6, false, "BreloP_WriteEncoder", "0x40, 0x03, 0x00", "BreloP_ReadEncoder", "0x40, 0x03, 0x00",
         ";Ann0Lee0="},
        {true, 1, 7, false, "BreloP_WriteEncoder", "0x40, 0x03, 0x04", "BreloP_ReadEncoder", "0x40, 0x03, 0x40",
         ";Ann0Lee0="},
        {false, 0, 5, true, "BreloComm_MagWriteAction2", "2, 128", "BreloComm_MagReadAction2", "2, 128", "A5C0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.writeArgs);
        Write();
        SetUpTracks();
        MagTrackSet& set = GetMagTrackSet();
        if (c.bitMode) {
            // Track 2 alone, ten fixed bits.
            set.GetTrack(1)->SetEnabled(0);
            set.GetTrack(3)->SetEnabled(0);
            MagTrack* t2 = set.GetTrack(2);
            t2->SplitCell(1, 1);
            t2->SetChars(u"1010010111");
            t2->m_density = 75;  // bits per inch: 253 bits fit
            set.m_mode = 1;
        } else {
            set.GetTrack(3)->SetEnabled(0);
        }
        set.GetTrack(1)->m_standard = c.standard;
        g_DeviceType = c.deviceType;
        g_BreloDB.m_mag_encoding = 1;
        PrintProcess e;
        Prepare(e, c.commP ? u"BRELO-P USB 2" : u"BRELO-K USB 1", false, 0);
        e.AddJob(NameJob(QStringLiteral("Ann Lee")));
        VirtualPrinter::Instance().ClearCallLog();
        e.StartPrinting();
        ASSERT_TRUE(WaitEnd(e));
        g_DeviceType = 0;
        bool wrote = false, read = false;
        for (const auto& call : VirtualPrinter::Instance().CallLog()) {
            if (call.entry == c.writeEntry) wrote = call.args.rfind(c.writeArgs, 0) == 0;
            if (call.entry == c.readEntry) read = call.args.rfind(c.readArgs, 0) == 0;
        }
        EXPECT_TRUE(wrote);
        EXPECT_TRUE(read);
        EXPECT_EQ(States(e), std::vector<int>{JOB_SUCCESS});
        EXPECT_EQ(VirtualPrinter::Instance().FinishedCards().back().card.tracks[1], c.track2);
    }
}

TEST(PrintJob, RecordStatesTextsAndCopies) {
    CPrintJob job;
    EXPECT_EQ(job.GetRowId(), -1);
    EXPECT_EQ(job.GetOwnerText(), "Server");
    EXPECT_EQ(job.GetState(), JOB_READY);
    EXPECT_EQ(job.GetJobId(), -1);
    EXPECT_EQ(job.GetFieldValueCount(), 0);
    std::vector<CPrintJob::StateChange> seen;
    CPrintJob::SetStateListener([&](const CPrintJob::StateChange& c) { seen.push_back(c); });
    job.SetRowId(12);
    job.SetState(JOB_PAUSE);
    job.SetState(7);  // ignored, the listeners still hear the unchanged state
    CPrintJob::SetStateListener(nullptr);
    EXPECT_EQ(job.GetState(), JOB_PAUSE);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].state, JOB_PAUSE);
    EXPECT_EQ(seen[1].rowId, 12);
    struct Text {
        int state;
        const char* text;
        std::int64_t color;
    };
    for (const Text& t : {Text{0, "READY", -1}, Text{1, "PRINTING", 0x00FF00}, Text{2, "SUCCESS", -1},
                          Text{3, "SPOOL", 0xF0F0F0}, Text{4, "PAUSE", 0x0000FF}, Text{5, "CANCEL", 0x0066FF},
                          Text{6, "ERROR", 0x0000FF}}) {
        EXPECT_EQ(CPrintJob::StateToText(t.state), t.text);
        EXPECT_EQ(CPrintJob::StateFromText(QString::fromLatin1(t.text)), t.state);
        EXPECT_EQ(CPrintJob::RowColorOf(t.state), t.color);
    }
    EXPECT_EQ(CPrintJob::StateToText(9), "NONE");
    EXPECT_EQ(CPrintJob::StateFromText(QStringLiteral("NONE")), -1);
    // A copy made while another thread holds nothing of it has its own lock.
    job.AddFieldValue({QStringLiteral("NAME"), QStringLiteral("Ann")});
    const CPrintJob copy(job);
    EXPECT_EQ(copy.GetFieldValueAt(0).GetValue(), "Ann");
    EXPECT_EQ(copy.GetRowIdText(), "12");
}

TEST(MagneticText, BitAndHexConversionsAndCoercivity) {
    using namespace magtext;
    struct Bits {
        const char16_t* bits;
        std::vector<std::uint8_t> bytes;
    };
    for (const Bits& b : {Bits{u"", {0}}, Bits{u"1", {0x80}}, Bits{u"10100101", {0xA5}},
                          Bits{u"111100001", {0xF0, 0x80}}, Bits{u"1x1", {0xA0}}})
        EXPECT_EQ(BitsToBytes(b.bits), b.bytes) << QString::fromStdU16String(b.bits).toStdString();
    const std::uint8_t bytes[] = {0x00, 0x5A, 0xFF};
    EXPECT_EQ(BytesToHex(bytes, 3), u"005AFF");
    EXPECT_EQ(BytesToBits(bytes + 1, 1), u"01011010");
    std::vector<std::uint8_t> out;
    EXPECT_EQ(HexToBytes(u"005AFF", 10, out), 3);
    EXPECT_EQ(out, (std::vector<std::uint8_t>{0x00, 0x5A, 0xFF}));
    EXPECT_EQ(HexToBytes(u"0A 1B 2", 10, out), 2);  // one blank after a pair; a last single digit not counted
    EXPECT_EQ(out, (std::vector<std::uint8_t>{0x0A, 0x1B, 0x20}));
    EXPECT_EQ(HexToBytes(u"G1", 10, out), 1);  // other characters count as 0
    EXPECT_EQ(out, (std::vector<std::uint8_t>{0x01}));
    EXPECT_EQ(HexToBytes(u"0102", 1, out), 1);
    struct Core {
        bool commP;
        int choice, deviceType;
        bool bitMode;
        std::vector<std::int32_t> values;
    };
    for (const Core& c : {Core{true, 0, 6, false, {200}}, Core{true, 2, 6, false, {800}},
                          Core{true, 3, 7, false, {200, 600, 800}}, Core{false, 1, 5, false, {16}},
                          Core{false, 2, 5, false, {32}}, Core{false, 2, 4, false, {0, 16}},
                          Core{false, 3, 8, false, {0, 16, 32}}, Core{false, 0, 5, true, {0x80}},
                          Core{false, 3, 2, true, {0x80, 0x90}}}) {
        EXPECT_EQ(CoercivityValues(c.commP, c.choice, c.deviceType, c.bitMode), c.values)
            << c.commP << " " << c.choice << " " << c.deviceType;
    }
}

}  // namespace

namespace {

// The hosted road of the confirmation dialog: an engine of no print run
// dialog prints the design once on a BRELO-PX, its job event reaches the
// engine, and the end of the run closes the hosting dialog.
TEST_F(RunTest, HostedPrintOnABreloPX) {
    brelo::WriteFileAtomic(root.path() + "/printers.ini",
                           "[Printers]\nCount=1\nOutput=cards\n[Printer1]\nLibrary=P\nName=PX\n"
                           "DeviceName=BRELO-PX Laser 6\nProductId=0x1200\nModules=0x10,0x40,0x62,0x70\n"
                           "PrintTime=2000\n");
    ASSERT_TRUE(VirtualPrinter::Instance().Configure(root.path() + "/printers.ini"));
    for (const bool fails : {false, true}) {
        SCOPED_TRACE(fails);
        if (fails) VirtualPrinter::Instance().ScheduleFault("BRELO-PX Laser 6", brelo::vprinter::Fault::CardJam, 0, 1);
        QDialog host;
        host.show();
        g_HostedPrinted() = false;
        errorBoxes = 0;
        PrintProcess e;
        ASSERT_NE(e.Create(), nullptr);
        e.m_bManaged = false;
        e.m_pHostDlg = &host;
        ASSERT_TRUE(e.SelectModel(u"BRELO-PX Laser 6", 0));
        EXPECT_EQ(e.m_nModel, 7);
        ASSERT_TRUE(e.SetDocument(QString::fromStdString(design)));
        ASSERT_TRUE(e.StartThread());
        ASSERT_TRUE(WaitEnd(e));
        EXPECT_EQ(e.GetRunState(), 3);
        EXPECT_FALSE(host.isVisible());
        EXPECT_EQ(g_HostedPrinted().load(), !fails);
        // A failed print is shown with the printer's error box.
        EXPECT_EQ(errorBoxes > 0, fails);
        EXPECT_TRUE(manager.results.empty());  // a hosted engine reports to no manager
    }
}

}  // namespace

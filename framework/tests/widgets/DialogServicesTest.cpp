/*
 * Checks how message boxes, file dialogs and the print set-up dialog turn a request into an
 * answer. Two kinds of provider are tried: the Qt services, which show real dialogs on the GUI
 * thread, and a script that answers from a queue and records the requests. Because a real dialog
 * blocks its caller, each such test first starts a timer that finds the visible dialog, notes what
 * it shows and then ends it. Tests with a worker thread pump messages on the GUI thread, or block
 * it in a send on purpose, while the worker waits for its answer. The handlers are shared by the
 * whole program, so a provider lives in the scope of one test.
 */
#include "framework/DialogServices.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <thread>

#include "framework/Messages.h"
#include "testing/ScriptedDialogs.h"
#include "testing/TempDir.h"

using namespace brelo;

namespace {

// Installs the Qt services for one test.
struct QtServices {
    // A failed install is reported here as a test failure, but the test body still runs, since a
    // constructor cannot end it.
    QtServices() { EXPECT_TRUE(InstallQtDialogServices()); }
    ~QtServices() { RemoveQtDialogServices(); }
};

// The services create their dialogs themselves and hand out no pointer, so the tests look for them
// among the application's top-level widgets.
template <typename T>
T* VisibleTopLevel() {
    // Hidden widgets are in this list too, so the visibility check keeps a dialog that has already
    // ended from being taken for the new one.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* t = qobject_cast<T*>(w); t && t->isVisible()) return t;
    // Null means "not up yet"; the polling timers then simply try again at their next tick.
    return nullptr;
}

// What the GUI-thread robot saw of the box it answered.
struct SeenBox {
    // Filled in before the box is acted on, and read by the test once the MessageBox call has
    // returned. If no box was found, these starting values stay and the later checks fail.
    bool onGuiThread = false;
    QString text, title;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    int buttons = 0;
    // Stays empty when the box has no default button.
    QString defaultText;
};

// Polls on the GUI thread for a visible box and acts on it.
void AnswerBoxWhenShown(SeenBox* seen, std::function<void(QMessageBox*)> act) {
    // Must be called before the box is asked for: MessageBox does not return until the box ends,
    // so the timer has to be running already and fire from inside that wait. The object behind
    // seen must outlive the box.
    auto* t = new QTimer;
    t->setInterval(5);
    QObject::connect(t, &QTimer::timeout, [t, seen, act] {
        QMessageBox* box = VisibleTopLevel<QMessageBox>();
        if (!box) return;
        // Stopped before acting, so one timer answers one box and a later box in the same test
        // needs a new call. The timer has no parent and therefore deletes itself.
        t->stop();
        t->deleteLater();
        // Everything is copied before act runs, because act ends the box and the box may be gone
        // afterwards.
        seen->onGuiThread = QThread::currentThread() == qApp->thread();
        seen->text = box->text();
        seen->title = box->windowTitle();
        seen->icon = box->icon();
        seen->buttons = static_cast<int>(box->buttons().size());
        seen->defaultText = box->defaultButton() ? box->defaultButton()->text() : QString();
        act(box);
    });
    t->start();
}

// The button must belong to the box's set: QMessageBox::button returns null for one that was not
// added.
void Click(QMessageBox* box, QMessageBox::StandardButton b) { box->button(b)->click(); }

}  // namespace

TEST(MessageBoxService, LayoutOfEveryButtonSet) {
    // unanswered: what a box that ends without a button answers, the
    // answer that changes nothing, whatever the default.
    struct Case {
        std::uint32_t flags;
        std::vector<int> answers;
        // An esc of 0 means that Escape gives no answer, as for Yes/No and Abort/Retry/Ignore,
        // which have no Cancel button.
        int def, esc, unanswered;
    } cases[] = {
        {MB_OK, {IDOK}, IDOK, IDOK, IDOK},
        {MB_OKCANCEL | MB_DEFBUTTON2, {IDOK, IDCANCEL}, IDCANCEL, IDCANCEL, IDCANCEL},
        {MB_OKCANCEL, {IDOK, IDCANCEL}, IDOK, IDCANCEL, IDCANCEL},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON3, {IDABORT, IDRETRY, IDIGNORE}, IDIGNORE, 0, IDABORT},
        {MB_YESNOCANCEL | MB_ICONQUESTION, {IDYES, IDNO, IDCANCEL}, IDYES, IDCANCEL, IDCANCEL},
        {MB_YESNO | MB_DEFBUTTON3, {IDYES, IDNO}, IDNO, 0, IDNO},  // past the last button: the last
        {MB_YESNO, {IDYES, IDNO}, IDYES, 0, IDNO},
        {MB_RETRYCANCEL, {IDRETRY, IDCANCEL}, IDRETRY, IDCANCEL, IDCANCEL},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.flags);
        // A pure computation from the flags: no box is shown and no service is installed here.
        MessageBoxLayout l = MessageBoxLayoutOf(c.flags);
        EXPECT_EQ(l.answers, c.answers);
        EXPECT_EQ(l.defaultAnswer, c.def);
        EXPECT_EQ(l.escapeAnswer, c.esc);
        EXPECT_EQ(l.unansweredAnswer, c.unanswered);
    }
}

// A box that something other than its buttons ends (hidden by the
// program, closed from outside) answers the cautious way, never its default.
TEST(MessageBoxService, BoxEndedWithoutAButtonAnswersCautiously) {
    QtServices services;
    struct Case {
        std::uint32_t flags;
        int want;
    } cases[] = {
        {MB_YESNO | MB_ICONQUESTION, IDNO},
        {MB_OKCANCEL | MB_ICONINFORMATION, IDCANCEL},
        {MB_YESNOCANCEL, IDCANCEL},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON3, IDABORT},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.flags);
        SeenBox seen;
        // Hiding ends the box's event loop with no button clicked. For MB_YESNO the default is
        // Yes, so getting IDNO shows that the default was not used.
        AnswerBoxWhenShown(&seen, [](QMessageBox* b) { b->hide(); });
        EXPECT_EQ(MessageBox(u"Delete the selected field and its data?", u"INFO", c.flags), c.want);
        // Ties the real box to the computed layout: two buttons for Yes/No, three for
        // Abort/Retry/Ignore.
        EXPECT_EQ(seen.buttons, static_cast<int>(MessageBoxLayoutOf(c.flags).answers.size()));
    }
}

TEST(MessageBoxService, BoxFromAWorkerIsShownOnTheGuiThread) {
    QtServices services;
    SeenBox seen;
    AnswerBoxWhenShown(&seen, [](QMessageBox* b) { Click(b, QMessageBox::No); });
    // Zero stands for "no answer yet", which works because the button ids are not zero.
    std::atomic<int> answer{0};
    std::thread worker([&] { answer = MessageBox(u"Delete the record?", u"Brelo", MB_YESNO | MB_ICONQUESTION); });
    // The GUI thread has to keep pumping here. Joining the worker straight away would leave nobody
    // to show the box or run the timer that answers it.
    ASSERT_TRUE(PumpMessagesUntil([&] { return answer.load() != 0; }, 20000));
    worker.join();
    EXPECT_EQ(answer.load(), IDNO);
    EXPECT_TRUE(seen.onGuiThread);
    EXPECT_EQ(seen.text, QStringLiteral("Delete the record?"));
    EXPECT_EQ(seen.title, QStringLiteral("Brelo"));
    EXPECT_EQ(seen.icon, QMessageBox::Question);
    EXPECT_EQ(seen.buttons, 2);
}

TEST(MessageBoxService, BoxOnTheGuiThreadItselfAndEscapeRules) {
    QtServices services;
    struct Case {
        std::uint32_t flags;
        // Escape is sent first; the click follows if the box is still up. With MB_OKCANCEL Escape
        // gives IDCANCEL, with MB_YESNO the box stays and the click on Yes gives IDYES.
        bool escapeFirst;
        QMessageBox::StandardButton click;  // NoButton: Escape alone
        int want;
        QMessageBox::Icon icon;
    } cases[] = {
        {MB_OK | MB_ICONERROR, false, QMessageBox::Ok, IDOK, QMessageBox::Critical},
        {MB_OKCANCEL | MB_ICONWARNING, true, QMessageBox::NoButton, IDCANCEL, QMessageBox::Warning},
        {MB_OK | MB_ICONINFORMATION, true, QMessageBox::NoButton, IDOK, QMessageBox::Information},
        // Yes/No has no way out: Escape does nothing, the click decides.
        {MB_YESNO, true, QMessageBox::Yes, IDYES, QMessageBox::NoIcon},
        {MB_ABORTRETRYIGNORE, true, QMessageBox::Retry, IDRETRY, QMessageBox::NoIcon},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.flags);
        SeenBox seen;
        AnswerBoxWhenShown(&seen, [c](QMessageBox* b) {
            if (c.escapeFirst) QTest::keyClick(b, Qt::Key_Escape);
            if (c.click != QMessageBox::NoButton) {
                // If Escape wrongly ended a Yes/No box, the click is skipped and the answer
                // differs from want, so the check below catches it.
                if (b->isVisible()) Click(b, c.click);
            }
        });
        EXPECT_EQ(MessageBox(u"text", u"caption", c.flags), c.want);
        EXPECT_EQ(seen.icon, c.icon);
    }
    // The default button follows MB_DEFBUTTON2.
    SeenBox seen;
    // Clicking Cancel gives IDCANCEL whichever button is the default, so it is the recorded
    // default text that proves MB_DEFBUTTON2 took effect.
    AnswerBoxWhenShown(&seen, [](QMessageBox* b) { Click(b, QMessageBox::Cancel); });
    EXPECT_EQ(MessageBox(u"text", u"caption", MB_OKCANCEL | MB_DEFBUTTON2), IDCANCEL);
    // The expected caption is read from a fresh box, so the comparison holds whatever wording the
    // style or language gives the button.
    EXPECT_EQ(seen.defaultText, QMessageBox(QMessageBox::NoIcon, "", "", QMessageBox::Cancel)
                                    .button(QMessageBox::Cancel)->text());
}

TEST(MessageBoxService, WorkerBoxWhileTheGuiThreadWaitsForThatWorker) {
    // The GUI thread is blocked sending to the worker's window; the worker's
    // handler asks for a box. The box must still appear and be answered.
    QtServices services;
    std::atomic<bool> stop{false};
    // Published by the worker once its window exists. The window belongs to the worker, so its
    // handler runs on that thread.
    std::atomic<HWND> workerWindow{nullptr};
    std::thread worker([&] {
        HWND h = RegisterWindow([](HWND, UINT msg, WPARAM, LPARAM) -> LRESULT {
            return msg == WM_USER ? MessageBox(u"Card jam", u"Printer", MB_RETRYCANCEL) : 0;
        });
        workerWindow = h;
        // Pumping is what lets the worker receive the sent message; it goes on until the test sets
        // stop.
        PumpMessagesUntil([&] { return stop.load(); }, 20000);
        UnregisterWindow(h);
    });
    ASSERT_TRUE(PumpMessagesUntil([&] { return workerWindow.load() != nullptr; }, 10000));
    SeenBox seen;
    AnswerBoxWhenShown(&seen, [](QMessageBox* b) { Click(b, QMessageBox::Retry); });
    // Blocks the GUI thread until the handler returns, and the handler returns the box's answer,
    // so IDRETRY travels back as the result of the send.
    EXPECT_EQ(SendMessage(workerWindow, WM_USER), IDRETRY);
    EXPECT_TRUE(seen.onGuiThread);
    EXPECT_EQ(seen.text, QStringLiteral("Card jam"));
    // Set after the send has returned; the worker then leaves its pump, unregisters its window and
    // can be joined.
    stop = true;
    worker.join();
}

TEST(ScriptedDialogs, AnswersInOrderAndRecordsRequestsFromAnyThread) {
    brelo::testing::ScriptedDialogs script;
    // The second argument is a piece of text the box must contain: "M0032" is found in "[M0032] no
    // path". The next answer names no text and fits any box.
    script.AnswerMessageBox(IDNO, u"M0032");
    script.AnswerMessageBox(IDRETRY);
    std::atomic<int> a1{0}, a2{0};
    std::thread worker([&] {
        a1 = MessageBox(u"[M0032] no path", u"Brelo", MB_YESNO);
        a2 = MessageBox(u"jam", u"Printer", MB_RETRYCANCEL | MB_ICONERROR);
    });
    // Joined without pumping, so scripted answers must not depend on the GUI thread; if they did,
    // this would hang.
    worker.join();
    EXPECT_EQ(a1.load(), IDNO);
    EXPECT_EQ(a2.load(), IDRETRY);
    auto boxes = script.MessageBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].text, u"jam");
    EXPECT_EQ(boxes[1].caption, u"Printer");
    EXPECT_EQ(boxes[1].flags, static_cast<std::uint32_t>(MB_RETRYCANCEL | MB_ICONERROR));
    EXPECT_EQ(script.UnexpectedCount(), 0);
    EXPECT_EQ(script.PendingAnswers(), 0);
}

TEST(ScriptedDialogs, UnexpectedRequestsFailLoudlyAndTakeTheDefault) {
    brelo::testing::ScriptedDialogs script;
    int answer = 0;
    // The macro catches failures raised on the calling thread, so these requests are made directly
    // and not from a worker.
    EXPECT_NONFATAL_FAILURE(answer = MessageBox(u"surprise", u"Brelo", MB_YESNO | MB_DEFBUTTON2),
                            "unexpected message box");
    EXPECT_EQ(answer, IDNO);
    FileDialogResult r;
    // Set to true beforehand, so the check for false shows that the unexpected request really came
    // back as cancelled.
    r.ok = true;
    FileDialogRequest req;
    req.title = QStringLiteral("Project Location");
    EXPECT_NONFATAL_FAILURE(r = ShowFileDialog(req), "unexpected file dialog");
    EXPECT_FALSE(r.ok);
    script.AnswerMessageBox(IDOK, u"expected words");
    EXPECT_NONFATAL_FAILURE(MessageBox(u"other words", u"", MB_OK), "does not contain");
    // One box and one file dialog had no answer queued. The box with the wrong words did have one,
    // so it fails but is not counted.
    EXPECT_EQ(script.UnexpectedCount(), 2);

    // Silences the failure but not the counting: the next box raises the count to 3 and takes its
    // default, OK.
    script.AllowUnexpected(true);
    EXPECT_EQ(MessageBox(u"quiet", u"", MB_OKCANCEL), IDOK);
    EXPECT_EQ(script.UnexpectedCount(), 3);
    // "surprise", "other words" and "quiet"; the file dialog is recorded in a list of its own.
    EXPECT_EQ(script.MessageBoxes().size(), 3u);
}

TEST(ScriptedDialogs, LeftoverAnswersFailWhenTheScriptEnds) {
    // The inner block makes the script's destructor run inside the macro, where its complaint
    // about the unused answer can be caught.
    EXPECT_NONFATAL_FAILURE(
        {
            brelo::testing::ScriptedDialogs script;
            script.AnswerMessageBox(IDOK);
        },
        "never asked for");
}

TEST(FileDialogService, FiltersAndDefaultExtension) {
    // The input is pairs of label and pattern separated by bars. Patterns already in the label are
    // replaced, not doubled; an empty label takes the pattern as its name, and a label without a
    // pattern gives no filter.
    struct FilterCase {
        QString in;
        QStringList out;
    } filters[] = {
        {"Brelo Design Files (*.cbd)|*.cbd|", {"Brelo Design Files (*.cbd)"}},
        {"Pictures|*.bmp;*.jpg; *.png|All Files (*.*)|*.*||", {"Pictures (*.bmp *.jpg *.png)", "All Files (*.*)"}},
        {"Microsoft Excel Files (*.xlsx;*.xls)|*.xlsx;*.xls||", {"Microsoft Excel Files (*.xlsx *.xls)"}},
        {"CSV, sTXT Files (*.csv;*.txt)|*.csv;*.txt|", {"CSV, sTXT Files (*.csv *.txt)"}},
        {"Microsoft Access(*.db)|*.db|", {"Microsoft Access (*.db)"}},
        {"(*.db)|*.db|", {"(*.db) (*.db)"}},
        {"|*.xls|", {"*.xls (*.xls)"}},
        {"", {}},
        {"dangling", {}},
    };
    for (auto& c : filters) EXPECT_EQ(QtNameFilters(c.in), c.out) << c.in.toStdString();

    // An extension already there is kept, even another one; a dot in a folder name such as "/a.b"
    // does not count as one. The extension may be given with or without its dot, and an empty path
    // stays empty.
    struct ExtCase {
        QString path, ext, want;
    } exts[] = {
        {"/a/card", "cbd", "/a/card.cbd"},   {"/a/card.xlsx", "cbd", "/a/card.xlsx"},
        {"/a.b/card", ".cbd", "/a.b/card.cbd"}, {"/a/card", "", "/a/card"},
        {"", "cbd", ""},
    };
    for (auto& c : exts) EXPECT_EQ(WithDefaultExtension(c.path, c.ext), c.want) << c.path.toStdString();
}

TEST(FileDialogService, ScriptedAnswersAndSaveNames) {
    {
        // The earlier handler is put back before the script below is made, so the empty state does
        // not leak out of this block.
        auto old = SetFileDialogHandler(nullptr);
        FileDialogRequest req;
        EXPECT_FALSE(ShowFileDialog(req).ok);  // no handler: cancelled
        SetFileDialogHandler(old);
    }
    brelo::testing::ScriptedDialogs script;
    script.AnswerFileDialog({"/tmp/projects/card"}, 2);
    script.CancelFileDialog();
    FileDialogRequest save;
    save.kind = FileDialogKind::Save;
    save.defaultExt = "cbd";
    save.filter = "Design|*.cbd|All|*.*|";
    FileDialogResult r = ShowFileDialog(save);
    EXPECT_TRUE(r.ok);
    // The scripted path has no extension, so ".cbd" comes from defaultExt, even though the second
    // filter, "All", was chosen.
    EXPECT_EQ(r.path(), QStringLiteral("/tmp/projects/card.cbd"));
    EXPECT_EQ(r.filterIndex, 2);
    EXPECT_FALSE(ShowFileDialog(save).ok);
    // The cancelled request is recorded as well as the answered one.
    ASSERT_EQ(script.FileDialogs().size(), 2u);
    EXPECT_EQ(script.FileDialogs()[0].kind, FileDialogKind::Save);
}

TEST(FileDialogService, RealDialogFromAWorkerOpensOnTheGuiThread) {
    QtServices services;
    brelo::testing::TempDir dir;
    std::string file = dir.Write("front.png", "x");
    std::atomic<bool> onGui{false};
    QStringList filters;
    auto* t = new QTimer;
    t->setInterval(5);
    // Same order as for message boxes: the timer runs first and acts on the dialog from within the
    // dialog's own event loop.
    QObject::connect(t, &QTimer::timeout, [&, t] {
        auto* d = VisibleTopLevel<QFileDialog>();
        if (!d) return;
        t->stop();
        t->deleteLater();
        onGui = QThread::currentThread() == qApp->thread();
        filters = d->nameFilters();
        d->selectFile(QString::fromStdString(file));
        // Called by name because accept is protected in QFileDialog.
        QMetaObject::invokeMethod(d, "accept");
    });
    t->start();
    FileDialogResult r;
    std::atomic<bool> done{false};
    std::thread worker([&] {
        FileDialogRequest req;
        req.title = "Open Picture";
        // A folder followed by a pattern rather than a file name.
        req.initialPath = QString::fromStdString(dir.path()) + "/*.png";
        req.filter = "Pictures|*.png;*.bmp|All|*.*|";
        req.flags = OFN_FILEMUSTEXIST | OFN_HIDEREADONLY;
        r = ShowFileDialog(req);
        // Set after r is written, so once the GUI thread sees done it can read the complete
        // result.
        done = true;
    });
    ASSERT_TRUE(PumpMessagesUntil([&] { return done.load(); }, 20000));
    worker.join();
    EXPECT_TRUE(onGui.load());
    EXPECT_EQ(filters, QStringList({"Pictures (*.png *.bmp)", "All (*.*)"}));
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.path(), QString::fromStdString(file));
    // Filter indexes count from 1, so this is "Pictures".
    EXPECT_EQ(r.filterIndex, 1);
}

#include <QComboBox>
#include <QLabel>
#include <memory>

#include "framework/PrintSetupDialog.h"

namespace {

// "Where:" follows the printer shown: the listed port of another printer,
// the request's own port back at the first one, nothing for a name without
// a listed port.
TEST(PrintSetupDialog, WhereShowsThePortOfThePrinterShown) {
    PrintSetupRequest request;
    request.printers = {"BRELO-P Virtual", "BRELO-S Virtual", "Unlisted"};
    // Ports match printers by position: "BRELO-S Virtual" has "USB002", and the third printer has
    // none.
    request.ports = {"USB001", "USB002"};
    request.printer = "BRELO-P Virtual";
    request.port = "USB009";  // the document's own port beats the list
    // The dialog is never shown; its controls are found by object name and driven directly.
    const std::unique_ptr<QDialog> dlg(CreatePrintSetupDialog(request));
    auto* name = dlg->findChild<QComboBox*>("printer");
    auto* port = dlg->findChild<QLabel*>("port");
    ASSERT_TRUE(name && port);
    EXPECT_EQ(port->text(), "USB009");
    struct Case {
        const char* printer;
        const char* where;
    };
    // The first printer comes last, so each step changes the selection and the return to it must
    // bring back "USB009", not the listed "USB001".
    for (const Case& c : {Case{"BRELO-S Virtual", "USB002"}, Case{"Unlisted", ""}, Case{"BRELO-P Virtual", "USB009"}}) {
        name->setCurrentText(c.printer);
        EXPECT_EQ(port->text(), c.where) << c.printer;
    }
}

}  // namespace

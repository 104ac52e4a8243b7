// The engine window's life: creation loads the printer libraries, closing
// releases the printer, and the end of a run closes the design and the
// hosting dialog.
#include <QDialog>
#include <QMetaObject>
#include <QThread>

#include "issuing/PrintProcess.h"
#include "platform/Paths.h"
#include "core/TraceLog.h"

brelo::HWND PrintProcess::Create() {
    if (GetSafeHwnd() != nullptr) return GetSafeHwnd();
    const brelo::HWND h = CreateHandle();
    if (h != nullptr) OnCreate();
    return h;
}

void PrintProcess::OnCreate() { LoadLibraries(brelo::ProgramFolder()); }

void PrintProcess::Destroy() {
    if (GetSafeHwnd() == nullptr) return;
    OnDestroy();
    DestroyHandle();
}

void PrintProcess::OnDestroy() {
    StopThread();
    m_bHavePluginNames = false;
    m_pluginNames = {};
    if (UsesBreloCommP()) {
        if (m_commP.IsLoaded()) {
            BRELOP_ReleasePrinter();
            m_commP.Unload();
        }
    } else if (m_comm2.IsLoaded()) {
        Comm2_ReleasePrinter();
        m_comm2.Unload();
    }
}

void PrintProcess::EndRun() {
    m_nRunState = 3;
    if (m_bDocOpen) {
        if (m_comm2.IsLoaded()) m_comm2.CloseDocument();
        if (m_commP.IsLoaded()) m_commP.CloseDocument();
        // Closed now: the next run opens it again.
        m_bDocOpen = false;
    }
    if (QDialog* dlg = m_pHostDlg.data()) {
        WriteTraceLog(u"PrintProcess::EndRun", u"close the hosting dialog");
        m_pHostDlg = nullptr;
        // Synchronous, as the dialog's own thread runs it.
        if (dlg->thread() == QThread::currentThread())
            dlg->close();
        else
            QMetaObject::invokeMethod(dlg, &QDialog::close, Qt::BlockingQueuedConnection);
    }
    // The run's threads are done with it: their handles are closed (the
    // threads themselves are joined by the next start, the stop or the
    // engine's end).
    m_hThread = false;
    m_hPollThread = false;
}

// The steps of one job: its values written into the design that the
// printer library holds, the encoding steps, the error path, the job
// states with their reports, and the checks of the job loop.
#include <QStringList>
#include <cmath>
#include <cstring>

#include "database/CBreloDB.h"
#include "issuing/ErrorBox.h"
#include "issuing/PrintProcess.h"
#include "platform/Clock.h"
#include "core/MsgBoxes.h"
#include "database/MsgTexts.h"
#include "core/TraceLog.h"

namespace {

// Guards the hosted engine pointer, which SetHostedEngine writes and JobCallback reads. Take it
// before touching HostedEngine().
std::mutex& HostedLock() {
    static std::mutex m;
    return m;
}
PrintProcess*& HostedEngine() {
    static PrintProcess* engine = nullptr;
    return engine;
}

// Reaches record fields by byte offset. Copying with memcpy avoids alignment and aliasing trouble;
// the caller must keep at + sizeof(T) within UnitInfo2 and name a T of the stored width.
template <class T>
T Read(const UnitInfo2& u, int at) {
    T v;
    std::memcpy(&v, reinterpret_cast<const std::uint8_t*>(&u) + at, sizeof v);
    return v;
}
template <class T>
void Write(UnitInfo2& u, int at, T v) {
    std::memcpy(reinterpret_cast<std::uint8_t*>(&u) + at, &v, sizeof v);
}

}  // namespace

// OnPrintFinished raises this for result 0 and leaves it alone on a failure, so a failed print
// does not clear an earlier success.
std::atomic<bool>& g_HostedPrinted() {
    static std::atomic<bool> printed{false};
    return printed;
}

// ---- Job states ----

void PrintProcess::SetJobState(CPrintJob& job, std::int32_t state, bool always) {
    // The state is recorded in the job first and in every case; only the report depends on
    // m_bManaged or always. States outside the switch change the job without a report.
    job.SetState(state);
    if (!m_bManaged && !always) return;
    switch (state) {
        case JOB_PRINTING: SendPrintResult(job.GetRowId(), PRINTRESULT_SENT); break;
        case JOB_SUCCESS: SendPrintResult(job.GetRowId(), PRINTRESULT_SUCCESS); break;
        case JOB_ERROR: SendPrintResult(job.GetRowId(), PRINTRESULT_ERROR); break;
        default: break;
    }
}

bool PrintProcess::CardMayBeSent(CPrintJob& job, bool cardInside) {
    // Without a manager, or for a job with row id -1, there is no record to count, so the card
    // goes out unasked.
    if (!m_bManaged || job.GetRowId() == -1) return true;
    const MidCardSending r{job.GetRowId(), m_nSlotId};
    // Only the answer kCardNotCounted holds the card back; any other return value lets it through.
    if (SendToManager(MID_CARDSENDING, &r, sizeof r) != kCardNotCounted) return true;
    WriteTraceLog(u"PrintProcess::CardMayBeSent", u"row %d not sent: its record cannot be written", job.GetRowId());
    SetJobState(job, JOB_ERROR);
    // The card is moved out before the reset. With no card inside, neither happens and only the
    // job is marked as failed.
    if (cardInside) {
        if (UsesBreloCommP()) {
            m_commP.CardEject(m_modCurrent);
            BRELOP_ResetProcess();
        } else {
            if (m_nModel == 8) m_comm2.CardOutBack();
            else m_comm2.CardOut();
            Comm2_ResetProcess();
        }
    }
    return false;
}

// The loop ends only because JOB_ERROR takes a job out of what the two searches return. A state
// that either search still finds would make it run forever.
void PrintProcess::FailUnfinishedJobs() {
    for (;;) {
        std::shared_ptr<CPrintJob> job = FindPrintingJob();
        if (!job) job = FindSpoolJob();
        if (!job) return;
        WriteTraceLog(u"PrintProcess::FailUnfinishedJobs", u"row %d not finished", job->GetRowId());
        SetJobState(*job, JOB_ERROR, true);
    }
}

void PrintProcess::RefreshPrintDialog() {
    // Ready jobs count only in managed mode, while spooled and printing ones count in both. The
    // refresh is posted, so the caller does not wait for the dialog to redraw.
    if ((m_bManaged && HasReadyJob()) || HasSpoolJob() || HasPrintingJob())
        if (m_hRunDlgWnd) brelo::PostMessage(m_hRunDlgWnd, UWM_REFRESHJOBGRID);
}

// ---- Checks ----

std::int32_t PrintProcess::CheckPrinterStatus(bool narrow, bool showBox) {
    // Calls the one-argument overload for the check itself and returns its code unchanged; the box
    // and the refresh are side effects.
    const std::int32_t r = CheckPrinterStatus(narrow);
    if (r != 0 && showBox) ShowPrinterError(m_nModel, r, GetStatusWord());
    RefreshPrintDialog();
    return r;
}

std::int32_t PrintProcess::CheckBackPrint(bool* back) {
    *back = false;
    if (UsesBreloCommP()) return 0;
    std::int32_t flag = 0;
    std::int32_t r = 0;
    // If the query itself fails, back stays false and the result is 0, as for a one-sided design.
    // When a back side is wanted but cannot be printed, the result is -1 while back remains true,
    // so test the result first.
    if (m_comm2.IsBackEnable(&flag) == 0) {
        *back = flag != 0;
        if (*back && !Comm2_CanPrintBackSide()) r = -1;
    }
    if (r != 0) ShowErrorMsgBox(LookupMsgText("M0005"));
    return r;
}

bool PrintProcess::IsRibbonMatched() {
    if (m_nModel == 7) return true;
    // A ribbon value of -1 on either side counts as a match, so only two known, different values
    // refuse the print: 2 against 3 shows the box, 2 against -1 passes.
    if (m_nOrgRibbon[0] == -1 || m_nRibbonType[0] == -1 || m_nOrgRibbon[0] == m_nRibbonType[0]) return true;
    WriteTraceLog(u"PrintProcess::IsRibbonMatched", u"Origin Ribbon = %d, Current Ribbon = %d", m_nOrgRibbon[0],
                  m_nRibbonType[0]);
    ShowErrorMsgBox(LookupResText(2272));
    return false;
}

std::int32_t PrintProcess::CheckRibbon() { return IsRibbonMatched() ? 0 : -1; }

// ---- Values into the design ----

void PrintProcess::ApplyJobFields(CPrintJob& job) {
    // Works in two passes: plain values first, then the "_CONFIG" fields, which read back the unit
    // linked to a field and adjust it. In a single pass, a configuration listed before its field
    // would be overwritten when that field's announced unit is set.
    const auto fields = job.GetFields();
    auto setUnit = [&](const UnitInfo2* u) {
        return UsesBreloCommP() ? m_commP.SetUnitInfo2(u) : m_comm2.SetUnitInfo2(u);
    };
    // The unit record announced with the field of the same name.
    auto unitOf = [&](const QString& name) -> const UnitInfo2* {
        // The pointer leads into m_unitField and the record is passed on unchanged. A name that
        // was not announced gives null, and then just the value is set.
        for (int i = 0; i < m_nFieldCount; ++i)
            if (FieldName(i) == name) return &m_unitField[static_cast<std::size_t>(i)];
        return nullptr;
    };
    for (const CPrintJobField& f : fields) {
        const QString name = f.GetName();
        if (name.contains(QStringLiteral("_CONFIG"))) continue;
        if (const UnitInfo2* u = unitOf(name)) setUnit(u);
        brelo::Sleep(50);
        // The UTF-16 copies are named variables so that the c_str() pointers stay valid through
        // the SetFieldValue call.
        const std::u16string n = name.toStdU16String(), v = f.GetValue().toStdU16String();
        if (UsesBreloCommP())
            m_commP.SetFieldValue(n.c_str(), v.c_str());
        else
            m_comm2.SetFieldValue(n.c_str(), v.c_str());
        brelo::Sleep(50);
    }
    for (const CPrintJobField& f : fields) {
        const QString name = f.GetName();
        const int at = name.indexOf(QStringLiteral("_CONFIG"));
        if (at < 0) continue;
        // The configuration field adjusts the field named before "_CONFIG".
        const std::u16string base = name.left(at).toStdU16String();
        // The work record is shared between fields, so it is cleared first; otherwise numbers from
        // the previous field could remain. The request value must be set before the linked unit is
        // fetched.
        std::memset(&m_unitWork, 0, sizeof m_unitWork);
        m_unitWork.request = 2;
        if (UsesBreloCommP())
            m_commP.GetFieldLinkedUnitInfo2(base.c_str(), &m_unitWork, 0);
        else
            m_comm2.GetFieldLinkedUnitInfo2(base.c_str(), &m_unitWork, 0);
        brelo::Sleep(50);
        const QString value = f.GetValue();
        if (!value.isEmpty()) {
            // Defaults for numbers the value leaves out: no shift or turn, scale 10000, and the
            // unit's present values for the fifth and eighth. "12;-5;90" sets the first three
            // only; "12;;90" stops at the empty part, so the 90 is not used.
            std::int64_t c[10] = {0, 0, 0, 10000, Read<std::int16_t>(m_unitWork, 76), 0, 0,
                                  Read<std::uint8_t>(m_unitWork, 88), 0, 0};
            const QStringList parts = value.split(u';');
            for (int i = 0; i < 10 && i < parts.size(); ++i) {
                bool ok = false;
                const int n = parts[i].trimmed().toInt(&ok);
                if (!ok) break;  // the numbers end at the first that does not read
                c[i] = n;
            }
            // The scale is in ten-thousandths and 0 means unscaled. A size of 333 at 5000 gives
            // 166.5, which rounds to 167.
            if (c[3] == 0) c[3] = 10000;
            auto scaled = [&](std::int32_t size) {
                return static_cast<std::int32_t>(std::llround(static_cast<double>(size) * c[3] / 10000.0));
            };
            if (c[2] == 90 || c[2] == 270) {
                // For a quarter turn the scale starts from the zoomX that the library reports for
                // the turned unit. The turn is tried on a copy, so m_unitWork keeps its fetched
                // rotation and gets c[2] added just once below.
                UnitInfo2 turned = m_unitWork;
                turned.rotation = static_cast<std::int32_t>((turned.rotation + c[2]) % 360);
                setUnit(&turned);
                if (UsesBreloCommP())
                    m_commP.GetUnitInfo2Direct(&turned);
                else
                    m_comm2.GetUnitInfo2Direct(&turned);
                m_unitWork.zoomX = scaled(turned.zoomX);
            } else {
                m_unitWork.zoomX = scaled(m_unitWork.zoomX);
            }
            // Both zooms take the same value, so the fetched zoomY is not used.
            m_unitWork.zoomY = m_unitWork.zoomX;
            m_unitWork.rotation = static_cast<std::int32_t>(m_unitWork.rotation + c[2]);
            // The first number goes to offset 70 and the second to 68, not in ascending order.
            // These two and the offsets are added to the present values, while the fifth number
            // replaces its value.
            Write<std::int16_t>(m_unitWork, 70, static_cast<std::int16_t>(Read<std::int16_t>(m_unitWork, 70) + c[0]));
            Write<std::int16_t>(m_unitWork, 68, static_cast<std::int16_t>(Read<std::int16_t>(m_unitWork, 68) + c[1]));
            Write<std::int16_t>(m_unitWork, 76, static_cast<std::int16_t>(c[4]));
            m_unitWork.offsetX = static_cast<std::int32_t>(m_unitWork.offsetX + c[5]);
            m_unitWork.offsetY = static_cast<std::int32_t>(m_unitWork.offsetY + c[6]);
            m_unitWork.zoomMethod = static_cast<std::uint8_t>(c[7]);
            m_unitWork.autoPortrait = static_cast<std::int32_t>(c[8]);
            m_unitWork.autoEffect = static_cast<std::int32_t>(c[9]);
        }
        // This also runs for an empty value, which puts the unit back just as it was fetched.
        setUnit(&m_unitWork);
    }
}

// ---- Encoding ----

std::int32_t PrintProcess::Encoding(CPrintJob& job, std::int32_t* kind) {
    WriteTraceLog(u"PrintProcess::Encoding", u"#### ENCODING START ####");
    std::int32_t result = 0;
    *kind = -1;
    // A failed step does not stop the later ones, but only the first failure is reported: if the
    // chip step returns 5 and the magnetic step 7, the result is 5 with kind 0. Kind stays -1 when
    // all steps succeed.
    auto step = [&](bool on, std::int32_t k, auto&& run) {
        if (!on) return;
        const std::int32_t r = run();
        if (r != 0 && result == 0) {
            result = r;
            *kind = k;
        }
    };
    // The chip and contactless flags are those the set-up dialogs store, 1 only when at least one
    // field was ticked.
    step(g_BreloDB.m_ic_setup == 1, 0, [&] { return DoICEncoding(job); });
    step(g_BreloDB.m_rf_setup == 1, 1, [&] { return DoRFEncoding(job); });
    step(g_BreloDB.m_mag_encoding == 1, 2, [&] { return DoMSEncoding(job); });
    return result;
}

// Takes the kind that Encoding reports; -1, meaning no failure, gives an empty text.
QString PrintProcess::GetErrorText(std::int32_t kind) {
    switch (kind) {
        case 0: return LookupMsgText("M0002");
        case 1: return LookupMsgText("M0077");
        case 2: return LookupMsgText("M0083");
        default: return {};
    }
}

// ---- Error path ----

void PrintProcess::SendErrorResult(CPrintJob* job, std::int32_t& result) {
    WriteTraceLog(u"PrintProcess::SendErrorResult", u"nResult => %08x", static_cast<std::uint32_t>(result));
    // The cards a BRELO-P printer finished before the fault were delivered:
    // they are marked before the reset fails the ones it still holds.
    if (job && UsesBreloCommP()) TakeFinishedJobs();
    if (job) SetJobState(*job, JOB_ERROR);
    CheckPrinterStatus(false);
    // The box must come before the card is moved out, because on the other printers result is then
    // overwritten with the return code of that move.
    ShowPrinterError(m_nModel, result, GetStatusWord());
    if (!UsesBreloCommP()) {
        result = m_nModel == 8 ? m_comm2.CardOutBack() : m_comm2.CardOut();
        Comm2_ResetProcess();
    } else {
        // On this branch result still holds the original error, which the choice of exit depends
        // on: the bin is used only for BL_F_MAGRW, with a bin set other than 0xFF and no "IFP" in
        // the module chain.
        if (result == BL_F_MAGRW && m_modEjectBin != 0xFF && m_strModuleChain.find("IFP") == std::string::npos)
            m_commP.CardEjectBin(m_modCurrent, m_modEjectBin);
        else
            m_commP.CardEject(m_modCurrent);
        BRELOP_ResetProcess();
    }
    // The reset dropped what the printer still held.
    if (job) FailUnfinishedJobs();
    RefreshPrintDialog();
}

// ---- Hosted print and its job event ----

void PrintProcess::SetHostedEngine(PrintProcess* engine) {
    std::lock_guard<std::mutex> lock(HostedLock());
    HostedEngine() = engine;
}

// The window handle is fetched under the lock, but the message is sent after the lock is released:
// SendMessage waits for the receiver, which would deadlock if it called SetHostedEngine meanwhile.
// That wait also keeps the local copy of the event valid. Without an engine the event is dropped.
std::int32_t PrintProcess::JobCallback(BreloPJobEvent* event) {
    if (event == nullptr) return 0;
    brelo::HWND target = nullptr;
    {
        std::lock_guard<std::mutex> lock(HostedLock());
        if (HostedEngine()) target = HostedEngine()->GetSafeHwnd();
    }
    BreloPJobEvent copy = *event;
    if (target) brelo::SendMessage(target, UWM_JOBEVENT, reinterpret_cast<brelo::WPARAM>(&copy), 0);
    return 0;
}

void PrintProcess::OnPrintFinished(const BreloPJobEvent& event) {
    // The hosted thread waits for the print: it releases the printer and
    // ends the run itself, showing a failed print first.
    WriteTraceLog(u"PrintProcess::OnPrintFinished", u"job %d result %08x", event.jobId,
                  static_cast<std::uint32_t>(event.result));
    if (event.result == 0) g_HostedPrinted() = true;
    m_nJobEventResult = event.result;
    // Raised last, after the result is stored, so that whoever waits for it does not pick up an
    // old result.
    m_bJobEventDone = true;
}

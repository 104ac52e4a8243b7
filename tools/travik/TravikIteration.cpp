// The batch iteration: a worker repeats the magnetic card cycle, driving
// the card move page and the magnetic page by their own commands, each run
// on the dialog's thread while the worker waits.
#include <QComboBox>
#include <QLineEdit>

#include "SubDlgMagnetic.h"
#include "SubDlgMove.h"
#include "TravikDlg.h"
#include "TravikIds.h"
#include "framework/Messages.h"
#include "platform/FormatQt.h"
#include "printlib/ModuleTypes.h"
#include "platform/TextQt.h"

namespace travik {

using namespace brelo;
namespace mt = brelo::modules;

namespace {

// Selects the first entry whose data's low byte is `value`; the selection
// stays when none has it.
void SelectFirst(QComboBox* combo, std::uint8_t value) {
    if (combo == nullptr) return;
    for (int i = 0; i < combo->count(); ++i) {
        if ((combo->itemData(i).toUInt() & 0xFF) == value) {
            combo->setCurrentIndex(i);
            return;
        }
    }
}

}  // namespace

void CTravikDlg::UpdateBatchControls() {
    const CSubDlgBase* page = GetSelectedPage();
    const bool enable = IsConnected() && page != nullptr && page->m_nPageId == IDD_PAGE_MAGNETIC;
    for (int id : {IDC_BATCH, IDC_ITER_CURRENT, IDC_ITER_TOTAL, IDC_ITER_INSERT, IDC_ITER_EJECT, IDC_ITER_PROMPT,
                   IDC_ITER_RETRY})
        EnableDlgItem(id, enable);
    EnableDlgItem(IDC_RETRY_LIMIT, enable && IsDlgButtonChecked(IDC_ITER_RETRY) == BST_CHECKED);
}

void CTravikDlg::OnBnClickedRetryIfError() {
    EnableDlgItem(IDC_RETRY_LIMIT, IsDlgButtonChecked(IDC_ITER_RETRY) == BST_CHECKED);
}

void CTravikDlg::OnBnClickedBatch() {
    CSubDlgBase* page = GetSelectedPage();
    if (page != nullptr && page->m_bBatch) {
        StopIteration();
        AppendTestLog(QStringLiteral("Terminate ITERATION.\r\n"));
    } else {
        StartIteration();
    }
    UpdateBatchControls();
}

void CTravikDlg::StartIteration() {
    m_Iteration.owner = this;
    bool ok = false;
    const std::int32_t total = brelo::LeadingInt(GetDlgItemText(IDC_ITER_TOTAL), &ok);
    if (ok) m_Iteration.total = total;
    m_Iteration.insert = IsDlgButtonChecked(IDC_ITER_INSERT) == BST_CHECKED;
    m_Iteration.eject = IsDlgButtonChecked(IDC_ITER_EJECT) == BST_CHECKED;
    m_Iteration.prompt = IsDlgButtonChecked(IDC_ITER_PROMPT) == BST_CHECKED;
    if (m_Iteration.total == 0) {
        if (auto* e = Item<QLineEdit>(IDC_ITER_TOTAL)) {
            e->setFocus();
            e->selectAll();
        }
        ShowBox(QStringLiteral("Please Enter Valid Value..."), MB_ICONINFORMATION);
        return;
    }
    StopIteration();
    CSubDlgBase* page = GetSelectedPage();
    if (page == nullptr) return;
    const bool own = page->HasOwnIteration();
    page->StartWorker();
    page->m_bBatch = 1;
    page->m_bPrompt = m_Iteration.prompt ? 1 : 0;
    if (!own) {
        // The run reports each failed step of the pages it drives once, and
        // only when asked to: their own boxes wait until it ends.
        for (int id : {IDD_PAGE_MOVE, IDD_PAGE_MAGNETIC})
            if (CSubDlgBase* driven = FindPage(id)) driven->m_bDriven = 1;
        const IterationState state = m_Iteration;
        if (!m_IterThread.Start([this, state](const std::atomic<bool>& stop) { RunIterationTest(state, stop); }))
            StopIteration();
    }
}

void CTravikDlg::StopIteration() {
    m_IterThread.Stop();
    for (CSubDlgBase* page : m_Pages) {
        page->StopWorker();
        page->m_bBatch = 0;
        page->m_bDriven = 0;
    }
}

void CTravikDlg::OnBnClickedIterFinished() {
    // The finishing worker ends by itself; then the run is stopped.
    m_IterThread.Join();
    StopIteration();
    UpdateBatchControls();
}

void CTravikDlg::RunIterationTest(IterationState state, const std::atomic<bool>& stop) {
    const BreloPModuleList list = OnGui([this] { return m_ModuleList; });
    const int count = std::clamp(list.count, 0, 32);
    const std::uint8_t first = count > 0 ? static_cast<std::uint8_t>(list.modules[0] & 0xFF) : 0;
    const std::uint8_t last = count > 0 ? static_cast<std::uint8_t>(list.modules[count - 1] & 0xFF) : 0;
    const std::uint8_t source = (first >> 4) == mt::kKindInputHopper ? first : 0xFF;
    const std::uint8_t destination = (last >> 4) == mt::kKindOutputHopper ? last : 0xFF;

    auto* move = dynamic_cast<CSubDlgMove*>(FindPage(IDD_PAGE_MOVE));
    auto* mag = dynamic_cast<CSubDlgMagnetic*>(FindPage(IDD_PAGE_MAGNETIC));
    if (move == nullptr || mag == nullptr) return;
    auto log = [this](const QString& text) { AppendTestLog(text); };
    auto setText = [this](int id, const QString& text) { OnGui([&] { SetDlgItemText(id, text); }); };
    auto bump = [&](int id) {
        OnGui([&] {
            bool ok = false;
            const std::int32_t n = brelo::LeadingInt(GetDlgItemText(id), &ok);
            SetDlgItemText(id, QString::number((ok ? n : 0) + 1));
        });
    };
    auto report = [&](CSubDlgBase* page, const QString& text) {
        log(QStringLiteral("  "));
        log(text);
        log(QStringLiteral("\r\n"));
        page->AppendRunLog(0x80000030u, text, state.prompt);
    };

    log(QStringLiteral("----------------------------------\r\n"));
    log(QStringLiteral("Start ITERATION.\r\n"));
    setText(IDC_ITER_ERRORS, QStringLiteral("0"));
    setText(IDC_ITER_RETRIES, QStringLiteral("0"));

    bool askedPreemption = false;
    if (GetPreemptionId() == 0xFFFF) {
        askedPreemption = true;
        SendMessage(WM_COMMAND, MakeWParam(IDC_PREEMPT_REQUEST, BN_CLICKED));
        if (GetPreemptionId() == 0xFFFF) {
            log(QStringLiteral("Failed to Acquire Preemption"));
            log(QStringLiteral("\r\n"));
            ShowBox(QStringLiteral("Failed to Acquire Preemption"), MB_ICONWARNING);
        }
    }
    if (stop) return;

    if (const std::int32_t r = mag->RunCommand(IDC_MAG_SET_COERCIVITY); r != 0) {
        const QString text = QFormat(QStringLiteral("Failed to Set Mag. Coercivity : 0x%08X"), r);
        log(text);
        log(QStringLiteral("\r\n"));
        move->AppendRunLog(0x80000030u, text, state.prompt);
    }

    for (std::int32_t i = 1; i <= state.total; ++i) {
        if (stop) return;
        log(QFormat(QStringLiteral("ITER [%d/%d].\r\n"), i, state.total));
        setText(IDC_ITER_CURRENT, QString::number(i));

        if (state.insert) {
            OnGui([&] {
                SelectFirst(move->m_pModuleCombo, source);
                SelectFirst(move->Item<QComboBox>(IDC_MOVE_TO), mt::kPrinterUnit);
            });
            const std::int32_t r = move->RunCommand(IDC_MOVE_CARD_MOVE);
            if (r != 0) {
                report(move, QFormat(QStringLiteral("Card Move Error [%02X to %02X] : 0x%08X"), source,
                                     mt::kPrinterUnit, r));
                break;
            }
            PumpMessages();
        }
        if (stop) return;

        struct Boxes {
            bool write[4], read[4];
        };
        const Boxes boxes = OnGui([&] {
            Boxes b{};
            for (int t = 0; t < 4; ++t) {
                b.write[t] = mag->IsDlgButtonChecked(kMagTracks[t].writeBox) == BST_CHECKED;
                b.read[t] = mag->IsDlgButtonChecked(kMagTracks[t].readBox) == BST_CHECKED;
            }
            return b;
        });
        const bool anyWrite = boxes.write[0] || boxes.write[1] || boxes.write[2] || boxes.write[3];
        const bool anyRead = boxes.read[0] || boxes.read[1] || boxes.read[2] || boxes.read[3];

        bool writeError = false, readError = false, different = false;
        if (anyWrite) {
            const std::int32_t r = mag->RunCommand(IDC_MAG_AUTO_WRITE);
            if (r != 0) {
                writeError = true;
                report(mag, QFormat(QStringLiteral("Mag Write Error : 0x%08X"), r));
            }
            PumpMessages();
        }
        if (stop) return;
        if (!writeError && anyRead) {
            const std::int32_t r = mag->RunCommand(IDC_MAG_AUTO_READ);
            if (r != 0) {
                readError = true;
                report(mag, QFormat(QStringLiteral("Mag Read Error : 0x%08X"), r));
            }
            PumpMessages();
        }
        if (stop) return;

        if (!writeError && !readError) {
            struct Texts {
                QString written[4], read[4];
            };
            const Texts texts = OnGui([&] {
                Texts x;
                for (int t = 0; t < 4; ++t) {
                    x.written[t] = mag->GetDlgItemText(kMagTracks[t].writeData).left(127);
                    x.read[t] = mag->GetDlgItemText(kMagTracks[t].readData).left(127);
                }
                return x;
            });
            for (int t = 0; t < 4 && !different; ++t)
                if (boxes.write[t] && boxes.read[t] && texts.written[t] != texts.read[t]) different = true;
            if (different) {
                log(QStringLiteral("  "));
                log(QStringLiteral("Mag Write & Read Data is Different"));
                log(QStringLiteral("\r\n"));
                static const char16_t* const kNames[4] = {u"T1 ", u"T2 ", u"T3 ", u"JIS "};
                for (int t = 0; t < 4; ++t) {
                    const QString name = QString::fromStdU16String(kNames[t]);
                    if (boxes.write[t]) log(QFormat(QStringLiteral("    %sWrite = [%s]\r\n"), name, texts.written[t]));
                    if (boxes.read[t]) log(QFormat(QStringLiteral("    %sRead  = [%s]\r\n"), name, texts.read[t]));
                }
                mag->AppendRunLog(0x80000030u, QStringLiteral("Mag Write & Read Data is Different"), state.prompt);
            }
        }
        if (writeError || readError || different) bump(IDC_ITER_ERRORS);
        if (mag->m_bWriteRetried || mag->m_bReadRetried) bump(IDC_ITER_RETRIES);
        if (stop) return;

        if (state.eject) {
            OnGui([&] {
                SelectFirst(move->m_pModuleCombo, mt::kPrinterUnit);
                SelectFirst(move->Item<QComboBox>(IDC_MOVE_EJECT_TO), destination);
            });
            const std::int32_t r = move->RunCommand(IDC_MOVE_CARD_EJECT);
            if (r != 0) {
                report(move, QFormat(QStringLiteral("Card Eject Error [%02X to %02X] : 0x%08X"), mt::kPrinterUnit,
                                     destination, r));
                break;
            }
        }
        PumpMessages();
    }

    OnGui([&] {
        move->m_strMessage.clear();
        mag->m_strMessage.clear();
    });
    if (askedPreemption && GetPreemptionId() != 0xFFFF) {
        SendMessage(WM_COMMAND, MakeWParam(IDC_PREEMPT_RELEASE, BN_CLICKED));
        if (GetPreemptionId() != 0xFFFF) {
            log(QStringLiteral("Failed to Release Preemption"));
            log(QStringLiteral("\r\n"));
            ShowBox(QStringLiteral("Failed to Release Preemption"), MB_ICONWARNING);
        }
    }
    PostMessage(WM_COMMAND, MakeWParam(IDC_ITER_FINISHED, BN_CLICKED));
    log(QStringLiteral("Finish ITERATION.\r\n"));
}

}  // namespace travik

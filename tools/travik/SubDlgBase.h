// The frame of every test page: a child dialog of the main dialog that is
// told of connects, disconnects, the module list and tab changes, reports
// its messages through AppendLog and keeps its last library result for the
// code that sent it a command.
#pragma once
#include <QString>
#include <atomic>
#include <cstdint>

#include "WorkerThread.h"
#include "framework/Dialog.h"
#include "printlib/BreloTypes.h"

class QComboBox;
class CBreloCommander;

namespace travik {

class CTravikDlg;

// A message box of the program (caption "Travik"); safe from any thread.
int ShowBox(const QString& text, std::uint32_t flags);

// AppendLog's flag bits beside the message box style (bits 0-23).
enum : std::uint32_t {
    kLogNewMessage = 0x80000000u,  // clear the collected text first
    kLogKeep = 0x01000000u,        // keep the text while prompting is off
    kLogStyleMask = 0x00FFFFFFu,
    kLogWarning = kLogKeep | 0x30,
    kLogInformation = kLogKeep | 0x40,
};

class CSubDlgBase : public brelo::Dialog {
public:
    CSubDlgBase(brelo::DialogTemplate t, CTravikDlg* owner, int pageId, const QString& title);
    ~CSubDlgBase() override;

    virtual void OnDeviceOpened(const QString& deviceName) = 0;
    virtual void OnDeviceClosing() = 0;
    // Keeps the module list; pages that override it call this first.
    virtual void SetDeviceInfo(const BreloPModuleList& list);
    virtual void UpdateControls() = 0;
    virtual bool HasOwnIteration() { return false; }
    virtual void StartWorker() {}
    // Ends the page's worker, if it has one, and waits for it.
    virtual void StopWorker();

    // Reports a message: shown at once while prompting, else collected or
    // dropped by the flags. Safe from any thread.
    void AppendLog(std::uint32_t flags, const QString& text);
    // A batch run's report of one of its failed steps: shown only when the
    // run prompts for errors, collected or dropped as AppendLog otherwise.
    void AppendRunLog(std::uint32_t flags, const QString& text, bool prompt);
    void AppendInfo(const QString& text);
    // The module address of the module combo's selection; 0xFF for none.
    std::uint8_t GetSelectedModule() const;
    // Selects the last entry of the module combo carrying the address.
    void SelectModule(std::uint8_t module);
    // Runs one of the page's own commands on its window thread and returns
    // the page's last result afterwards (any thread).
    std::int32_t RunCommand(int id);

    int m_nPageId = 0;
    CTravikDlg* m_pOwner = nullptr;
    std::atomic<std::int32_t> m_nLastResult{0};
    QString m_strMessage;
    std::atomic<int> m_bBatch{0};
    std::atomic<int> m_bPrompt{1};
    // Set while a batch run drives the page's commands: the run reports each
    // failed step once, so the page's own boxes are held back meanwhile.
    std::atomic<int> m_bDriven{0};
    QComboBox* m_pModuleCombo = nullptr;
    QString m_strTitle;
    BreloPModuleList m_ModuleList{};
    WorkerThread m_pWorker;

protected:
    bool OnInitDialog() override;
    // A failed command's message box, unless a batch run drives the page.
    void ShowFailure(const QString& text, std::uint32_t style);
    // Enter and Escape do not close a page.
    void OnOK() override {}
    void OnCancel() override {}
    CBreloCommander& Printer() const;
    bool Connected() const;
    // Sends focus-lost notifications of an edit as EN_KILLFOCUS commands.
    void WatchFocus(int id);
    // The data (low byte: a module address) of a combo's selection; `none`
    // when nothing is selected.
    static std::uint32_t SelectedData(const QComboBox* combo, std::uint32_t none = 0xFF);
    QComboBox* Combo(int id) const;
    // Fills `readers` with the device's two reader names (item data 1 and
    // 2) of the contact or the contactless pair and selects the first.
    void FillReaders(QComboBox* readers, const QString& deviceName, bool contactless);
    // False, after the "Preemption, First..." box and a result of -1, while
    // the main dialog holds no preemption.
    bool CheckPreemption();

private:
    void Report(std::uint32_t flags, const QString& text, bool prompt);
};

}  // namespace travik

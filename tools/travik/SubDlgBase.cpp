// The base of the test pages: the child dialog made of a page template,
// focus-out turned into the page's edit command, the leading-integer read
// of edits, message boxes, and the log and result reporting.
#include "SubDlgBase.h"

#include <QComboBox>
#include <QEvent>
#include <QPalette>
#include <QWidget>

#include "TravikDlg.h"
#include "TravikIds.h"
#include "platform/MessageBox.h"
#include "printlib/BreloCommander.h"

namespace travik {

namespace {

// Turns a widget's focus-out event into the page's EN_KILLFOCUS command.
class FocusWatch : public QObject {
public:
    // WatchFocus passes the watched widget as `parent`, so Qt deletes the filter together with
    // that widget.
    FocusWatch(brelo::Dialog* page, int id, QObject* parent) : QObject(parent), page_(page), id_(id) {}

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::FocusOut)
            page_->SendMessage(brelo::WM_COMMAND, brelo::MakeWParam(static_cast<std::uint16_t>(id_), EN_KILLFOCUS));
        // The base filter returns false, so the widget still gets its own focus-out event after
        // the page was told.
        return QObject::eventFilter(o, e);
    }

private:
    brelo::Dialog* page_;
    int id_;
};

// Works on its own copy and adds the child style, so a page template such as the Barcode one need
// not set it.
brelo::DialogTemplate AsChild(brelo::DialogTemplate t) {
    t.style |= brelo::DLG_CHILD;
    return t;
}

}  // namespace

int ShowBox(const QString& text, std::uint32_t flags) {
    return brelo::MessageBox(text.toStdU16String(), u"Travik", flags);
}

CSubDlgBase::CSubDlgBase(brelo::DialogTemplate t, CTravikDlg* owner, int pageId, const QString& title)
    : Dialog(AsChild(std::move(t)), owner ? owner->widget() : nullptr), m_nPageId(pageId), m_pOwner(owner),
      m_strTitle(title) {}

CSubDlgBase::~CSubDlgBase() {
    // The worker ends before the window goes, as it may still report through that window. Virtual
    // calls no longer reach a derived class here, so the base version is named outright.
    CSubDlgBase::StopWorker();
    DestroyHandle();
}

bool CSubDlgBase::OnInitDialog() {
    // White page; labels drawn on it without a background of their own.
    QPalette pal = widget()->palette();
    pal.setColor(QPalette::Window, Qt::white);
    widget()->setPalette(pal);
    // A child widget does not fill its own background by default; without this the white palette
    // colour would not show.
    widget()->setAutoFillBackground(true);
    return true;
}

void CSubDlgBase::SetDeviceInfo(const BreloPModuleList& list) { m_ModuleList = list; }

void CSubDlgBase::StopWorker() { m_pWorker.Stop(); }

// A batch run holds the box back even while prompting is on; the flags then decide whether the
// text is collected or dropped.
void CSubDlgBase::AppendLog(std::uint32_t flags, const QString& text) { Report(flags, text, m_bPrompt && !m_bDriven); }

void CSubDlgBase::AppendRunLog(std::uint32_t flags, const QString& text, bool prompt) { Report(flags, text, prompt); }

void CSubDlgBase::ShowFailure(const QString& text, std::uint32_t style) {
    if (!m_bDriven) ShowBox(text, style);
}

void CSubDlgBase::Report(std::uint32_t flags, const QString& text, bool prompt) {
    // On a foreign thread the call is repeated on the window's thread, where this test fails and
    // the rest runs. Without a window the message is handled on the calling thread.
    if (!brelo::IsWindowOnCurrentThread(GetSafeHwnd()) && GetSafeHwnd() != nullptr) {
        // The collected text belongs to the page's thread; a box asked for
        // from a worker is shown there while the worker waits.
        brelo::CallOnWindowThread(GetSafeHwnd(), [this, flags, text, prompt] {
            Report(flags, text, prompt);
            return brelo::LRESULT(0);
        });
        return;
    }
    if (flags & kLogNewMessage) m_strMessage.clear();
    // Shows the collected texts and the new one in a single box, then starts afresh: with "A" kept
    // earlier, a prompted "B" shows "A\nB".
    if (prompt) {
        if (!m_strMessage.isEmpty()) m_strMessage += u'\n';
        m_strMessage += text;
        const QString shown = m_strMessage;
        // The mask removes the log bits and leaves the box style: kLogWarning, 0x01000030, becomes
        // 0x30.
        ShowBox(shown, flags & kLogStyleMask);
        m_strMessage.clear();
        return;
    }
    if (flags & kLogKeep) {
        if (!m_strMessage.isEmpty()) m_strMessage += u'\n';
        m_strMessage += text;
    }
}

void CSubDlgBase::AppendInfo(const QString& text) {
    // Skips only a null QString; an empty but non-null one is still logged.
    if (text.isNull()) return;
    AppendLog(kLogInformation, text);
}

std::uint8_t CSubDlgBase::GetSelectedModule() const {
    if (m_pModuleCombo == nullptr || m_pModuleCombo->currentIndex() < 0) return 0xFF;
    return static_cast<std::uint8_t>(m_pModuleCombo->currentData().toUInt() & 0xFF);
}

// An address that is not in the list leaves the selection as it was.
void CSubDlgBase::SelectModule(std::uint8_t module) {
    if (m_pModuleCombo == nullptr) return;
    for (int i = m_pModuleCombo->count() - 1; i >= 0; --i) {
        if ((m_pModuleCombo->itemData(i).toUInt() & 0xFF) == module) {
            m_pModuleCombo->setCurrentIndex(i);
            return;
        }
    }
}

std::int32_t CSubDlgBase::RunCommand(int id) {
    SendMessage(brelo::WM_COMMAND, brelo::MakeWParam(static_cast<std::uint16_t>(id), brelo::BN_CLICKED));
    // A command that does not set m_nLastResult yields the value left by an earlier one.
    return m_nLastResult.load();
}

// Needs a non-null owner, unlike Connected(), which tests for it.
CBreloCommander& CSubDlgBase::Printer() const { return m_pOwner->Commander(); }

bool CSubDlgBase::Connected() const { return m_pOwner != nullptr && m_pOwner->IsConnected(); }

void CSubDlgBase::WatchFocus(int id) {
    // An unknown id is ignored. Each call installs one more filter, so a second call for the same
    // edit would send its command twice.
    if (QWidget* w = GetDlgItem(id)) w->installEventFilter(new FocusWatch(this, id, w));
}

std::uint32_t CSubDlgBase::SelectedData(const QComboBox* combo, std::uint32_t none) {
    if (combo == nullptr || combo->currentIndex() < 0) return none;
    return combo->currentData().toUInt();
}

QComboBox* CSubDlgBase::Combo(int id) const { return Item<QComboBox>(id); }

void CSubDlgBase::FillReaders(QComboBox* readers, const QString& deviceName, bool contactless) {
    readers->clear();
    // The record's names end at their terminator or their field's end.
    const auto name = [](const char16_t (&field)[64]) {
        int n = 0;
        while (n < 64 && field[n] != 0) ++n;
        return QString::fromUtf16(field, n);
    };
    if (Printer().m_pfnGetDeviceInfo != nullptr) {
        // Starts zeroed, so names the call does not fill in read as empty and add no entry.
        BreloDeviceInfo info{};
        const std::u16string device = deviceName.toStdU16String();
        Printer().GetDeviceInfo(&info, device.c_str(), std::int32_t{1});
        const QString first = name(contactless ? info.rfReader1 : info.icReader1);
        const QString second = name(contactless ? info.rfReader2 : info.icReader2);
        if (!first.isEmpty()) readers->addItem(first, QVariant::fromValue(1u));
        // The item data names the reader, not its place in the list: if only the second name is
        // present, it stands at index 0 but carries 2.
        if (!second.isEmpty()) readers->addItem(second, QVariant::fromValue(2u));
    }
    if (readers->count() > 0) readers->setCurrentIndex(0);
}

bool CSubDlgBase::CheckPreemption() {
    if (m_pOwner->GetPreemptionId() != 0xFFFF) return true;
    ShowBox(QStringLiteral("Preemption, First..."), brelo::MB_ICONWARNING);
    // Lets a caller of RunCommand see the refusal as -1 and not as the result of an earlier
    // command.
    m_nLastResult = -1;
    return false;
}

}  // namespace travik

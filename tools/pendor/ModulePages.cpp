// The module page base and the helpers the pages share: attach and detach
// of the module's link, the last echo for the status window, result
// errors, decimal reading, group texts, proposed file names, range clamps.
#include "ModulePages.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <algorithm>
#include <cstring>

#include "PendorIds.h"
#include "PendorIni.h"
#include "TestButton.h"
#include "platform/Format.h"
#include "platform/MessageBox.h"

namespace pendor {

using namespace brelo;

CModulePage::CModulePage(DialogTemplate t, QWidget* parent, const char16_t* openFailFormat)
    : CSubDlgBase(std::move(t), parent), m_openFailFormat(openFailFormat) {}

// Returns 1 once the page has a link to work on and 0 after telling the user that its own link did
// not open. With a shared slot nothing is opened here, so that branch cannot fail. In both
// successful cases WM_QLM_PACKET notifications go to the main window, not to the page.
int CModulePage::Attach(const ModuleEntry& entry, ModulePortSlot* sharedSlot) {
    CSubDlgBase::Attach(entry, sharedSlot);
    if (sharedSlot) {
        // The container owns the link; this page works on it.
        m_Qelm.UseSharedSlot(sharedSlot);
        m_Qelm.SetNotify(MainWindow(), WM_QLM_PACKET);
        return 1;
    }
    const std::int32_t code = m_Qelm.Open(entry);
    if (code != QLM_OK) {
        // The arguments follow the order of the format's placeholders, index first and then the
        // result. The cast shows a negative result as its 32-bit pattern.
        MessageBox(Format(m_openFailFormat, entry.nIndex, static_cast<std::uint32_t>(code)), u"",
                   MB_OK | MB_ICONWARNING, widget());
        return 0;
    }
    m_Qelm.SetNotify(MainWindow(), WM_QLM_PACKET);
    return 1;
}

void CModulePage::GetLastEcho(std::uint8_t header[12]) {
    if (!m_Qelm.IsOpen()) {
        // With the link closed the caller still gets a defined header of twelve zero bytes.
        std::memset(header, 0, 12);
        return;
    }
    m_Qelm.GetLastEcho(header);
}

void CModulePage::Detach() {
    m_Qelm.ClearLastEcho();
    // The echo is forgotten in either case, but a shared link stays open because the container and
    // its other pages still work on it.
    if (!SharesLink()) m_Qelm.Close();
}

void CModulePage::ShowResultError(std::int32_t code) {
    MessageBox(Format(u"*** Error (%08X (=%d)) ***", static_cast<std::uint32_t>(code), code), u"",
               MB_OK | MB_ICONWARNING, widget());
}

std::int32_t ParseDecimal(const QString& text) {
    const std::string s = text.toStdString();
    std::size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r')) ++i;
    bool negative = false;
    // Either sign is consumed, but only a minus sets the flag. Digits must follow at once: "- 5"
    // gives 0, while "-12x" stops at the x and gives -12.
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
    std::uint32_t v = 0;
    bool any = false;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
        v = v * 10u + static_cast<std::uint32_t>(s[i] - '0');  // wraps as a 32-bit word
        any = true;
    }
    if (!any) return 0;
    // Negating in unsigned arithmetic avoids signed overflow: "-2147483648" reaches 0x80000000,
    // whose negation is the same word and converts to the lowest 32-bit value.
    return static_cast<std::int32_t>(negative ? 0u - v : v);
}

QString DecodeGroupText(const std::vector<std::uint32_t>& words, int received) {
    // The count is bounded by the words present and by the 16-byte buffer, so a reply claiming 6
    // words with 3 in the vector copies 3, and a negative count copies none.
    const int n = std::clamp(received, 0, std::min(4, static_cast<int>(words.size())));
    std::uint8_t bytes[16] = {};
    if (n > 0) std::memcpy(bytes, words.data(), static_cast<std::size_t>(n) * 4);
    return QString::fromStdU16String(DecodeWordText(bytes, n * 4));
}

QString ProposedFileName(const QString& text, const QString& tag) {
    QString name;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        // The test works on UTF-16 units. Characters above 0xFF pass, and so do both halves of a
        // surrogate pair.
        if (u < 0x20 || (u >= 0x80 && u <= 0xFF)) continue;
        name += c;
    }
    return name + tag;
}

bool ClampRangeField(brelo::Dialog& page, int id, std::int32_t max) {
    auto* edit = page.Item<QLineEdit>(id);
    // False covers a missing field and an item without a range as well as a value that was already
    // in range.
    if (!edit || max <= 0) return false;
    const std::int32_t v = ParseDecimal(edit->text());
    if (v >= 0 && v <= max) return false;
    MessageBox(Format(u"Range is 0 ~ %d", max), u"", MB_OK | MB_ICONINFORMATION, page.widget());
    // With max 100, "-5" becomes 0 and "250" becomes 100. A value in range leaves the text exactly
    // as typed.
    edit->setText(v < 0 ? QStringLiteral("0") : QString::number(max));
    return true;
}

std::uint32_t StatusWordOf(const std::uint8_t* payload, int length) {
    // The first four payload bytes always land in the upper half, even in a short reply: 12 34 56
    // 78 with length 4 gives 0x1234567800000000 and so 0x12345678.
    return static_cast<std::uint32_t>(LastStatusOf(payload, length) >> 32);
}

std::uint64_t LastStatusOf(const std::uint8_t* payload, int length) {
    std::uint64_t v = 0;
    // All eight rounds run whatever the length, which keeps byte 0 in the top position. A null
    // payload gives 0.
    for (int i = 0; i < 8; ++i) v = (v << 8) | (i < length && payload ? payload[i] : 0u);
    return v;
}

QString StatusHexText(const std::uint8_t* payload, int length) {
    QString text;
    // A length of 2 or less gives an empty text and reads no byte. A length of 12 prints ten
    // bytes, grouped 4, 4, 1 and 1.
    for (int i = 0; i < length - 2; ++i) {
        if (i == 4 || i == 8 || i == 9 || i == 10) text += QLatin1Char(' ');
        text += QString::asprintf("%02X", payload[i]);
    }
    return text;
}

void CTestPage::StopRealTime() {
    // A timer id of 0 means none was recorded, so the fixed id is stopped instead. Box ids of 0
    // below mark a page without that check box.
    KillTimer(m_timerEcho ? m_timerEcho : TIMER_REALTIME_ECHO);
    KillTimer(m_timerStatus ? m_timerStatus : TIMER_REALTIME_STATUS);
    m_timerEcho = m_timerStatus = 0;
    if (m_idRealTimeEcho) CheckDlgButton(m_idRealTimeEcho, BST_UNCHECKED);
    if (m_idRealTimeStatus) CheckDlgButton(m_idRealTimeStatus, BST_UNCHECKED);
}

double CModulePage::PixelScale() const {
    const DialogTemplate& t = Template();
    const DialogBaseUnits own = BaseUnitsOf(DialogFont(t.fontName ? t.fontName : u"MS Shell Dlg", t.fontPoints));
    const DialogBaseUnits now = BaseUnits();
    // Callers divide by the result, so unusable font measures give 1 and never 0.
    if (own.x <= 0 || own.y <= 0 || now.x <= 0 || now.y <= 0) return 1.0;
    // The tighter axis decides, so pictures keep their proportions: 6 by 13 shrunk to 5 by 12
    // gives 5/6, about 0.83. A larger font never enlarges them.
    return std::min({1.0, double(now.x) / own.x, double(now.y) / own.y});
}

QRect CModulePage::PictureRect(int id) const {
    QWidget* w = GetDlgItem(id);
    if (!w) return QRect();
    const double k = PixelScale();
    const QRect g = w->geometry();
    return QRectF(g.x() / k, g.y() / k, g.width() / k, g.height() / k).toRect();
}

QSizeF CModulePage::SchematicScale() const {
    const DialogBaseUnits now = BaseUnits();
    if (now.x <= 0 || now.y <= 0) return QSizeF(1.0, 1.0);
    // The axes scale separately and without a cap, unlike PixelScale: base units of 6 by 11 give
    // 1.0 across and about 0.85 down.
    return QSizeF(now.x / 6.0, now.y / 13.0);
}

QRect CModulePage::SchematicRect(int id) const {
    QWidget* w = GetDlgItem(id);
    if (!w) return QRect();
    const QSizeF k = SchematicScale();
    const QRect g = w->geometry();
    return QRectF(g.x() / k.width(), g.y() / k.height(), g.width() / k.width(), g.height() / k.height()).toRect();
}

void WidenToEntries(QComboBox* list) {
    if (!list) return;
    QStyleOptionComboBox opt;
    opt.initFrom(list);
    const QRect field = list->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, list);
    int widest = 0;
    for (int i = 0; i < list->count(); ++i)
        widest = std::max(widest, list->fontMetrics().horizontalAdvance(list->itemText(i)));
    // The shortfall is measured on the text field but added to the whole list, so the arrow keeps
    // its room. A field of 80 with a widest entry of 95 grows the list by 17.
    const int lacks = widest + 2 - field.width();
    if (lacks > 0) list->resize(list->width() + lacks, list->height());
}

CPageCanvas::CPageCanvas(std::function<void(QPainter&)> paint) : paint_(std::move(paint)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void CPageCanvas::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The canvas must be a direct child of the page, since pos() is relative to the parent. For a
    // canvas at (20, 30), page point (20, 30) falls on its top left corner.
    p.translate(-pos());  // page coordinates
    paint_(p);
}

namespace {

// Shows a bit's name label at `y` across the box `r` (the next one goes
// `row` pixels lower), or hides it.
void StackLabel(QLabel* l, bool show, const QRect& r, int& y, int row) {
    // A hidden label leaves `y` alone, so the shown names close up without gaps.
    if (!show) {
        l->hide();
        return;
    }
    l->setGeometry(r.left(), y, r.width(), row);
    l->show();
    l->raise();
    y += row;
}

}  // namespace

bool CTestPage::IndicatorLit(int id) const {
    auto* b = Item<CTestButton>(id);
    return b && b->IsActive();
}

// Must run once before either Layout method, which index the label vectors without checking their
// size. The labels belong to the page widget; the vectors only point to them.
void CTestPage::BuildBitLabels(const char16_t* statusSection, bool translucent) {
    m_normalFont = widget()->font();
    m_highlightFont = m_normalFont;
    m_highlightFont.setItalic(true);
    m_highlightFont.setUnderline(true);
    m_highlightFont.setWeight(QFont::Bold);
    for (int n = 1; n <= 64; ++n)
        m_statusNames[n - 1] = QString::fromStdU16String(
            PendorIniString(statusSection, Format(u"StatusBit%02d", n), Format(u"Status-%02d", n)));
    for (int n = 1; n <= 7; ++n)
        m_echoNames[n - 1] =
            QString::fromStdU16String(PendorIniString(u"ECHO", Format(u"StatusBit%02d", n), Format(u"Status-%02d", n)));
    // The label builder: Tahoma at 11 pixels, hidden until a bit shows it.
    m_labelFont = m_normalFont;
    m_labelFont.setFamily(QStringLiteral("Tahoma"));
    // Rounded to the nearest pixel and held at 6 or more: a scale of 0.8 gives 8.8 and so 9.
    m_labelFont.setPixelSize(std::max(6, static_cast<int>(11 * PixelScale() + 0.5)));
    auto makeLabel = [this, translucent](const QString& text) {
        auto* l = new QLabel(text, widget());
        l->setFont(m_labelFont);
        if (translucent) l->setAttribute(Qt::WA_TranslucentBackground);
        l->hide();
        return l;
    };
    // An empty label fills slot 0 so that the index equals the bit number, while the name arrays
    // start at 0.
    m_statusLabels.push_back(makeLabel(QString()));
    for (int n = 1; n <= 64; ++n) m_statusLabels.push_back(makeLabel(m_statusNames[n - 1]));
    m_echoLabels.push_back(makeLabel(QString()));
    for (int n = 1; n <= 7; ++n) m_echoLabels.push_back(makeLabel(m_echoNames[n - 1]));
}

// Flags of 0x05 show labels 1 and 3 in adjacent rows; the top bit has no label and is ignored.
void CTestPage::LayoutEchoLabels(int idEchoBox, std::uint8_t flags) {
    QWidget* box = GetDlgItem(idEchoBox);
    if (!box) return;
    const QRect r = box->geometry();
    int y = r.top() + Scaled(5);
    for (int bit = 0; bit < 7; ++bit)
        StackLabel(m_echoLabels[static_cast<std::size_t>(bit + 1)], flags & (1u << bit), r, y, LabelRow());
}

void CTestPage::LayoutStatusLabels(int idStatusBox, const std::function<bool(int n, bool set)>& shown) {
    m_statusLabels[0]->hide();
    QWidget* box = GetDlgItem(idStatusBox);
    if (!box) return;
    const QRect r = box->geometry();
    // QRect::bottom() is the last row inside the box, so the 1 steps just below it.
    int y = r.bottom() + 1 + Scaled(10);
    // `shown` is asked about clear bits too, so a page may name a bit while it is off.
    for (int n = 1; n <= 64; ++n)
        StackLabel(m_statusLabels[static_cast<std::size_t>(n)], shown(n, (m_nLastStatus >> (n - 1)) & 1u), r, y,
                   LabelRow());
}

int CTestPage::Scaled(int px) const { return static_cast<int>(px * PixelScale() + 0.5); }

// 13 pixels of the page's own size, never lower than a line of the labels.
int CTestPage::LabelRow() const { return std::max(Scaled(13), QFontMetrics(m_labelFont).height()); }

QString CTestPage::RequestErrorText(std::int32_t code) {
    return QString::fromStdU16String(Format(u"*** Error (%08X (=%d)) ***", static_cast<std::uint32_t>(code), code));
}


}  // namespace pendor

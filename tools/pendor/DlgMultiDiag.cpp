// The multi-input hopper's diagnosis page.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QPaintEvent>
#include <bit>
#include <functional>

#include <QEvent>
#include "ModulePages.h"
#include "PendorIds.h"
#include "platform/Clock.h"

namespace pendor {

using namespace brelo;

namespace {

// PanelArea, LayoutFor and ShowDlgItem calls reach a panel as IDC_DG_CONTROLLER plus its entry
// number, so 736 to 742 must stay contiguous: entry 0 is the controller, entry 3 is hopper 3 at
// 739.
enum : int {
    IDC_DG_CONTROLLER = 736,  // 737-742 hoppers 1-6
    IDC_DG_MOVESHIFTER = 743, IDC_DG_POS = 744, IDC_DG_DISPENSE = 745, IDC_DG_HOPPER = 746,
    IDC_DG_NODISPENSE = 747, IDC_DG_NOEJECT = 748, IDC_DG_CANVAS = 749,
};
// Posted by the dispense worker as its last act, so that the join and the button change happen in
// WindowProc and not on the worker's thread.
constexpr UINT WM_DISPENSE_ENDED = WM_APP + 60;

const QColor kOff(62, 113, 64);
const QColor kOn(62, 246, 70);
const QColor kGrey(128, 128, 128);
const QColor kRed(202, 0, 0);

// The six hopper boxes start hidden; LayoutFor shows as many as the controller reports and
// replaces these positions with its own columns. Until then the boxes stand 94 units apart, a 90
// unit box and a gap of 4, so hopper 1 starts at 98 and hopper 6 at 568.
DialogTemplate DiagTemplate() {
    DialogTemplate t;
    t.id = IDD_DLG_MULTI_DISPENSER_DIAG;
    t.cx = kMultiDiagCx;
    t.cy = kMultiDiagCy;
    t.style = DLG_CHILD;
    auto& c = t.controls;
    c.push_back({Ctl::Custom, IDC_DG_CANVAS, u"", 0, 0, kMultiDiagCx, kMultiDiagCy});
    c.push_back({Ctl::GroupBox, IDC_DG_CONTROLLER, u"Controller", 4, 22, 90, 236});
    static const char16_t* const names[6] = {u"Hopper 1", u"Hopper 2", u"Hopper 3",
                                             u"Hopper 4", u"Hopper 5", u"Hopper 6"};
    for (int i = 0; i < 6; ++i)
        c.push_back({Ctl::GroupBox, IDC_DG_CONTROLLER + 1 + i, names[i], 98 + i * 94, 22, 90, 236, CTL_HIDDEN});
    c.push_back({Ctl::Button, IDC_DG_DISPENSE, u"Dispense", 4, 4, 50, 14});
    c.push_back({Ctl::Static, IDC_STATIC, u"Hopper :", 60, 7, 30, 8});
    c.push_back({Ctl::DropDownList, IDC_DG_HOPPER, u"", 92, 5, 40, 80});
    c.push_back({Ctl::CheckBox, IDC_DG_NODISPENSE, u"No Dispense from Hopper", 140, 6, 104, 10});
    c.push_back({Ctl::CheckBox, IDC_DG_NOEJECT, u"No Eject from Shifter", 248, 6, 90, 10});
    c.push_back({Ctl::Button, IDC_DG_MOVESHIFTER, u"Move Shifter", 340, 4, 50, 14, CTL_HIDDEN | CTL_DISABLED});
    c.push_back({Ctl::Static, IDC_STATIC, u"Pos :", 396, 7, 20, 8, CTL_HIDDEN});
    c.push_back({Ctl::DropDownList, IDC_DG_POS, u"", 418, 5, 30, 60, CTL_HIDDEN | CTL_DISABLED});
    return t;
}

// Sized in pixels, because FittingFont steps pixelSize() down and the painting code measures rows
// and caption strips from this font's height.
QFont ListFont() {
    QFont f(QStringLiteral("Consolas"));
    f.setStyleHint(QFont::Monospace);
    f.setPixelSize(10);
    return f;
}

QFont HeaderFont() {
    QFont f(QStringLiteral("Consolas"));
    f.setStyleHint(QFont::Monospace);
    f.setPixelSize(13);
    f.setBold(true);
    return f;
}

// Pen and brush get the same colour, so the outline belongs to the lamp. Both stay changed on the
// painter afterwards, so callers set their own again before drawing anything else.
void Lamp(QPainter& p, const QRect& r, bool on, bool round = false) {
    p.setPen(on ? kOn : kOff);
    p.setBrush(on ? kOn : kOff);
    if (round) p.drawEllipse(r);
    else p.drawRect(r);
}

// A frame with a caption strip on its left, the caption reading upwards;
// returns the content area.
// `f` made smaller (down to 6 pixels) until `text` fits `width`.
QFont FittingFont(QFont f, const QString& text, int width) {
    while (QFontMetrics(f).horizontalAdvance(text) > width && f.pixelSize() > 6) f.setPixelSize(f.pixelSize() - 1);
    // At 6 pixels the loop gives up and the text may still be too wide. The font must come in with
    // a pixel size: one set in points reports -1 and would be returned unchanged.
    return f;
}

// The transform, font and text pen are restored before returning, but the light grey pen and the
// empty brush set for the border remain on the painter.
QRect CaptionedFrame(QPainter& p, const QRect& frame, const QString& caption) {
    // Taken from the unshrunk list font, so the strip has the same width in every frame even where
    // a long caption gets a smaller font.
    const int strip = QFontMetrics(ListFont()).height();
    // A caption longer than its frame is tall gets a smaller font.
    const QFont f = FittingFont(ListFont(), caption, frame.height() - 2);
    p.setPen(QColor(202, 202, 202));
    p.setBrush(Qt::NoBrush);
    p.drawRect(frame.adjusted(0, 0, -1, -1));
    const QRect s(frame.left(), frame.top(), strip, frame.height());
    p.fillRect(s, QColor(196, 196, 196));
    p.save();
    p.setFont(f);
    p.setPen(Qt::black);
    // With the origin at the strip's bottom left and a turn of -90 degrees, x runs up the strip
    // and y runs across it. That is why the text rectangle swaps the strip's height and width.
    p.translate(s.left(), s.bottom());
    p.rotate(-90);
    p.drawText(QRect(0, 0, s.height(), s.width()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, caption);
    p.restore();
    // QRect::right() is the last pixel inside, hence the +1. A frame at 0, 100 wide, with a strip
    // of 12 gives a content area from 12, 88 wide, and after the 2 pixel margins from 14, 84 wide.
    // A very small frame can give an empty rectangle.
    return QRect(s.right() + 1, frame.top(), frame.right() - s.right(), frame.height()).adjusted(2, 2, -2, -2);
}

// Keeps the canvas as large as the page it covers.
class CanvasFollower : public QObject {
public:
    // The canvas is the parent, so the filter is deleted along with it and does not outlive the
    // pointer it holds.
    explicit CanvasFollower(QWidget* canvas) : QObject(canvas), canvas_(canvas) {}
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Resize) {
            if (auto* page = qobject_cast<QWidget*>(o)) canvas_->setGeometry(page->rect());
        }
        // Returning false lets the page handle the resize as well; the filter just listens.
        return false;
    }

private:
    QWidget* canvas_;
};

// The canvas covering the page: paints the panels from the page's buffer.
class DiagCanvas : public QWidget {
public:
    explicit DiagCanvas(std::function<void(QPainter&, const QRect&)> paint) : paint_(std::move(paint)) {
        // The canvas lies on top of the whole page. Without this attribute it would take the
        // clicks meant for the buttons, check boxes and lists beneath it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent* e) override {
        QPainter p(this);
        // The rectangle is the bounding box of the update region, so it can also touch panels
        // lying between the ones that were marked dirty.
        paint_(p, e->rect());
    }

private:
    std::function<void(QPainter&, const QRect&)> paint_;
};

}  // namespace

CDlgMulti_Dispenser_Diag::CDlgMulti_Dispenser_Diag(QWidget* parent)
    : CModulePage(DiagTemplate(), parent, u"[Multi Dispenser %X] Open Failed... (code:%08X)") {}

// The worker uses this object and its m_Qelm, so it has to end first; destroying a std::thread
// that is still joinable would also terminate the program. The join waits for as long as
// MultiEject takes.
CDlgMulti_Dispenser_Diag::~CDlgMulti_Dispenser_Diag() {
    StopRefresh();
    if (m_dispense.joinable()) m_dispense.join();
}

unsigned CDlgMulti_Dispenser_Diag::TimerId() { return TIMER_DIAG_REFRESH; }

// One tick every 200 ms. The id returned is kept because WindowProc compares it with the WM_TIMER
// it receives, and zero stands for no running timer.
void CDlgMulti_Dispenser_Diag::StartRefresh() { m_nTimer = static_cast<unsigned>(SetTimer(TimerId(), 200)); }

void CDlgMulti_Dispenser_Diag::StopRefresh() {
    if (m_nTimer) KillTimer(m_nTimer);
    // With the id cleared, a WM_TIMER already under way no longer leads to Refresh, and a second
    // call does nothing.
    m_nTimer = 0;
}

void CDlgMulti_Dispenser_Diag::Detach() {
    // The Dispense worker ends before the link it uses can close.
    if (m_dispense.joinable()) m_dispense.join();
    // The worker's message may still be queued after this join. DispenseEnded then finds nothing
    // joinable or, if a new dispense has begun, a cleared flag, and leaves the new worker alone.
    m_dispenseDone = false;
    EnableDlgItem(IDC_DG_DISPENSE, true);
    CModulePage::Detach();
}

bool CDlgMulti_Dispenser_Diag::OnInitDialog() {
    m_pCanvas = new DiagCanvas([this](QPainter& p, const QRect& r) { PaintPanels(p, r); });
    ReplaceControl(IDC_DG_CANVAS, m_pCanvas);
    // The canvas comes first in the template, so it has to be lifted above the controls created
    // after it or the group boxes would cover the panels.
    m_pCanvas->raise();
    // The canvas covers the page at whatever size the container gives it.
    m_pCanvas->setGeometry(widget()->rect());
    // The filter reacts to later resizes alone, which is why the present size is set by hand just
    // before.
    widget()->installEventFilter(new CanvasFollower(m_pCanvas));
    return true;
}

// The extra column is the controller's. At 800 pixels, two hoppers give 800 / 3 = 266, capped at
// 240, and five give 800 / 6 = 133.
int CDlgMulti_Dispenser_Diag::ColumnWidthFor(int clientWidth, int hoppers) {
    return std::min(240, clientWidth / (hoppers + 1));
}

// The high four bits carry the hopper and the low ones the flags. Hopper 3 gives 0x31, or 0x39
// without ejecting. No dispense fills the high bits, so the chosen hopper is lost: 0xF1 whatever
// the list says. Auto, and a list with no selection (index -1), both give 0x01.
std::uint8_t CDlgMulti_Dispenser_Diag::DispenseParameter(int hopperChoice, bool noDispense, bool noEject) {
    std::uint8_t p = hopperChoice <= 0 ? 0x01 : static_cast<std::uint8_t>(hopperChoice * 16 + 1);
    if (noDispense) p |= 0xF0;
    if (noEject) p |= 0x08;
    return p;
}

// Converts from the drawing's own pixels to the page's. toAlignedRect rounds outwards, so no edge
// is cut off: at scale 1.5, x 5 and width 83 become 7.5 and 124.5, and then 7 and 125.
QRect CDlgMulti_Dispenser_Diag::PanelArea(int entry) const {
    const QRect drawn = DrawnPanelArea(entry);
    const double k = PixelScale();
    return QRectF(drawn.x() * k, drawn.y() * k, drawn.width() * k, drawn.height() * k).toAlignedRect();
}

// The margins keep the panel inside its group box, with 16 pixels at the top left for the title.
// An absent rectangle yields an empty one, which PaintPanels skips.
QRect CDlgMulti_Dispenser_Diag::DrawnPanelArea(int entry) const {
    const QRect g = PictureRect(IDC_DG_CONTROLLER + entry);
    return g.isNull() ? QRect() : g.adjusted(4, 16, -4, -4);
}

// Runs on each timer tick: controller first, then every counted hopper, then the repaint. If the
// controller does not answer, the previous words and picture stay; a hopper that does not answer
// gets zero words, so its panel shows no lines and unlit lamps.
void CDlgMulti_Dispenser_Diag::Refresh() {
    CPacket status;
    if (m_Qelm.GetStatusMulti(status) != QLM_OK) return;
    // The upper half of the 64-bit status becomes word A in out[0] and the lower half word B in
    // out[1], the order the text and drawing methods expect. An answer without payload clears
    // both.
    auto words = [](const CPacket& p, std::uint32_t out[2]) {
        const std::uint64_t v = LastStatusOf(p.Payload(), p.PayloadLength());
        out[0] = static_cast<std::uint32_t>(v >> 32);
        out[1] = static_cast<std::uint32_t>(v);
        if (p.PayloadLength() <= 0) out[0] = out[1] = 0;
    };
    words(status, m_words[0]);
    // Bits 4 to 9 of word A are the "hopper connected" flags, so 0x30 counts as two hoppers. The
    // mask also limits the count to six, the number of hopper boxes.
    const int count = std::popcount((m_words[0][0] >> 4) & 0x3Fu);
    if (count == 0) return;
    for (int h = 1; h <= count; ++h) {
        // The pauses add up within one tick: with six hoppers at least 60 ms pass here, on top of
        // the queries themselves.
        Sleep(10);
        CPacket hs;
        if (m_Qelm.GetStatusHopper(hs, static_cast<std::uint8_t>(h)) == QLM_OK) words(hs, m_words[h]);
        else m_words[h][0] = m_words[h][1] = 0;
    }
    // The layout is redone just for a new count, because LayoutFor refills the lists and puts the
    // hopper choice back to Auto. It repaints the whole canvas itself, hence the early return.
    if (!m_bLaidOut || count != m_nLaidOut) {
        LayoutFor(count);
        return;
    }
    QRegion dirty;
    for (int e = 0; e <= m_nLaidOut; ++e) dirty += PanelArea(e);
    if (m_pCanvas) m_pCanvas->update(dirty);
}

void CDlgMulti_Dispenser_Diag::LayoutFor(int hoppers) {
    m_nLaidOut = hoppers;
    m_bLaidOut = true;
    for (int i = 1; i <= 6; ++i) ShowDlgItem(IDC_DG_CONTROLLER + i, i <= hoppers);
    QWidget* controller = GetDlgItem(IDC_DG_CONTROLLER);
    const QRect c = controller->geometry();
    // The columns with their gaps end inside the page, as far from its right
    // edge as the first one starts from its left.
    // The widest column and the gaps are pixels of the page's own size.
    const double k = PixelScale();
    // Scaled with the page and rounded to the nearest pixel, but at least 1 so that neighbouring
    // columns stay apart.
    const int gap = std::max(1, static_cast<int>(4 * k + 0.5));
    // For a page 800 wide at scale 1, a left margin of 6 and three hoppers: (800 - 12 - 12) / 4 =
    // 194, less than the 200 from ColumnWidthFor. The columns start at 6, 204, 402 and 600 and end
    // at 794, 6 short of the right edge.
    const int room = (widget()->width() - 2 * std::max(0, c.left()) - gap * hoppers) / (hoppers + 1);
    const int widest = static_cast<int>(ColumnWidthFor(static_cast<int>(widget()->width() / k), hoppers) * k);
    const int width = std::max(1, std::min(widest, room));
    // c is a copy of the controller's geometry, so moving the controller box in the first pass
    // does not shift the columns after it.
    for (int i = 0; i <= hoppers; ++i)
        GetDlgItem(IDC_DG_CONTROLLER + i)->setGeometry(c.left() + i * (width + gap), c.top(), width, c.height());
    if (auto* list = Item<QComboBox>(IDC_DG_HOPPER)) {
        list->clear();
        // Auto has to stay at index 0: OnDispense passes the list index straight to
        // DispenseParameter as the hopper number.
        list->addItem(QStringLiteral("Auto"));
        for (int i = 1; i <= hoppers; ++i) list->addItem(QString::number(i));
        list->setCurrentIndex(0);
        WidenToEntries(list);
    }
    if (auto* pos = Item<QComboBox>(IDC_DG_POS)) {
        // Number of shifter positions by hopper count: three hoppers give A, B and C, while five
        // and six still have four positions.
        static const int k[7] = {0, 1, 2, 3, 4, 4, 4};
        pos->clear();
        for (int i = 0; i < k[std::clamp(hoppers, 0, 6)]; ++i) pos->addItem(QString(QChar(u'A' + i)));
        pos->setCurrentIndex(0);
        WidenToEntries(pos);
    }
    if (m_pCanvas) m_pCanvas->update();
}

// Walks word A and then word B from the lowest bit up; PaintPanels relies on that order for its
// colours. With a = 0x00100014 and n = 1, bits 2, 4 and 20 give "ready", "hopper 1 connected" and
// "shifter at A pos.".
QStringList CDlgMulti_Dispenser_Diag::ControllerLines(std::uint32_t a, std::uint32_t b, int n) {
    static const char* const a0[4] = {"initializing", "dispensing", "ready", "running"};
    static const char* const cards[8] = {"card at sensor A-0", "card at sensor A-1", "card at sensor B-0",
                                         "card at sensor B-1", "card at sensor C-0", "card at sensor C-1",
                                         "card at sensor D-0", "card at sensor D-1"};
    QStringList out;
    for (int bit = 0; bit < 64; ++bit) {
        const bool wordB = bit >= 32;
        const int k = bit & 31;
        if (!(((wordB ? b : a) >> k) & 1u)) continue;
        QString text;
        bool hidden = false;
        if (!wordB) {
            if (k <= 3) text = QString::fromLatin1(a0[k]);
            else if (k <= 9) text = QStringLiteral("hopper %1 connected").arg(k - 3);
            else if (k <= 15) text = QStringLiteral("hopper %1 running").arg(k - 9), hidden = k - 9 > n;
            else if (k == 18) text = QStringLiteral("left limit sensor");
            else if (k == 19) text = QStringLiteral("right limit sensor");
            else if (k >= 20 && k <= 23) text = QStringLiteral("shifter at %1 pos.").arg(QChar(u'A' + (k - 20)));
            else if (k >= 24) text = QString::fromLatin1(cards[k - 24]);
            // Positions B, C and D exist only with 2, 3 and 4 hoppers.
            int pos = -1;
            if (k >= 20 && k <= 23) pos = k - 20;
            // Two card sensors belong to each position, so bits 28 and 29 both give 2, position C.
            if (k >= 24) pos = (k - 24) / 2;
            // Position C (2) is hidden with two hoppers, as 2 < 3, and shown with three. Position
            // A is exempt from the test.
            if (pos >= 1 && n < pos + 1) hidden = true;
        } else {
            if (k == 0) text = QStringLiteral("init. error");
            else if (k == 1) text = QStringLiteral("ejection failed");
            else if (k == 3) text = QStringLiteral("command failed");
            else if (k >= 4 && k <= 9) text = QStringLiteral("failed to control hopper %1").arg(k - 3), hidden = k - 3 > n;
            else if (k >= 10 && k <= 15) text = QStringLiteral("hopper %1 empty").arg(k - 9), hidden = k - 9 > n;
            else if (k >= 16 && k <= 21) text = QStringLiteral("error from hopper %1").arg(k - 15), hidden = k - 15 > n;
        }
        // Bits without a name are still listed, numbered from 1 across both words: bit 16 of word
        // A reads "(17th bit)" and bit 2 of word B "(35th bit)".
        if (text.isEmpty()) text = QStringLiteral("(%1th bit)").arg(bit + 1);
        if (!hidden) out << text;
    }
    return out;
}

// Same bit order as ControllerLines, but nothing is hidden here: each set bit yields a line, named
// or not.
QStringList CDlgMulti_Dispenser_Diag::HopperLines(std::uint32_t a, std::uint32_t b) {
    QStringList out;
    for (int bit = 0; bit < 64; ++bit) {
        const bool wordB = bit >= 32;
        const int k = bit & 31;
        if (!(((wordB ? b : a) >> k) & 1u)) continue;
        QString text;
        if (!wordB) {
            switch (k) {
            case 1: text = QStringLiteral("dispensing"); break;
            case 16: text = QStringLiteral("ready"); break;
            case 17: text = QStringLiteral("running command"); break;
            case 25: text = QStringLiteral("near empty"); break;
            case 26: text = QStringLiteral("empty"); break;
            case 27: text = QStringLiteral("detect lock sensor"); break;
            case 28: text = QStringLiteral("detect contact sensor"); break;
            case 29: text = QStringLiteral("card at out sensor"); break;
            case 30: text = QStringLiteral("rear hooked"); break;
            case 31: text = QStringLiteral("front hooked"); break;
            default: break;
            }
        } else if (k == 1) {
            text = QStringLiteral("failed to dispense");
        } else if (k == 16) {
            text = QStringLiteral("init. error");
        }
        if (text.isEmpty()) text = QStringLiteral("(%1th bit)").arg(bit + 1);
        out << text;
    }
    return out;
}

void CDlgMulti_Dispenser_Diag::PaintPanels(QPainter& screen, const QRect& dirty) {
    if (widget()->isMinimized()) return;
    // Each panel is composed off screen, at the screen's resolution, and
    // copied in one block. It is drawn in the page's own pixels, scaled to
    // the page's size.
    const double k = PixelScale();
    const qreal ratio = m_pCanvas ? m_pCanvas->devicePixelRatioF() : 1.0;
    for (int e = 0; e <= m_nLaidOut; ++e) {
        const QRect onPage = PanelArea(e);
        const QRect area = DrawnPanelArea(e);
        if (onPage.isEmpty() || !onPage.intersects(dirty)) continue;
        // The pixmap is sized in device pixels: a 125 by 300 panel at ratio 2 needs 250 by 600.
        // Setting the ratio on it afterwards lets the drawing go on in page coordinates.
        QPixmap buffer((QSizeF(onPage.size()) * ratio).toSize());
        buffer.setDevicePixelRatio(ratio);
        // A new QPixmap holds undefined content, so all of it is filled before the panel is drawn.
        buffer.fill(widget()->palette().color(QPalette::Button));
        {
            // The painter lives in its own block so that it has finished with the buffer before
            // the buffer is copied to the screen.
            QPainter p(&buffer);
            // Scaling comes first, so the translation that follows counts in the drawing's own
            // pixels and brings the panel's corner to the buffer's origin.
            p.scale(k, k);
            p.translate(-area.topLeft());
            const std::uint32_t a = m_words[e][0], b = m_words[e][1];
            const QStringList lines = e == 0 ? ControllerLines(a, b, m_nLaidOut) : HopperLines(a, b);
            // The list is 200 pixels high where the panel has room for it
            // and the pictures below; a smaller panel keeps the same shares.
            const QRect list(area.left(), area.top(), area.width(), std::min(200, area.height() * 3 / 5));
            p.setPen(Qt::black);
            p.setBrush(Qt::white);
            p.drawRect(list.adjusted(0, 0, -1, -1));
            p.save();
            // Lines beyond the list's height are cut off here; the list does not scroll.
            p.setClipRect(list.adjusted(1, 1, -1, -1));
            p.setFont(ListFont());
            const int lineHeight = QFontMetrics(ListFont()).height();
            int y = list.top() + 2;
            // Word A lines in black, word B lines in red: word B bits come last.
            const QStringList aLines = e == 0 ? ControllerLines(a, 0, m_nLaidOut) : HopperLines(a, 0);
            for (int i = 0; i < lines.size(); ++i) {
                // The same lines are hidden in both lists, so the length of aLines is exactly
                // where word B begins in lines.
                p.setPen(i < aLines.size() ? QColor(Qt::black) : kRed);
                p.drawText(QRect(list.left() + 2, y, list.width() - 4, lineHeight), Qt::TextSingleLine, lines[i]);
                y += lineHeight;
            }
            p.restore();
            const QRect rest(area.left(), list.bottom() + 1, area.width(), area.bottom() - list.bottom());
            if (e == 0) DrawController(p, rest);
            else DrawHopper(p, rest, e);
        }
        screen.drawPixmap(onPage.topLeft(), buffer);
    }
}

void CDlgMulti_Dispenser_Diag::DrawController(QPainter& p, const QRect& rest) {
    const std::uint32_t a = m_words[0][0], b = m_words[0][1];
    const int strip = QFontMetrics(ListFont()).height();
    const int top = rest.top() + 8;
    p.setFont(HeaderFont());
    p.setPen(kGrey);
    const int headerHeight = QFontMetrics(HeaderFont()).height();
    // The strip and 4 pixels of margin are what CaptionedFrame takes from each row, so the titles
    // stand above the columns drawn in the rows.
    const int inner = rest.width() - strip - 4;
    const int colW = inner / 3;
    static const char* const titles[3] = {"Card Empty", "Shift", "Card In"};
    // Each title stays inside its own column: a smaller font where it is
    // wider, and never drawn over its neighbour.
    for (int i = 0; i < 3; ++i) {
        const QString title = QString::fromLatin1(titles[i]);
        const QRect cell(rest.left() + strip + 2 + i * colW, top, colW, headerHeight);
        p.save();
        p.setClipRect(cell);
        p.setFont(FittingFont(HeaderFont(), title, colW));
        p.drawText(cell, Qt::AlignHCenter | Qt::TextSingleLine, title);
        p.restore();
    }
    const int rowsTop = top + headerHeight + 4;
    // At least 1, since the row height is divided by it and no hoppers may be laid out yet.
    const int n = std::max(1, m_nLaidOut);
    // Every row gives up 4 pixels for the gap below it. With 160 pixels and three hoppers a row is
    // (160 - 12) / 3 = 49 high and the next starts 53 lower.
    const int rowH = (rest.bottom() - rowsTop - 4 * n) / n;
    if (rowH <= 0) return;
    // Hopper 5 shares position D with hopper 4, and hopper 6 shares C with hopper 3, so their
    // shift and card lamps light together.
    static const int posOfRow[6] = {0, 1, 2, 3, 3, 2};  // A, B, C, D, D, C
    for (int h = 1; h <= m_nLaidOut; ++h) {
        const QRect frame(rest.left(), rowsTop + (h - 1) * (rowH + 4), rest.width(), rowH);
        const QRect content = CaptionedFrame(p, frame, QStringLiteral("Hop.%1").arg(h));
        const int cw = content.width() / 3;
        const QRect empty(content.left(), content.top(), cw, content.height());
        const QRect shift(content.left() + cw, content.top(), cw, content.height());
        const QRect cardIn(content.left() + 2 * cw, content.top(), cw, content.height());
        // Card Empty: a square holding a round lamp.
        const int side = std::min(empty.width(), empty.height());
        QRect sq(0, 0, side, side);
        sq.moveCenter(empty.center());
        p.setPen(kGrey);
        p.setBrush(Qt::white);
        p.drawRect(sq.adjusted(0, 0, -1, -1));
        // Bit 9 + h of word B is the one ControllerLines lists as "hopper h empty": bit 10 for
        // hopper 1.
        Lamp(p, sq.adjusted(3, 3, -3, -3), (b >> (9 + h)) & 1u, true);
        // Shift: the rail, a post and two lamps; in a row lower than the
        // post, post and lamps shrink to the row.
        const int pos = posOfRow[h - 1];
        const bool at = (a >> (20 + pos)) & 1u;
        const int postH = std::min(44, content.height());
        // Keeps the proportion of 15 to 44: a row 22 pixels high gets lamps of 7.
        const int lampH = std::max(1, postH * 15 / 44);
        p.fillRect(QRect(shift.left(), shift.center().y() - 2, shift.width(), 4), Qt::black);
        QRect post(0, 0, 18, postH);
        post.moveCenter(shift.center());
        p.fillRect(post, kGrey);
        Lamp(p, QRect(post.left(), post.top(), 18, lampH), at);
        Lamp(p, QRect(post.left(), post.bottom() + 1 - lampH, 18, lampH), at);
        // Card In: the position's two sensors.
        QRect ci(cardIn.left() + 2, 0, cardIn.width() - 4, postH);
        ci.moveCenter(QPoint(ci.center().x(), cardIn.center().y()));
        // Hopper 2 is at position 1, so its lamps read bits 26 and 27, sensors B-0 and B-1.
        Lamp(p, QRect(ci.left(), ci.top(), ci.width(), lampH), (a >> (24 + 2 * pos)) & 1u);
        Lamp(p, QRect(ci.left(), ci.bottom() + 1 - lampH, ci.width(), lampH), (a >> (25 + 2 * pos)) & 1u);
    }
}

// Three frames of equal height, one above the other, all lit from word A; errors in word B appear
// in the text list alone.
void CDlgMulti_Dispenser_Diag::DrawHopper(QPainter& p, const QRect& rest, int entry) {
    const std::uint32_t a = m_words[entry][0];
    const int top = rest.top() + 4;
    const int h = (rest.bottom() - top) / 3;
    if (h <= 0) return;
    auto bit = [a](int k) { return ((a >> k) & 1u) != 0; };
    // Contact.
    QRect c = CaptionedFrame(p, QRect(rest.left(), top, rest.width(), h), QStringLiteral("Contact"));
    int side = std::min(c.width(), c.height());
    QRect sq(0, 0, side, side);
    sq.moveCenter(c.center());
    QRect block(sq.left() + side / 5, sq.top(), side - 2 * (side / 5), side * 7 / 10);
    p.fillRect(block, kGrey);
    p.setPen(Qt::black);
    p.setBrush(Qt::white);
    p.drawRect(block.adjusted(block.width() / 4, block.height() / 4, -block.width() / 4, -block.height() / 4));
    // The lamp below the block, as high as the square leaves it room for.
    const int gap = std::min(5, side / 15);
    // With a side of 60 the block is 42 high and the gap 4, so 60 - 42 - 4 = 14 pixels remain and
    // the lamp ends level with the square. In a very small square nothing remains and the lamp is
    // left out.
    const int lampH = std::min(15, sq.bottom() - block.bottom() - gap);
    if (lampH > 0) Lamp(p, QRect(block.left(), block.bottom() + 1 + gap, block.width(), lampH), bit(28));
    // Emptiness.
    c = CaptionedFrame(p, QRect(rest.left(), top + h, rest.width(), h), QStringLiteral("Emptiness"));
    side = std::min(c.width(), c.height());
    sq = QRect(0, 0, side, side);
    sq.moveCenter(c.center());
    p.setPen(QPen(kGrey, 5));
    p.setBrush(Qt::NoBrush);
    // The pen is 5 pixels wide and centred on the line, so the rectangle is drawn inwards to keep
    // the stroke within the square.
    p.drawRect(sq.adjusted(2, 2, -3, -3));
    const QRect bin = sq.adjusted(6, 6, -6, -6);
    p.setPen(Qt::black);
    p.setBrush(bit(26) ? kOn : kOff);
    p.drawRect(bin);
    // Empty lights the whole bin and takes precedence; near empty alone lights its bottom fifth.
    if (!bit(26) && bit(25)) {
        p.setPen(kOn);
        p.setBrush(kOn);
        p.drawRect(QRect(bin.left() + 1, bin.bottom() - bin.height() / 5, bin.width() - 1, bin.height() / 5));
    }
    // Conveyer.
    c = CaptionedFrame(p, QRect(rest.left(), top + 2 * h, rest.width(), h), QStringLiteral("Conveyer"));
    // The conveyer is drawn for a frame at least 72 pixels high (the
    // sensor boxes reach 36 pixels below its middle); a lower frame gets
    // the same picture made lower.
    const double k = std::min(1.0, c.height() / 72.0);
    // Scales lengths and keeps them at 1 pixel or more. In a frame 36 high k is 0.5, so v(45) is
    // 23 and v(5) is 3; the boxes keep their width of 18.
    const auto v = [k](int px) { return std::max(1, static_cast<int>(px * k + 0.5)); };
    const int belt = c.center().y() - v(14);
    p.setPen(QPen(QColor(50, 50, 50), v(5)));
    p.drawLine(c.left(), belt, c.right(), belt);
    const int m = c.width() / 10;
    // Fifteen units fit between the margins and the last box starts at the fourteenth. At a width
    // of 170, m is 17 and u is 9, so the boxes start at 17, 80 and 143.
    const int u = (c.width() - 2 * m) / 15;
    p.fillRect(QRect(c.left() + m, c.top(), 18, belt - c.top()), Qt::black);
    p.setPen(Qt::black);
    p.setBrush(Qt::black);
    const QPoint tr(c.left() + m + 18, c.top());
    p.drawPolygon(QPolygon({tr, QPoint(tr.x() + v(8), tr.y() + v(8)), QPoint(tr.x(), tr.y() + v(8))}));
    const int xs[3] = {m, m + 7 * u, m + 14 * u};
    const int tops[3] = {belt + v(5), belt + v(5), belt - v(22)};
    // From left to right: rear hooked, front hooked, card at out sensor. The first two boxes hang
    // below the belt and the third straddles it.
    const bool lit[3] = {bit(30), bit(31), bit(29)};
    for (int i = 0; i < 3; ++i) {
        const QRect box(c.left() + xs[i], tops[i], 18, v(45));
        p.fillRect(box, kGrey);
        Lamp(p, QRect(box.left(), box.top(), 18, v(15)), lit[i]);
        Lamp(p, QRect(box.left(), box.bottom() + 1 - v(15), 18, v(15)), lit[i]);
    }
}

void CDlgMulti_Dispenser_Diag::OnDispense() {
    // One worker at a time: the button comes back when it has ended.
    if (m_dispense.joinable()) return;
    EnableDlgItem(IDC_DG_DISPENSE, false);
    auto* list = Item<QComboBox>(IDC_DG_HOPPER);
    // The controls are read here, before the thread starts, and the worker gets the finished byte
    // by value, so it does not touch any widget.
    const std::uint8_t parameter = DispenseParameter(list ? list->currentIndex() : 0,
                                                     IsDlgButtonChecked(IDC_DG_NODISPENSE) == BST_CHECKED,
                                                     IsDlgButtonChecked(IDC_DG_NOEJECT) == BST_CHECKED);
    // Must come before the thread starts: cleared later, it could wipe out the worker's true, and
    // DispenseEnded would not join or enable the button again.
    m_dispenseDone = false;
    const HWND page = GetSafeHwnd();
    m_dispense = std::thread([this, parameter, page] {
        m_Qelm.MultiEject(parameter, 0, true);
        // Set before the message is posted, so the flag is already true when DispenseEnded looks
        // at it.
        m_dispenseDone = true;
        brelo::PostMessage(page, WM_DISPENSE_ENDED);
    });
}

void CDlgMulti_Dispenser_Diag::DispenseEnded() {
    // The flag shows that the worker is past MultiEject, so the join returns almost at once and
    // does not hold up the page.
    if (m_dispense.joinable() && m_dispenseDone) {
        m_dispense.join();
        EnableDlgItem(IDC_DG_DISPENSE, true);
    }
}

// 0xF9 is what DispenseParameter gives with both boxes checked: no dispense and no eject. Unlike
// OnDispense, the call runs on the caller's thread, so the page waits for it.
void CDlgMulti_Dispenser_Diag::OnMoveShifter() { m_Qelm.MultiEject(0xF9, 1, false); }

bool CDlgMulti_Dispenser_Diag::OnCommand(int id, int code) {
    if (code != BN_CLICKED) return false;
    if (id == IDC_DG_DISPENSE) return OnDispense(), true;
    if (id == IDC_DG_MOVESHIFTER) return OnMoveShifter(), true;
    return false;
}

LRESULT CDlgMulti_Dispenser_Diag::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    // Other timers, and ticks arriving after StopRefresh, go on to the base class.
    if (msg == WM_TIMER && m_nTimer && wParam == m_nTimer) return Refresh(), 0;
    if (msg == WM_DISPENSE_ENDED) return DispenseEnded(), 0;
    return CModulePage::WindowProc(msg, wParam, lParam);
}

}  // namespace pendor

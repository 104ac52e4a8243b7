// Owner-drawn combo boxes: items that draw themselves, in the closed box
// and in the open list through one delegate, and the line-style combo that
// draws a sample of each pen style.
#include "shell/LineCombo.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QStylePainter>

namespace {

// Any value outside 0 to 4 gives NoPen, which Draw takes as "background only, no line".
Qt::PenStyle PenStyleOf(int value) {
    switch (value) {
        case 0: return Qt::SolidLine;
        case 1: return Qt::DashLine;
        case 2: return Qt::DotLine;
        case 3: return Qt::DashDotLine;
        case 4: return Qt::DashDotDotLine;
        default: return Qt::NoPen;
    }
}

// The open list draws its items through the same records.
class ItemDelegate : public QStyledItemDelegate {
public:
    // The combo is also the delegate's QObject parent and so frees it; setItemDelegate alone takes
    // no ownership.
    explicit ItemDelegate(CCustomCombo* combo) : QStyledItemDelegate(combo), combo_(combo) {}
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        unsigned state = 0;
        // Hovering counts as selection. ODS_COMBOBOXEDIT is left out, so list rows get neither
        // DrawItem's fill nor the dotted focus frame.
        if (option.state & (QStyle::State_Selected | QStyle::State_MouseOver)) state |= ODS_FOCUS | ODS_SELECTED;
        if (!(option.state & QStyle::State_Enabled)) state |= ODS_DISABLED;
        // The row serves as the record index, which holds while rows and records are added and
        // cleared together.
        combo_->DrawItem(*p, index.row(), state, option.rect);
    }

private:
    CCustomCombo* combo_;
};

}  // namespace

void CComboItem::Draw(QPainter& p, unsigned state, const QRect& rect, const QWidget* widget) const {
    if (m_nKind != 2) return;
    p.save();
    QPalette pal = widget ? widget->palette() : QPalette();
    QRect r = rect.adjusted(2, 2, -2, -2);
    // For a rect with top 0 and height 20, r starts at 2 with height 16, so y is 10 and the sample
    // covers rows 10 and 11.
    int y = r.top() + r.height() / 2;
    QColor back, line;
    // Focus is tested before disabled, so an item with both states is drawn highlighted.
    if (state & ODS_FOCUS) {
        back = pal.color(QPalette::Highlight);
        line = pal.color(QPalette::HighlightedText);
    } else if (state & ODS_DISABLED) {
        back = pal.color(QPalette::Base);
        line = pal.color(QPalette::Disabled, QPalette::Text);
    } else {
        back = pal.color(QPalette::Base);
        line = pal.color(QPalette::Text);
    }
    p.fillRect(rect, back);
    Qt::PenStyle style = PenStyleOf(m_nValue);
    if (style != Qt::NoPen) {
        // Width 0 with a cosmetic pen stays one pixel under any transform; the second line, one
        // pixel lower, doubles the thickness.
        QPen pen(line, 0, style);
        pen.setCosmetic(true);
        p.setPen(pen);
        p.drawLine(r.left() + 10, y, r.right() - 10, y);
        p.drawLine(r.left() + 10, y + 1, r.right() - 10, y + 1);
    }
    p.restore();
    if ((state & ODS_COMBOBOXEDIT) && (state & ODS_FOCUS)) {
        p.save();
        QPen dots(pal.color(QPalette::HighlightedText), 0, Qt::DotLine);
        p.setPen(dots);
        p.setBrush(Qt::NoBrush);
        // A one-pixel outline reaches one pixel past the rectangle's width and height, hence the
        // reduction by 1.
        p.drawRect(rect.adjusted(0, 0, -1, -1));
        p.restore();
    }
}

CCustomCombo::CCustomCombo(QWidget* parent) : QComboBox(parent) {
    setItemDelegate(new ItemDelegate(this));
}

CCustomCombo::~CCustomCombo() = default;

void CCustomCombo::AddItem(CComboItem* item) {
    // The record is stored before the row exists, because the first addItem makes row 0 current
    // and may signal that at once.
    records_.emplace_back(item);
    addItem(QString::fromUtf16(item->m_szText));
    m_bOwnsItems = true;
}

void CCustomCombo::ResetContent() {
    clear();
    records_.clear();
}

// The pointer stays owned by the combo and is valid until ResetContent or the combo's destruction;
// an index out of range gives null.
const CComboItem* CCustomCombo::ItemRecord(int index) const {
    return index >= 0 && index < static_cast<int>(records_.size()) ? records_[index].get() : nullptr;
}

void CCustomCombo::DrawItem(QPainter& p, int index, unsigned state, const QRect& rect) const {
    const CComboItem* record = index == -1 ? nullptr : ItemRecord(index);
    p.save();
    // With no current item this fill is all the closed box shows.
    if (state & ODS_COMBOBOXEDIT) {
        p.fillRect(rect, palette().color((state & ODS_FOCUS) ? QPalette::Highlight : QPalette::Base));
    }
    if (record) record->Draw(p, state, rect, this);
    p.restore();
}

void CCustomCombo::paintEvent(QPaintEvent*) {
    QStylePainter p(this);
    QStyleOptionComboBox opt;
    initStyleOption(&opt);
    opt.currentText.clear();
    p.drawComplexControl(QStyle::CC_ComboBox, opt);
    QRect field = style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, this);
    unsigned state = ODS_COMBOBOXEDIT;
    if (hasFocus()) state |= ODS_FOCUS;
    if (!isEnabled()) state |= ODS_DISABLED;
    DrawItem(p, currentIndex(), state, field);
}

CLineCombo::CLineCombo(QWidget* parent) : CCustomCombo(parent) {}

// Clearing first makes a repeated call end with the same five rows, each with its index as pen
// value.
void CLineCombo::FillStyles() {
    ResetContent();
    for (int i = 0; i < 5; ++i) {
        auto* item = new CComboItem;
        item->m_nKind = 2;
        item->m_nValue = i;
        AddItem(item);
    }
}

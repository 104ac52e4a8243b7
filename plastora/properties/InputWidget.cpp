// The magnetic track cell editor: lays out the cells of a track with their
// ruler and scroll strip, edits characters in place, joins cells into
// groups and binds a group to a data field through its menu.
#include "properties/InputWidget.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <algorithm>

#include "core/CommandIds.h"
#include "model/CGFld.h"
#include "model/MagTrack.h"
#include "database/MsgTexts.h"

namespace {

QColor Ref(uint32_t c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }

// Menu captions: a text of comma-separated parts shows its second part.
QString MenuCaption(int id) {
    const QString text = LookupResText(id);
    const QStringList parts = text.split(u',');
    return parts.size() > 1 ? parts[1] : text;
}

bool IsLatinLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

}  // namespace

CInputWidget::CInputWidget(QWidget* parent, int trackIndex, int cells)
    : QWidget(parent), track_(trackIndex), cells_(cells) {
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    setAttribute(Qt::WA_OpaquePaintEvent);
    rulerFont_ = QFont(QStringLiteral("Arial"));
    rulerFont_.setPixelSize(9);
    cellFont_ = QFont(QStringLiteral("Tahoma"));
    cellFont_.setPixelSize(14);
    scrollLeft_.setInterval(25);
    scrollRight_.setInterval(25);
    connect(&scrollLeft_, &QTimer::timeout, this, [this] {
        if (first_ > 0) {
            --first_;
            end_ = std::max(0, end_ - 1);
        }
        update();
    });
    connect(&scrollRight_, &QTimer::timeout, this, [this] {
        if (first_ + VisibleCells() < cells_) {
            ++first_;
            end_ = std::min(cells_ - 1, end_ + 1);
        }
        update();
    });
    Layout();
}

void CInputWidget::Layout() {
    const QFontMetrics rm(rulerFont_);
    rulerH_ = rm.height();
    const QFontMetrics cm(cellFont_);
    const QString probe = track_ == 0 ? QString(QChar(0xAC00)) : QStringLiteral("W");
    cellW_ = std::max(cm.horizontalAdvance(probe), 8);
    cellH_ = cm.height() + 4;
    setMinimumHeight(rulerH_ + cellH_ + 12);
}

void CInputWidget::SetCellCount(int cells) {
    cells_ = cells;
    anchor_ = std::min(anchor_, std::max(0, cells_ - 1));
    end_ = std::min(end_, std::max(0, cells_ - 1));
    update();
}

MagTrack* CInputWidget::GetTrack() const { return GetMagTrack(track_); }

int CInputWidget::VisibleCells() const { return std::max(1, width() / (cellW_ + 1)); }

int CInputWidget::GetChars(std::u16string* out) const {
    out->clear();
    MagTrack* t = GetTrack();
    for (int i = 0; i < cells_; ++i) {
        const MagCell* c = t ? t->GetCellAt(i) : nullptr;
        out->push_back(c && c->m_char ? c->m_char : u' ');
    }
    return cells_;
}

QRect CInputWidget::CellRect(int position) const {
    const int pitch = cellW_ + 1;
    return QRect((position - first_) * pitch, rulerH_ + 3, cellW_, cellH_);
}

int CInputWidget::HitCell(QPoint p) const {
    const int pitch = cellW_ + 1;
    const int x = std::max(0, p.x());
    int cell = first_ + x / pitch;
    if (p.x() <= 0) cell = first_ - 1;
    return std::min(cell, cells_ - 1);
}

QRect CInputWidget::StripRect() const { return QRect(0, height() - 6, width() - 1, 6); }

QRect CInputWidget::ThumbRect() const {
    const QRect s = StripRect();
    const int w = s.width() - 2;
    if (cells_ <= 0) return QRect(s.left() + 1, s.top() + 1, w, s.height() - 2);
    const int left = w * first_ / cells_;
    const int span = std::max(4, w * std::min(VisibleCells(), cells_) / cells_);
    return QRect(s.left() + 1 + left, s.top() + 1, span, s.height() - 2);
}

void CInputWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const bool on = isEnabled();
    const QColor face = palette().color(QPalette::Button);
    p.fillRect(rect(), face);
    MagTrack* t = GetTrack();
    const int visible = VisibleCells();
    // Ruler: the first visible cell, every fifth and the last.
    p.setFont(rulerFont_);
    const QColor border = on ? Ref(0x808080) : Ref(0xA0A0A0);
    for (int i = first_; i < cells_ && i < first_ + visible + 1; ++i) {
        const int n = i + 1;
        if (i != first_ && n % 5 && i != cells_ - 1) continue;
        const QRect r = CellRect(i);
        p.setPen(i == cells_ - 1 && t && t->IsEnabled() ? Ref(0x0000FF) : border);
        p.drawText(QRect(r.center().x() - 20, 0, 40, rulerH_), Qt::AlignCenter, QString::number(n));
    }
    // Cells.
    const QRect area(0, rulerH_ + 2, width() - 1, height() - 6 - (rulerH_ + 2));
    p.save();
    p.setClipRect(area);
    p.setFont(cellFont_);
    const QList<CGFld*> fields = [] {
        QList<CGFld*> out;
        for (CGFld* f : GetFieldList()) out.push_back(f);
        return out;
    }();
    for (int i = first_; t && i < cells_; ++i) {
        const MagCell* c = t->GetCellAt(i);
        if (!c) break;
        const QRect r = CellRect(i);
        const MagCell* head = t->FindCell(i);
        const bool bound = head && head->m_fieldIndex != -1;
        p.fillRect(r, !on ? face : bound ? Ref(0x00EFFF) : Ref(0xFFFFFF));
        p.setPen(Ref(0xFFECDE));
        if (i != 0) {
            const bool alone = !head || head->m_groupLength <= 1 || c->IsHead();
            if (alone) p.drawLine(r.left() - 1, r.top(), r.left() - 1, r.bottom());
            else p.drawLine(r.left() - 1, r.bottom() - 3, r.left() - 1, r.bottom());
        }
        if (i == cells_ - 1) p.drawLine(r.right() + 1, r.top(), r.right() + 1, r.bottom());
        QString text = c->m_char ? QString(QChar(c->m_char)) : QStringLiteral(" ");
        QColor colour = on ? QColor(Qt::black) : palette().color(QPalette::Disabled, QPalette::Text);
        if (bound) {
            QString name;
            for (const CGFld* f : fields)
                if (f->m_index == head->m_fieldIndex) name = QStringLiteral("~") + f->GetName();
            const int k = i - head->m_position;
            if (k < name.size()) text = name.mid(k, 1);
            colour = on ? Ref(0x0000FF) : palette().color(QPalette::Disabled, QPalette::Text);
        }
        if (c->m_char == 13 && !bound) text = QStringLiteral("\u21B5");
        p.setPen(colour);
        p.drawText(r, Qt::AlignCenter, text);
        if (r.right() >= area.right()) break;
    }
    if (hasFocus()) {
        const QRect a = CellRect(Lo()), b = CellRect(Hi());
        p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        p.fillRect(QRect(a.topLeft(), b.bottomRight()).adjusted(-1, -1, 1, 1), Qt::white);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    p.restore();
    // Scroll strip and thumb.
    const QRect s = StripRect();
    p.fillRect(s, palette().color(QPalette::Window));
    p.setPen(Ref(0xDBDBDB));
    p.drawLine(s.topLeft(), s.topRight());
    const bool scrollable = on && VisibleCells() < cells_;
    p.fillRect(ThumbRect(), scrollable ? (dragThumb_ ? Ref(0x189AE9) : Ref(0xE99A18)) : Ref(0xDED0BA));
    p.setPen(Qt::black);
    p.drawRect(QRect(0, rulerH_ + 2, width() - 1, height() - rulerH_ - 3));
}

void CInputWidget::KeepVisible(int cell) {
    if (cell < first_ && first_ != 0) --first_;
    else if (cell >= first_ + VisibleCells() && first_ + VisibleCells() < cells_) ++first_;
    update();
}

void CInputWidget::ClearChars(int from, int to) {
    MagTrack* t = GetTrack();
    for (int i = std::max(0, from); t && i <= to && i < cells_; ++i)
        if (MagCell* c = t->GetCellAt(i)) c->m_char = 0;
}

void CInputWidget::Unbind(int from, int to) {
    MagTrack* t = GetTrack();
    for (int i = std::max(0, from); t && i <= to && i < cells_; ++i)
        if (MagCell* head = t->FindCell(i); head && head->m_fieldIndex != -1) t->SplitCell(i, 0);
}

void CInputWidget::SplitRange(int from, int to) {
    MagTrack* t = GetTrack();
    for (int i = std::max(0, from); t && i <= to && i < cells_; ++i) t->SplitCell(i, 0);
}

bool CInputWidget::CanJoin(int from, int to) const {
    MagTrack* t = GetTrack();
    if (!t || from == to) return false;
    for (int i = from; i <= to; ++i) {
        const MagCell* c = t->GetCellAt(i);
        if (!c || c->m_groupLength > 1 || c->m_groupStart != c->m_position || c->m_fieldIndex != -1) return false;
    }
    return true;
}

void CInputWidget::Beep() {
    ++beeps_;
    QApplication::beep();
}

void CInputWidget::TypeChar(char16_t c) {
    MagTrack* t = GetTrack();
    if (!t || c == 8 || c == 27) return;
    if (!MagTrack::IsValidChar(track_, c, 0)) {
        const char16_t other = IsLatinLetter(c) ? char16_t(c ^ 0x20) : c;
        if (other == c || !MagTrack::IsValidChar(track_, other, 0)) {
            Beep();
            return;
        }
        c = other;
    }
    if (anchor_ < end_) ClearChars(anchor_, end_ - 1);
    if (MagCell* cell = t->GetCellAt(anchor_)) cell->m_char = c;
    if (anchor_ != cells_ - 1) ++anchor_;
    end_ = anchor_;
    KeepVisible(anchor_);
}

void CInputWidget::keyPressEvent(QKeyEvent* e) {
    if (!isEnabled()) return QWidget::keyPressEvent(e);
    const bool shift = e->modifiers() & Qt::ShiftModifier;
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    const bool alt = e->modifiers() & Qt::AltModifier;
    MagTrack* t = GetTrack();
    switch (e->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
        end_ = std::clamp(end_ + (e->key() == Qt::Key_Left ? -1 : 1), 0, std::max(0, cells_ - 1));
        if (!shift) anchor_ = end_;
        KeepVisible(end_);
        return;
    case Qt::Key_Home:
        first_ = anchor_ = end_ = 0;
        update();
        return;
    case Qt::Key_End:
        first_ = std::max(0, cells_ - VisibleCells());
        anchor_ = end_ = std::max(0, cells_ - 1);
        update();
        return;
    case Qt::Key_Backspace:
        if (anchor_ != 0) {
            if (anchor_ != end_) {
                ClearChars(Lo(), Hi());
            } else {
                --anchor_;
                ClearChars(anchor_, anchor_);
            }
        }
        end_ = anchor_;
        update();
        e->ignore();  // passed on; its character is not typed
        return;
    case Qt::Key_Delete:
        if (shift && !alt) CopyToClipboard();
        Unbind(Lo(), Hi());
        ClearChars(Lo(), Hi());
        anchor_ = end_;
        if (ctrl && !alt && t)
            if (MagCell* head = t->FindCell(anchor_); head && head->m_fieldIndex == -1) t->SplitCell(anchor_, 0);
        update();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (anchor_ != end_) ClearChars(Lo(), Hi());
        // A line end only where the track's character set has one.
        if (MagTrack::IsValidChar(track_, 13, 0)) {
            if (MagCell* c = t ? t->GetCellAt(anchor_) : nullptr) c->m_char = 13;
            anchor_ = std::min(anchor_ + 1, std::max(0, cells_ - 1));
            end_ = anchor_;
        } else {
            Beep();
            end_ = anchor_;
        }
        update();
        e->ignore();  // the dialog sees the key too
        return;
    default: break;
    }
    if (ctrl && !shift && !alt) {
        if (e->key() == Qt::Key_C) return CopyToClipboard();
        if (e->key() == Qt::Key_V) return PasteFromClipboard();
        if (e->key() == Qt::Key_X) {
            CopyToClipboard();
            Unbind(Lo(), Hi());
            ClearChars(Lo(), Hi());
            anchor_ = end_;
            update();
            return;
        }
    }
    const QString text = e->text();
    if (!ctrl && !alt && !text.isEmpty() && text[0].unicode() >= 0x20) {
        for (QChar c : text) TypeChar(c.unicode());
        return;
    }
    if (e->key() == Qt::Key_Escape) return QWidget::keyPressEvent(e);
    QWidget::keyPressEvent(e);
}

void CInputWidget::inputMethodEvent(QInputMethodEvent* e) {
    if (isEnabled())
        for (QChar c : e->commitString()) TypeChar(c.unicode());
    e->accept();
}

QVariant CInputWidget::inputMethodQuery(Qt::InputMethodQuery q) const {
    if (q == Qt::ImCursorRectangle) return CellRect(anchor_);
    if (q == Qt::ImEnabled) return true;
    return QWidget::inputMethodQuery(q);
}

void CInputWidget::CopyToClipboard() {
    MagTrack* t = GetTrack();
    QString text;
    for (int i = Lo(); t && i <= Hi(); ++i) {
        const MagCell* c = t->GetCellAt(i);
        if (!c || !c->m_char) break;
        text += QChar(c->m_char);
    }
    QApplication::clipboard()->setText(text);
}

void CInputWidget::PasteFromClipboard() {
    MagTrack* t = GetTrack();
    const QString text = QApplication::clipboard()->text().left(1024);
    for (QChar ch : text) {
        if (!t) break;
        if (!MagTrack::IsValidChar(track_, ch.unicode(), 0)) continue;
        if (MagCell* c = t->GetCellAt(anchor_)) c->m_char = ch.unicode();
        end_ = anchor_;
        if (anchor_ >= cells_ - 1) break;  // the last cell is written
        ++anchor_;
    }
    end_ = anchor_;
    KeepVisible(anchor_);
}

void CInputWidget::SetFirstFromThumb(int thumbLeft) {
    const QRect s = StripRect(), th = ThumbRect();
    const int room = s.width() - th.width();
    const int left = std::clamp(thumbLeft, 0, std::max(0, room));
    first_ = room > 0 ? (cells_ - VisibleCells()) * left / room : 0;
    first_ = std::clamp(first_, 0, std::max(0, cells_ - VisibleCells()));
    update();
}

void CInputWidget::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton || !isEnabled()) return QWidget::mousePressEvent(e);
    setFocus();
    const QPoint p = e->position().toPoint();
    down_ = true;
    MagTrack* t = GetTrack();
    if (p.y() < rulerH_) {
        area_ = 1;
    } else if (ThumbRect().contains(p)) {
        area_ = 4;
        grab_ = p.x() - ThumbRect().left();
        dragThumb_ = true;
    } else if (StripRect().contains(p)) {
        area_ = 3;
        SetFirstFromThumb(p.x() - ThumbRect().width() / 2);
    } else {
        area_ = 2;
        const int cell = HitCell(p);
        if (cell < 0 || !t) return;
        const MagCell* head = t->FindCell(cell);
        if (head && head->m_groupLength > 1) {
            anchor_ = head->m_position;
            end_ = head->m_position + head->m_groupLength - 1;
        } else {
            anchor_ = end_ = cell;
        }
    }
    update();
}

void CInputWidget::mouseMoveEvent(QMouseEvent* e) {
    if (!down_) return;
    const QPoint p = e->position().toPoint();
    if (area_ == 2) {
        if (p.x() >= 0 && p.x() < width()) {
            scrollLeft_.stop();
            scrollRight_.stop();
            const int cell = HitCell(p);
            if (cell >= 0) end_ = cell;
        } else if (p.x() < 0) {
            if (!scrollLeft_.isActive()) scrollLeft_.start();
        } else if (!scrollRight_.isActive()) {
            scrollRight_.start();
        }
        update();
    } else if (area_ == 4 && VisibleCells() < cells_) {
        SetFirstFromThumb(p.x() - grab_);
    }
}

void CInputWidget::mouseReleaseEvent(QMouseEvent* e) {
    if (!down_) return;
    const QPoint p = e->position().toPoint();
    MagTrack* t = GetTrack();
    if (area_ == 2) {
        scrollLeft_.stop();
        scrollRight_.stop();
        const int cell = std::max(0, HitCell(p));
        const MagCell* head = t ? t->FindCell(cell) : nullptr;
        if (head && head->m_groupLength > 1) {
            end_ = head->m_position;
            if (end_ >= anchor_) end_ = head->m_position + head->m_groupLength - 1;
        } else {
            end_ = cell;
        }
        KeepVisible(end_);
    } else if (area_ == 4) {
        SetFirstFromThumb(p.x() - grab_);
    }
    down_ = false;
    dragThumb_ = false;
    area_ = 0;
    update();
}

int CInputWidget::CommonBinding() const {
    MagTrack* t = GetTrack();
    int binding = -2;
    for (int i = Lo(); t && i <= Hi(); ++i) {
        const MagCell* head = t->FindCell(i);
        const int b = head ? head->m_fieldIndex : -1;
        if (binding == -2) binding = b;
        else if (binding != b) return -1;
    }
    return binding < 0 ? -1 : binding;
}

QMenu* CInputWidget::BuildMenu() {
    auto* menu = new QMenu(this);
    MagTrack* t = GetTrack();
    QAction* join = menu->addAction(MenuCaption(ID_MAG_JOIN_CELLS));
    join->setData(ID_MAG_JOIN_CELLS);
    join->setEnabled(anchor_ != end_);
    QAction* split = menu->addAction(MenuCaption(ID_MAG_SPLIT_CELLS));
    split->setData(ID_MAG_SPLIT_CELLS);
    bool inGroup = false;
    for (int i = Lo(); t && i <= Hi(); ++i)
        if (const MagCell* c = t->GetCellAt(i); c && c->m_groupStart < c->m_position) inGroup = true;
    split->setEnabled(inGroup);
    QMenu* sub = menu->addMenu(MenuCaption(2386));
    QAction* remove = sub->addAction(MenuCaption(ID_UNBIND_FIELD));
    remove->setData(ID_UNBIND_FIELD);
    const int common = CommonBinding();
    remove->setEnabled(common != -1);
    int k = 0;
    for (const CGFld* f : GetFieldList()) {
        QAction* a = sub->addAction(f->GetName());
        a->setData(ID_BIND_FIELD_FIRST + k++);
        a->setCheckable(true);
        a->setChecked(common != -1 && f->m_index == common);
    }
    return menu;
}

void CInputWidget::contextMenuEvent(QContextMenuEvent* e) {
    QMenu* menu = BuildMenu();
    if (QAction* chosen = menu->exec(e->globalPos())) OnCommand(chosen->data().toInt());
    delete menu;
}

void CInputWidget::OnCommand(int id) {
    MagTrack* t = GetTrack();
    if (!t) return;
    const int lo = Lo(), hi = Hi();
    if (id == ID_MAG_JOIN_CELLS) {
        if (CanJoin(lo, hi)) t->MergeCells(lo, hi);
    } else if (id == ID_MAG_SPLIT_CELLS) {
        ClearChars(lo, hi);
        Unbind(lo, hi);
        SplitRange(lo, hi);
    } else if (id == ID_UNBIND_FIELD) {
        if (const MagCell* head = t->FindCell(anchor_)) ClearChars(anchor_, anchor_ + head->m_groupLength - 1);
        Unbind(lo, hi);
        SplitRange(lo, hi);
    } else if (id >= ID_BIND_FIELD_FIRST && id < ID_BIND_FIELD_LAST) {
        const int k = id - ID_BIND_FIELD_FIRST;
        const CGFld* field = nullptr;
        int n = 0;
        for (const CGFld* f : GetFieldList())
            if (n++ == k) field = f;
        if (!field) return;
        if (CanJoin(lo, hi)) t->MergeCells(lo, hi);
        MagCell* head = t->FindCell(anchor_);
        if (!head) return;
        const int start = head->m_position, length = head->m_groupLength;
        if (field->m_index == -1) {
            t->SplitCell(start, 1);
        } else {
            ClearChars(start, start + length - 1);
            head->m_fieldIndex = field->m_index;
            const std::u16string value = field->GetValue().toStdU16String();
            t->SetCellValue(start, value.c_str());
        }
    }
    update();
}

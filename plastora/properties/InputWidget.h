// The magnetic track cell editor: one row of character cells of one track
// of the design's magnetic track set, a ruler of cell numbers above it and
// a scroll strip below. It edits the track's cells in place; cells can be
// joined into groups and a group bound to a data field.
#pragma once
#include <QFont>
#include <QRect>
#include <QTimer>
#include <QWidget>
#include <vector>

class MagTrack;
class QMenu;

class CInputWidget : public QWidget {
public:
    CInputWidget(QWidget* parent, int trackIndex, int cells);

    void SetMode(int mode) { mode_ = mode; }
    int GetMode() const { return mode_; }
    void SetCellCount(int cells);
    int GetCellCount() const { return cells_; }
    MagTrack* GetTrack() const;
    // The track's characters, an empty cell as a blank; returns the count.
    int GetChars(std::u16string* out) const;
    void CopyToClipboard();
    void PasteFromClipboard();

    int Anchor() const { return anchor_; }
    int End() const { return end_; }
    int FirstVisible() const { return first_; }
    int VisibleCells() const;
    void SetSelection(int anchor, int end) {
        anchor_ = anchor;
        end_ = end;
        update();
    }
    // The common binding of the groups from the anchor to the end; -1 when
    // they differ or none is bound.
    int CommonBinding() const;
    // Context menu commands: 1245 join, 1244 split, 1145 remove the binding,
    // 40000 + k bind the k-th data field.
    void OnCommand(int id);
    // The context menu as it would open now (the caller owns it).
    QMenu* BuildMenu();
    // Refused characters sound a beep; counted for the dialog's tests.
    int Beeps() const { return beeps_; }

    // Cell rectangles in the control (laid out at creation).
    QRect CellRect(int position) const;
    int HitCell(QPoint p) const;

protected:
    void paintEvent(QPaintEvent*) override;
    void keyPressEvent(QKeyEvent* e) override;
    void inputMethodEvent(QInputMethodEvent* e) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery q) const override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    void focusInEvent(QFocusEvent*) override { update(); }
    void focusOutEvent(QFocusEvent*) override { update(); }
    bool focusNextPrevChild(bool) override { return false; }

private:
    void Layout();
    void TypeChar(char16_t c);
    void Beep();
    void KeepVisible(int cell);
    void ClearChars(int from, int to);
    void Unbind(int from, int to);
    void SplitRange(int from, int to);
    bool CanJoin(int from, int to) const;
    void SetFirstFromThumb(int thumbLeft);
    QRect StripRect() const;
    QRect ThumbRect() const;
    int Lo() const { return std::min(anchor_, end_); }
    int Hi() const { return std::max(anchor_, end_); }

    int track_;
    int cells_;
    int mode_ = 0;
    int anchor_ = 0, end_ = 0, first_ = 0;
    int beeps_ = 0;
    int cellW_ = 14, cellH_ = 18, rulerH_ = 10;
    QFont rulerFont_, cellFont_;
    // Mouse state: the area hit when the button went down (1 ruler, 2 cells,
    // 3 strip, 4 thumb).
    bool down_ = false;
    int area_ = 0;
    int grab_ = 0;
    bool dragThumb_ = false;
    QTimer scrollLeft_, scrollRight_;
};

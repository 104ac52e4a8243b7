// A tab control as the dialogs place it: a row of tabs over a framed display
// area, with one data word per tab. The windows shown in the display area
// are the dialog's own children placed over it, not pages of this widget.
#pragma once
#include <QRect>
#include <QTabBar>
#include <QWidget>
#include <functional>

namespace pendor {

class CTabCtrl : public QWidget {
public:
    explicit CTabCtrl(QWidget* parent = nullptr);

    int InsertItem(int index, const QString& label, void* data = nullptr);
    void DeleteAllItems();
    int GetItemCount() const;
    int GetCurSel() const;
    void SetCurSel(int index);  // no notification
    void* GetItemData(int index) const;
    QString GetItemText(int index) const;
    // Rectangle of a tab in this widget's coordinates.
    QRect GetItemRect(int index) const;
    // The display area in this widget's coordinates (below the tabs).
    QRect DisplayRect() const;
    QTabBar* Bar() const { return bar_; }

    // Called when the user selects another tab.
    std::function<void()> onSelChange;

protected:
    void resizeEvent(QResizeEvent* ev) override;
    void changeEvent(QEvent* ev) override;
    void paintEvent(QPaintEvent* ev) override;

private:
    void MeasureRow();
    int RowHeight() const;

    QTabBar* bar_;
    int rowHeight_ = 0;  // height of the row of tabs, also while it has none
    bool quiet_ = false;
};

}  // namespace pendor

// A scrollable strip of picture thumbnails in rows, each an image button of
// its own; the new-project wizard picks card templates and encoding kinds
// with it.
#pragma once
#include <QScrollBar>
#include <QWidget>
#include <vector>

#include "framework/Messages.h"
#include "shell/ImageButton.h"

enum : int { SB_LINEUP = 0, SB_LINEDOWN = 1, SB_PAGEUP = 2, SB_PAGEDOWN = 3, SB_THUMBPOSITION = 4,
             SB_THUMBTRACK = 5, SB_ENDSCROLL = 8 };

class CImageViewer : public QWidget {
public:
    explicit CImageViewer(QWidget* parent = nullptr);
    ~CImageViewer() override;

    void SetItemSize(int width, int height);
    // Adds a thumbnail; false (and nothing added) when its picture does not
    // load.
    bool AddImage(const QString& folder, const QString& file, const QString& checkedFile, int id,
                  brelo::HWND notify, const QString* tooltip);
    void RemoveAll();
    void ClearCheckExcept(int id);
    // Clicks the thumbnail at `index` from the program (posted); an index
    // outside the items does nothing.
    void ClickItem(int index);
    int GetLayoutMode() const { return m_layout_mode; }
    void SetLayoutMode(int mode) { m_layout_mode = mode; }
    void LayoutItems();
    void UpdateScrollBars();
    void OnHScroll(int code, int thumb);
    void OnVScroll(int code, int thumb);
    void OnMouseWheel(int delta);

    const std::vector<CImageButton*>& Items() const { return m_items; }
    int PerRow() const { return m_per_row; }
    int Rows() const { return m_rows; }
    QScrollBar* HorizontalBar() const { return hbar_; }
    QScrollBar* VerticalBar() const { return vbar_; }
    // The range maximum and page given to a bar (as the bar was last set).
    struct BarSetting {
        int max = 0;
        int page = 0;
    };
    BarSetting HorizontalSetting() const { return hset_; }
    BarSetting VerticalSetting() const { return vset_; }
    QRect ClientRect() const;

protected:
    void wheelEvent(QWheelEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void paintEvent(QPaintEvent*) override;

private:
    void Scroll(QScrollBar* bar, int code, int thumb, int* offset);
    void SetBar(QScrollBar* bar, BarSetting* set, int overflow);
    void PlaceBars();

    std::vector<CImageButton*> m_items;
    int m_layout_mode = 0;
    int m_scroll_x = 0, m_scroll_y = 0;
    int m_per_row = 0, m_rows = 0;
    int m_item_width = 0, m_item_height = 0;
    QScrollBar* hbar_;
    QScrollBar* vbar_;
    BarSetting hset_, vset_;
};

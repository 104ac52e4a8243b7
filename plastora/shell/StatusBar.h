// The main frame's status bar: a stretching message pane and panes found by
// id, each with an optional icon, outlined in a flat style on every paint.
#pragma once
#include <QIcon>
#include <QStatusBar>
#include <vector>

class QLabel;

class SStatusBar : public QStatusBar {
public:
    explicit SStatusBar(QWidget* parent = nullptr);

    // Indicator ids in order; id 0 is the stretching message pane.
    bool SetIndicators(const std::vector<int>& ids);
    int PaneCount() const { return static_cast<int>(panes_.size()); }
    int PaneId(int index) const;
    int CommandToIndex(int id) const;
    void SetPaneText(int index, const QString& text);
    QString PaneText(int index) const;
    void SetPaneWidth(int index, int width);
    int PaneWidth(int index) const;
    void SetPaneIcon(int index, const QIcon& icon, const QSize& size);
    // The pane's rectangle in the bar's coordinates.
    QRect ItemRect(int index) const;
    // Outlines drawn by the last paint.
    int OutlinesDrawn() const { return outlines_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Pane {
        int id = 0;
        QWidget* box = nullptr;
        QLabel* icon = nullptr;
        QLabel* text = nullptr;
        int width = 0;
    };
    std::vector<Pane> panes_;
    int outlines_ = 0;
};

// The millimetre ruler along the top and the left edge of the design view.
// Logical units are design dots; 100 of them span m_zoom device pixels. A
// tick every millimetre (dpi / 25.39 dots), longer every 5 mm, labelled
// every 10 mm, counted from the card's top-left corner; the selection as a
// white band; the mouse position as three dashes across the ruler.
#pragma once
#include <QFont>
#include <QPoint>
#include <QRect>
#include <QWidget>
#include <vector>

struct RulerTick {
    int n = 0;     // millimetres from the card's corner
    int pos = 0;   // logical position along the ruler
    int start = 0;  // where the tick starts across the ruler (it runs to T)
    bool label = false;
};

class SRulerBar : public QWidget {
public:
    static constexpr int kThickness = 21;

    explicit SRulerBar(QWidget* parent = nullptr);

    // Frame-written data.
    int m_zoom = 0;
    bool m_horizontal = false;
    int m_dpi_x = 300;
    int m_dpi_y = 300;
    QPoint m_origin{0, 0};
    QRect m_sel_rect;  // left, top, right, bottom in design dots
    QPoint m_mark{-3000, -3000};
    QRect m_create_rect;

    // Creates the bar as a child of `parent` with the bar style and id.
    bool Create(QWidget* parent, unsigned style, int id);
    unsigned BarStyle() const { return style_; }
    int Id() const { return id_; }

    // Moves the mouse mark (device pixels relative to m_origin).
    void MarkCursor(int x, int y);
    // Number of marks drawn by the last paint (0 or 1).
    int MarksDrawn() const { return marks_drawn_; }

    // Millimetre step in dots along this ruler, made five times wider when
    // 1000 dots on the device are narrower than the text "888".
    double TickStep() const;
    // The ticks of a logical range [first, last] for thickness `t`.
    static std::vector<RulerTick> Ticks(double step, int first, int last, int t);
    // Pixel height of the labels at the current zoom.
    int LabelPixelHeight() const { return 9; }
    // The ticks of the last paint.
    const std::vector<RulerTick>& LastTicks() const { return last_ticks_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void DrawRuler(QPainter& p);
    QFont LabelFont() const;

    unsigned style_ = 0;
    int id_ = 0;
    int marks_drawn_ = 0;
    std::vector<RulerTick> last_ticks_;
};

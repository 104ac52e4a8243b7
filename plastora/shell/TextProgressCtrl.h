// A progress bar that paints itself: a bar in its own colour, a caption of
// the window text and the percentage drawn in one colour over the bar and
// another over the rest, horizontal or vertical, and a marquee mode in which
// a block runs to and fro. It keeps its own range, position and step and
// answers the progress-bar messages itself.
#pragma once
#include <QTimer>
#include <QWidget>
#include <cstdint>

#include "framework/Messages.h"

using COLORREF32 = std::uint32_t;  // 0x00BBGGRR; 0xFF000000 = unset

enum : brelo::UINT {
    PBM_SETRANGE = 0x401, PBM_SETPOS = 0x402, PBM_DELTAPOS = 0x403, PBM_SETSTEP = 0x404,
    PBM_STEPIT = 0x405, PBM_SETRANGE32 = 0x406, PBM_GETRANGE = 0x407, PBM_GETPOS = 0x408,
    PBM_SETBARCOLOR = 0x409, PBM_SETMARQUEE = 0x40A, PBM_SETBKCOLOR = 0x2001,
    PBM_GETBARCOLOR_EFFECTIVE = 0x464, PBM_GETBKCOLOR_EFFECTIVE = 0x465, PBM_SETTEXTCOLOR = 0x466,
    PBM_GETTEXTCOLOR_EFFECTIVE = 0x467, PBM_SETTEXTBARCOLOR = 0x468, PBM_GETTEXTBARCOLOR_EFFECTIVE = 0x469,
    PBM_SETSHOWPERCENT = 0x46A, PBM_SETTEXTALIGN = 0x46B, PBM_SETMARQUEEWIDTH = 0x46C,
};
enum : std::uint32_t { PBS_VERTICAL = 0x04, PBS_MARQUEE = 0x08 };
constexpr COLORREF32 kColorUnset = 0xFF000000;

struct PBRANGE {
    std::int32_t iLow = 0;
    std::int32_t iHigh = 0;
};

class CTextProgressCtrl : public QWidget {
public:
    explicit CTextProgressCtrl(QWidget* parent = nullptr);

    // The message table.
    brelo::LRESULT Message(brelo::UINT msg, brelo::WPARAM wParam = 0, brelo::LPARAM lParam = 0);

    // Thin members over the messages.
    int SetPos(int pos) { return static_cast<int>(Message(PBM_SETPOS, static_cast<brelo::WPARAM>(pos))); }
    int GetPos() { return static_cast<int>(Message(PBM_GETPOS)); }
    int StepIt() { return static_cast<int>(Message(PBM_STEPIT)); }
    int SetStep(int step) { return static_cast<int>(Message(PBM_SETSTEP, static_cast<brelo::WPARAM>(step))); }
    void SetRange(int low, int high) { Message(PBM_SETRANGE32, static_cast<brelo::WPARAM>(low), high); }
    COLORREF32 SetBarColor(COLORREF32 c) { return static_cast<COLORREF32>(Message(PBM_SETBARCOLOR, 0, c)); }
    COLORREF32 SetBkColor(COLORREF32 c) { return static_cast<COLORREF32>(Message(PBM_SETBKCOLOR, 0, c)); }
    COLORREF32 SetTextColor(COLORREF32 c) { return static_cast<COLORREF32>(Message(PBM_SETTEXTCOLOR, 0, c)); }
    COLORREF32 SetTextBarColor(COLORREF32 c) { return static_cast<COLORREF32>(Message(PBM_SETTEXTBARCOLOR, 0, c)); }
    int SetShowPercent(bool on) { return static_cast<int>(Message(PBM_SETSHOWPERCENT, on ? 1 : 0)); }
    int SetTextAlign(int align) { return static_cast<int>(Message(PBM_SETTEXTALIGN, static_cast<brelo::WPARAM>(align))); }
    void SetMarquee(bool on, int intervalMs) { Message(PBM_SETMARQUEE, on ? 1 : 0, intervalMs); }
    int SetMarqueeWidth(int percent) { return static_cast<int>(Message(PBM_SETMARQUEEWIDTH, static_cast<brelo::WPARAM>(percent))); }
    void SetCaption(const QString& text) {
        caption_ = text;
        update();
    }
    QString Caption() const { return caption_; }
    void SetStyleBits(std::uint32_t bits) {
        style_ = bits;
        update();
    }
    std::uint32_t StyleBits() const { return style_; }

    // What a paint shows: the caption and the filled part.
    QString CaptionText() const;
    QRect FilledRect() const;
    // One marquee step (what timer 1 does).
    void MarqueeStep();
    // The marquee's upper limit of the position.
    int MarqueeLimit() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QRect BarRect() const;
    QColor Effective(COLORREF32 c, QPalette::ColorRole role) const;

    int m_show_percent = 1;
    COLORREF32 m_bar_color = kColorUnset;
    COLORREF32 m_bk_color = kColorUnset;
    COLORREF32 m_text_color = kColorUnset;
    COLORREF32 m_text_bar_color = kColorUnset;
    int m_text_align = 1;
    int m_pos = 0;
    int m_step = 10;
    int m_low = 0, m_high = 100;
    int m_marquee_width = 20;
    std::uint32_t style_ = 0;
    QString caption_;
    QTimer marquee_;
    static inline int s_direction = 1;  // shared: bars running together move in step
};

// Measuring a text object as the card designer renders it.
#pragma once
#include <QFont>
#include <QPoint>
#include <QRect>
#include <string>

#include "Lumark.h"

namespace lumark {

struct TextMeasure {
    int fontHeight = 0;     // the height the font was asked for (negative: character height)
    QPoint origin;          // text origin in layout pixels
    QRect box;              // text box, clipped to the text rectangle
    QPoint position;        // where the ink starts (the origin when none was found)
    QRect inkBox;           // empty when no ink was found
    int inkWidth = 0;       // 0 when not measured
    int avgCharWidth = 0;
    int emHeight = 0;       // cell height without internal leading
    double spacing = 0;     // justified: average added gap in pixels
};

// A font as the text object asks for it: negative height = character
// height, positive = cell height; never antialiased.
QFont MakeTextFont(const std::u16string& face, int height, int escapementTenths, bool bold, bool italic, bool underline);
TextMeasure MeasureText(const LayoutObject& o, const std::u16string& text, int pointScale, int cardW, int cardH);
// The font height that makes the text fill its box (size mode 4).
int ShrinkTextToFit(const LayoutObject& o, const std::u16string& text, int pointScale);

}  // namespace lumark

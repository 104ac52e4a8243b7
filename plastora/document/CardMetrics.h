// The card metrics record: the card size in design units and the current
// printer's resolution and physical offsets.
#pragma once
#include <QSize>

struct CardMetrics {
    int offsetX = 0;  // hundredths of a millimetre
    int offsetY = 0;
    QSize szPaper{1012, 636};
    int dpiX = 300;
    int dpiY = 300;
};
extern CardMetrics g_CardMetrics;

// The card size by the BRELO-T size flag, turned for a portrait setup.
void CardSizeSetup(int tSize);

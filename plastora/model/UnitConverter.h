// Conversion between design dots and hundredths of a millimetre at the
// design device's resolution (per axis).
#pragma once

class UnitConverter {
public:
    enum Direction { DotsToHundredthsMm = 0, HundredthsMmToDots = 1 };
    // axis 0 is x, 1 is y. Rounded to the nearest unit.
    static int Convert(int value, int direction, int axis);
    // Hundredths of a millimetre to dots and back at the axis's resolution.
    static int HiMetricToPixel(int value, int axis) { return Convert(value, HundredthsMmToDots, axis); }
    static int PixelToHiMetric(int value, int axis) { return Convert(value, DotsToHundredthsMm, axis); }
    // The design device's resolution (dots per inch); 0 or less restores
    // the document's resolution.
    static void SetResolution(int dpiX, int dpiY);
    static int Resolution(int axis);
};

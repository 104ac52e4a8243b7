// The device state display: the ten module entries the polling thread
// fills, the lines they decode to, and the off-screen picture of the area.
#pragma once
#include <QColor>
#include <QImage>
#include <QRect>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace travik {

struct ModuleStateEntry {
    std::uint8_t address = 0;  // 0: unused
    std::uint8_t state = 0;
    std::uint64_t status = 0;
};
constexpr int kStateEntries = 10;
using StateEntries = std::array<ModuleStateEntry, kStateEntries>;

enum class LineKind { Name, StateHeading, StateBit, StatusHeading, StatusBit };

struct StatusLine {
    LineKind kind;
    std::u16string text;
    int level = 0;
};

// Text colour of a level (0 and unknown levels black).
QColor LevelColor(int level);
// The lines of every drawn entry, in drawing order (entries with address 0
// or 0xFF are left out).
std::vector<StatusLine> StatusLines(const StateEntries& entries);
// The area's picture: the lines laid out as the display shows them, `size`
// in the display's units, drawn at `pixelRatio` device pixels to a unit so
// that a scaled display shows sharp text.
QImage RenderDeviceState(const StateEntries& entries, const QSize& size, qreal pixelRatio = 1.0);
// The group box rectangle shrunk to the drawing area.
QRect DeviceStateArea(const QRect& groupBox);
// The area's background.
QColor DeviceStateBackground();

}  // namespace travik

// The rules of Tolvane's status panels, free of widgets: the lines of the
// status area (text, level, font), the bit tables of each module kind, the
// lamp flags a status word or monitoring buffer lights, the label font
// sizes, the ribbon names and the raw commands the panels send with their
// descriptors.
#pragma once
#include <QColor>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

#include "printlib/ModuleTypes.h"

namespace tolvane {

using brelo::modules::ModuleCommand;
using brelo::modules::ModuleStatusWord;
using brelo::modules::ModuleType;
using brelo::modules::PanelCommandDesc;

// Colours of the panels.
inline const QColor kLampOn = QColor(62, 246, 70);
inline const QColor kLampOff = QColor(62, 113, 64);
inline const QColor kGrey = QColor(128, 128, 128);
inline const QColor kDarkGrey = QColor(100, 100, 100);
inline const QColor kWhite = QColor(255, 255, 255);
QColor LevelColour(int level);

// One line of a status area.
struct StatusLine {
    QString text;
    int level = 0;            // text colour (LevelColour)
    bool bold = false;
    int indent = 0;           // pixels
    bool halfLineBefore = false;
    bool operator==(const StatusLine& o) const {
        return text == o.text && level == o.level && bold == o.bold && indent == o.indent &&
               halfLineBefore == o.halfLineBefore;
    }
};

struct BitText {
    QString text;
    int level = 0;
};

// The module state byte's texts (the same in every panel).
std::optional<BitText> DecodeStateBit(int bit, std::uint8_t state);

enum class PanelKind { Input, MultiInput, Printer, Laminator, Flipper, Stacker };

// The panel kind of a module address, none for kinds without a panel (and
// for printer sub-units).
std::optional<PanelKind> PanelKindOf(ModuleType address);
// The status-area title word: "INPUT", "MULTI-INPUT", "PRINT", ...
QString TitleWord(PanelKind kind);

// A set status bit's line in a panel kind's table; none for a clear bit
// and for bits the kind shows no line for. A set bit without a text gives
// "(bit-%d)" with the bit number plus one.
std::optional<BitText> DecodeStatusBit(PanelKind kind, int bit, ModuleStatusWord word);

// The ribbon line pair of the printer panel.
struct RibbonInfo {
    std::int32_t type = 0;
    std::int32_t remain = 0;
};
QString RibbonName(std::int32_t type);

// Every line of a status area in drawing order.
std::vector<StatusLine> StatusAreaLines(PanelKind kind, ModuleType address, std::uint8_t state,
                                        ModuleStatusWord word, const std::optional<RibbonInfo>& ribbon = {});

// Label font height by panel width; the printer panel's value font.
int LabelFontSize(int width);
int ValueFontSize(int width);

// Lamp flags in each panel's order.
enum InputLamp { kInCartridgeLock, kInCartridgeContact, kInCardEmpty, kInNearEmpty, kInConveyer1, kInConveyer2,
                 kInConveyer3, kInputLampCount };
enum FlipperLamp { kFlCaseOpen, kFlCartridgeLock, kFlCartridgeFull, kFlHorizontal, kFlVertical, kFlLeft, kFlCentre,
                   kFlRight, kFlScannerIn, kFlScannerOut, kFlipperLampCount };
enum LaminatorLamp { kLaKeyLock, kLaCartridgeLock, kLaHeadLift, kLaEncoderB, kLaEncoderA, kLaFilmMarkB,
                     kLaFilmMarkA, kLaIn, kLaCentre, kLaOut, kLaminatorLampCount };
enum StackerLamp { kStCartridgeLock, kStCartridgeContact, kStInsertEnable, kStCardFull, kStIn, kStStandby,
                   kStLiftedUp, kStackerLampCount };
// Multi-input hopper: connection k (0..3) has lamps 4k + (empty, shift, in 1, in 2).
enum MultiLamp { kMuEmpty, kMuShift, kMuIn1, kMuIn2, kMultiLampCount = 16 };
enum PrinterLamp { kPrCartridgeLock, kPrKeyLock, kPrHead, kPrWinderUpper, kPrWinderLower, kPrConveyer1,
                   kPrConveyer2, kPrConveyer3, kPrinterLampCount };

// Flipper: a scanner is fitted with bit 21 set and bit 12 clear.
bool ScannerFitted(ModuleStatusWord word);
std::vector<bool> LampsOf(PanelKind kind, ModuleStatusWord word);
// The printer panel's lamps and its "B" and "G" values from the monitoring
// buffer (at least 12 bytes).
struct PrinterMonitor {
    std::vector<bool> lamps;
    std::uint32_t b = 0, g = 0;
};
PrinterMonitor PrinterMonitorOf(const std::uint8_t* buffer, std::size_t length);

// A raw command with its descriptor, as a panel sends it.
struct PanelCommand {
    ModuleCommand cmd;
    PanelCommandDesc desc;
};

// Flipper commands (class 0x60 through the relay with preemption).
PanelCommand FlipperTurn(ModuleType address, std::uint16_t placeholder, bool vertical);
PanelCommand FlipperConveyer(ModuleType address, std::uint16_t placeholder, std::uint8_t sub);
std::vector<PanelCommand> FlipperScannerUp(ModuleType address, std::uint16_t placeholder, bool fitted);
std::vector<PanelCommand> FlipperScannerDown(ModuleType address, std::uint16_t placeholder);
// Laminator commands: sub-command 0x80 PAN, 0x20/0x10 head, 0x40 winder,
// 0x08/0x04/0x00 conveyer.
PanelCommand LaminatorCommand(ModuleType address, std::uint16_t placeholder, std::uint8_t sub, bool panRunning);
// Printer unit commands (class 0x40 through the direct relay).
enum class PrinterControl { Fan, HeadUp, HeadDown, WinderLeft, WinderStop, WinderRight, ConveyerLeft,
                            ConveyerStop, ConveyerRight };
PanelCommand PrinterCommand(ModuleType address, PrinterControl control, bool winderRunning, bool conveyerRunning);

// Enable states of a stop-and-two-directions button row.
struct MotorButtons {
    bool left = true, stop = false, right = true;
};
// A conveyor with two direction flags: directions while neither runs, stop
// while one does.
MotorButtons ConveyorButtons(bool backward, bool forward);
// A motor with one running flag (printer winder and conveyer, laminator winder).
MotorButtons SingleMotorButtons(bool running);

// Stop buttons resend the running direction's sub-command (0 when none runs).
std::uint8_t StopSubCommand(bool backward, std::uint8_t backwardSub, bool forward, std::uint8_t forwardSub);

}  // namespace tolvane

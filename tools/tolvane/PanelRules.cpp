// The panel rules: the bit tables per module kind, the status lines and
// lamp flags a status word or monitoring buffer gives, label font sizes,
// ribbon names and the raw commands with their descriptors.
#include "PanelRules.h"

#include <algorithm>

#include "platform/FormatQt.h"

namespace tolvane {

using namespace brelo::modules;

namespace {

struct BitRow {
    int bit;
    const char* text;
    int level;
    bool needsBoard2 = false;  // flipper: shown only while bit 21 is set
};

const std::vector<BitRow> kInputRows = {
    {1, "card ejecting", 1},
    {16, "ready to use", 0},
    {17, "doing command", 1},
    {25, "almost empty cards", 0},
    {26, "empty card", 0},
    {27, "detect cartridge lock sensor", 0},
    {28, "detect cartridge contact sensor", 0},
    {29, "detect card-out sensor", 0},
    {30, "detect right side hook", 0},
    {31, "detect left side hook", 0},
    {33, "error while eject card", 2},
    {48, "initializing failure", 3},
};

const std::vector<BitRow> kFlipperRows = {
    {0, "card inserting", 1},
    {1, "card ejecting", 1},
    {2, "card flipping", 1},
    {3, "card moving", 1},
    {4, "ic contactor contacted", 0, true},
    {5, "ic contactor released", 0, true},
    {8, "detect extended board connect sensor", 0, true},
    {9, "detect a card at scanner in sensor", 0, true},
    {10, "detect a card at scanner out sensor", 0, true},
    {11, "detect ic contactor", 0, true},
    {12, "not installed scanner module", 0, true},
    {16, "ready state", 0},
    {17, "doing command", 1},
    {21, "board ver. 2", 0},
    {22, "faced to bottom", 0},
    {23, "faced to top", 0},
    {24, "detect cartridge lock sensor", 0},
    {25, "detect case open sensor", 0, true},
    {26, "cartridge is full", 0},
    {27, "Vertical Position Control Sensor", 0},
    {28, "Horizontal Position Control Sensor", 0},
    {29, "detect a card at right sensor", 0},
    {30, "detect a card at center sensor", 0},
    {31, "detect a card at left sensor", 0},
    {32, "card insert error", 2},
    {33, "card eject error", 2},
    {34, "flipping error", 2},
    {35, "card moving error", 2},
    {36, "ic contactor contact error", 2, true},
    {37, "ic contactor release error", 2, true},
    {48, "initialize failure", 3},
};

const std::vector<BitRow> kLaminatorRows = {
    {0, "card inserting", 1},
    {1, "card moving", 1},
    {2, "card ejecting", 1},
    {3, "thermal head lifting up", 1},
    {4, "thermal head lifting down", 1},
    {5, "thermal head heating", 1},
    {6, "laminating", 1},
    {7, "install ext. hopper", 0},
    {8, "install ext. stacker", 0},
    {9, "install ext. flipper", 0},
    {16, "ready state", 0},
    {17, "doing command", 1},
    {18, "doing USB command", 1},
    {20, "case is opened", 0},
    {21, "detect cartridge lock sensor", 0},
    {22, "detect a card from out sensor", 0},
    {24, "detect a card from center sensor A", 0},
    {25, "detect a card from in sensor", 0},
    {26, "detect head lift sensor", 0},
    {27, "detect case open check sensor", 0},
    {28, "film mark check sensor B", 0},
    {29, "film mark check sensor A", 0},
    {30, "encoder sensor B", 0},
    {31, "encoder sensor A", 0},
    {32, "error while insert card", 2},
    {33, "error while move card", 2},
    {34, "error while eject card", 2},
    {35, "error while lift up header", 2},
    {36, "error while lift down header", 2},
    {37, "error while laminating", 2},
    {39, "ext. flipper connection failure", 3},
    {40, "ext. stacker connection failure", 3},
    {41, "ext. flipper connection failure", 3},
    {48, "initialize failure", 3},
    {49, "error while process command", 2},
    {50, "error while process USB command", 2},
    {52, "laminate film empty", 3},
    {53, "film seek failure", 3},
    {54, "thermal head error", 3},
    {55, "laminate film is absent", 3},
};

const std::vector<BitRow> kStackerRows = {
    {0, "card inserting", 1},
    {2, "lifting up", 1},
    {3, "lifting down", 1},
    {16, "ready state", 0},
    {17, "doing command", 1},
    {25, "detect card standby sensor", 0},
    {26, "output hopper is full", 0},
    {27, "detect cartridge lock sensor", 0},
    {28, "detect cartridge contact sensor", 0},
    {29, "detect able to insert card sensor", 0},
    {30, "lifted up", 0},
    {31, "detect a card from in sensor", 0},
    {32, "error while insert card", 2},
    {34, "error while lift up", 2},
    {35, "error while lift down", 2},
    {48, "initializing failure", 3},
};

const std::vector<BitRow> kMultiRows = {
    {0, "initializing", 1},
    {1, "card out", 0},
    {2, "waiting", 0},
    {3, "excuting command", 1},
    {4, "hopper 1 connection", 0},
    {5, "hopper 2 connection", 0},
    {6, "hopper 3 connection", 0},
    {7, "hopper 4 connection", 0},
    {8, "hopper 5 connection", 0},
    {9, "hopper 6 connection", 0},
    {10, "hopper 1 running", 1},
    {11, "hopper 2 running", 1},
    {12, "hopper 3 running", 1},
    {13, "hopper 4 running", 1},
    {14, "hopper 5 running", 1},
    {15, "hopper 6 running", 1},
    {18, "limit sensor (left)", 0},
    {19, "limit sensor (right)", 0},
    {20, "shift position sensor (A)", 0},
    {21, "shift position sensor (B)", 0},
    {22, "shift position sensor (C)", 0},
    {23, "shift position sensor (D)", 0},
    {24, "card in sensor (A0)", 0},
    {25, "card in sensor (A1)", 0},
    {26, "card in sensor (B0)", 0},
    {27, "card in sensor (B1)", 0},
    {28, "card in sensor (C0)", 0},
    {29, "card in sensor (C1)", 0},
    {30, "card in sensor (D0)", 0},
    {31, "card in sensor (D1)", 0},
    {32, "failed to initialize", 2},
    {33, "failed to cardOut", 2},
    {35, "error while process command", 2},
    {36, "hopper 1 control error", 2},
    {37, "hopper 2 control error", 2},
    {38, "hopper 3 control error", 2},
    {39, "hopper 4 control error", 2},
    {40, "hopper 5 control error", 2},
    {41, "hopper 6 control error", 2},
    {42, "hopper 1 card empty", 0},
    {43, "hopper 2 card empty", 0},
    {44, "hopper 3 card empty", 0},
    {45, "hopper 4 card empty", 0},
    {46, "hopper 5 card empty", 0},
    {47, "hopper 6 card empty", 0},
    {48, "hopper 1 error", 2},
    {49, "hopper 2 error", 2},
    {50, "hopper 3 error", 2},
    {51, "hopper 4 error", 2},
    {52, "hopper 5 error", 2},
    {53, "hopper 6 error", 2},
};

const std::vector<BitRow> kPrinterRows = {
    {0, "doing SBS Command", 1},
    {1, "card is moving", 1},
    {2, "card is inserting", 1},
    {3, "card is ejecting", 1},
    {4, "thermal head lifting", 1},
    {5, "seek ribbon", 1},
    {6, "moving ribbon", 1},
    {7, "printing", 1},
    {8, "magnetic encoding", 0},
    {9, "receiving print data", 1},
    {10, "Initializing", 1},
    {15, "internal encoder is installed", 0},
    {16, "external input-hopper is installed", 0},
    {17, "external output-hopper is installed", 0},
    {18, "external encoder is installed", 0},
    {19, "external laminator is installed", 0},
    {20, "external flipper is installed", 0},
    {21, "external etc. module is installed", 0},
    {22, "case is opened", 0},
    {23, "soft locked state", 0},
    {24, "key locked state", 0},
    {25, "detect a card", 0},
    {26, "module is connected to left", 0},
    {27, "module is connected to right", 0},
    {28, "need cleaning", 0},
    {29, "have some printing data", 0},
    {30, "Manual Mode", 0},
    {31, "Test mode", 0},
    {32, "failed to insert card", 2},
    {33, "failed to move card", 2},
    {34, "failed to eject card", 2},
    {35, "failed to lift thermal head", 2},
    {38, "error while printing", 2},
    {39, "magnetic encoding error", 2},
    {40, "magnetic ISO track 1 read error", 2},
    {41, "magnetic ISO track 2 read error", 2},
    {42, "magnetic ISO track 3 read error", 2},
    {43, "ext. input-hopper connection failure", 2},
    {44, "ext. output-hopper connection failure", 2},
    {45, "external encoder connection failure", 2},
    {46, "external laminator connection failure", 2},
    {47, "external flipper connection failure", 2},
    {48, "ext. etc. module connection failure", 2},
    {49, "ext. preset module connection failure", 2},
    {53, "scheduler run error", 2},
    {54, "ribbon is empty", 2},
    {55, "ribbon search failure", 2},
    {56, "ribbon move failure", 2},
    {57, "thermal head is absent", 3},
    {58, "thermal head is overheated", 3},
    {59, "ribbon is absent", 3},
    {60, "error on printing data", 3},
    {61, "wrong password", 3},
    {62, "failed to change printer config", 3},
};

const std::vector<BitRow>& RowsOf(PanelKind kind) {
    switch (kind) {
    case PanelKind::Input: return kInputRows;
    case PanelKind::MultiInput: return kMultiRows;
    case PanelKind::Printer: return kPrinterRows;
    case PanelKind::Laminator: return kLaminatorRows;
    case PanelKind::Flipper: return kFlipperRows;
    case PanelKind::Stacker: return kStackerRows;
    }
    return kInputRows;
}

bool Bit(ModuleStatusWord w, int bit) { return ((w >> bit) & 1u) != 0; }

constexpr int kIndent = 8;

}  // namespace

QColor LevelColour(int level) {
    switch (level) {
    case 1: return QColor(0x40, 0x20, 0xC0);  // COLORREF 0xC02040
    case 2: return QColor(0xC0, 0x40, 0x20);  // 0x2040C0
    case 3: return QColor(0xC0, 0x20, 0x20);  // 0x2020C0
    default: return QColor(0, 0, 0);
    }
}

std::optional<BitText> DecodeStateBit(int bit, std::uint8_t state) {
    static const BitText kTexts[6] = {{"Action : FAIL", 2},    {"Action : Running", 1},  {"Detect Card", 0},
                                      {"Initializing...", 1}, {"Command : Running", 1}, {"Command : FAIL", 2}};
    if (bit < 0 || bit > 5 || ((state >> bit) & 1u) == 0) return std::nullopt;
    return kTexts[bit];
}

std::optional<PanelKind> PanelKindOf(ModuleType address) {
    switch (Kind(address)) {
    case kKindInputHopper: return PanelKind::Input;
    case kKindMultiInputHopper: return PanelKind::MultiInput;
    case kKindPrinter:
        if (address == kPrinterUnit) return PanelKind::Printer;
        return std::nullopt;
    case kKindLaminator: return PanelKind::Laminator;
    case kKindFlipper: return PanelKind::Flipper;
    case kKindOutputHopper: return PanelKind::Stacker;
    default: return std::nullopt;
    }
}

QString TitleWord(PanelKind kind) {
    switch (kind) {
    case PanelKind::Input: return "INPUT";
    case PanelKind::MultiInput: return "MULTI-INPUT";
    case PanelKind::Printer: return "PRINT";
    case PanelKind::Laminator: return "LAMINATOR";
    case PanelKind::Flipper: return "FLIPPER";
    case PanelKind::Stacker: return "STACKER";
    }
    return {};
}

std::optional<BitText> DecodeStatusBit(PanelKind kind, int bit, ModuleStatusWord word) {
    if (bit < 0 || bit > 63 || !Bit(word, bit)) return std::nullopt;
    // The laminator's status loop passes over bit 23.
    if (kind == PanelKind::Laminator && bit == 23) return std::nullopt;
    const auto& rows = RowsOf(kind);
    const auto it = std::find_if(rows.begin(), rows.end(), [bit](const BitRow& r) { return r.bit == bit; });
    if (it != rows.end()) {
        if (it->needsBoard2 && !Bit(word, 21)) return std::nullopt;
        return BitText{QString::fromLatin1(it->text), it->level};
    }
    return BitText{brelo::QFormat("(bit-%d)", bit + 1), 0};
}

QString RibbonName(std::int32_t type) {
    const std::int32_t code = type & ~0x20;
    switch (code) {
    case 0: return "YMCKO";
    case 1: return "YMCKO.K";
    case 2: return "hYMCKO";
    case 3: return "KO";
    case 4: return "K";
    case 5: return "BO";
    case 6: return "B";
    case 7: return "BYMCKO";
    case 8: return "YMCKFO";
    case 0x1900: return "YMC.K.O";
    default: return brelo::QFormat("0x%04X", static_cast<std::uint32_t>(type));
    }
}

std::vector<StatusLine> StatusAreaLines(PanelKind kind, ModuleType address, std::uint8_t state,
                                        ModuleStatusWord word, const std::optional<RibbonInfo>& ribbon) {
    std::vector<StatusLine> lines;
    lines.push_back({brelo::QFormat("%s (%02x)", TitleWord(kind), static_cast<unsigned>(address)), 0, true, 0,
                     false});
    for (int bit = 0; bit < 8; ++bit)
        if (auto t = DecodeStateBit(bit, state); t && !t->text.isEmpty())
            lines.push_back({t->text, t->level, false, kIndent, false});
    if (ribbon) {
        lines.push_back({brelo::QFormat("RIBBON TYPE : [%s]", RibbonName(ribbon->type)), 0, true, 0, true});
        lines.push_back({brelo::QFormat("remain : %d", ribbon->remain), 0, false, kIndent, false});
    }
    lines.push_back({brelo::QFormat("CODE : [%016I64X]", static_cast<std::uint64_t>(word)), 0, true, 0, true});
    for (int bit = 0; bit < 64; ++bit)
        if (auto t = DecodeStatusBit(kind, bit, word); t && !t->text.isEmpty())
            lines.push_back({t->text, t->level, false, kIndent, false});
    return lines;
}

int LabelFontSize(int width) {
    if (width > 276) return 13;
    if (width > 221) return 10;
    if (width > 184) return 9;
    if (width > 158) return 8;
    return 7;
}

int ValueFontSize(int width) {
    if (width <= 158) return 5;
    if (width <= 184) return 10;
    return 13;
}

bool ScannerFitted(ModuleStatusWord word) { return Bit(word, 21) && !Bit(word, 12); }

std::vector<bool> LampsOf(PanelKind kind, ModuleStatusWord w) {
    switch (kind) {
    case PanelKind::Input:
        return {Bit(w, 27), Bit(w, 28), Bit(w, 26), Bit(w, 25), Bit(w, 30), Bit(w, 31), Bit(w, 29)};
    case PanelKind::Flipper: {
        const bool fitted = ScannerFitted(w);
        return {Bit(w, 25), Bit(w, 24), Bit(w, 26), Bit(w, 28), Bit(w, 27),
                Bit(w, 31), Bit(w, 30), Bit(w, 29), fitted && Bit(w, 9), fitted && Bit(w, 10)};
    }
    case PanelKind::Laminator:
        return {!Bit(w, 20), Bit(w, 21), Bit(w, 26), Bit(w, 30), Bit(w, 31),
                Bit(w, 28), Bit(w, 29), Bit(w, 25), Bit(w, 24), Bit(w, 22)};
    case PanelKind::Stacker:
        return {Bit(w, 27), !Bit(w, 28), Bit(w, 29), !Bit(w, 26), Bit(w, 31), Bit(w, 25), Bit(w, 30)};
    case PanelKind::MultiInput: {
        std::vector<bool> l;
        for (int k = 0; k < 4; ++k) {
            l.push_back(Bit(w, 42 + k));
            l.push_back(Bit(w, 20 + k));
            l.push_back(Bit(w, 24 + 2 * k));
            l.push_back(Bit(w, 25 + 2 * k));
        }
        return l;
    }
    case PanelKind::Printer: return std::vector<bool>(kPrinterLampCount, false);
    }
    return {};
}

PrinterMonitor PrinterMonitorOf(const std::uint8_t* buffer, std::size_t length) {
    PrinterMonitor m;
    const std::uint32_t w0 = MonitoringWord(buffer, length, 0);
    const std::uint32_t w2 = MonitoringWord(buffer, length, 2);
    const auto bit = [w0](int n) { return ((w0 >> n) & 1u) != 0; };
    m.lamps = {bit(3), bit(8), bit(4), bit(1), bit(0), bit(7), bit(5), bit(6)};
    m.b = w2 & 0xFFFF;
    m.g = w2 >> 16;
    return m;
}

namespace {

PanelCommand Extension(ModuleType a, std::uint16_t placeholder, std::uint8_t code, std::uint8_t sub, bool wait,
                       bool idle, int before, int after, bool suspend) {
    PanelCommand c{ModuleCommand::Extension(code, a, sub), {}};
    c.cmd.SetPreemptionId(placeholder);
    c.desc = {c.cmd.length, wait, idle, before, after, suspend};
    return c;
}

PanelCommand Extension14(ModuleType a, std::uint16_t placeholder, std::uint8_t sub, std::int32_t p1,
                         std::int32_t p2, int after, bool suspend) {
    PanelCommand c{ModuleCommand::Extension(0x12, a, sub, p1, p2), {}};
    c.cmd.SetPreemptionId(placeholder);
    c.desc = {c.cmd.length, true, true, 500, after, suspend};
    return c;
}

}  // namespace

PanelCommand FlipperTurn(ModuleType a, std::uint16_t placeholder, bool vertical) {
    return Extension14(a, placeholder, vertical ? 0x28 : 0x18, 0, 0, 100, true);
}

PanelCommand FlipperConveyer(ModuleType a, std::uint16_t placeholder, std::uint8_t sub) {
    return Extension(a, placeholder, 0x16, sub, true, false, 0, 0, true);
}

std::vector<PanelCommand> FlipperScannerUp(ModuleType a, std::uint16_t placeholder, bool fitted) {
    if (fitted)
        return {Extension14(a, placeholder, 0x20, 0, 0, 100, false),
                Extension14(a, placeholder, 0x4A, 45, 100, 200, false)};
    return {Extension14(a, placeholder, 0x20, 0, 0, 200, false), Extension14(a, placeholder, 0x4A, 150, 100, 200, false),
            Extension14(a, placeholder, 0x10, 0, 0, 200, false)};
}

std::vector<PanelCommand> FlipperScannerDown(ModuleType a, std::uint16_t placeholder) {
    return {Extension14(a, placeholder, 0x20, 0, 0, 100, false), Extension14(a, placeholder, 0x4A, -45, 100, 100, false),
            Extension14(a, placeholder, 0x10, 0, 0, 100, false)};
}

PanelCommand LaminatorCommand(ModuleType a, std::uint16_t placeholder, std::uint8_t sub, bool panRunning) {
    switch (sub) {
    case 0x80: return Extension(a, placeholder, 0x16, sub, true, panRunning, 0, 0, true);
    case 0x20:
    case 0x10: return Extension(a, placeholder, 0x16, sub, false, false, 0, 0, true);
    default: return Extension(a, placeholder, 0x16, sub, true, false, 0, 0, true);
    }
}

PanelCommand PrinterCommand(ModuleType a, PrinterControl control, bool winderRunning, bool conveyerRunning) {
    PanelCommand c;
    const auto simple = [&](std::uint8_t code, std::uint8_t arg) {
        c.cmd = ModuleCommand::Printer(code, arg);
        c.cmd.bytes[0] = a;
        c.desc = {3, false, false, 0, 0, true};
    };
    const auto winder = [&](std::int32_t direction) {
        c.cmd = ModuleCommand::Printer(kCodeToggle, 0x04);
        c.cmd.bytes[0] = a;
        c.cmd.AppendInt32(direction);
        c.cmd.AppendInt32(4000);
        c.desc = {c.cmd.length, true, winderRunning, 0, 0, true};
    };
    const auto conveyer = [&](std::int32_t direction) {
        c.cmd = ModuleCommand::Printer(kCodeToggle, 0x07);
        c.cmd.bytes[0] = a;
        for (std::int32_t v : {direction, 700, 2500, 300, 0}) c.cmd.AppendInt32(v);
        c.desc = {c.cmd.length, true, conveyerRunning, 0, 0, true};
    };
    switch (control) {
    case PrinterControl::Fan: simple(kCodeToggle, 0x01); break;
    case PrinterControl::HeadUp: simple(0x10, 0x00); break;
    case PrinterControl::HeadDown: simple(0x11, 0x00); break;
    case PrinterControl::WinderLeft:
    case PrinterControl::WinderStop: winder(0); break;
    case PrinterControl::WinderRight: winder(1); break;
    case PrinterControl::ConveyerLeft: conveyer(0x11); break;
    case PrinterControl::ConveyerStop:
    case PrinterControl::ConveyerRight: conveyer(0x10); break;
    }
    return c;
}

MotorButtons ConveyorButtons(bool backward, bool forward) {
    const bool one = backward || forward;
    return {!one, one, !one};
}

MotorButtons SingleMotorButtons(bool running) { return {!running, running, !running}; }

std::uint8_t StopSubCommand(bool backward, std::uint8_t backwardSub, bool forward, std::uint8_t forwardSub) {
    if (backward) return backwardSub;
    if (forward) return forwardSub;
    return 0;
}

}  // namespace tolvane

// Travik's status tables per module kind (hoppers, printer, laminator,
// flipper, laser unit): the names of the modules, of their state byte and
// of each bit of their status words.
#include "StatusTexts.h"

#include <algorithm>
#include <iterator>

#include "platform/Format.h"

namespace travik {

namespace {

struct Entry {
    int bit;
    const char16_t* text;
    int level;
    bool board2 = false;  // counts only while "board ver. 2" (bit 21) is set
};

const Entry kInputHopper[] = {
    {1, u"card ejecting", 1}, {16, u"ready to use", 0}, {17, u"doing command", 1},
    {25, u"almost empty cards", 0}, {26, u"empty card", 0}, {27, u"detect cartridge lock sensor", 0},
    {28, u"detect cartridge contact sensor", 0}, {29, u"detect card-out sensor", 0},
    {30, u"detect right side hook", 0}, {31, u"detect left side hook", 0},
    {33, u"error while eject card", 2}, {48, u"initializing failure", 3},
};

const Entry kMultiInputHopper[] = {
    {0, u"initializing", 1}, {1, u"card ejecting", 1}, {2, u"ready to use", 0}, {3, u"doing command", 1},
    {4, u"detect hopper 1", 0}, {5, u"detect hopper 2", 0}, {6, u"detect hopper 3", 0},
    {7, u"detect hopper 4", 0}, {8, u"detect hopper 5", 0}, {9, u"detect hopper 6", 0},
    {10, u"hopper 1 is running", 1}, {11, u"hopper 2 is running", 1}, {12, u"hopper 3 is running", 1},
    {13, u"hopper 4 is running", 1}, {14, u"hopper 5 is running", 1}, {15, u"hopper 6 is running", 1},
    {18, u"limit sensor left", 0}, {19, u"limit sensor right", 0},
    {20, u"shifter position sensor A", 0}, {21, u"shifter position sensor B", 0},
    {22, u"shifter position sensor C", 0}, {23, u"shifter position sensor D", 0},
    {24, u"card in sensor A0", 0}, {25, u"card in sensor A1", 0}, {26, u"card in sensor B0", 0},
    {27, u"card in sensor B1", 0}, {28, u"card in sensor C0", 0}, {29, u"card in sensor C1", 0},
    {30, u"card in sensor D0", 0}, {31, u"card in sensor D1", 0},
    {32, u"initializing fail", 3}, {33, u"card out error", 2}, {35, u"failed to run command", 2},
    {36, u"hopper 1 control error", 2}, {37, u"hopper 2 control error", 2}, {38, u"hopper 3 control error", 2},
    {39, u"hopper 4 control error", 2}, {40, u"hopper 5 control error", 2}, {41, u"hopper 6 control error", 2},
    {42, u"hopper 1 is empty", 2}, {43, u"hopper 2 is empty", 2}, {44, u"hopper 3 is empty", 2},
    {45, u"hopper 4 is empty", 2}, {46, u"hopper 5 is empty", 2}, {47, u"hopper 6 is empty", 2},
    {48, u"hopper 1 has error", 2}, {49, u"hopper 2 has error", 2}, {50, u"hopper 3 has error", 2},
    {51, u"hopper 4 has error", 2}, {52, u"hopper 5 has error", 2}, {53, u"hopper 6 has error", 2},
};

const Entry kPrinter[] = {
    {0, u"doing SBS Command", 1}, {1, u"card is moving", 1}, {2, u"card is inserting", 1},
    {3, u"card is ejecting", 1}, {4, u"thermal head lifting", 1}, {5, u"seek ribbon", 1},
    {6, u"moving ribbon", 1}, {7, u"printing", 1}, {8, u"magnetic encoding", 0},
    {9, u"receiving print data", 1}, {10, u"receiving print data", 1}, {11, u"ready", 0},
    {15, u"internal encoder is installed", 0}, {16, u"external input-hopper is installed", 0},
    {17, u"external output-hopper is installed", 0}, {18, u"external encoder is installed", 0},
    {19, u"external laminator is installed", 0}, {20, u"external flipper is installed", 0},
    {21, u"external etc. module is installed", 0}, {22, u"case is opened", 0}, {23, u"soft locked state", 0},
    {24, u"key locked state", 0}, {25, u"detect a card", 0}, {26, u"module is connected to left", 0},
    {27, u"module is connected to right", 0}, {28, u"need cleaning", 0}, {29, u"have some printing data", 0},
    {30, u"Manual Mode", 0}, {31, u"Test mode", 0}, {32, u"failed to insert card", 2},
    {33, u"failed to move card", 2}, {34, u"failed to eject card", 2}, {35, u"failed to lift thermal head", 2},
    {38, u"error while printing", 2}, {39, u"magnetic encoding error", 2},
    {40, u"magnetic ISO track 1 read error", 2}, {41, u"magnetic ISO track 2 read error", 2},
    {42, u"magnetic ISO track 3 read error", 2}, {43, u"ext. input-hopper connection failure", 2},
    {44, u"ext. output-hopper connection failure", 2}, {45, u"external encoder connection failure", 2},
    {46, u"external laminator connection failure", 2}, {47, u"external flipper connection failure", 2},
    {48, u"ext. etc. module connection failure", 2}, {49, u"ext. preset module connection failure", 2},
    {50, u"mag. module connection failure", 2}, {53, u"scheduler run error", 2}, {54, u"ribbon is empty", 2},
    {55, u"ribbon search failure", 2}, {56, u"ribbon move failure", 2}, {57, u"thermal head is absent", 3},
    {58, u"thermal head is overheated", 3}, {59, u"ribbon is absent", 3}, {60, u"error on printing data", 3},
    {61, u"wrong password", 3}, {62, u"failed to change printer config", 3},
};

const Entry kLaminator[] = {
    {0, u"card inserting", 1}, {1, u"card moving", 1}, {2, u"card ejecting", 1},
    {3, u"thermal head lifting up", 1}, {4, u"thermal head lifting down", 1}, {5, u"thermal head heating", 1},
    {6, u"laminating", 1}, {7, u"install ext. hopper", 0}, {8, u"install ext. stacker", 0},
    {9, u"install ext. flipper", 0}, {16, u"ready state", 0}, {17, u"doing command", 1},
    {18, u"doing USB command", 1}, {20, u"Case is opened", 0}, {21, u"Detect Cartridge Lock Sensor", 0},
    {22, u"Detect a card from out sensor", 0}, {23, u"Detect a card from center sensor B", 0},
    {24, u"Detect a card from center sensor A", 0}, {25, u"Detect a card from in sensor", 0},
    {26, u"Detect head lift sensor", 0}, {27, u"Detect Case Open Check Sensor", 0},
    {28, u"Film Mark Check Sensor B", 0}, {29, u"Film Mark Check Sensor A", 0}, {30, u"Encoder Sensor B", 0},
    {31, u"Encoder Sensor A", 0}, {32, u"error while insert card", 2}, {33, u"error while move card", 2},
    {34, u"error while eject card", 2}, {35, u"error while lift up header", 2},
    {36, u"error while lift down header", 2}, {37, u"error while laminating", 2},
    {39, u"ext. flipper connection failure", 3}, {40, u"ext. stacker connection failure", 3},
    {41, u"ext. flipper connection failure", 3}, {48, u"initialize failure", 3},
    {49, u"error while process command", 2}, {50, u"error while process USB command", 2},
    {52, u"laminate film empty", 3}, {53, u"film seek failure", 3}, {54, u"thermal head error", 3},
    {55, u"laminate film is absent", 3},
};

const Entry kFlipper[] = {
    {0, u"card inserting", 1}, {1, u"card ejecting", 1}, {2, u"card flipping", 1}, {3, u"card moving", 1},
    {4, u"ic contactor contacted", 0, true}, {5, u"ic contactor released", 0, true},
    {8, u"extended board absent", 0, true}, {9, u"detect a card at scanner in sensor", 0, true},
    {10, u"detect a card at scanner out sensor", 0, true}, {11, u"detect ic contactor", 0, true},
    {12, u"not installed scanner module", 0, true}, {16, u"ready state", 0}, {17, u"doing command", 1},
    {21, u"board ver. 2", 0}, {22, u"faced to bottom", 0}, {23, u"faced to top", 0},
    {24, u"detect cartridge lock sensor", 0}, {25, u"detect case open sensor", 0, true},
    {26, u"cartridge is full", 0}, {27, u"Vertical Position Control Sensor", 0},
    {28, u"Horizontal Position Control Sensor", 0}, {29, u"detect a card at right sensor", 0},
    {30, u"detect a card at center sensor", 0}, {31, u"detect a card at left sensor", 0},
    {32, u"card insert error", 2}, {33, u"card eject error", 2}, {34, u"flipping error", 2},
    {35, u"card moving error", 2}, {36, u"ic contactor contact error", 2, true},
    {37, u"ic contactor release error", 2, true}, {48, u"initialize failure", 3},
};

const Entry kOutputHopper[] = {
    {0, u"card inserting", 1}, {2, u"lifting up", 1}, {3, u"lifting down", 1}, {16, u"ready state", 0},
    {17, u"doing command", 1}, {25, u"detect card standby sensor", 0}, {26, u"output hopper have space", 0},
    {27, u"detect cartridge lock sensor", 0}, {28, u"detect cartridge contact sensor", 0},
    {29, u"detect able to insert card sensor", 0}, {30, u"lifted up", 0}, {31, u"detect card from in sensor", 0},
    {32, u"error while insert card", 2}, {34, u"error while lift up", 2}, {35, u"error while lift down", 2},
    {48, u"initializing failure", 3},
};

const Entry kLaserUnit[] = {
    {0, u"card inserting", 1}, {1, u"card ejecting", 1}, {2, u"card flipping", 1}, {3, u"card moving", 1},
    {4, u"ic contactor lifting", 1}, {5, u"doing magnetic r/w", 1}, {11, u"No IC CAM", 0},
    {15, u"BRELO-PLE", 0}, {16, u"ready state", 0}, {17, u"doing command", 1},
    {18, u"auto. card insert set", 0}, {19, u"preparing", 0}, {20, u"faced to bottom", 0},
    {21, u"faced to top", 0}, {22, u"flipper tilted", 0}, {24, u"door open", 0},
    {25, u"flipper is near right", 0}, {26, u"detect card from opt. out sensor", 0},
    {27, u"detect card from flipper out sensor", 0}, {28, u"detect card from flipper in sensor", 0},
    {29, u"detect card from card out sensor", 0}, {30, u"detect card from flipper center sensor", 0},
    {31, u"detect card from card in sensor", 0}, {32, u"card insert error", 2}, {33, u"card eject error", 2},
    {34, u"flipping error", 2}, {35, u"card moving error", 2}, {36, u"ic contactor lifting error", 2},
    {37, u"magnetic r/w error", 2}, {48, u"initialize failure", 3},
};

template <std::size_t N>
const Entry* Find(const Entry (&table)[N], int bit) {
    const auto it = std::find_if(std::begin(table), std::end(table), [bit](const Entry& e) { return e.bit == bit; });
    return it == std::end(table) ? nullptr : it;
}

const Entry* Lookup(std::uint8_t address, int bit) {
    if (address == 0x62) return Find(kLaserUnit, bit);
    switch (address >> 4) {
        case 0x1: return Find(kInputHopper, bit);
        case 0x2: return Find(kMultiInputHopper, bit);
        case 0x4: return Find(kPrinter, bit);
        case 0x5: return Find(kLaminator, bit);
        case 0x6: return Find(kFlipper, bit);
        case 0x7: return Find(kOutputHopper, bit);
        default: return nullptr;
    }
}

}  // namespace

std::u16string FormatModuleName(std::uint8_t address) {
    const char16_t* format = nullptr;
    switch (address >> 4) {
        case 0x1: format = u"Input-Hopper [%02X]"; break;
        case 0x2: format = u"Multi-Input-Hopper [%02X]"; break;
        case 0x4: format = u"Printer [%02X]"; break;
        case 0x5: format = u"Laminator [%02X]"; break;
        case 0x6: format = address == 0x62 ? u"Laser [%02X]" : u"Flipper [%02X]"; break;
        case 0x7: format = u"Output-Hopper [%02X]"; break;
        case 0x8: format = u"Multi-Output-Hopper [%02X]"; break;
        default: return {};
    }
    return brelo::Format(format, address);
}

BitText DecodeStateBit(std::uint8_t state, int bit) {
    static const BitText kTexts[6] = {
        {u"Action : FAIL", 2},   {u"Action : Running", 1}, {u"Detect Card", 0},
        {u"Initializing...", 1}, {u"Command : Running", 1}, {u"Command : FAIL", 2},
    };
    if (bit < 0 || bit > 5 || !(state & (1u << bit))) return {};
    return kTexts[bit];
}

BitText DecodeStatusBits(std::uint8_t address, std::uint64_t status, int bit) {
    const int type = address >> 4;
    if (type != 0x1 && type != 0x2 && type != 0x4 && type != 0x5 && type != 0x6 && type != 0x7) return {};
    if (bit < 0 || bit > 63 || !(status & (1ull << bit))) return {};
    if (const Entry* e = Lookup(address, bit)) {
        const bool boardVersion2 = (status & (1ull << 21)) != 0;
        if (e->board2 && address != 0x62 && !boardVersion2) return {};
        return {e->text, e->level};
    }
    return {brelo::Format(u"(bit-%d)", bit + 1), 0};
}

std::u16string GetModuleLetterName(std::uint8_t address) {
    std::u16string letter;
    switch (address >> 4) {
        case 0x1: letter = u"I"; break;
        case 0x2: letter = u"M"; break;
        case 0x4: letter = u"P"; break;
        case 0x5: letter = u"L"; break;
        case 0x6: letter = u"F"; break;
        case 0x7: letter = u"O"; break;
        default: letter = brelo::Format(u"%1X", address >> 4); break;
    }
    return brelo::Format(u"%s%1X", letter, address & 0x0F);
}

std::u16string ModuleComboLabel(std::uint8_t address) {
    static const char16_t* const kLabels[16] = {
        nullptr, u"I  [%02X]", u"MI [%02X]", u"E  [%02X]", u"P  [%02X]", u"L  [%02X]", u"F  [%02X]", u"O  [%02X]",
        u"MO [%02X]", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    };
    const char16_t* format = kLabels[address >> 4];
    return format ? brelo::Format(format, address) : std::u16string();
}

}  // namespace travik

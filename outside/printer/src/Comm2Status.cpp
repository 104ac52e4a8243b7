// The two status words of a BreloComm2 device, laid out as its model
// line's firmware reports them. Word 0 carries the state, the printing
// and back-side bits and, for the J/L/N and K/M lines, the failure and
// error bits; word 1 repeats the failure and error bits (the BRELO-T line
// reports them in word 1 only). Fixed bits set through SetModuleStatus
// with module 0 or 1 are added to word 0 or 1.
#include "platform/Clock.h"
#include "vprinter/CardPrinting.h"
#include "vprinter/VirtualPrinter.h"

namespace brelo::vprinter {
namespace {

struct LineBits {
    int jam, ribbonOut, encoding;
    int faultWord;  // 0: both words, 1: word 1 only
    int printing;   // word 0 while a card prints
};

// Product ids >> 4: 0x080 is the T line, 0x02E..0x031 the K and M lines,
// every other id the J/L/N lines.
const LineBits& BitsOf(std::int32_t productId) {
    static const LineBits t{2, 32, 25, 1, 8};
    static const LineBits km{33, 52, 47, 0, 12};
    static const LineBits jln{33, 54, 40, 0, 9};
    const std::int32_t line = productId >> 4;
    if (line == 0x080) return t;
    if (line >= 0x02E && line <= 0x031) return km;
    return jln;
}

constexpr std::uint64_t Bit(int b) { return std::uint64_t{1} << b; }

}  // namespace

std::array<std::uint64_t, 2> Model::Status2(const Device& d) const {
    const LineBits& line = BitsOf(d.cfg.productId);
    std::uint64_t faults = 0;
    if (d.jammed) faults |= Bit(line.jam);
    if (d.ribbonEmpty) faults |= Bit(line.ribbonOut);
    if (d.encodeFailed) faults |= Bit(line.encoding);
    std::array<std::uint64_t, 2> w{};
    // Bit 0 card inside; bits 1 and 2 ribbon empty and card jam in the
    // service programs' short form.
    if (d.card) w[0] |= 1u;
    if (d.ribbonEmpty) w[0] |= 2u;
    if (d.jammed) w[0] |= 4u;
    if (line.faultWord == 0) w[0] |= faults;
    if (d.print) {
        w[0] |= Bit(line.printing);
        printing::SeenPrinting(d);
    }
    w[1] |= faults;
    const std::uint64_t now = brelo::TickCount();
    w[0] |= d.svc.StatusBits(0, now);
    w[1] |= d.svc.StatusBits(1, now);
    return w;
}

}  // namespace brelo::vprinter

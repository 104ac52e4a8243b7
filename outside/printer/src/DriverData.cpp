// The driver data of a device's printer queue, kept in step with the
// device: published when what they show changes, not on every call, so a
// status poll writes nothing.
#include "driver/PrinterData.h"
#include "platform/Text.h"
#include "vprinter/VirtualPrinter.h"

namespace brelo::vprinter {

void PublishDriverData(Model& m) {
    for (const auto& dev : m.devices) {
        Device& d = *dev;
        if (d.cfg.queue.empty()) {
            d.encodingError.clear();
            continue;
        }
        brelo::printsys::DeviceState s;
        s.jammed = d.jammed;
        s.jamStep = d.jamStep;
        s.ribbonEmpty = d.ribbonEmpty;
        s.cardInside = d.card.has_value();
        s.ribbonRemaining = d.ribbonLeft;
        s.ribbonCapacity = d.cfg.ribbonCapacity;
        const std::string shown = std::to_string(s.jammed) + std::to_string(s.jamStep) + std::to_string(s.ribbonEmpty) +
                                  std::to_string(s.cardInside) + ":" + std::to_string(s.ribbonRemaining) + ":" +
                                  std::to_string(s.ribbonCapacity);
        if (shown == d.published && d.encodingError.empty()) continue;
        s.errorMessage = brelo::Utf8ToU16(d.encodingError);
        // On failure both stay pending, and the next call tries again.
        if (!brelo::printsys::PublishDeviceState(brelo::Utf8ToU16(d.cfg.queue), s, d.cfg.id, d.cfg.version))
            continue;
        d.published = shown;
        d.encodingError.clear();
    }
}

}  // namespace brelo::vprinter

// The driver's data folder under $BRELO_ROOT, where the card mask bitmaps
// are kept.
#include "driver/DataFolder.h"

#include "platform/Paths.h"

namespace brelo::printsys {

std::string DriverDataFolder() {
    const std::string root = BreloRoot();
    if (root.empty()) return {};
    return JoinPath(JoinPath(root, "driver"), "data");
}

}  // namespace brelo::printsys

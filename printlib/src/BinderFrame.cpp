// The binders' module load: a second load takes a new reference before the
// old one is dropped, so the library stays in place.
#include "printlib/BinderFrame.h"

#include "platform/Text.h"

namespace brelo::printlib {

bool BinderFrame::OpenModule(std::u16string_view path) {
    // A second load of a loaded binder takes a new reference before the old
    // one is dropped, so the library and its device stay in place and one
    // Unload frees it again.
    auto fresh = std::make_unique<brelo::DynLib>();
    if (!fresh->Open(brelo::U16ToUtf8(path))) return false;
    m_hModule = std::move(fresh);
    return true;
}

}  // namespace brelo::printlib

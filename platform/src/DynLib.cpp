// A dynamic library opened by full path, its symbols looked up, and closed
// when the object goes.
#include "platform/DynLib.h"

#include <dlfcn.h>

namespace brelo {

DynLib::~DynLib() { Close(); }

bool DynLib::Open(const std::string& path) {
    if (handle_) { error_ = "already loaded"; return false; }
    if (path.empty() || path.find('/') == std::string::npos) {
        error_ = "not a full path";  // never searched on the library path
        return false;
    }
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
        const char* e = dlerror();
        error_ = e ? e : "cannot load";
        return false;
    }
    error_.clear();
    return true;
}

void* DynLib::Symbol(const char* name) const {
    if (!handle_ || !name) return nullptr;
    return dlsym(handle_, name);
}

void DynLib::Close() {
    if (handle_) {
        dlclose(handle_);
        handle_ = nullptr;
    }
}

}  // namespace brelo

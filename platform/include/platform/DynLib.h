// Dynamic libraries by full path (dlopen / dlsym / dlclose).
#pragma once
#include <string>

namespace brelo {

class DynLib {
public:
    DynLib() = default;
    ~DynLib();
    DynLib(const DynLib&) = delete;
    DynLib& operator=(const DynLib&) = delete;

    // Loads the library at `path` (never searched on the library path).
    // False when it is already loaded or cannot be loaded; LastError() says why.
    bool Open(const std::string& path);
    bool IsOpen() const { return handle_ != nullptr; }
    void* Symbol(const char* name) const;
    template <typename F>
    F Function(const char* name) const { return reinterpret_cast<F>(Symbol(name)); }
    void Close();
    const std::string& LastError() const { return error_; }

private:
    void* handle_ = nullptr;
    std::string error_;
};

}  // namespace brelo

// File systems that make writes fail for real: a small tmpfs that fills up,
// a folder seen read-only through a bind mount. Mounting needs root (or a
// user namespace); where it is not allowed Mounted() is false and the test
// skips.
#pragma once
#include <string>

namespace brelo::testing {

class ScopedMount {
public:
    // A tmpfs of `bytes` at `where` (created when missing).
    static ScopedMount Tmpfs(const std::string& where, unsigned long bytes);
    // `source` seen read-only at `where`.
    static ScopedMount ReadOnlyBind(const std::string& source, const std::string& where);
    ScopedMount(ScopedMount&& other) noexcept;
    ScopedMount& operator=(ScopedMount&&) = delete;
    ScopedMount(const ScopedMount&) = delete;
    ~ScopedMount();
    bool Mounted() const { return !where_.empty(); }
    // Why it could not be mounted.
    const std::string& Error() const { return error_; }

private:
    ScopedMount() = default;
    std::string where_;
    std::string error_;
};

// Fills the file system that holds `folder` until a write fails.
void FillFileSystem(const std::string& folder);

}  // namespace brelo::testing

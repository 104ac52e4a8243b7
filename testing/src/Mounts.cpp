// Mounts for tests: a tmpfs of a given size, a read-only bind of a folder,
// unmounted when the object goes, and a folder filled until writes fail.
#include "testing/Mounts.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace brelo::testing {

ScopedMount ScopedMount::Tmpfs(const std::string& where, unsigned long bytes) {
    ScopedMount m;
    mkdir(where.c_str(), 0755);
    const std::string options = "size=" + std::to_string(bytes);
    if (mount("tmpfs", where.c_str(), "tmpfs", 0, options.c_str()) != 0) {
        m.error_ = std::string("tmpfs: ") + std::strerror(errno);
        return m;
    }
    m.where_ = where;
    return m;
}

ScopedMount ScopedMount::ReadOnlyBind(const std::string& source, const std::string& where) {
    ScopedMount m;
    mkdir(where.c_str(), 0755);
    if (mount(source.c_str(), where.c_str(), nullptr, MS_BIND, nullptr) != 0) {
        m.error_ = std::string("bind: ") + std::strerror(errno);
        return m;
    }
    m.where_ = where;
    if (mount(nullptr, where.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
        m.error_ = std::string("read-only: ") + std::strerror(errno);
        umount2(where.c_str(), MNT_DETACH);
        m.where_.clear();
    }
    return m;
}

ScopedMount::ScopedMount(ScopedMount&& other) noexcept : where_(std::move(other.where_)), error_(std::move(other.error_)) {
    other.where_.clear();
}

ScopedMount::~ScopedMount() {
    if (!where_.empty()) umount2(where_.c_str(), MNT_DETACH);
}

void FillFileSystem(const std::string& folder) {
    const std::string path = folder + "/filler";
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (fd < 0) return;
    std::vector<char> block(4096, 'x');
    while (write(fd, block.data(), block.size()) > 0) {
    }
    // The last bytes of a page.
    while (write(fd, block.data(), 1) > 0) {
    }
    close(fd);
}

}  // namespace brelo::testing

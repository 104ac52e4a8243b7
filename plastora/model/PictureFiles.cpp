// The temporary files of picture elements: create, open, read and write
// them, and the registry of holders that decides when a file may go.
#include "model/PictureFiles.h"

#include <platform/Paths.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <set>

namespace {

// State shared by all PictureTempFile objects, with one lock for both containers. An entry in
// holders means the file is open somewhere and must not be unlinked; an entry in made lets Open
// accept the path and has DeleteDesignTempFiles remove the file later.
struct Registry {
    std::mutex lock;
    std::map<std::string, int> holders;  // open handles per path
    std::set<std::string> made;          // files this process created
};

Registry& Reg() {
    static Registry r;
    return r;
}

void Hold(const std::string& path) {
    std::lock_guard<std::mutex> g(Reg().lock);
    ++Reg().holders[path];
}

void Release(const std::string& path) {
    std::lock_guard<std::mutex> g(Reg().lock);
    auto it = Reg().holders.find(path);
    // The entry is erased at zero because the deleting code tests only whether the path is
    // present, not its count.
    if (it != Reg().holders.end() && --it->second <= 0) Reg().holders.erase(it);
}

}  // namespace

bool PictureTempFile::Create() {
    Close();
    m_path.clear();
    const std::string folder = brelo::PrivateTempFolder();
    if (folder.empty()) return false;
    std::string tmpl = folder + "cbdXXXXXX.tmp";
    // The 4 is the length of ".tmp"; mkstemps fills in the X characters in place, so the path is
    // copied only afterwards.
    const int fd = mkstemps(tmpl.data(), 4);
    m_path = tmpl;
    if (fd < 0) return false;
    m_fd = fd;
    std::lock_guard<std::mutex> g(Reg().lock);
    Reg().made.insert(m_path);
    // Counted directly instead of through Hold, which would lock the same non-recursive mutex
    // again.
    ++Reg().holders[m_path];
    return true;
}

bool PictureTempFile::Open(const std::string& path) {
    Close();
    m_path = path;
    {
        std::lock_guard<std::mutex> g(Reg().lock);
        // Only files of this process are shared between pictures.
        if (!Reg().made.count(path)) return false;
    }
    // O_NOFOLLOW makes the open fail if the last path component is a symbolic link, and O_CLOEXEC
    // closes the descriptor on exec.
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return false;
    m_fd = fd;
    Hold(m_path);
    return true;
}

// Can be called repeatedly. The path is kept, since Delete needs it after closing.
void PictureTempFile::Close() {
    if (m_fd < 0) return;
    ::close(m_fd);
    m_fd = -1;
    Release(m_path);
}

void PictureTempFile::Delete() {
    // Gives up this object's own hold first, or the check below would find it. With two holders,
    // the first Delete lowers the count to 1 and leaves the file; the second unlinks it.
    Close();
    if (m_path.empty()) return;
    std::lock_guard<std::mutex> g(Reg().lock);
    if (Reg().holders.count(m_path)) return;  // another picture still uses it
    if (::unlink(m_path.c_str()) == 0 || errno == ENOENT) {
        Reg().made.erase(m_path);
        m_path.clear();
    }
}

bool PictureTempFile::Write(const void* data, size_t size) {
    if (m_fd < 0) return false;
    // The file must have its full size before it is mapped, as touching pages past its end raises
    // SIGBUS. This also cuts off longer old content.
    if (::ftruncate(m_fd, off_t(size)) != 0) return false;
    // mmap refuses a length of zero, so empty content ends here.
    if (size == 0) return true;
    void* view = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, m_fd, 0);
    if (view == MAP_FAILED) return false;
    std::memcpy(view, data, size);
    ::munmap(view, size);
    return true;
}

int64_t PictureTempFile::Size() const {
    struct stat st;
    if (m_fd < 0 || ::fstat(m_fd, &st) != 0) return -1;
    return int64_t(st.st_size);
}

bool PictureTempFile::Read(std::vector<uint8_t>& out) const {
    // Cleared first, so a failed read leaves an empty buffer.
    out.clear();
    const int64_t size = Size();
    if (size < 0) return false;
    if (size == 0) return true;
    void* view = ::mmap(nullptr, size_t(size), PROT_READ, MAP_SHARED, m_fd, 0);
    if (view == MAP_FAILED) return false;
    out.assign(static_cast<const uint8_t*>(view), static_cast<const uint8_t*>(view) + size);
    ::munmap(view, size_t(size));
    return true;
}

void DeleteDesignTempFiles() {
    std::lock_guard<std::mutex> g(Reg().lock);
    for (auto it = Reg().made.begin(); it != Reg().made.end();) {
        if (Reg().holders.count(*it)) {
            ++it;
            continue;
        }
        // A file already gone counts as deleted. Those still held or not removable stay listed for
        // a later call.
        if (::unlink(it->c_str()) == 0 || errno == ENOENT) it = Reg().made.erase(it);
        else ++it;
    }
}

int PictureTempFileHolders(const std::string& path) {
    std::lock_guard<std::mutex> g(Reg().lock);
    auto it = Reg().holders.find(path);
    return it == Reg().holders.end() ? 0 : it->second;
}

// Reading and writing the module configuration data files: the header, the
// version and serial texts and the page's words, with the laminator's LCD
// title in its body.
#include "QlmDataFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/Format.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"

namespace pendor {

namespace {

// Turns a QlmDatFile into the bytes of a ".dat" file and back, telling the user about failures in
// message boxes. QlmDatBytes and ReadQlmDatFile walk the fields in the same order and both take
// the body size from QlmDatBodyWords, so a layout change has to reach both, and QlmDatFileSize
// too. Saving builds all bytes in memory before anything reaches the disk. Loading checks the
// header first and then fills the caller's struct field by field. The functions share no state
// apart from errno.
constexpr int kLaminatorHeadWords = 9;
// The title is not counted here; QlmDatFileSize adds its 32 bytes: 76 + 4 * 55 + 32 = 328.
constexpr int kLaminatorWords = 9 + 16 + 30;

void PutLE32(std::string& out, std::int32_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((u >> (8 * i)) & 0xFF));
}

// Writes exactly `units` units: longer text is cut and shorter text padded with zeros, so later
// fields keep their offsets. A text that fills the field has no terminator.
void PutText(std::string& out, const std::u16string& text, std::size_t units) {
    for (std::size_t i = 0; i < units; ++i) {
        const char16_t c = i < text.size() ? text[i] : 0;
        out.push_back(static_cast<char>(c & 0xFF));
        out.push_back(static_cast<char>(c >> 8));
    }
}

// The top byte is shifted as unsigned, since 0x80 or more shifted by 24 does not fit an int. Bytes
// 31 54 4C 51 give 0x514C5431.
std::int32_t LE32(const unsigned char* p) {
    return static_cast<std::int32_t>(p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24));
}

// Stops at the first zero unit or after `units`, so a full field without a terminator reads
// correctly.
std::u16string TextOf(const unsigned char* p, std::size_t units) {
    std::u16string t;
    for (std::size_t i = 0; i < units; ++i) {
        const char16_t c = static_cast<char16_t>(p[2 * i] | (p[2 * i + 1] << 8));
        if (c == 0) break;
        t.push_back(c);
    }
    return t;
}

void Box(const std::u16string& text, void* owner) { brelo::MessageBox(text, u"", brelo::MB_OK, owner); }

void ErrorBox(const char16_t* format, int error, void* owner) { Box(brelo::Format(format, error), owner); }

// Reads exactly n bytes; false on a short read.
bool ReadAll(std::FILE* f, unsigned char* buf, std::size_t n) { return std::fread(buf, 1, n, f) == n; }

}  // namespace

int QlmDatBodyWords(int moduleType) {
    switch (moduleType) {
    case 1: case 2: case 7: return 5;
    case 6: return 6;
    case 5: return kLaminatorWords;
    default: return 0;
    }
}

int QlmDatFormatVersion(int moduleType) { return moduleType == 5 ? 2 : 1; }

// 76 is the 20-byte header, 24 bytes of version text and 32 of serial text; a flipper gives 76 +
// 24 = 100.
int QlmDatFileSize(int moduleType) {
    const int words = QlmDatBodyWords(moduleType);
    return 76 + 4 * words + (moduleType == 5 ? 32 : 0);
}

// The format version is written as the struct holds it. Its default is 1, so for a laminator the
// caller sets 2, or ReadQlmDatFile refuses the file.
std::string QlmDatBytes(const QlmDatFile& file) {
    std::string out;
    PutLE32(out, static_cast<std::int32_t>(kQlmDatMagic));
    PutLE32(out, file.moduleType);
    PutLE32(out, file.formatVersion);
    PutLE32(out, file.headerWord3);
    PutLE32(out, file.headerWord4);
    PutText(out, file.versionText, 12);
    PutText(out, file.serialText, 16);
    const int words = QlmDatBodyWords(file.moduleType);
    for (int i = 0; i < words; ++i) {
        if (file.moduleType == 5 && i == kLaminatorHeadWords) PutText(out, file.lcdTitle, 16);
        // Missing words become 0 and surplus ones are dropped, so the size depends on the module
        // type alone.
        PutLE32(out, i < static_cast<int>(file.words.size()) ? file.words[static_cast<std::size_t>(i)] : 0);
    }
    return out;
}

bool WriteQlmDatFile(const std::string& path, const QlmDatFile& file, void* owner) {
    if (std::FILE* old = std::fopen(path.c_str(), "rb")) {
        std::fclose(old);
        if (brelo::MessageBox(u"Same file is already exist.\n\nOverwrite?", u"", brelo::MB_YESNO | brelo::MB_ICONWARNING,
                              owner) != brelo::IDYES)
            return false;
    }
    // The new content goes to a temp file beside the target and replaces
    // it by rename, so a failure never leaves part of a file behind.
    std::string temp = path + ".XXXXXX";
    // mkstemp puts the real name into `temp`, which the rename and the unlink below rely on.
    int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        ErrorBox(u"File Creation Failed !!!\n\nError No. : %d", errno, owner);
        return false;
    }
    const std::string bytes = QlmDatBytes(file);
    std::size_t done = 0;
    int error = 0;
    // write may take fewer bytes than asked, so each pass goes on from `done`.
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) {
            if (n < 0 && errno == EINTR) continue;
            // A write of 0 bytes sets no errno, so ENOSPC stands in for it.
            error = n < 0 ? errno : ENOSPC;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    // The data must be on disk before the rename, or a crash could leave the target name on
    // incomplete content.
    if (!error && ::fsync(fd) != 0) error = errno;
    // mkstemp creates the file readable by its owner only.
    if (!error) ::fchmod(fd, 0644);
    // Closes after a failed write as well, but keeps the first error as the one to report.
    if (::close(fd) != 0 && !error) error = errno;
    if (!error && std::rename(temp.c_str(), path.c_str()) != 0) error = errno;
    if (error) {
        ::unlink(temp.c_str());
        ErrorBox(u"File Write Failed !!!\n\nError No. : %d", error, owner);
        return false;
    }
    return true;
}

QlmDatReadResult ReadQlmDatFile(const std::string& path, int pageModuleType, QlmDatFile& out, void* owner) {
    QlmDatReadResult r;
    unsigned char buf[32];
    // A file that is not ours is passed over without a word.
    {
        std::FILE* f = std::fopen(path.c_str(), "rb");
        if (!f) return r;
        const bool magic = ReadAll(f, buf, 4) && static_cast<std::uint32_t>(LE32(buf)) == kQlmDatMagic;
        std::fclose(f);
        if (!magic) return r;
    }
    // From here every early return means Failed and has shown a box.
    r.status = QlmDatRead::Failed;
    errno = 0;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        ErrorBox(u"File Open Failed !!!\n\nError No. : %d", errno, owner);
        return r;
    }
    auto fail = [&](const char16_t* format) {
        // errno counts only after a real read error; a file that just ends too soon shows 0. It is
        // taken before fclose can change it.
        const int error = std::ferror(f) ? errno : 0;
        std::fclose(f);
        ErrorBox(format, error, owner);
        return r;
    };
    if (!ReadAll(f, buf, 20)) return fail(u"File is Coruppted !!!\n\nError No. : %d");
    const std::int32_t type = LE32(buf + 4), version = LE32(buf + 8);
    // The file was opened anew, so the magic is checked again. The type must match exactly: a type
    // 1 file is refused on a type 2 page despite the equal layout.
    if (static_cast<std::uint32_t>(LE32(buf)) != kQlmDatMagic || type != pageModuleType) {
        std::fclose(f);
        Box(u"Invalid Data File Type", owner);
        return r;
    }
    if (pageModuleType == 5 && version != 2) {
        std::fclose(f);
        Box(brelo::Format(u"Invalid Data File Version (cur : %d, file : %d)", 2, version), owner);
        return r;
    }
    // `out` is untouched until the header has passed all checks.
    out.moduleType = type;
    out.formatVersion = version;
    out.headerWord3 = LE32(buf + 12);
    out.headerWord4 = LE32(buf + 16);
    // A short version text is not reported; the serial text then is.
    std::memset(buf, 0, sizeof buf);
    const std::size_t got = std::fread(buf, 1, 24, f);
    // Only whole units count: 7 bytes read give 3 units.
    out.versionText = TextOf(buf, got / 2);
    r.versionRead = got == 24;
    if (!ReadAll(f, buf, 32)) return fail(u"File is Coruppted !!!\n\nError No. : %d");
    out.serialText = TextOf(buf, 16);
    r.serialRead = true;
    const int words = QlmDatBodyWords(pageModuleType);
    // Words not reached before a failure stay 0.
    out.words.assign(static_cast<std::size_t>(words), 0);
    for (int i = 0; i < words; ++i) {
        if (pageModuleType == 5 && i == kLaminatorHeadWords) {
            if (!ReadAll(f, buf, 32)) return fail(u"File Read Failed !!!\n\nError No. : %d");
            out.lcdTitle = TextOf(buf, 16);
            r.titleRead = true;
        }
        if (!ReadAll(f, buf, 4)) return fail(u"File Read Failed !!!\n\nError No. : %d");
        out.words[static_cast<std::size_t>(i)] = LE32(buf);
        // Counted after the word is stored; a failure in the title leaves 9.
        r.wordsRead = i + 1;
    }
    std::fclose(f);
    r.status = QlmDatRead::Loaded;
    return r;
}

}  // namespace pendor

// The program's shared helpers: the program folder and its version texts,
// the user manual's path, file and temp folder handling, picture size
// checks and resizing, the text conversions the rooms use and the
// spreadsheet number format.
#include "core/Utils.h"

#include <sys/stat.h>
#include <unistd.h>
#include <dirent.h>

#include <cerrno>
#include <ctime>
#include <filesystem>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "platform/CodePage.h"
#include "platform/Format.h"
#include "platform/FormatQt.h"
#include "platform/Paths.h"
#include "platform/Text.h"
#include "platform/VersionInfo.h"
#include "core/TraceLog.h"

namespace {

// Allocates one element more than the text for the terminating zero, so an empty text gives an
// array that holds just the terminator and never null. The length is not passed on: a reader that
// stops at the first zero loses whatever follows a zero inside the text.
WideArray MakeWideArray(std::u16string_view text) {
    WideArray a(new char16_t[text.size() + 1]);
    std::copy(text.begin(), text.end(), a.get());
    a[text.size()] = 0;
    return a;
}

std::string Local8(const QString& path) { return path.toStdString(); }

QString VersionText(const char16_t* text) { return QString::fromStdU16String(brelo::U16FromFixed(text, 256)); }

}  // namespace

QString ModuleFolderOf(const QString& programFile) {
    // lastIndexOf gives -1 for a separator that is absent, so the maximum is the later of the two
    // and is negative only when neither occurs. For "C:\a/b.exe" the positions are 2 and 4, and
    // the first 5 characters, "C:\a/", come back.
    qsizetype cut = std::max(programFile.lastIndexOf(u'/'), programFile.lastIndexOf(u'\\'));
    if (cut < 0) return programFile;
    return programFile.left(cut + 1);
}

QString GetModuleFolder() { return ModuleFolderOf(QString::fromStdString(brelo::ProgramFilePath())); }

brelo::VersionInfoRecord ReadVersionInfo() {
    std::string path = brelo::ProgramFilePath();
    if (path.size() > 1023) path.clear();  // the program path is read into 1024 characters
    brelo::VersionInfo reader(path);
    reader.Read();
    return reader.Info();
}

QString GetProductNameText() { return VersionText(ReadVersionInfo().ProductName); }
QString GetProductVersionText() { return VersionText(ReadVersionInfo().ProductVersion); }
QString GetVersionLegalText() { return VersionText(ReadVersionInfo().LegalCopyright); }
QString GetSpecialBuildText() { return VersionText(ReadVersionInfo().SpecialBuild); }

QString GetFileTimeText(const QString& path) {
    std::string p = Local8(path);
    // A readable folder passes this test too, which is why the mode is checked after stat.
    if (access(p.c_str(), R_OK) != 0) return QString();
    struct stat st{};
    if (stat(p.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return QString();
    std::tm tm{};
    if (!localtime_r(&st.st_mtime, &tm)) return QString();
    char buf[32];
    if (std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm) == 0) return QString();
    return QString::fromLatin1(buf);
}

// The limit itself still passes: 2080 x 2080 is kept, 2081 x 10 is scaled.
bool IsImageTooLarge(int width, int height) { return width > kMaxImageSide || height > kMaxImageSide; }

namespace Utils {

// Trailing slashes are cut first, but a lone "/" stays. Entries are removed with unlink, which
// does not descend: a subfolder makes it fail and ends the loop. For a symbolic link the link goes
// and its target stays. A folder that does not exist skips the loop and shows up as a failed rmdir
// in the trace.
void DeleteTempFolder(const QString& folder) {
    std::string dirPath = Local8(folder);
    while (dirPath.size() > 1 && dirPath.back() == '/') dirPath.pop_back();
    if (DIR* dir = opendir(dirPath.c_str())) {
        while (dirent* e = readdir(dir)) {
            std::string name = e->d_name;
            if (name == "." || name == "..") continue;
            std::string entry = dirPath + "/" + name;
            if (unlink(entry.c_str()) != 0) {
                // errno is saved before tracing, because the calls made while writing the line can
                // overwrite it.
                int err = errno;
                WriteTraceLog(u"Utils::DeleteTempFile", u"DELETE FILE FAIL = %d", err);
                WriteTraceLog(u"Utils::DeleteTempFile", u"FILE PATH = %s", entry);
                break;
            }
        }
        closedir(dir);
    }
    // Tried even after the loop broke off; the folder is then not empty, so this fails as well and
    // adds its own trace line.
    if (rmdir(dirPath.c_str()) != 0) {
        int err = errno;
        WriteTraceLog(u"Utils::DeleteTempFile", u"DELETE IMAGETMP DIR FAIL = %d", err);
    }
}

// The name depends on nothing but the path as spelled, so resizing the same path again replaces
// its earlier copy, while another spelling of that path gets another name. "/a/pic.jpg" becomes
// "pic_", 16 hex digits and ".jpg".
QString ScratchNameFor(const QString& path) {
    QString name = path.mid(std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\')) + 1);
    // 64-bit FNV-1a of the full source path: with 32 bits, sources of one
    // name from a few hundred thousand folders already share a tag.
    std::uint64_t h = 14695981039346656037ull;
    // Bytes are taken as unsigned so that those above 127 are not sign-extended before the XOR;
    // the multiplication wraps modulo 2^64, as FNV requires. Changing either would change the
    // names.
    for (unsigned char c : path.toStdString()) {
        h ^= c;
        h *= 1099511628211ull;
    }
    QString tag = brelo::QFormat(QStringLiteral("_%016llx"), h);
    qsizetype dot = name.lastIndexOf(u'.');
    // Without a dot, or with the dot as first character as in ".profile", there is no base name to
    // split off and the tag goes to the end.
    if (dot <= 0) return name + tag;
    return name.left(dot) + tag + name.mid(dot);
}

// Works on the file in the scratch folder: the source is copied there, read back, decoded, scaled
// if needed and written over the copy as JPEG. The content is JPEG whatever the extension says, so
// "pic.png" gives a file ending in .png with JPEG bytes. Callers must test the result for empty
// before using it.
QString ImageResizeInto(const QString& path, const QString& folder) {
    const char16_t* tag = u"Utils::ImageResize";
    WriteTraceLog(tag, u"IMAGE RESIZE");
    QString dir = folder;
    if (!dir.isEmpty() && !dir.endsWith(u'/')) dir += u'/';
    QString sourceDir = ModuleFolderOf(path);
    QString target;
    std::error_code ec;
    // Compares the folders on disk rather than their spelling, so a link to the scratch folder
    // counts as the scratch folder. If the scratch folder does not exist yet, the comparison
    // reports an error and false, and a copy is made.
    if (!sourceDir.isEmpty() && std::filesystem::exists(Local8(sourceDir), ec) &&
        std::filesystem::equivalent(Local8(sourceDir), Local8(dir), ec))
        target = path;  // already in the scratch folder: re-encode in place
    else
        target = dir + ScratchNameFor(path);
    WriteTraceLog(tag, u"FILE PATH = %s", path);

    // Copying is left out when source and target are the same path. Otherwise `ec` may still hold
    // an error from the folder comparison; copy_file clears it on success, so the test after it
    // sees the copy's result alone.
    if (path != target) {
        brelo::MakeFolders(Local8(dir), 0700);
        std::filesystem::copy_file(Local8(path), Local8(target), std::filesystem::copy_options::overwrite_existing, ec);
        if (ec) {
            WriteTraceLog(tag, u"FIRST COPY FILE FAIL = %d", ec.value());
            return QString();
        }
    }

    std::string bytes;
    if (!brelo::ReadFile(Local8(target), bytes) || bytes.empty()) return QString();

    cv::Mat image;
    try {
        // The matrix only points at the buffer of `bytes` and copies nothing, so `bytes` must stay
        // alive and unchanged until imdecode returns.
        cv::Mat raw(1, static_cast<int>(bytes.size()), CV_8UC1, bytes.data());
        image = cv::imdecode(raw, cv::IMREAD_COLOR);
    } catch (const cv::Exception&) {
        // An exception is turned into the empty image that imdecode also gives for unreadable
        // data, so one test covers both.
        image.release();
    }
    if (image.empty()) {
        WriteTraceLog(tag, u"imdecode FAIL :: PATH = %s", target);
        std::filesystem::remove(Local8(target), ec);
        return QString();
    }

    int width = image.cols, height = image.rows;
    if (IsImageTooLarge(width, height)) {
        WriteTraceLog(tag, u"#### IMAGE TOO LARGE ####");
        WriteTraceLog(tag, u"#### SO RESIZING ####");
        // Single precision on purpose: the sizes must come out as they
        // always have (4000 x 3000 -> 2080 x 1560).
        float scale = static_cast<float>(kMaxImageSide) / static_cast<float>(width > height ? width : height);
        width = static_cast<int>(static_cast<float>(width) * scale);
        height = static_cast<int>(static_cast<float>(height) * scale);
        // A very narrow picture can round down to nothing, which cv::resize rejects: 10000 x 3 has
        // the scale 0.208, and 3 * 0.208 cuts to 0, so the height becomes 1.
        if (width < 1) width = 1;
        if (height < 1) height = 1;
    } else {
        WriteTraceLog(tag, u"#### ORIGIN IMAGE ####");
    }

    std::vector<unsigned char> jpeg;
    try {
        cv::Mat resized;
        // Pictures within the limit pass through here too, with their own size as target, so both
        // cases share one encoding step.
        cv::resize(image, resized, cv::Size(width, height), 0, 0, cv::INTER_LINEAR);
        if (!cv::imencode(".jpg", resized, jpeg, {cv::IMWRITE_JPEG_QUALITY, 95})) jpeg.clear();
    } catch (const cv::Exception&) {
        jpeg.clear();
    }
    if (jpeg.empty()) {
        WriteTraceLog(tag, u"imencode FAIL :: PATH = %s", target);
        return QString();
    }
    if (!brelo::WriteFileAtomic(Local8(target), std::string(jpeg.begin(), jpeg.end()), 0600)) return QString();
    return target;
}

// Goes from the cheapest test to the broadest. equivalent() needs existing files; for a file still
// to be written the resolved paths decide. With "link" pointing to "real", "/t/link/new.txt" and
// "/t/real/new.txt" match although new.txt does not exist. If either path cannot be resolved, the
// answer is false.
bool SameFile(const std::string& a, const std::string& b) {
    if (a == b) return true;
    std::error_code ec;
    if (std::filesystem::equivalent(a, b, ec)) return true;
    std::error_code ea, eb;
    const std::filesystem::path pa = std::filesystem::weakly_canonical(a, ea);
    const std::filesystem::path pb = std::filesystem::weakly_canonical(b, eb);
    return !ea && !eb && pa == pb;
}

}  // namespace Utils

QString AnsiToCString(std::string_view ansi) { return QString::fromStdU16String(brelo::AnsiToU16(ansi)); }

std::string AnsiToByteString(std::string_view ansi) { return std::string(ansi); }

WideArray AnsiToWideArray(std::string_view ansi) { return MakeWideArray(brelo::AnsiToU16(ansi)); }

WideArray AnsiToUtf8RoundTrip(const QString& text) {
    std::string bytes = brelo::U16ToAnsi(text.toStdU16String());
    // The one conversion here that can return null; the other wide-array functions give an empty
    // terminated array for empty text.
    if (bytes.empty()) return nullptr;
    return MakeWideArray(brelo::Utf8ToU16(bytes));
}

std::string WideToUtf8String(const QString& text) { return brelo::U16ToUtf8(text.toStdU16String()); }

WideArray Utf8ToWideArray(const QString& text) {
    return MakeWideArray(brelo::Utf8ToU16(brelo::U16ToUtf8(text.toStdU16String())));
}

WideArray Utf8StringToWideArray(std::string_view utf8) { return MakeWideArray(brelo::Utf8ToU16(utf8)); }

std::string WideToUtf8Buffer(const QString& text) { return brelo::U16ToUtf8(text.toStdU16String()); }

QString Utf8ToCString(std::string_view utf8) { return QString::fromStdU16String(brelo::Utf8ToU16(utf8)); }

std::string ExcelNumberFormatToText(std::string_view formatCode, std::string_view cellText) {
    if (formatCode == "General") return std::string(cellText);
    std::size_t quotes = 0;
    for (char c : formatCode) quotes += c == '"';
    // An even number of quotes means that every quoted part is closed when the scan below ends.
    if (formatCode.size() < 2 || quotes % 2 != 0) return std::string(cellText);
    // A number format without a text placeholder does not apply to a text:
    // the text is shown as it is.
    if (formatCode.find('@') == std::string_view::npos) return std::string(cellText);
    // The whole code is scanned, so a placeholder at its very end still
    // inserts the text.
    std::string out;
    // Example: the code "Nr. "@ (quotes included) with the cell text 12 gives Nr. 12, while \-@
    // gives just 12, since the unquoted minus is dropped. The test for @ comes before the one for
    // quotes, so an @ inside quotes is replaced as well.
    bool inQuotes = false;
    for (char c : formatCode) {
        if (c == '"') inQuotes = !inQuotes;
        else if (c == '@') out += cellText;
        else if (c == '\\') continue;
        else if (inQuotes) out += c;
    }
    return out;
}

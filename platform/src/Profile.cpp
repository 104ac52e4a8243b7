// INI profile files: read into sections and lines that keep their own line
// ends, looked up without regard to case, and rewritten under a lock with
// every untouched line given back byte for byte.
#include "platform/Profile.h"

#include <sys/stat.h>

#include <mutex>
#include <optional>

#include "platform/CodePage.h"
#include "platform/FileLock.h"
#include "platform/Paths.h"
#include "platform/Text.h"

namespace brelo {

namespace {

// One writer at a time inside the process; flock serialises processes.
std::mutex g_writeMutex;

// Each line keeps its own terminator ("\r\n", "\n" or none for a last line
// without one), so a rewrite gives back every untouched line byte for byte,
// also in a file whose lines end differently. `eol` is the first terminator
// of the file and ends the lines a write adds.
struct IniFile {
    ProfileEncoding encoding = ProfileEncoding::Utf8;
    std::u16string eol = u"\r\n";
    std::vector<std::u16string> lines;
    // Of a file in the system code page: the bytes each line was read from,
    // written back unchanged while the line is untouched, so bytes the code
    // page does not define survive a write elsewhere in the file. Always as
    // long as `lines`; empty entries for lines added or changed.
    std::vector<std::optional<std::string>> raw;
};

std::u16string_view Terminator(std::u16string_view line) {
    if (line.empty() || line.back() != u'\n') return {};
    return line.size() >= 2 && line[line.size() - 2] == u'\r' ? line.substr(line.size() - 2) : line.substr(line.size() - 1);
}

// Gives the last line a terminator before a line is added after it.
void EndLastLine(IniFile& f) {
    if (!f.lines.empty() && Terminator(f.lines.back()).empty()) {
        f.lines.back() += f.eol;
        if (f.raw.back()) *f.raw.back() += U16ToUtf8(f.eol);  // the line end is plain ASCII
    }
}

IniFile Parse(const std::string& raw) {
    IniFile f;
    std::u16string text;
    std::vector<std::string> ansiLines;
    if (raw.size() >= 2 && static_cast<unsigned char>(raw[0]) == 0xFF && static_cast<unsigned char>(raw[1]) == 0xFE) {
        f.encoding = ProfileEncoding::Utf16LE;
        text = U16FromLEBytes(std::string_view(raw).substr(2));
    } else if (raw.size() >= 3 && raw.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        f.encoding = ProfileEncoding::Utf8Bom;
        text = Utf8ToU16(std::string_view(raw).substr(3));
    } else if (IsValidUtf8(raw)) {
        f.encoding = ProfileEncoding::Utf8;
        text = Utf8ToU16(raw);
    } else {
        f.encoding = ProfileEncoding::Ansi;
        for (std::size_t at = 0; at < raw.size();) {
            std::size_t nl = raw.find('\n', at);
            std::size_t next = nl == std::string::npos ? raw.size() : nl + 1;
            ansiLines.push_back(raw.substr(at, next - at));
            text += AnsiToU16(ansiLines.back());
            at = next;
        }
    }
    bool sawEol = false;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t nl = text.find(u'\n', start);
        if (nl == std::u16string::npos) {
            f.lines.emplace_back(text.substr(start));
            break;
        }
        bool cr = nl > start && text[nl - 1] == u'\r';
        if (!sawEol) {
            f.eol = cr ? u"\r\n" : u"\n";
            sawEol = true;
        }
        f.lines.emplace_back(text.substr(start, nl + 1 - start));
        start = nl + 1;
    }
    f.raw.resize(f.lines.size());
    if (ansiLines.size() == f.lines.size())
        for (std::size_t i = 0; i < ansiLines.size(); ++i) f.raw[i] = std::move(ansiLines[i]);
    return f;
}

bool Load(const std::string& path, IniFile& f) {
    std::string raw;
    if (!ReadFile(path, raw)) return false;
    f = Parse(raw);
    return true;
}

std::string Serialise(const IniFile& f) {
    std::u16string text;
    for (const auto& line : f.lines) text += line;
    switch (f.encoding) {
    case ProfileEncoding::Utf16LE: return std::string("\xFF\xFE", 2) + U16ToLEBytes(text);
    case ProfileEncoding::Utf8Bom: return "\xEF\xBB\xBF" + U16ToUtf8(text);
    case ProfileEncoding::Ansi: {
        std::string out;
        bool lossless = true;
        for (std::size_t i = 0; i < f.lines.size() && lossless; ++i)
            out += f.raw[i] ? *f.raw[i] : U16ToAnsi(f.lines[i], &lossless);
        if (lossless) return out;
        return U16ToUtf8(text);  // keep every character rather than the encoding
    }
    case ProfileEncoding::Utf8: break;
    }
    return U16ToUtf8(text);
}

// A section header "[name]": true with the trimmed name.
bool SectionName(const std::u16string& line, std::u16string& name) {
    std::u16string t = U16Trim(line);
    if (t.size() < 2 || t.front() != u'[') return false;
    std::size_t close = t.find(u']');
    if (close == std::u16string::npos) return false;
    name = U16Trim(std::u16string_view(t).substr(1, close - 1));
    return true;
}

bool IsComment(const std::u16string& line) {
    std::u16string t = U16Trim(line);
    return !t.empty() && t.front() == u';';
}

// A key line: true with the trimmed key and the trimmed, unquoted value.
bool KeyValue(const std::u16string& line, std::u16string& key, std::u16string& value) {
    if (IsComment(line)) return false;
    std::size_t eq = line.find(u'=');
    if (eq == std::u16string::npos) return false;
    key = U16Trim(std::u16string_view(line).substr(0, eq));
    value = U16Trim(std::u16string_view(line).substr(eq + 1));
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return true;
}

// Range [begin, end) of the lines of the first section of that name (the
// header at begin - 1); false when missing.
bool FindSection(const IniFile& f, std::u16string_view section, std::size_t& begin, std::size_t& end) {
    const std::u16string wanted = U16Trim(section);
    std::u16string name;
    for (std::size_t i = 0; i < f.lines.size(); ++i) {
        if (!SectionName(f.lines[i], name) || !U16EqualsNoCase(name, wanted)) continue;
        begin = i + 1;
        end = begin;
        while (end < f.lines.size() && !SectionName(f.lines[end], name)) ++end;
        return true;
    }
    return false;
}

bool FindKey(const IniFile& f, std::size_t begin, std::size_t end, std::u16string_view key, std::size_t& at,
             std::u16string* value) {
    const std::u16string wanted = U16Trim(key);
    std::u16string k, v;
    for (std::size_t i = begin; i < end; ++i) {
        if (KeyValue(f.lines[i], k, v) && U16EqualsNoCase(k, wanted)) {
            at = i;
            if (value) *value = v;
            return true;
        }
    }
    return false;
}

bool Lookup(const IniFile& f, std::u16string_view section, std::u16string_view key, std::u16string& value) {
    std::size_t b, e, at;
    return FindSection(f, section, b, e) && FindKey(f, b, e, key, at, &value);
}

bool Lookup(std::u16string_view section, std::u16string_view key, const std::string& path, std::u16string& value) {
    IniFile f;
    return Load(path, f) && Lookup(f, section, key, value);
}

// Reads, changes and rewrites the file under the locks. `change` returns
// false when nothing needs writing.
template <typename Change>
bool Rewrite(const std::string& path, ProfileEncoding newFileEncoding, Change change) {
    std::lock_guard<std::mutex> guard(g_writeMutex);
    struct stat st{};
    bool existed = stat(path.c_str(), &st) == 0;
    ReplaceLock lock(path);
    if (!lock.Locked()) return false;
    IniFile f;
    std::string raw;
    ReadFile(path, raw);
    if (raw.empty()) {
        f.encoding = newFileEncoding;
    } else {
        f = Parse(raw);
    }
    if (!change(f)) return true;
    unsigned mode = existed ? (st.st_mode & 07777) : 0644;
    return WriteFileAtomic(path, Serialise(f), mode);
}

}  // namespace

std::u16string GetPrivateProfileString(std::u16string_view section, std::u16string_view key,
                                       std::u16string_view def, const std::string& path) {
    std::u16string value;
    if (Lookup(section, key, path, value)) return value;
    return U16Trim(def);
}

struct ProfileSnapshot::File {
    bool loaded = false;
    IniFile ini;
};

ProfileSnapshot::ProfileSnapshot(const std::string& path) : m_file(std::make_unique<File>()) {
    m_file->loaded = Load(path, m_file->ini);
}

ProfileSnapshot::~ProfileSnapshot() = default;

std::u16string ProfileSnapshot::Get(std::u16string_view section, std::u16string_view key,
                                    std::u16string_view def) const {
    std::u16string value;
    if (m_file->loaded && Lookup(m_file->ini, section, key, value)) return value;
    return U16Trim(def);
}

int GetPrivateProfileInt(std::u16string_view section, std::u16string_view key, int def, const std::string& path) {
    std::u16string value;
    if (!Lookup(section, key, path, value)) return def;
    return static_cast<int>(U16ToInt(value));
}

namespace {

// A section, key and value that fit the line structure of the file.
bool CleanEntry(std::u16string_view section, std::u16string_view key, std::u16string_view value,
                std::u16string& sec, std::u16string& k) {
    sec = U16Trim(section);
    k = U16Trim(key);
    if (sec.empty() || k.empty()) return false;
    if (k.find(u'=') != std::u16string::npos || sec.find(u']') != std::u16string::npos) return false;
    for (std::u16string_view part : {value, std::u16string_view(k), std::u16string_view(sec)})
        for (char16_t c : part)
            if (c == u'\r' || c == u'\n') return false;  // would break the line structure
    return true;
}

// Sets one value in a parsed file; false when the file already held it.
bool SetValue(IniFile& f, const std::u16string& sec, const std::u16string& k, std::u16string_view value) {
    const std::u16string newValue(value);
    std::size_t b, e, at;
    if (!FindSection(f, sec, b, e)) {
        EndLastLine(f);
        f.lines.push_back(u"[" + sec + u"]" + f.eol);
        f.lines.push_back(k + u"=" + newValue + f.eol);
        f.raw.resize(f.lines.size());
        return true;
    }
    if (FindKey(f, b, e, k, at, nullptr)) {
        // Keep the key as the file spells it, and the line's own end.
        std::size_t eq = f.lines[at].find(u'=');
        std::u16string oldKey = U16Trim(std::u16string_view(f.lines[at]).substr(0, eq));
        std::u16string line = oldKey + u"=" + newValue + std::u16string(Terminator(f.lines[at]));
        if (f.lines[at] == line) return false;
        f.lines[at] = line;
        f.raw[at].reset();
        return true;
    }
    // After the section's last non-blank line.
    std::size_t insert = e;
    while (insert > b && U16Trim(f.lines[insert - 1]).empty()) --insert;
    if (insert == f.lines.size()) EndLastLine(f);
    f.lines.insert(f.lines.begin() + static_cast<std::ptrdiff_t>(insert), k + u"=" + newValue + f.eol);
    f.raw.insert(f.raw.begin() + static_cast<std::ptrdiff_t>(insert), std::nullopt);
    return true;
}

}  // namespace

bool WritePrivateProfileString(std::u16string_view section, std::u16string_view key, std::u16string_view value,
                               const std::string& path, ProfileEncoding newFileEncoding) {
    std::u16string sec, k;
    if (!CleanEntry(section, key, value, sec, k)) return false;
    return Rewrite(path, newFileEncoding, [&](IniFile& f) { return SetValue(f, sec, k, value); });
}

bool WritePrivateProfileStrings(const std::vector<ProfileEntry>& entries, const std::string& path,
                                ProfileEncoding newFileEncoding) {
    std::vector<std::pair<std::u16string, std::u16string>> clean(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (!CleanEntry(entries[i].section, entries[i].key, entries[i].value, clean[i].first, clean[i].second))
            return false;
    return Rewrite(path, newFileEncoding, [&](IniFile& f) {
        bool changed = false;
        for (std::size_t i = 0; i < entries.size(); ++i)
            changed = SetValue(f, clean[i].first, clean[i].second, entries[i].value) || changed;
        return changed;
    });
}

bool DeletePrivateProfileKey(std::u16string_view section, std::u16string_view key, const std::string& path) {
    struct stat st{};
    if (stat(path.c_str(), &st) != 0) return true;
    return Rewrite(path, ProfileEncoding::Utf8, [&](IniFile& f) {
        std::size_t b, e, at;
        if (!FindSection(f, section, b, e) || !FindKey(f, b, e, key, at, nullptr)) return false;
        f.lines.erase(f.lines.begin() + static_cast<std::ptrdiff_t>(at));
        f.raw.erase(f.raw.begin() + static_cast<std::ptrdiff_t>(at));
        return true;
    });
}

bool DeletePrivateProfileSection(std::u16string_view section, const std::string& path) {
    struct stat st{};
    if (stat(path.c_str(), &st) != 0) return true;
    return Rewrite(path, ProfileEncoding::Utf8, [&](IniFile& f) {
        std::size_t b, e;
        if (!FindSection(f, section, b, e)) return false;
        f.lines.erase(f.lines.begin() + static_cast<std::ptrdiff_t>(b - 1), f.lines.begin() + static_cast<std::ptrdiff_t>(e));
        f.raw.erase(f.raw.begin() + static_cast<std::ptrdiff_t>(b - 1), f.raw.begin() + static_cast<std::ptrdiff_t>(e));
        return true;
    });
}

std::vector<std::u16string> GetPrivateProfileSectionNames(const std::string& path) {
    std::vector<std::u16string> names;
    IniFile f;
    if (!Load(path, f)) return names;
    std::u16string name;
    for (const auto& line : f.lines) {
        if (!SectionName(line, name)) continue;
        bool seen = false;
        for (const auto& n : names) seen = seen || U16EqualsNoCase(n, name);
        if (!seen) names.push_back(name);
    }
    return names;
}

std::vector<std::pair<std::u16string, std::u16string>> GetPrivateProfileSection(std::u16string_view section,
                                                                              const std::string& path) {
    std::vector<std::pair<std::u16string, std::u16string>> out;
    IniFile f;
    if (!Load(path, f)) return out;
    std::size_t b, e;
    if (!FindSection(f, section, b, e)) return out;
    std::u16string k, v;
    for (std::size_t i = b; i < e; ++i) {
        if (KeyValue(f.lines[i], k, v)) {
            out.emplace_back(k, v);
        } else {
            std::u16string t = U16Trim(f.lines[i]);
            if (!t.empty() && !IsComment(f.lines[i])) out.emplace_back(t, std::u16string());
        }
    }
    return out;
}

ProfileEncoding DetectProfileEncoding(const std::string& path) {
    IniFile f;
    if (!Load(path, f)) return ProfileEncoding::Utf8;
    return f.encoding;
}

}  // namespace brelo

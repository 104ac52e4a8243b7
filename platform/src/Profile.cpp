// INI profile files: read into sections and lines that keep their own line
// ends, looked up without regard to case, and rewritten under a lock with
// every untouched line given back byte for byte.
#include "platform/Profile.h"

#include <sys/stat.h>

#include <mutex>
#include <optional>
#include <unordered_map>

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
bool SectionName(std::u16string_view line, std::u16string& name) {
    std::u16string_view t = U16TrimView(line);
    if (t.size() < 2 || t.front() != u'[') return false;
    std::size_t close = t.find(u']');
    if (close == std::u16string::npos) return false;
    name = U16TrimView(t.substr(1, close - 1));
    return true;
}

bool IsComment(std::u16string_view line) {
    std::u16string_view t = U16TrimView(line);
    return !t.empty() && t.front() == u';';
}

// A key line: true with the trimmed key (a part of `line`).
bool KeyOf(std::u16string_view line, std::u16string_view& key) {
    if (IsComment(line)) return false;
    std::size_t eq = line.find(u'=');
    if (eq == std::u16string::npos) return false;
    key = U16TrimView(line.substr(0, eq));
    return true;
}

// A key line: true with the trimmed key and the trimmed, unquoted value.
bool KeyValue(std::u16string_view line, std::u16string& key, std::u16string& value) {
    std::u16string_view k;
    if (!KeyOf(line, k)) return false;
    key = k;
    std::u16string_view v = U16TrimView(line.substr(line.find(u'=') + 1));
    if (v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front())
        v = v.substr(1, v.size() - 2);
    value = v;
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

// The bytes of a file that held `raw` ("" when missing) after `change`;
// nothing when `change` returns false (nothing needs writing).
template <typename Change>
std::optional<std::string> Rewritten(const std::string& raw, ProfileEncoding newFileEncoding, Change change) {
    IniFile f;
    if (raw.empty()) {
        f.encoding = newFileEncoding;
    } else {
        f = Parse(raw);
    }
    if (!change(f)) return std::nullopt;
    return Serialise(f);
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
    std::string raw;
    ReadFile(path, raw);
    std::optional<std::string> bytes = Rewritten(raw, newFileEncoding, change);
    if (!bytes) return true;
    unsigned mode = existed ? (st.st_mode & 07777) : 0644;
    return WriteFileAtomic(path, *bytes, mode);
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

// The trimmed section and key of every entry of a batch; false when one
// entry is refused.
using CleanEntries = std::vector<std::pair<std::u16string, std::u16string>>;
bool CleanBatch(const std::vector<ProfileEntry>& entries, CleanEntries& clean) {
    clean.resize(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (!CleanEntry(entries[i].section, entries[i].key, entries[i].value, clean[i].first, clean[i].second))
            return false;
    return true;
}

// Sets the values one after the other, each looked up afresh in the file
// as the earlier ones left it.
bool SetInTurn(IniFile& f, const CleanEntries& clean, const std::vector<ProfileEntry>& entries) {
    bool changed = false;
    for (std::size_t i = 0; i < entries.size(); ++i)
        changed = SetValue(f, clean[i].first, clean[i].second, entries[i].value) || changed;
    return changed;
}

// Gives the file SetInTurn would give it, in one pass over its lines: the
// first section of each name and the first line of each of its keys are
// indexed once, the values set through the index, and the new lines put in
// where SetInTurn would have inserted them: a section's new keys in entry
// order after its last non-blank line, new sections with their keys at the
// end in the order first named.
bool SetInOnePass(IniFile& f, const CleanEntries& clean, const std::vector<ProfileEntry>& entries) {
    // A new line "[..." or ";..." may read as a section header or a comment
    // and change where later entries land; such batches go in turn.
    for (const auto& entry : clean)
        if (entry.second.front() == u'[' || entry.second.front() == u';') return SetInTurn(f, clean, entries);

    struct Section {
        std::u16string name;  // as written in the header of a new section
        bool isNew = false;
        std::size_t insertAt = 0;                                      // index of the line the new keys go before
        std::unordered_map<std::u16string, std::size_t> lineOf;        // folded key -> its first line
        std::unordered_map<std::u16string, std::size_t> addedAt;       // folded key -> index in `added`
        std::vector<std::pair<std::u16string, std::u16string>> added;  // new key lines: key, value
    };
    std::vector<Section> sections;
    std::unordered_map<std::u16string, std::size_t> sectionOf;  // folded name -> index in `sections`

    const std::size_t count = f.lines.size();
    constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    std::size_t current = kNone;  // the first section of its name the lines belong to
    std::u16string name, folded;
    std::u16string_view key;
    for (std::size_t i = 0; i < count; ++i) {
        const std::u16string& line = f.lines[i];
        if (SectionName(line, name)) {
            auto [it, fresh] = sectionOf.emplace(U16ToUpperAscii(name), sections.size());
            current = fresh ? sections.size() : kNone;
            if (fresh) sections.push_back(Section{{}, false, i + 1, {}, {}, {}});
            continue;
        }
        if (current == kNone) continue;
        if (!U16TrimView(line).empty()) sections[current].insertAt = i + 1;
        if (!KeyOf(line, key)) continue;
        folded.assign(key);
        for (char16_t& c : folded)
            if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - (u'a' - u'A'));
        auto& lineOf = sections[current].lineOf;
        if (lineOf.find(folded) == lineOf.end()) lineOf.emplace(folded, i);
    }

    bool changed = false;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::u16string& sec = clean[i].first;
        const std::u16string& k = clean[i].second;
        const std::u16string newValue(entries[i].value);
        auto [sit, freshSection] = sectionOf.emplace(U16ToUpperAscii(sec), sections.size());
        if (freshSection) sections.push_back(Section{sec, true, count, {}, {}, {}});
        Section& s = sections[sit->second];
        const std::u16string folded = U16ToUpperAscii(k);
        if (auto at = s.lineOf.find(folded); at != s.lineOf.end()) {
            // Keep the key as the file spells it, and the line's own end.
            std::u16string& old = f.lines[at->second];
            std::size_t eq = old.find(u'=');
            std::u16string line =
                U16Trim(std::u16string_view(old).substr(0, eq)) + u"=" + newValue + std::u16string(Terminator(old));
            if (old == line) continue;
            old = std::move(line);
            f.raw[at->second].reset();
            changed = true;
        } else if (auto added = s.addedAt.find(folded); added != s.addedAt.end()) {
            s.added[added->second].second = newValue;
        } else {
            s.addedAt.emplace(folded, s.added.size());
            s.added.emplace_back(k, newValue);
            changed = true;
        }
    }
    if (!changed) return false;

    // The last line gets its end when a line is added after it.
    std::vector<std::size_t> before(count + 1, kNone);  // line index -> section whose new keys go before it
    bool atEnd = false;
    for (std::size_t i = 0; i < sections.size(); ++i) {
        if (sections[i].added.empty() && !sections[i].isNew) continue;
        atEnd = atEnd || sections[i].isNew || sections[i].insertAt == count;
        if (!sections[i].isNew) before[sections[i].insertAt] = i;
    }
    if (atEnd) EndLastLine(f);

    std::vector<std::u16string> lines;
    std::vector<std::optional<std::string>> raw;
    lines.reserve(count + entries.size() * 2);
    raw.reserve(count + entries.size() * 2);
    auto addKeys = [&](const Section& s) {
        for (const auto& [k, v] : s.added) {
            lines.push_back(k + u"=" + v + f.eol);
            raw.emplace_back();
        }
    };
    for (std::size_t i = 0; i <= count; ++i) {
        if (before[i] != kNone) addKeys(sections[before[i]]);
        if (i == count) break;
        lines.push_back(std::move(f.lines[i]));
        raw.push_back(std::move(f.raw[i]));
    }
    for (const Section& s : sections) {
        if (!s.isNew) continue;
        lines.push_back(u"[" + s.name + u"]" + f.eol);
        raw.emplace_back();
        addKeys(s);
    }
    f.lines = std::move(lines);
    f.raw = std::move(raw);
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
    CleanEntries clean;
    if (!CleanBatch(entries, clean)) return false;
    return Rewrite(path, newFileEncoding, [&](IniFile& f) { return SetInOnePass(f, clean, entries); });
}

namespace profile_check {

std::optional<std::string> BatchRewrite(const std::string& raw, const std::vector<ProfileEntry>& entries,
                                        ProfileEncoding newFileEncoding, bool inTurn) {
    CleanEntries clean;
    if (!CleanBatch(entries, clean)) return std::nullopt;
    return Rewritten(raw, newFileEncoding, [&](IniFile& f) {
        return inTurn ? SetInTurn(f, clean, entries) : SetInOnePass(f, clean, entries);
    });
}

}  // namespace profile_check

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

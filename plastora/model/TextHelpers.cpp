// Text helpers of the object model: filtering characters by sets, splitting
// a path into drive, folder, name and extension, narrowing to ANSI, and a
// plain message box.
#include "model/TextHelpers.h"

#include "platform/Archive.h"
#include "platform/MessageBox.h"
#include "platform/Text.h"

// A character must pass both tests: with allowed "0123456789" and forbidden "0", "a105" becomes
// "15". An empty but non-null allowed set drops everything, and a NUL fails every allowed set
// because IndexOfChar answers -1 for it.
int FilterChars(QString& text, const char16_t* allowed, const char16_t* forbidden) {
    if (text.isEmpty()) return 0;
    QString out;
    out.reserve(text.size());
    for (QChar ch : text) {
        const char16_t c = ch.unicode();
        if (allowed && IndexOfChar(allowed, c) < 0) continue;
        if (forbidden && IndexOfChar(forbidden, c) >= 0) continue;
        out.append(ch);
    }
    text = out;
    return 0;
}

int IndexOfChar(const char16_t* set, char16_t c) {
    if (!set || c == 0) return -1;
    for (int i = 0; set[i]; ++i)
        if (set[i] == c) return i;
    return -1;
}

void SplitPath(const char16_t* path, QString& drive, QString& folder, QString& name, QString& extension) {
    drive.clear();
    folder.clear();
    name.clear();
    extension.clear();
    if (!path) return;
    QString p = QString::fromUtf16(path);
    if (p.size() >= 2 && p[1] == u':') {
        drive = p.left(2);
        p = p.mid(2);
    }
    // Runs after the drive is cut off, so "C:a.txt" gets an empty folder. Without a separator
    // slash stays -1, and the cuts at slash + 1 = 0 leave the whole rest as the file.
    qsizetype slash = -1;
    for (qsizetype i = 0; i < p.size(); ++i)
        if (p[i] == u'/' || p[i] == u'\\') slash = i;
    folder = p.left(slash + 1);
    const QString file = p.mid(slash + 1);
    // Searched in the file part only, so the dot in "a.b/c" starts no extension; ".cfg" gives an
    // empty name.
    const qsizetype dot = file.lastIndexOf(u'.');
    if (dot < 0) {
        name = file;
    } else {
        name = file.left(dot);
        extension = file.mid(dot);
    }
}


int WideToAnsi(const char16_t* text, int length, char* out, int capacity) {
    if (!text || !out || capacity <= 0) return 0;
    if (length < 0) length = static_cast<int>(brelo::U16Length(text, 1u << 30));
    // Checked before the first write, so a text that is too long leaves out untouched; a character
    // that fails later leaves earlier bytes written.
    if (length > capacity) return 0;
    for (int i = 0; i < length; ++i) {
        const int b = brelo::U16ToCp1252(text[i]);
        if (b < 0) return 0;
        out[i] = static_cast<char>(b);
    }
    return length;
}

int ShowMessageBox(const char16_t* text, uint32_t style) {
    return brelo::MessageBox(text ? std::u16string(text) : std::u16string(), u"", style);
}

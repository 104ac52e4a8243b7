// Reads the symbols of an image with the independent decoder ZXingReader.
#pragma once
#include <testing/TempDir.h>

#include <QImage>
#include <cstdio>
#include <string>

// "<format> <escaped text>" of the first symbol ZXingReader finds in the
// image ("None" when it finds none); `options` are extra reader options.
inline std::string DecodeWithZxing(const QImage& img, const std::string& options = "") {
    brelo::testing::TempDir dir;
    const std::string png = dir.File("symbol.png");
    if (!img.save(QString::fromStdString(png))) return "save failed";
    const std::string cmd = "/usr/bin/ZXingReader -1 " + options + " '" + png + "' 2>/dev/null";
    FILE* f = popen(cmd.c_str(), "r");
    if (!f) return "popen failed";
    std::string out;
    char buf[4096];
    while (size_t n = fread(buf, 1, sizeof buf, f)) out.append(buf, n);
    pclose(f);
    out = out.substr(0, out.find('\n'));
    const std::string prefix = png + " ";
    return out.rfind(prefix, 0) == 0 ? out.substr(prefix.size()) : out;
}

// Stand-in for the laser controller library: MarkEzd.so in the program
// folder. It keeps an entity list with plausible boxes, logs every call as
// one JSON line, blocks in lmc1_Mark like a marking, and lets tests choose
// results.
//
// Set-up file $BRELO_ROOT/markezd.ini (read again whenever it changes; a
// missing file means the defaults):
//
//   [markezd]
//   MarkMs=100        how long lmc1_Mark blocks unless lmc1_StopMark comes
//   MarkResult=0      what lmc1_Mark answers when the marking ends by itself
//   StopResult=0      what lmc1_Mark answers when it was stopped
//   Port=0            the value lmc1_ReadPort reports
//   Log=<path>        the call log (default <root>/markezd.log)
//   Bitmaps=<folder>  where every bitmap handed to lmc1_AddFileToLib is kept
//                     as "<entity name>.bmp" (default <root>/markezd-bitmaps)
//
//   [results]
//   lmc1_AddCurveToLib=5      every call of that entry answers 5
//   lmc1_AddCurveToLib=5,1    the next call answers 5, later ones as usual
//                             (counted from the last change of the file)
//
// lmc1_Initial (and lmc1_InitialReadFormCfgFile) read "<folder>/plug/markcfg7"
// and log its size ("cfg": -1 when missing).
//
// Call log lines: {"call":"<entry>", <arguments by name>, "result":<n>}.
// Boxes: curves the bounding box of their points; bitmaps their pixel size
// by the resolution (lmc1_SetBitmapEntParam3, else lmc1_SetBitmapEntParam2's
// dpi, else 300) from the anchor as upper-left corner; texts
// length x (width + spacing) by height from the anchor as lower-left corner,
// turned by the text angle; barcodes (modules + 10 narrow widths of quiet
// zone) x narrow width by bar height from the anchor as lower-left corner;
// turned entities the bounding box of the turned box.
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "markezd/MarkEzdApi.h"
#include "platform/Paths.h"
#include "platform/Profile.h"
#include "platform/Text.h"

#define EXPORT extern "C" __attribute__((visibility("default")))

namespace {

using brelo::U16ToUtf8;

struct Entity {
    std::u16string name;
    std::string kind;
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    int pen = 0;
    // bitmaps: anchor, pixel size, resolutions
    double ax = 0, ay = 0;
    int pxW = 0, pxH = 0;
    double dpiX = 0, dpiY = 0, dpi = 0;
    std::string file;
};

struct Sim {
    std::mutex m;
    std::condition_variable cv;
    std::vector<Entity> ents;
    bool open = false;
    bool stop = false;
    bool marking = false;
    std::string folder;
    // set-up
    std::string iniPath;
    long long iniStamp = -2;
    int markMs = 100, markResult = 0, stopResult = 0, port = 0;
    std::string logPath, bitmapFolder;
    struct Injected {
        int result = 0;
        int left = -1;  // -1: every call
    };
    std::map<std::string, Injected> injected;
};

// Destroyed when the library is unloaded, so every load starts afresh.
Sim& S() {
    static Sim s;
    return s;
}

long long Stamp(const std::string& path) {
    struct stat st{};
    if (::stat(path.c_str(), &st) != 0) return -1;
    return static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec + st.st_size * 7;
}

std::string Str(const std::u16string& s) { return U16ToUtf8(s); }

// Reads the set-up file again when it changed. Called with the lock held.
void Refresh(Sim& s) {
    std::string root = brelo::BreloRoot();
    std::string ini = root + "/markezd.ini";
    long long st = Stamp(ini);
    if (ini == s.iniPath && st == s.iniStamp) return;
    s.iniPath = ini;
    s.iniStamp = st;
    auto get = [&](const char16_t* key, const std::string& def) {
        return Str(brelo::GetPrivateProfileString(u"markezd", key, brelo::Utf8ToU16(def), ini));
    };
    s.markMs = brelo::GetPrivateProfileInt(u"markezd", u"MarkMs", 100, ini);
    s.markResult = brelo::GetPrivateProfileInt(u"markezd", u"MarkResult", 0, ini);
    s.stopResult = brelo::GetPrivateProfileInt(u"markezd", u"StopResult", 0, ini);
    s.port = brelo::GetPrivateProfileInt(u"markezd", u"Port", 0, ini);
    s.logPath = get(u"Log", root + "/markezd.log");
    s.bitmapFolder = get(u"Bitmaps", root + "/markezd-bitmaps");
    s.injected.clear();
    std::ifstream in(ini);
    std::string line;
    bool inResults = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == ';') continue;
        if (line[0] == '[') {
            inResults = line.rfind("[results]", 0) == 0;
            continue;
        }
        auto eq = line.find('=');
        if (!inResults || eq == std::string::npos) continue;
        std::string key = line.substr(0, eq);
        key.erase(key.find_last_not_of(" \t") + 1);
        Sim::Injected inj;
        std::string v = line.substr(eq + 1);
        inj.result = std::atoi(v.c_str());
        auto comma = v.find(',');
        if (comma != std::string::npos) inj.left = std::atoi(v.c_str() + comma + 1);
        s.injected[key] = inj;
    }
}

// JSON pieces of one log line.
struct Line {
    std::string text;
    explicit Line(const char* call) { text = std::string("{\"call\":\"") + call + "\""; }
    static std::string Quote(const std::string& v) {
        std::string o = "\"";
        for (unsigned char c : v) {
            if (c == '"' || c == '\\') {
                o += '\\';
                o += static_cast<char>(c);
            } else if (c < 0x20) {
                char b[8];
                std::snprintf(b, sizeof b, "\\u%04x", c);
                o += b;
            } else {
                o += static_cast<char>(c);
            }
        }
        return o + "\"";
    }
    static std::string Num(double v) {
        if (!std::isfinite(v)) return "null";
        char b[40];
        std::snprintf(b, sizeof b, "%.17g", v);
        return b;
    }
    Line& S(const char* k, const std::u16string& v) { return Raw(k, Quote(Str(v))); }
    Line& S(const char* k, const char16_t* v) { return S(k, std::u16string(v ? v : u"")); }
    Line& S8(const char* k, const std::string& v) { return Raw(k, Quote(v)); }
    Line& I(const char* k, long long v) { return Raw(k, std::to_string(v)); }
    Line& D(const char* k, double v) { return Raw(k, Num(v)); }
    Line& Raw(const char* k, const std::string& v) {
        text += std::string(",\"") + k + "\":" + v;
        return *this;
    }
};

// Applies an injected result and writes the log line. Lock held.
int Finish(Sim& s, Line& line, const char* call, int result) {
    auto it = s.injected.find(call);
    if (it != s.injected.end() && it->second.left != 0) {
        result = it->second.result;
        if (it->second.left > 0) --it->second.left;
    }
    line.I("result", result);
    if (FILE* f = std::fopen(s.logPath.c_str(), "a")) {
        std::fprintf(f, "%s}\n", line.text.c_str());
        std::fclose(f);
    }
    return result;
}

// True when the call is answered by an injected failure before it acts.
bool Injected(Sim& s, const char* call) {
    auto it = s.injected.find(call);
    return it != s.injected.end() && it->second.left != 0 && it->second.result != 0;
}

Entity* Find(Sim& s, const char16_t* name) {
    if (!name) return nullptr;
    std::u16string n(name);
    for (auto& e : s.ents)
        if (e.name == n) return &e;
    return nullptr;
}

void Rotate(Entity& e, double cx, double cy, double deg) {
    double a = deg * M_PI / 180.0, c = std::cos(a), sn = std::sin(a);
    double xs[4] = {e.minX, e.maxX, e.maxX, e.minX}, ys[4] = {e.minY, e.minY, e.maxY, e.maxY};
    double nx0 = 1e300, ny0 = 1e300, nx1 = -1e300, ny1 = -1e300;
    for (int i = 0; i < 4; ++i) {
        double dx = xs[i] - cx, dy = ys[i] - cy;
        double x = cx + dx * c - dy * sn, y = cy + dx * sn + dy * c;
        nx0 = std::min(nx0, x), nx1 = std::max(nx1, x), ny0 = std::min(ny0, y), ny1 = std::max(ny1, y);
    }
    // Quarter turns give exact numbers.
    auto clean = [](double v) { return std::fabs(v - std::round(v * 1e9) / 1e9) < 1e-12 ? std::round(v * 1e9) / 1e9 : v; };
    e.minX = clean(nx0), e.minY = clean(ny0), e.maxX = clean(nx1), e.maxY = clean(ny1);
}

void BitmapBox(Entity& e) {
    double rx = e.dpiX > 0 ? e.dpiX : (e.dpi > 0 ? e.dpi : 300.0);
    double ry = e.dpiY > 0 ? e.dpiY : (e.dpi > 0 ? e.dpi : 300.0);
    e.minX = e.ax;
    e.maxX = e.ax + e.pxW / rx * 25.4;
    e.maxY = e.ay;
    e.minY = e.ay - e.pxH / ry * 25.4;
}

// Width and height of a BMP file; false when it is not one.
bool BmpSize(const std::string& path, int& w, int& h) {
    std::ifstream in(path, std::ios::binary);
    unsigned char b[26];
    if (!in.read(reinterpret_cast<char*>(b), sizeof b) || b[0] != 'B' || b[1] != 'M') return false;
    auto i32 = [&](int o) { return static_cast<std::int32_t>(b[o] | (b[o + 1] << 8) | (b[o + 2] << 16) | (b[o + 3] << 24)); };
    w = i32(18);
    h = std::abs(i32(22));
    return w > 0 && h > 0;
}

// Modules of a linear symbol as this controller draws it.
int Modules(int type, std::size_t n) {
    switch (type) {
    case 0: return static_cast<int>(13 * n + 25);
    case 2: case 3: case 4: return static_cast<int>(11 * n + 35);
    case 9: return 95;
    case 10: return 67;
    case 14: return static_cast<int>(7 * n + 8);
    case 15: return static_cast<int>(10 * n + 19);
    default: return 21;
    }
}

void ReadConfig(Sim& s, Line& line) {
    std::string cfg = s.folder + "/plug/markcfg7";
    std::ifstream in(cfg, std::ios::binary);
    long long size = -1;
    if (in) {
        in.seekg(0, std::ios::end);
        size = static_cast<long long>(in.tellg());
    }
    line.I("cfg", size);
}

std::string Num3(double v) {
    char b[40];
    std::snprintf(b, sizeof b, "%.3f", std::fabs(v) < 0.0005 ? 0.0 : v);
    return b;
}

}  // namespace

EXPORT int lmc1_Initial(const char16_t* folder, int testMode, std::uintptr_t window) {
    auto& s = S();
    std::lock_guard<std::mutex> lk(s.m);
    Refresh(s);
    s.folder = Str(folder ? std::u16string(folder) : std::u16string());
    Line l("lmc1_Initial");
    l.S("folder", folder).I("testMode", testMode).I("window", static_cast<long long>(window));
    ReadConfig(s, l);
    int r = Finish(s, l, "lmc1_Initial", 0);
    if (r == 0) s.open = true;
    return r;
}

EXPORT int lmc1_Close() {
    auto& s = S();
    std::lock_guard<std::mutex> lk(s.m);
    Refresh(s);
    Line l("lmc1_Close");
    s.open = false;
    return Finish(s, l, "lmc1_Close", 0);
}

EXPORT int lmc1_LoadEzdFile(const char16_t* file) {
    auto& s = S();
    std::lock_guard<std::mutex> lk(s.m);
    Refresh(s);
    Line l("lmc1_LoadEzdFile");
    l.S("file", file);
    return Finish(s, l, "lmc1_LoadEzdFile", 0);
}

EXPORT int lmc1_Mark(int fly) {
    auto& s = S();
    std::unique_lock<std::mutex> lk(s.m);
    Refresh(s);
    Line l("lmc1_Mark");
    l.I("fly", fly).I("entities", static_cast<long long>(s.ents.size()));
    if (Injected(s, "lmc1_Mark")) return Finish(s, l, "lmc1_Mark", 0);
    s.stop = false;
    s.marking = true;
    bool stopped = s.cv.wait_for(lk, std::chrono::milliseconds(std::max(0, s.markMs)), [&] { return s.stop; });
    s.marking = false;
    l.I("stopped", stopped ? 1 : 0);
    return Finish(s, l, "lmc1_Mark", stopped ? s.stopResult : s.markResult);
}

EXPORT int lmc1_StopMark() {
    auto& s = S();
    std::lock_guard<std::mutex> lk(s.m);
    Refresh(s);
    Line l("lmc1_StopMark");
    l.I("marking", s.marking ? 1 : 0);
    s.stop = true;
    s.cv.notify_all();
    return Finish(s, l, "lmc1_StopMark", 0);
}

EXPORT int lmc1_MarkEntity(const char16_t* name) {
    auto& s = S();
    std::lock_guard<std::mutex> lk(s.m);
    Refresh(s);
    Line l("lmc1_MarkEntity");
    l.S("name", name);
    return Finish(s, l, "lmc1_MarkEntity", Find(s, name) ? 0 : 1);
}

EXPORT int lmc1_ReadPort(int* port) {
    auto& s = S();
    std::lock_guard<std::mutex> lk(s.m);
    Refresh(s);
    Line l("lmc1_ReadPort");
    if (port) *port = s.port;
    l.I("port", s.port);
    return Finish(s, l, "lmc1_ReadPort", 0);
}

EXPORT int lmc1_WritePort(int port) {
    auto& s = S();
    std::lock_guard<std::mutex> lk(s.m);
    Refresh(s);
    Line l("lmc1_WritePort");
    l.I("port", port);
    return Finish(s, l, "lmc1_WritePort", 0);
}

EXPORT int lmc1_SetDevCfg() {
    auto& s = S();
    std::lock_guard<std::mutex> lk(s.m);
    Refresh(s);
    Line l("lmc1_SetDevCfg");
    return Finish(s, l, "lmc1_SetDevCfg", 0);
}

EXPORT int lmc1_SetHatchParam(int enableContour, int enableHatch, int pen, int attrib, double edgeDist,
                              double lineDist, double startOffset, double endOffset, double angle, int enableHatch2,
                              int pen2, int attrib2, double edgeDist2, double lineDist2, double startOffset2,
                              double endOffset2, double angle2) {
    auto& s = S();
    std::lock_guard<std::mutex> lk(s.m);
    Refresh(s);
    Line l("lmc1_SetHatchParam");
    l.I("enableContour", enableContour).I("enableHatch", enableHatch).I("pen", pen).I("attrib", attrib);
    l.D("edgeDist", edgeDist).D("lineDist", lineDist).D("startOffset", startOffset).D("endOffset", endOffset);
    l.D("angle", angle).I("enableHatch2", enableHatch2).I("pen2", pen2).I("attrib2", attrib2);
    l.D("edgeDist2", edgeDist2).D("lineDist2", lineDist2).D("startOffset2", startOffset2);
    l.D("endOffset2", endOffset2).D("angle2", angle2);
    return Finish(s, l, "lmc1_SetHatchParam", 0);
}

EXPORT int lmc1_SetFontParam(const char16_t* face, double height, double width, double charAngle, double spacing,
                             double lineSpacing, int equalDistance) {
    auto& s = S();
    std::lock_guard<std::mutex> lk(s.m);
    Refresh(s);
    Line l("lmc1_SetFontParam");
    l.S("face", face).D("height", height).D("width", width).D("charAngle", charAngle).D("spacing", spacing);
    l.D("lineSpacing", lineSpacing).I("equalDistance", equalDistance);
    return Finish(s, l, "lmc1_SetFontParam", 0);
}

namespace {
struct Font {
    double height = 2, width = 1, spacing = 0;
} g_font;
}  // namespace

EXPORT int lmc1_SetFontParam3(const char16_t* face, double height, double width, double charAngle, double spacing,
                              double lineSpacing, int equalDistance, int fixedWidth, int bold, int italic) {
    auto& s = S();
    std::lock_guard<std::mutex> lk(s.m);
    Refresh(s);
    Line l("lmc1_SetFontParam3");
    l.S("face", face).D("height", height).D("width", width).D("charAngle", charAngle).D("spacing", spacing);
    l.D("lineSpacing", lineSpacing).I("equalDistance", equalDistance).I("fixedWidth", fixedWidth);
    l.I("bold", bold).I("italic", italic);
    int r = Finish(s, l, "lmc1_SetFontParam3", 0);
    if (r == 0) g_font = {height, width, spacing};
    return r;
}

EXPORT int lmc1_GetPenParam(int pen, double* speed, double* power, int* frequency) {
    auto& s = S();
    std::lock_guard<std::mutex> lk(s.m);
    Refresh(s);
    Line l("lmc1_GetPenParam");
    l.I("pen", pen);
    if (speed) *speed = 0;
    if (power) *power = 0;
    if (frequency) *frequency = 0;
    return Finish(s, l, "lmc1_GetPenParam", 0);
}

EXPORT int lmc1_SetPenParam(int pen, int markLoop, double speed, double current, double power, int frequency,
                            double pulseWidth, int startTc, int laserOffTc, int endTc, int polyTc, double jumpSpeed,
                            int jumpPosTc, int jumpDistTc, double endComp, double accDist, double pointTime,
                            int pulsePointMode, int pulseNum, double flySpeed) {
    auto& s = S();
    std::lock_guard<std::mutex> lk(s.m);
    Refresh(s);
    Line l("lmc1_SetPenParam");
    l.I("pen", pen).I("markLoop", markLoop).D("speed", speed).D("current", current).D("power", power);
    l.I("frequency", frequency).D("pulseWidth", pulseWidth).I("startTc", startTc).I("laserOffTc", laserOffTc);
    l.I("endTc", endTc).I("polyTc", polyTc).D("jumpSpeed", jumpSpeed).I("jumpPosTc", jumpPosTc);
    l.I("jumpDistTc", jumpDistTc).D("endComp", endComp).D("accDist", accDist).D("pointTime", pointTime);
    l.I("pulsePointMode", pulsePointMode).I("pulseNum", pulseNum).D("flySpeed", flySpeed);
    return Finish(s, l, "lmc1_SetPenParam", 0);
}

EXPORT int lmc1_ClearEntLib() {
    auto& s = S();
    std::lock_guard<std::mutex> lk(s.m);
    Refresh(s);
    Line l("lmc1_ClearEntLib");
    int r = Finish(s, l, "lmc1_ClearEntLib", 0);
    if (r == 0) s.ents.clear();
    return r;
}

EXPORT int lmc1_AddTextToLib(const char16_t* text, const char16_t* name, double x, double y, double z, int align,
                             double angle, int pen, int hatch) {
    auto& s = S();
    std::lock_guard<std::mutex> lk(s.m);
    Refresh(s);
    Line l("lmc1_AddTextToLib");
    l.S("text", text).S("name", name).D("x", x).D("y", y).D("z", z).I("align", align).D("angle", angle);
    l.I("pen", pen).I("hatch", hatch);
    int r = Finish(s, l, "lmc1_AddTextToLib", 0);
    if (r != 0) return r;
    Entity e;
    e.name = name ? name : u"";
    e.kind = "text";
    e.pen = pen;
    std::size_t n = text ? std::char_traits<char16_t>::length(text) : 0;
    e.minX = x, e.minY = y, e.maxX = x + n * (g_font.width + g_font.spacing), e.maxY = y + g_font.height;
    if (angle != 0) Rotate(e, x, y, angle * 180.0 / M_PI);
    s.ents.push_back(e);
    return 0;
}

EXPORT int lmc1_AddFileToLib(const char16_t* file, const char16_t* name, double x, double y, double z, int align,
                             double ratio, int pen, int hatch) {
    auto& s = S();
    std::lock_guard<std::mutex> lk(s.m);
    Refresh(s);
    Line l("lmc1_AddFileToLib");
    l.S("file", file).S("name", name).D("x", x).D("y", y).D("z", z).I("align", align).D("ratio", ratio);
    l.I("pen", pen).I("hatch", hatch);
    Entity e;
    e.name = name ? name : u"";
    e.kind = "bitmap";
    e.pen = pen;
    e.ax = x, e.ay = y;
    e.file = Str(file ? std::u16string(file) : std::u16string());
    int w = 0, h = 0;
    bool isBmp = BmpSize(e.file, w, h);
    l.I("width", w).I("height", h);
    int r = Finish(s, l, "lmc1_AddFileToLib", isBmp ? 0 : 1);
    if (r != 0) return r;
    e.pxW = w, e.pxH = h;
    BitmapBox(e);
    // Keep what was received: the caller removes its file afterwards.
    brelo::MakeFolders(s.bitmapFolder, 0700);
    std::error_code ec;
    std::filesystem::copy_file(e.file, s.bitmapFolder + "/" + Str(e.name) + ".bmp",
                               std::filesystem::copy_options::overwrite_existing, ec);
    s.ents.push_back(e);
    return 0;
}

EXPORT int lmc1_AddBarCodeToLib(const char16_t* data, const char16_t* name, double x, double y, double z, int align,
                                int pen, int hatch, int type, int attrib, double height, double narrowWidth,
                                const double* barScales, const double* spaceScales, double midCharSpaceScale,
                                double quietLeft, double quietMid, double quietRight, double quietTop,
                                double quietBottom, int rows, int columns, int checkLevel, int sizeMode,
                                double textHeight, double textWidth, double textOffsetX, double textOffsetY,
                                double textSpace, double reserved, const char16_t* textFont) {
    auto& s = S();
    std::lock_guard<std::mutex> lk(s.m);
    Refresh(s);
    Line l("lmc1_AddBarCodeToLib");
    std::u16string d = data ? data : u"";
    l.S("data", d).S("name", name).D("x", x).D("y", y).D("z", z).I("align", align).I("pen", pen);
    l.I("hatch", hatch).I("type", type).I("attrib", attrib).D("height", height).D("narrowWidth", narrowWidth);
    auto arr = [](const double* v) {
        if (!v) return std::string("null");
        return "[" + Line::Num(v[0]) + "," + Line::Num(v[1]) + "," + Line::Num(v[2]) + "," + Line::Num(v[3]) + "]";
    };
    l.Raw("barScales", arr(barScales)).Raw("spaceScales", arr(spaceScales)).D("midCharSpaceScale", midCharSpaceScale);
    l.D("quietLeft", quietLeft).D("quietMid", quietMid).D("quietRight", quietRight).D("quietTop", quietTop);
    l.D("quietBottom", quietBottom).I("rows", rows).I("columns", columns).I("checkLevel", checkLevel);
    l.I("sizeMode", sizeMode).D("textHeight", textHeight).D("textWidth", textWidth).D("textOffsetX", textOffsetX);
    l.D("textOffsetY", textOffsetY).D("textSpace", textSpace).D("reserved", reserved).S("textFont", textFont);
    int r = Finish(s, l, "lmc1_AddBarCodeToLib", 0);
    if (r != 0) return r;
    Entity e;
    e.name = name ? name : u"";
    e.kind = "barcode";
    e.pen = pen;
    e.minX = x, e.minY = y;
    e.maxX = x + (Modules(type, d.size()) + 10) * narrowWidth;
    e.maxY = y + height;
    s.ents.push_back(e);
    return 0;
}

EXPORT int lmc1_ChangeTextByName(const char16_t* name, const char16_t* text) {
    auto& s = S();
    std::lock_guard<std::mutex> lk(s.m);
    Refresh(s);
    Line l("lmc1_ChangeTextByName");
    l.S("name", name).S("text", text);
    return Finish(s, l, "lmc1_ChangeTextByName", Find(s, name) ? 0 : 1);
}

EXPORT int lmc1_AxisMoveTo(int axis, double goal) {
    auto& s = S();
    std::lock_guard<std::mutex> lk(s.m);
    Refresh(s);
    Line l("lmc1_AxisMoveTo");
    l.I("axis", axis).D("goal", goal);
    return Finish(s, l, "lmc1_AxisMoveTo", 0);
}

EXPORT int lmc1_AxisCorrectOrigin(int axis) {
    auto& s = S();
    std::lock_guard<std::mutex> lk(s.m);
    Refresh(s);
    Line l("lmc1_AxisCorrectOrigin");
    l.I("axis", axis);
    return Finish(s, l, "lmc1_AxisCorrectOrigin", 0);
}

EXPORT int lmc1_GetAxisCoor(int axis, double* coordinate) {
    auto& s = S();
    std::lock_guard<std::mutex> lk(s.m);
    Refresh(s);
    Line l("lmc1_GetAxisCoor");
    l.I("axis", axis);
    if (coordinate) *coordinate = 0;
    return Finish(s, l, "lmc1_GetAxisCoor", 0);
}

EXPORT int lmc1_MoveEnt(const char16_t* name, double dx, double dy) {
    auto& s = S();
    std::lock_guard<std::mutex> lk(s.m);
    Refresh(s);
    Line l("lmc1_MoveEnt");
    l.S("name", name).D("dx", dx).D("dy", dy);
    Entity* e = Find(s, name);
    int r = Finish(s, l, "lmc1_MoveEnt", e ? 0 : 1);
    if (r == 0 && e) {
        e->minX += dx, e->maxX += dx, e->minY += dy, e->maxY += dy;
        e->ax += dx, e->ay += dy;
    }
    return r;
}

EXPORT int lmc1_GetEntSize(const char16_t* name, double* minX, double* minY, double* maxX, double* maxY, double* z) {
    auto& s = S();
    std::lock_guard<std::mutex> lk(s.m);
    Refresh(s);
    Line l("lmc1_GetEntSize");
    l.S("name", name);
    Entity* e = Find(s, name);
    if (e) l.D("minX", e->minX).D("minY", e->minY).D("maxX", e->maxX).D("maxY", e->maxY);
    int r = Finish(s, l, "lmc1_GetEntSize", e ? 0 : 2);
    if (e) {
        if (minX) *minX = e->minX;
        if (minY) *minY = e->minY;
        if (maxX) *maxX = e->maxX;
        if (maxY) *maxY = e->maxY;
        if (z) *z = 0;
    }
    return r;
}

EXPORT int lmc1_SaveEntLibToFile(const char16_t* path) {
    auto& s = S();
    std::lock_guard<std::mutex> lk(s.m);
    Refresh(s);
    Line l("lmc1_SaveEntLibToFile");
    l.S("path", path);
    if (Injected(s, "lmc1_SaveEntLibToFile")) return Finish(s, l, "lmc1_SaveEntLibToFile", 0);
    std::string p = Str(path ? std::u16string(path) : std::u16string());
    std::string dump;
    for (auto& e : s.ents)
        dump += Str(e.name) + " " + e.kind + " " + Num3(e.minX) + " " + Num3(e.minY) + " " + Num3(e.maxX) + " " +
                Num3(e.maxY) + " pen " + std::to_string(e.pen) + "\n";
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << dump;
    return Finish(s, l, "lmc1_SaveEntLibToFile", out.good() ? 0 : 3);
}

EXPORT int lmc1_RedLightMark() {
    auto& s = S();
    std::lock_guard<std::mutex> lk(s.m);
    Refresh(s);
    Line l("lmc1_RedLightMark");
    return Finish(s, l, "lmc1_RedLightMark", 0);
}

EXPORT int lmc1_AddCurveToLib(const double* xy, int count, const char16_t* name, int pen, int hatch) {
    auto& s = S();
    std::lock_guard<std::mutex> lk(s.m);
    Refresh(s);
    Line l("lmc1_AddCurveToLib");
    std::string pts = "[";
    Entity e;
    e.minX = e.minY = 1e300;
    e.maxX = e.maxY = -1e300;
    for (int i = 0; xy && i < count; ++i) {
        if (i) pts += ",";
        pts += "[" + Line::Num(xy[2 * i]) + "," + Line::Num(xy[2 * i + 1]) + "]";
        e.minX = std::min(e.minX, xy[2 * i]), e.maxX = std::max(e.maxX, xy[2 * i]);
        e.minY = std::min(e.minY, xy[2 * i + 1]), e.maxY = std::max(e.maxY, xy[2 * i + 1]);
    }
    pts += "]";
    l.I("count", count).S("name", name).I("pen", pen).I("hatch", hatch).Raw("points", pts);
    int r = Finish(s, l, "lmc1_AddCurveToLib", count > 0 && xy ? 0 : 1);
    if (r != 0) return r;
    e.name = name ? name : u"";
    e.kind = "curve";
    e.pen = pen;
    s.ents.push_back(e);
    return 0;
}

EXPORT int lmc1_SetRotateParam(double cx, double cy, double angle) {
    auto& s = S();
    std::lock_guard<std::mutex> lk(s.m);
    Refresh(s);
    Line l("lmc1_SetRotateParam");
    l.D("cx", cx).D("cy", cy).D("angle", angle);
    return Finish(s, l, "lmc1_SetRotateParam", 0);
}

EXPORT int lmc1_DeleteEnt(const char16_t* name) {
    auto& s = S();
    std::lock_guard<std::mutex> lk(s.m);
    Refresh(s);
    Line l("lmc1_DeleteEnt");
    l.S("name", name);
    Entity* e = Find(s, name);
    int r = Finish(s, l, "lmc1_DeleteEnt", e ? 0 : 1);
    if (r == 0 && e) s.ents.erase(s.ents.begin() + (e - s.ents.data()));
    return r;
}

EXPORT int lmc1_GetEntityCount() {
    auto& s = S();
    std::lock_guard<std::mutex> lk(s.m);
    Refresh(s);
    Line l("lmc1_GetEntityCount");
    l.I("count", static_cast<long long>(s.ents.size()));
    Finish(s, l, "lmc1_GetEntityCount", static_cast<int>(s.ents.size()));
    return static_cast<int>(s.ents.size());
}

EXPORT int lmc1_GetEntityName(int index, char16_t* name) {
    auto& s = S();
    std::lock_guard<std::mutex> lk(s.m);
    Refresh(s);
    Line l("lmc1_GetEntityName");
    l.I("index", index);
    bool ok = index >= 0 && index < static_cast<int>(s.ents.size());
    if (ok) l.S("name", s.ents[index].name);
    int r = Finish(s, l, "lmc1_GetEntityName", ok ? 0 : 1);
    if (r == 0 && ok && name) brelo::U16CopyTo(name, 256, s.ents[index].name);
    return r;
}

EXPORT int lmc1_RotateEnt(const char16_t* name, double cx, double cy, double angle) {
    auto& s = S();
    std::lock_guard<std::mutex> lk(s.m);
    Refresh(s);
    Line l("lmc1_RotateEnt");
    l.S("name", name).D("cx", cx).D("cy", cy).D("angle", angle);
    Entity* e = Find(s, name);
    int r = Finish(s, l, "lmc1_RotateEnt", e ? 0 : 1);
    if (r == 0 && e) Rotate(*e, cx, cy, angle);
    return r;
}

EXPORT int lmc1_SetBitmapEntParam2(const char16_t* name, const char16_t* file, int bmpAttrib, int scanAttrib,
                                   double brightness, double contrast, double pointTime, int dpi, int ditherMode,
                                   int reserved) {
    auto& s = S();
    std::lock_guard<std::mutex> lk(s.m);
    Refresh(s);
    Line l("lmc1_SetBitmapEntParam2");
    l.S("name", name).S("file", file).I("bmpAttrib", bmpAttrib).I("scanAttrib", scanAttrib);
    l.D("brightness", brightness).D("contrast", contrast).D("pointTime", pointTime).I("dpi", dpi);
    l.I("ditherMode", ditherMode).I("reserved", reserved);
    Entity* e = Find(s, name);
    int r = Finish(s, l, "lmc1_SetBitmapEntParam2", e && e->kind == "bitmap" ? 0 : 1);
    if (r == 0 && e && e->dpiX == 0) {
        e->dpi = dpi;
        BitmapBox(*e);
    }
    return r;
}

EXPORT int lmc1_GetBitmapEntParam(const char16_t* name, int* bmpAttrib, int* scanAttrib, int* dpi) {
    auto& s = S();
    std::lock_guard<std::mutex> lk(s.m);
    Refresh(s);
    Line l("lmc1_GetBitmapEntParam");
    l.S("name", name);
    Entity* e = Find(s, name);
    if (bmpAttrib) *bmpAttrib = 0;
    if (scanAttrib) *scanAttrib = 0;
    if (dpi) *dpi = e ? static_cast<int>(e->dpi) : 0;
    return Finish(s, l, "lmc1_GetBitmapEntParam", e ? 0 : 1);
}

EXPORT int lmc1_SetBitmapEntParam3(const char16_t* name, double dpiX, double dpiY, const unsigned char* greyTable) {
    auto& s = S();
    std::lock_guard<std::mutex> lk(s.m);
    Refresh(s);
    Line l("lmc1_SetBitmapEntParam3");
    l.S("name", name).D("dpiX", dpiX).D("dpiY", dpiY);
    std::string t = "[";
    for (int i = 0; greyTable && i < 256; ++i) t += (i ? "," : "") + std::to_string(greyTable[i]);
    l.Raw("table", greyTable ? t + "]" : "null");
    Entity* e = Find(s, name);
    int r = Finish(s, l, "lmc1_SetBitmapEntParam3", e && e->kind == "bitmap" ? 0 : 1);
    if (r == 0 && e) {
        e->dpiX = dpiX, e->dpiY = dpiY;
        BitmapBox(*e);
    }
    return r;
}

EXPORT int lmc1_GetBitmapEntParam3(const char16_t* name, double* dpiX, double* dpiY, unsigned char* greyTable) {
    auto& s = S();
    std::lock_guard<std::mutex> lk(s.m);
    Refresh(s);
    Line l("lmc1_GetBitmapEntParam3");
    l.S("name", name);
    Entity* e = Find(s, name);
    if (dpiX) *dpiX = e ? e->dpiX : 0;
    if (dpiY) *dpiY = e ? e->dpiY : 0;
    if (greyTable) std::memset(greyTable, 0, 256);
    return Finish(s, l, "lmc1_GetBitmapEntParam3", e ? 0 : 1);
}

EXPORT int lmc1_InitialReadFormCfgFile() {
    auto& s = S();
    std::lock_guard<std::mutex> lk(s.m);
    Refresh(s);
    Line l("lmc1_InitialReadFormCfgFile");
    ReadConfig(s, l);
    return Finish(s, l, "lmc1_InitialReadFormCfgFile", 0);
}

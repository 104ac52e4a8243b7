// Shared helpers of Lumark's tests: a Lumark instance bound to the
// controller stand-in of the program folder, records, and the stand-in's
// call log.
#pragma once
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Lumark.h"
#include "platform/Paths.h"
#include "platform/Text.h"
#include "testing/TempDir.h"

namespace lumark::test {

inline RQX_REQUEST Req(std::int32_t cmd) {
    RQX_REQUEST r;
    // Clears padding too, since the record is also sent between processes as raw bytes.
    std::memset(&r, 0, sizeof r);
    r.cmd = cmd;
    return r;
}

// A layout object in a record.
struct Obj {
    RQX_REQUEST r = Req(RQX_ADDOBJECT);
    explicit Obj(std::int32_t kind, int x = 0, int y = 0, int w = 0, int h = 0) {
        I32(obj::Kind, kind);
        I32(obj::Left, x), I32(obj::Top, y), I32(obj::Width, w), I32(obj::Height, h);
    }
    // off is a byte offset into the object part, one of the obj constants, and not an index.
    Obj& I32(std::size_t off, std::int32_t v) {
        SetObjI32(r.object, off, v);
        return *this;
    }
    Obj& I16(std::size_t off, std::int16_t v) {
        SetObjI16(r.object, off, v);
        return *this;
    }
    Obj& U8(std::size_t off, std::uint8_t v) {
        r.object[off] = v;
        return *this;
    }
    // units is the room of the field in UTF-16 units, not bytes.
    Obj& Text(std::size_t off, std::size_t units, const std::string& t) {
        SetObjText(r.object, off, units, brelo::Utf8ToU16(t));
        return *this;
    }
    Obj& Placement(int m) {
        r.placementMode = m;
        return *this;
    }
    Obj& Pen(int pen) {
        // The flag says that a pen was chosen; the number alone can't, as it is 0 in a fresh
        // record.
        r.penGiven = 1;
        r.objectPen = pen;
        return *this;
    }
};

class LumarkFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // The program folder and the ini are in place before the CLumark is made.
        brelo::SetProgramFolderForTests(brelo::testing::BinDir() + "/");
        Ini("MarkMs=0\n");
        lm = std::make_unique<CLumark>();
    }
    void TearDown() override {
        lm.reset();
        brelo::SetProgramFolderForTests("");
    }
    // Writes the stand-in's set-up: lines of [markezd], then an optional
    // [results] part.
    void Ini(const std::string& markezd, const std::string& results = "") {
        // A results line pairs an entry with the code it returns: after lmc1_AddTextToLib=21,
        // sending a text gives 21.
        std::ofstream(root.path() + "/markezd.ini", std::ios::trunc)
            << "[markezd]\n" << markezd << "\n[results]\n" << results << "\n";
    }
    std::int32_t Send(RQX_REQUEST& r) { return lm->Dispatch(r); }
    std::int32_t Send(Obj& o) { return lm->Dispatch(o.r); }
    std::int32_t Cmd(std::int32_t cmd) {
        auto r = Req(cmd);
        return Send(r);
    }
    std::int32_t Connect() {
        auto r = Req(RQX_CONNECT);
        brelo::U16CopyTo(r.folder, 260, brelo::Utf8ToU16(client.path()));
        return Send(r);
    }
    // Pen with resolution and levels.
    std::int32_t SetPen(int pen, int resolution, int level1, int level2, int form = 0) {
        auto r = Req(RQX_SETPEN);
        r.penForm = form, r.penNumber = pen, r.penResolution = resolution, r.penLevel1 = level1, r.penLevel2 = level2;
        r.penSpeed = 500, r.penFrequency = 30000, r.penPulseWidth = 2000;
        return Send(r);
    }
    // The stand-in's calls (of one entry when named), oldest first.
    std::vector<QJsonObject> Calls(const std::string& call = "") const {
        std::vector<QJsonObject> out;
        QFile f(QString::fromStdString(root.path() + "/markezd.log"));
        // No log yet means no calls, so the list is empty.
        if (!f.open(QIODevice::ReadOnly)) return out;
        while (!f.atEnd()) {
            QJsonObject o = QJsonDocument::fromJson(f.readLine()).object();
            if (call.empty() || o["call"].toString().toStdString() == call) out.push_back(o);
        }
        return out;
    }
    QJsonObject Last(const std::string& call) const {
        auto v = Calls(call);
        // Without such a call the object is empty, and its fields read as 0 or an empty string.
        return v.empty() ? QJsonObject() : v.back();
    }
    void ClearLog() const { std::remove((root.path() + "/markezd.log").c_str()); }

    // Declared before lm, so it is destroyed after it.
    brelo::testing::ScopedBreloRoot root;
    brelo::testing::TempDir client;
    std::unique_ptr<CLumark> lm;
};

}  // namespace lumark::test

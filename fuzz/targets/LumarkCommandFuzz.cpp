// Lumark's command channel: records of the client's WM_COPYDATA messages,
// each run as the command window runs it, against the controller stand-in.
// The input is a series of whole records (a short tail goes in as a record
// of the wrong size). Folders and picture paths in the records are pointed
// into the scratch folder, so the run creates and reads files there only.
#include <dlfcn.h>

#include <QImage>
#include <cstdlib>
#include <cstring>

#include "FuzzSupport.h"
#include "Lumark.h"
#include "platform/Clock.h"
#include "platform/Paths.h"
#include "platform/Text.h"

using namespace lumark;

namespace {

CLumark* g_lumark = nullptr;

std::u16string ScratchU16(const char* name) { return brelo::Utf8ToU16(brelo::fuzz::ScratchPath(name)); }

RQX_REQUEST Req(std::int32_t cmd) {
    RQX_REQUEST r;
    std::memset(&r, 0, sizeof r);
    r.cmd = cmd;
    return r;
}

void Confine(RQX_REQUEST& r) {
    if (r.cmd == RQX_CONNECT) brelo::U16CopyTo(r.folder, 260, ScratchU16("client"));
    if (r.cmd == RQX_ADDOBJECT && ObjI32(r.object, obj::Kind) == kPicture)
        SetObjText(r.object, obj::PicPath, 260, ScratchU16("picture.bmp"));
}

std::string Bytes(const RQX_REQUEST& r) { return std::string(reinterpret_cast<const char*>(&r), sizeof r); }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const std::string root = brelo::fuzz::ScratchFolder();
    ::setenv("BRELO_ROOT", root.c_str(), 1);
    ::setenv("HOME", root.c_str(), 1);
    brelo::fuzz::EnsureGuiApplication();
    brelo::fuzz::AnswerMessageBoxes();
    brelo::SetSleepScale(0);
    brelo::SetProgramFolderForTests(BRELO_FUZZ_PROGRAM_FOLDER);
    // The controller library carries coverage counters of its own: it stays
    // mapped for the whole run, however often a disconnect lets go of it.
    dlopen(BRELO_FUZZ_PROGRAM_FOLDER "MarkEzd.so", RTLD_NOW | RTLD_NODELETE);
    brelo::fuzz::WriteBytes(root + "markezd.ini", "[markezd]\nMarkMs=0\n[results]\n");
    brelo::MakeFolders(root + "client", 0700);
    QImage picture(40, 24, QImage::Format_RGB32);
    picture.fill(qRgb(30, 60, 90));
    picture.save(QString::fromStdString(root + "picture.bmp"));
    g_lumark = new CLumark;  // as long as the process, as in the program
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CLumark& lm = *g_lumark;
    if (!lm.Connected()) {
        RQX_REQUEST c = Req(RQX_CONNECT);
        Confine(c);
        lm.Dispatch(c);
    }
    std::size_t at = 0;
    for (; at + sizeof(RQX_REQUEST) <= size && at < 16 * sizeof(RQX_REQUEST); at += sizeof(RQX_REQUEST)) {
        RQX_REQUEST r;
        std::memcpy(&r, data + at, sizeof r);
        Confine(r);
        brelo::COPYDATASTRUCT cds{0, sizeof r, &r};
        lm.OnCopyData(&cds);
    }
    if (at < size && size - at < sizeof(RQX_REQUEST)) {
        std::string tail(reinterpret_cast<const char*>(data + at), size - at);
        brelo::COPYDATASTRUCT cds{0, static_cast<std::uint32_t>(tail.size()), tail.data()};
        lm.OnCopyData(&cds);
    }
    RQX_REQUEST clear = Req(RQX_CLEARLAYOUT);
    lm.Dispatch(clear);
    return 0;
}

extern "C" int BreloFuzzWriteSeeds(const char* folder) {
    RQX_REQUEST pen = Req(RQX_SETPEN);
    pen.penNumber = 1, pen.penResolution = 600, pen.penLevel1 = 50, pen.penLevel2 = 60;
    pen.penSpeed = 500, pen.penFrequency = 30000, pen.penPulseWidth = 2000;
    auto object = [](std::int32_t kind, int x, int y, int w, int h) {
        RQX_REQUEST r = Req(RQX_ADDOBJECT);
        SetObjI32(r.object, obj::Kind, kind);
        SetObjI32(r.object, obj::Left, x), SetObjI32(r.object, obj::Top, y);
        SetObjI32(r.object, obj::Width, w), SetObjI32(r.object, obj::Height, h);
        return r;
    };
    RQX_REQUEST text = object(kText, 50, 40, 400, 80);
    SetObjText(text.object, obj::TxtFace, obj::TxtFaceUnits, u"DejaVu Sans");
    SetObjI32(text.object, obj::TxtSize, 24);
    SetObjText(text.object, obj::TxtText, 100, u"Jane \uD55C\uAE00");
    RQX_REQUEST bar = object(kBarcode, 100, 200, 300, 120);
    SetObjText(bar.object, obj::BarSymbology, obj::BarSymbologyUnits, u"QRCODE");
    SetObjText(bar.object, obj::BarData, obj::BarDataUnits, u"1234567890");
    RQX_REQUEST picture = object(kPicture, 10, 10, 200, 120);
    RQX_REQUEST rect = object(kRect, 20, 20, 300, 200);
    SetObjI32(rect.object, obj::Thickness, 3);
    RQX_REQUEST laser = Req(RQX_LASER);
    RQX_REQUEST orientation = Req(RQX_SETORIENTATION);
    orientation.angle = 90;
    bool ok = brelo::fuzz::WriteSeed(folder, "pen-text", Bytes(pen) + Bytes(text));
    ok &= brelo::fuzz::WriteSeed(folder, "barcode", Bytes(bar));
    ok &= brelo::fuzz::WriteSeed(folder, "picture", Bytes(picture));
    ok &= brelo::fuzz::WriteSeed(folder, "rect-laser", Bytes(rect) + Bytes(laser));
    ok &= brelo::fuzz::WriteSeed(folder, "orientation", Bytes(orientation));
    return ok ? 0 : 1;
}

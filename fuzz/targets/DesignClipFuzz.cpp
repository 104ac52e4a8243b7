// The design clipboard record ("_BLDESIGN_CLIPFMT_"): count, size and the
// element records a paste builds elements from.
#include <QByteArray>
#include <cstdlib>

#include "FuzzSupport.h"
#include "document/DesignClip.h"
#include "document/DocFrameLinks.h"
#include "model/CGTxt.h"
#include "model/CWObj.h"

namespace {
CWObj* Element(int type, int side, int layer, int x) {
    return CreateElement(uint8_t(side), uint8_t(layer), 0, type, RectRecord{x, 30, x + 200, 130},
                         PenRecord{0, 2, 0x101010}, FillRecord{1, 0x00A0B0C0, 0}, TextPropsRecord{},
                         LaserRecord{60, 1, 0, 0});
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ::setenv("BRELO_ROOT", brelo::fuzz::ScratchFolder().c_str(), 1);
    brelo::fuzz::EnsureGuiApplication();
    brelo::fuzz::AnswerMessageBoxes();
    static CDView view;
    CDView::SetActiveViewOfFrame(&view);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray block(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    std::vector<CWObj*> elements = ElementsFromDesignClipBlock(block);
    // What was pasted can be copied again.
    const std::list<CWObj*> list(elements.begin(), elements.end());
    BuildDesignClipBlock(list);
    for (CWObj* e : elements) delete e;
    return 0;
}

extern "C" int BreloFuzzWriteSeeds(const char* folder) {
    CWObj* text = Element(ET_TEXT, 0, 1, 10);
    static_cast<CGTxt*>(text->GetGraphic())->SetText("Hello");
    const std::list<CWObj*> all = {text, Element(ET_BARCODE, 0, 2, 300), Element(ET_RRECT, 0, 1, 700),
                                   Element(ET_LINE, 0, 4, 50), Element(ET_OVAL, 2, 8, 80)};
    const QByteArray many = BuildDesignClipBlock(all);
    const QByteArray one = BuildDesignClipBlock({text});
    bool ok = brelo::fuzz::WriteSeed(folder, "five-elements", std::string_view(many.constData(), size_t(many.size())));
    ok &= brelo::fuzz::WriteSeed(folder, "one-text", std::string_view(one.constData(), size_t(one.size())));
    for (CWObj* e : all) delete e;
    return ok ? 0 : 1;
}

// The design clipboard record ("_BLDESIGN_CLIPFMT_"): count, size and the
// element records a paste builds elements from.
#include <QByteArray>

#include "DesignFixture.h"
#include "document/DesignClip.h"
#include "model/CGTxt.h"
#include "model/CWObj.h"

using brelo::fuzz::SeedElement;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    brelo::fuzz::PrepareDesignTarget();
    return 0;
}

// Turns the input into elements and the elements back into a block. The rebuilt block is not
// compared with the input, so a run fails by crashing, not by a wrong result.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray block(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    // The elements returned here are freed at the end of this run. The list below copies the
    // pointers, not the elements.
    std::vector<CWObj*> elements = ElementsFromDesignClipBlock(block);
    // What was pasted can be copied again.
    const std::list<CWObj*> list(elements.begin(), elements.end());
    BuildDesignClipBlock(list);
    for (CWObj* e : elements) delete e;
    return 0;
}

extern "C" int BreloFuzzWriteSeeds(const char* folder) {
    CWObj* text = SeedElement(ET_TEXT, 0, 1, 10);
    static_cast<CGTxt*>(text->GetGraphic())->SetText("Hello");
    const std::list<CWObj*> all = {text, SeedElement(ET_BARCODE, 0, 2, 300), SeedElement(ET_RRECT, 0, 1, 700),
                                   SeedElement(ET_LINE, 0, 4, 50), SeedElement(ET_OVAL, 2, 8, 80)};
    const QByteArray many = BuildDesignClipBlock(all);
    // The text element goes into both blocks but is freed once, through the list of all five,
    // after both blocks are built.
    const QByteArray one = BuildDesignClipBlock({text});
    // The explicit length keeps zero bytes in the block from cutting the seed short.
    bool ok = brelo::fuzz::WriteSeed(folder, "five-elements", std::string_view(many.constData(), size_t(many.size())));
    ok &= brelo::fuzz::WriteSeed(folder, "one-text", std::string_view(one.constData(), size_t(one.size())));
    for (CWObj* e : all) delete e;
    return ok ? 0 : 1;
}

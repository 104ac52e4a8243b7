// Example client of Dobrin.so: looks a message text up by language and id
// with GetMsgString2 (BRELO.mdb beside the component) and prints it.
//   DobrinMessage <language> <message id>      for example: DobrinMessage ENG M0001
#include <cstdio>
#include <string>

#include "dobrin/Dobrin.h"
#include "platform/DynLib.h"
#include "platform/Paths.h"
#include "platform/Text.h"

using namespace brelo::dobrin;
namespace com = brelo::com;

// Loads the library, gets a class factory from it, makes one object and asks that object for the
// text. Each step runs only if the one before succeeded; a failure puts its reason on stderr and
// returns 1. The interface pointers lead into the library's code, so lib must outlive them.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: DobrinMessage <language> <message id>\n");
        return 1;
    }
    brelo::DynLib lib;
    if (!lib.Open(brelo::ProgramFolder() + "Dobrin.so")) {
        std::fprintf(stderr, "%s\n", lib.LastError().c_str());
        return 1;
    }
    const auto getClassObject = lib.Function<com::DllGetClassObjectFn>("DllGetClassObject");
    com::IClassFactory* factory = nullptr;
    // The null test comes first, so a missing export is never called.
    if (getClassObject == nullptr ||
        getClassObject(&CLSID_clsDobrin, &com::IID_IClassFactory, reinterpret_cast<void**>(&factory)) != com::S_OK) {
        std::fprintf(stderr, "Dobrin.so serves no clsDobrin\n");
        return 1;
    }
    IclsDobrin* dobrin = nullptr;
    const com::HRESULT made = factory->CreateInstance(nullptr, IID_IclsDobrin, reinterpret_cast<void**>(&dobrin));
    // Released before the result is checked, so the failure path gives up the factory too.
    factory->Release();
    if (made != com::S_OK || dobrin == nullptr) {
        std::fprintf(stderr, "clsDobrin could not be made (0x%08X)\n", static_cast<unsigned>(made));
        return 1;
    }
    char16_t text[512] = {};
    std::int32_t found = 0;
    // The converted strings are temporaries that last until this call returns; 512 counts char16_t
    // elements, not bytes.
    const com::HRESULT hr = dobrin->GetMsgString2(brelo::Utf8ToU16(argv[1]).c_str(),
                                                  brelo::Utf8ToU16(argv[2]).c_str(), text, 512, &found);
    dobrin->Release();
    if (hr != com::S_OK) {
        std::fprintf(stderr, "GetMsgString2 failed (0x%08X)\n", static_cast<unsigned>(hr));
        return 1;
    }
    // S_OK alone doesn't mean a match, so found is tested separately.
    if (!found) {
        std::fprintf(stderr, "no message %s\n", argv[2]);
        return 1;
    }
    std::printf("%s\n", brelo::U16ToUtf8(text).c_str());
    return 0;
}

// Pendor's module data files (.dat), loaded for each page's module type.
#include "FuzzSupport.h"
#include "QlmDataFile.h"

using namespace pendor;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    brelo::fuzz::AnswerMessageBoxes();
    return 0;
}

// Writes the input to a scratch file and reads it once per module type, each time into a fresh
// QlmDatFile so that no type sees what another one read. A file that loads is also turned back
// into bytes.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = brelo::fuzz::ScratchPath("module.dat");
    if (!brelo::fuzz::WriteBytes(path, data, size)) return 0;
    for (int type : {1, 5, 6}) {
        QlmDatFile file;
        if (ReadQlmDatFile(path, type, file).status == QlmDatRead::Loaded) QlmDatBytes(file);
    }
    return 0;
}

extern "C" int BreloFuzzWriteSeeds(const char* folder) {
    bool ok = true;
    for (int type : {1, 5, 6}) {
        QlmDatFile f;
        f.moduleType = type;
        f.formatVersion = QlmDatFormatVersion(type);
        f.versionText = u"V1.2.3";
        f.serialText = u"SN-000123456";
        // Fills the exact number of body words for the type with distinct values: -5, 32, 69 and
        // so on, starting below zero.
        for (int i = 0; i < QlmDatBodyWords(type); ++i) f.words.push_back(i * 37 - 5);
        if (type == 5) f.lcdTitle = u"LAMINATOR";
        ok &= brelo::fuzz::WriteSeed(folder, "type" + std::to_string(type) + ".dat", QlmDatBytes(f));
    }
    return ok ? 0 : 1;
}

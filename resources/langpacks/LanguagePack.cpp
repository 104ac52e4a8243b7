// One language pack; built once per language with its values as macros.
#include "shell/LanguagePack.h"

extern "C" __attribute__((visibility("default"))) const BreloLanguagePack* BreloLanguagePackInfo() {
    static const BreloLanguagePack pack = {sizeof(BreloLanguagePack), PACK_CODE, PACK_COLUMN, PACK_RTL, PACK_NAME};
    return &pack;
}

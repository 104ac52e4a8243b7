// Writes the message table of the message lookup component, BRELO.mdb
// (table MsgString: msg_ID and one text column per language, English
// filled), from the checked-in message texts (key TAB English text).
//   make_message_mdb <msgstring.tsv> <BRELO.mdb>
#include <cstdio>
#include <fstream>
#include <string>

#include "testing/AccessWriter.h"

using namespace brelo::testing;

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_message_mdb <msgstring.tsv> <BRELO.mdb>\n");
        return 1;
    }
    static const char* const kColumns[] = {"msgstr_kor", "msgstr_eng", "msgstr_jpy", "msgstr_chs", "msgstr_cht",
                                           "msgstr_esp", "msgstr_por", "msgstr_per", "msgstr_rus"};
    AccessTable table{"MsgString", {{"msg_ID", AccessType::Text, 5}}, {}};
    for (const char* c : kColumns) table.columns.push_back({c, AccessType::Text, 255});
    std::ifstream in(argv[1]);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    int skipped = 0;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        const std::size_t tab = line.find('\t');
        if (tab == std::string::npos || tab == 0 || tab > 5) continue;
        const std::string text = line.substr(tab + 1);
        // A text column holds 255 characters at most; longer texts stay out.
        if (text.size() > 255) {
            ++skipped;
            continue;
        }
        std::vector<AccessValue> row{line.substr(0, tab)};
        for (const char* c : kColumns) row.push_back(std::string(c) == "msgstr_eng" ? AccessValue(text) : kAccessNull);
        table.rows.push_back(std::move(row));
    }
    const std::string error = WriteAccessFile(argv[2], {table});
    if (!error.empty()) {
        std::fprintf(stderr, "%s: %s\n", argv[2], error.c_str());
        return 1;
    }
    if (skipped) std::printf("%d texts longer than a text column left out\n", skipped);
    return 0;
}

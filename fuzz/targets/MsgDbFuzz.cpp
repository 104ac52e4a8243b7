// The message database (BRELO.db) opened from a damaged SQLite file through
// the project's open path, both tables loaded for every language as at
// start-up, and texts looked up.
#include <QFile>
#include <cstdlib>

#include "FuzzSupport.h"
#include "database/CBreloDB.h"
#include "database/SQLiteWrapper.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ::setenv("BRELO_ROOT", brelo::fuzz::ScratchFolder().c_str(), 1);
    brelo::fuzz::EnsureGuiApplication();
    brelo::fuzz::AnswerMessageBoxes();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = brelo::fuzz::ScratchPath("BRELO.db");
    for (const char* extra : {"-journal", "-wal", "-shm"}) std::remove((path + extra).c_str());
    if (!brelo::fuzz::WriteBytes(path, data, size)) return 0;
    g_BreloDB.CloseMsgDB();
    if (g_BreloDB.OpenMsgDB(QString::fromStdString(path))) {
        // The start-up's load order, Korean first.
        for (const char* table : {"MsgString", "ResourceString"})
            for (int lang : {1, 0, 9, 2, 3, 5, 6, 7, 8, 4, 10})
                if (!g_BreloDB.m_msg_db->LoadStringTable(QString::fromLatin1(table), lang)) break;
        g_BreloDB.CloseMsgDB();
    }
    g_BreloDB.MsgText("M0001");
    g_BreloDB.ResText(100);
    return 0;
}

extern "C" int BreloFuzzWriteSeeds(const char* folder) {
    // The message database's own build script on two small sources.
    const std::string msg = brelo::fuzz::ScratchPath("msg.tsv"), res = brelo::fuzz::ScratchPath("res.tsv");
    const std::string out = brelo::fuzz::ScratchPath("seed.db");
    brelo::fuzz::WriteBytes(msg, "# messages\nM0001\tThe file cannot be opened.\nM0059\tOpen a project first.\\r\\nThen import.\n"
                                 "M0120\tThe project was not closed properly.\n");
    brelo::fuzz::WriteBytes(res, "# texts\n100\tOpen,Open a project,O\n101\tSave\n61440\t\xEB\xB8\x8C\xEB\xA0\x88\n");
    const std::string cmd = "/usr/bin/python3 '" + std::string(BRELO_SOURCE_DIR) +
                            "/resources/messages/make_msgdb.py' '" + msg + "' '" + res + "' '" + out + "'";
    if (std::system(cmd.c_str()) != 0) return 1;
    return brelo::fuzz::WriteSeed(folder, "brelo.db", brelo::fuzz::ReadBytes(out)) ? 0 : 1;
}

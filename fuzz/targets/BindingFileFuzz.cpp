// The import dialogs' binding files (.bnd): read into the import's list and
// put into a binding grid as the Load button does.
#include <QDir>
#include <cstdlib>

#include "dataio/BindingFiles.h"
#include "FuzzSupport.h"
#include "shell/SpreadList.h"

namespace {
SpreadList* g_grid = nullptr;
// Indexed by the number passed to ReadBNDFile and GetBindingData, so the order must match theirs.
const char* const kExtensions[] = {".Excel.bnd", ".DB.bnd", ".Text.bnd"};
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ::setenv("BRELO_ROOT", brelo::fuzz::ScratchFolder().c_str(), 1);
    brelo::fuzz::EnsureGuiApplication();
    brelo::fuzz::AnswerMessageBoxes();
    g_grid = new SpreadList;  // lives as long as the process
    g_grid->SetMaxCols(5);
    g_grid->SetMaxRows(12);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    brelo::fuzz::Cursor in(data, size);
    // The first byte picks the kind of file: 4 gives 4 % 3 = 1, ".DB.bnd". An empty input gives 0
    // and an empty ".Excel.bnd" file.
    const int index = in.Byte() % 3;
    const QString folder = QString::fromStdString(brelo::fuzz::ScratchFolder());
    if (!brelo::fuzz::WriteBytes(brelo::fuzz::ScratchPath(std::string("Staff") + kExtensions[index]), in.Rest())) return 0;
    BindingMemCopyMgr& mgr = BindingMemCopyMgr::GetInstance();
    // The grid is filled only after a successful read. Grid and manager outlive the call, so a
    // later input meets what earlier ones left in them.
    if (mgr.ReadBNDFile(folder, QStringLiteral("Staff"), g_grid, index)) mgr.DataBindingImport(*g_grid, index);
    return 0;
}

extern "C" int BreloFuzzWriteSeeds(const char* folder) {
    const QString scratch = QString::fromStdString(brelo::fuzz::ScratchFolder());
    bool ok = true;
    for (int index = 0; index < 3; ++index) {
        ImportBindingData* list = BindingMemCopyMgr::GetInstance().GetBindingData(index);
        // A plain name, an empty entry, a formula and non-ASCII text, so the seeds cover differing
        // kinds of entry.
        list->m_items = {QStringLiteral("NAME"), QString(), QStringLiteral("=CON(A,B)"), QStringLiteral("\uC0AC\uC9C4")};
        ok &= list->WriteBNDFile(scratch, QStringLiteral("seed"));
        // The leading byte is the index that the target takes off again with % 3, so each seed is
        // read back under the extension it was written with.
        ok &= brelo::fuzz::WriteSeed(folder, std::string("staff") + kExtensions[index],
                                     std::string(1, char(index)) +
                                         brelo::fuzz::ReadBytes(brelo::fuzz::ScratchPath(std::string("seed") + kExtensions[index])));
    }
    return ok ? 0 : 1;
}

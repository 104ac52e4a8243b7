// The project file (.cbp) as a project opens it: the settings read, the
// backups compared and the file rewritten, then the binding lists and
// column widths taken from it.
#include "ProjectFixture.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    brelo::fuzz::PrepareProjectTarget();
    return 0;
}

// Puts the input in place of the scratch project's file and loads it into the global g_BreloDB,
// which lives on from one input to the next. The result of the load is not checked, so the steps
// after it work on whatever state it left.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (!brelo::fuzz::WriteBytes(g_BreloDB.m_cbp_path.utf8(), data, size)) return 0;
    g_BreloDB.LoadCBP(g_BreloDB.m_cbp_path, true);
    // The binding length is set just for the three calls below and goes back to 0 before the next
    // input is loaded.
    g_BreloDB.m_binding_len = 8;
    g_BreloDB.BindingColumnWidths();
    g_BreloDB.BuildColumnWidths();
    g_BreloDB.BuildCBDFieldBinding(false);
    g_BreloDB.m_binding_len = 0;
    brelo::fuzz::TrimProjectLeftovers(
        {g_BreloDB.m_cbp_path, g_BreloDB.m_backup_cbd, g_BreloDB.m_backup_cbp, g_BreloDB.m_backup_db});
    return 0;
}

extern "C" int BreloFuzzWriteSeeds(const char* folder) {
    QFile::remove(g_BreloDB.m_cbp_path);
    g_BreloDB.m_uid = QStringLiteral("{5A1E-77}");
    // The names and the widths below run in the same order: Name 120, Photo 80, Number 60.
    g_BreloDB.m_cbd_fields = QStringLiteral("Name|Photo|Number");
    g_BreloDB.m_tbl_fields = QStringLiteral("Name|Photo|Number");
    g_BreloDB.m_col_widths = QStringLiteral("120|80|60");
    g_BreloDB.m_prtmark_fname = QStringLiteral("Name");
    g_BreloDB.m_ic_setup = 1;
    g_BreloDB.m_ic_type = QStringLiteral("T1");
    // Two entries parted by "#", each with three parts: a, b, 100 and c, d, 100.
    g_BreloDB.m_ic_fields = QStringLiteral("a|b|100#c|d|100");
    g_BreloDB.SaveCBP();
    bool ok = brelo::fuzz::WriteSeed(folder, "staff.cbp", brelo::fuzz::ReadBytes(g_BreloDB.m_cbp_path.utf8()));
    g_BreloDB.ResetProject();
    // Has to follow the reset and come before m_cbp_path is used again for the second, empty
    // project.
    brelo::fuzz::UseScratchProject();
    QFile::remove(g_BreloDB.m_cbp_path);
    g_BreloDB.SaveCBP();
    ok &= brelo::fuzz::WriteSeed(folder, "empty.cbp", brelo::fuzz::ReadBytes(g_BreloDB.m_cbp_path.utf8()));
    return ok ? 0 : 1;
}

// A project folder of the scratch folder for the targets that read a
// project's files through the project database object.
#pragma once
#include <QDir>
#include <QString>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <vector>

#include "FuzzSupport.h"
#include "database/CBreloDB.h"

namespace brelo::fuzz {

// Sets the project "Staff" in ScratchFolder()/project/ (paths made, nothing
// opened).
inline void UseScratchProject() {
    const QString dir = QString::fromStdString(ScratchPath("project/"));
    QDir().mkpath(dir);
    g_BreloDB.ResetProject();
    g_BreloDB.m_project_dir = dir;
    g_BreloDB.m_project_name = QStringLiteral("Staff");
    g_BreloDB.MakeProjectPaths();
}

// What the project targets share at start: the registry store and trace in
// the scratch folder, the application object, message boxes answered, the
// project set.
inline void PrepareProjectTarget() {
    ::setenv("BRELO_ROOT", ScratchFolder().c_str(), 1);
    EnsureGuiApplication();
    AnswerMessageBoxes();
    UseScratchProject();
}

// Removes what earlier inputs left in the project folder besides the files
// in `keep` (the copies an open keeps beside the backups, the damaged
// originals a repair sets aside) once there are more than a few of them:
// each new one is named after those before it, so a run that kept them all
// would look through thousands of names for every input. A few stay, so
// the next names are still sought.
inline void TrimProjectLeftovers(std::initializer_list<QString> keep) {
    namespace fs = std::filesystem;
    constexpr std::size_t kLeftovers = 4;
    std::vector<fs::path> kept, left;
    for (const QString& k : keep)
        if (!k.isEmpty()) kept.push_back(fs::path(k.toStdString()).lexically_normal());
    std::error_code ec;
    for (fs::recursive_directory_iterator it(ScratchPath("project/"), ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        const fs::path p = it->path().lexically_normal();
        if (std::find(kept.begin(), kept.end(), p) == kept.end()) left.push_back(p);
    }
    if (left.size() <= kLeftovers) return;
    for (const fs::path& p : left) fs::remove(p, ec);
}

}  // namespace brelo::fuzz

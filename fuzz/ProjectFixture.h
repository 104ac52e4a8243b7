// A project folder of the scratch folder for the targets that read a
// project's files through the project database object.
#pragma once
#include <QDir>
#include <QString>
#include <cstdlib>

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

}  // namespace brelo::fuzz

// What the tests read of a project's files: whole contents, the card
// database through the sqlite3 CLI, the project file's backup flag.
#pragma once
#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>

#include "database/CBreloDB.h"
#include "platform/Profile.h"

inline QByteArray Bytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

inline QString Sqlite3(const QString& db, const QString& sql) {
    QProcess p;
    p.start(QStringLiteral("sqlite3"), {db, sql});
    if (!p.waitForFinished(30000)) return QStringLiteral("<timeout>");
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// The "Backup" key of the open project's file.
inline QString BackupKey() {
    return QString::fromStdU16String(brelo::GetPrivateProfileString(
        u"BACKUP", u"Backup", u"", QFile::encodeName(g_BreloDB.m_cbp_path.str()).toStdString()));
}

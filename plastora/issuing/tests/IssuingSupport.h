// Shared helpers of the issuing tests: message texts equal to their keys,
// and the day's trace lines of a private root.
#pragma once
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <initializer_list>

#include "database/CBreloDB.h"
#include "platform/Paths.h"
#include "shell/core/TraceLog.h"

namespace issuingtest {

// LookupMsgText(key) gives the key itself for these keys.
inline void KeyTexts(std::initializer_list<const char*> keys) {
    for (const char* k : keys) g_BreloDB.m_msg_maps[0][k] = QString::fromLatin1(k);
    g_BreloDB.m_language = 0;
}

// Every trace line written so far under the current root, without stamps.
inline QStringList TraceLines() {
    QStringList lines;
    QDir dir(QString::fromStdString(brelo::TraceFolder()));
    for (const QString& f : dir.entryList({QStringLiteral("breloproc*")}, QDir::Files, QDir::Name)) {
        QFile file(dir.filePath(f));
        if (!file.open(QIODevice::ReadOnly)) continue;
        const QByteArray raw = file.readAll().mid(2);
        const QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(raw.constData()), raw.size() / 2);
        for (QString l : text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
            const int dash = l.indexOf(QStringLiteral(" - "));
            lines << (dash >= 0 ? l.mid(dash + 3) : l);
        }
    }
    return lines;
}

}  // namespace issuingtest

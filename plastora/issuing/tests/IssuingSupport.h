// Shared helpers of the issuing tests: message texts equal to their keys,
// the day's trace lines of a private root, the design an engine opens, and
// window pictures.
#pragma once
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPixmap>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <initializer_list>
#include <string>

#include "database/CBreloDB.h"
#include "document/CDDoc.h"
#include "issuing/BreloPrintDlg.h"
#include "framework/Messages.h"
#include "issuing/PrintManager.h"
#include "model/CGFld.h"
#include "model/ElementLists.h"
#include "platform/Paths.h"
#include "core/TraceLog.h"

namespace issuingtest {

// A device's name as its card pictures begin: spaces become "_".
inline std::string PictureName(std::string device) {
    for (char& c : device)
        if (c == ' ') c = '_';
    return device;
}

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

// Saves a design with one field of each name as the project's design file
// (the file the engines open); 1 on success.
// Ends a print manager's runs and dialogs and puts the globals back; the
// caller frees its project afterwards.
inline void EndManager(CPrintManager& manager) {
    manager.CloseAllPrintDlgs();
    brelo::PumpMessages();
    g_pPrintManager = nullptr;
    g_pCurPrintDlg = nullptr;
    g_BreloDB.AttachGrid(nullptr);
}

inline int SaveDesign(std::initializer_list<const char16_t*> fields) {
    CDDoc doc;
    doc.OnNewDocument();
    for (const char16_t* name : fields) {
        auto* field = new CGFld;
        field->SetName(name);
        GetFieldList().AddTail(field);
    }
    RenumberFields();
    return doc.OnSaveDocument(g_BreloDB.m_cbd_path);
}

// True when the window's picture holds more than one colour (it is drawn,
// not blank); kept as <name>.png when BRELO_SCREENSHOT_DIR names a folder.
inline bool Drawn(QWidget* w, const char* name) {
    const QImage shot = w->grab().toImage();
    const QByteArray dir = qgetenv("BRELO_SCREENSHOT_DIR");
    if (!dir.isEmpty()) {
        QDir().mkpath(QString::fromLocal8Bit(dir));
        shot.save(QString::fromLocal8Bit(dir) + u'/' + QLatin1String(name) + QStringLiteral(".png"));
    }
    if (shot.isNull()) return false;
    const QRgb first = shot.pixel(0, 0);
    for (int y = 0; y < shot.height(); y += 3)
        for (int x = 0; x < shot.width(); x += 3)
            if (shot.pixel(x, y) != first) return true;
    return false;
}

}  // namespace issuingtest

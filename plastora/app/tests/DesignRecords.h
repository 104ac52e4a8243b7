// A design element by element, as the tests compare it: every element of
// every side and panel in list (drawing) order, each as its element record
// (kind, geometry, colours, text, data, binding, picture bytes), read from
// the design in the view or from a saved design file.
#pragma once
#include <QByteArray>
#include <QString>
#include <string>
#include <vector>

#include "document/DesignFile.h"
#include "model/CGBase.h"
#include "model/CWObj.h"
#include "model/ElementLists.h"
#include "model/SelList.h"
#include "platform/Archive.h"
#include "platform/Paths.h"

struct ElementRow {
    int side = 0, panel = 0;  // panel 0 colour, 1 black panel, 2 overlay
    int type = 0;
    QByteArray record;
    bool operator==(const ElementRow&) const = default;
};

inline std::vector<ElementRow> DesignRows() {
    std::vector<ElementRow> out;
    for (int s = 0; s < 4; ++s) {
        const SideElementLists& side = ElementLists.sides[s];
        const std::vector<CWObj*>* panels[3] = {&side.main, &side.overlay, &side.fluorescent};
        for (int p = 0; p < 3; ++p)
            for (const CWObj* e : *panels[p]) {
                if (!e || e->IsDeleted()) continue;
                QByteArray r(e->WriteRecord(nullptr, 0), '\0');
                e->WriteRecord(r.data(), int(r.size()));
                out.push_back({s, p, e->GetType(), r});
            }
    }
    return out;
}

// Reads a design file into the model's content (emptied first), with its
// printer set-up frame: only for a design no view shows any more.
inline bool LoadDesignFile(const QString& path, QByteArray* printer = nullptr) {
    ClearDesignContent();
    std::string bytes;
    if (!brelo::ReadFile(path.toStdString(), bytes)) return false;
    brelo::Archive ar(bytes.data(), bytes.size());
    DesignFileHeader header;
    if (ReadSignatureFrame(ar) != HeaderResult::Ok || ReadVersionAndPrinterFrames(ar, header) != HeaderResult::Ok)
        return false;
    if (printer)
        *printer = QByteArray(reinterpret_cast<const char*>(header.printerPayload.data()),
                              qsizetype(header.printerPayload.size()));
    DesignFileExtras extras;
    return ReadDesignBody(ar, extras);
}

// The rows of a design file (the model's content is emptied again after).
inline std::vector<ElementRow> SavedDesignRows(const QString& path, QByteArray* printer = nullptr) {
    std::vector<ElementRow> out;
    if (LoadDesignFile(path, printer)) out = DesignRows();
    ClearDesignContent();
    return out;
}

// Where two designs differ, for a failure message.
inline std::string RowDiff(const std::vector<ElementRow>& a, const std::vector<ElementRow>& b) {
    std::string out;
    if (a.size() != b.size()) out += " count " + std::to_string(a.size()) + " vs " + std::to_string(b.size());
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        if (!(a[i] == b[i]))
            out += " #" + std::to_string(i) + "(side " + std::to_string(a[i].side) + ", type " +
                   std::to_string(a[i].type) + "/" + std::to_string(b[i].type) + ")";
    return out.empty() ? " none" : out;
}

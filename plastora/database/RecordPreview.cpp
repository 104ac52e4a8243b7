// The current record on the card design: its values and pictures through the
// printer library, the preview pane's field list, and preview pictures of
// records saved as files.
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cstring>

#include "database/CBreloDB.h"
#include "database/DbMessages.h"
#include "core/TraceLog.h"
#include "printlib/BreloComm2Commander.h"
#include "printlib/BreloCommander.h"
#include "database/EmptyDevice.h"
#include "core/PackedDib.h"

namespace {

// Puts the values of one record into the fields of the open card design, lets the printer library
// draw it, and fills the pane or writes bitmaps. ShowRecord settles which row is current, passes
// it to ApplyRecordToDesign and then lists the fields; SavePreviewImages starts from keys and
// reads its values from the table, so its records need not be in the loaded window. Rows count
// from 1 through the whole record set, while the loaded columns begin at m_page_first, so both
// must belong to the same window when a row is shown. RefreshCBD opens the design in both
// libraries, and the field calls work on that open document.
constexpr std::uint32_t kLabelColor = 16772318;

void Trace(const char* tag, const QString& format, const QString& arg = QString()) {
    WriteTraceLog(QString::fromLatin1(tag), format, arg);
}

// The document calls of whichever library serves the design.
struct Lib {
    // One of the two pointers is set by the caller; when both are set, p is used. The calls below
    // do not test for null, so Ok() must have returned true before the first of them.
    CBreloCommander* p = nullptr;
    CBreloComm2Commander* c = nullptr;
    bool Ok() const { return p || c; }
    template <class... A>
    std::int32_t SetFieldValue(A&&... a) { return p ? p->SetFieldValue(a...) : c->SetFieldValue(a...); }
    template <class... A>
    std::int32_t Linked(A&&... a) { return p ? p->GetFieldLinkedUnitInfo2(a...) : c->GetFieldLinkedUnitInfo2(a...); }
    std::int32_t SetUnit(const UnitInfo2* u) { return p ? p->SetUnitInfo2(u) : c->SetUnitInfo2(u); }
    std::int32_t Direct(UnitInfo2* u) { return p ? p->GetUnitInfo2Direct(u) : c->GetUnitInfo2Direct(u); }
    std::int32_t Close() { return p ? p->CloseDocument() : c->CloseDocument(); }
    const BreloBitmapInfoHeader* Preview(int page) {
        const BreloBitmapInfoHeader* dib = nullptr;
        // The two libraries take the page number in different integer types, hence the casts. A
        // nonzero result becomes a null picture, so callers test one pointer and no code.
        const std::int32_t r = p ? p->GetPreviewBitmap(static_cast<std::uint8_t>(page), &dib)
                                 : c->GetPreviewBitmap(static_cast<std::int32_t>(page), &dib);
        return r == 0 ? dib : nullptr;
    }
    // Page numbers start at 0 and stay below this count; SavePreviewImages also uses them as
    // indexes into its four page names.
    int Pages() const { return p ? 4 : 2; }
};

// The ten picture settings of a record; items that are missing count as 0
// (the zoom as 100 %).
std::array<int, 10> ParseSettings(const QString& text) {
    // The order of the items is fixed: brightness, contrast, rotation, zoom, arrangement, offset
    // x, offset y, zoom method, auto portrait, auto effect. "10;0;90;5000" gives brightness 10, a
    // turn of 90 and a zoom of 50 %, and the other six stay 0. An item that is present but not a
    // number becomes 0, the zoom included.
    std::array<int, 10> s{0, 0, 0, 10000, 0, 0, 0, 0, 0, 0};
    const QStringList items = text.split(QLatin1Char(';'));
    for (int i = 0; i < 10 && i < items.size(); ++i) s[static_cast<size_t>(i)] = items[i].trimmed().toInt();
    return s;
}

QString PreviewFolder(const CBreloDB& db) {
    QString folder = db.m_project_dir.str();
    if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    return folder + QStringLiteral("Preview/");
}

QString ImageTmpFolder(const CBreloDB& db) {
    QString folder = db.m_project_dir.str();
    // An empty result tells ApplyRecordToDesign that there is no place for a scratch picture; it
    // then treats the field as one without a picture file.
    if (folder.isEmpty()) return {};
    if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    return folder + QStringLiteral("ImageTmp/");
}

}  // namespace

QString SafeFileNamePart(const QString& name) {
    QString out;
    out.reserve(name.size());
    // Letters and digits of any script stay, and other characters become an underscore: "Photo
    // 1/2" gives "Photo_1_2". Slashes and dots are replaced too, so the result cannot add a folder
    // or an extension to the path.
    for (QChar c : name) out += (c.isLetterOrNumber() || c == u'-' || c == u'_') ? c : QChar(u'_');
    if (out.isEmpty()) out = QStringLiteral("_");
    return out;
}

// Both libraries must be present and both must open the same design file, whichever of them serves
// the design later. The previews are loaded last, because they need the documents to be open.
bool CBreloDB::RefreshCBD() {
    Trace("CBreloDB::RefreshCBD", QStringLiteral("START"));
    if (!m_commp || !m_comm2) return false;
    // The empty device is opened ahead of the documents; if that fails, it is closed again and no
    // document is opened.
    if (OpenEmptyDevice(m_commp, m_comm2) != 0) {
        CloseEmptyDevice(m_commp, m_comm2);
        return false;
    }
    Trace("CBreloDB::RefreshCBD", QStringLiteral("OpenDocument = %s"), m_cbd_path);
    const std::u16string path = m_cbd_path.str().toStdU16String();
    if (m_comm2->OpenDocument(path.c_str()) != 0) {
        m_comm2->CloseDocument();
        return false;
    }
    if (m_commp->OpenDocument(path.c_str()) != 0) {
        m_commp->CloseDocument();
        return false;
    }
    m_user->LoadAllPreviews();
    return true;
}

// Text comes from the loaded window by position, pictures and their settings from the table by
// key. A false result means that the preview was not loaded again, and fields handled before the
// failure keep their new values.
bool CBreloDB::ApplyRecordToDesign(int row) {
    if (!OpenDB()) return false;
    if (!m_card_db->HasRecords(m_tbl_name)) return false;
    Lib lib;
    if (UseCommP())
        lib.p = m_commp;
    else
        lib.c = m_comm2;
    if (!lib.Ok()) return false;
    const std::int64_t key = RowKey(row);
    // The loaded columns count from 0 at the first row of the window: with m_page_first 45, row 60
    // is position 15.
    const int pos = row - m_page_first;
    for (int i = 0; i < m_binding_len; ++i) {
        const BindingEntry& b = m_bindings[static_cast<size_t>(i)];
        const std::u16string field = b.field_name.str().toStdU16String();
        const QString column = b.column_name;
        SQLiteColumn* col = m_card_db->FindColumn(column);
        QString value = col ? col->GetValue(pos) : QString();
        // Kind 10 is text and kind 11 a picture; a binding of another kind leaves its field as it
        // is.
        if (b.column_kind == 10) {
            // The cut comes before the sequence is worked out, so the limit of 1023 characters
            // applies to the stored text and not to the result of ComputeSEQ.
            if (value.size() > 1023) value.truncate(1023);
            if (value.contains(QLatin1String("=SEQ"))) value = ComputeSEQ(value);
            lib.SetFieldValue(field.c_str(), value.toStdU16String().c_str());
            continue;
        }
        if (b.column_kind != 11) continue;
        UnitInfo2 unit{};
        unit.request = 2;
        // The unit is read while the field still has its former content, and line by line below it
        // serves as the starting record for a picture with settings. A field the library cannot
        // find ends the whole call and closes the document.
        if (lib.Linked(field.c_str(), &unit, 0) != 0) {
            lib.Close();
            return false;
        }
        // The settings of a picture column are kept in a text column of the same name with _CONFIG
        // added; an empty text means that the record has no settings of its own.
        const QString config = m_card_db->GetCellText(m_tbl_name, column + QStringLiteral("_CONFIG"), static_cast<int>(key));
        std::array<int, 10> s{};
        // The design's own unit record of a field, back in the library.
        auto restore = [&](const QString& name) {
            // The count from the design is limited to the size of the tables. The search goes on
            // after a match, so several entries with the same name are all put back.
            for (int f = 0; f < std::min(m_cbd_imagecnt, kMaxDesignFields); ++f) {
                if (QString(m_field_info[static_cast<size_t>(f)].name) != name) continue;
                const std::u16string n = name.toStdU16String();
                lib.SetFieldValue(n.c_str(), u"");
                // A copy is handed over because Direct takes a pointer it can write through; the
                // stored unit record must stay as the design has it for the next restore.
                UnitInfo2 design = m_unit_info[static_cast<size_t>(f)];
                lib.SetUnit(&design);
                lib.Direct(&design);
            }
        };
        if (!config.isEmpty()) {
            // The flag also steers the branches below: without settings the design is restored
            // right here, with settings each branch restores it itself before it sets a value.
            m_cfg_applied = 1;
            s = ParseSettings(config);
        } else {
            m_cfg_applied = 0;
            restore(b.field_name);
        }
        const QString folder = ImageTmpFolder(*this);
        const QString tmp = folder.isEmpty() ? QString() : folder + QStringLiteral("preview_img_temp.png");
        if (tmp.isEmpty() || !m_card_db->SaveBlobToFile(tmp, m_db_path, m_tbl_name, column, static_cast<int>(key))) {
            // No picture file: the field is drawn as the design has it,
            // never with the picture of the record shown before.
            if (m_cfg_applied) restore(b.field_name);
            // The value is emptied after the restore, since the restore alone would bring back the
            // design's unit without settling what this record shows.
            lib.SetFieldValue(field.c_str(), u"");
            continue;
        }
        const std::u16string file = tmp.toStdU16String();
        if (QFileInfo(tmp).size() == 0) {
            // A record without a picture prints its empty picture file, so
            // the card shows no picture where the design has one: the
            // preview is given the same.
            if (m_cfg_applied) restore(b.field_name);
            // The path of the empty file is passed on, not an empty text: the two cases are
            // different for the library, and this one has to match what printing does.
            lib.SetFieldValue(field.c_str(), file.c_str());
            continue;
        }
        // Without settings the design's unit is already back, so the picture path is all that is
        // needed and the unit record is left alone.
        if (!m_cfg_applied) {
            lib.SetFieldValue(field.c_str(), file.c_str());
            continue;
        }
        // The order matters: the design's unit removes the settings of the record shown before,
        // the field is emptied, the unit read at the start is set, and then the new picture goes
        // in. The unit is read again last, so that the zoom and the other values used below are
        // those the library reports with this picture in place.
        restore(b.field_name);
        lib.SetFieldValue(field.c_str(), u"");
        lib.SetUnit(&unit);
        lib.SetFieldValue(field.c_str(), file.c_str());
        lib.Linked(field.c_str(), &unit, 0);
        if (unit.kind == 16) {
            unit.flags |= 1;
            lib.Direct(&unit);
        }
        // The zoom of the record is a share of the zoom the library reports for the unit, not an
        // absolute value.
        int zoomBase = unit.zoomX;
        // A quarter turn swaps the sides of the picture, so the turned unit is set first and the
        // zoom read back from it becomes the base. The sum is kept below a full turn here: a unit
        // at 90 turned by 270 gives 360 % 360 = 0. A half turn keeps the sides and needs no new
        // base.
        if (s[2] == 90 || s[2] == 270) {
            UnitInfo2 turned = unit;
            turned.request = 2;
            turned.rotation = (unit.rotation + s[2]) % 360;
            lib.SetUnit(&turned);
            lib.Direct(&turned);
            zoomBase = turned.zoomX;
        }
        // 10000 stands for 100 %: a base of 8000 with a setting of 5000 gives 4000. The product is
        // formed in 64 bits, because a base of 300000 at 100 % would already exceed an int.
        int zoom = static_cast<int>(static_cast<long long>(zoomBase) * s[3] / 10000);
        // A zoom of 0, from an empty zoom item or from rounding down, is replaced by 100 %.
        if (zoom == 0) zoom = 10000;
        // The design's own values, to which the record's settings add.
        DesignFieldEntry* design = nullptr;
        for (int f = 0; f < std::min(m_cbd_imagecnt, kMaxDesignFields); ++f)
            if (QString(m_field_info[static_cast<size_t>(f)].name) == QString(b.field_name)) design = &m_field_info[static_cast<size_t>(f)];
        // The indexes into picture follow the order of ParseSettings. Brightness, contrast,
        // rotation and offsets are added to the design's values; arrangement, zoom method and the
        // two automatic settings are taken from the record alone. A field missing from the design
        // table adds 0.
        const int d0 = design ? design->picture[0] : 0, d1 = design ? design->picture[1] : 0;
        const int d2 = design ? design->picture[2] : 0, d5 = design ? design->picture[5] : 0;
        const int d6 = design ? design->picture[6] : 0;
        unit.flags = 1;
        unit.brightness = static_cast<std::int16_t>(d0 + s[0]);
        unit.contrast = static_cast<std::int16_t>(d1 + s[1]);
        unit.rotation = d2 + s[2];
        unit.zoomX = zoom;
        unit.zoomY = zoom;
        unit.arrangement = static_cast<std::uint16_t>(s[4]);
        unit.offsetX = d5 + s[5];
        unit.offsetY = d6 + s[6];
        unit.zoomMethod = static_cast<std::uint8_t>(s[7]);
        unit.autoPortrait = s[8];
        unit.autoEffect = s[9];
        lib.SetUnit(&unit);
        lib.Direct(&unit);
        // Every further unit linked to the same field gets the same picture block.
        const int firstId = unit.unitId;
        int lastId = firstId;
        for (int guard = 0; guard < kMaxDesignFields; ++guard) {
            UnitInfo2 next{};
            next.request = 2;
            if (lib.Linked(field.c_str(), &next, 1) != 0 || next.unitId < 0 || next.unitId == lastId || next.unitId == firstId)
                break;
            lastId = next.unitId;
            next.rotation = unit.rotation;
            // The block is copied by byte offset, bytes 56 to 203, so a change to the layout of
            // UnitInfo2 has to be followed here. The bytes before it keep the values of the linked
            // unit itself, apart from the rotation set above.
            std::memcpy(reinterpret_cast<std::uint8_t*>(&next) + 56, reinterpret_cast<const std::uint8_t*>(&unit) + 56, 148);
            lib.SetUnit(&next);
            lib.Direct(&next);
        }
    }
    // Here pages count from 1, while m_pane_tab and the library's preview pages count from 0.
    m_user->LoadPreview(m_pane_tab + 1);
    return true;
}

// The row passed in is used only when it is at least 1 and equals m_cur_row; otherwise the active
// cell of the grid decides. A caller that wants a certain record therefore sets m_cur_row, or
// moves the grid, before the call.
bool CBreloDB::ShowRecord(int row) {
    const int tab = m_pane_field_tab;
    if (!OpenDB()) return false;
    if (row < 1 || row != m_cur_row) {
        if (m_grid) {
            // The record of the grid's active cell (GetActiveRow counts one less).
            m_cur_row = m_grid->GetActiveRow() + 1;
            m_cur_col = m_grid->GetCol();
        }
        // Without a current record the pane is blanked, so that it does not go on showing the
        // fields of an earlier one.
        if (m_cur_row < 1) {
            ResetFieldGrid();
            return false;
        }
        row = m_cur_row;
    }
    if (!m_card_db->HasRecords(m_tbl_name)) {
        ResetFieldGrid();
        return false;
    }
    // The result is not used: the field list is filled from the database even when the design
    // could not take the record.
    ApplyRecordToDesign(row);
    const std::int64_t key = RowKey(row);
    if (RecordGrid* g = m_pane_grid) {
        // The next free pane row, shared by the three helpers below. They make the grid long
        // enough, write row r and step on by one, so a binding takes three rows: the first one 1
        // to 3, the second 4 to 6.
        int r = 1;
        auto label = [&](const QString& text) {
            if (g->GetMaxRows() < r) g->SetMaxRows(r);
            g->SetCol(1);
            g->SetRow(r);
            g->SetRowCellsColor(r, 1, 1, kLabelColor);
            g->SetText(text);
            g->SetLock(true);
            ++r;
        };
        auto value = [&](const QString& text, int height) {
            if (g->GetMaxRows() < r) g->SetMaxRows(r);
            g->SetCol(1);
            g->SetRow(r);
            g->SetRowCellsColor(r, 1, 1, 0xFFFFFF);
            g->SetRowHeight(r, height);
            g->SetText(text);
            g->SetLock(true);
            ++r;
        };
        auto separator = [&] {
            if (g->GetMaxRows() < r) g->SetMaxRows(r);
            g->SetRowHeight(r, 2);
            ++r;
        };
        for (int i = 0; i < m_binding_len; ++i) {
            const BindingEntry& b = m_bindings[static_cast<size_t>(i)];
            // Tab 0 names the fields of the design, the other tabs the columns of the table.
            label(tab != 0 ? b.column_name.str() : b.field_name.str());
            // On tab 0 a text field bound to a picture column is shown as a picture as well; on
            // the other tabs the binding's own kind decides.
            if (b.kind == 11 || (tab == 0 && b.column_kind == 11)) {
                if (g->GetMaxRows() < r) g->SetMaxRows(r);
                g->SetCol(1);
                g->SetRow(r);
                g->SetRowHeight(r, 50);
                QByteArray bytes;
                // A record without a picture shows none: the cell never keeps
                // the picture of the record shown before.
                if (m_card_db->LoadBlobBytes(m_db_path, m_tbl_name, b.column_name, static_cast<int>(key), bytes))
                    g->SetTypePictureBytes(bytes);
                else
                    g->ClearPicture();
                g->SetLock(true);
                ++r;
            } else if (tab != 0) {
                // This is the stored text, read by key and not shortened, whereas tab 0 takes what
                // the data grid shows.
                value(m_card_db->GetCellText(m_tbl_name, b.column_name, static_cast<int>(key)), 15);
            } else {
                QString text;
                if (m_grid) {
                    // Binding i stands in grid column i + 2, the same offset SQLite_ViewRecordSet
                    // fills by. Reading a cell moves the grid's current column and row.
                    m_grid->SetCol(i + 2);
                    m_grid->SetRow(row);
                    text = m_grid->GetText().left(1023);
                }
                value(text, 15);
            }
            separator();
        }
        // Tab 1 ends with the columns that have no binding: the two print columns and the settings
        // text of the picture bindings.
        if (tab == 1) {
            QStringList extra{QStringLiteral("PRTMARK"), QStringLiteral("PRTINFO")};
            for (int i = 0; i < m_binding_len; ++i)
                if (m_bindings[static_cast<size_t>(i)].kind == 11)
                    extra << m_bindings[static_cast<size_t>(i)].column_name.str() + QStringLiteral("_CONFIG");
            for (const QString& name : extra) {
                label(name);
                value(m_card_db->GetCellText(m_tbl_name, name, static_cast<int>(key)), 15);
                separator();
            }
        } else {
            // Blank filler rows up to the pane's 50 rows.
            while (r <= 50) value(QString(), 15);
        }
    }
    return true;
}

// Converts the rectangles of the design's picture fields to preview coordinates and returns the
// first one, in table order, that holds the point. An empty name means that no field was hit or
// that there is no preview to measure against.
QString CBreloDB::FindPictureFieldAt(int x, int y) {
    QRect r = m_user->PreviewRect();
    r.adjust(0, 0, -4, -4);
    if (r.isEmpty()) return {};
    Lib lib;
    if (m_printer_name.contains(QLatin1String("BRELO-P")))
        lib.p = m_commp;
    else
        lib.c = m_comm2;
    if (!lib.Ok()) return {};
    const int page = m_pane_tab;
    // The pane can stand on a page the library in use does not have: page 2 exists with four
    // pages, but not with two.
    if (page >= lib.Pages()) return {};
    const BreloBitmapInfoHeader* dib = lib.Preview(page);
    if (!dib || dib->biWidth <= 0 || dib->biHeight == 0) return {};
    // The height of a packed bitmap is negative when its rows run from the top down; for the
    // proportions its size alone counts. Zero sizes were turned away above because both values are
    // divisors.
    const long long W = dib->biWidth, H = std::abs(dib->biHeight);
    for (int f = 0; f < std::min(m_cbd_imagecnt, kMaxDesignFields); ++f) {
        const DesignFieldEntry& e = m_field_info[static_cast<size_t>(f)];
        if (e.kind != 16 || e.side != page) continue;
        QRect field;
        // A wide page fills the whole preview rectangle, so both directions are scaled on their
        // own.
        if (H < W) {
            field = QRect(static_cast<int>(r.left() + r.width() * e.x / W), static_cast<int>(r.top() + r.height() * e.y / H),
                          static_cast<int>(r.width() * e.width / W), static_cast<int>(r.height() * e.height / H));
        } else {
            // A tall or square page fills the height and is centred across the width. A page of
            // 600 by 1000 in a rectangle of 400 by 500 is drawn 600 * 500 / 1000 = 300 wide with a
            // margin of (400 - 300) / 2 = 50; a field at x 300 then starts 50 + 150 = 200 from the
            // left.
            const long long drawn = W * r.height() / H;
            const long long margin = (r.width() - drawn) / 2;
            field = QRect(static_cast<int>(r.left() + margin + drawn * e.x / W),
                          static_cast<int>(r.top() + 1 + (r.height() - 2) * e.y / H),
                          static_cast<int>(drawn * e.width / W), static_cast<int>((r.height() - 2) * e.height / H));
        }
        if (field.contains(x, y)) return e.name;
    }
    return {};
}

bool CBreloDB::SaveSelectedPreviews(int flag) {
    if (!m_grid || m_grid->GetMaxRows() < 1) return false;
    std::vector<std::int64_t> keys;
    std::vector<int> rows = SelectedRecordRows();
    // A single selected row below 1 is no record, so the record of the active cell takes its
    // place.
    if (rows.size() == 1 && rows[0] < 1) rows = {m_grid->GetActiveRow() + 1};
    // Rows are turned into keys by their place in the record set, row 1 being element 0; rows
    // outside the set are dropped.
    if (const std::vector<std::int64_t>* all = m_card_db->QueryKeys()) {
        for (int r : rows)
            if (r >= 1 && r <= static_cast<int>(all->size())) keys.push_back((*all)[static_cast<size_t>(r - 1)]);
    }
    // Pictures are written for flag 1; with another value the call does nothing more and reports
    // success.
    if (flag == 1) return SavePreviewImages(keys);
    return true;
}

// For each key the fields are filled, all pages are drawn and written, and then the scratch
// pictures are removed. A failed page does not stop the run: the remaining pages and records are
// still saved, and the result is false at the end.
bool CBreloDB::SavePreviewImages(const std::vector<std::int64_t>& keys) {
    Lib lib;
    if (UseCommP())
        lib.p = m_commp;
    else
        lib.c = m_comm2;
    if (!lib.Ok() || !OpenDB()) return false;
    const QString folder = PreviewFolder(*this);
    static const char* const kPages[4] = {"p1front", "p1back", "p2front", "p2back"};
    bool saved = true;
    for (std::int64_t k : keys) {
        // The scratch copies of the record's pictures go once its pages are
        // drawn: a library may read a picture only when it draws.
        QStringList scratch;
        for (int i = 0; i < m_binding_len; ++i) {
            const BindingEntry& b = m_bindings[static_cast<size_t>(i)];
            const std::u16string field = b.field_name.str().toStdU16String();
            if (b.column_kind == 11) {
                QDir().mkpath(folder);
                // The key in the name keeps the scratch files of different records apart: key 12
                // and column Photo give 12_Photo.jpg.
                const QString file = folder + QStringLiteral("%1_%2.jpg").arg(k).arg(SafeFileNamePart(b.column_name.str()));
                // A record without a picture gives an empty file, as it
                // does when the card is printed: no picture is drawn.
                if (m_card_db->SaveBlobToFile(file, m_db_path, m_tbl_name, b.column_name, static_cast<int>(k))) {
                    lib.SetFieldValue(field.c_str(), file.toStdU16String().c_str());
                    scratch << file;
                } else {
                    // A file left by an earlier or half-finished save is removed, and the field is
                    // emptied so that it does not keep the picture of the record before.
                    QFile::remove(file);
                    lib.SetFieldValue(field.c_str(), u"");
                }
            } else {
                // The text is read by key, since the selected records may lie outside the rows
                // loaded for the grid.
                const QString text = m_card_db->GetCellText(m_tbl_name, b.column_name, static_cast<int>(k));
                lib.SetFieldValue(field.c_str(), text.toStdU16String().c_str());
            }
        }
        QDir().mkpath(folder);
        // Every page of every record: one picture that was not drawn or
        // not written makes the whole call fail.
        for (int page = 0; page < lib.Pages(); ++page) {
            // The pointer is used at once, before the next page is asked for. Page 0 of key 12
            // goes to index_12_p1front.bmp.
            const BreloBitmapInfoHeader* dib = lib.Preview(page);
            if (!dib ||
                !SaveDIBToFile(folder + QStringLiteral("index_%1_%2.bmp").arg(k).arg(QLatin1String(kPages[page])), dib))
                saved = false;
        }
        for (const QString& file : scratch) QFile::remove(file);
    }
    CloseDB();
    return saved;
}

// Draws the bitmap on a canvas of the same size and builds a 24-bit BMP in memory, so that nothing
// is written until the whole file is ready. A bitmap that cannot be turned into an image gives
// false.
bool CBreloDB::SaveDIBToFile(const QString& path, const BreloBitmapInfoHeader* dib) {
    const QImage source = PackedDibImage(dib);
    if (source.isNull()) return false;
    const int w = source.width(), h = source.height();
    QImage canvas(w, h, QImage::Format_RGB32);
    // White is laid down first, so transparent parts of the source come out white.
    canvas.fill(Qt::white);
    {
        QPainter p(&canvas);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // The wider card's pictures carry a border around the card: the
        // card alone fills the file.
        const bool inset = m_open_state == 2 && m_user->UsesWideCard() && w > 28 && h > 28;
        // The inset takes 14 pixels off each side and stretches the rest to the full size: from
        // 1000 by 600 the part of 972 by 572 is used. An image of 28 pixels or less in one
        // direction would have nothing left and is drawn whole.
        p.drawImage(QRect(0, 0, w, h), source, inset ? QRect(14, 14, w - 28, h - 28) : QRect(0, 0, w, h));
    }
    // Rows of a BMP are padded to a multiple of 4 bytes: 5 pixels are 15 bytes, and (120 + 31) /
    // 32 * 4 gives 16.
    const std::uint32_t stride = static_cast<std::uint32_t>(((w * 24 + 31) / 32) * 4);
    const std::uint32_t imageSize = stride * static_cast<std::uint32_t>(h);
    QByteArray out;
    out.reserve(static_cast<int>(54 + imageSize));
    auto put16 = [&](std::uint16_t v) { out.append(char(v & 0xFF)).append(char(v >> 8)); };
    // The bytes are written one by one, lowest first, so the file does not depend on the byte
    // order of the machine.
    auto put32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) out.append(char((v >> (8 * i)) & 0xFF));
    };
    out.append("BM", 2);
    put32(54 + imageSize);
    put16(0);
    put16(0);
    // The pixels start after the file header of 14 bytes and the info header of 40.
    put32(54);
    put32(40);
    put32(static_cast<std::uint32_t>(w));
    // A positive height means that the bottom row comes first, which is why the loop below runs
    // from the last row up.
    put32(static_cast<std::uint32_t>(h));
    put16(1);
    put16(24);
    // Of the six remaining header values the image size alone is filled in; zero stands for no
    // compression, no stated resolution and no colour table.
    for (int i = 0; i < 6; ++i) put32(i == 1 ? imageSize : 0);
    for (int y = h - 1; y >= 0; --y) {
        const auto* row = reinterpret_cast<const QRgb*>(canvas.constScanLine(y));
        // The start of the row is kept so that the padding is measured per row; the 54 header
        // bytes must not count towards it.
        const int start = static_cast<int>(out.size());
        for (int x = 0; x < w; ++x) out.append(char(qBlue(row[x]))).append(char(qGreen(row[x]))).append(char(qRed(row[x])));
        while (static_cast<std::uint32_t>(out.size() - start) < stride) out.append('\0');
    }
    // Through a temp file and a rename: an existing picture is replaced
    // whole, and a write, flush or rename that fails is a picture not saved.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(out) != out.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}
